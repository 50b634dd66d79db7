#pragma once

#include "widgets/marlabstractwrapbutton.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QRect>

class CWrapLabel;

class CMarlAbstractWrapButtonPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlAbstractWrapButtonPrivate(CMarlAbstractWrapButton *button)
        : CMarlWidgetPrivate(button)
    {
    }

    CMarlAbstractWrapButton *q() const { return static_cast<CMarlAbstractWrapButton *>(q_ptr); }

    // The rectangle the label should occupy: the button less the focus
    // margins and the label indent, mirrored for right to left.
    virtual QRect labelRect() const;
    virtual QRect labelGeometry() const;

    // The button's height for a width (label plus focus margins), kept until
    // the width, the text, the font or the word wrap changes.
    int labelHeightForWidth(int width);
    void invalidateLabelHeight() { cachedLabelHeight = -1; }

    int focusHMargin() const;
    int focusVMargin() const;

    CWrapLabel *label = nullptr;
    int cachedLabelHeight = -1;
    int cachedLabelWidth = -1;
};
