#include "widgets/marltextbrowser.h"

#include "widgets/marlstylevalues.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QAbstractTextDocumentLayout>
#include <QStyle>
#include <QStyleOptionFrame>

class CMarlTextBrowserPrivate : public CMarlWidgetPrivate
{
public:
    using CMarlWidgetPrivate::CMarlWidgetPrivate;

    bool autoResize = false;
    QMetaObject::Connection resizing;
};

CMarlTextBrowser::CMarlTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
    , d(std::make_unique<CMarlTextBrowserPrivate>(this))
{
    viewport()->setAutoFillBackground(false);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.textedit.textfield.text"));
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
    if (enabled && !d->autoResize) {
        d->resizing = connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                              &CMarlTextBrowser::onAutoResize);
    } else if (!enabled && d->autoResize) {
        disconnect(d->resizing);
    }
    d->autoResize = enabled;
}

void CMarlTextBrowser::onAutoResize(const QSizeF &size)
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = lineWidth();
    option.midLineWidth = midLineWidth();
    ensurePolished();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    setFixedHeight(int(size.height()) + 2 * frame);
}
