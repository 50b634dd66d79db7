#pragma once

#include "platform/system/system.h"

namespace platform {

// System stand-in: answers from <root>/system.ini (every key optional) and
// keeps the known folders under <root>/drive/.
class LinuxSystem final : public System
{
public:
    bool GetVersionEx(OsVersionInfo *info) override;
    quint16 GetNativeProcessorArchitecture() override;
    bool IsWow64Process(bool *wow64) override;
    bool HasGetProductInfo() override;
    quint16 GetSystemDefaultUILanguage() override;
    long SHGetFolderPath(int csidl, QString *path) override;
    QString GetTempPath() override;
    QString GetLongPathName(const QString &path) override;
    bool IsUserAnAdmin() override;
    QString FormatMessage(quint32 code) override;
    bool CreatePortableDeviceManager() override;
};

// Reads one key of an ini file in the system root ("section/key"), with
// inline "; comments" removed; defaultValue when the file or key is missing.
QString readRootIni(const QString &fileName, const QString &sectionAndKey, const QString &defaultValue);

} // namespace platform
