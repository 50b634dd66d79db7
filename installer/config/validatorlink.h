#pragma once

#include "settingstypes.h"

class CInstallationSettings;
class CValidator;

// The configuration model's link to an optional configuration validator.
// The reader calls these hooks while it reads; with no validator attached
// the checks answer true and the reports do nothing, and reading never
// depends on their answers (UNINSTALLMODE excepted).
struct validatorLink_t
{
    CValidator *validator = nullptr;       // not owned
    CInstallationSettings *owner = nullptr; // the model that holds the link

    bool HasValidator() const { return validator != nullptr; }

    // Checks of a whole segment, made when it ends (they need the owner).
    bool ValidateGeneral() const;
    bool ValidateWebUpdate() const;
    bool ValidateBlockingProduct(const productInfo_t &product) const;
    bool ValidateRequiredProduct(const productInfo_t &product) const;
    bool ValidateAutostart(const autostartInfo_t &autostart) const;
    bool ValidatePackage(const pkgInfo_t &pkg, int packageNumber) const;
    bool ValidateOsSupport(const osSupportInfo_t &osSupport) const;
    bool ValidateCrossReferences() const;

    // One key with its value and line number. The package reader also
    // passes the package name read so far and the record being filled.
    bool CheckSetting(const QString &key, const QString &value, int line,
                      const QString &packageName = QString(), const pkgInfo_t *pkg = nullptr) const;
    bool CheckNumericSetting(const QString &key, const QString &value, int line,
                             const QString &packageName = QString(), const pkgInfo_t *pkg = nullptr) const;

    void ReportUnknownSetting(const QString &key, const QString &segmentName, int line) const;
    void ReportBadLine(const QString &lineText, int line) const;
    void ReportBadValue(const QString &key, int line, const QString &value) const;
};
