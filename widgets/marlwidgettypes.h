#pragma once

// Records and enumerations shared by the classes of the widget set.

#include <QString>

namespace MarlTitleBar {

// Caption button ids, emitted by the caption menu bar and the main title bar
// and acted on by the standard window. CMarlMainTitleBar::TitleBarButton
// carries the same numbers.
enum Button {
    Close = 1,
    Minimize = 2,
    Maximize = 3,
    Restore = 4,
    Move = 5,
    Size = 6
};

} // namespace MarlTitleBar

// One entry of a CMarlItemList. The application creates it and hands it to
// the list, which owns it from then on and frees it when it leaves the list
// (through the list's destructor, clear(), removeItem(), a click on its
// delete icon or the Delete key). Entries may be subclassed to carry data of
// their own; the destructor is virtual for that.
struct MarlListItem
{
    // type values
    enum Type {
        Plain = 0,
        Removable = 1,      // shows a delete icon
        Information = 2     // shows an info icon whose tooltip is the detail text
    };

    explicit MarlListItem(const QString &text = QString(), const QString &detail = QString(), int type = Plain)
        : text(text), detail(detail), type(type)
    {
    }
    virtual ~MarlListItem() = default;

    MarlListItem(const MarlListItem &) = default;
    MarlListItem &operator=(const MarlListItem &) = default;

    QString text;       // main text, painted in the text column
    QString detail;     // right-aligned secondary text, or an info entry's tooltip
    int type = Plain;   // any value but Removable and Information is a plain entry
};
