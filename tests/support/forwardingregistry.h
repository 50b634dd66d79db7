/*
 * Implements each Registry call by passing it to a LinuxRegistry held by value and returning its
 * status unchanged, so a subclass overrides only the calls it scripts and reaches the rest through
 * the base. Handles returned by one forwarded call are passed back to that same member on later
 * calls. FullDiskAtTheLanguage is one such subclass and fails a single named value write.
 */
#pragma once

#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_linux.h"

namespace testsupport {

// A registry that hands every call to the real stand-in of the current
// system root; a test derives from it and overrides the calls it scripts.
class ForwardingRegistry : public platform::Registry
{
public:
    using RegKey = platform::RegKey;
    using RegTransaction = platform::RegTransaction;

    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result, bool *created) override
    {
        return m_registry.RegCreateKeyEx(key, subKey, access, result, created);
    }
    long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) override
    {
        return m_registry.RegOpenKeyEx(key, subKey, access, result);
    }
    long RegCloseKey(RegKey key) override { return m_registry.RegCloseKey(key); }
    long RegQueryValueEx(RegKey key, const QString &name, quint32 *type, QByteArray *data) override
    {
        return m_registry.RegQueryValueEx(key, name, type, data);
    }
    long RegSetValueEx(RegKey key, const QString &name, quint32 type, const QByteArray &data) override
    {
        return m_registry.RegSetValueEx(key, name, type, data);
    }
    long RegDeleteValue(RegKey key, const QString &name) override { return m_registry.RegDeleteValue(key, name); }
    long RegDeleteKey(RegKey key, const QString &subKey) override { return m_registry.RegDeleteKey(key, subKey); }
    long RegDeleteTree(RegKey key, const QString &subKey) override { return m_registry.RegDeleteTree(key, subKey); }
    long RegEnumKeyEx(RegKey key, quint32 index, QString *name) override
    {
        return m_registry.RegEnumKeyEx(key, index, name);
    }
    long RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type, QByteArray *data) override
    {
        return m_registry.RegEnumValue(key, index, name, type, data);
    }
    long CreateTransaction(RegTransaction *transaction) override { return m_registry.CreateTransaction(transaction); }
    long CommitTransaction(RegTransaction transaction) override { return m_registry.CommitTransaction(transaction); }
    long RollbackTransaction(RegTransaction transaction) override
    {
        return m_registry.RollbackTransaction(transaction);
    }
    long CloseTransaction(RegTransaction transaction) override { return m_registry.CloseTransaction(transaction); }
    // The transacted forms pass the transaction handle through, so it must come from
    // CreateTransaction on this same object.
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created) override
    {
        return m_registry.RegCreateKeyTransacted(key, subKey, access, transaction, result, created);
    }
    long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                              RegKey *result) override
    {
        return m_registry.RegOpenKeyTransacted(key, subKey, access, transaction, result);
    }
    QString storeProblem() override { return m_registry.storeProblem(); }

private:
    // Default-constructed with each forwarder, so two forwarders in one test use separate members;
    // nothing here configures it.
    platform::LinuxRegistry m_registry;
};

// The registry of a disk that is full by the time the install stores its
// language (the value LangID): every other write goes through.
class FullDiskAtTheLanguage : public ForwardingRegistry
{
public:
    // The test is an exact, case-sensitive match on the value name alone, whatever the key.
    // "LangID" returns ERROR_DISK_FULL and nothing is written, while "langid" or any other name is
    // stored through the base.
    long RegSetValueEx(RegKey key, const QString &name, quint32 type, const QByteArray &data) override
    {
        if (name == QLatin1String("LangID"))
            return platform::ERROR_DISK_FULL;
        return ForwardingRegistry::RegSetValueEx(key, name, type, data);
    }
};

} // namespace testsupport
