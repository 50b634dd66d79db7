/*
 * Implements each WindowsInstaller call shown by passing its arguments unchanged to the object
 * given at construction and returning that object's result, so an instance used as is behaves like
 * the wrapped one. A subclass overrides only the calls it scripts and can call the base version to
 * fall through. Output pointers go straight to the wrapped object, which fills them.
 */
#pragma once

#include "platform/msi/windowsinstaller.h"

namespace testsupport {

// A Windows Installer service that hands every call to another one (the
// stand-in in place when the test made it); a test derives from it and
// overrides the calls it scripts.
class ForwardingInstaller : public platform::WindowsInstaller
{
public:
    // real is not owned and is not checked here. It must be non-null and must outlive this object,
    // since every call dereferences it.
    explicit ForwardingInstaller(platform::WindowsInstaller *real)
        : m_real(real)
    {
    }

    int MsiSetInternalUI(int level, quintptr *owner) override { return m_real->MsiSetInternalUI(level, owner); }
    platform::INSTALLUI_HANDLER MsiSetExternalUI(platform::INSTALLUI_HANDLER handler, quint32 filter,
                                                 void *context) override
    {
        return m_real->MsiSetExternalUI(handler, filter, context);
    }
    long MsiEnableLog(quint32 mode, const QString &file, quint32 attributes) override
    {
        return m_real->MsiEnableLog(mode, file, attributes);
    }
    long MsiInstallProduct(const QString &package, const QString &commandLine) override
    {
        return m_real->MsiInstallProduct(package, commandLine);
    }
    // The package-held variants take the HeldPackage by reference and pass that same object on.
    long MsiInstallProductFrom(const platform::HeldPackage &package, const QString &commandLine) override
    {
        return m_real->MsiInstallProductFrom(package, commandLine);
    }
    long MsiConfigureProductEx(const QString &code, int level, int state, const QString &commandLine) override
    {
        return m_real->MsiConfigureProductEx(code, level, state, commandLine);
    }
    long MsiConfigureProductFrom(const platform::HeldPackage &package, const QString &code, int level, int state,
                                 const QString &commandLine) override
    {
        return m_real->MsiConfigureProductFrom(package, code, level, state, commandLine);
    }
    long MsiReinstallProduct(const QString &code, quint32 mode) override { return m_real->MsiReinstallProduct(code, mode); }
    long MsiGetProductInfo(const QString &code, const QString &property, QString *value) override
    {
        return m_real->MsiGetProductInfo(code, property, value);
    }
    long MsiEnumRelatedProducts(const QString &code, quint32 reserved, quint32 index, QString *product) override
    {
        return m_real->MsiEnumRelatedProducts(code, reserved, index, product);
    }
    int MsiGetComponentPath(const QString &product, const QString &component, QString *path) override
    {
        return m_real->MsiGetComponentPath(product, component, path);
    }
    long MsiGetProductProperty(const QString &package, const QString &property, QString *value) override
    {
        return m_real->MsiGetProductProperty(package, property, value);
    }
    long MsiGetLastErrorRecord(QString *text) override { return m_real->MsiGetLastErrorRecord(text); }

private:
    // Kept as a raw pointer, so copies of a ForwardingInstaller all call the same wrapped object.
    platform::WindowsInstaller *m_real;
};

} // namespace testsupport
