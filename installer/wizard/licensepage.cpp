#include "licensepage.h"

#include "installerwizard.h"
#include "windowactivation.h"

#include "config/trace.h"
#include "engine/enginetypes.h"
#include "engine/installerutils.h"
#include "platform/gate/confined.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marlscrollingtext.h"
#include "widgets/marlstylevalues.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The most a licence text may hold (an agreement of some pages takes tens
// of kilobytes), and the most a picture it shows may.
constexpr qint64 kMaxLicenceTextBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxLicencePictureBytes = 1024 * 1024;

// The licence text and what it shows (its pictures) are read through the
// file gate: only plain files within their bound, and nothing that stands
// in their place (a fifo, a device) makes the page wait. What cannot be
// read shows nothing. It scrolls as every long text of the widget set.
class CLicenceBrowser : public CMarlScrollingText<QTextBrowser>
{
public:
    using CMarlScrollingText<QTextBrowser>::CMarlScrollingText;

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        const bool picture = type == QTextDocument::ImageResource;
        const qint64 maxBytes = picture ? kMaxLicencePictureBytes : kMaxLicenceTextBytes;
        QByteArray bytes;
        if (!platform::confined::readFile(url.toLocalFile(), &bytes, maxBytes)) {
            if (errno == EFBIG)
                RefuseTooLargeFile(url.toLocalFile(), maxBytes,
                                   picture ? QCoreApplication::translate("CLicensePage", "a licence picture")
                                           : QCoreApplication::translate("CLicensePage", "a licence text"));
            return QVariant();
        }
        return bytes;
    }
};

constexpr int kTopSpacing = 17;
constexpr int kIntroSpacing = 14;
constexpr int kSaveLinkSpacing = 3;
// Right-to-left texts are laid out once the page is on screen.
constexpr int kLateLoadDelayMs = 15;
// The message box's picture for an error.
constexpr int kMessageKindCritical = 3;

const char kProductName[] = "Corvane Marl Suite";


// The save dialog's list of files with the dates and sizes in the run's
// locale (the application's default), like the rest of the dialog: the
// toolkit's file model writes them in the system's.
class RunLocaleFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            break;
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Space between two blocks of the document: paragraphs and headings stand
// apart, the items of a list do not.
bool standsApart(const QTextBlock &previous, const QTextBlock &next)
{
    if (previous.textList() && previous.textList() == next.textList())
        return false;
    return previous.blockFormat().bottomMargin() > 0 || next.blockFormat().topMargin() > 0;
}

// The document as plain text, with a blank line between paragraphs as a
// reader of the text file expects them.
QString plainTextWithParagraphs(const QTextDocument *document)
{
    QString text;
    QTextBlock previous;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (previous.isValid())
            text += standsApart(previous, block) ? QStringLiteral("\n\n") : QStringLiteral("\n");
        QString line = block.text();
        line.replace(QChar::Nbsp, QLatin1Char(' '));
        line.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text += line;
        previous = block;
    }
    return text + QLatin1Char('\n');
}

// The save link. A label with a link takes the keyboard focus without
// showing it and marks its link only at the next Tab: focus that Tab or
// Shift+Tab brings marks the link at once, so the one stop shows. Its one
// link marked, the next Tab or Shift+Tab goes on to the next widget (a
// label's own search for the previous link would find this link again).
class SaveLinkLabel : public QLabel
{
public:
    explicit SaveLinkLabel(QWidget *parent)
        : QLabel(parent)
    {
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(reason == Qt::TabFocusReason);
    }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

CLicensePage::CLicensePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip,
                           const QString &folder, const QString &prefix, const QString &format)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
    , m_eulaFolder(folder)
    , m_eulaPrefix(prefix)
    , m_eulaFormat(format)
{
    setFileChooser(nullptr);
    m_introLabel = new QLabel;
    m_introLabel->setWordWrap(true);
    m_introLabel->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.bolded"));

    m_browser = new CLicenceBrowser(this);
    m_browser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_browser->setFrameShape(QFrame::StyledPanel);
    m_browser->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.listview"));
    m_browser->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.normal"));
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CLicensePage::linkClicked);

    m_saveLabel = new SaveLinkLabel(this);
    // Reached with Tab and activated with Return, like the browser's links.
    m_saveLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_saveLabel, &QLabel::linkActivated, this, &CLicensePage::onSaveAsTextFile);

    auto *layout = newColumn();
    layout->addSpacing(kTopSpacing);
    layout->addWidget(m_introLabel);
    layout->addSpacing(kIntroSpacing);
    layout->addWidget(m_browser);
    layout->addSpacing(kSaveLinkSpacing);
    layout->addWidget(m_saveLabel);
    layout->addSpacing(kSaveLinkSpacing);
    setLayout(layout);

    retranslate();
    setDefaultButton(-1);
}

CLicensePage::~CLicensePage() = default;

void CLicensePage::setFileChooser(FileChooser chooser)
{
    if (chooser) {
        m_fileChooser = std::move(chooser);
        return;
    }
    // The toolkit's dialog, over the installer's window.
    m_fileChooser = [this](const QString &defaultFile, const QString &filter) {
        QFileDialog dialog(window(), QString(), defaultFile, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setProxyModel(new RunLocaleFileList(&dialog));
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    };
}

void CLicensePage::retranslate()
{
    m_introLabel->setText(tr("Read the following licence agreement carefully. You need to accept the terms of the "
                             "agreement to be able to install %1.",
                             "%1 = Name of the product")
                              .arg(QLatin1String(kProductName)));
    // The text is named by the words that head it.
    m_browser->setAccessibleName(m_introLabel->text());
    m_saveLabel->setText(QStringLiteral("<a href=\".\" style=\"text-decoration:none\">%1</a>")
                             .arg(tr("Save as text file").toHtmlEscaped()));
}

bool CLicensePage::loadsLate(const QString &languageCode)
{
    return languageCode == QLatin1String("ara") || languageCode == QLatin1String("heb");
}

QString CLicensePage::languageCode() const
{
    return wizard() ? wizard()->languageCode() : QString();
}

QString CLicensePage::eulaFilePath(const QString &languageCode)
{
    if (m_eulaFormat.isEmpty())
        m_eulaFormat = QStringLiteral(".htm");
    else if (!m_eulaFormat.startsWith(QLatin1Char('.')))
        m_eulaFormat.prepend(QLatin1Char('.'));
    // The prefix and format come from the configuration: together with the
    // code they must name one file inside the licence folder.
    const QString name = CInstallerUtils::GetEulaFileName(m_eulaPrefix, languageCode, m_eulaFormat);
    return name.isEmpty() ? QString() : m_eulaFolder + name;
}

void CLicensePage::load(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || !platform::confined::statEntry(path, &st)) {
        // As with a file the browser cannot open: an empty text, and the
        // page goes on.
        TraceLine(QStringLiteral("CLicensePage: licence file not found: ") + path);
        m_browser->clear();
    } else {
        m_browser->setSource(QUrl::fromLocalFile(path));
    }
    m_loadedPath = path;
    m_loadedLanguage = languageCode();
}

void CLicensePage::initializePage()
{
    retranslate();
    m_browser->setFocus(Qt::OtherFocusReason);
    const QString code = languageCode();
    if (code == m_loadedLanguage)
        return;
    m_browser->clear();
    setButtonEnabled(CMarlWizardButtons::NextButton, false);
    if (loadsLate(code))
        return;
    // The browser was just cleared: load even a path shown before.
    load(eulaFilePath(code));
    setButtonEnabled(CMarlWizardButtons::NextButton, true);
}

void CLicensePage::setVisible(bool visible)
{
    if (visible && languageCode() != m_loadedLanguage && loadsLate(languageCode())) {
        setButtonEnabled(CMarlWizardButtons::NextButton, false);
        qDebug("NextButton disabled");
        QTimer::singleShot(kLateLoadDelayMs, this, &CLicensePage::loadEulaFile);
    }
    CInstallerWizardPage::setVisible(visible);
}

void CLicensePage::loadEulaFile()
{
    qDebug("loadEulaFile");
    const QString code = languageCode();
    const QString path = eulaFilePath(code);
    if (code != m_loadedLanguage)
        load(path);
    qDebug("loadEulaFile - end");
    // The page's own entry too, so that applying the page again keeps Next.
    setButtonEnabled(CMarlWizardButtons::NextButton, true);
    // The row belongs to the current page only: after a quick Back the
    // late load must not enable another page's Next.
    if (wizard() && isCurrentPage())
        wizard()->setButtonEnabled(CMarlWizardButtons::NextButton, true);
    qDebug("NextButton enabled");
}

void CLicensePage::cleanupPage()
{
    setButtonEnabled(CMarlWizardButtons::NextButton, true);
}

void CLicensePage::pageShown()
{
    m_browser->setFocus(Qt::OtherFocusReason);
}

void CLicensePage::linkClicked(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void CLicensePage::onSaveAsTextFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString defaultFile =
        documents + QLatin1Char('/')
        + tr("%1 Licence Agreement.txt", "%1 = Name of the product; file name for license agreement")
              .arg(QLatin1String(kProductName));
    // The filter's key is the bare pattern; the catalogues give it its label.
    const QString fileName = m_fileChooser(defaultFile, tr("(*.txt)"));
    reactivateAfterDialog(window());
    // A cancelled dialog writes nothing and says nothing.
    if (fileName.isEmpty()) {
        TraceLine(QStringLiteral("Could not open %1 for writing").arg(fileName));
        return;
    }

    // Written whole or not at all: a half-written copy never replaces an
    // existing file.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(plainTextWithParagraphs(m_browser->document()).toUtf8());
        if (file.commit())
            return;
    }
    TraceLine(QStringLiteral("Could not open %1 for writing").arg(fileName));
    // A copy that was not made must not look made: the person is told
    // which file and why.
    CMarlMessageBox box(kMessageKindCritical, tr("The licence agreement was not saved"),
                        tr("The licence agreement could not be saved as %1.\n\n%2",
                           "%1 = the chosen file, %2 = the system's reason")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()),
                        QMessageBox::Ok, CMarlMessageBox::NoSuppression, window());
    box.setTitleBarColor(CMarlDialogTitleBar::Blue);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    reactivateAfterDialog(window());
}
