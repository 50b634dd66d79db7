#pragma once

#include "style/marlwindowsstyle.h"

#include <QMap>
#include <QPixmap>
#include <QString>

// Standard-pixmap keys of the installer's own pictures, outside the
// toolkit's and the widget set's ranges. The pages ask the application style
// for them.
inline constexpr QStyle::StandardPixmap SP_InstallerInfo = QStyle::StandardPixmap(0xe1000000);
inline constexpr QStyle::StandardPixmap SP_InstallerRepair = QStyle::StandardPixmap(0xe1000001);
inline constexpr QStyle::StandardPixmap SP_InstallerIconShadow = QStyle::StandardPixmap(0xe1000002);
inline constexpr QStyle::StandardPixmap SP_InstallerSplitter = QStyle::StandardPixmap(0xe1000003);
inline constexpr QStyle::StandardPixmap SP_InstallerUninstall = QStyle::StandardPixmap(0xe1000004);
inline constexpr QStyle::StandardPixmap SP_InstallerSuccess = QStyle::StandardPixmap(0xe1000005);
inline constexpr QStyle::StandardPixmap SP_InstallerFailure = QStyle::StandardPixmap(0xe1000006);
inline constexpr QStyle::StandardPixmap SP_InstallerTeaserShadow = QStyle::StandardPixmap(0xe1000007);

// The setup program's application style: the widget set's style with the
// installer's pictures, the grey title and menu bar of the main window and
// the main window's shape.
class CInstallerStyle : public CMarlWindowsStyle
{
    Q_OBJECT
public:
    // Resource root of the compiled-in bundle.
    static QString defaultResourceRoot() { return QStringLiteral(":/InstallerStyle/Resources/"); }

    explicit CInstallerStyle(const QString &resourceRoot);
    ~CInstallerStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    // Word-wrapped right-to-left text stays inside its rectangle (see the
    // implementation); everything else is drawn as by the widget style.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption *option = nullptr,
                           const QWidget *widget = nullptr) const override;

    // The main window's shape for a rectangle: stepped lower corners and a
    // stepped upper left corner; the upper right corner stays square.
    static QRegion mainWindowMask(const QRect &rect);

private:
    void drawGrayTitle(QPainter *painter, const QRect &rect) const;

    QMap<QString, QPixmap> m_schemes;
    QPixmap m_info;
    QPixmap m_repair;
    QPixmap m_uninstall;
    QPixmap m_success;
    QPixmap m_failure;
    QPixmap m_iconShadow;
    QPixmap m_splitter;
    QPixmap m_teaserShadow;
};
