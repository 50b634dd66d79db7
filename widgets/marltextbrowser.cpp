/*
 * Implements a read-only browser that can size itself to its document and step through links by
 * keyboard. The private part holds the auto-resize switch, its optional height limit and the
 * connection to the document layout's size signal. It also gives the document's default paragraph
 * direction the widget's direction. hasKeyboardLinks scans the document for anchors. focusInEvent
 * and focusNextPrevChild use that scan to move Tab focus onto links and then out past the last
 * one.
 */
#include "widgets/marltextbrowser.h"

#include "widgets/marlstylevalues.h"
#include "widgets/marltextruns.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

class CMarlTextBrowserPrivate : public CMarlWidgetPrivate
{
public:
    using CMarlWidgetPrivate::CMarlWidgetPrivate;

    // Mirrors whether resizing is connected; setAutoResize tests it before connecting or
    // disconnecting.
    bool autoResize = false;
    int autoResizeLimit = 0;
    QMetaObject::Connection resizing;

    // The document's paragraphs without a direction of their own follow
    // the browser's.
    void followLayoutDirection(QTextBrowser *browser)
    {
        // Returns early when the default option already has the widget's direction, so the option
        // is replaced only on a change.
        QTextOption option = browser->document()->defaultTextOption();
        if (option.textDirection() == browser->layoutDirection())
            return;
        MarlTextRuns::setParagraphDirection(option, browser->layoutDirection());
        browser->document()->setDefaultTextOption(option);
    }
};

CMarlTextBrowser::CMarlTextBrowser(QWidget *parent)
    : CMarlScrollingText<QTextBrowser>(parent)
    , d(std::make_unique<CMarlTextBrowserPrivate>(this))
{
    viewport()->setAutoFillBackground(false);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.textedit.textfield.text"));
    // changeEvent only follows later direction changes, so the starting direction is applied here.
    d->followLayoutDirection(this);
}

CMarlTextBrowser::~CMarlTextBrowser()
{
    d.reset();
}

QString CMarlTextBrowser::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("textedit");
}

bool CMarlTextBrowser::autoResize() const
{
    return d->autoResize;
}

void CMarlTextBrowser::setAutoResize(bool enabled)
{
    // A second enable is ignored, so only one connection exists and the single disconnect removes
    // it. Disabling leaves the last fixed height in place.
    if (enabled && !d->autoResize) {
        d->resizing = connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                              &CMarlTextBrowser::onAutoResize);
    } else if (!enabled && d->autoResize) {
        disconnect(d->resizing);
    }
    d->autoResize = enabled;
}

int CMarlTextBrowser::autoResizeLimit() const
{
    return d->autoResizeLimit;
}

void CMarlTextBrowser::setAutoResizeLimit(int height)
{
    // A negative limit becomes 0, which means no limit; -5 and 0 are stored alike.
    height = qMax(0, height);
    if (d->autoResizeLimit == height)
        return;
    d->autoResizeLimit = height;
    // Reapplies the current document height, so a new limit takes effect without waiting for the
    // document to change.
    if (d->autoResize)
        followDocument();
}

void CMarlTextBrowser::updateKeyboardStop()
{
    // The check runs only when this is called; later document changes are not rechecked until the
    // next call.
    setKeyboardStop(hasKeyboardLinks() || scrolls());
}

void CMarlTextBrowser::followDocument()
{
    onAutoResize(document()->documentLayout()->documentSize());
}

bool CMarlTextBrowser::hasKeyboardLinks() const
{
    // If the keyboard cannot reach links, any links present do not count.
    if (!(textInteractionFlags() & Qt::LinksAccessibleByKeyboard))
        return false;
    // Visits fragments in document order and stops at the first anchor with a non-empty href; an
    // anchor that only has a name does not count.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                return true;
        }
    }
    return false;
}

void CMarlTextBrowser::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        d->followLayoutDirection(this);
}

void CMarlTextBrowser::focusInEvent(QFocusEvent *event)
{
    QTextBrowser::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Only Tab and Shift+Tab focus jump to a link; focus from a click leaves the cursor where it
    // is.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && hasKeyboardLinks())
        focusNextPrevChild(reason == Qt::TabFocusReason);
}

bool CMarlTextBrowser::focusNextPrevChild(bool next)
{
    const QTextCursor before = textCursor();
    if (!QTextBrowser::focusNextPrevChild(next))
        return false;
    // Going back from a link at the very start of the text, the search for
    // the previous link finds that link again: the focus would never leave.
    const QTextCursor after = textCursor();
    // The link search left the same selection while focus stayed here, so it found the same link
    // again. Clearing the selection and calling QWidget's version skips the link search and passes
    // focus along the tab chain.
    if (hasFocus() && before.hasSelection() && after.selectionStart() == before.selectionStart()
        && after.selectionEnd() == before.selectionEnd()) {
        QTextCursor unmarked = after;
        unmarked.clearSelection();
        setTextCursor(unmarked);
        return QWidget::focusNextPrevChild(next);
    }
    return true;
}

void CMarlTextBrowser::onAutoResize(const QSizeF &size)
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = lineWidth();
    option.midLineWidth = midLineWidth();
    // The style is polished first, so the frame metric is measured with the widget's final style
    // settings.
    ensurePolished();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // Example: a document 120.6 high with a frame of 2 gives 120 + 4 = 124; with a limit of 100,
    // the height becomes 100.
    int height = int(size.height()) + 2 * frame;
    if (d->autoResizeLimit > 0)
        height = qMin(height, d->autoResizeLimit);
    setFixedHeight(height);
}
