#pragma once

#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

class QPainter;
class QStyleOptionProgressBar;

// The lower half of the widget set's style: the resource root every picture
// and font is loaded from, the role lookup every override starts with, the
// phased progress bar, the option-group buttons and the popup tool button,
// and the picture helpers shared by the style, the window shadow and the
// setup wizard.
//
// It is a proxy over the toolkit's built-in "Windows" style: whatever this
// style does not answer, that style answers.
class CMarlCommonStyle : public QProxyStyle
{
public:
    // root: resource root ending with "/", for example
    // ":/InstallerStyle/Resources/".
    explicit CMarlCommonStyle(const QString &root);
    ~CMarlCommonStyle() override;

    // The widget's role without the prefix "marl.commonuilibrary.", or an
    // empty string when the widget has none.
    static QString styleRole(const QWidget *widget);
    // The picture folder: the root followed by "Images/".
    QString imagePath() const;

    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;

    // Picture helpers; none needs a style object.

    // Paints the picture in nine parts: corners unscaled, edges stretched in
    // one direction, the centre in both.
    static void drawBorderPixmap(QPainter *painter, const QPixmap &pixmap, const QRect &target, int left, int top,
                                 int right, int bottom);
    // Mirrored left to right.
    static QPixmap mirroredPixmap(const QPixmap &pixmap);
    // Turned upside down.
    static QPixmap flippedPixmap(const QPixmap &pixmap);
    // Mirrored when the application's layout runs right to left.
    static QPixmap layoutMirroredPixmap(const QPixmap &pixmap);
    // Every mode and state of the icon, mirrored; an invalid size means
    // 32 by 32.
    static QIcon mirroredIcon(const QIcon &icon, QSize size);
    // The bottom rows of the picture turned upside down and fading out.
    static QPixmap reflectionPixmap(const QPixmap &source, int height);
    static QImage reflectionImage(const QImage &source, int height);
    static QIcon overlaidIcon(const QIcon &base, const QIcon &overlay, QSize size, QSize overlaySize,
                              QIcon::Mode mode, QIcon::State state);
    static QPixmap colorizedPixmap(const QPixmap &pixmap, Qt::GlobalColor color);
    // Removes single "&" marks and turns "&&" into "&".
    static QString stripMnemonics(const QString &text);

protected:
    // Loads a picture of the picture folder; a missing one is a null pixmap.
    QPixmap loadPicture(const QString &name) const;

    // Phased progress bar slices: sets, then left, middle, right.
    enum PhasedSet { PhasedCurrentDark, PhasedCurrentLight, PhasedPast, PhasedFuture, PhasedSetCount };
    enum PhasedSlice { SliceLeft, SliceMiddle, SliceRight, SliceCount };
    // Option-group pictures: left, middle, right, each normal then pressed.
    enum OptionGroupPicture {
        ToggleLeftNormal, ToggleLeftPressed, ToggleMiddleNormal, ToggleMiddlePressed, ToggleRightNormal,
        ToggleRightPressed, TogglePictureCount
    };

    QString m_root;
    QPixmap m_phasedSlices[PhasedSetCount][SliceCount];
    QPixmap m_optionGroupPixmaps[TogglePictureCount];
    QPixmap m_ballPixmap;

private:
    void drawOptionGroupBevel(const QStyleOption *option, QPainter *painter, const QString &role) const;
    void drawPhasedProgressBar(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawPopupToolButton(const QStyleOptionComplex *option, QPainter *painter) const;
    QSize optionGroupSize(const QString &role) const;
    QSize phasedProgressBarSize(const QStyleOption *option, const QSize &contentsSize, const QWidget *widget) const;
};
