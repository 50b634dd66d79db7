/*
 * Keeps the splitter's style role in the private object, starting from a fixed default, and makes
 * every handle a CMarlSplitterHandle in the splitter's current orientation.
 */
#include "widgets/marlsplitter.h"

#include "widgets/marlsplitter_p.h"
#include "widgets/marlsplitterhandle.h"

CMarlSplitterPrivate::CMarlSplitterPrivate(CMarlSplitter *splitter)
    : CMarlWidgetPrivate(splitter)
    , styleRole(QStringLiteral("marl.commonuilibrary.splitter"))
{
}

CMarlSplitter::CMarlSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
    , d(std::make_unique<CMarlSplitterPrivate>(this))
{
}

CMarlSplitter::~CMarlSplitter()
{
    d.reset();
}

QString CMarlSplitter::styleRole() const
{
    // After the destructor has reset d, this yields an empty string instead of dereferencing null.
    return d ? d->styleRole : QString();
}

void CMarlSplitter::setStyleRole(const QString &role)
{
    d->styleRole = role;
}

QSplitterHandle *CMarlSplitter::createHandle()
{
    return new CMarlSplitterHandle(orientation(), this);
}
