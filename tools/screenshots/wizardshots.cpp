// wizardshots: runs the installer's real window over the real controller with
// the demo suite's payload, walks it page by page on a real display and saves
// a picture of each page as the screen shows it. Where the demo suite cannot
// reach a state by itself (a web update that is not configured, teasers that
// only the web update delivers, a restart that no package asks for) the tool
// feeds the page as the engine would.
//
// usage: wizardshots <scenario> <demo setup> <output folder>
//   install      language, welcome while checking and after, licence, progress
//                with teasers, completion (success and restart choice)
//   arabic       language and licence right to left
//   maintenance  maintenance page and a failed repair (after "install")
//   download     the download page while downloading and when done
// The system root is INSTALLER_SYSROOT; tools/screenshots/make-wizard-screenshots
// runs all four.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/languagepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/teaserwidget.h"
#include "wizard/welcomepage.h"

#include "config/installationsettings.h"
#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"
#include "platform/sysroot.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlradiobutton.h"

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
constexpr int kTimeoutMs = 60000;
// Demo product codes (demo/Configuration.icf).
const QString kStudioCode = QStringLiteral("{1AACFF13-D34C-48F3-98ED-DA6158E081C3}");

class DemoUnpacker : public CUnpacker
{
public:
    explicit DemoUnpacker(QString program)
        : m_program(std::move(program))
    {
    }

protected:
    QString ProgramFilePath() const override { return m_program; }

private:
    QString m_program;
};

class DemoFactory : public CEngineFactory
{
public:
    DemoFactory(QString program, QStringList arguments)
        : m_program(std::move(program))
        , m_arguments(std::move(arguments))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<DemoUnpacker>(m_program); }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        settings->SetArguments(QStringList{m_program} + m_arguments);
        return settings;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        auto handler = CEngineFactory::CreateResourceHandler(unpacker);
        handler->SetRoot(QFileInfo(m_program).absolutePath());
        return handler;
    }

private:
    QString m_program;
    QStringList m_arguments;
};

// Steps run one after the other from the event loop: each waits for its
// condition, then for the window to settle, then acts.
class Script : public QObject
{
public:
    void wait(std::function<bool()> ready, std::function<void()> act, int settleMs = kSettleMs)
    {
        m_steps.append({std::move(ready), std::move(act), settleMs});
    }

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

// Presses the positive button of the open box (OK, or Yes of Yes and No).
void answerBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    const QList<CMarlGradientButton *> buttons = modal->findChildren<CMarlGradientButton *>();
    for (CMarlGradientButton *button : buttons) {
        if (button->isVisible() && button->buttonType() == CMarlGradientButton::Positive) {
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return;
        }
    }
}

void writeBehaviour(const QString &text)
{
    QFile file(platform::systemRootPath(QStringLiteral("msi-behaviour.ini")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

void install(Script &script, CInstallerMainWindow &window, CInstallationController *engine, Shooter &shot)
{
    // Slow enough to look at the progress page.
    writeBehaviour(QStringLiteral("[%1]\ndelay=700\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_LANGUAGE; }, [&, engine] {
        shot.shoot(QStringLiteral("01-language"));
        // Keep the check running while the welcome page is looked at.
        QObject::disconnect(engine, &CInstallationController::wuFound, nullptr, nullptr);
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_WELCOME; }, [&] {
        shot.shoot(QStringLiteral("02-welcome-checking"));
        pageOf<CWelcomePage>(window, PAGE_WELCOME)->wuResult(true);
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("03-welcome-update-found"));
        window.wuChecked(false);
        pageOf<CWelcomePage>(window, PAGE_WELCOME)->wuResult(false);
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("04-welcome-latest"));
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_LICENSE; }, [&] {
        shot.shoot(QStringLiteral("05-licence-english"));
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_PROGRESS; }, [engine] {
        // The teasers as the web update hands them over.
        engine->downloadTeasers(true);
    });
    script.wait(
        [&] {
            auto *progress = pageOf<CProgressPage>(window, PAGE_PROGRESS);
            return progress && progress->teasersActive() && !progress->teaserWidget()->title().isEmpty();
        },
        [&] { shot.shoot(QStringLiteral("06-progress-teasers")); }, 1800);
    script.wait([&] { return currentId(window) == PAGE_COMPLETE; }, [&] {
        shot.shoot(QStringLiteral("07-complete-success"));
        // As after a package that asks for a restart.
        window.wizard()->setRebootRequired(true);
        window.wizard()->setCurrentPage(PAGE_COMPLETE);
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("08-complete-restart-choice"));
        // Later, so that the demo machine is not asked to restart.
        pageOf<CCompletePage>(window, PAGE_COMPLETE)->restartLaterButton()->click();
        press(window, CMarlWizardButtons::ExitButton);
    });
}

void arabic(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    script.wait([&] { return currentId(window) == PAGE_LANGUAGE; }, [&] {
        shot.shoot(QStringLiteral("09-language-arabic"));
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_WELCOME; },
                [&] { press(window, CMarlWizardButtons::NextButton); });
    script.wait(
        [&] {
            return currentId(window) == PAGE_LICENSE
                && window.wizard()->button(CMarlWizardButtons::NextButton)->isEnabled();
        },
        [&] {
            shot.shoot(QStringLiteral("10-licence-arabic"));
            press(window, CMarlWizardButtons::CancelButton);
        });
    script.wait([] { return QApplication::activeModalWidget() != nullptr; },
                [] { answerBox(); });
}

void maintenance(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    writeBehaviour(QStringLiteral("[%1.repair]\nresult=1603\n").arg(kStudioCode));
    script.wait([&] { return currentId(window) == PAGE_MAINTENANCE; }, [&] {
        shot.shoot(QStringLiteral("11-maintenance"));
        pageOf<CMaintenancePage>(window, PAGE_MAINTENANCE)->repairButton()->click();
    });
    script.wait([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
        shot.shoot(QStringLiteral("12-repair-failed-message"));
        answerBox();
    });
    script.wait([&] { return currentId(window) == PAGE_COMPLETE && !QApplication::activeModalWidget(); }, [&] {
        shot.shoot(QStringLiteral("13-complete-repair-failed"));
        press(window, CMarlWizardButtons::ExitButton);
    });
}

void download(Script &script, CInstallerMainWindow &window, Shooter &shot)
{
    script.wait([&] { return currentId(window) == PAGE_LANGUAGE; }, [&] {
        // The demo suite has no web update: the page is added as an
        // install with the web update enabled has it, and fed as the
        // download feeds it.
        window.wizard()->setPage(PAGE_DOWNLOAD, new CDownloadPage(window.wizard(), true, 0, false));
        window.wizard()->page(PAGE_DOWNLOAD)->setContentsMargins(25, 0, 25, 25);
        window.wizard()->page(PAGE_DOWNLOAD)->setTitle(window.pageTitle(PAGE_DOWNLOAD));
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_WELCOME; }, [&] {
        pageOf<CWelcomePage>(window, PAGE_WELCOME)->wuResult(true);
        press(window, CMarlWizardButtons::NextButton);
    });
    script.wait([&] { return currentId(window) == PAGE_DOWNLOAD; }, [&] {
        auto *page = pageOf<CDownloadPage>(window, PAGE_DOWNLOAD);
        page->wuProgress(45);
        page->wuEstimatedTimeLeft(0, 3, 20);
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("14-download"));
        pageOf<CDownloadPage>(window, PAGE_DOWNLOAD)->wuFinishedForFullPackage();
    });
    script.wait([] { return true; }, [&] {
        shot.shoot(QStringLiteral("15-download-complete"));
        press(window, CMarlWizardButtons::ExitButton);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: wizardshots <install|arabic|maintenance|download> <demo setup> <output folder>\n");
        return 2;
    }
    const QString scenario = arguments.at(1);
    const QString setup = QFileInfo(arguments.at(2)).absoluteFilePath();
    QDir().mkpath(arguments.at(3));

    QStringList installerArguments;
    if (scenario == QLatin1String("arabic"))
        installerArguments << QStringLiteral("/L=1025");
    // The window starts the controller; it is stopped when the run ends.
    CInstallationController engine(std::make_unique<DemoFactory>(setup, installerArguments));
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
        else if (scenario == QLatin1String("download"))
            download(script, window, shot);
        else {
            std::fprintf(stderr, "wizardshots: unknown scenario %s\n", qPrintable(scenario));
            return 2;
        }
        script.start();
        window.setController(&engine);
        code = QApplication::exec();
    }
    engine.Shutdown(20000);
    return code;
}
