/*
 * Tests the arrow tooltip and the rich tooltip built on it, using a window whose scroll area holds
 * the anchor widget. init builds a fresh window with the anchor before each test, and cleanup
 * destroys it and waits until no top-level widget is left, so every test starts from the same
 * layout. expectedGeometry works out on its own where a tip of a given size belongs for a point,
 * and the geometry tests compare it with tipGeometry and with the shown window. The metrics test
 * style installed in initTestCase supplies the arrow offsets and margins. It also records the last
 * arrow alignment and orientation it drew, which the tests read back after a grab.
 */
#include "widgets/marlarrowtooltip.h"
#include "widgets/marlcheckbox.h"
#include "widgets/marlrichtooltip.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlstylevalues.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;

// The rectangle the arrow tooltip takes for point: centred on it, placed by
// the arrow edge and shifted by the style's offset.
QRect expectedGeometry(const QSize &size, const QPoint &point, Qt::Orientation orientation, Qt::Alignment alignment)
{
    // The rect is centred on the point first, so the axis that is not set below stays centred and
    // only gets the offset.
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(point);
    if (orientation == Qt::Vertical) {
        // The offset comes from the flag along the arrow's edge and is 0 when neither left nor
        // right is set, which keeps the tip centred.
        const int offset = alignment.testFlag(Qt::AlignLeft)    ? Style::ArrowOffsetLeft
                           : alignment.testFlag(Qt::AlignRight) ? Style::ArrowOffsetRight
                                                                : 0;
        // With the arrow at the bottom, the bottom edge lies ArrowMarginVertical below the point;
        // otherwise the top edge sits exactly on the point.
        if (alignment.testFlag(Qt::AlignBottom)) {
            rect.moveBottom(point.y() + Style::ArrowMarginVertical);
        } else {
            rect.moveTop(point.y());
        }
        // Example: a 100x30 tip at (400, 300) with AlignLeft|AlignTop gets its centre x at 400 and
        // its top at 300, then moves right by ArrowOffsetLeft.
        rect.translate(offset, 0);
    } else {
        // In horizontal orientation top pairs with ArrowOffsetLeft and bottom with
        // ArrowOffsetRight, and the offset is applied vertically.
        const int offset = alignment.testFlag(Qt::AlignTop)      ? Style::ArrowOffsetLeft
                           : alignment.testFlag(Qt::AlignBottom) ? Style::ArrowOffsetRight
                                                                 : 0;
        // An arrow on the left puts the left edge ArrowMarginHorizontal left of the point;
        // otherwise the right edge lies that far right of it.
        if (alignment.testFlag(Qt::AlignLeft)) {
            rect.moveLeft(point.x() - Style::ArrowMarginHorizontal);
        } else {
            rect.moveRight(point.x() + Style::ArrowMarginHorizontal);
        }
        // The offset is subtracted here, so a positive offset lifts the tip.
        rect.translate(0, -offset);
    }
    return rect;
}

} // namespace

// Qt Test runs initTestCase once and runs init and cleanup around every test slot; each _data slot
// feeds rows to the test of the same name.
class tst_MarlArrowToolTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void contentWidgetReplacesTextAndPicture();
    void removedContentWidgetIsHidden();
    void geometry_data();
    void geometry();
    void showTipAtPointsAtTheAnchor();
    void flipsAtTheScreenEdge_data();
    void flipsAtTheScreenEdge();
    void followsTheAnchorsWindow();
    void hidesWhileScrolledOutOfSight();
    void childOfTheAnchorDoesNotCoverIt();
    void tipHiddenByItsCallerStaysHidden_data();
    void tipHiddenByItsCallerStaysHidden();
    void halfTransparentWhileBlocked();
    void fadesInAndOut();
    void plainShowAfterHideIsOpaque_data();
    void plainShowAfterHideIsOpaque();

    void richTipParts();
    void richTipLink();
    void richTipCloseButton_data();
    void richTipCloseButton();

private:
    // A window with a scroll area whose content holds the anchor, 50 pixels
    // below the content's top.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the widget tree, so this pointer and m_anchor are valid only
    // between init and cleanup.
    QScrollArea *m_area = nullptr;
    QWidget *m_anchor = nullptr;
};

void tst_MarlArrowToolTip::initTestCase()
{
    // Installed before any widget exists, so every tip in every test is drawn and measured by the
    // test style.
    QApplication::setStyle(new Style);
}

void tst_MarlArrowToolTip::init()
{
    // Window at (100, 100), 300x200, with the scroll area filling it. The content is 1000 high,
    // taller than the viewport, so it can scroll. The anchor sits at y 50 and is 40 high.
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(100, 100, 300, 200);
    m_area = new QScrollArea(m_window.get());
    m_area->setGeometry(0, 0, 300, 200);
    auto *content = new QWidget;
    content->resize(280, 1000);
    m_anchor = new QWidget(content);
    m_anchor->setGeometry(20, 50, 100, 40);
    m_area->setWidget(content);
    m_window->show();
    // Waiting for exposure makes mapToGlobal and the visibility checks refer to a real, shown
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_MarlArrowToolTip::cleanup()
{
    m_window.reset();
    // Retries until no top-level is left, so a window that a test left behind fails here.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlArrowToolTip::construction()
{
    CMarlArrowToolTip tip(m_anchor);
    QVERIFY(tip.isWindow());
    QVERIFY(tip.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(tip.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.tooltip.textfield"));
    QCOMPARE(tip.arrowAlignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(tip.orientation(), Qt::Vertical);

    const auto labels = tip.findChildren<QLabel *>();
    // One label shows the text and the other the picture; with text and a null pixmap, exactly one
    // of them is shown.
    QCOMPARE(labels.size(), 2);
    tip.setText(QStringLiteral("Some help"));
    tip.setPixmap(QPixmap());
    int shown = 0;
    for (const QLabel *label : labels) {
        shown += label->isVisibleTo(&tip) ? 1 : 0;
    }
    QCOMPARE(shown, 1);
    tip.setPixmap(Style::filled(QSize(10, 10), 0xff00ff00));
    tip.setText(QString());
    for (const QLabel *label : labels) {
        // With a pixmap and empty text, only the label holding a pixmap is visible.
        QCOMPARE(label->isVisibleTo(&tip), !label->pixmap().isNull());
    }
}

void tst_MarlArrowToolTip::contentWidgetReplacesTextAndPicture()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Text"));
    auto *content = new QLabel(QStringLiteral("Content"));
    // The tip takes the widget as its child and hides both of its own labels.
    tip.setContentWidget(content);
    QCOMPARE(tip.contentWidget(), content);
    QCOMPARE(content->parentWidget(), &tip);
    for (const QLabel *label : tip.findChildren<QLabel *>()) {
        QCOMPARE(label->isVisibleTo(&tip), label == content);
    }

    // Removing it brings back only the label that has something to show;
    // the content widget is kept.
    tip.setContentWidget(nullptr);
    QVERIFY(!tip.contentWidget());
    // Removal takes the widget out of the layout but keeps it as the tip's child rather than
    // deleting it.
    QCOMPARE(content->parentWidget(), &tip);
    QCOMPARE(tip.layout()->indexOf(content), -1);
    int shownLabels = 0;
    for (const QLabel *label : tip.findChildren<QLabel *>()) {
        if (label != content && label->isVisibleTo(&tip)) {
            ++shownLabels;
            QCOMPARE(label->text(), QStringLiteral("Text"));
        }
    }
    QCOMPARE(shownLabels, 1);
}

// Taken out of the layout, the content widget must not stay on top of the
// text that comes back.
void tst_MarlArrowToolTip::removedContentWidgetIsHidden()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Text"));
    auto *content = new QLabel(QStringLiteral("Content"));
    tip.setContentWidget(content);
    // Shown first so the widget is really visible, which makes the later check that removal hides
    // it meaningful.
    tip.showTipAt(QPoint(50, 40), false);
    QVERIFY(content->isVisible());

    tip.setContentWidget(nullptr);
    QVERIFY(!content->isVisible());
    QVERIFY(!content->isVisibleTo(&tip));
    // Not deleted: it stays the tip's child.
    QCOMPARE(content->parentWidget(), &tip);
    const auto labels = tip.findChildren<QLabel *>();
    const auto text = std::find_if(labels.cbegin(), labels.cend(),
                                   [](const QLabel *label) { return label->text() == QLatin1String("Text"); });
    QVERIFY(text != labels.cend());
    QVERIFY((*text)->isVisible());
}

// Four rows cover both orientations, with the arrow on each side of each.
void tst_MarlArrowToolTip::geometry_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<Qt::Alignment>("alignment");

    QTest::newRow("arrow at the top, left") << Qt::Vertical << (Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("arrow at the bottom, right") << Qt::Vertical << (Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("arrow at the left, top") << Qt::Horizontal << (Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("arrow at the right, bottom") << Qt::Horizontal << (Qt::AlignRight | Qt::AlignBottom);
}

void tst_MarlArrowToolTip::geometry()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(Qt::Alignment, alignment);

    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Pointing somewhere"));
    tip.setOrientation(orientation);
    tip.setArrowAlignment(alignment);
    // adjustSize gives the tip its final size, so expectedGeometry and tipGeometry work from the
    // same size.
    tip.adjustSize();
    const QPoint point(400, 300);
    const QRect expected = expectedGeometry(tip.size(), point, orientation, alignment);
    // tipGeometry depends only on the point and the tip's settings; this point is far from the
    // anchor and still matches.
    QCOMPARE(tip.tipGeometry(point), expected);

    // The default placement: the top edge exactly at the point, shifted
    // right by the offset from the centred position.
    if (orientation == Qt::Vertical && alignment.testFlag(Qt::AlignTop)) {
        QCOMPARE(expected.top(), point.y());
        QCOMPARE(expected.center().x(), point.x() + Style::ArrowOffsetLeft);
    }

    // Shown, the window takes that place and the style draws the arrow as
    // asked.
    tip.showTip(point, false);
    // showTip takes a global point directly, unlike showTipAt, which maps a point relative to the
    // anchor.
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.geometry(), expected);
    // Rendering runs the style's arrow drawing, which is what fills lastArrowAlignment and
    // lastArrowOrientation.
    tip.grab();
    auto *style = static_cast<const Style *>(tip.style());
    // Stored as the visual alignment: left and right are absolute.
    QCOMPARE(style->lastArrowAlignment, QStyle::visualAlignment(Qt::LeftToRight, alignment));
    QVERIFY(style->lastArrowAlignment.testFlag(Qt::AlignAbsolute));
    QCOMPARE(style->lastArrowOrientation, orientation);
}

void tst_MarlArrowToolTip::showTipAtPointsAtTheAnchor()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Anchored"));
    // In anchor coordinates: the anchor is 100x40, so (50, 40) is the middle of its bottom edge,
    // one pixel below it.
    const QPoint target(50, 40);
    tip.showTipAt(target, false);
    QCOMPARE(tip.targetPosition(), target);
    QCOMPARE(tip.geometry(), tip.tipGeometry(m_anchor->mapToGlobal(target)));
    QVERIFY(tip.isVisible());

    // Without an anchor there is nothing to point at.
    CMarlArrowToolTip loose;
    loose.showTipAt(QPoint(10, 10), false);
    QVERIFY(!loose.isVisible());

    // A hidden anchor keeps its tip hidden.
    m_anchor->hide();
    tip.hide();
    tip.showTipAt(target, false);
    QVERIFY(!tip.isVisible());
}

void tst_MarlArrowToolTip::flipsAtTheScreenEdge_data()
{
    QTest::addColumn<int>("edge");   // 1 right, -1 left
    QTest::addColumn<Qt::Alignment>("requested");
    QTest::addColumn<Qt::Alignment>("used");

    // Near the right edge a left arrow flips to the right, and near the left edge a right arrow
    // flips to the left. With room enough, the requested alignment stays but comes back with
    // AlignAbsolute added.
    QTest::newRow("right edge") << 1 << (Qt::AlignLeft | Qt::AlignTop) << (Qt::AlignRight | Qt::AlignTop);
    QTest::newRow("left edge") << -1 << (Qt::AlignRight | Qt::AlignTop) << (Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("room enough") << 0 << (Qt::AlignLeft | Qt::AlignTop)
                                 << (Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
}

void tst_MarlArrowToolTip::flipsAtTheScreenEdge()
{
    QFETCH(int, edge);
    QFETCH(Qt::Alignment, requested);
    QFETCH(Qt::Alignment, used);

    // No anchor here, so the tip is placed only by the point and the screen.
    CMarlArrowToolTip tip;
    tip.setText(QStringLiteral("A tip without an anchor near the edge"));
    tip.setArrowAlignment(requested);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Five pixels inside a screen edge leaves too little room on that side, and the test expects
    // that to force the flip.
    const QPoint point = edge > 0 ? QPoint(screen.right() - 5, 300)
                         : edge < 0 ? QPoint(screen.left() + 5, 300)
                                    : screen.center();
    tip.showTip(point, false);
    QCOMPARE(tip.arrowAlignment(), used);
    // The geometry follows the alignment actually used, not the one requested.
    QCOMPARE(tip.geometry(), expectedGeometry(tip.size(), point, Qt::Vertical, used));
}

void tst_MarlArrowToolTip::followsTheAnchorsWindow()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Follows"));
    tip.showTipAt(QPoint(50, 40), false);
    const QPoint start = tip.pos();
    // Moving the anchor's window by (30, 10) should move the tip by the same amount.
    m_window->move(m_window->pos() + QPoint(30, 10));
    QTRY_COMPARE(tip.pos(), start + QPoint(30, 10));
    QVERIFY(tip.isVisible());

    // Hidden, it no longer filters the window; shown again it does.
    tip.hide();
    // A second showTipAt after hide must start following the window again.
    tip.showTipAt(QPoint(50, 40), false);
    const QPoint again = tip.pos();
    m_window->move(m_window->pos() + QPoint(-20, 5));
    QTRY_COMPARE(tip.pos(), again + QPoint(-20, 5));
}

void tst_MarlArrowToolTip::hidesWhileScrolledOutOfSight()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Scrolls"));
    tip.showTipAt(QPoint(50, 40), false);
    QVERIFY(tip.isVisible());
    const QPoint start = tip.pos();

    // A small scroll keeps the anchor in sight and moves the tip along.
    m_area->verticalScrollBar()->setValue(20);
    QTRY_COMPARE(tip.pos(), start - QPoint(0, 20));
    QVERIFY(tip.isVisible());

    // At 400 the anchor's top is at -350, out of the viewport. The tip hides but keeps tracking
    // the position.
    m_area->verticalScrollBar()->setValue(400);
    QTRY_VERIFY(!tip.isVisible());
    QCOMPARE(tip.pos(), start - QPoint(0, 400));

    // Scrolling back shows it again at its first place and fully opaque.
    m_area->verticalScrollBar()->setValue(0);
    QTRY_VERIFY(tip.isVisible());
    QCOMPARE(tip.pos(), start);
    QCOMPARE(tip.windowOpacity(), 1.0);
}

void tst_MarlArrowToolTip::childOfTheAnchorDoesNotCoverIt()
{
    // A child filling the anchor is what the mouse finds at its centre.
    auto *child = new QLabel(QStringLiteral("Inside the anchor"), m_anchor);
    // The child covers the whole anchor, so any hit test at the anchor's centre finds the child,
    // not the anchor.
    child->setGeometry(m_anchor->rect());
    child->show();
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Still in sight"));
    tip.showTipAt(QPoint(50, 40), false);
    const QPoint centre = m_anchor->mapToGlobal(m_anchor->rect().center());

    m_area->verticalScrollBar()->setValue(10);
    // Confirms the child is what lies under the anchor's centre. The tip must still count the
    // anchor as in sight and stay shown.
    QTRY_COMPARE(QApplication::widgetAt(centre - QPoint(0, 10)), child);
    // The tip's top follows the anchor's bottom edge, local y 40, in global coordinates after the
    // scroll.
    QTRY_COMPARE(tip.pos().y(), m_anchor->mapToGlobal(QPoint(0, 40)).y());
    QVERIFY(tip.isVisible());
}

void tst_MarlArrowToolTip::tipHiddenByItsCallerStaysHidden_data()
{
    QTest::addColumn<bool>("hideWhileCovered");

    // The caller's hide comes either before the anchor scrolls out or while it is already out of
    // sight.
    QTest::newRow("hidden before scrolling") << false;
    QTest::newRow("hidden while scrolled out") << true;
}

void tst_MarlArrowToolTip::tipHiddenByItsCallerStaysHidden()
{
    QFETCH(bool, hideWhileCovered);

    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Dismissed"));
    tip.showTipAt(QPoint(50, 40), false);
    if (!hideWhileCovered) {
        tip.hide();
    }
    m_area->verticalScrollBar()->setValue(400);
    // Waiting for the tip to follow the scroll proves the tracking ran before visibility is
    // checked.
    QTRY_COMPARE(tip.pos().y(), m_anchor->mapToGlobal(QPoint(0, 40)).y());
    QVERIFY(!tip.isVisible());
    if (hideWhileCovered) {
        tip.hide();
    }
    m_area->verticalScrollBar()->setValue(0);
    // After scrolling back the tip still tracks the position, but a hide by the caller keeps it
    // from coming back.
    QTRY_COMPARE(tip.pos().y(), m_anchor->mapToGlobal(QPoint(0, 40)).y());
    QVERIFY(!tip.isVisible());
}

void tst_MarlArrowToolTip::halfTransparentWhileBlocked()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Blocked"));
    tip.showTipAt(QPoint(50, 40), false);
    QCOMPARE(tip.windowOpacity(), 1.0);

    // A modal dialog on the anchor's window blocks input to it.
    auto *dialog = new QDialog(m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    // The toolkit keeps window opacities in steps of 1/255.
    QTRY_COMPARE(qRound(tip.windowOpacity() * 255), 127);
    // WA_DeleteOnClose deletes the dialog on close, which lifts the block, and the tip goes back
    // to full opacity.
    dialog->close();
    QTRY_COMPARE(tip.windowOpacity(), 1.0);
}

void tst_MarlArrowToolTip::fadesInAndOut()
{
    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Fading"));
    // Passing true animates: right after the call the tip is visible but not yet opaque.
    tip.showTipAt(QPoint(50, 40), true);
    QVERIFY(tip.isVisible());
    QVERIFY(tip.windowOpacity() < 1.0);
    QTRY_COMPARE(tip.windowOpacity(), 1.0);
    QCOMPARE(tip.geometry(), tip.tipGeometry(m_anchor->mapToGlobal(QPoint(50, 40))));

    // fadeOut animates to transparent and ends with the tip hidden.
    tip.fadeOut();
    QTRY_VERIFY(!tip.isVisible());

    // A second animated show of a shown tip starts again from transparent.
    tip.showTipAt(QPoint(50, 40), false);
    tip.showTipAt(QPoint(60, 40), true);
    QVERIFY(tip.isVisible());
    QVERIFY(tip.windowOpacity() < 1.0);
    QTRY_COMPARE(tip.windowOpacity(), 1.0);
    // The second call also moves the target to the new point.
    QCOMPARE(tip.targetPosition(), QPoint(60, 40));
}

void tst_MarlArrowToolTip::plainShowAfterHideIsOpaque_data()
{
    QTest::addColumn<bool>("fadedOut");

    QTest::newRow("hidden") << false;
    QTest::newRow("faded out") << true;
}

// Hiding leaves the window transparent for the next fade in; a plain show()
// must not bring back an invisible window that still takes the clicks.
void tst_MarlArrowToolTip::plainShowAfterHideIsOpaque()
{
    QFETCH(bool, fadedOut);

    CMarlArrowToolTip tip(m_anchor);
    tip.setText(QStringLiteral("Shown again"));
    tip.showTipAt(QPoint(50, 40), false);
    QCOMPARE(tip.windowOpacity(), 1.0);
    if (fadedOut) {
        tip.fadeOut();
        QTRY_VERIFY(!tip.isVisible());
    } else {
        tip.hide();
        // A plain hide drops the opacity to 0, ready for a later fade in.
        QCOMPARE(tip.windowOpacity(), 0.0);
    }
    // Shows with QWidget::show, bypassing showTipAt.
    tip.show();
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.windowOpacity(), 1.0);

    // A fade in still starts from transparent.
    tip.hide();
    tip.showTipAt(QPoint(50, 40), true);
    QVERIFY(tip.isVisible());
    QVERIFY(tip.windowOpacity() < 1.0);
    QTRY_COMPARE(tip.windowOpacity(), 1.0);
}

void tst_MarlArrowToolTip::richTipParts()
{
    CMarlRichToolTip plain(m_anchor);
    QVERIFY(plain.windowFlags().testFlag(Qt::Tool));
    // The rich tip has a fixed minimum width, and its content panel a maximum width.
    QCOMPARE(plain.minimumWidth(), 100);
    auto *panel = plain.contentWidget();
    QVERIFY(panel);
    QCOMPARE(panel->maximumWidth(), 200);
    // The help link is found by its object name.
    auto *link = plain.findChild<CMarlSecondaryButton *>(QStringLiteral("MarlRichTooltip_HelpLink"));
    QVERIFY(link);
    QCOMPARE(link->buttonType(), CMarlSecondaryButton::TextLink);
    // Without the second constructor argument, the check box stays hidden.
    QVERIFY(!plain.findChild<CMarlCheckBox *>()->isVisibleTo(&plain));

    plain.setInfoText(QStringLiteral("Information"));
    QLabel *header = nullptr;
    QLabel *info = nullptr;
    // The header and info labels are told apart by their font role among the panel's direct
    // children.
    for (QLabel *label : panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString role = label->property(MarlFontRoleProperty).toString();
        if (role == QLatin1String("widgetlibrary.richtooltip.header.label")) {
            header = label;
        } else if (role == QLatin1String("widgetlibrary.richtooltip.info.label")) {
            info = label;
        }
    }
    QVERIFY(header && info);
    QCOMPARE(info->text(), QStringLiteral("Information"));
    QCOMPARE(info->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // No header text, no header; no link text, no link.
    QVERIFY(!header->isVisibleTo(&plain));
    QVERIFY(!link->isVisibleTo(&plain));
    plain.setHeaderText(QStringLiteral("Header"));
    plain.setLinkText(QStringLiteral("Learn more"));
    QVERIFY(header->isVisibleTo(&plain));
    QVERIFY(link->isVisibleTo(&plain));
    plain.setHeaderText(QString());
    QVERIFY(!header->isVisibleTo(&plain));

    // The second argument true makes the check box visible.
    CMarlRichToolTip checked(m_anchor, true);
    auto *box = checked.findChild<CMarlCheckBox *>();
    QVERIFY(box->isVisibleTo(&checked));
    QCOMPARE(box->property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.richtooltip.checkbox.label"));
    checked.setCheckBoxText(QStringLiteral("Do not show again"));
    QCOMPARE(box->text(), QStringLiteral("Do not show again"));
    // isChecked mirrors the check box's state.
    QVERIFY(!checked.isChecked());
    box->setChecked(true);
    QVERIFY(checked.isChecked());
}

void tst_MarlArrowToolTip::richTipLink()
{
    CMarlRichToolTip tip(m_anchor);
    tip.setLinkText(QStringLiteral("Help"));
    tip.setLink(QStringLiteral("help://topic"));
    tip.showTipAt(QPoint(50, 40), false);
    // The spy starts after the show, so only the click below is counted.
    QSignalSpy activated(&tip, &CMarlRichToolTip::linkActivated);
    auto *link = tip.findChild<CMarlSecondaryButton *>(QStringLiteral("MarlRichTooltip_HelpLink"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(activated.count(), 1);
    // The signal carries the link target set by setLink, not the link text.
    QCOMPARE(activated.first().first().toString(), QStringLiteral("help://topic"));
}

void tst_MarlArrowToolTip::richTipCloseButton_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");

    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void tst_MarlArrowToolTip::richTipCloseButton()
{
    QFETCH(Qt::LayoutDirection, direction);

    CMarlRichToolTip tip(m_anchor);
    tip.setLayoutDirection(direction);
    tip.setInfoText(QStringLiteral("Closable"));
    tip.showTipAt(QPoint(50, 40), false);
    QToolButton *close = nullptr;
    // The close button is recognised by its style role among the tip's direct children.
    for (QToolButton *button : tip.findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->property(MarlStyleRoleProperty).toString()
            == QLatin1String("marl.commonuilibrary.toolbutton.icononly")) {
            close = button;
        }
    }
    QVERIFY(close);
    // The close button is exactly as large as its icon.
    QCOMPARE(close->size(), close->iconSize());

    // Centred on the panel's top-right corner moved by (3, -3), mirrored in
    // a right-to-left layout.
    QRect expected(QPoint(0, 0), close->size());
    expected.moveCenter(tip.contentWidget()->geometry().topRight() + QPoint(3, -3));
    // visualRect mirrors the expected rect within the tip for right-to-left, putting the button at
    // the panel's top-left corner.
    QCOMPARE(close->geometry(), QStyle::visualRect(direction, tip.rect(), expected));

    QTest::mouseClick(close, Qt::LeftButton);
    // Clicking the close button hides the tip.
    QVERIFY(!tip.isVisible());
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_MarlArrowToolTip)
#include "tst_marlarrowtooltip.moc"
