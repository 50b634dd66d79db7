// The text browser that grows with its document.

#include "widgets/marlstylevalues.h"
#include "widgets/marltextbrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

namespace {

int frameWidth(const CMarlTextBrowser &browser)
{
    QStyleOptionFrame option;
    option.initFrom(&browser);
    option.lineWidth = browser.lineWidth();
    option.midLineWidth = browser.midLineWidth();
    return browser.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &browser);
}

int documentHeight(const CMarlTextBrowser &browser)
{
    return int(browser.document()->documentLayout()->documentSize().height());
}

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
};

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
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QCOMPARE(browser.minimumHeight(), browser.maximumHeight());
    QVERIFY(documentHeight(browser) > 3 * browser.fontMetrics().height());
    QVERIFY(!browser.verticalScrollBar()->isVisible());

    // A shorter text shrinks it again.
    const int threeParagraphs = browser.height();
    browser.setPlainText(QStringLiteral("One line."));
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QVERIFY(browser.height() < threeParagraphs);
}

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
    QTRY_VERIFY(documentHeight(browser) + 2 * frame > oneLine);
    QCoreApplication::processEvents();
    QCOMPARE(browser.height(), oneLine);

    // And on again follows the document once more.
    browser.setAutoResize(true);
    browser.setPlainText(QStringLiteral("One\nTwo\nThree\nFour"));
    QTRY_COMPARE(browser.height(), documentHeight(browser) + 2 * frame);
    QVERIFY(browser.height() > oneLine);
}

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

QTEST_MAIN(tst_MarlTextBrowser)
#include "tst_marltextbrowser.moc"
