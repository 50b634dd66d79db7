#include "widgets/wraplabel.h"

#include <QAbstractButton>
#include <QEvent>

CWrapLabel::CWrapLabel(QWidget *parent)
    : QLabel(parent)
{
    connect(this, &QLabel::linkActivated, this, &CWrapLabel::onLinkClicked);
}

CWrapLabel::~CWrapLabel() = default;

void CWrapLabel::onLinkClicked(const QString &link)
{
    Q_UNUSED(link)
    m_linkClicked = true;
}

bool CWrapLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // The label acts first so that links react to the click.
        const bool handled = QLabel::event(event);
        if (!m_linkClicked) {
            // Plain text: the ignored event goes on to the button.
            event->ignore();
            return false;
        }
        m_linkClicked = false;
        // The press went on to the button (a link only activates on the
        // release), which therefore is down. The release stays here, so
        // let the button go up the way it does when a press ends outside
        // it: without a click.
        if (event->type() == QEvent::MouseButtonRelease) {
            if (auto *button = qobject_cast<QAbstractButton *>(parentWidget()))
                button->setDown(false);
        }
        return handled;
    }
    case QEvent::ContextMenu:
        // An ignored context-menu event is offered to the parent.
        event->ignore();
        return true;
    default:
        return QLabel::event(event);
    }
}
