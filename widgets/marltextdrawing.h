#pragma once

// Free helpers of the widget set for fonts and text: the font and palette of
// a font role, HTML wrappers for rich labels, and a text painter with
// adjustable line spacing.

#include <QFont>
#include <QPalette>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// Fills font and palette with those of the font role, as the current style
// resolves it (SH_MarlFontForRole). The widget's font and palette are the
// starting point (the application's when widget is null), and its style is
// asked (the application style when null). A style that does not know the
// role leaves the starting point unchanged.
void fontForRole(QFont &font, QPalette &palette, const QString &role, QWidget *widget = nullptr);

// "<html><body>text</body></html>".
QString htmlDocument(const QString &text);

// The text wrapped in a font element with the colour, family, point size and
// weight of the font role. The text is inserted as it stands.
QString htmlFontText(const QString &role, const QString &text);

// Draws wrapped text with lineSpacing extra pixels between two lines (a
// negative spacing pulls the lines together); a single line ignores it.
// flags: Qt::AlignmentFlag values (the low 8 bits are used, mirrored for a
// right-to-left painter) and Qt::TextWordWrap, which wraps at word
// boundaries; without it lines break anywhere. Nothing is drawn for an
// invalid rectangle.
void drawSpacedText(QPainter *painter, const QRect &rect, int flags, const QString &text, int lineSpacing);
