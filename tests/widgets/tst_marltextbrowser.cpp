// The text browser that grows with its document.

#include "widgets/marlstylevalues.h"
#include "widgets/marltextbrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QtTest>

namespace {

// Asks the browser's style for its frame width, with an option filled from the browser and its
// line widths. The tests add twice this to the document height to get the expected widget height.
int frameWidth(const CMarlTextBrowser &browser)
{
    QStyleOptionFrame option;
    option.initFrom(&browser);
    option.lineWidth = browser.lineWidth();
    option.midLineWidth = browser.midLineWidth();
    return browser.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &browser);
}

// Height of the laid-out document, truncated to whole pixels by the int conversion.
int documentHeight(const CMarlTextBrowser &browser)
{
    return int(browser.document()->documentLayout()->documentSize().height());
}

// Long enough to exceed three font lines in a browser 220 pixels wide, which followsTheDocument
// checks.
const QString ThreeParagraphs = QStringLiteral("<p>First paragraph of the message.</p>"
                                               "<p>Second paragraph, a little longer than the first one.</p>"
                                               "<p>Third.</p>");

} // namespace

class tst_MarlTextBrowser : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void followsTheDocument_data();
    void followsTheDocument();
    void switchingOnTwiceConnectsOnce();
    void offByDefault();
    void growsNoFurtherThanItsLimit();
    void paragraphsTakeTheBrowsersDirection_data();
    void paragraphsTakeTheBrowsersDirection();
};

// A fresh browser carries both role properties, leaves its viewport background unfilled, starts
// with auto resize off and is read-only.
void tst_MarlTextBrowser::construction()
{
    CMarlTextBrowser browser;
    QCOMPARE(browser.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.textedit"));
    QCOMPARE(browser.property(MarlFontRoleProperty).toString(),
             QStringLiteral("widgetlibrary.textedit.textfield.text"));
    QVERIFY(!browser.viewport()->autoFillBackground());
    QVERIFY(!browser.autoResize());
    QVERIFY(browser.isReadOnly());
}

void tst_MarlTextBrowser::followsTheDocument_data()
{
    QTest::addColumn<int>("frameShape");

    QTest::newRow("framed") << int(QFrame::StyledPanel);
    QTest::newRow("without frame") << int(QFrame::NoFrame);
}

// Runs with and without a frame shape; in both cases the expected height is the document height
// plus twice the style's frame width.
void tst_MarlTextBrowser::followsTheDocument()
{
    QFETCH(int, frameShape);

    CMarlTextBrowser browser;
    browser.setFrameShape(QFrame::Shape(frameShape));
    browser.resize(220, 40);
    browser.setAutoResize(true);
    browser.setHtml(ThreeParagraphs);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    const int frame = frameWidth(browser);
    // QTRY_COMPARE waits because the height follows the document layout, which may settle only
    // after showing. Equal minimum and maximum then show the height is fixed, not just resized.
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QCOMPARE(browser.minimumHeight(), browser.maximumHeight());
    QVERIFY(documentHeight(browser) > 3 * browser.fontMetrics().height());
    // With the whole document shown, no vertical scroll bar may appear.
    QVERIFY(!browser.verticalScrollBar()->isVisible());

    // A shorter text shrinks it again.
    const int threeParagraphs = browser.height();
    browser.setPlainText(QStringLiteral("One line."));
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QVERIFY(browser.height() < threeParagraphs);
}

// Switching auto resize on twice must leave a single connection, so one switch off is enough to
// stop the resizing.
void tst_MarlTextBrowser::switchingOnTwiceConnectsOnce()
{
    CMarlTextBrowser browser;
    browser.resize(220, 40);
    browser.setAutoResize(true);
    browser.setAutoResize(true);
    QVERIFY(browser.autoResize());
    browser.setPlainText(QStringLiteral("One line."));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    const int frame = frameWidth(browser);
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    const int oneLine = browser.height();

    // One switch off stops the resizing: there was one connection only.
    browser.setAutoResize(false);
    QVERIFY(!browser.autoResize());
    browser.setHtml(ThreeParagraphs);
    // Waits until the new text lays out taller than the current height, then flushes events; the
    // height must still be the one-line height.
    QTRY_VERIFY(documentHeight(browser) + 2 * frame > oneLine);
    QCoreApplication::processEvents();
    QCOMPARE(browser.height(), oneLine);

    // And on again follows the document once more.
    browser.setAutoResize(true);
    browser.setPlainText(QStringLiteral("One\nTwo\nThree\nFour"));
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QVERIFY(browser.height() > oneLine);
}

// Without setAutoResize, the browser keeps its resized height of 40 even once the document is
// taller.
void tst_MarlTextBrowser::offByDefault()
{
    CMarlTextBrowser browser;
    browser.resize(220, 40);
    browser.setHtml(ThreeParagraphs);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QTRY_VERIFY(documentHeight(browser) > 40);
    QCoreApplication::processEvents();
    QCOMPARE(browser.height(), 40);
}

// With a limit of 60 the browser stops at 60 and scrolls the rest. Setting the limit to 0 lets it
// follow the full document again.
void tst_MarlTextBrowser::growsNoFurtherThanItsLimit()
{
    CMarlTextBrowser browser;
    browser.resize(220, 40);
    browser.setAutoResize(true);
    browser.setAutoResizeLimit(60);
    browser.setPlainText(QStringLiteral("One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight"));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QTRY_COMPARE(browser.height(), 60);
    QVERIFY(documentHeight(browser) > 60);
    QVERIFY(browser.scrolls());
    // Tab stops there to scroll it, and passes a text that it shows whole.
    browser.updateKeyboardStop();
    QVERIFY(browser.focusPolicy() & Qt::TabFocus);
    browser.setAutoResizeLimit(0);
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frameWidth(browser));
    QTRY_VERIFY(!browser.scrolls());
    browser.updateKeyboardStop();
    QCOMPARE(browser.focusPolicy(), Qt::NoFocus);
}

void tst_MarlTextBrowser::paragraphsTakeTheBrowsersDirection_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QList<int>>("rightToLeft"); // per paragraph, 1 when it reads from the right

    // The first letters would make a paragraph left to right; in a
    // right-to-left browser it reads from the right all the same, unless
    // it says otherwise itself.
    QTest::newRow("English first") << QStringLiteral("<p>Access is denied. \u0644\u0627 \u064a\u0645\u0643\u0646</p>")
                                   << QList<int>{1};
    // A paragraph with its own dir attribute stays left to right inside a right-to-left browser,
    // giving 1 then 0.
    QTest::newRow("a paragraph of its own direction")
        << QStringLiteral("<p>\u0644\u0627 \u064a\u0645\u0643\u0646</p><p dir=\"ltr\">Access is denied.</p>")
        << QList<int>{1, 0};
}

// Reads each block's direction after setHtml and again after turning the browser left to right.
// Paragraphs without a direction follow both times, while the explicit ltr paragraph reads 0 in
// both passes.
void tst_MarlTextBrowser::paragraphsTakeTheBrowsersDirection()
{
    QFETCH(QString, html);
    QFETCH(QList<int>, rightToLeft);

    CMarlTextBrowser browser;
    browser.setLayoutDirection(Qt::RightToLeft);
    browser.setHtml(html);
    QList<int> directions;
    // Walks the document's blocks in order, one entry per paragraph.
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
        directions << (block.textDirection() == Qt::RightToLeft ? 1 : 0);
    QCOMPARE(directions, rightToLeft);

    // Turned left to right, the paragraphs without a direction of their
    // own follow.
    browser.setLayoutDirection(Qt::LeftToRight);
    directions.clear();
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
        directions << (block.textDirection() == Qt::RightToLeft ? 1 : 0);
    QCOMPARE(directions, QList<int>(rightToLeft.size(), 0));
}

QTEST_MAIN(tst_MarlTextBrowser)
#include "tst_marltextbrowser.moc"
