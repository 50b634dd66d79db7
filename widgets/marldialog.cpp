/*
 * A frameless dialog base that finds its title bar and named frames lazily, centres itself on show
 * and masks itself to the style's window shape on resize. showEvent fits the size first and then
 * centres, picking the reference window through referenceWindow and correcting for the screen.
 * childEvent gives frames with the expected names their style roles and caches them. The getters
 * fall back to searching by name while the cache is empty.
 */
#include "widgets/marldialog.h"

#include "widgets/marldialog_p.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

namespace {
// Object names matched by childEvent and searched for by contentFrame() and bottomFrame().
constexpr char ContentFrameName[] = "contentFrame";
constexpr char BottomFrameName[] = "bottomFrame";
// Class name of the suite's main application window, preferred as the
// reference of a dialog without parent.
constexpr char MainFrameClassName[] = "CMainFrame";
} // namespace

CMarlDialogPrivate::CMarlDialogPrivate(CMarlDialog *dialog)
    : CMarlWindowPrivate(dialog)
{
}

CMarlDialog *CMarlDialogPrivate::q() const
{
    return static_cast<CMarlDialog *>(q_ptr);
}

CMarlDialogTitleBar *CMarlDialogPrivate::findTitleBar() const
{
    if (titleBar) {
        return titleBar;
    }
    return q()->findChild<CMarlDialogTitleBar *>();
}

QWidget *CMarlDialogPrivate::referenceWindow() const
{
    CMarlDialog *dialog = q();
    if (QWidget *parent = dialog->parentWidget()) {
        return parent->window();
    }
    QWidget *candidate = nullptr;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        // Hidden windows and the dialog itself are never chosen.
        if (widget == dialog || widget->testAttribute(Qt::WA_WState_Hidden)) {
            continue;
        }
        if (qstrcmp(widget->metaObject()->className(), MainFrameClassName) == 0) {
            return widget;
        }
        // The active window is passed over for the next one when there is
        // one.
        if (!candidate || candidate == QApplication::activeWindow()) {
            // Example: top levels [A active, B] end with B, since A is replaced; [B, A active]
            // keep B. The active window stays chosen only when no visible window follows it.
            candidate = widget;
        }
    }
    return candidate;
}

void CMarlDialogPrivate::centre()
{
    CMarlDialog *dialog = q();
    // area starts at the origin with the dialog's size and moves only if there is a reference.
    QRect area = dialog->rect();
    QWidget *reference = referenceWindow();
    QPoint centre;
    if (reference) {
        centre = reference->frameGeometry().center();
        area.moveCenter(centre);
    }
    QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool referenceHidden = reference && reference->isHidden();
    // Re-centres when the dialog does not fit the screen's available area, when the reference is
    // hidden, or when centre is the null point, as it is without a reference.
    if ((available.isValid() && !available.contains(area)) || referenceHidden || centre.isNull()) {
        if (referenceHidden && !reference->testAttribute(Qt::WA_OutsideWSRange)) {
            area.moveCenter(reference->frameGeometry().center());
        } else if (available.isValid()) {
            // Example: a 400x300 dialog on an available area of 0,0 1920x1040 lands at 760,370.
            area.moveCenter(available.center());
        }
    }
    dialog->setGeometry(area);
}

CMarlDialog::CMarlDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
    , d(std::make_unique<CMarlDialogPrivate>(this))
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.dialog"));
}

CMarlDialog::~CMarlDialog()
{
    d.reset();
}

void CMarlDialog::setTitleBarColor(CMarlDialogTitleBar::Color color)
{
    if (CMarlDialogTitleBar *bar = d->findTitleBar()) {
        bar->setColor(color);
    }
}

CMarlDialogTitleBar::Color CMarlDialog::titleBarColor() const
{
    const CMarlDialogTitleBar *bar = d->findTitleBar();
    return bar ? bar->color() : CMarlDialogTitleBar::Blue;
}

CMarlDialogTitleBar *CMarlDialog::titleBar() const
{
    if (!d->titleBar) {
        d->titleBar = findChild<CMarlDialogTitleBar *>();
    }
    return d->titleBar;
}

QFrame *CMarlDialog::contentFrame() const
{
    if (!qobject_cast<QFrame *>(d->contentFrame)) {
        d->contentFrame = findChild<QFrame *>(QLatin1String(ContentFrameName));
    }
    return qobject_cast<QFrame *>(d->contentFrame);
}

QFrame *CMarlDialog::bottomFrame() const
{
    if (!qobject_cast<QFrame *>(d->bottomFrame)) {
        d->bottomFrame = findChild<QFrame *>(QLatin1String(BottomFrameName));
    }
    return qobject_cast<QFrame *>(d->bottomFrame);
}

bool CMarlDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // Keep the active modal window of the application above this one.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this && isVisible()) {
            modal->raise();
        }
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void CMarlDialog::childEvent(QChildEvent *event)
{
    // Child events that arrive while d is null, as after the destructor's reset, are skipped.
    if (event->type() == QEvent::ChildAdded && d) {
        QObject *child = event->child();
        // The name is read when the child is added; a frame named later is found only by the
        // getters' search.
        const QString name = child->objectName();
        if (name == QLatin1String(ContentFrameName)) {
            child->setProperty(MarlStyleRoleProperty,
                               QStringLiteral("marl.commonuilibrary.window.dialog.contentFrame"));
            // A non-widget child with this name still gets the role, but the cache is cleared.
            d->contentFrame = child->isWidgetType() ? static_cast<QWidget *>(child) : nullptr;
        } else if (name == QLatin1String(BottomFrameName)) {
            child->setProperty(MarlStyleRoleProperty,
                               QStringLiteral("marl.commonuilibrary.window.dialog.bottomFrame"));
            d->bottomFrame = child->isWidgetType() ? static_cast<QWidget *>(child) : nullptr;
        }
    }
    QDialog::childEvent(event);
}

void CMarlDialog::resizeEvent(QResizeEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QStyleHintReturnMask mask;
    // The mask is recomputed on every resize because the style computes it for the dialog's
    // current size.
    if (style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, this, &mask)) {
        setMask(mask.region);
    }
    QDialog::resizeEvent(event);
}

void CMarlDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sizing first makes centre() work with the final size.
    adjustSize();
    d->centre();
}
