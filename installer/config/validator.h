#pragma once

#include "eventlog.h"
#include "settingstypes.h"

#include <QString>

#include <initializer_list>

class CInstallationSettings;

// Checks a configuration while the reader reads it (each key's value, each
// segment's mandatory values) and afterwards across segments, and reports
// every finding as an event to its own copy of an event log. Checks only
// report: they change nothing and the reader ignores their answers.
class CValidator
{
public:
    explicit CValidator(const CEventLog &log);
    virtual ~CValidator() = default;

    void ReportUnknownSetting(const QString &key, const QString &segmentName, int line);
    void ReportBadLine(const QString &lineText, int line);
    void ReportBadValue(const QString &key, int line, const QString &value);

    // The value check of one key; false and no event for a key it does not
    // know. packageName and pkg are given by the package reader only.
    bool CheckSetting(const QString &key, const QString &value, int line, const QString &packageName,
                      const pkgInfo_t *pkg);
    // Digits only (warning 2039 otherwise), then CheckSetting.
    bool CheckNumericSetting(const QString &key, const QString &value, int line, const QString &packageName,
                             const pkgInfo_t *pkg);

    // Mandatory values of one segment (error 2030 for each that is missing).
    bool ValidateGeneral(const CInstallationSettings *settings);
    bool ValidateWebUpdate(const CInstallationSettings *settings);
    bool ValidateBlockingProduct(const productInfo_t *product);
    bool ValidateRequiredProduct(const productInfo_t *product);
    bool ValidateAutostart(const autostartInfo_t *autostart);
    bool ValidatePackage(const pkgInfo_t *pkg, int packageNumber);
    bool ValidateOsSupport(const osSupportInfo_t *osSupport);
    // Relations across segments; always true.
    bool ValidateCrossReferences(const CInstallationSettings *settings);

    // A segment's name for its type and numbers ("PKG3", "AUTOSTART1-2").
    static void GetSegmentName(QString &name, int segmentType, int firstNumber, int secondNumber);
    void SetFolder(const QString &folder);
    QString GetFolder() const { return m_folder; }

    const CEventLog &GetLog() const { return m_log; }

    // "WIN2000" ... "WIN7" for a target-OS value, "32" or "64" for a platform.
    static QString OsWord(int targetOs);
    static QString PlatformWord(int platform);

private:
    void Report(int severity, int messageId, const QString &a1, const QString &a2 = QString(),
                const QString &a3 = QString(), const QString &a4 = QString());
    // Error 2030 when missing; answers !missing.
    bool Mandatory(bool missing, const QString &key, const QString &segmentName);
    struct mandatoryKey_t
    {
        bool missing;
        const char *key;
    };
    // The same for each of a segment's keys in turn; answers whether none
    // is missing.
    bool Mandatory(const QString &segmentName, std::initializer_list<mandatoryKey_t> keys);

    CEventLog m_log;
    QString m_folder;
};
