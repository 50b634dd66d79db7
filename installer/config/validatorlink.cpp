/*
 * Each hook forwards to the attached CValidator. The segment checks receive the owner model or a
 * pointer to the record just read, and the key checks and reports receive the key, value and line
 * as given.
 */
#include "validatorlink.h"

#include "installationsettings.h"
#include "validator.h"

// With no validator attached the checks accept and the reports are
// dropped; otherwise every hook forwards to the validator. The checks of a
// whole segment also need the model that owns the link.

bool validatorLink_t::ValidateGeneral() const
{
    // Segment checks also accept when owner is null, even those that pass only a record. A
    // validator attached without an owner therefore runs no segment checks, though it still gets
    // key checks and reports.
    return !validator || !owner || validator->ValidateGeneral(owner);
}

bool validatorLink_t::ValidateWebUpdate() const
{
    return !validator || !owner || validator->ValidateWebUpdate(owner);
}

bool validatorLink_t::ValidateBlockingProduct(const productInfo_t &product) const
{
    return !validator || !owner || validator->ValidateBlockingProduct(&product);
}

bool validatorLink_t::ValidateRequiredProduct(const productInfo_t &product) const
{
    return !validator || !owner || validator->ValidateRequiredProduct(&product);
}

bool validatorLink_t::ValidateAutostart(const autostartInfo_t &autostart) const
{
    return !validator || !owner || validator->ValidateAutostart(&autostart);
}

bool validatorLink_t::ValidatePackage(const pkgInfo_t &pkg, int packageNumber) const
{
    return !validator || !owner || validator->ValidatePackage(&pkg, packageNumber);
}

bool validatorLink_t::ValidateOsSupport(const osSupportInfo_t &osSupport) const
{
    return !validator || !owner || validator->ValidateOsSupport(&osSupport);
}

bool validatorLink_t::ValidateCrossReferences() const
{
    // The answer is true in every case; cross-segment findings show up only as events.
    return !validator || !owner || validator->ValidateCrossReferences(owner);
}

bool validatorLink_t::CheckSetting(const QString &key, const QString &value, int line, const QString &packageName,
                                   const pkgInfo_t *pkg) const
{
    // Key checks need no owner and run as soon as a validator is attached.
    return !validator || validator->CheckSetting(key, value, line, packageName, pkg);
}

bool validatorLink_t::CheckNumericSetting(const QString &key, const QString &value, int line,
                                          const QString &packageName, const pkgInfo_t *pkg) const
{
    return !validator || validator->CheckNumericSetting(key, value, line, packageName, pkg);
}

void validatorLink_t::ReportUnknownSetting(const QString &key, const QString &segmentName, int line) const
{
    // Reports have no answer; without a validator they are dropped.
    if (validator)
        validator->ReportUnknownSetting(key, segmentName, line);
}

void validatorLink_t::ReportBadLine(const QString &lineText, int line) const
{
    if (validator)
        validator->ReportBadLine(lineText, line);
}

void validatorLink_t::ReportBadValue(const QString &key, int line, const QString &value) const
{
    if (validator)
        validator->ReportBadValue(key, line, value);
}
