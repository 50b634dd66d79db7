#pragma once

// Drag-and-drop feedback of the widget set: the number bubble and the
// cursors of a drag, from the pictures of the application style.

#include <QPixmap>

class QDrag;

// The style's bubble picture (translucent or opaque) stretched to fit the
// number, which is drawn centred on it in the font of the role
// "common.mainframe.bubble.number", made small enough for the bubble. Null
// when the style has no bubble picture.
QPixmap dragBubble(int number, bool translucent);

// Gives the drag the widget set's cursor with a copy, move or not-allowed
// mark for its actions. A null drag is left alone.
void setDragCursors(QDrag *drag);
