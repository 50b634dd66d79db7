/*
 * Checks the phased progress bar and the busy progress bar through a proxy of the Fusion style
 * that records what each bar hands the style when it paints. The same proxy adds a fixed label
 * height to the size of any bar whose text is shown and not empty. initTestCase installs the proxy
 * once. paint() clears the last record, grabs the widget and returns what drawControl saw. The
 * phased tests cover how phase texts are stored, size hints built from the widest phase text,
 * measuring again after a font change, and height that grows once the value gives text. The busy
 * tests cover timeout values, the quiet timer and the busy flag that reaches the style.
 */
#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

namespace {

// What a bar handed to the style when it was last painted.
struct Painted
{
    // Copied from the standard progress bar option for every CE_ProgressBar draw.
    int minimum = 0;
    int maximum = 0;
    int progress = 0;
    bool textVisible = false;
    // Set only when the option was the bar's own record.
    std::optional<bool> busy;
    // dark and phaseTexts are filled only from the phased bar's record, so an empty dark tells
    // that record apart from a plain option.
    std::optional<bool> dark;
    QMap<int, QString> phaseTexts;
};

// Proxies a real Fusion style, so bars still draw normally while they are recorded.
class RecordingStyle : public QProxyStyle
{
public:
    // Room a bar gets for its labels while its text is shown, as the
    // widget style gives it.
    static constexpr int LabelRoom = 20;

    RecordingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    // Records only CE_ProgressBar. Each marlstyleoption_cast checks for one of the two record
    // types: the plain record gives busy, the phased one gives dark and the texts. Every element
    // is still passed on to the base style.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ProgressBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option)) {
                Painted painted;
                painted.minimum = bar->minimum;
                painted.maximum = bar->maximum;
                painted.progress = bar->progress;
                painted.textVisible = bar->textVisible;
                if (const auto *plain = marlstyleoption_cast<CMarlStyleOptionProgressBar>(option))
                    painted.busy = plain->busy;
                if (const auto *phased = marlstyleoption_cast<CMarlStyleOptionPhasedProgressBar>(option)) {
                    painted.dark = phased->dark;
                    painted.phaseTexts = phased->phaseTexts;
                }
                // last is mutable because drawControl is const.
                last = painted;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
        // No room is added while the text is empty, which labelRoomFollowsTheValue relies on
        // before any value is set.
        if (type == CT_ProgressBar && bar && bar->textVisible && !bar->text.isEmpty())
            result.rheight() += LabelRoom;
        return result;
    }

    // Cleared by paint() before each grab; it stays empty if no progress bar element was drawn.
    mutable std::optional<Painted> last;
};

RecordingStyle *recordingStyle()
{
    // The cast holds only after initTestCase has installed a RecordingStyle.
    return static_cast<RecordingStyle *>(QApplication::style());
}

Painted paint(QWidget &widget)
{
    recordingStyle()->last.reset();
    // grab paints at once into a pixmap, so drawControl has already run when the next line reads
    // the record.
    widget.grab();
    // Returns a default Painted, with every optional empty, when nothing was recorded.
    return recordingStyle()->last.value_or(Painted());
}

} // namespace

class tst_MarlProgressBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The phased bar.
    void newPhasedBar();
    void phaseTextsInOrder();
    void phaseListReplacesTexts();
    void sizeHintMakesRoomForEveryPhase_data();
    void sizeHintMakesRoomForEveryPhase();
    void fontChangeMeasuresAgain();
    void labelRoomFollowsTheValue();
    void phasedPaintHandsTheStyleItsRecord_data();
    void phasedPaintHandsTheStyleItsRecord();

    // The busy bar.
    void newBusyBar();
    void busyTimeoutValues_data();
    void busyTimeoutValues();
    void quietBarTurnsBusy();
    void busyPaintHandsTheStyleItsRecord_data();
    void busyPaintHandsTheStyleItsRecord();
};

void tst_MarlProgressBars::initTestCase()
{
    QApplication::setStyle(new RecordingStyle);
}

void tst_MarlProgressBars::newPhasedBar()
{
    CMarlPhasedProgressBar bar;
    // A new bar starts Light with no phases.
    QCOMPARE(bar.color(), CMarlPhasedProgressBar::Light);
    QVERIFY(bar.phaseList().isEmpty());
    QCOMPARE(bar.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.progressbar.phased"));
    QCOMPARE(bar.property(MarlFontRoleProperty).toString(),
             QStringLiteral("widgetlibrary.progressbar.phased.label"));
    // Writing through the meta-object shows that "color" is a writable property taking the enum as
    // a QVariant.
    bar.setProperty("color", QVariant::fromValue(CMarlPhasedProgressBar::Dark));
    QCOMPARE(bar.color(), CMarlPhasedProgressBar::Dark);
}

void tst_MarlProgressBars::phaseTextsInOrder()
{
    CMarlPhasedProgressBar bar;
    bar.setPhaseText(2, QStringLiteral("3. Install"));
    bar.setPhaseText(0, QStringLiteral("1. Welcome"));
    // Texts set out of order come back by phase index; the unset phase 1 is skipped, so the list
    // has two entries.
    QCOMPARE(bar.phaseList(), QStringList({QStringLiteral("1. Welcome"), QStringLiteral("3. Install")}));
    QCOMPARE(bar.phaseText(0), QStringLiteral("1. Welcome"));
    QVERIFY(bar.phaseText(1).isEmpty());
    // Setting a phase again replaces its text, so the count stays at 2.
    bar.setPhaseText(2, QStringLiteral("3. Repair"));
    QCOMPARE(bar.phaseText(2), QStringLiteral("3. Repair"));
    QCOMPARE(bar.property("phaseList").toStringList().size(), 2);
}

void tst_MarlProgressBars::phaseListReplacesTexts()
{
    CMarlPhasedProgressBar bar;
    for (int phase = 0; phase < 5; ++phase)
        bar.setPhaseText(phase, QStringLiteral("single %1").arg(phase));
    const QStringList three = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    bar.setPhaseList(three);
    QCOMPARE(bar.phaseList(), three);
    // setPhaseList replaces every text, so phases 3 and 4 from the loop are gone.
    QVERIFY(bar.phaseText(3).isEmpty());
    QVERIFY(bar.phaseText(4).isEmpty());

    // An empty list keeps the texts already held.
    bar.setPhaseList({});
    QCOMPARE(bar.phaseList(), three);
}

void tst_MarlProgressBars::sizeHintMakesRoomForEveryPhase_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("phases");

    // phases is maximum - minimum: -2 to 2 gives 4, and the empty range gives 0, so the width
    // falls back to the plain bar's.
    QTest::newRow("0 to 3") << 0 << 3 << 3;
    QTest::newRow("2 to 5") << 2 << 5 << 3;
    QTest::newRow("-2 to 2") << -2 << 2 << 4;
    QTest::newRow("empty range") << 4 << 4 << 0;
}

void tst_MarlProgressBars::sizeHintMakesRoomForEveryPhase()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, phases);

    CMarlPhasedProgressBar bar;
    bar.setRange(minimum, maximum);
    const QStringList texts = {QStringLiteral("1. Get started"), QStringLiteral("2. Accept agreement"),
                               QStringLiteral("3. Install")};
    bar.setPhaseList(texts);
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, bar.fontMetrics().horizontalAdvance(text));

    // A plain QProgressBar under the same style, with the same range, is the baseline.
    QProgressBar plain;
    plain.setRange(minimum, maximum);
    const int plainWidth = plain.sizeHint().width();
    // Each phase needs room for the widest text: with a widest advance of 120 and 3 phases the
    // hint is at least 360, or the plain width if that is larger.
    QCOMPARE(bar.sizeHint().width(), qMax(plainWidth, phases * widest));
    QCOMPARE(bar.minimumSizeHint().width(), qMax(plain.minimumSizeHint().width(), phases * widest));
    // Heights match, so phase texts affect only the width.
    QCOMPARE(bar.sizeHint().height(), plain.sizeHint().height());
}

void tst_MarlProgressBars::fontChangeMeasuresAgain()
{
    CMarlPhasedProgressBar bar;
    bar.setRange(0, 3);
    QFont small = bar.font();
    small.setPointSize(6);
    bar.setFont(small);
    const QString longest = QStringLiteral("2. Accept agreement");
    bar.setPhaseList({QStringLiteral("1. Get started"), longest, QStringLiteral("3. Install")});
    const int before = bar.sizeHint().width();

    // As the style does when it applies the font role while polishing.
    QFont large = small;
    large.setPointSize(20);
    bar.setFont(large);
    // ">=" because the plain bar's width can exceed three label widths.
    const int needed = 3 * QFontMetrics(large).horizontalAdvance(longest);
    QVERIFY(bar.sizeHint().width() >= needed);
    // Growth shows the texts were measured again after setFont.
    QVERIFY(bar.sizeHint().width() > before);
}

void tst_MarlProgressBars::labelRoomFollowsTheValue()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *bar = new CMarlPhasedProgressBar;
    layout->addWidget(bar);
    // The stretch lets the bar keep its size-hint height instead of being stretched.
    layout->addStretch();
    bar->setRange(0, 3);
    bar->setTextVisible(true);
    bar->setPhaseList({QStringLiteral("1. One"), QStringLiteral("2. Two"), QStringLiteral("3. Three")});
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // No value yet: the toolkit's text is empty and the style gives no room.
    const int before = bar->height();
    bar->setValue(0);
    // setValue(0) gives the bar non-empty text, so the style adds LabelRoom. The layout reapplies
    // the height later, hence QTRY.
    QTRY_COMPARE(bar->height(), before + RecordingStyle::LabelRoom);
}

void tst_MarlProgressBars::phasedPaintHandsTheStyleItsRecord_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("dark");

    QTest::newRow("first phase") << 0 << 4 << 0 << true;
    QTest::newRow("last phase") << 0 << 4 << 3 << false;
    QTest::newRow("range from 2") << 2 << 5 << 3 << true;
    // Degenerate ranges must still pass the value and texts through unchanged.
    QTest::newRow("minimum equals maximum") << 5 << 5 << 5 << true;
    QTest::newRow("empty range at 0") << 0 << 0 << 0 << false;
}

void tst_MarlProgressBars::phasedPaintHandsTheStyleItsRecord()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, dark);

    CMarlPhasedProgressBar bar;
    bar.resize(300, 40);
    bar.setRange(minimum, maximum);
    bar.setValue(value);
    bar.setTextVisible(true);
    bar.setColor(dark ? CMarlPhasedProgressBar::Dark : CMarlPhasedProgressBar::Light);
    bar.setPhaseText(0, QStringLiteral("1. One"));
    bar.setPhaseText(1, QStringLiteral("2. Two"));

    const Painted painted = paint(bar);
    QCOMPARE(painted.minimum, minimum);
    QCOMPARE(painted.maximum, maximum);
    QCOMPARE(painted.progress, value);
    QVERIFY(painted.textVisible);
    QVERIFY(painted.dark.has_value());
    QCOMPARE(*painted.dark, dark);
    QCOMPARE(painted.phaseTexts.value(0), QStringLiteral("1. One"));
    QCOMPARE(painted.phaseTexts.value(1), QStringLiteral("2. Two"));
    // The phased record is not the plain one, so busy is never set from it.
    QVERIFY(!painted.busy.has_value());
    QVERIFY(bar.sizeHint().width() >= 0);
}

void tst_MarlProgressBars::newBusyBar()
{
    CMarlProgressBar bar;
    // The unit is seconds, going by the data rows below.
    QCOMPARE(bar.busyTimeout(), 3);
    QVERIFY(!bar.isBusy());
    QVERIFY(!bar.isTextVisible());
    QCOMPARE(bar.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.progressbar"));
    QCOMPARE(bar.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.progressbar.normal.label"));
    QCOMPARE(bar.property("isBusy").toBool(), false);
    QCOMPARE(bar.property("busyTimeout").toInt(), 3);
}

void tst_MarlProgressBars::busyTimeoutValues_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("reported");

    QTest::newRow("seven seconds") << 7 << 7;
    QTest::newRow("zero disables") << 0 << 0;
    QTest::newRow("negative disables") << -2 << -2;
    // The int maximum comes back divided by 1000: 2147483647 / 1000 = 2147483 seconds, which still
    // fits an int once taken as milliseconds.
    QTest::newRow("huge is cut") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() / 1000;
}

void tst_MarlProgressBars::busyTimeoutValues()
{
    QFETCH(int, timeout);
    QFETCH(int, reported);

    // Any warning fails the row, e.g. one raised for an out-of-range timer interval.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    CMarlProgressBar bar;
    bar.setBusyTimeout(timeout);
    QCOMPARE(bar.busyTimeout(), reported);
    QVERIFY(!bar.isBusy());
    // Value changes never make a disabled timer count.
    bar.setValue(10);
    bar.setValue(20);
    QVERIFY(!bar.isBusy());
    // A timer of 0 ms that was started expires on the next pass of the loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // No row can expire here: zero and negative timeouts never start the timer, and the others are
    // seconds away.
    QCOMPARE(bar.isBusy(), false);
}

void tst_MarlProgressBars::quietBarTurnsBusy()
{
    CMarlProgressBar bar;
    bar.setRange(0, 10000);
    // A one-second timeout; QTRY waits up to five seconds for it to fire.
    bar.setBusyTimeout(1);
    QVERIFY(!bar.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(bar.isBusy(), 5000);
    // The busy flag reaches the style through the plain record.
    QVERIFY(paint(bar).busy.value_or(false));

    // One value change counts the quiet time again.
    bar.setValue(2500);
    QVERIFY(!bar.isBusy());
    // value_or(true) makes a missing record fail as well.
    QVERIFY(!paint(bar).busy.value_or(true));
    QTRY_VERIFY_WITH_TIMEOUT(bar.isBusy(), 5000);

    // So does a positive timeout.
    bar.setBusyTimeout(2);
    // Changing to a positive timeout clears busy at once.
    QVERIFY(!bar.isBusy());
}

void tst_MarlProgressBars::busyPaintHandsTheStyleItsRecord_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    QTest::newRow("start") << 0 << 10000 << 0;
    QTest::newRow("middle") << 0 << 10000 << 5000;
    QTest::newRow("end") << 0 << 10000 << 10000;
    QTest::newRow("range from 100") << 100 << 200 << 150;
    QTest::newRow("minimum equals maximum") << 7 << 7 << 7;
    // A 0 to 0 range is the toolkit's own busy indicator, separate from the quiet-timer flag,
    // which stays false.
    QTest::newRow("busy range") << 0 << 0 << 0;
}

void tst_MarlProgressBars::busyPaintHandsTheStyleItsRecord()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);

    CMarlProgressBar bar;
    bar.resize(200, 20);
    bar.setRange(minimum, maximum);
    bar.setValue(value);
    const Painted painted = paint(bar);
    QCOMPARE(painted.minimum, minimum);
    QCOMPARE(painted.maximum, maximum);
    QCOMPARE(painted.progress, value);
    QVERIFY(painted.busy.has_value());
    // The value was just set and the timer has not fired, so busy is false.
    QCOMPARE(*painted.busy, false);
    QVERIFY(!painted.dark.has_value());
}

QTEST_MAIN(tst_MarlProgressBars)
#include "tst_marlprogressbars.moc"
