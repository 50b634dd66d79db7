// Walks through the real window with the web update switched on, against a
// scripted web server on loopback: an update found on the welcome page is
// downloaded and installed, a download that fails or is cancelled leaves the
// installer's own packages to install, the download page holds the
// keyboard on its Cancel while Return does nothing there, a download ends
// whenever its page is left, and the web's teasers reach the progress page.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/progresspage.h"
#include "wizard/teaserwidget.h"
#include "wizard/welcomepage.h"

#include "widgets/marlgradientbutton.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "webupdatefixture.h"
#include "windowtestrun.h"
#include "wizardrow.h"
#include "wizardwalk.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace suitefixture;
using namespace webupdatefixture;
using namespace wizardwalk;
using testsupport::HttpResponse;
using testsupport::ScriptedHttpServer;
using windowtest::BoxAnswerer;
using wizardrow::visibleButtons;
using Buttons = CMarlWizardButtons;

namespace {

// The welcome page is current and tells of the update its check found.
bool welcomeFoundAnUpdate(CInstallerMainWindow &window)
{
    auto *welcome = static_cast<CWelcomePage *>(page(window, PAGE_WELCOME));
    return window.wizard()->currentId() == PAGE_WELCOME && welcome->checkState() == CWelcomePage::CHECK_UPDATE_FOUND;
}

const QString kDownloadFailed =
    QStringLiteral("The latest version of Corvane Marl Suite could not be downloaded. The current version will be "
                   "installed.");

// The size of a teaser picture on the progress page.
QByteArray png(Qt::GlobalColor color)
{
    return webupdatefixture::png(color, QSize(117, 96));
}

// The welcome page's choice of the installer's own version; none when the
// page has no such choice.
CMarlRadioButton *currentVersionChoice(CInstallerMainWindow &window)
{
    const QList<CMarlRadioButton *> choices = page(window, PAGE_WELCOME)->findChildren<CMarlRadioButton *>();
    CMarlRadioButton *current = nullptr;
    for (CMarlRadioButton *choice : choices) {
        if (choice->text() == QLatin1String("Install the current version"))
            current = choice;
    }
    return current;
}

} // namespace

class tst_WebUpdateWalks : public QObject, private WalkFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadedUpdateIsInstalled();
    void failedDownloadInstallsTheCurrentVersion_data();
    void failedDownloadInstallsTheCurrentVersion();
    void cancelledDownloadReturnsToTheChoice();
    void keyboardOnTheDownloadPage_data();
    void keyboardOnTheDownloadPage();
    void leavingTheDownloadPageEndsTheDownload_data();
    void leavingTheDownloadPageEndsTheDownload();
    void downloadAgainAfterAFailure();
    void backAfterDownloadInstallsTheCurrentVersion();
    void changedInstallerIsNotStarted();
    void welcomeTellsACheckThatFailed_data();
    void welcomeTellsACheckThatFailed();
    // Last: the started installer ends the application's event loop.
    void newerInstallerStartsOnRestart_data();
    void newerInstallerStartsOnRestart();

private:
    ControllerPtr controller();
    // Steps from the start to the welcome page's offer, where Next reads
    // "Download" and is pressed.
    void downloadFromWelcome(Walk &walk, CInstallerMainWindow &window);
    // The completion page says the run succeeded, and Exit is pressed.
    void completeSucceeded(Walk &walk, CInstallerMainWindow &window);
    // The web offers a newer full installer: a signed script that writes its
    // arguments to the marker file when it is started.
    void offerNewerInstaller(const QString &marker);
    QString cachedStudio() const { return cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi")); }
    // The downloaded package, whole and checked, until the install takes it.
    QString downloadedStudio() const { return cachedStudio() + QStringLiteral(".ready"); }
    // The web sends the first bytes of Studio 2.6 and then nothing more
    // while the connection stays open: the download runs until cancelled.
    void stallTheDownload();

    std::unique_ptr<ScriptedHttpServer> m_server;
    signingfixture::Identity m_maker;
    QByteArray m_newStudio; // the signed 2.6.0 package
};

void tst_WebUpdateWalks::initTestCase()
{
    prepareApplication();
    QVERIFY(m_work.isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());

    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    QVERIFY2(!m_maker.certificate.isEmpty(), qPrintable(factory.lastError()));

    Suite suite(m_work.path());
    QString error;
    QVERIFY2(buildWebUpdateSuite(suite, m_server->url(QString()), QString(), &error), qPrintable(error));
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));

    m_newStudio = signedNewerStudio(suite, m_work.path(), m_maker, &error);
    QVERIFY2(!m_newStudio.isEmpty(), qPrintable(error));
}

void tst_WebUpdateWalks::init()
{
    initWalk();
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    m_server->clearResponses();
    m_server->clearRequests();
    // Studio 2.6 is offered as a package update; the full installer on the
    // web is the installer's own version.
    offerNewerStudio(*m_server, HttpResponse::ok(m_newStudio));
    // One teaser of the web's own.
    m_server->setResponse(QStringLiteral("/teasers/Teasers.icf"),
                          HttpResponse::ok(icf({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=new.png"),
                                                QStringLiteral("PictureFileRTL=new_rtl.png"),
                                                QStringLiteral("TextFile=new.txt")})));
    m_server->setResponse(QStringLiteral("/teasers/new.png"), HttpResponse::ok(png(Qt::blue)));
    m_server->setResponse(QStringLiteral("/teasers/new_rtl.png"), HttpResponse::ok(png(Qt::yellow)));
    m_server->setResponse(QStringLiteral("/teasers/new.txt"),
                          HttpResponse::ok("2057 New in Studio 2.6;Colour grading on every clip.\r\n"
                                           "1031 Neu in Studio 2.6;Farbkorrektur\r\n"));
}

void tst_WebUpdateWalks::cleanup()
{
    cleanupWalk();
}

ControllerPtr tst_WebUpdateWalks::controller()
{
    // Messages on; no language page and no copy dialog, for a short walk.
    return WalkFixture::controller({QStringLiteral("/S=EWLPF")});
}

void tst_WebUpdateWalks::downloadFromWelcome(Walk &walk, CInstallerMainWindow &window)
{
    walk.step(QStringLiteral("update found"),
              [&] { return window.isVisible() && welcomeFoundAnUpdate(window); },
              [&] {
                  QVERIFY(static_cast<CWelcomePage *>(page(window, PAGE_WELCOME))->isDownloadSelected());
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Download"), QStringLiteral("Cancel")}));
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
                  click(window, Buttons::NextButton);
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_DOWNLOAD));
              });
}

void tst_WebUpdateWalks::completeSucceeded(Walk &walk, CInstallerMainWindow &window)
{
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(),
                 int(CCompletePage::RESULT_SUCCEEDED));
        click(window, Buttons::ExitButton);
    });
}

// ---------------------------------------------------------------------------

void tst_WebUpdateWalks::downloadedUpdateIsInstalled()
{
    // Long enough to see the progress page.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=100\n").arg(kCodecsCode).toUtf8()));
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    QList<int> shown;
    QList<int> downloadBar;
    Walk walk;
    walk.step(QStringLiteral("wizard"), [&] { return window.wizard() != nullptr; }, [&] {
        connect(window.wizard(), &CInstallerWizard::currentIdChanged, &walk, [&](int id) { shown << id; });
        auto *download = static_cast<CDownloadPage *>(page(window, PAGE_DOWNLOAD));
        QVERIFY(download);
        connect(download->progressBar(), &QProgressBar::valueChanged, &walk, [&](int value) { downloadBar << value; });
    });
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("licence after the download"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; },
              [&] {
                  // The download page showed the download to its end, and
                  // the run went on by itself.
                  QCOMPARE(shown, QList<int>({PAGE_DOWNLOAD, PAGE_LICENSE}));
                  QVERIFY(!downloadBar.isEmpty());
                  QCOMPARE(downloadBar.last(), 100);
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
                  QVERIFY(answerer.boxes.isEmpty());
                  QCOMPARE(readFile(downloadedStudio()), m_newStudio);
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")}));
                  click(window, Buttons::NextButton);
              });
    // The teasers come on a worker of their own, so they may reach the
    // progress page after it is shown.
    walk.step(QStringLiteral("progress with the web's teaser"),
              [&] {
                  return window.wizard()->currentId() == PAGE_PROGRESS
                         && static_cast<CProgressPage *>(page(window, PAGE_PROGRESS))->teasersActive();
              },
              [&] {
                  auto *progress = static_cast<CProgressPage *>(page(window, PAGE_PROGRESS));
                  CTeaserWidget *teaser = progress->teaserWidget();
                  QVERIFY(teaser->isVisible());
                  QCOMPARE(teaser->frameCount(), 1);
                  QCOMPARE(teaser->title(), QStringLiteral("New in Studio 2.6"));
                  QCOMPARE(teaser->text(), QStringLiteral("Colour grading on every clip."));
                  // The web's picture, composed onto the frame.
                  const QImage frame = teaser->picture().toImage();
                  QCOMPARE(QColor(frame.pixel(11 + 50, 40)), QColor(Qt::blue));
              });
    completeSucceeded(walk, window);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 1);

    // The downloaded Studio was installed in place of the payload's.
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QVERIFY(uninstallEntryExists(kCodecsCode));
}

void tst_WebUpdateWalks::failedDownloadInstallsTheCurrentVersion_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("not on the server") << QStringLiteral("404");
    QTest::newRow("not signed") << QStringLiteral("unsigned");
    QTest::newRow("cut off") << QStringLiteral("cut");
}

void tst_WebUpdateWalks::failedDownloadInstallsTheCurrentVersion()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("404")) {
        m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::notFound());
    } else if (failure == QLatin1String("unsigned")) {
        // The package without its signature block and trailer.
        m_server->setResponse(QStringLiteral("/dl/studio.msi"),
                              HttpResponse::ok(m_newStudio.left(m_newStudio.size() - 16)));
    } else {
        HttpResponse cut = HttpResponse::ok(m_newStudio);
        cut.cutAfter = m_newStudio.size() / 2;
        m_server->setResponse(QStringLiteral("/dl/studio.msi"), cut);
    }
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Ok});
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("licence after the message"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; },
              [&] {
                  QCOMPARE(answerer.boxes.size(), 1);
                  QCOMPARE(answerer.boxes.first().header, QStringLiteral("Download failed"));
                  QCOMPARE(answerer.boxes.first().text, kDownloadFailed);
                  QCOMPARE(answerer.boxes.first().buttonTexts, QStringList{QStringLiteral("OK")});
                  QVERIFY(answerer.boxes.first().hasParent);
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
                  // Nothing of the failed download is left in the cache.
                  QVERIFY(!QFile::exists(cachedStudio()));
                  QVERIFY(!QFile::exists(cachedStudio() + QStringLiteral(".part")));
                  click(window, Buttons::NextButton);
              });
    completeSucceeded(walk, window);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);

    // The installer's own Studio was installed.
    QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.5.0\n"));
}

void tst_WebUpdateWalks::cancelledDownloadReturnsToTheChoice()
{
    HttpResponse stalled = HttpResponse::ok(m_newStudio);
    stalled.stallAfter = 1000;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalled);
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("downloading"),
              [&] { return QFileInfo(cachedStudio() + QStringLiteral(".part")).size() >= 1000; }, [&] {
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_DOWNLOAD));
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_DOWNLOAD);
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
                  // No question: Cancel ends the download.
                  click(window, Buttons::CancelButton);
                  QVERIFY(answerer.boxes.isEmpty());
              });
    walk.step(QStringLiteral("back on the welcome page"), [&] { return window.wizard()->currentId() == PAGE_WELCOME; },
              [&] {
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
                  QVERIFY(!QFile::exists(cachedStudio() + QStringLiteral(".part")));
                  // The offer stands; this time the current version.
                  CMarlRadioButton *current = currentVersionChoice(window);
                  QVERIFY(current && current->isVisible());
                  current->click();
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
                  click(window, Buttons::NextButton);
              });
    clickOnPage(walk, QStringLiteral("licence"), window, PAGE_LICENSE, Buttons::NextButton);
    clickOnPage(walk, QStringLiteral("completion"), window, PAGE_COMPLETE, Buttons::ExitButton);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
    QVERIFY(!uninstallEntryExists(kStudioNew));
}

void tst_WebUpdateWalks::stallTheDownload()
{
    HttpResponse stalled = HttpResponse::ok(m_newStudio);
    stalled.stallAfter = 1000;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalled);
}

void tst_WebUpdateWalks::keyboardOnTheDownloadPage_data()
{
    QTest::addColumn<bool>("languagePage");
    QTest::addColumn<bool>("downloadByReturn");

    // Without a language page the welcome page's row is Download and
    // Cancel; with one, Back, Download and Cancel.
    QTest::newRow("Download clicked") << false << false;
    QTest::newRow("Download by Return") << false << true;
    QTest::newRow("after the language page, Download by Return") << true << true;
}

// On arrival at the download page its only button, Cancel, holds the
// keyboard and shows it. Return does nothing while the download runs: the
// wizard stays and the download goes on. Escape is Cancel there: the
// download ends and the wizard goes back to the welcome page, one page.
void tst_WebUpdateWalks::keyboardOnTheDownloadPage()
{
    QFETCH(bool, languagePage);
    QFETCH(bool, downloadByReturn);

    // Studio 2.6 comes a byte at a time: the download runs for minutes.
    HttpResponse slow = HttpResponse::ok(m_newStudio);
    slow.dripIntervalMs = 2;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), slow);
    auto engine = WalkFixture::controller(
        {languagePage ? QStringLiteral("/S=GEWLPF") : QStringLiteral("/S=EWLPF"), QStringLiteral("/L=2057")});
    QSignalSpy results(engine.get(), &CInstallationController::wuFinished);
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    if (languagePage) {
        walk.step(QStringLiteral("language page"),
                  [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; },
                  [&] { click(window, Buttons::NextButton); });
    }
    walk.step(QStringLiteral("update found"),
              [&] { return window.isActiveWindow() && welcomeFoundAnUpdate(window); },
              [&] {
                  QAbstractButton *download = window.wizard()->button(Buttons::NextButton);
                  QCOMPARE(download->text(), QStringLiteral("Download"));
                  if (downloadByReturn) {
                      QCOMPARE(QApplication::focusWidget(), download);
                      press(Qt::Key_Return);
                  } else {
                      QTest::mouseClick(download, Qt::LeftButton);
                  }
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_DOWNLOAD));
              });
    qint64 downloaded = 0;
    walk.step(QStringLiteral("downloading"),
              [&] { return QFileInfo(cachedStudio() + QStringLiteral(".part")).size() >= 100; }, [&] {
                  CInstallerWizard *wizard = window.wizard();
                  auto *cancel = qobject_cast<CMarlGradientButton *>(wizard->button(Buttons::CancelButton));
                  QVERIFY(cancel);
                  QCOMPARE(visibleButtons(wizard), QStringList{QStringLiteral("Cancel")});
                  QCOMPARE(QApplication::focusWidget(), cancel);
                  // The dark look marks the button that has the keyboard.
                  QVERIFY2(cancel->qstyleRole().endsWith(QLatin1String(".Positive")), qPrintable(cancel->qstyleRole()));

                  press(Qt::Key_Return);
                  press(Qt::Key_Enter, Qt::KeypadModifier);
                  QCOMPARE(wizard->currentId(), int(PAGE_DOWNLOAD));
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_DOWNLOAD);
                  QCOMPARE(QApplication::focusWidget(), cancel);
                  downloaded = QFileInfo(cachedStudio() + QStringLiteral(".part")).size();
              });
    // The download goes on after the keys: more of it arrives, and nothing
    // came back from the engine.
    walk.step(QStringLiteral("still downloading"),
              [&] { return QFileInfo(cachedStudio() + QStringLiteral(".part")).size() >= downloaded + 100; }, [&] {
        QVERIFY(results.isEmpty());
        QCOMPARE(window.wizard()->currentId(), int(PAGE_DOWNLOAD));
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_DOWNLOAD);
        QVERIFY(answerer.boxes.isEmpty());
        press(Qt::Key_Escape);
    });
    walk.step(QStringLiteral("back on the welcome page"),
              [&] { return window.busyState() == CInstallerMainWindow::STATE_IDLE; }, [&] {
                  QCOMPARE(results.size(), 1);
                  QCOMPARE(results.first().first().toInt(), 1);
                  // One page back, no further; no question was asked.
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_WELCOME));
                  QVERIFY(answerer.boxes.isEmpty());
                  QVERIFY(!QFile::exists(cachedStudio() + QStringLiteral(".part")));
                  // The offer stands.
                  QCOMPARE(window.wizard()->buttonText(Buttons::NextButton), QStringLiteral("Download"));
                  click(window, Buttons::CancelButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(30000), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().header, QStringLiteral("Close the application?"));
    QCOMPARE(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 1);
}

void tst_WebUpdateWalks::leavingTheDownloadPageEndsTheDownload_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("left"); // the page the wizard went to

    QTest::newRow("back") << false << int(PAGE_WELCOME);
    QTest::newRow("on") << true << int(PAGE_LICENSE);
}

// No download runs that no page shows: however the wizard leaves the
// download page while the download runs, the download is cancelled, and
// its end leaves the wizard where it went.
void tst_WebUpdateWalks::leavingTheDownloadPageEndsTheDownload()
{
    QFETCH(bool, forward);
    QFETCH(int, left);

    stallTheDownload();
    auto engine = controller();
    QSignalSpy results(engine.get(), &CInstallationController::wuFinished);
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("downloading"),
              [&] { return QFileInfo(cachedStudio() + QStringLiteral(".part")).size() >= 1000; }, [&] {
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_DOWNLOAD);
                  if (forward)
                      window.wizard()->nextClicked();
                  else
                      window.wizard()->backClicked();
                  QCOMPARE(window.wizard()->currentId(), left);
              });
    walk.step(QStringLiteral("download ended"), [&] { return !results.isEmpty(); }, [&] {
        QCOMPARE(results.first().first().toInt(), 1);
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
        QCOMPARE(window.wizard()->currentId(), left);
        QVERIFY(!QFile::exists(cachedStudio() + QStringLiteral(".part")));
        QVERIFY(!QFile::exists(cachedStudio()));
        QVERIFY(answerer.boxes.isEmpty());
        click(window, Buttons::CancelButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(30000), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().header, QStringLiteral("Close the application?"));
}

void tst_WebUpdateWalks::downloadAgainAfterAFailure()
{
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::notFound());
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Ok});
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("licence after the failure"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; },
              [&] {
                  QCOMPARE(answerer.boxes.size(), 1);
                  // The package is there now; back to the offer.
                  m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(m_newStudio));
                  click(window, Buttons::BackButton);
              });
    walk.step(QStringLiteral("the offer again"), [&] { return window.wizard()->currentId() == PAGE_WELCOME; }, [&] {
        QCOMPARE(visibleButtons(window.wizard()), QStringList({QStringLiteral("Download"), QStringLiteral("Cancel")}));
        click(window, Buttons::NextButton);
    });
    walk.step(QStringLiteral("licence after the download"),
              [&] { return window.wizard()->currentId() == PAGE_LICENSE && QFile::exists(downloadedStudio()); },
              [&] { click(window, Buttons::NextButton); });
    clickOnPage(walk, QStringLiteral("completion"), window, PAGE_COMPLETE, Buttons::ExitButton);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 2);
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WebUpdateWalks::backAfterDownloadInstallsTheCurrentVersion()
{
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("licence after the download"),
              [&] { return window.wizard()->currentId() == PAGE_LICENSE && QFile::exists(downloadedStudio()); }, [&] {
                  QCOMPARE(readFile(downloadedStudio()), m_newStudio);
                  click(window, Buttons::BackButton);
              });
    walk.step(QStringLiteral("the offer again"), [&] { return window.wizard()->currentId() == PAGE_WELCOME; }, [&] {
        // The user changes their mind: this installer's own version.
        CMarlRadioButton *current = currentVersionChoice(window);
        QVERIFY(current && current->isVisible());
        current->click();
        click(window, Buttons::NextButton);
    });
    clickOnPage(walk, QStringLiteral("licence"), window, PAGE_LICENSE, Buttons::NextButton);
    completeSucceeded(walk, window);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 1);

    // The installer's own Studio was installed, and the cache describes it.
    QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.5.0\n"));
    QVERIFY(readFile(cachedStudio()) != m_newStudio);
    const QByteArray config = readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")));
    QVERIFY(config.contains(testsupport::utf16le(QStringLiteral("PRODUCTCODE=") + kStudioCode, false)));
    QVERIFY(!config.contains(testsupport::utf16le(kStudioNew, false)));
}

void tst_WebUpdateWalks::offerNewerInstaller(const QString &marker)
{
    // A stand-in for the newer installer: a script that notes its arguments,
    // with a payload of the same suite in a newer version.
    const QString script = writeInstallerScript(m_work.path(), marker);
    QVERIFY(!script.isEmpty());
    QString error;
    const QString installer = suiteInstaller(m_work.path(), script, QStringLiteral("Corvane"), kStudioUpgrade,
                                             QStringLiteral("3.0.0"), &error);
    QVERIFY2(!installer.isEmpty(), qPrintable(error));
    const QString signedScript = installer + QStringLiteral(".signed");
    QFile::remove(signedScript);
    QVERIFY(signingfixture::signFile(m_maker, installer, signedScript));
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(installerDescription(QStringLiteral("Setup.exe"),
                                                                m_server->url(QStringLiteral("/dl/Setup.exe")))));
    m_server->setResponse(QStringLiteral("/dl/Setup_ALL.exe"), HttpResponse::ok(readFile(signedScript)));
}

void tst_WebUpdateWalks::changedInstallerIsNotStarted()
{
    // The downloaded installer is changed after its download: it fails its
    // second check right before it would start, and the run says so and
    // ends as failed instead of as if the new version were running.
    const QString marker = m_root->filePath(QStringLiteral("started.txt"));
    offerNewerInstaller(marker);
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Ok});
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("download complete"),
              [&] { return static_cast<CDownloadPage *>(page(window, PAGE_DOWNLOAD))->isDownloadComplete(); }, [&] {
                  QDirIterator it(m_root->filePath(QStringLiteral("drive/Temp")), {QStringLiteral("Setup*.exe")},
                                  QDir::Files, QDirIterator::Subdirectories);
                  QVERIFY(it.hasNext());
                  QFile downloaded(it.next());
                  QVERIFY(downloaded.open(QIODevice::Append));
                  downloaded.write("x");
                  downloaded.close();
                  click(window, Buttons::ExitButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_FAILED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().header, QStringLiteral("Update failed"));
    QVERIFY(!QFile::exists(marker));
}

void tst_WebUpdateWalks::welcomeTellsACheckThatFailed_data()
{
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("message");

    const QString failed = QStringLiteral("The internet could not be checked for a newer version of Corvane Marl "
                                          "Suite. The version of this installer will be installed.");
    QTest::newRow("offline") << QStringLiteral("offline") << failed;
    QTest::newRow("no answer") << QStringLiteral("no answer") << failed;
    QTest::newRow("nothing newer") << QStringLiteral("current")
                                   << QStringLiteral("You are installing the latest version of Corvane Marl Suite.");
}

// The welcome page claims the latest version only when the web said so.
void tst_WebUpdateWalks::welcomeTellsACheckThatFailed()
{
    QFETCH(QString, web);
    QFETCH(QString, message);

    if (web == QLatin1String("offline")) {
        m_root->writeSystemIni("[system]\nonline=false\n");
    } else if (web == QLatin1String("no answer")) {
        HttpResponse closed = HttpResponse::ok(QByteArray());
        closed.cutAfter = 0;
        m_server->setResponse(QStringLiteral("/studio.icf"), closed);
    } else {
        m_server->setResponse(QStringLiteral("/studio.icf"),
                              HttpResponse::ok(studioDescription(QStringLiteral("2.5.0"), kStudioCode,
                                                                 m_server->url(QStringLiteral("/dl/studio.msi")))));
    }
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    walk.step(QStringLiteral("check answered"),
              [&] {
                  auto *welcome = static_cast<CWelcomePage *>(page(window, PAGE_WELCOME));
                  return window.isVisible() && window.wizard()->currentId() == PAGE_WELCOME
                         && welcome->checkState() == CWelcomePage::CHECK_NO_UPDATE;
              },
              [&] {
                  QCOMPARE(static_cast<CWelcomePage *>(page(window, PAGE_WELCOME))->messageText(), message);
                  QCOMPARE(visibleButtons(window.wizard()), QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
                  click(window, Buttons::CancelButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
}

void tst_WebUpdateWalks::newerInstallerStartsOnRestart_data()
{
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("Restart") << false;
    QTest::newRow("Return") << true;
}

void tst_WebUpdateWalks::newerInstallerStartsOnRestart()
{
    QFETCH(bool, byReturn);
    const QString marker = m_root->filePath(QStringLiteral("started.txt"));
    offerNewerInstaller(marker);

    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    Walk walk;
    downloadFromWelcome(walk, window);
    walk.step(QStringLiteral("download complete"),
              [&] { return static_cast<CDownloadPage *>(page(window, PAGE_DOWNLOAD))->isDownloadComplete(); }, [&] {
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_DOWNLOAD));
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Restart")});
                  if (!byReturn) {
                      click(window, Buttons::ExitButton);
                      return;
                  }
                  // Return where the keyboard focus is presses Restart; it
                  // never leads back to download again.
                  QWidget *focus = QApplication::focusWidget();
                  QTest::keyClick(focus ? focus : &window, Qt::Key_Return);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.value(0).text));
    QTRY_COMPARE(readFile(marker), QByteArray("/L=2057 /S=LRMTPF\n"));
    // Nothing was installed by this installer.
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kStudioNew));
}

QTEST_MAIN(tst_WebUpdateWalks)
#include "tst_webupdatewalks.moc"
