/*
 * Tests the gradient push button under SizeStyle, which answers a fixed icon spacing and returns
 * push-button contents unchanged, so size hints equal the measured text and icon alone. The cases
 * cover the style role following the button type and the type drawn while focus moves among
 * sibling buttons. They also cover size hints for empty, icon-only and icon-with-text buttons,
 * which keys click, and a tool tip shown only for clipped text when there is no tip of its own.
 * The last case checks the accessible name and description. cleanup deletes the shared tool tip
 * label, so each tooltip test starts with none.
 */
#include "widgets/marlgradientbutton.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltiplabel.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Answers the icon spacing and passes push-button contents through
// unchanged, so that size hints can be checked exactly.
class SizeStyle : public QProxyStyle
{
public:
    // Returned for the widget set's icon-spacing metric; iconOnlyButton and iconAndText add it to
    // the expected widths.
    static constexpr int IconSpacing = 10;

    // Fusion serves every other metric; QProxyStyle takes ownership of the base style.
    SizeStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_MarlButtonIconSpacing)
            return IconSpacing;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        // Returning the contents size unchanged means no bevel or margin is added. The expected
        // sizes can then be built from font metrics and icon size alone.
        if (type == CT_PushButton)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// Sends the ToolTip help event the application sends when the mouse rests. The point is (2, 2) in
// the widget, with the matching global position. The return value tells whether the widget
// accepted the event; clippedTextShowsTip requires that it did.
bool requestToolTip(QWidget *widget)
{
    const QPoint local(2, 2);
    QHelpEvent help(QEvent::ToolTip, local, widget->mapToGlobal(local));
    return QApplication::sendEvent(widget, &help);
}

} // namespace

class tst_MarlGradientButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roleFollowsTheType();
    void focusedButtonIsDrawnAsTheDefault();
    void emptyButtonMeasuresPlaceholder();
    void iconOnlyButton();
    void iconAndText();
    void returnAndEnterClick_data();
    void returnAndEnterClick();
    void clippedTextShowsTip();
    void ownTipWins();
    void fittingTextShowsNoTip();
    void screenReaderText_data();
    void screenReaderText();
};

void tst_MarlGradientButton::initTestCase()
{
    QApplication::setStyle(new SizeStyle);
    // With the fade off, the label is shown without an animation, which the visibility checks
    // would otherwise have to wait for.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
}

void tst_MarlGradientButton::cleanup()
{
    // The label is one shared instance. ownTipWins and fittingTextShowsNoTip check instance() for
    // null, so the previous test's label must not survive.
    delete CMarlToolTipLabel::instance();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlGradientButton::roleFollowsTheType()
{
    CMarlGradientButton button;
    QCOMPARE(button.buttonType(), CMarlGradientButton::Positive);
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.button.gradient.Positive"));
    // The font role does not carry the type; it stays the same for both types.
    QCOMPARE(button.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.button.gradient.label"));

    // Set through the property system, so the role must follow a type change after construction,
    // not only the type given to the constructor.
    button.setProperty("buttonType", QVariant::fromValue(CMarlGradientButton::Negative));
    QCOMPARE(button.buttonType(), CMarlGradientButton::Negative);
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.button.gradient.Negative"));

    CMarlGradientButton negative(nullptr, CMarlGradientButton::Negative);
    QCOMPARE(negative.qstyleRole(), QStringLiteral("marl.commonuilibrary.button.gradient.Negative"));
}

// Return presses a focused button, so the focused button is the one drawn
// with the dark look, and the buttons beside it are drawn light; once the
// focus has left the buttons, each shows its own type again. Buttons
// elsewhere in the window keep theirs.
void tst_MarlGradientButton::focusedButtonIsDrawnAsTheDefault()
{
    using Type = CMarlGradientButton::ButtonType;
    constexpr Type P = CMarlGradientButton::Positive;
    constexpr Type N = CMarlGradientButton::Negative;

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *row = new QWidget(&window);
    auto *rowLayout = new QHBoxLayout(row);
    QList<CMarlGradientButton *> buttons;
    // The row holds Negative, Positive and Negative buttons under one parent; elsewhere is a
    // Negative button under a different parent.
    for (const Type type : {N, P, N}) {
        buttons << new CMarlGradientButton(row, type);
        rowLayout->addWidget(buttons.last());
    }
    auto *elsewhere = new CMarlGradientButton(&window, N);
    layout->addWidget(edit);
    layout->addWidget(row);
    layout->addWidget(elsewhere);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Collects the drawn type of each row button, then elsewhere's. After any row button whose
    // role suffix disagrees with its drawn type, it inserts Type(-1), so a mismatch between
    // property and drawn look fails the comparison.
    auto drawn = [&buttons, elsewhere] {
        QList<Type> types;
        for (CMarlGradientButton *button : std::as_const(buttons)) {
            types << button->drawnType();
            const QString role = button->property(MarlStyleRoleProperty).toString();
            if (!role.endsWith(button->drawnType() == P ? QLatin1String(".Positive") : QLatin1String(".Negative")))
                types << Type(-1); // the role the style reads disagrees
        }
        types << elsewhere->drawnType();
        return types;
    };

    // No row button has focus, so each is drawn as its own type.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(drawn(), QList<Type>({N, P, N, N}));
    // Focusing the first, Negative, button draws it Positive, and the Positive button beside it is
    // drawn Negative.
    buttons.first()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(buttons.first()->hasFocus());
    QCOMPARE(drawn(), QList<Type>({P, N, N, N}));
    QTest::keyClick(buttons.first(), Qt::Key_Tab);
    QTRY_VERIFY(buttons.at(1)->hasFocus());
    QCOMPARE(drawn(), QList<Type>({N, P, N, N}));
    buttons.last()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(buttons.last()->hasFocus());
    QCOMPARE(drawn(), QList<Type>({N, N, P, N}));
    // Focus leaves the row, which goes back to N, P, N. elsewhere, a Negative button, is drawn
    // Positive now that it has the focus.
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(drawn(), QList<Type>({N, P, N, P}));
    // The types themselves are what their owner set.
    QCOMPARE(buttons.first()->buttonType(), N);
    QCOMPARE(elsewhere->buttonType(), N);
}

void tst_MarlGradientButton::emptyButtonMeasuresPlaceholder()
{
    CMarlGradientButton empty;
    CMarlGradientButton placeholder;
    // An empty button is expected to measure as if it showed "XXXX", and its minimum size hint
    // equals its size hint.
    placeholder.setText(QStringLiteral("XXXX"));
    QCOMPARE(empty.sizeHint(), placeholder.sizeHint());
    QCOMPARE(empty.minimumSizeHint(), empty.sizeHint());
    QCOMPARE(placeholder.sizeHint(),
             placeholder.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("XXXX")));
}

void tst_MarlGradientButton::iconOnlyButton()
{
    CMarlGradientButton button;
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    button.setIcon(QIcon(picture));
    button.setIconSize(QSize(20, 14));
    // Icon width plus spacing by icon height: 20 + 10 = 30 by 14.
    QCOMPARE(button.sizeHint(), QSize(20 + SizeStyle::IconSpacing, 14));
}

void tst_MarlGradientButton::iconAndText()
{
    CMarlGradientButton button;
    button.setText(QStringLiteral("&Install"));
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    button.setIcon(QIcon(picture));
    button.setIconSize(QSize(16, 4));
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("&Install"));
    // Width is icon, spacing and text: 16 + 10 + text width. Height is the larger of the icon's 4
    // and the text height, so the text decides it.
    QCOMPARE(button.sizeHint(), QSize(16 + SizeStyle::IconSpacing + text.width(), qMax(4, text.height())));
}

void tst_MarlGradientButton::returnAndEnterClick_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    // Return, Enter and Space each click once and other keys not at all. A Negative button is
    // used, so clicking does not depend on being the Positive type.
    QTest::newRow("return") << int(Qt::Key_Return) << 1;
    QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << 1;
    QTest::newRow("other key") << int(Qt::Key_A) << 0;
}

void tst_MarlGradientButton::returnAndEnterClick()
{
    QFETCH(int, key);
    QFETCH(int, clicks);
    CMarlGradientButton button(nullptr, CMarlGradientButton::Negative);
    button.setText(QStringLiteral("Cancel"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
}

void tst_MarlGradientButton::clippedTextShowsTip()
{
    QWidget window;
    auto *button = new CMarlGradientButton(&window);
    button->setText(QStringLiteral("A text far too long for the narrow button"));
    // 40 pixels are far too narrow for the text, so it is clipped. The label must then show the
    // full text.
    button->setGeometry(10, 10, 40, 25);
    window.resize(200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(requestToolTip(button));
    QVERIFY(CMarlToolTipLabel::instance());
    QCOMPARE(CMarlToolTipLabel::instance()->text(), button->text());
}

void tst_MarlGradientButton::ownTipWins()
{
    QWidget window;
    auto *button = new CMarlGradientButton(&window);
    button->setText(QStringLiteral("A text far too long for the narrow button"));
    // With a tip of its own, the button is expected not to create the shared label.
    button->setToolTip(QStringLiteral("Own tip"));
    button->setGeometry(10, 10, 40, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    requestToolTip(button);
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlGradientButton::fittingTextShowsNoTip()
{
    QWidget window;
    auto *button = new CMarlGradientButton(&window);
    button->setText(QStringLiteral("OK"));
    // At 150 pixels "OK" fits, so no label is created.
    button->setGeometry(10, 10, 150, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    requestToolTip(button);
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlGradientButton::screenReaderText_data()
{
    // Input columns are the text, tool tip and accessible description. Output columns are the
    // expected name and description. A tip equal to the text, even once its mnemonic is dropped,
    // adds no description; a longer tip becomes it; a set description is used as given; "&&" reads
    // as a single "&".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("described");

    QTest::newRow("no tip") << QStringLiteral("OK") << QString() << QString() << QStringLiteral("OK") << QString();
    QTest::newRow("tip repeats the text")
        << QStringLiteral("OK") << QStringLiteral("OK") << QString() << QStringLiteral("OK") << QString();
    QTest::newRow("tip repeats the text without its mnemonic")
        << QStringLiteral("&Next") << QStringLiteral("Next") << QString() << QStringLiteral("Next") << QString();
    QTest::newRow("tip says more")
        << QStringLiteral("Repair") << QStringLiteral("Installs the missing files again") << QString()
        << QStringLiteral("Repair") << QStringLiteral("Installs the missing files again");
    QTest::newRow("own description")
        << QStringLiteral("OK") << QStringLiteral("OK") << QStringLiteral("Closes the message") << QStringLiteral("OK")
        << QStringLiteral("Closes the message");
    QTest::newRow("ampersand") << QStringLiteral("Save && close") << QString() << QString()
                               << QStringLiteral("Save & close") << QString();
}

// What a screen reader reads of the button: its text as its name, and a
// description only where one adds to the name.
void tst_MarlGradientButton::screenReaderText()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, description);
    QFETCH(QString, name);
    QFETCH(QString, described);

    CMarlGradientButton button;
    button.setText(text);
    button.setToolTip(toolTip);
    button.setAccessibleDescription(description);
    // The button must expose the Button role. Its name must be the text without the mnemonic
    // marker.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Description), described);
}

QTEST_MAIN(tst_MarlGradientButton)
#include "tst_marlgradientbutton.moc"
