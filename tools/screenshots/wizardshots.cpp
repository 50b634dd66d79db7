// wizardshots: runs the installer's real window over the real controller with
// the demo suite's payload, walks it page by page on a real display and saves
// a picture of each page as the screen shows it. The web update is the real
// one against the demo's web server, which the calling script serves on
// loopback. Only what the demo suite cannot reach by itself is set by hand: a
// restart that no package asks for, and a disk that is full just when the
// install stores its language.
//
// usage: wizardshots <scenario>[-german|-arabic] <demo setup> <output folder>
//   install         language, welcome while checking and with the update
//                   found, the download of Studio 2.6, licence, progress with
//                   the web's teasers, completion (success and restart choice)
//   arabic, german  Arabic or German chosen on the language page, then the
//                   pages of an install with the update in that language; the
//                   German run asks whether to cancel on the progress page
//   maintenance     maintenance page, a failed repair, its completion page and
//                   Back to the maintenance page (after "offline")
//   offline         welcome after a check that could not reach the web, the
//                   close question; then installs the payload's suite
//   newer           the message that a newer version is installed (after
//                   "install", which installed the Studio 2.6 update, with
//                   the cache it left removed: Studio 2.6 from elsewhere)
//   downloadfailed  the message of a download that failed (package missing)
//   fullupdate      the download page with a newer installer downloaded
//   partial         an install (without the web) whose codecs package fails:
//                   the failure's message and the completion page naming what
//                   stays installed
//   repairrestart   a repair whose package asks for a restart: the completion
//                   page with the restart choice (after "offline")
//   failedremoval   a removal (/X) whose Studio package fails after the codecs
//                   were removed: the failure's message and the completion
//                   page naming what was removed and what stays (after
//                   "offline")
//   cancelledinstall an install (without the web) cancelled (Cancel, then Yes)
//                   while the codecs install: the completion page naming
//                   what stays installed, what is not and what to do
//   missingrepair   a repair whose Studio package fails on the suite that
//                   cancelled install left: the failure's message and the
//                   completion page naming what failed and what is missing
//                   (after "cancelledinstall"; in English, for that install
//                   stored no language)
//   cancelledremoval a removal from the maintenance page cancelled once the
//                   codecs were removed: the completion page naming what
//                   went and what stays (on an installed suite)
//   errorsonly      an install that shows error messages only (/S=E) whose
//                   codecs package sends an error and fails: the package's
//                   error, then the run's own message naming what stays
//   languagefailed  an install whose language cannot be stored (a full disk
//                   when it is written): the failure's message and the
//                   completion page naming the language as what failed
//   refused         the message of a run refused at start-up (the calling
//                   script puts a plain file where the unpack cache's
//                   Packages folder stands); it comes before any language
//                   is chosen
//   refusedpackage  an install (without the web) whose codecs package is
//                   written over with other bytes while Studio installs:
//                   the refusal's message and the completion page
//   licencekeyboard the licence text once Tab has brought the keyboard to
//                   it, then the question that closing the window asks there
// A suffix -german or -arabic runs a scenario in that language: the install
// scenarios ask for it on the command line, maintenance and newer take the
// language the suite was installed in; the pictures' names end with it.
// The system root is INSTALLER_SYSROOT; tools/screenshots/make-wizard-screenshots
// runs them all, each with the web server it needs.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/languagepage.h"
#include "wizard/licensepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/teaserwidget.h"
#include "wizard/welcomepage.h"

#include "engine/installationcontroller.h"
#include "platform/gate/sysroot.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"

#include "forwardingregistry.h"
#include "payloadfactory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Time for the window to paint (and fades to settle) before a picture.
constexpr int kSettleMs = 600;
constexpr int kMargin = 16;
constexpr int kTimeoutMs = 120000;
// Demo product codes: Studio 2.5 (demo/Configuration.icf) and the Studio 2.6
// update of the demo web server (demo/web/Studio.icf).
const QString kStudioCode = QStringLiteral("{1AACFF13-D34C-48F3-98ED-DA6158E081C3}");
const QString kStudioUpdateCode = QStringLiteral("{8F6110FD-6B00-4E5F-A824-1939A730F1C2}");
// The demo's codecs packages, 64-bit and 32-bit (one of them is installed).
const QString kCodecs64Code = QStringLiteral("{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}");
const QString kCodecs32Code = QStringLiteral("{8146E6DA-2A53-4699-BB43-C2E8ECFEF48E}");

// Steps run one after the other from the event loop: each waits for its
// condition, then for the window to settle, then acts.
class Script : public QObject
{
public:
    void wait(std::function<bool()> ready, std::function<void()> act, int settleMs = kSettleMs)
    {
        m_steps.append({std::move(ready), std::move(act), settleMs});
    }

    // Every step has acted.
    bool finished() const { return m_next >= m_steps.size() && !m_busy; }

    void start()
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_busy || m_next >= m_steps.size())
                return;
            const Step &step = m_steps.at(m_next);
            if (!step.ready())
                return;
            m_busy = true;
            QTimer::singleShot(step.settleMs, this, [this] {
                const Step current = m_steps.at(m_next++);
                current.act();
                m_busy = false;
            });
        });
        m_poll.start();
        QTimer::singleShot(kTimeoutMs, this, [this] {
            std::fprintf(stderr, "wizardshots: step %lld never became ready\n", m_next);
            QCoreApplication::exit(3);
        });
    }

private:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
        int settleMs;
    };
    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_busy = false;
    QTimer m_poll;
};

class Shooter
{
public:
    Shooter(QWidget *window, QString folder, QString suffix)
        : m_window(window)
        , m_folder(std::move(folder))
        , m_suffix(std::move(suffix))
    {
    }

    // The screen around the window, with any box open on top of it.
    void shoot(const QString &name)
    {
        QRect area = m_window->frameGeometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
        if (QWidget *modal = QApplication::activeModalWidget())
            area = area.united(modal->frameGeometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
        QScreen *screen = m_window->screen();
        area = area.intersected(screen->geometry());
        const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString path = QDir(m_folder).filePath(name + m_suffix + QStringLiteral(".png"));
        if (!picture.save(path))
            std::fprintf(stderr, "wizardshots: cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    }

private:
    QWidget *m_window;
    QString m_folder;
    QString m_suffix;
};

int currentId(CInstallerMainWindow &window)
{
    return window.wizard() && window.isVisible() ? window.wizard()->currentId() : -1;
}

template<typename Page>
Page *pageOf(CInstallerMainWindow &window, int id)
{
    return window.wizard() ? qobject_cast<Page *>(window.wizard()->page(id)) : nullptr;
}

// Clicks a button of the row once the step has returned: a click may open a
// box whose modal loop would otherwise hold the step.
void press(CInstallerMainWindow &window, int button)
{
    if (QAbstractButton *row = window.wizard()->button(button))
        QTimer::singleShot(0, row, &QAbstractButton::click);
}

// Presses a standard button of the open box: OK, or Yes or No of a
// question.
void answerBox(int standardButton = QMessageBox::Ok)
{
    auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
    if (QAbstractButton *button = box ? box->button(standardButton) : nullptr)
        QTimer::singleShot(0, button, &QAbstractButton::click);
}

// Chooses a language on the language page by its name in the list, as a
// person clicks it.
void chooseLanguage(CInstallerMainWindow &window, const QString &name)
{
    auto *page = pageOf<CLanguagePage>(window, PAGE_LANGUAGE);
    const int row = int(page->names().indexOf(name));
    if (row < 0) {
        std::fprintf(stderr, "wizardshots: no language %s offered\n", qPrintable(name));
        return;
    }
    const QModelIndex index = page->listView()->model()->index(row, 0);
    page->listView()->setCurrentIndex(index);
    emit page->listView()->clicked(index);
}

// On the welcome page with an update found.
bool updateFound(CInstallerMainWindow &window)
{
    auto *welcome = pageOf<CWelcomePage>(window, PAGE_WELCOME);
    return currentId(window) == PAGE_WELCOME && welcome->checkState() == CWelcomePage::CHECK_UPDATE_FOUND;
}

// On the progress page with a teaser shown.
bool teaserShown(CInstallerMainWindow &window)
{
    auto *progress = pageOf<CProgressPage>(window, PAGE_PROGRESS);
    return currentId(window) == PAGE_PROGRESS && progress->teasersActive()
        && !progress->teaserWidget()->title().isEmpty();
}

// Once the page is shown: a picture of it (none without a name), then the
// button of the row.
void onPage(Script &script, CInstallerMainWindow &window, Shooter &shot, int id, const QString &name, int button)
{
    script.wait([&window, id] { return currentId(window) == id; }, [&window, &shot, name, button] {
        if (!name.isEmpty())
            shot.shoot(name);
        press(window, button);
    });
}

// Once the welcome page has found an update: a picture of it (none without a
// name), then Next to download it.
void onUpdateFound(Script &script, CInstallerMainWindow &window, Shooter &shot, const QString &name)
{
    script.wait([&window] { return updateFound(window); }, [&window, &shot, name] {
        if (!name.isEmpty())
            shot.shoot(name);
        press(window, CMarlWizardButtons::NextButton);
    });
}

// Once a box is open: a picture of it, then the answer.
void onBox(Script &script, Shooter &shot, const QString &name, int answer = QMessageBox::Ok)
{
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [&shot, name, answer] {
        shot.shoot(name);
        answerBox(answer);
    });
}

// Once the completion page stands with no box over it: a picture of it,
// then the button that leaves it.
void onCompletePage(Script &script, CInstallerMainWindow &window, Shooter &shot, const QString &name, int button)
{
    script.wait([&window] { return currentId(window) == PAGE_COMPLETE && !QApplication::activeModalWidget(); },
                [&window, &shot, name, button] {
                    shot.shoot(name);
                    press(window, button);
                });
}

void writeBehaviour(const QString &text)
{
    QFile file(platform::systemRootPath(QStringLiteral("msi-behaviour.ini")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// The welcome page while the check runs. The window does not hear of the
// check's result until the picture is taken (holdCheckResult, before the
// welcome page is entered); then it asks again, and the controller answers
// at once with the result it has.
void holdCheckResult(CInstallerMainWindow &window, CInstallationController *engine)
{
    QObject::disconnect(engine, &CInstallationController::wuFound, &window, &CInstallerMainWindow::wuChecked);
    QObject::disconnect(engine, &CInstallationController::wuFound, window.wizard()->page(PAGE_WELCOME), nullptr);
}

void welcomeWhileChecking(Script &script, CInstallerMainWindow &window, CInstallationController *engine,
                          Shooter &shot, const QString &name)
{
    auto answered = std::make_shared<bool>(false);
    QObject::connect(engine, &CInstallationController::wuFound, &window, [answered](bool) { *answered = true; });
    script.wait([&] { return currentId(window) == PAGE_WELCOME; }, [&shot, name] { shot.shoot(name); });
    script.wait([answered] { return *answered; }, [&window, engine] {
        QObject::connect(engine, &CInstallationController::wuFound, &window, &CInstallerMainWindow::wuChecked);
        QObject::connect(engine, &CInstallationController::wuFound, pageOf<CWelcomePage>(window, PAGE_WELCOME),
                         &CWelcomePage::wuResult);
        engine->CheckWebUpdate();
    }, 0);
}

void install(Script &script, CInstallerMainWindow &window, CInstallationController *engine, Shooter &shot)
{
    // Slow enough to look at the progress page and its teasers.
    writeBehaviour(QStringLiteral("[%1]\ndelay=4000\n[%2]\ndelay=4000\n").arg(kStudioCode, kStudioUpdateCode));
    script.wait([&] { return currentId(window) == PAGE_LANGUAGE; }, [&, engine] {
        shot.shoot(QStringLiteral("01-language"));
        holdCheckResult(window, engine);
        press(window, CMarlWizardButtons::NextButton);
    });
    welcomeWhileChecking(script, window, engine, shot, QStringLiteral("02-welcome-checking"));
    onUpdateFound(script, window, shot, QStringLiteral("03-welcome-update-found"));
    // The server sends the package slowly: the estimate shows after the
    // first three seconds.
    script.wait(
        [&] {
            auto *page = pageOf<CDownloadPage>(window, PAGE_DOWNLOAD);
            return currentId(window) == PAGE_DOWNLOAD && !page->timeLeftText().isEmpty()
                && page->progressBar()->value() > 0;
        },
        [&] { shot.shoot(QStringLiteral("04-download")); });
    // The download ends and the wizard goes on by itself.
    onPage(script, window, shot, PAGE_LICENSE, QStringLiteral("05-licence"), CMarlWizardButtons::NextButton);
    script.wait(
        [&] { return teaserShown(window); },
        [&] { shot.shoot(QStringLiteral("06-progress-teasers")); }, 1800);
    // The teasers change every ten seconds; the web's own comes last.
    script.wait(
        [&] {
            auto *progress = pageOf<CProgressPage>(window, PAGE_PROGRESS);
            return currentId(window) == PAGE_PROGRESS
                && progress->teaserWidget()->title() == QLatin1String("New in Marl Studio 2.6");
        },
        [&] { shot.shoot(QStringLiteral("07-progress-web-teaser")); }, 1800);
    script.wait([&] { return currentId(window) == PAGE_COMPLETE; }, [&] {
        shot.shoot(QStringLiteral("08-complete-success"));
        // As after a package that asks for a restart.
        window.wizard()->setRebootRequired(true);
        window.wizard()->setCurrentPage(PAGE_COMPLETE);
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("09-complete-restart-choice"));
        // Later, so that the demo machine is not asked to restart.
        pageOf<CCompletePage>(window, PAGE_COMPLETE)->restartLaterButton()->click();
        press(window, CMarlWizardButtons::ExitButton);
    });
}

// Arabic or German chosen on the language page, as a person chooses it: the
// pages of an install with the update in that language.
void otherLanguage(Script &script, CInstallerMainWindow &window, Shooter &shot, const QString &language,
                   bool askToCancel)
{
    writeBehaviour(QStringLiteral("[%1]\ndelay=1500\n[%2]\ndelay=1500\n").arg(kStudioCode, kStudioUpdateCode));
    script.wait([&window] { return currentId(window) == PAGE_LANGUAGE; }, [&window, &shot, language] {
        chooseLanguage(window, language);
        shot.shoot(QStringLiteral("01-language"));
        press(window, CMarlWizardButtons::NextButton);
    });
    onUpdateFound(script, window, shot, QStringLiteral("03-welcome-update-found"));
    script.wait(
        [&window] {
            auto *page = pageOf<CDownloadPage>(window, PAGE_DOWNLOAD);
            return currentId(window) == PAGE_DOWNLOAD && !page->timeLeftText().isEmpty();
        },
        [&shot] { shot.shoot(QStringLiteral("04-download")); });
    onPage(script, window, shot, PAGE_LICENSE, QStringLiteral("05-licence"), CMarlWizardButtons::NextButton);
    script.wait(
        [&window] { return teaserShown(window); },
        [&window, &shot, askToCancel] {
            shot.shoot(QStringLiteral("06-progress-teasers"));
            if (askToCancel)
                press(window, CMarlWizardButtons::CancelButton);
        }, 1800);
    // The question whether to cancel, answered No.
    if (askToCancel)
        onBox(script, shot, QStringLiteral("06a-cancel-question"), QMessageBox::No);
    onPage(script, window, shot, PAGE_COMPLETE, QStringLiteral("08-complete-success"), CMarlWizardButtons::ExitButton);
}

void maintenance(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    // The install left Studio 2.6 (the update) or 2.5.
    writeBehaviour(QStringLiteral("[%1.repair]\nresult=1603\n[%2.repair]\nresult=1603\n")
                       .arg(kStudioCode, kStudioUpdateCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; }, [&] {
        shot.shoot(QStringLiteral("16-maintenance"));
        pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->repairButton()->click();
    });
    onBox(script, shot, QStringLiteral("17-repair-failed-message"));
    onCompletePage(script, window, shot, QStringLiteral("18-complete-repair-failed"),
                   CMarlWizardButtons::BackButton);
    // Back on the maintenance page, which looks as before; then the window
    // is closed.
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; }, [&] {
        shot.shoot(QStringLiteral("18a-maintenance-after-back"));
        QTimer::singleShot(0, &window, &QWidget::close);
    });
    onBox(script, shot, QStringLiteral("18b-close-question"), QMessageBox::Yes);
}

// Without the web server the check cannot be made; the suite is installed as
// the payload carries it (the maintenance scenario finds it there).
void offline(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    script.wait(
        [&] {
            auto *welcome = pageOf<CWelcomePage>(window, PAGE_WELCOME);
            return currentId(window) == PAGE_WELCOME && welcome->checkState() == CWelcomePage::CHECK_NO_UPDATE;
        },
        [&] {
            shot.shoot(QStringLiteral("14-welcome-check-failed"));
            press(window, CMarlWizardButtons::CancelButton);
        });
    onBox(script, shot, QStringLiteral("15-close-question"), QMessageBox::No);
    script.wait([&] { return currentId(window) == PAGE_WELCOME && !QApplication::activeModalWidget(); },
                [&] { press(window, CMarlWizardButtons::NextButton); });
    onPage(script, window, shot, PAGE_LICENSE, QString(), CMarlWizardButtons::NextButton);
    onPage(script, window, shot, PAGE_COMPLETE, QString(), CMarlWizardButtons::ExitButton);
}

// The installer of Studio 2.5 where Studio 2.6 came from elsewhere.
void newer(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onBox(script, shot, QStringLiteral("13-newer-version-message"));
    Q_UNUSED(window)
}

// Through the language and welcome pages (after a check that could not
// reach the web) on to the licence.
void toTheLicenceWithoutTheWeb(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    script.wait(
        [&] {
            auto *welcome = pageOf<CWelcomePage>(window, PAGE_WELCOME);
            return currentId(window) == PAGE_WELCOME && welcome->checkState() == CWelcomePage::CHECK_NO_UPDATE;
        },
        [&] { press(window, CMarlWizardButtons::NextButton); });
}

// Through the language, welcome and licence pages to the start of an
// install.
void startInstallWithoutTheWeb(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    toTheLicenceWithoutTheWeb(script, window, shot);
    onPage(script, window, shot, PAGE_LICENSE, QString(), CMarlWizardButtons::NextButton);
}

// Studio installs, then the codecs fail: the failure's message, then the
// completion page that names what stays installed and what failed.
void partial(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.install]\nresult=1603\n[%2.install]\nresult=1603\n")
                       .arg(kCodecs64Code, kCodecs32Code));
    startInstallWithoutTheWeb(script, window, shot);
    onBox(script, shot, QStringLiteral("21-install-failed-message"));
    onCompletePage(script, window, shot, QStringLiteral("22-complete-not-completely-installed"),
                   CMarlWizardButtons::ExitButton);
}

// While Studio installs, another program writes over the codecs package in
// the unpack cache: the install refuses it, and says so in its message and
// on the completion page.
void refusedPackage(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1]\ndelay=3000\n").arg(kStudioCode));
    startInstallWithoutTheWeb(script, window, shot);
    const QString cache = platform::systemRootPath(QStringLiteral("drive/ProgramData/MarlInstallerCache/%1/Packages/")
                                                       .arg(kStudioCode));
    const QStringList codecs{cache + QStringLiteral("Codecs64/Setup/MarlCodecs64.msi"),
                             cache + QStringLiteral("Codecs32/Setup/MarlCodecs32.msi")};
    script.wait(
        [&window, codecs] {
            return currentId(window) == PAGE_PROGRESS
                && (QFileInfo::exists(codecs.at(0)) || QFileInfo::exists(codecs.at(1)));
        },
        [codecs] {
            for (const QString &path : codecs) {
                QFile file(path);
                if (file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write("not a package\n");
            }
        },
        0);
    // The message, then its text with the keyboard (Tab from OK) where it
    // is longer than the box shows.
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [&shot] {
        shot.shoot(QStringLiteral("31-refused-package-message"));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
    });
    onBox(script, shot, QStringLiteral("31-refused-package-message-keyboard"));
    onCompletePage(script, window, shot, QStringLiteral("32-complete-refused-package"),
                   CMarlWizardButtons::ExitButton);
}

// The licence text with the keyboard (Tab from the buttons), then the
// question that closing the window asks on the licence page.
void licenceKeyboard(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    toTheLicenceWithoutTheWeb(script, window, shot);
    script.wait([&] { return currentId(window) == PAGE_LICENSE && window.isActiveWindow(); }, [&] {
        QWidget *text = pageOf<CLicensePage>(window, PAGE_LICENSE)->browser();
        window.wizard()->button(CMarlWizardButtons::CancelButton)->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 10 && !text->hasFocus(); ++i) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &tab);
        }
    });
    script.wait([&] { return currentId(window) == PAGE_LICENSE; }, [&] {
        shot.shoot(QStringLiteral("33-licence-keyboard"));
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    onBox(script, shot, QStringLiteral("34-licence-close-question"), QMessageBox::Yes);
}

// The codecs are removed, then Studio's removal fails: the failure's
// message, then the completion page that names what went and what stays.
void failedRemoval(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.remove]\nresult=1603\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; },
                [&] { pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->uninstallButton()->click(); });
    onBox(script, shot, QStringLiteral("24-removal-failed-message"));
    onCompletePage(script, window, shot, QStringLiteral("25-complete-not-completely-uninstalled"),
                   CMarlWizardButtons::ExitButton);
}

// Cancels the running operation once the progress bar has reached value (its
// first packages are done), as a person does: Cancel, then Yes.
void cancelOnceAt(Script &script, CInstallerMainWindow &window, int value)
{
    script.wait(
        [&window, value] {
            return currentId(window) == PAGE_PROGRESS
                && pageOf<CProgressPage>(window, PAGE_PROGRESS)->progressBar()->value() >= value;
        },
        // After the usual pause: the row drops a click that follows the
        // one before it at once.
        [&window] { press(window, CMarlWizardButtons::CancelButton); });
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [] { answerBox(QMessageBox::Yes); }, 0);
}

// Studio installs, then the person cancels while the codecs install: the
// completion page names what stays installed and what is not.
void cancelledInstall(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.install]\ndelay=3000\n[%2.install]\ndelay=3000\n")
                       .arg(kCodecs64Code, kCodecs32Code));
    startInstallWithoutTheWeb(script, window, shot);
    // Studio is the first of three packages: its share is a third.
    cancelOnceAt(script, window, 3333);
    onCompletePage(script, window, shot, QStringLiteral("31-complete-install-cancelled"),
                   CMarlWizardButtons::ExitButton);
}

// The repair of what the cancelled install left: Studio's repair fails; the
// message and the page name it and what is missing still.
void missingRepair(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.repair]\nresult=1603\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; },
                [&] { pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->repairButton()->click(); });
    onBox(script, shot, QStringLiteral("32-repair-failed-missing-message"));
    onCompletePage(script, window, shot, QStringLiteral("33-complete-repair-failed-missing"),
                   CMarlWizardButtons::ExitButton);
}

// The codecs are removed, then the person cancels while Studio's removal
// runs: the completion page names what went and what stays.
void cancelledRemoval(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.remove]\ndelay=3000\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; },
                [&] { pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->uninstallButton()->click(); });
    // The codecs are the first of two packages (the add-on stays).
    cancelOnceAt(script, window, 5000);
    onCompletePage(script, window, shot, QStringLiteral("34-complete-removal-cancelled"),
                   CMarlWizardButtons::ExitButton);
}

// Error messages only (/S=E): the codecs package sends an error and fails;
// the run's own message follows it and names what stays.
void errorsOnly(Script &script, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.install]\nresult=1603\nmessage1=error;0x0;%3\n"
                                  "[%2.install]\nresult=1603\nmessage1=error;0x0;%3\n")
                       .arg(kCodecs64Code, kCodecs32Code,
                            QStringLiteral("Corvane Marl Codecs need a newer media player.")));
    onBox(script, shot, QStringLiteral("26-errors-only-package-error"));
    onBox(script, shot, QStringLiteral("27-errors-only-install-failed-message"));
}

// An install (without the web) whose language cannot be stored: the
// failure's message, then the completion page naming the language.
void languageFailed(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    startInstallWithoutTheWeb(script, window, shot);
    onBox(script, shot, QStringLiteral("28-language-failed-message"));
    onCompletePage(script, window, shot, QStringLiteral("29-complete-language-not-stored"),
                   CMarlWizardButtons::ExitButton);
}

// A run refused at start-up: its one message, which names what stands in
// its way and what to do.
void refused(Script &script, Shooter &shot)
{
    onBox(script, shot, QStringLiteral("30-refused-at-start-up-message"));
}

// A repair from the maintenance page whose package answers 3010: the
// completion page offers the restart.
void repairRestart(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.repair]\nresult=3010\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; },
                [&] { pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->repairButton()->click(); });
    script.wait([&] {
        return currentId(window) == PAGE_COMPLETE
            && pageOf<CCompletePage>(window, PAGE_COMPLETE)->restartLaterButton()->isVisible();
    }, [&] {
        shot.shoot(QStringLiteral("23-complete-repair-restart-choice"));
        // Later, so that the demo machine is not asked to restart.
        pageOf<CCompletePage>(window, PAGE_COMPLETE)->restartLaterButton()->click();
        press(window, CMarlWizardButtons::ExitButton);
    });
}

void downloadFailed(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    onUpdateFound(script, window, shot, QString());
    onBox(script, shot, QStringLiteral("19-download-failed-message"));
    script.wait([&] { return currentId(window) == PAGE_LICENSE && !QApplication::activeModalWidget(); },
                [&] { press(window, CMarlWizardButtons::CancelButton); });
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [] { answerBox(QMessageBox::Yes); });
}

void fullUpdate(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    onUpdateFound(script, window, shot, QString());
    script.wait([&] { return pageOf<CDownloadPage>(window, PAGE_DOWNLOAD)->isDownloadComplete(); }, [&] {
        shot.shoot(QStringLiteral("20-download-complete"));
        // Restart would start the downloaded installer: the run ends here.
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: wizardshots <install|arabic|german|maintenance|offline|downloadfailed|fullupdate|newer|"
                             "partial|repairrestart|failedremoval|cancelledinstall|missingrepair|cancelledremoval|"
                             "errorsonly|languagefailed|refused|refusedpackage|licencekeyboard>"
                             "[-german|-arabic] <demo setup> <output folder>\n");
        return 2;
    }
    QString scenario = arguments.at(1);
    const QString setup = QFileInfo(arguments.at(2)).absoluteFilePath();
    QDir().mkpath(arguments.at(3));

    QString suffix;
    QStringList installerArguments;
    for (const auto &[name, language] : {std::pair{QStringLiteral("-german"), QStringLiteral("/L=1031")},
                                         std::pair{QStringLiteral("-arabic"), QStringLiteral("/L=1025")}}) {
        if (!scenario.endsWith(name))
            continue;
        scenario.chop(name.size());
        suffix = name;
        // A maintenance run (a repair among them), a removal and the
        // newer-version message take the language the suite was installed
        // in.
        if (scenario != QLatin1String("maintenance") && scenario != QLatin1String("newer")
            && scenario != QLatin1String("repairrestart") && scenario != QLatin1String("failedremoval")
            && scenario != QLatin1String("missingrepair") && scenario != QLatin1String("cancelledremoval"))
            installerArguments << language;
    }
    if (scenario == QLatin1String("failedremoval"))
        installerArguments << QStringLiteral("/X");
    else if (scenario == QLatin1String("errorsonly"))
        installerArguments << QStringLiteral("/S=E");
    testsupport::FullDiskAtTheLanguage fullDisk;
    if (scenario == QLatin1String("languagefailed"))
        platform::setRegistry(&fullDisk);
    // These two choose their language on the language page.
    if (scenario == QLatin1String("arabic") || scenario == QLatin1String("german"))
        suffix = QLatin1Char('-') + scenario;
    // The window starts the controller; it is stopped when the run ends.
    CInstallationController engine(std::make_unique<testsupport::PayloadFactory>(setup, installerArguments));
    int code = 0;
    {
        CInstallerMainWindow window;
        window.setWindowTitle(QStringLiteral("Installer"));
        Shooter shot(&window, arguments.at(3), suffix);
        Script script;
        if (scenario == QLatin1String("install"))
            install(script, window, &engine, shot);
        else if (scenario == QLatin1String("arabic"))
            otherLanguage(script, window, shot, QStringLiteral("Arabic"), false);
        else if (scenario == QLatin1String("german"))
            otherLanguage(script, window, shot, QStringLiteral("German"), true);
        else if (scenario == QLatin1String("maintenance"))
            maintenance(script, window, shot);
        else if (scenario == QLatin1String("newer"))
            newer(script, window, shot);
        else if (scenario == QLatin1String("offline"))
            offline(script, window, shot);
        else if (scenario == QLatin1String("downloadfailed"))
            downloadFailed(script, window, shot);
        else if (scenario == QLatin1String("fullupdate"))
            fullUpdate(script, window, shot);
        else if (scenario == QLatin1String("partial"))
            partial(script, window, shot);
        else if (scenario == QLatin1String("repairrestart"))
            repairRestart(script, window, shot);
        else if (scenario == QLatin1String("failedremoval"))
            failedRemoval(script, window, shot);
        else if (scenario == QLatin1String("cancelledinstall"))
            cancelledInstall(script, window, shot);
        else if (scenario == QLatin1String("missingrepair"))
            missingRepair(script, window, shot);
        else if (scenario == QLatin1String("cancelledremoval"))
            cancelledRemoval(script, window, shot);
        else if (scenario == QLatin1String("errorsonly"))
            errorsOnly(script, shot);
        else if (scenario == QLatin1String("languagefailed"))
            languageFailed(script, window, shot);
        else if (scenario == QLatin1String("refused"))
            refused(script, shot);
        else if (scenario == QLatin1String("refusedpackage"))
            refusedPackage(script, window, shot);
        else if (scenario == QLatin1String("licencekeyboard"))
            licenceKeyboard(script, window, shot);
        else {
            std::fprintf(stderr, "wizardshots: unknown scenario %s\n", qPrintable(arguments.at(1)));
            return 2;
        }
        script.start();
        window.setController(&engine);
        code = QApplication::exec();
        // A run that ended before its last picture failed, whatever the
        // installer's own exit code says.
        if (!script.finished()) {
            std::fprintf(stderr, "wizardshots: the run ended before its last step\n");
            code = 3;
        }
    }
    engine.Shutdown(20000);
    platform::setRegistry(nullptr);
    return code;
}
