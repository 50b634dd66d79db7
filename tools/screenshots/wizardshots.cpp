// wizardshots: runs the installer's real window over the real controller with
// the demo suite's payload, walks it page by page on a real display and saves
// a picture of each page as the screen shows it. The web update is the real
// one against the demo's web server, which the calling script serves on
// loopback. Only what the demo suite cannot reach by itself is set by hand: a
// restart that no package asks for.
//
// usage: wizardshots <scenario> <demo setup> <output folder>
//   install         language, welcome while checking and with the update
//                   found, the download of Studio 2.6, licence, progress with
//                   the web's teasers, completion (success and restart choice)
//   arabic          language, welcome, licence, progress and completion right
//                   to left, installing the current version
//   german          the pages of an install with the update, in German, and
//                   the question whether to cancel it
//   maintenance     maintenance page and a failed repair (after "offline")
//   offline         welcome without a web server, the close question; then
//                   installs the payload's suite
//   newer           the message that a newer version is installed (after
//                   "install", which installed the Studio 2.6 update, with
//                   the cache it left removed: Studio 2.6 from elsewhere)
//   downloadfailed  the message of a download that failed (package missing)
//   fullupdate      the download page with a newer installer downloaded
// The system root is INSTALLER_SYSROOT; tools/screenshots/make-wizard-screenshots
// runs them all, each with the web server it needs.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/languagepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/teaserwidget.h"
#include "wizard/welcomepage.h"

#include "engine/installationcontroller.h"
#include "platform/sysroot.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"

#include "payloadfactory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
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
    Shooter(QWidget *window, QString folder)
        : m_window(window)
        , m_folder(std::move(folder))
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
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (!picture.save(path))
            std::fprintf(stderr, "wizardshots: cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    }

private:
    QWidget *m_window;
    QString m_folder;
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

// Presses the positive button of the open box (OK, or Yes of Yes and No), or
// the negative one (No).
void answerBox(bool positive = true)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    const auto wanted = positive ? CMarlGradientButton::Positive : CMarlGradientButton::Negative;
    const QList<CMarlGradientButton *> buttons = modal->findChildren<CMarlGradientButton *>();
    for (CMarlGradientButton *button : buttons) {
        if (button->isVisible() && button->buttonType() == wanted) {
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return;
        }
    }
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

// Once a box is open: a picture of it, then its positive or negative answer.
void onBox(Script &script, Shooter &shot, const QString &name, bool positive = true)
{
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [&shot, name, positive] {
        shot.shoot(name);
        answerBox(positive);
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
    onPage(script, window, shot, PAGE_LICENSE, QStringLiteral("05-licence-english"), CMarlWizardButtons::NextButton);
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

void arabic(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1]\ndelay=1500\n").arg(kStudioCode));
    onPage(script, window, shot, PAGE_LANGUAGE, QStringLiteral("10-language-arabic"), CMarlWizardButtons::NextButton);
    script.wait(
        [&] { return updateFound(window); },
        [&] {
            shot.shoot(QStringLiteral("11-welcome-arabic"));
            // The current version, past the download.
            for (CMarlRadioButton *choice : window.wizard()->page(PAGE_WELCOME)->findChildren<CMarlRadioButton *>()) {
                if (!choice->isChecked())
                    choice->click();
            }
            press(window, CMarlWizardButtons::NextButton);
        });
    script.wait(
        [&] {
            return currentId(window) == PAGE_LICENSE
                && window.wizard()->button(CMarlWizardButtons::NextButton)->isEnabled();
        },
        [&] {
            shot.shoot(QStringLiteral("12-licence-arabic"));
            press(window, CMarlWizardButtons::NextButton);
        });
    script.wait(
        [&] { return teaserShown(window); },
        [&] { shot.shoot(QStringLiteral("12a-progress-arabic")); }, 1800);
    onPage(script, window, shot, PAGE_COMPLETE, QStringLiteral("12b-complete-arabic"), CMarlWizardButtons::ExitButton);
}

// German texts are the longest: the pages of an install with the update.
void german(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1]\ndelay=1500\n[%2]\ndelay=1500\n").arg(kStudioCode, kStudioUpdateCode));
    onPage(script, window, shot, PAGE_LANGUAGE, QStringLiteral("21-language-german"), CMarlWizardButtons::NextButton);
    onUpdateFound(script, window, shot, QStringLiteral("22-welcome-german"));
    script.wait(
        [&] {
            auto *page = pageOf<CDownloadPage>(window, PAGE_DOWNLOAD);
            return currentId(window) == PAGE_DOWNLOAD && !page->timeLeftText().isEmpty();
        },
        [&] { shot.shoot(QStringLiteral("23-download-german")); });
    onPage(script, window, shot, PAGE_LICENSE, QStringLiteral("24-licence-german"), CMarlWizardButtons::NextButton);
    script.wait(
        [&] { return teaserShown(window); },
        [&] {
            shot.shoot(QStringLiteral("25-progress-german"));
            press(window, CMarlWizardButtons::CancelButton);
        }, 1800);
    // The question whether to cancel, answered No.
    onBox(script, shot, QStringLiteral("26-cancel-question-german"), false);
    onPage(script, window, shot, PAGE_COMPLETE, QStringLiteral("27-complete-german"), CMarlWizardButtons::ExitButton);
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
    script.wait([&] { return currentId(window) == PAGE_COMPLETE && !QApplication::activeModalWidget(); }, [&] {
        shot.shoot(QStringLiteral("18-complete-repair-failed"));
        press(window, CMarlWizardButtons::ExitButton);
    });
}

// Without the web server the check finds nothing; the suite is installed
// as the payload carries it (the maintenance scenario finds it there).
void offline(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    script.wait(
        [&] {
            auto *welcome = pageOf<CWelcomePage>(window, PAGE_WELCOME);
            return currentId(window) == PAGE_WELCOME && welcome->checkState() == CWelcomePage::CHECK_NO_UPDATE;
        },
        [&] {
            shot.shoot(QStringLiteral("14-welcome-latest"));
            press(window, CMarlWizardButtons::CancelButton);
        });
    onBox(script, shot, QStringLiteral("15-close-question"), false);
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

void downloadFailed(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    onPage(script, window, shot, PAGE_LANGUAGE, QString(), CMarlWizardButtons::NextButton);
    onUpdateFound(script, window, shot, QString());
    onBox(script, shot, QStringLiteral("19-download-failed-message"));
    script.wait([&] { return currentId(window) == PAGE_LICENSE && !QApplication::activeModalWidget(); },
                [&] { press(window, CMarlWizardButtons::CancelButton); });
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [] { answerBox(); });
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
        std::fprintf(stderr, "usage: wizardshots <install|arabic|german|maintenance|offline|downloadfailed|fullupdate|newer> "
                             "<demo setup> <output folder>\n");
        return 2;
    }
    const QString scenario = arguments.at(1);
    const QString setup = QFileInfo(arguments.at(2)).absoluteFilePath();
    QDir().mkpath(arguments.at(3));

    QStringList installerArguments;
    if (scenario == QLatin1String("arabic"))
        installerArguments << QStringLiteral("/L=1025");
    else if (scenario == QLatin1String("german"))
        installerArguments << QStringLiteral("/L=1031");
    // The window starts the controller; it is stopped when the run ends.
    CInstallationController engine(std::make_unique<testsupport::PayloadFactory>(setup, installerArguments));
    int code = 0;
    {
        CInstallerMainWindow window;
        window.setWindowTitle(QStringLiteral("Installer"));
        Shooter shot(&window, arguments.at(3));
        Script script;
        if (scenario == QLatin1String("install"))
            install(script, window, &engine, shot);
        else if (scenario == QLatin1String("arabic"))
            arabic(script, window, shot);
        else if (scenario == QLatin1String("maintenance"))
            maintenance(script, window, shot);
        else if (scenario == QLatin1String("german"))
            german(script, window, shot);
        else if (scenario == QLatin1String("newer"))
            newer(script, window, shot);
        else if (scenario == QLatin1String("offline"))
            offline(script, window, shot);
        else if (scenario == QLatin1String("downloadfailed"))
            downloadFailed(script, window, shot);
        else if (scenario == QLatin1String("fullupdate"))
            fullUpdate(script, window, shot);
        else {
            std::fprintf(stderr, "wizardshots: unknown scenario %s\n", qPrintable(scenario));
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
    return code;
}
