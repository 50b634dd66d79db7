// The package list: its order, lookups, removals and the backup that the
// package checks take before they remove packages.
//
// Ownership: m_pkgStore owns every package record read from the
// configuration. The package list, the held-aside main package and the
// backup only point into the store, so a record is destroyed in exactly one
// place (DestroyPackage), which also forgets every pointer to it.

#include "installationsettings.h"

#include "trace.h"

#include <algorithm>

// Moves the record into the store and returns its raw pointer. The store holds a unique_ptr, so
// the address stays the same while the record lives, and the list, the backup and the held main
// package can point at it until DestroyPackage erases it.
pkgInfo_t *CInstallationSettings::AdoptPackage(std::unique_ptr<pkgInfo_t> pkg)
{
    pkgInfo_t *raw = pkg.get();
    m_pkgStore.push_back(std::move(pkg));
    return raw;
}

void CInstallationSettings::DestroyPackage(pkgInfo_t *pkg)
{
    if (!pkg)
        return;
    // Every copy of the pointer is dropped from the list and the backup before the owner is
    // erased. A caller must not use pkg after this call.
    m_pkgBuffer.erase(std::remove(m_pkgBuffer.begin(), m_pkgBuffer.end(), pkg), m_pkgBuffer.end());
    m_pkgBackup.erase(std::remove(m_pkgBackup.begin(), m_pkgBackup.end(), pkg), m_pkgBackup.end());
    if (m_heldMainPackage == pkg)
        m_heldMainPackage = nullptr;
    const auto owned = std::find_if(m_pkgStore.begin(), m_pkgStore.end(),
                                    [pkg](const std::unique_ptr<pkgInfo_t> &record) { return record.get() == pkg; });
    if (owned != m_pkgStore.end())
        m_pkgStore.erase(owned);
}

bool CInstallationSettings::IsInPackageList(const pkgInfo_t *pkg) const
{
    return std::find(m_pkgBuffer.begin(), m_pkgBuffer.end(), pkg) != m_pkgBuffer.end();
}

const pkgInfo_t *CInstallationSettings::FindPackageByNumber(qint32 number) const
{
    // The list is searched first and then the held main package, so a main package the checks took
    // out can still be found by its number.
    for (const pkgInfo_t *pkg : m_pkgBuffer) {
        if (pkg && pkg->packageNumber == number)
            return pkg;
    }
    if (m_heldMainPackage && m_heldMainPackage->packageNumber == number)
        return m_heldMainPackage;
    return nullptr;
}

// Rebuilds the list in a stable order by type: main and hidden packages first, then add-ons, then
// third-party, each group keeping the order it was read in. For example, add-on A, main M,
// third-party T, hidden H become M, H, A, T. Null entries are dropped here, and the link and
// number lists are emptied.
void CInstallationSettings::UpdatePkgDataStructure()
{
    m_addOnPackageNumbers.clear();
    m_thirdPartyPackageNumbers.clear();
    m_requiredLinks.clear();
    m_blockingLinks.clear();

    std::deque<pkgInfo_t *> mainAndHidden;
    std::deque<pkgInfo_t *> addOns;
    std::deque<pkgInfo_t *> thirdParty;
    std::deque<pkgInfo_t *> unknown;
    while (!m_pkgBuffer.empty()) {
        pkgInfo_t *pkg = m_pkgBuffer.front();
        m_pkgBuffer.pop_front();
        if (!pkg)
            continue;
        switch (pkg->type) {
        case PKG_TYPE_MAIN:
        case PKG_TYPE_HIDDEN:
            mainAndHidden.push_back(pkg);
            break;
        case PKG_TYPE_ADDON:
            addOns.push_back(pkg);
            break;
        case PKG_TYPE_THIRDPARTY:
            thirdParty.push_back(pkg);
            break;
        default:
            unknown.push_back(pkg);
            break;
        }
    }
    // These records were already popped from the list, so DestroyPackage only clears them from the
    // backup and the held pointer and frees them.
    for (pkgInfo_t *pkg : unknown) {
        TraceLine(QStringLiteral("CInstallationSettings::UpdatePkgDataStructure(): Undefined or unknown pkg type, pkg will be removed!!")
                  + pkg->packageName);
        DestroyPackage(pkg);
    }
    m_pkgBuffer = std::move(mainAndHidden);
    m_pkgBuffer.insert(m_pkgBuffer.end(), addOns.begin(), addOns.end());
    m_pkgBuffer.insert(m_pkgBuffer.end(), thirdParty.begin(), thirdParty.end());

    // Records each remaining package's number and product code in the regrouped order.
    m_orderAsRead.clear();
    for (const pkgInfo_t *pkg : m_pkgBuffer)
        m_orderAsRead.append({pkg->packageNumber, pkg->productCode});
}

bool CInstallationSettings::GetPackage(uint index, pkgInfo_t *&pkg) const
{
    // The sentinel index returns the held main package instead of a list position, and fails when
    // none is held.
    if (index == kHeldMainPackage) {
        if (!m_heldMainPackage)
            return false;
        pkg = m_heldMainPackage;
        return true;
    }
    if (index >= m_pkgBuffer.size())
        return false;
    pkg = m_pkgBuffer.at(index);
    return pkg != nullptr;
}

uint CInstallationSettings::GetMainPackageIndex() const
{
    for (size_t i = 0; i < m_pkgBuffer.size(); ++i) {
        if (m_pkgBuffer.at(i) && m_pkgBuffer.at(i)->type == PKG_TYPE_MAIN)
            return uint(i);
    }
    // With no main package, or an empty list, the result is 0. Callers see the list's first entry,
    // or a GetPackage failure when the list is empty.
    return 0;
}

void CInstallationSettings::TakeOutOfPackageList(std::deque<pkgInfo_t *>::iterator it, bool keep)
{
    // The iterator must be valid and point to a non-null record. RemovePackage checks both before
    // it calls here.
    pkgInfo_t *pkg = *it;
    m_pkgBuffer.erase(it);
    // A main package always goes to m_heldMainPackage, whatever keep says. This replaces any
    // pointer held before, but that earlier record stays in the store.
    if (pkg->type == PKG_TYPE_MAIN) {
        // The main package is never destroyed here: the engine still needs
        // its codes after the checks took it out of the operation.
        m_heldMainPackage = pkg;
    } else if (!keep) {
        DestroyPackage(pkg);
    }
    // With keep the record stays in the store: still valid for the caller,
    // destroyed by the release of a backup that holds it or with the model.
}

bool CInstallationSettings::RemovePackage(uint index, bool keep)
{
    if (index >= m_pkgBuffer.size() || !m_pkgBuffer.at(index))
        return false;
    TakeOutOfPackageList(m_pkgBuffer.begin() + index, keep);
    return true;
}

bool CInstallationSettings::RemovePackageRecord(pkgInfo_t *pkg, bool keep)
{
    if (!pkg)
        return false;
    const auto it = std::find(m_pkgBuffer.begin(), m_pkgBuffer.end(), pkg);
    if (it == m_pkgBuffer.end())
        return false;
    // Unlike RemovePackage, this does not set a main package aside. Without keep, a main package
    // is destroyed like any other.
    m_pkgBuffer.erase(it);
    if (!keep)
        DestroyPackage(pkg);
    return true;
}

bool CInstallationSettings::FindPackage(const QString &name, pkgInfo_t *&pkg) const
{
    for (pkgInfo_t *record : m_pkgBuffer) {
        if (record && (record->packageName == name || record->productCode == name)) {
            pkg = record;
            return true;
        }
    }
    return false;
}

bool CInstallationSettings::FindPackageByCodes(const QString &productCode, const QString &upgradeCode,
                                               const QString &directory, pkgInfo_t *&pkg) const
{
    for (pkgInfo_t *record : m_pkgBuffer) {
        if (!record)
            continue;
        // The first record that matches any non-empty criterion wins. Empty criteria are skipped,
        // so three empty strings find nothing.
        if ((!productCode.isEmpty() && record->productCode == productCode)
            || (!upgradeCode.isEmpty() && record->upgradeCode == upgradeCode)
            || (!directory.isEmpty() && record->packageDirectory == directory)) {
            pkg = record;
            return true;
        }
    }
    return false;
}

uint CInstallationSettings::CountPackagesOfType(int kind, int secondKind) const
{
    QList<uint> indices;
    GetPackageIndicesOfType(indices, kind, secondKind);
    return uint(indices.size());
}

uint CInstallationSettings::GetNumberOfAddOnPackages() const
{
    return CountPackagesOfType(PKG_TYPE_ADDON);
}

uint CInstallationSettings::GetNumberOfMainPackages() const
{
    return CountPackagesOfType(PKG_TYPE_MAIN, PKG_TYPE_HIDDEN);
}

void CInstallationSettings::GetPackageIndicesOfType(QList<uint> &indices, int kind, int secondKind) const
{
    indices.clear();
    for (size_t i = 0; i < m_pkgBuffer.size(); ++i) {
        const pkgInfo_t *pkg = m_pkgBuffer.at(i);
        // A secondKind of 0 means there is no second type. A type whose value is 0 can therefore
        // only be matched through kind.
        if (pkg && (pkg->type == kind || (secondKind != 0 && pkg->type == secondKind)))
            indices.append(uint(i));
    }
}

void CInstallationSettings::GetAddOnPackageIndices(QList<uint> &indices) const
{
    GetPackageIndicesOfType(indices, PKG_TYPE_ADDON);
}

void CInstallationSettings::GetMainPackageIndices(QList<uint> &indices) const
{
    GetPackageIndicesOfType(indices, PKG_TYPE_MAIN, PKG_TYPE_HIDDEN);
}

void CInstallationSettings::SelectHiddenPackages(bool select, bool byState)
{
    for (pkgInfo_t *pkg : m_pkgBuffer) {
        if (!pkg || pkg->type != PKG_TYPE_HIDDEN)
            continue;
        // select true selects every hidden package. select false without byState deselects them
        // all. With byState, only those whose actionState is 0 become selected.
        if (select || !byState)
            pkg->selected = select;
        else
            pkg->selected = pkg->actionState == 0;
    }
}

void CInstallationSettings::BackupPackages()
{
    // The previous backup is released first. Its records that are in neither the list nor the held
    // slot are destroyed. The new backup copies pointers only.
    ReleasePackageBackup();
    for (pkgInfo_t *pkg : m_pkgBuffer) {
        if (pkg)
            m_pkgBackup.push_back(pkg);
    }
}

void CInstallationSettings::RestorePackages()
{
    // An empty backup leaves the list as it is. After a restore, every backed-up record is back in
    // the list, so the release below destroys nothing.
    if (!m_pkgBackup.empty()) {
        // Records that joined the list after the backup stay in the store
        // (and valid) until the model is destroyed.
        m_pkgBuffer.clear();
        for (pkgInfo_t *pkg : m_pkgBackup) {
            if (pkg)
                m_pkgBuffer.push_back(pkg);
        }
    }
    ReleasePackageBackup();
}

void CInstallationSettings::ReleasePackageBackup()
{
    std::deque<pkgInfo_t *> backup;
    // Swapping first matters because DestroyPackage erases from m_pkgBackup. Doing that while
    // looping over m_pkgBackup itself would invalidate the loop. Records removed with keep since
    // the backup are destroyed here.
    backup.swap(m_pkgBackup);
    for (pkgInfo_t *pkg : backup) {
        if (pkg && pkg != m_heldMainPackage && !IsInPackageList(pkg))
            DestroyPackage(pkg);
    }
}

uint CInstallationSettings::GetNumberOfProductLinks(bool blocking) const
{
    return uint((blocking ? m_blockingLinks : m_requiredLinks).size());
}

bool CInstallationSettings::GetProductLink(bool blocking, uint index, productInfo_t &product,
                                           QList<qint32> &packages) const
{
    const QList<productLink_t> &links = blocking ? m_blockingLinks : m_requiredLinks;
    // Fails on an index past the end or on a link with no product. On success the product is
    // copied into the caller's value.
    if (index >= uint(links.size()) || !links.at(int(index)).product)
        return false;
    product = *links.at(int(index)).product;
    packages = links.at(int(index)).affectedPackages;
    return true;
}
