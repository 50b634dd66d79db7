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

// The most an ini file in the system root may hold: a few keys, written by
// hand. A larger one is never read (see rootIniProblem).
constexpr qint64 kRootIniMaxBytes = 1024 * 1024;

// Reads one key of an ini file in the system root ("section/key"), with
// inline "; comments" removed; defaultValue when the file or key is missing,
// or when the file cannot be read (see rootIniProblem).
QString readRootIni(const QString &fileName, const QString &sectionAndKey, const QString &defaultValue);

// The bytes of an ini file in the system root, read only when it is a plain
// file of at most kRootIniMaxBytes; false with errno otherwise (EFBIG for
// one that is larger, told before anything is read).
bool readRootIniBytes(const QString &fileName, QByteArray *bytes);

// Why the ini file in the system root cannot be read, in words that name
// it and say what to do, or empty when it can (or is missing, which reads
// as the defaults). It is read only when it is a plain file, opened without
// following a link or waiting: a link, a folder, a fifo or a device in its
// place is never taken for a file without keys, nor is a file larger than
// kRootIniMaxBytes (EFBIG) taken for its first part.
// error, when given, is set to the errno that tells it.
QString rootIniProblem(const QString &fileName, int *error = nullptr);
// The same as a cause (EntryCause::IniNotFile, IniTooLarge, Failed), with
// the errno in its error; none when the file can be read or is missing.
EntryCause rootIniCause(const QString &fileName);

} // namespace platform
