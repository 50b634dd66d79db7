/*
 * Shows a column of teasers in turn, each a composed picture frame with a title and body taken
 * from a map of texts keyed by language. addPicture() and addTexts() fill two lists that share one
 * index. start() shows the next teaser and, when there are frames, runs the timer whose timeout
 * calls onFrameChange() again. Each change fades the new teaser in through fade(), which also
 * schedules a fade-out of a grabbed image of it over a white background shortly before the next
 * change.
 */
#include "teaserwidget.h"

#include "faderwidget.h"
#include "installerstyle.h"

#include "widgets/marlstylevalues.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 283;
// Every stored frame and the picture label have this size; the shadow and picture are drawn inside
// it, and anything past its edges is clipped.
constexpr QSize kFrameSize(128, 111);
// The shadow lies under the picture's lower edge; the picture stands a
// little in from the left.
constexpr QPoint kShadowOffset(0, 96);
constexpr QPoint kPictureOffset(11, 0);
constexpr int kTitleTopSpacing = 25;
constexpr int kTitleTextSpacing = 10;
constexpr int kPictureTopSpacing = 5;
// Key tried when a teaser has no text under m_languageId, before falling back to the map's lowest
// key.
constexpr int kFallbackLanguage = 2057;

// SetFixedSize makes the column keep its size hint, and with no margins or spacing the constants
// above alone set the gaps.
QVBoxLayout *fixedColumn()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    return column;
}

} // namespace

CTeaserWidget::CTeaserWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    clear();
    // Each timeout shows the next teaser; start() gives the timer its interval.
    connect(&m_timer, &QTimer::timeout, this, &CTeaserWidget::onFrameChange);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.bolded"));
    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(true);
    m_textLabel->setIndent(1);
    m_textLabel->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.smallhint"));
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setFixedSize(kFrameSize);

    QVBoxLayout *texts = fixedColumn();
    texts->addSpacing(kTitleTopSpacing);
    texts->addWidget(m_titleLabel);
    texts->addSpacing(kTitleTextSpacing);
    texts->addWidget(m_textLabel);
    texts->addStretch();
    QVBoxLayout *picture = fixedColumn();
    picture->addSpacing(kPictureTopSpacing);
    picture->addWidget(m_pictureLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
    picture->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(texts);
    layout->addLayout(picture);
}

CTeaserWidget::~CTeaserWidget() = default;

void CTeaserWidget::clear()
{
    m_timer.stop();
    m_index = 0;
    m_frames.clear();
    m_texts.clear();
}

void CTeaserWidget::setSeconds(int seconds)
{
    m_seconds = seconds;
    // start() passes the same interval again from m_seconds.
    m_timer.setInterval(seconds * 1000);
}

void CTeaserWidget::addPicture(const QPixmap &picture)
{
    QPixmap frame(kFrameSize);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    // The shadow is drawn first so the picture, drawn after it, covers any overlap.
    painter.drawPixmap(kShadowOffset, style()->standardPixmap(SP_InstallerTeaserShadow, nullptr, this));
    painter.drawPixmap(kPictureOffset, picture);
    // The painter is ended before the frame is copied into the list.
    painter.end();
    m_frames.append(frame);
}

void CTeaserWidget::addTexts(const QMap<int, QString> &texts)
{
    m_texts.append(texts);
}

QString CTeaserWidget::title() const
{
    return m_titleLabel->text();
}

QString CTeaserWidget::text() const
{
    return m_textLabel->text();
}

QPixmap CTeaserWidget::picture() const
{
    return m_pictureLabel->pixmap();
}

void CTeaserWidget::start()
{
    onFrameChange();
    // Without frames the timer stays off, so this one change is all that happens.
    if (!m_frames.isEmpty())
        m_timer.start(m_seconds * 1000);
}

void CTeaserWidget::stop()
{
    m_timer.stop();
}

void CTeaserWidget::repolishLabels()
{
    for (QLabel *label : {m_titleLabel, m_textLabel}) {
        // Unpolishing and then polishing makes the style apply itself to the label again, font
        // role property included.
        style()->unpolish(label);
        style()->polish(label);
    }
}

QSize CTeaserWidget::sizeHint() const
{
    // The width is fixed, so both hints report the current size rather than one derived from the
    // layout.
    return size();
}

QSize CTeaserWidget::minimumSizeHint() const
{
    return size();
}

void CTeaserWidget::paintEvent(QPaintEvent *)
{
    // Outside a fade-out the widget paints nothing of its own.
    if (m_blankBackground) {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
    }
}

void CTeaserWidget::onFrameChange()
{
    const int frames = int(m_frames.size());
    // Advances and wraps to the start: with three frames the index goes 0, 1, 2, 0.
    m_index = m_index == frames - 1 ? 0 : m_index + 1;
    m_titleLabel->clear();
    m_textLabel->clear();

    // Texts and frames share the index; a teaser without a texts entry shows empty labels.
    if (m_index < m_texts.size()) {
        const QMap<int, QString> texts = m_texts.at(m_index);
        if (!texts.isEmpty()) {
            // firstKey() of a QMap is its smallest key; m_languageId wins over it, and
            // kFallbackLanguage wins when m_languageId is absent.
            int key = texts.firstKey();
            if (texts.contains(m_languageId))
                key = m_languageId;
            else if (texts.contains(kFallbackLanguage))
                key = kFallbackLanguage;
            const QString text = texts.value(key);
            // "title;body": the part before the first ";" is the title.
            const QString title = text.section(QLatin1Char(';'), 0, 0);
            QString body = text;
            // Only the first "title;" is removed, so later semicolons stay: "Fast;Small; safe"
            // gives title "Fast" and body "Small; safe".
            const qsizetype at = body.indexOf(title + QLatin1Char(';'));
            if (at >= 0)
                body.remove(at, title.size() + 1);
            m_titleLabel->setText(title.trimmed());
            // An empty title, as in ";Only body", puts the body in the bold title label and leaves
            // the text label empty.
            if (m_titleLabel->text().isEmpty())
                m_titleLabel->setText(body.trimmed());
            else
                m_textLabel->setText(body.trimmed());
        }
    }
    if (m_index < frames)
        m_pictureLabel->setPixmap(m_frames.at(m_index));
    else
        m_pictureLabel->clear();
    fade(1.0, 0.0);
}

void CTeaserWidget::fade(double from, double to)
{
    m_blankBackground = false;
    // Only one fader runs at a time; the old one is disconnected first so its fadingDone cannot
    // clear the white background of a newer fade-out.
    if (m_fader) {
        disconnect(m_fader, &FaderWidget::fadingDone, this, &CTeaserWidget::fadingDone);
        m_fader->close();
    }
    if (to < from) {
        // The new teaser appears: the window colour fades away over it.
        m_fader = new FaderWidget(this);
        m_fader->start(from, to);
        // The fade-out starts one second before the next change: with 5 seconds at 4000 ms, with 1
        // second or less at once.
        QTimer::singleShot(qMax(0, m_seconds * 1000 - 1000), this, &CTeaserWidget::onFadeout);
    } else {
        // The teaser goes: a picture of it fades out over white.
        auto *fader = new FaderWidget(this, true);
        fader->resize(size());
        // grab() runs before m_blankBackground turns true, so the image holds the teaser and not
        // white.
        fader->setFadeBrush(QBrush(grab()));
        m_fader = fader;
        fader->start(1.0, 0.0);
        // paintEvent() fills white behind the fader until fadingDone() clears this flag.
        m_blankBackground = true;
        update();
    }
    connect(m_fader, &FaderWidget::fadingDone, this, &CTeaserWidget::fadingDone);
}

void CTeaserWidget::onFadeout()
{
    fade(0.0, 1.0);
}

void CTeaserWidget::fadingDone()
{
    m_blankBackground = false;
    update();
}
