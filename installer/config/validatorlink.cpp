#include "validatorlink.h"

// No validator class is linked into the setup program: with none attached
// the checks accept and the reports are dropped. A host that attaches a
// validator forwards from here.

bool validatorLink_t::ValidateGeneral() const
{
    return true;
}

bool validatorLink_t::ValidateWebUpdate() const
{
    return true;
}

bool validatorLink_t::ValidateBlockingProduct(const productInfo_t &) const
{
    return true;
}

bool validatorLink_t::ValidateRequiredProduct(const productInfo_t &) const
{
    return true;
}

bool validatorLink_t::ValidateAutostart(const autostartInfo_t &) const
{
    return true;
}

bool validatorLink_t::ValidatePackage(const pkgInfo_t &, int) const
{
    return true;
}

bool validatorLink_t::ValidateOsSupport(const osSupportInfo_t &) const
{
    return true;
}

bool validatorLink_t::ValidateCrossReferences() const
{
    return true;
}

bool validatorLink_t::CheckSetting(const QString &, const QString &, int, const QString &, const pkgInfo_t *) const
{
    return true;
}

bool validatorLink_t::CheckNumericSetting(const QString &, const QString &, int, const QString &,
                                          const pkgInfo_t *) const
{
    return true;
}

void validatorLink_t::ReportUnknownSetting(const QString &, const QString &, int) const
{
}

void validatorLink_t::ReportBadLine(const QString &, int) const
{
}

void validatorLink_t::ReportBadValue(const QString &, int, const QString &) const
{
}
