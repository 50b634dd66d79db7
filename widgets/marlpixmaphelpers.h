#pragma once

// Free picture helpers of the widget set: the nine-part border painter that
// the widget set and its style share, and operations that return new
// pictures (flatten, focus frame, mirror, flip, crop, soften corners,
// reflect, shrink to a byte budget). None changes its arguments.

#include <QByteArray>
#include <QImage>
#include <QPalette>
#include <QPixmap>

class QPainter;
class QPointF;
class QRect;

// Paints the picture stretched into target in nine parts: the corners
// unscaled, the edges stretched in one direction, the centre in both.
// borders carries the border widths in its left, top, right and bottom
// fields (QRect(QPoint(left, top), QPoint(right, bottom))). A part whose
// target has no positive width and height is skipped; a null painter draws
// nothing. Smooth pixmap transformation stays switched on afterwards.
void drawBorderPixmap(QPainter *painter, const QPixmap &pixmap, const QRect &target, const QRect &borders);

// A copy drawn over an opaque white background.
QImage flattenOnWhite(const QImage &image);
QPixmap flattenOnWhite(const QPixmap &pixmap);

// A frame of two pixels in the palette's highlight colour along the inside
// of rect.
void drawFocusFrame(QPainter *painter, const QRect &rect, const QPalette &palette, QPalette::ColorGroup group);
// A copy with the focus frame drawn along its edges; null stays null.
QImage withFocusFrame(const QImage &image, const QPalette &palette, QPalette::ColorGroup group);
QPixmap withFocusFrame(const QPixmap &pixmap, const QPalette &palette, QPalette::ColorGroup group);

// Mirrored left to right.
QPixmap mirroredHorizontally(const QPixmap &pixmap);
// Turned upside down.
QPixmap flippedVertically(const QPixmap &pixmap);

// The largest centred part whose width divided by its height is ratio; a
// null picture or a ratio of 0 or less gives a null picture.
QPixmap croppedToAspectRatio(const QPixmap &pixmap, double ratio);
// Scaled to width (smooth), then its vertically centred band of at most
// height rows.
QPixmap scaledToWidthCropped(const QPixmap &pixmap, int width, int height);

// The four corner pixels cleared and the eight next to them at half their
// opacity.
QPixmap softenedCorners(QPixmap pixmap);

// The mirror image of the picture's bottom height rows (all of them when the
// picture is lower), fading from 150/255 of their opacity at the top (the
// picture's last row) to nothing at the bottom. Null for a null picture or a
// height below 1.
QPixmap reflection(const QPixmap &pixmap, int height);
QImage reflection(const QImage &image, int height);
// The fade of a reflection: keeps 150/255 of the opacity painted in the area
// at from, falling to nothing at to.
void fadeReflection(QPainter &painter, const QRect &area, const QPointF &from, const QPointF &to);

// Empties bytes and writes the image into them in the given format with the
// default quality; false (and bytes empty) when the image cannot be written
// in that format.
bool encodeImage(const QImage &image, const char *format, QByteArray &bytes);

// The image, scaled down as far as needed for its encoding in format to take
// at most maximumBytes; the image itself when it fits already. A null image
// when no size fits: a budget of 0 or less, an image that cannot be encoded
// in that format, or one that would have to shrink to nothing.
QImage shrinkImageToSize(const QImage &image, const char *format, int maximumBytes);
