#pragma once

// Records and enumerations shared by the classes of the widget set.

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
