#pragma once

// Engine doubles behind the controller's factory, for the main window's
// tests: the real controller runs its own start-up and operations, while
// the payload, the resources and Windows Installer are played by doubles
// that a test scripts.

#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"

#include "controllerptr.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <memory>
#include <thread>

namespace windowtest {

inline const QString kMainCode = QStringLiteral("{11111111-0000-4000-8000-000000000001}");
inline const QString kCodecsCode = QStringLiteral("{11111111-0000-4000-8000-000000000002}");

// A two-package suite in two languages.
inline QString suiteConfiguration()
{
    return QStringLiteral("[GENERAL]\n"
                          "MANUFACTURER=Corvane\n"
                          "TARGETFOLDER=Corvane Studio\n"
                          "LANGUAGES=1031,2057\n"
                          "DEFAULTLANGUAGE=2057\n"
                          "MAINPACKAGE=PKG1\n"
                          "[PKG1]\n"
                          "PACKAGENAME=studio.msi\n"
                          "PACKAGEDIRECTORY=Studio\n"
                          "VERSION=2.5.0\n"
                          "PRODUCTCODE=%1\n"
                          "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000001}\n"
                          "TARGETOSS=WINXP,WINVISTA,WIN7\n"
                          "[PKG2]\n"
                          "PACKAGENAME=codecs.msi\n"
                          "PACKAGEDIRECTORY=Codecs\n"
                          "VERSION=1.0\n"
                          "PRODUCTCODE=%2\n"
                          "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000002}\n")
        .arg(kMainCode, kCodecsCode);
}

inline const QString kSoundCode = QStringLiteral("{11111111-0000-4000-8000-000000000003}");

// The suite with a third package, installed last.
inline QString threePackageConfiguration()
{
    return suiteConfiguration()
        + QStringLiteral("[PKG3]\n"
                         "PACKAGENAME=sound.msi\n"
                         "PACKAGEDIRECTORY=Sound\n"
                         "VERSION=1.0\n"
                         "PRODUCTCODE=%1\n"
                         "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000003}\n")
              .arg(kSoundCode);
}

inline QByteArray encodeConfiguration(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return testsupport::utf16le(crlf);
}

// What a test asks of the doubles.
struct Script
{
    QString configuration = suiteConfiguration();
    QStringList arguments;
    // The program carries a payload: a fresh install unpacks its resources
    // (operation type 1) instead of copying them.
    bool packed = false;
    // Outcome of unpacking or copying the resources, and of a forced unpack.
    bool resourcesOk = true;
    bool unpackAllOk = true;
    // What the package handler finds on the machine; 0 lets it decide.
    quint8 startUpMode = CInstallationController::STARTUP_INSTALL;
    // Windows Installer result per package file or product code.
    QMap<QString, uint> results;
    // The suite's two packages are installed (maintenance, removal), but
    // those whose product codes are named here.
    bool suiteInstalled = false;
    QStringList notInstalled;
    // A package file or product code whose step waits until the test
    // releases it or the controller cancels it.
    QString holdStep;
    // A cancel reaches the held step too late: it ends as done (Windows
    // Installer was past its last progress message).
    bool heldStepEndsOnCancel = false;
    // What Windows Installer answers when it ends the held step on the
    // user's request: 1602, or the failure that stopped it (a full disk it
    // was not to retry on, a rollback that could not finish).
    uint heldStepResult = 1602;
};

// Serves the script's configuration and plays the payload.
class FakeUnpacker : public CUnpacker
{
public:
    explicit FakeUnpacker(const Script &script)
        : m_configuration(encodeConfiguration(script.configuration))
        , m_packed(script.packed)
        , m_resourcesOk(script.resourcesOk)
        , m_unpackAllOk(script.unpackAllOk)
    {
    }
    int Init(QObject *) override { return m_packed ? UNPACK_OK : UNPACK_NO_PAYLOAD_INIT; }
    bool IsPacked() const override { return m_packed; }
    int UnpackConfigurationFile(const QString &, const QString &, CUnicodeLineBuffer &buffer, bool) override
    {
        buffer.Append(m_configuration);
        return UNPACK_OK;
    }
    int UnpackResources(const QStringList &) override
    {
        emit unpackResourcesFinished(m_resourcesOk);
        return m_resourcesOk ? UNPACK_OK : UNPACK_WRITE_FAILED;
    }
    int UnpackMatchingFiles(const QString &) override { return UNPACK_OK; }
    int UnpackAll() override
    {
        emit unpackAllFinished(m_unpackAllOk);
        return m_unpackAllOk ? UNPACK_OK : UNPACK_WRITE_FAILED;
    }
    bool CopyInstallerExecutable(const QString &, bool) override { return true; }
    int UnpackPackageFolder(const QString &) override { return UNPACK_OK; }

private:
    QByteArray m_configuration;
    bool m_packed;
    bool m_resourcesOk;
    bool m_unpackAllOk;
};

// Copies the resources of a program without payload, as scripted.
class FakeResources : public CResourceHandler
{
public:
    FakeResources(CUnpacker *unpacker, bool ok)
        : CResourceHandler(unpacker)
        , m_ok(ok)
    {
    }
    int StartResourceCopy(int, const QString &, const QString &) override
    {
        emit resourceFilesCopied(m_ok);
        return 0;
    }
    bool CopyFolder(CResourceHandler *, const QString &, const QString &, bool) override { return true; }

private:
    bool m_ok;
};

// Plays Windows Installer: records every request and answers it with the
// scripted result.
class FakePackageHandler : public CInstallationPackageHandler
{
public:
    explicit FakePackageHandler(const Script &script)
        : CInstallationPackageHandler(nullptr, false)
        , m_startUpMode(script.startUpMode)
        , m_results(script.results)
        , m_holdStep(script.holdStep)
        , m_endsOnCancel(script.heldStepEndsOnCancel)
        , m_heldResult(script.heldStepResult)
        , m_suiteInstalled(script.suiteInstalled)
        , m_notInstalled(script.notInstalled)
    {
    }

    bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products) override
    {
        products.clear();
        if (!m_suiteInstalled)
            return false;
        if (upgradeCode == QLatin1String("{AAAAAAAA-0000-4000-8000-000000000001}"))
            products.append({QStringLiteral("Corvane Studio"), kMainCode, QStringLiteral("2.5.0")});
        else if (upgradeCode == QLatin1String("{AAAAAAAA-0000-4000-8000-000000000002}"))
            products.append({QStringLiteral("Corvane Codecs"), kCodecsCode, QStringLiteral("1.0")});
        if (!products.isEmpty() && m_notInstalled.contains(products.first().productCode))
            products.clear();
        return !products.isEmpty();
    }

    quint8 GetStartUpMode(CInstallationSettings *settings) override
    {
        return m_startUpMode ? m_startUpMode : CInstallationPackageHandler::GetStartUpMode(settings);
    }
    bool InstallPackage(const QString &packagePath, const QString &, const QString &, const QString &,
                        const QString &, const QString &, const QString &) override
    {
        const QString file = QFileInfo(packagePath).fileName();
        return answer(QStringLiteral("install ") + file, file);
    }
    bool UninstallPackage(const QString &productCode, const QString &, const QString &, const QString &,
                          const QString &) override
    {
        return answer(QStringLiteral("uninstall ") + productCode, productCode);
    }
    bool RepairPackage(const QString &productCode, const QString &, const QString &, const QString &,
                       const QString &, const QString &) override
    {
        return answer(QStringLiteral("repair ") + productCode, productCode);
    }
    bool ExecCA(customActionInfo_t) override
    {
        emit caComplete(0);
        return true;
    }

    ~FakePackageHandler() override
    {
        if (m_canceller.joinable())
            m_canceller.join();
    }

    // Windows Installer ends a held step on the user's request, from its own
    // thread, as the worker does.
    void CancelOperation() override
    {
        if (!m_holding.exchange(false))
            return;
        if (m_canceller.joinable())
            m_canceller.join();
        if (m_endsOnCancel)
            m_canceller = std::thread([this] { emit finish(false); });
        else
            m_canceller = std::thread([this] { emit operationFailed(m_heldResult); });
    }

    QStringList steps() const
    {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }
    bool holding() const { return m_holding; }
    // Lets a held step finish.
    void release()
    {
        if (m_holding.exchange(false))
            emit finish(false);
    }

private:
    bool answer(const QString &step, const QString &key)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_steps.append(step);
        }
        emit progressReset(100);
        emit progress(50, true);
        if (key == m_holdStep) {
            m_holding = true;
            return true;
        }
        emit progress(100, true);
        const uint result = m_results.value(key, 0);
        if (result == 0)
            emit finish(false);
        else
            emit operationFailed(result);
        return true;
    }

    quint8 m_startUpMode;
    QMap<QString, uint> m_results;
    QString m_holdStep;
    bool m_endsOnCancel;
    uint m_heldResult;
    bool m_suiteInstalled;
    QStringList m_notInstalled;
    std::atomic<bool> m_holding{false};
    std::thread m_canceller;
    mutable QMutex m_mutex;
    QStringList m_steps;
};

class Factory : public CEngineFactory
{
public:
    explicit Factory(Script script)
        : m_script(std::move(script))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<FakeUnpacker>(m_script); }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        settings->SetArguments(QStringList{QCoreApplication::applicationFilePath()} + m_script.arguments);
        return settings;
    }
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<FakePackageHandler>(m_script);
        handler = created.get();
        return created;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        return std::make_unique<FakeResources>(unpacker, m_script.resourcesOk);
    }

    // The handler the controller thread works with, once it was made.
    std::atomic<FakePackageHandler *> handler{nullptr};

private:
    Script m_script;
};

using testsupport::ControllerPtr;

inline ControllerPtr makeController(const Script &script, Factory **factory = nullptr)
{
    auto created = std::make_unique<Factory>(script);
    if (factory)
        *factory = created.get();
    return ControllerPtr(new CInstallationController(std::move(created)));
}

} // namespace windowtest
