// The main window at the end of a web-update download: a cancelled one
// goes back from the download page, one that brought package updates goes
// on to the next page, and a failed one stays.

#include "windowtestengine.h"
#include "wizardtestpages.h"

#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"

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

    QTest::newRow("package updates downloaded") << 2 << 0 << 3;
    QTest::newRow("cancelled") << 2 << 1 << 1;
    QTest::newRow("transfer failed") << 2 << 3 << 2;
    QTest::newRow("not trusted") << 2 << 7 << 2;
    // Only the download page is left this way.
    QTest::newRow("elsewhere") << 3 << 0 << 3;
}

void tst_WindowDownload::downloadEndMovesTheWizard()
{
    QFETCH(int, startPage);
    QFETCH(int, status);
    QFETCH(int, endPage);
    Script script;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    window.setController(controller.get());
    QTRY_VERIFY(window.wizard());
    CInstallerWizard *wizard = window.wizard();
    QStringList log;
    for (int id : {PAGE_WELCOME, PAGE_DOWNLOAD, PAGE_LICENSE})
        wizard->setPage(id, new TestPage(wizard, id, true, 0, false, &log));
    wizard->setCurrentPage(PAGE_WELCOME);
    wizard->setCurrentPage(startPage);
    QCOMPARE(wizard->currentId(), startPage);

    window.download();
    window.wuFinished(status);
    QCOMPARE(wizard->currentId(), endPage);
}

QTEST_MAIN(tst_WindowDownload)
#include "tst_windowdownload.moc"
