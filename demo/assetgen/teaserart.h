#pragma once

// The demo suite's teaser pictures, drawn with QPainter at build time. The
// progress page sets each picture 11 pixels from the left of a 128 x 111
// frame, above a shadow strip that starts at y 96: hence 106 x 96.

#include <QImage>
#include <QStringList>

namespace teaserart {

constexpr int kWidth = 106;
constexpr int kHeight = 96;

// The pictures this tool knows.
QStringList names();
// Draws the named picture into image, laid out from the right for
// right-to-left languages (symbols that read one way only keep their
// direction); false for an unknown name.
bool paint(const QString &name, bool rightToLeft, QImage *image);

} // namespace teaserart
