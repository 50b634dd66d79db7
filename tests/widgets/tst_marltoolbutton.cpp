/*
 * Checks three widget classes against a metrics test style installed once for the whole run. Each
 * class carries a fixed style role and font role property. The tool button's size hint is built
 * from its icon, icon spacing, text and padding. Return or Enter click on key press, while Space
 * clicks on release. Data functions supply the rows and each test function runs once per row;
 * cleanup waits until no top-level widget is left, so a leaked widget fails the row that leaked
 * it.
 */
#include "widgets/marlgroupbox.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltabwidget.h"
#include "widgets/marltoolbutton.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Style = CMarlMetricsTestStyle;

} // namespace

class tst_MarlToolButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roles_data();
    void roles();
    void sizeHint_data();
    void sizeHint();
    void keys_data();
    void keys();
};

void tst_MarlToolButton::initTestCase()
{
    // QApplication takes ownership of the style, and every size expectation below reads its
    // constants, so it must be installed before any widget is built.
    QApplication::setStyle(new Style);
}

void tst_MarlToolButton::cleanup()
{
    // QTRY_VERIFY spins the event loop, giving deferred deletions time to run before the check
    // fails.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlToolButton::roles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("fontRole");

    QTest::newRow("group box") << QStringLiteral("group") << QStringLiteral("marl.commonuilibrary.groupbox")
                               << QStringLiteral("widgetlibrary.groupbox.header.label");
    // The tab widget has no font role, so its property reads back as an empty string.
    QTest::newRow("tab widget") << QStringLiteral("tab") << QStringLiteral("marl.commonuilibrary.tabwidget")
                                << QString();
    QTest::newRow("tool button") << QStringLiteral("tool")
                                 << QStringLiteral("marl.commonuilibrary.button.gradient.Tool")
                                 << QStringLiteral("widgetlibrary.button.gradient.label");
}

void tst_MarlToolButton::roles()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QString, fontRole);

    // The parent lives on the stack and owns the widget, so the widget is freed on return
    // whichever row ran.
    QWidget parent;
    QWidget *widget = nullptr;
    if (kind == QLatin1String("group")) {
        widget = new CMarlGroupBox(&parent);
    } else if (kind == QLatin1String("tab")) {
        widget = new CMarlTabWidget(&parent);
    } else {
        widget = new CMarlToolButton(&parent);
    }
    QCOMPARE(widget->parentWidget(), &parent);
    QCOMPARE(widget->property(MarlStyleRoleProperty).toString(), role);
    QCOMPARE(widget->property(MarlFontRoleProperty).toString(), fontRole);
    // The role is fixed per class.
    QVERIFY(!widget->setProperty(MarlStyleRoleProperty, QStringLiteral("other")));
    // A false return alone would also come from adding a dynamic property, so rereading the value
    // is what proves the role was kept.
    QCOMPARE(widget->property(MarlStyleRoleProperty).toString(), role);
}

void tst_MarlToolButton::sizeHint_data()
{
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QString>("text");

    QTest::newRow("icon only") << true << QString();
    QTest::newRow("icon and text") << true << QStringLiteral("Import");
    QTest::newRow("text only") << false << QStringLiteral("Import");
    QTest::newRow("nothing") << false << QString();
}

void tst_MarlToolButton::sizeHint()
{
    QFETCH(bool, withIcon);
    QFETCH(QString, text);

    CMarlToolButton button;
    button.setText(text);
    const QSize iconSize(24, 30);
    if (withIcon) {
        button.setIcon(QIcon(Style::filled(QSize(24, 30), 0xff000000)));
        button.setIconSize(iconSize);
    }
    const QFontMetrics metrics = button.fontMetrics();
    QSize contents;
    // Example: if ButtonIconSpacing were 4, the icon-only contents would be 28x30 before padding.
    if (withIcon && text.isEmpty()) {
        // Sized from the icon and the icon spacing alone.
        contents = QSize(iconSize.width() + Style::ButtonIconSpacing, iconSize.height());
    } else if (withIcon) {
        const QSize textSize = metrics.size(Qt::TextShowMnemonic, text);
        contents = QSize(iconSize.width() + Style::ButtonIconSpacing + textSize.width(),
                         qMax(iconSize.height(), textSize.height()));
    } else {
        // With neither icon nor text, the hint is measured from the placeholder "XXXX", so an
        // empty button is as wide as four X characters.
        contents = metrics.size(Qt::TextShowMnemonic, text.isEmpty() ? QStringLiteral("XXXX") : text);
    }
    // QSize addition is per component, so the padding grows width and height separately.
    QCOMPARE(button.sizeHint(), contents + Style::ToolButtonPadding);
}

void tst_MarlToolButton::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clicksOnPress");

    QTest::newRow("return") << int(Qt::Key_Return) << true;
    QTest::newRow("enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << false;
}

void tst_MarlToolButton::keys()
{
    QFETCH(int, key);
    QFETCH(bool, clicksOnPress);

    CMarlToolButton button;
    button.setText(QStringLiteral("Go"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setFocus();
    QSignalSpy pressed(&button, &QAbstractButton::pressed);
    QSignalSpy released(&button, &QAbstractButton::released);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyPress(&button, Qt::Key(key));
    QCOMPARE(pressed.count(), 1);
    // Return and Enter emit pressed, released and clicked all on the press, while Space emits only
    // pressed until the key comes up.
    QCOMPARE(clicked.count(), clicksOnPress ? 1 : 0);
    QCOMPARE(released.count(), clicksOnPress ? 1 : 0);
    QTest::keyRelease(&button, Qt::Key(key));
    // After the release every row has exactly one click and one release, so Return and Enter do
    // not click a second time on release.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(released.count(), 1);
}

QTEST_MAIN(tst_MarlToolButton)
#include "tst_marltoolbutton.moc"
