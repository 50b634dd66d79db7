#include "wizard/installermainwindow.h"

#include "engine/installationcontroller.h"

#include "testsupport.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
class ExposedController : public CInstallationController
{
public:
    using QObject::isSignalConnected;
};
} // namespace

class tst_InstallerMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructedHiddenAndFixed();
    void nullControllerIsIgnored();
    void handOverConnectsAndStarts();
    void failedInitialisationEndsWithFailure();
    void quitEndsWithZero();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InstallerMainWindow::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_InstallerMainWindow::cleanup()
{
    m_root.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_InstallerMainWindow::constructedHiddenAndFixed()
{
    CInstallerMainWindow window;
    QVERIFY(!window.isVisible());
    QCOMPARE(window.minimumSize(), QSize(553, 382));
    QCOMPARE(window.maximumSize(), QSize(553, 382));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

void tst_InstallerMainWindow::nullControllerIsIgnored()
{
    CInstallerMainWindow window;
    window.setController(nullptr);
    QVERIFY(!window.isVisible());
}

void tst_InstallerMainWindow::handOverConnectsAndStarts()
{
    ExposedController controller;
    CInstallerMainWindow window;
    const char *signalsConnected[] = {
        "operationTypeDetected(CInstallationController::operationType)",
        "installerError(errorInfo_t*)",
        "customActionFailed(uint)",
        "newerVersionInstalled()",
        "unknownStartupMode()",
        "graphicFolderDetected(QString)",
        "fatalError(uint)",
        "initError(uint)",
        "initError(uint,QString)",
        "languageDetected(uint)",
        "forcedUnpackFinished()",
    };
    QSignalSpy types(&controller, &CInstallationController::operationTypeDetected);
    window.setController(&controller);
    QVERIFY(controller.isRunning());
    const QMetaObject *meta = controller.metaObject();
    for (const char *signature : signalsConnected) {
        const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
        QVERIFY2(index >= 0, signature);
        QVERIFY2(controller.isSignalConnected(meta->method(index)), signature);
    }
    QTRY_COMPARE(types.count(), 1);
    QVERIFY(controller.Shutdown(10000));
}

void tst_InstallerMainWindow::failedInitialisationEndsWithFailure()
{
    // Without a payload or configuration the controller reports that
    // initialisation failed; the run ends with the failure exit code.
    CInstallationController controller;
    int result = -1;
    {
        CInstallerMainWindow window;
        window.setController(&controller);
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });
        result = QCoreApplication::exec();
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(result, 1);
    QVERIFY(controller.Shutdown(10000));
}

void tst_InstallerMainWindow::quitEndsWithZero()
{
    CInstallerMainWindow window;
    QTimer::singleShot(0, &window, &CInstallerMainWindow::closeApp);
    QCOMPARE(QCoreApplication::exec(), 0);
}

QTEST_MAIN(tst_InstallerMainWindow)
#include "tst_installermainwindow.moc"
