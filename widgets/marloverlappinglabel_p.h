#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QRect>
#include <QString>

class CMarlOverlappingLabel;

class CMarlOverlappingLabelPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlOverlappingLabelPrivate(CMarlOverlappingLabel *label);

    CMarlOverlappingLabel *q() const;

    // The spacing used for layout and painting: never so negative that two
    // lines would stand closer than the font's ascent plus descent.
    int effectiveSpacing() const;
    // The text measured: "XXXX" while the label's own text is empty.
    QString measuredText() const;
    // Flags for measuring and painting: the stored ones with word wrap.
    int textFlags() const;
    // Height of a measured block with the spacing of its further lines.
    int spacedHeight(const QRect &bounds) const;
    // Width of "x": a right-to-left label is this much wider.
    int rightToLeftExtra() const;

    int alignment = Qt::AlignLeft | Qt::TextWordWrap;
    QString text;
    int lineSpacing = 0;
};
