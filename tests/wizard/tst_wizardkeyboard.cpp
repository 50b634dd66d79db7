// Walks a person makes with the keyboard and the window's close button,
// through the real window over the real controller and a suite of real
// packages: Return on a Windows Installer question, closing and Escape once
// the operation has ended, closing while the web-update check runs, the
// maintenance page's first choice, Back after a removal that was cancelled,
// a German run through the licence page with the demo's German catalogue,
// every focus stop of the pages and the questions showing that it has the
// focus, and Return pressing the button drawn as the default.

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/languagepage.h"
#include "wizard/licensepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/welcomepage.h"

#include "engine/installationcontroller.h"
#include "engine/installerutils.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"

#include "programfileunpacker.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "windowtestrun.h"
#include "wizardrow.h"
#include "wizardwalk.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

using namespace suitefixture;
using namespace wizardwalk;
using windowtest::BoxAnswerer;
using wizardrow::visibleButtons;
using Buttons = CMarlWizardButtons;

namespace {

const QString kRunOnce = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");

// The open message box of the window, if any.
CMarlMessageBox *openBox()
{
    auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// A widget as a failure message names it.
QString described(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        name += QStringLiteral(" \"%1\"").arg(button->text());
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        name += QStringLiteral(" \"%1\"").arg(label->text());
    else if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

// Tabs twice round the focus chain, which must be exactly chain (starting
// with the stop the first Tab reaches), and checks that every stop is drawn
// otherwise while it has the focus than while the focus is elsewhere: a stop
// that looks the same is one a keyboard user cannot see. Then goes round
// once backwards with Shift+Tab.
void tabAroundShowingEveryStop(const QList<QWidget *> &chain)
{
    QList<QPair<QWidget *, QImage>> stops;
    QHash<QWidget *, QImage> elsewhere;
    QWidget *previous = QApplication::focusWidget();
    press(Qt::Key_Tab);
    for (int round = 0; round < 2; ++round) {
        for (QWidget *expected : chain) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus == expected, qPrintable(QStringLiteral("the stop after %1 is %2, not %3")
                                                       .arg(described(previous), described(focus),
                                                            described(expected))));
            previous = focus;
            for (QWidget *other : chain) {
                if (other != focus)
                    elsewhere.insert(other, other->grab().toImage());
            }
            stops.append({focus, focus->grab().toImage()});
            press(Qt::Key_Tab);
        }
    }
    for (const auto &stop : std::as_const(stops)) {
        QVERIFY2(stop.second != elsewhere.value(stop.first),
                 qPrintable(QStringLiteral("%1 shows no focus").arg(described(stop.first))));
    }
    // And round once the other way: Shift+Tab leaves every stop in one
    // press, as Tab does.
    previous = QApplication::focusWidget();
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *expected = chain.at(i);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == expected, qPrintable(QStringLiteral("Shift+Tab from %1 reaches %2, not %3")
                                                   .arg(described(previous), described(focus),
                                                        described(expected))));
        previous = focus;
    }
}

// The mean grey of a button as drawn, without its outer margin: low for the
// dark look of the default button, high for the light look of the others.
int meanGrey(QWidget *button)
{
    const QImage image = button->grab().toImage();
    const QRect inside = image.rect().adjusted(6, 7, -6, -7);
    qint64 sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return int(sum / qMax(1, inside.width() * inside.height()));
}

// Checks that of the gradient buttons beside each other in a row exactly
// dark is drawn as the default: its role and its pixels are the dark
// look's, and every other shown button's are the light look's.
void checkDrawnDefault(QAbstractButton *dark, const QList<QAbstractButton *> &row)
{
    for (QAbstractButton *button : row) {
        if (!button->isVisible())
            continue;
        auto *gradient = qobject_cast<CMarlGradientButton *>(button);
        QVERIFY(gradient);
        const bool isDark = button == dark;
        QVERIFY2(gradient->qstyleRole().endsWith(isDark ? QLatin1String(".Positive") : QLatin1String(".Negative")),
                 qPrintable(described(button) + QStringLiteral(" is drawn as ") + gradient->qstyleRole()));
        const int grey = meanGrey(button);
        QVERIFY2(isDark ? grey < 160 : grey > 190,
                 qPrintable(QStringLiteral("%1: mean grey %2").arg(described(button)).arg(grey)));
    }
}

// The open message box once it has the keyboard, if any.
CMarlMessageBox *activeBox()
{
    CMarlMessageBox *box = openBox();
    return box && box->isActiveWindow() && QApplication::focusWidget()
                   && QApplication::focusWidget()->window() == box
               ? box
               : nullptr;
}

// The desktop user's run-once entries, as "name=command".
QStringList runOnceEntries()
{
    CInstallerUtils utils;
    utils.ImpersonateExplorerUser();
    const QStringList entries = testsupport::registryValues(platform::HKEY_CURRENT_USER, kRunOnce);
    utils.RevertImpersonation();
    return entries;
}

} // namespace

class tst_WizardKeyboard : public QObject, private WalkFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void returnOnAnInstallerQuestion_data();
    void returnOnAnInstallerQuestion();
    void returnTwiceWithoutPages_data();
    void returnTwiceWithoutPages();
    void closingAfterTheEnd_data();
    void closingAfterTheEnd();
    void escapeOnACancelledRepair();
    void closingWhileTheCheckRuns_data();
    void closingWhileTheCheckRuns();
    void germanLicenceByKeyboard();
    void maintenanceStartsOnTheFirstChoice();
    void backAfterACancelledRemoval();
    void everyStopShowsItsFocus_data();
    void everyStopShowsItsFocus();
    void returnPressesTheButtonDrawnAsDefault();

private:
    void installSilently();
};

void tst_WizardKeyboard::initTestCase()
{
    prepareApplication();
    QVERIFY(m_work.isValid());
    Suite suite(m_work.path());
    QString error;
    QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
    // Studio's file starts once after a restart.
    QVERIFY(suite.setConfiguration(twoPackageConfiguration(QStringLiteral("1031,2057"), QStringLiteral("REPAIR=1\n"))
                                   + QStringLiteral("[AUTOSTART1]\nPRODUCTCODE=%1\nCOMPONENTCODE=%2\n"
                                                    "INCLUDEINNOREBOOT=0\n")
                                         .arg(kStudioCode, studioPackage().componentCode)));
    // The demo's German catalogue, as the program ships it.
    const QByteArray german = testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_ger.qm"));
    QVERIFY(!german.isEmpty());
    QVERIFY(suite.addFile(QStringLiteral("Installer/Language/installer_2_5_ger.qm"), german));
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
}

void tst_WizardKeyboard::init()
{
    initWalk();
}

void tst_WizardKeyboard::cleanup()
{
    cleanupWalk();
}

void tst_WizardKeyboard::installSilently()
{
    installSilentlyIn(QStringLiteral("2057"));
    QVERIFY(uninstallEntryExists(kStudioCode));
}

// ---------------------------------------------------------------------------

void tst_WizardKeyboard::returnOnAnInstallerQuestion_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("exitCode");

    // The question comes before Studio's files are laid out: Retry and
    // Ignore go on, Cancel ends the run, Abort fails it.
    const QStringList retryCancel{QStringLiteral("Cancel"), QStringLiteral("Retry")};
    const QStringList abortRetryIgnore{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")};
    QTest::newRow("retry or cancel: Retry") << QStringLiteral("0x05") << retryCancel << QStringLiteral("Retry") << 0;
    QTest::newRow("retry or cancel, second default: Cancel")
        << QStringLiteral("0x105") << retryCancel << QStringLiteral("Cancel") << 2;
    QTest::newRow("abort retry ignore, third default: Ignore")
        << QStringLiteral("0x202") << abortRetryIgnore << QStringLiteral("Ignore") << 0;
    QTest::newRow("abort retry ignore: Abort") << QStringLiteral("0x02") << abortRetryIgnore << QStringLiteral("Abort")
                                               << 1;
}

// Return presses the button the Windows Installer message type names as its
// default, the first of its set without default bits.
void tst_WizardKeyboard::returnOnAnInstallerQuestion()
{
    QFETCH(QString, type);
    QFETCH(QStringList, buttons);
    QFETCH(QString, focused);
    QFETCH(int, exitCode);

    writeBehaviour(
        QStringLiteral("[%1.install]\nmessage1=error;%2;1: 2 2: A file is in use.\n").arg(kStudioCode, type));
    auto engine = controller({QStringLiteral("/S=ELPF"), QStringLiteral("/L=2057")});
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("licence"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE; },
              [&] { click(window, Buttons::NextButton); });
    walk.step(QStringLiteral("question"), [] { return openBox() != nullptr; }, [&] {
        CMarlMessageBox *box = openBox();
        QStringList row;
        for (QAbstractButton *button : windowtest::rowButtons(box))
            row << button->text();
        QCOMPARE(row, buttons);
        QVERIFY(box->focusWidget());
        QCOMPARE(qobject_cast<QAbstractButton *>(box->focusWidget())->text(), focused);
        press(Qt::Key_Return);
    });
    if (exitCode != 2) {
        walk.step(QStringLiteral("completion"),
                  [&] { return !openBox() && window.isActiveWindow() && window.wizard()->currentId() == PAGE_COMPLETE; },
                  [&] { press(Qt::Key_Return); });
    }
    window.setController(engine.get());
    QCOMPARE(walk.run(), exitCode);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), exitCode == 0);
}

void tst_WizardKeyboard::returnTwiceWithoutPages_data()
{
    QTest::addColumn<QString>("result"); // the install's scripted result, none: it installs
    QTest::addColumn<int>("exitCode");

    QTest::newRow("installed") << QString() << 0;
    QTest::newRow("failed") << QStringLiteral("1603") << 1;
}

// A run that shows only Windows Installer's questions: Return answers the
// question, and a second Return a moment later, while the install still
// runs, finds no page and presses nothing. The run ends with the install,
// with its result.
void tst_WizardKeyboard::returnTwiceWithoutPages()
{
    QFETCH(QString, result);
    QFETCH(int, exitCode);

    QString behaviour = QStringLiteral("[%1.install]\ndelay=200\nmessage1=error;0x15;1: 2 2: A file is in use.\n")
                            .arg(kStudioCode);
    if (!result.isEmpty())
        behaviour += QStringLiteral("result=%1\n").arg(result);
    writeBehaviour(behaviour);
    auto engine = controller({QStringLiteral("/S=E"), QStringLiteral("/L=2057")});
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("question"), [] { return openBox() != nullptr; },
              [] { press(Qt::Key_Return); });
    walk.step(QStringLiteral("Return again while the install runs"),
              [&] { return !openBox() && window.busyState() == CInstallerMainWindow::STATE_INSTALLING; },
              [&] {
                  QTest::keyClick(&window, Qt::Key_Return);
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), exitCode);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), exitCode == 0);
}

void tst_WizardKeyboard::closingAfterTheEnd_data()
{
    QTest::addColumn<int>("key"); // 0: the window's close button
    QTest::addColumn<uint>("studioResult");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("runOnce");

    QTest::newRow("close button, restart needed") << 0 << 3010u << 0 << true;
    QTest::newRow("Escape, restart needed") << int(Qt::Key_Escape) << 3010u << 0 << true;
    QTest::newRow("close button, installed") << 0 << 0u << 0 << false;
    QTest::newRow("close button, failed") << 0 << 1603u << 1 << false;
    QTest::newRow("Escape, failed") << int(Qt::Key_Escape) << 1603u << 1 << false;
}

// Once the operation has ended, closing the window or Escape on the
// completion page is Finish: no question, the run's own exit code, and the
// finishing actions with the restart left for later.
void tst_WizardKeyboard::closingAfterTheEnd()
{
    QFETCH(int, key);
    QFETCH(uint, studioResult);
    QFETCH(int, exitCode);
    QFETCH(bool, runOnce);

    if (studioResult != 0)
        writeBehaviour(QStringLiteral("[%1.install]\nresult=%2\n").arg(kStudioCode).arg(studioResult));
    auto engine = controller({QStringLiteral("/S=LPF"), QStringLiteral("/L=2057")});
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::No});
    Walk walk;
    walk.step(QStringLiteral("licence"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE; },
              [&] { click(window, Buttons::NextButton); });
    walk.step(QStringLiteral("completion"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
        QCOMPARE(complete->result(), int(studioResult == 1603 ? CCompletePage::RESULT_FAILED
                                                              : CCompletePage::RESULT_SUCCEEDED));
        QCOMPARE(complete->restartNowButton()->isVisible(), studioResult == 3010);
        if (key)
            later([key] { press(Qt::Key(key)); });
        else
            later([&window] { window.close(); });
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), exitCode);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.value(0).header));
    // The restart was left for later; its programs start once after it.
    QVERIFY(!restartRequested());
    QCOMPARE(runOnceEntries(),
             runOnce ? QStringList{QStringLiteral("studio.txt=\"%1\"").arg(target(QStringLiteral("Studio/studio.txt")))}
                     : QStringList());
}

// The completion page of a cancelled repair offers Back and "Cancel"; Escape
// is that Cancel.
void tst_WizardKeyboard::escapeOnACancelledRepair()
{
    installSilently();
    writeBehaviour(QStringLiteral("[%1.repair]\ndelay=300\n").arg(kStudioCode));
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] { static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->repairButton()->click(); });
    clickOnPage(walk, QStringLiteral("progress"), window, PAGE_PROGRESS, Buttons::CancelButton);
    walk.step(QStringLiteral("completion"),
              [&] { return !openBox() && window.isActiveWindow() && window.wizard()->currentId() == PAGE_COMPLETE; },
              [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(),
                 int(CCompletePage::RESULT_CANCELLED));
        QCOMPARE(visibleButtons(window.wizard()).size(), 2);
        later([] { press(Qt::Key_Escape); });
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(uninstallEntryExists(kStudioCode));
}

void tst_WizardKeyboard::closingWhileTheCheckRuns_data()
{
    QTest::addColumn<int>("key"); // 0: the window's close button
    QTest::newRow("close button") << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// While the web-update check runs, only the Cancel button skips the wait;
// closing the window asks whether to close it, and No stays.
void tst_WizardKeyboard::closingWhileTheCheckRuns()
{
    QFETCH(int, key);

    auto engine = controller({QStringLiteral("/S=GWLPF"), QStringLiteral("/L=2057")});
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::No, QMessageBox::Yes});
    auto leave = [&window, key] {
        if (key)
            later([key] { press(Qt::Key(key)); });
        else
            later([&window] { window.close(); });
    };
    Walk walk;
    walk.step(QStringLiteral("language page"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LANGUAGE; }, [&] {
                  // The check will not answer: it is still running.
                  disconnect(engine.get(), &CInstallationController::wuFound, nullptr, nullptr);
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("welcome"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_WELCOME; }, [&] {
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_WU_CHECK);
        leave();
    });
    walk.step(QStringLiteral("asked"),
              [&] { return answerer.boxes.size() == 1 && !openBox() && window.isActiveWindow(); }, [&] {
        QCOMPARE(answerer.boxes.first().header, QStringLiteral("Close the application?"));
        QCOMPARE(answerer.boxes.first().text, QStringLiteral("Are you sure you want to close the application?"));
        QCOMPARE(window.wizard()->currentId(), int(PAGE_WELCOME));
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_WU_CHECK);
        // The Cancel button still skips the wait.
        click(window, Buttons::CancelButton);
        QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
        QCOMPARE(answerer.boxes.size(), 1);
        leave();
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 2);
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

// German chosen on the language page, the licence page next: its Next reads
// the catalogue's "I accept", the save link is reached with Tab, and Space on
// the button accepts.
void tst_WizardKeyboard::germanLicenceByKeyboard()
{
    auto engine = controller({QStringLiteral("/S=GL")});
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::No});
    Walk walk;
    walk.step(QStringLiteral("language page"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; }, [&] {
                  auto *languages = static_cast<CLanguagePage *>(page(window, PAGE_LANGUAGE));
                  QCOMPARE(QApplication::focusWidget(), languages->listView());
                  for (int moves = 0; moves < 5 && languages->listView()->currentIndex().data().toString()
                                                       != QLatin1String("German");
                       ++moves)
                      press(Qt::Key_Down);
                  QCOMPARE(languages->listView()->currentIndex().data().toString(), QStringLiteral("German"));
                  press(Qt::Key_Return);
              });
    // Once the language change has reached the window, the title is German.
    walk.step(QStringLiteral("licence in German"),
              [&] {
                  return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LICENSE
                         && page(window, PAGE_LICENSE)->title() == QLatin1String("Corvane Marl Suite installieren");
              },
              [&] {
                  auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
                  QCOMPARE(window.wizard()->languageCode(), QStringLiteral("ger"));
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Zurück"), QStringLiteral("Ich stimme zu"),
                                        QStringLiteral("Abbrechen")}));
                  QCOMPARE(QApplication::focusWidget(), licence->browser());
                  // No default button here: Return does not accept.
                  press(Qt::Key_Return);
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
                  bool linkReached = false;
                  QAbstractButton *accept = window.wizard()->button(Buttons::NextButton);
                  for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != accept; ++tabs) {
                      press(Qt::Key_Tab);
                      linkReached = linkReached || QApplication::focusWidget() == licence->saveLabel();
                  }
                  QVERIFY(linkReached);
                  QCOMPARE(QApplication::focusWidget(), accept);
                  press(Qt::Key_Space);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

// The maintenance page starts with the focus on its first choice: Return
// repairs, it does not ask whether to close.
void tst_WizardKeyboard::maintenanceStartsOnTheFirstChoice()
{
    installSilently();
    QFile::remove(target(QStringLiteral("Studio/studio.txt")));
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::No});
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_MAINTENANCE; }, [&] {
                  auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                  QCOMPARE(QApplication::focusWidget(), maintenance->repairButton());
                  press(Qt::Key_Return);
              });
    walk.step(QStringLiteral("completion"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(),
                 int(CCompletePage::RESULT_SUCCEEDED));
        press(Qt::Key_Return);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY2(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), "the repair lays the file out again");
}

// Back from the completion page of a removal that was cancelled: the
// maintenance run's page as it was, with its two choices and only Cancel in
// the row.
void tst_WizardKeyboard::backAfterACancelledRemoval()
{
    installSilently();
    // The removal starts with Codecs; it is cancelled there.
    writeBehaviour(QStringLiteral("[%1.remove]\ndelay=300\n").arg(kCodecsCode));
    auto engine = controller();
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; }, [&] {
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
                  static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->uninstallButton()->click();
              });
    clickOnPage(walk, QStringLiteral("progress"), window, PAGE_PROGRESS, Buttons::CancelButton);
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(),
                 int(CCompletePage::RESULT_CANCELLED));
        click(window, Buttons::BackButton);
    });
    walk.step(QStringLiteral("maintenance again"), [&] { return window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] {
                  auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                  QVERIFY(maintenance->repairButton()->isVisible());
                  QVERIFY(maintenance->uninstallButton()->isVisible());
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
                  later([&window] { window.close(); });
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 2);
    QVERIFY(uninstallEntryExists(kStudioCode));
}

void tst_WizardKeyboard::everyStopShowsItsFocus_data()
{
    QTest::addColumn<int>("where"); // a page, or -1 for the question whether to cancel
    QTest::newRow("licence page") << int(PAGE_LICENSE);
    QTest::newRow("maintenance page") << int(PAGE_MAINTENANCE);
    QTest::newRow("question whether to cancel") << -1;
}

// Tab reaches only stops that show the focus: the licence text, its save
// link (marked as soon as it has the focus), the buttons of the pages, of
// the row and of a question; the text of a question, which has no link,
// is no stop.
void tst_WizardKeyboard::everyStopShowsItsFocus()
{
    QFETCH(int, where);

    const bool maintenance = where == PAGE_MAINTENANCE;
    if (maintenance)
        installSilently();
    auto engine = maintenance ? controller() : controller({QStringLiteral("/S=GL")});
    CInstallerMainWindow window;
    Walk walk;
    if (!maintenance) {
        walk.step(QStringLiteral("language page"),
                  [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; },
                  [&] { click(window, Buttons::NextButton); });
    }
    const int pageId = maintenance ? PAGE_MAINTENANCE : PAGE_LICENSE;
    walk.step(QStringLiteral("page"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == pageId; }, [&] {
        CInstallerWizard *wizard = window.wizard();
        QWidget *cancel = wizard->button(Buttons::CancelButton);
        if (where == PAGE_LICENSE) {
            auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
            QCOMPARE(QApplication::focusWidget(), licence->browser());
            tabAroundShowingEveryStop({licence->saveLabel(), wizard->button(Buttons::BackButton),
                                       wizard->button(Buttons::NextButton), cancel, licence->browser()});
        } else if (maintenance) {
            auto *choices = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
            QCOMPARE(QApplication::focusWidget(), choices->repairButton());
            tabAroundShowingEveryStop({choices->uninstallButton(), cancel, choices->repairButton()});
        }
        if (!QTest::currentTestFailed())
            QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    walk.step(QStringLiteral("question"), [] { return activeBox() != nullptr; }, [&] {
        CMarlMessageBox *box = activeBox();
        // Nothing runs that the close would cancel: the question is about
        // closing the program, on every page.
        QCOMPARE(box->header(), QStringLiteral("Close the application?"));
        if (where == -1) {
            QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::No));
            tabAroundShowingEveryStop({box->button(QMessageBox::Yes), box->button(QMessageBox::No)});
            if (QTest::currentTestFailed())
                return;
        }
        box->button(QMessageBox::Yes)->click();
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
}

// Return presses the focused button, and the focused button is the one drawn
// as the default: after Shift+Tab from "I accept", Back is dark and goes
// back; after Shift+Tab from No in the question, Yes is dark and cancels.
// Once the focus leaves the buttons, the page's own look returns.
void tst_WizardKeyboard::returnPressesTheButtonDrawnAsDefault()
{
    auto engine = controller({QStringLiteral("/S=GL")});
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("language page"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] { click(window, Buttons::NextButton); });
    walk.step(QStringLiteral("licence"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LICENSE; }, [&] {
        CInstallerWizard *wizard = window.wizard();
        QAbstractButton *back = wizard->button(Buttons::BackButton);
        QAbstractButton *accept = wizard->button(Buttons::NextButton);
        const QList<QAbstractButton *> row{back, accept, wizard->button(Buttons::CancelButton)};
        auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
        QCOMPARE(QApplication::focusWidget(), licence->browser());
        checkDrawnDefault(accept, row);
        if (QTest::currentTestFailed())
            return;
        for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != accept; ++tabs)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), accept);
        checkDrawnDefault(accept, row);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), back);
        checkDrawnDefault(back, row);
        if (QTest::currentTestFailed())
            return;
        press(Qt::Key_Return);
        QCOMPARE(wizard->currentId(), int(PAGE_LANGUAGE));
    });
    walk.step(QStringLiteral("language page again"),
              [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; }, [&] {
        CInstallerWizard *wizard = window.wizard();
        auto *languages = static_cast<CLanguagePage *>(page(window, PAGE_LANGUAGE));
        QCOMPARE(QApplication::focusWidget(), languages->listView());
        // Off the buttons, Next is the default again, drawn and pressed.
        checkDrawnDefault(wizard->button(Buttons::NextButton),
                          {wizard->button(Buttons::NextButton), wizard->button(Buttons::CancelButton)});
        if (!QTest::currentTestFailed())
            QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    walk.step(QStringLiteral("question"), [] { return activeBox() != nullptr; }, [&] {
        CMarlMessageBox *box = activeBox();
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        QAbstractButton *no = box->button(QMessageBox::No);
        QCOMPARE(QApplication::focusWidget(), no);
        checkDrawnDefault(no, {yes, no});
        if (QTest::currentTestFailed())
            return;
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), yes);
        checkDrawnDefault(yes, {yes, no});
        if (!QTest::currentTestFailed())
            QTimer::singleShot(0, box, [] { press(Qt::Key_Return); });
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

QTEST_MAIN(tst_WizardKeyboard)
#include "tst_wizardkeyboard.moc"
