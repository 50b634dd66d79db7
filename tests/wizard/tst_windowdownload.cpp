// The main window at the end of a web-update download: a cancelled one
// goes back one page from the download page and moves no other page, one
// that brought package updates goes
// on to the next page, and a failed one says so and goes on to the next page
// too, where the installer's own packages are installed.

#include "windowtestengine.h"
#include "windowtestrun.h"
#include "wizardtestpages.h"

#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"

#include <QMessageBox>
#include <QtTest>

using namespace windowtest;

class tst_WindowDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void downloadEndMovesTheWizard_data();
    void downloadEndMovesTheWizard();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_WindowDownload::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
}

void tst_WindowDownload::cleanup()
{
    m_root.reset();
}

void tst_WindowDownload::downloadEndMovesTheWizard_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("endPage");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("silent"); // the SILENT option, when given

    QTest::newRow("package updates downloaded") << 2 << 0 << 3 << false << QString();
    QTest::newRow("cancelled") << 2 << 1 << 1 << false << QString();
    QTest::newRow("transfer failed") << 2 << 3 << 3 << true << QString();
    QTest::newRow("access denied") << 2 << 5 << 3 << true << QString();
    QTest::newRow("write failed") << 2 << 6 << 3 << true << QString();
    QTest::newRow("not trusted") << 2 << 7 << 3 << true << QString();
    // The newer installer failed its signature check.
    QTest::newRow("corrupted installer") << 2 << -1 << 3 << true << QString();
    // Only the download page is left this way.
    QTest::newRow("elsewhere") << 3 << 0 << 3 << false << QString();
    QTest::newRow("failed elsewhere") << 3 << 3 << 3 << false << QString();
    QTest::newRow("cancelled elsewhere") << 3 << 1 << 3 << false << QString();
    // Not on to the language page, two pages back from the download.
    QTest::newRow("cancelled on the welcome page") << 1 << 1 << 1 << false << QString();
    // Without error messages the run goes on in silence.
    QTest::newRow("failed, no messages") << 2 << 3 << 3 << false << QStringLiteral("/S=WLPF");
}

void tst_WindowDownload::downloadEndMovesTheWizard()
{
    QFETCH(int, startPage);
    QFETCH(int, status);
    QFETCH(int, endPage);
    QFETCH(bool, message);
    QFETCH(QString, silent);
    Script script;
    if (!silent.isEmpty())
        script.arguments << silent;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    window.setController(controller.get());
    QTRY_VERIFY(window.wizard());
    CInstallerWizard *wizard = window.wizard();
    QStringList log;
    for (int id : {PAGE_LANGUAGE, PAGE_WELCOME, PAGE_DOWNLOAD, PAGE_LICENSE})
        wizard->setPage(id, new TestPage(wizard, id, true, 0, false, &log));
    wizard->setCurrentPage(PAGE_WELCOME);
    wizard->setCurrentPage(startPage);
    QCOMPARE(wizard->currentId(), startPage);

    windowtest::BoxAnswerer answerer({QMessageBox::Ok});
    window.download();
    if (status < 0)
        window.wuCorrupted();
    else
        window.wuFinished(status);
    QCOMPARE(wizard->currentId(), endPage);
    // (Back on the welcome page, the test's page starts its first check.)
    if (endPage != PAGE_WELCOME || startPage == PAGE_WELCOME)
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
    QCOMPARE(answerer.boxes.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(answerer.boxes.first().header, QStringLiteral("Download failed"));
        QCOMPARE(answerer.boxes.first().text, QStringLiteral("The latest version of Corvane Marl Suite could not be "
                                                             "downloaded. The current version will be installed."));
    }
}

QTEST_MAIN(tst_WindowDownload)
#include "tst_windowdownload.moc"
