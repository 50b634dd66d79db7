#pragma once

#include "style/marlcommonstyle.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>

class QLabel;
class QRegion;
class QTimerEvent;

// The widget set's application style: pictures, colours, palette and fonts
// on top of the common style. Built once with a resource root and installed
// with QApplication::setStyle, which takes it over.
//
// Construction, tables and palette live in marlwindowsstyle.cpp, the fonts
// and font roles in marlwindowsstyle_fonts.cpp, the standard pixmaps and
// icons in marlwindowsstyle_pixmaps.cpp, widget polish, the event filter and
// the busy animation in marlwindowsstyle_polish.cpp, the metrics, sizes,
// sub-element rectangles, hints and window masks in
// marlwindowsstyle_metrics.cpp.
class CMarlWindowsStyle : public CMarlCommonStyle
{
    Q_OBJECT
public:
    // Border widths of a nine-part picture.
    struct BorderWidths
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // Frame picture and gradient of one state of a gradient button.
    struct GradientButtonLook
    {
        QPixmap pixmap;
        QColor topColor;
        QColor bottomColor;
    };

    // Order of the states in the look sets.
    enum GradientState { GradientNormal, GradientPressed, GradientHover, GradientDisabled, GradientStateCount };

    explicit CMarlWindowsStyle(const QString &resourceRoot);
    ~CMarlWindowsStyle() override;

    // The screen's vertical logical DPI over 96 when either logical DPI is
    // above 96, else 1.
    static qreal dpiScaleFactor();
    // Replaces the screen's logical DPI (horizontal, vertical) that
    // dpiScaleFactor reads; an invalid size reads the screen again. The
    // offscreen platform always reports 96.
    static void setLogicalDpiOverride(const QSizeF &dpi);
    // "Corvane Standard Multiscript".
    static QString fontFamily();
    // The resource root followed by "Fonts/CorvaneStandardMS/".
    QString fontPath() const;
    // Applies a font role (four or more parts separated by ".") to the font
    // and palette; writes the role's line spacing where it has one. False,
    // with nothing changed, for an empty role or one of fewer parts.
    bool resolveFontRole(const QString &role, QPalette &palette, QFont &font, int &lineSpacing) const;

    // Colour-table entry; an invalid colour for a key the table lacks.
    QColor colorTableEntry(int key) const;
    // Nine-part border widths by picture kind (keys 0 to 11).
    BorderWidths borderWidths(int key) const;
    // Language code from the setting "Current Language", empty when absent.
    QString language() const { return m_language; }
    // 0; 1 for "ara"; 2 for "chi-hk", "chi-sc", "chi-tc", "jpn" and "tha".
    int scriptClass() const { return m_scriptClass; }

    using CMarlCommonStyle::polish;
    using CMarlCommonStyle::unpolish;
    void polish(QPalette &palette) override;
    void polish(QApplication *application) override;
    void unpolish(QApplication *application) override;
    QPalette standardPalette() const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    // Follows the Alt key, pop-up focus changes, the mouse over menus and
    // the showing and hiding of busy progress bars and widened labels.
    // Never consumes an event.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // True when the bar's range is 0 to 0, otherwise its "isBusy" property.
    static bool isBusy(const QWidget *progressBar);

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    // Drawing by role: primitives in marlwindowsstyle_primitives.cpp, controls
    // in marlwindowsstyle_controls.cpp and marlwindowsstyle_views.cpp,
    // complex controls and their rectangles in marlwindowsstyle_complex.cpp.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption *option = nullptr,
                           const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;

    // Drawing helpers of the control drawing.

    // Left and right pictures at their own widths, the middle one stretched
    // between them, all at the target's height.
    void drawHorizontalSlices(QPainter *painter, const QRect &target, const QPixmap &left, const QPixmap &middle,
                              const QPixmap &right) const;
    // The look's gradient inside the target, then its frame picture over it.
    void drawGradientLook(QPainter *painter, const QRect &target, const GradientButtonLook &look) const;
    static bool hasActiveWindow();

    // Draws a button or label text. With fade, a text wider than the
    // rectangle fades out over its last 5 to 10 pixels; with shadow, a copy
    // in the palette's shadow colour lies one pixel below it. A text role
    // other than QPalette::NoRole colours the text and loses the fade.
    virtual void drawFadingText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                bool enabled, const QString &text, bool fade, bool shadow,
                                QPalette::ColorRole textRole) const;

protected:
    // Advances the busy animation.
    void timerEvent(QTimerEvent *event) override;

    // Builds a state icon from stem + "_normal.png", "_hover.png",
    // "_pressed.png" and "_disabled.png"; records its size under the key
    // when asked to.
    QIcon loadStateIcon(const QString &stem, bool recordSize, int key);
    // Registers an icon built from stem + "_<w>x<h>.png" for each size (the
    // stem alone with no sizes) unless none of its pictures loads.
    void addMultiSizeIcon(const QString &stem, int key, const QList<QSize> &sizes);

    enum { ScrollBarStates = 4 };

    // Pictures, by the order of their names in the constructor.
    QPixmap m_scrollBarBackgrounds[2 * ScrollBarStates];
    QPixmap m_scrollBarSliders[2 * ScrollBarStates];
    QPixmap m_scrollBarButtons[4 * ScrollBarStates];
    QPixmap m_miniScrollBarSliders[2];
    QPixmap m_miniScrollBarBackgrounds[2];
    QPixmap m_titleBarIcon;
    QPixmap m_toolBar;
    QPixmap m_wizardTop;
    QPixmap m_tabViewTop;
    QPixmap m_secondaryBottom;
    QMap<QString, QPixmap> m_dialogTops;
    QPixmap m_mainFrameTop[3];
    QPixmap m_mainFrameBottom[3];
    QPixmap m_sizeGrip;
    QPixmap m_comboBox[3];
    QPixmap m_listShadow;
    GradientButtonLook m_blackLooks[GradientStateCount];
    GradientButtonLook m_whiteLooks[GradientStateCount];
    GradientButtonLook m_toolbarLooks[GradientStateCount];
    QMap<int, QIcon> m_icons;
    QMap<int, QSize> m_iconSizes;
    QMap<int, QPixmap> m_pixmaps;
    QSet<int> m_mirroredIcons;
    QPixmap m_mainFrameShadow;
    QPixmap m_menu;
    QPixmap m_menuHighlight;
    QPixmap m_menuArrows[4];
    QPixmap m_menuButtonArrows[2];
    QPixmap m_waitFrames[8];
    QPixmap m_lineEditBorders[3];
    QPixmap m_progressBar[7];
    int m_busyFrame = 0;
    QList<QWidget *> m_busyBars;
    int m_busyTimerId = 0;
    // Indicator pictures, in the order unchecked rollover, unchecked,
    // checked rollover, checked, checked disabled, disabled.
    QPixmap m_checkBox[6];
    QPixmap m_checkBoxSpecial[6];
    QPixmap m_radioButton[6];
    QPixmap m_radioButtonV2[6];
    QPixmap m_actionToolTip[4];
    QPixmap m_restoreArrow;
    QPixmap m_toolTip;
    QPixmap m_toolTipBackground;
    QPixmap m_toolTipArrows[4];
    QPixmap m_toolTipArrowed;
    int m_arrowMargin = 0;
    QPixmap m_musicProgress[2];
    QPixmap m_videoPlayer[3];
    QPixmap m_toastBackground;
    QPixmap m_paneHeader;
    QPixmap m_infoStripe;
    QPixmap m_carouselHandle;
    QPixmap m_hoverHandle;
    QPixmap m_bridgeBackground;
    QPixmap m_verticalMakkara;
    QPixmap m_textHighlightBubble;
    QPixmap m_recipientPopup;
    QPixmap m_homeBackground;
    QPixmap m_homeBackgroundHover;
    QPixmap m_tabSelected;
    QPixmap m_tabUnselected;
    QPixmap m_sliderHandle[4];
    QPixmap m_sliderGroove[4];
    QPixmap m_sliderGrooveFill;
    QPixmap m_sync[3];
    QPixmap m_smallSync[3];
    QPixmap m_downloadButton[3];
    QPixmap m_splashBackground;
    QPixmap m_splashLogo;
    bool m_altDown = false;
    bool m_mnemonicsShown = false;
    QSet<QWidget *> m_menuBars;
    QPoint m_menuMousePos;
    QMap<int, QColor> m_colorTable;
    QMap<int, BorderWidths> m_borderWidths;
    QString m_language;
    int m_scriptClass = 0;
    QString m_resourceRoot;
    QSet<QLabel *> m_rtlLabels;
    QSet<QString> m_specialButtonRoles;

private:
    // The drawing code, one group per source file; nested so that it reads
    // the pictures and tables directly.
    struct PrimitiveDrawing;
    struct ControlDrawing;
    struct ViewDrawing;
    struct ComplexDrawing;

    void loadPictures();
    void buildGradientLooks();
    void registerStandardPixmaps();
    void fillBorderWidths();
    void fillColorTable();
    void readLanguage();
    // Sets the palette entries of the widget set on a palette.
    void applyPalette(QPalette &palette) const;
    int applicationFontSize() const;

    // Polish helpers (marlwindowsstyle_polish.cpp).
    struct ShadowRequest;
    void polishRoleless(QWidget *widget, ShadowRequest &shadow);
    void polishRole(QWidget *widget, const QString &role, ShadowRequest &shadow);
    void applyFontRole(QWidget *widget, QFont &font);
    // Drops a destroyed widget from every list of widgets the style keeps.
    void forgetWidget(QObject *object);
    void watchDestruction(QWidget *widget);
    void busyBarShown(QWidget *bar);
    void busyBarHidden(QWidget *bar);

    // Metric helpers (marlwindowsstyle_metrics.cpp).
    int scaled(int value) const;
    int arrowOffset(const QStyleOption *option) const;
    QSize buttonSize(const QString &role, const QStyleOption *option, const QSize &contentsSize,
                     const QWidget *widget, ContentsType type) const;
    QRect indicatorRect(SubElement element, const QString &role, const QStyleOption *option) const;
    QRect buttonContentsRect(SubElement element, const QStyleOption *option, const QWidget *widget) const;
    QRect lineEditContentsRect(const QStyleOption *option, const QWidget *widget) const;
    // The window-frame mask of a role for a rectangle; false for a role no
    // mask rule names.
    bool windowFrameMask(const QString &role, const QRect &rect, QRegion &region) const;
    static QRegion menuMask(const QRect &rect);
};
