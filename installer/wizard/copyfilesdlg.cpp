/*
 * Shows the splash picture at its own size while a copy runs, with an eight-frame wait animation
 * in its lower right corner. The constructor fixes the dialog's size and loads the frames.
 * showEvent starts the fade-in and the animation, and filecopyDone reverses the fade, stops the
 * animation and hides the dialog.
 */
#include "copyfilesdlg.h"

#include "style/marlcommonstyle.h"
#include "widgets/marlanimationwidget.h"
#include "widgets/windowfadeeffect.h"

#include <QPainter>
#include <QStyleOption>

namespace {
constexpr char SplashPicture[] = ":/InstallerStyle/Resources/Images/Installer/mls2_installer_splash.png";
constexpr int FrameCount = 8;
constexpr int FadeMs = 300;
// Gap between the animation and the splash's right and bottom edges; the
// splash's artwork keeps this corner free for it.
constexpr int AnimationRightMargin = 16;
constexpr int AnimationBottomMargin = 19;
// Corners of the splash that stay unscaled should the dialog ever be drawn
// larger than the picture.
constexpr int SplashBorderLeft = 40;
constexpr int SplashBorderTop = 46;
constexpr int SplashBorderRight = 40;
constexpr int SplashBorderBottom = 46;

const QString &frameFolder()
{
    static const QString folder = QStringLiteral(":/InstallerStyle/Resources/Images/WaitAnimation/");
    return folder;
}
} // namespace

CCopyFilesDlg::CCopyFilesDlg(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen)
{
    m_fadeEffect = new CWindowFadeEffect(this);

    m_splash = QPixmap(QLatin1String(SplashPicture));
    // Fixing the size to the picture keeps the painted splash at its own scale.
    setFixedSize(m_splash.size());

    for (int frame = 0; frame < FrameCount; ++frame)
        m_frames.append(QPixmap(frameFolder() + QStringLiteral("progress%1.png").arg(frame)));

    m_animation = new CMarlAnimationWidget(this, m_frames);
    const QSize frameSize = m_frames.first().size();
    // The animation is placed by the first frame's size: a frame 32 wide in a dialog 400 wide
    // starts at x = 400 - 32 - 16 = 352.
    m_animation->move(width() - frameSize.width() - AnimationRightMargin,
                      height() - frameSize.height() - AnimationBottomMargin);
}

CCopyFilesDlg::~CCopyFilesDlg() = default;

void CCopyFilesDlg::start(uint files)
{
    Q_UNUSED(files)
}

void CCopyFilesDlg::progress(uint filesCopied)
{
    Q_UNUSED(filesCopied)
}

void CCopyFilesDlg::filecopyDone()
{
    if (m_fadeEffect) {
        // The fade's time line runs backward here, the reverse of the fade-in that showEvent
        // starts.
        m_fadeEffect->setDirection(QTimeLine::Backward);
        m_fadeEffect->start(FadeMs);
    }
    if (m_animation)
        m_animation->stop();
    // Ends a modal run right away, without waiting for the fade.
    hide();
}

void CCopyFilesDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_fadeEffect) {
        m_fadeEffect->setDirection(QTimeLine::Forward);
        m_fadeEffect->start(FadeMs);
    }
    if (m_animation)
        m_animation->start();
}

void CCopyFilesDlg::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Source mode writes the splash's pixels, alpha included, instead of blending them over what
    // is already there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QStyleOption option;
    option.initFrom(this);
    CMarlCommonStyle::drawBorderPixmap(&painter, m_splash, option.rect, SplashBorderLeft, SplashBorderTop,
                                       SplashBorderRight, SplashBorderBottom);
    painter.end();
}
