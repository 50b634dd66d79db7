// The widget set's message box: its form, the standard buttons of a mask,
// what exec() answers, header and text, plain and rich text, the
// suppression options in the application's settings, the picture column,
// the progress area, the static helpers, and what a screen reader gets.

#include "widgets/marlanimationwidget.h"
#include "widgets/marlcheckbox.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marloverlappinglabel.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextbrowser.h"
#include "widgets/marltextruns.h"

#include "marltestproxystyle.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

// Answers the dialog's bottom frame height when asked to (with another
// number than the form's, so that the box is seen to ask), and gives the
// wait animation two frames.
class BoxStyle : public CMarlTestProxyStyle
{
public:
    // The bottom frame height this style reports. init() puts it back to 0 before each test, and
    // with 0 the box keeps its form's own 42 pixels, as form() checks.
    // bottomFrameHeightFromTheStyle() sets 44 so that the box can be seen to have asked.
    static inline int bottomHeight = 0;

    // Two of the widget set's metrics are answered here and every other metric goes to the proxy.
    // The wait animation gets a frame count of 2, so the busy animation has frames to cycle
    // through without any real artwork.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_MarlDialogBottomFrameHeight)
            return bottomHeight;
        if (metric == PM_MarlWaitAnimationFrameCount)
            return 2;
        return CMarlTestProxyStyle::pixelMetric(metric, option, widget);
    }

    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        // Every wait animation frame is the same 16 by 16 dark gray square. The frame index in the
        // option is not looked at, so the animation's size comes only from this pixmap.
        if (pixmap == SP_MarlWaitAnimationFrame) {
            QPixmap frame(16, 16);
            frame.fill(Qt::darkGray);
            return frame;
        }
        return CMarlTestProxyStyle::standardPixmap(pixmap, option, widget);
    }
};

// The row as it stands: button texts, "|" for a spacer.
QStringList row(CMarlMessageBox &box)
{
    QStringList items;
    // Reads the bottom frame's layout and not buttons(), so spacers and buttons added with
    // addButton() show up in the order they stand. Items that are neither a spacer nor a button
    // are skipped.
    QLayout *layout = box.bottomFrame()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem())
            items << QStringLiteral("|");
        else if (auto *button = qobject_cast<QAbstractButton *>(item->widget()))
            items << button->text();
    }
    return items;
}

// The links of a document.
QStringList anchors(const QTextDocument *document)
{
    QStringList found;
    // Walks every block and every fragment in document order, so a link that is split over several
    // fragments is listed once per fragment. An empty list means no text of the document is a live
    // link.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                found << format.anchorHref();
        }
    }
    return found;
}

// What a screen reader reads of a widget: its name, or its description.
QString accessibleText(QWidget *widget, QAccessible::Text kind = QAccessible::Name)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // If the widget has no interface, this fallback string is returned instead. It can never equal
    // an expected header or text, so a missing interface fails the compare with a readable message
    // instead of a crash.
    return face ? face->text(kind) : QStringLiteral("(not in the accessibility tree)");
}

// Every interface below one in the accessibility tree, as a screen reader
// walks it.
QList<QAccessibleInterface *> subtree(QAccessibleInterface *face)
{
    // Depth first and in pre-order: each child comes right before its own descendants. Children
    // the interface answers as null are left out, so inTree() never has to check for null.
    QList<QAccessibleInterface *> all;
    for (int i = 0; i < face->childCount(); ++i) {
        if (QAccessibleInterface *child = face->child(i))
            all << child << subtree(child);
    }
    return all;
}

// The interface of a widget as the tree below the box holds it, or null.
QAccessibleInterface *inTree(const QList<QAccessibleInterface *> &tree, QWidget *widget)
{
    // Matches on the QObject behind each interface and returns the first one, so a widget the tree
    // does not reach gives null. The callers check that with QVERIFY.
    for (QAccessibleInterface *face : tree) {
        if (face->object() == widget)
            return face;
    }
    return nullptr;
}

CMarlTextBrowser *body(CMarlMessageBox &box)
{
    // The message body is found by its object name "text". progressArea() shows that other text
    // browsers can sit in the box, so a search by type alone could return the wrong one.
    return box.findChild<CMarlTextBrowser *>(QStringLiteral("text"));
}

CMarlOverlappingLabel *headerLabel(CMarlMessageBox &box)
{
    // The header label is found by its object name "header". Callers dereference the result
    // directly, so the box must keep that name.
    return box.findChild<CMarlOverlappingLabel *>(QStringLiteral("header"));
}

// Turns the "OK" of the button row into "Jawohl" and the name of an
// error's picture into "Fehler".
class ButtonTranslator : public QTranslator
{
public:
    // Only two exact context and source pairs get a translation. Every other lookup returns a null
    // QString, which QCoreApplication treats as untranslated, so "Cancel" and the other texts stay
    // in English.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Button text") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("Jawohl");
        if (qstrcmp(context, "Message box icon") == 0 && qstrcmp(sourceText, "Error") == 0)
            return QStringLiteral("Fehler");
        return QString();
    }
    // This translator has no loaded file, so without this override it would report itself as
    // empty. It translates in code instead.
    bool isEmpty() const override { return false; }
};

// Runs the box and does something once it shows.
int execWith(CMarlMessageBox &box, const std::function<void()> &action)
{
    // The zero timer is queued before exec() starts its own event loop, so the action runs inside
    // that loop once the box is showing. The box is the timer's context, so the call is dropped if
    // the box is gone. The action must end the box, or exec() never returns.
    QTimer::singleShot(0, &box, action);
    return box.exec();
}

} // namespace

class tst_MarlMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void buttonRow_data();
    void buttonRow();
    void execResults_data();
    void execResults();
    void helpKeepsTheBoxOpen();
    void addedButtonsCloseWithTheirRole();
    void headerAndText_data();
    void headerAndText();
    void outsideTextShowsLiterally();
    void richTextWhenAsked();
    void keyboardStops_data();
    void keyboardStops();
    void longTextScrollsOnItsScreen();
    void runsKeptWholeInAPlainText();
    void packageTextsLaidOut_data();
    void packageTextsLaidOut();
    void suppressionOptions_data();
    void suppressionOptions();
    void suppressionFlagsOutsideTheBox_data();
    void suppressionFlagsOutsideTheBox();
    void picture_data();
    void picture();
    void screenReaderTree_data();
    void screenReaderTree();
    void screenReaderPressesAButton();
    void textWithTheKeyboard_data();
    void textWithTheKeyboard();
    void defaultAndPositiveButtons();
    void textsFollowTheTranslator();
    void bottomFrameHeightFromTheStyle();
    void progressArea();
    void adjustHeightForWidth();
    void staticHelpers();

private:
    // A folder that lives as long as the test object. initTestCase() points both settings scopes
    // into it, and it is removed with everything written there when the object is destroyed.
    QTemporaryDir m_settings;
};

void tst_MarlMessageBox::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // The suppression flags go where Qt keeps the application's settings:
    // here a folder of the test, never the real home folder.
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneMessageBoxTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_marlmessagebox"));
    // Both formats are redirected because QSettings() uses the native format by default and an INI
    // fallback may be used elsewhere. Without both, a suppression flag could leak into the user's
    // real settings.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, m_settings.filePath(QStringLiteral("user")));
        QSettings::setPath(format, QSettings::SystemScope, m_settings.filePath(QStringLiteral("system")));
    }
    // QApplication takes ownership of the style. It is set before any box exists, because the box
    // reads its metrics while it is built.
    QApplication::setStyle(new BoxStyle);
}

void tst_MarlMessageBox::init()
{
    // Removes every key in the test's own scope, so the suppression flags one test writes cannot
    // make a later test's box start out suppressed.
    QSettings().clear();
    BoxStyle::bottomHeight = 0;
}

void tst_MarlMessageBox::cleanup()
{
    // Every box is either a stack object that dies at the end of its test or deletes itself. A
    // top-level widget still alive here points to a non-modal box that never closed.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlMessageBox::form()
{
    // The arguments are header, text, the mask of standard buttons and the suppression option.
    // Option 1 binds no settings key, as suppressionOptions() shows.
    CMarlMessageBox box(QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok, 1);
    QCOMPARE(box.objectName(), QStringLiteral("Form"));
    QCOMPARE(box.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.window.dialog"));
    // The box's width range. adjustHeightForWidth() checks that the box stays inside the same 290
    // to 350.
    QCOMPARE(box.minimumWidth(), 290);
    QCOMPARE(box.maximumWidth(), 350);
    QVERIFY(box.titleBar());
    QCOMPARE(box.titleBar()->objectName(), QStringLiteral("marlDialogTitleBar"));
    QVERIFY(box.contentFrame());
    QCOMPARE(box.contentFrame()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.dialog.contentFrame"));
    QVERIFY(box.bottomFrame());
    QCOMPARE(box.bottomFrame()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.dialog.bottomFrame"));
    // A style without the widget set's values leaves the form's height.
    QCOMPARE(box.bottomFrame()->minimumHeight(), 42);
    // The minimum and maximum are equal, so the bottom frame has a fixed height rather than one
    // that grows with the layout.
    QCOMPARE(box.bottomFrame()->maximumHeight(), 42);
    // A negative line spacing packs the lines of a header that wraps closer together than the font
    // alone would.
    QCOMPARE(headerLabel(box)->lineSpacing(), -10);
    QCOMPARE(headerLabel(box)->property(MarlFontRoleProperty).toString(),
             QStringLiteral("common.dialog.header.label"));
    QCOMPARE(body(box)->property(MarlFontRoleProperty).toString(), QStringLiteral("common.dialog.body.normal"));
    QVERIFY(body(box)->autoResize());
    // The body only lets links be used, by mouse and keyboard. Its text cannot be selected or
    // edited.
    QCOMPARE(body(box)->textInteractionFlags(), Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QVERIFY(box.openExternalLinks());
    // Each name is also the message of the failure, so a missing child names itself in the test
    // log.
    for (const char *name : {"iconHolder", "icon", "progressBar", "animationWidget", "checkBox"})
        QVERIFY2(box.findChild<QWidget *>(QLatin1String(name)), name);
    // The progress bar and the animation exist from the start but stay hidden until
    // showProgressBar() or showBusy() is called.
    QVERIFY(box.findChild<QWidget *>(QStringLiteral("progressBar"))->isHidden());
    QVERIFY(box.findChild<QWidget *>(QStringLiteral("animationWidget"))->isHidden());
    // The window flags of the dialog base.
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
}

void tst_MarlMessageBox::buttonRow_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QList<int>>("negative");
    QTest::addColumn<QList<int>>("keys");

    // Turns a comma-separated row description such as "|,|,OK" into the list that row() produces.
    const auto list = [](const char *items) {
        return QString::fromLatin1(items).split(QLatin1Char(','));
    };
    // With no buttons the row holds a single spacer. With at least one known button it holds two,
    // with the helper buttons between them, as the next rows show.
    QTest::newRow("none") << 0 << QStringList{QStringLiteral("|")} << QList<int>() << QList<int>();
    QTest::newRow("ok") << int(QMessageBox::Ok) << list("|,|,OK") << QList<int>() << QList<int>{QMessageBox::Ok};
    // Qt's values are Ok 0x400 and Cancel 0x400000, so 0x400400 is both. Only Cancel is drawn as
    // negative.
    QTest::newRow("ok cancel") << 0x400400 << list("|,|,OK,Cancel") << QList<int>{QMessageBox::Cancel}
                               << QList<int>{QMessageBox::Ok, QMessageBox::Cancel};
    // 0x1c0000 is Abort 0x40000, Retry 0x80000 and Ignore 0x100000 together. Abort and Ignore are
    // drawn as negative and Retry as positive.
    QTest::newRow("abort retry ignore")
        << 0x1c0000 << list("|,|,Abort,Retry,Ignore") << QList<int>{QMessageBox::Abort, QMessageBox::Ignore}
        << QList<int>{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    // Cancel stands left of Retry even though Retry has the lower value. The row follows the box's
    // own placing order, while buttons() follows value order.
    QTest::newRow("retry cancel") << int(QMessageBox::Retry | QMessageBox::Cancel) << list("|,|,Cancel,Retry")
                                  << QList<int>{QMessageBox::Cancel}
                                  << QList<int>{QMessageBox::Retry, QMessageBox::Cancel};
    QTest::newRow("yes no cancel") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                   << list("|,|,Yes,No,Cancel") << QList<int>{QMessageBox::No, QMessageBox::Cancel}
                                   << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    // Help, Reset and Restore Defaults are placed between the two spacers, in that order and away
    // from the answers, while OK follows the second spacer.
    QTest::newRow("helpers between the spacers")
        << int(QMessageBox::RestoreDefaults | QMessageBox::Reset | QMessageBox::Help | QMessageBox::Ok)
        << list("|,Help,Reset,Restore default settings,|,OK")
        << QList<int>{QMessageBox::Help, QMessageBox::Reset, QMessageBox::RestoreDefaults}
        << QList<int>{QMessageBox::Ok, QMessageBox::Help, QMessageBox::Reset, QMessageBox::RestoreDefaults};
    // Every bit from Ok 0x400 up to RestoreDefaults 0x8000000 is set, so all eighteen standard
    // buttons appear. Only OK, Yes, Open, Save, Apply and Retry remain positive.
    QTest::newRow("all")
        << 0x0ffffc00
        << list("|,Help,Reset,Restore default settings,|,OK,Yes,Yes to all,Open,Save,Save all,No,No to all,Cancel,"
                "Close,Discard,Apply,Abort,Retry,Ignore")
        << QList<int>{QMessageBox::SaveAll, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::NoToAll,
                      QMessageBox::Abort, QMessageBox::Ignore, QMessageBox::Close, QMessageBox::Cancel,
                      QMessageBox::Discard, QMessageBox::Help, QMessageBox::Reset, QMessageBox::RestoreDefaults}
        << QList<int>{0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000,
                      0x80000, 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000};
    // Bits outside the table make no button.
    QTest::newRow("unknown bits") << 0x3 << QStringList{QStringLiteral("|"), QStringLiteral("|")} << QList<int>()
                                  << QList<int>();
}

void tst_MarlMessageBox::buttonRow()
{
    QFETCH(int, mask);
    QFETCH(QStringList, row);
    QFETCH(QList<int>, negative);
    QFETCH(QList<int>, keys);

    CMarlMessageBox box(QStringLiteral("Header"), QStringLiteral("Text"), mask, 1);
    // standardButtons() returns the mask exactly as given. The unknown bits row shows this holds
    // even for bits that made no button.
    QCOMPARE(box.standardButtons(), mask);
    // Written as ::row because the local variable that QFETCH makes hides the helper function of
    // the same name.
    QCOMPARE(::row(box), row);
    QList<int> seenKeys;
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        // Maps each button to its value and back again. This checks that standardButton() and
        // button() agree for every button in the box.
        const int value = box.standardButton(button);
        seenKeys << value;
        QCOMPARE(box.button(value), button);
        auto *gradient = qobject_cast<CMarlGradientButton *>(button);
        QVERIFY(gradient);
        // Negative or positive is decided by the button's value, using the list in the data row,
        // and not by where the button stands in the row.
        QCOMPARE(gradient->buttonType(),
                 negative.contains(value) ? CMarlGradientButton::Negative : CMarlGradientButton::Positive);
        // Each tip is the button's own text. screenReaderTree() relies on this when it expects no
        // extra description for a button.
        QCOMPARE(button->toolTip(), button->text());
        QCOMPARE(button->parentWidget(), box.bottomFrame());
    }
    // buttons() goes by ascending value.
    std::sort(keys.begin(), keys.end());
    // seenKeys is filled in the order buttons() returns the buttons, and it is compared with the
    // sorted data list.
    QCOMPARE(seenKeys, keys);
    // Asking for a button that is not in the mask must give null, so every caller of button() has
    // to handle a null result.
    QVERIFY(!box.button(QMessageBox::Ok) || mask & QMessageBox::Ok);
    // A null button, like any button the box did not create itself, maps to 0.
    QCOMPARE(box.standardButton(nullptr), 0);
}

void tst_MarlMessageBox::execResults_data()
{
    QTest::addColumn<int>("mask");
    // A positive value clicks that standard button. 0 calls reject() and -1 clicks the title bar's
    // close button.
    QTest::addColumn<int>("press"); // 0: reject(), -1: the title bar's close button
    QTest::addColumn<int>("result");

    // exec() answers with the clicked button's own value, here Cancel's 0x400000. It does not
    // answer with QDialog's Accepted or Rejected.
    QTest::newRow("cancel") << 0x400400 << int(QMessageBox::Cancel) << 0x400000;
    QTest::newRow("ok") << 0x400400 << int(QMessageBox::Ok) << 0x400;
    QTest::newRow("retry") << 0x1c0000 << int(QMessageBox::Retry) << 0x80000;
    QTest::newRow("no") << 0x14000 << int(QMessageBox::No) << 0x10000;
    // 0x14000 is Yes 0x4000 together with No 0x10000. reject() answers 0 even though a No button
    // exists, so a caller cannot mistake it for No.
    QTest::newRow("reject") << 0x14000 << 0 << 0;
    // Closing from the title bar answers 0, the same as reject().
    QTest::newRow("title bar close") << 0x14000 << -1 << 0;
    // Even a box without any buttons can be ended, by calling reject().
    QTest::newRow("reject without buttons") << 0 << 0 << 0;
}

void tst_MarlMessageBox::execResults()
{
    QFETCH(int, mask);
    QFETCH(int, press);
    QFETCH(int, result);

    // This constructor takes the picture kind first, here 4 (information). The picture does not
    // change the answers.
    CMarlMessageBox box(4, QStringLiteral("Header"), QStringLiteral("Text"), mask, 1);
    const int answer = execWith(box, [&] {
        // The first tool button inside the title bar is taken to be its close button. Every branch
        // ends the box, so exec() always returns.
        if (press > 0)
            box.button(press)->click();
        else if (press == 0)
            box.reject();
        else
            box.titleBar()->findChild<QToolButton *>()->click();
    });
    QCOMPARE(answer, result);
}

void tst_MarlMessageBox::helpKeepsTheBoxOpen()
{
    // An empty header is allowed here. Only the buttons matter in this test.
    CMarlMessageBox box(QString(), QStringLiteral("Text"), QMessageBox::Help | QMessageBox::Cancel, 1);
    bool openAfterHelp = false;
    const int answer = execWith(box, [&] {
        box.button(QMessageBox::Help)->click();
        // Lets any close that a Help click may have queued run, so the visibility check below sees
        // its effect.
        QCoreApplication::processEvents();
        openAfterHelp = box.isVisible();
        box.button(QMessageBox::Cancel)->click();
    });
    QVERIFY(openAfterHelp);
    // Help does not end the box. Cancel's value is what comes back.
    QCOMPARE(answer, int(QMessageBox::Cancel));
}

void tst_MarlMessageBox::addedButtonsCloseWithTheirRole()
{
    CMarlMessageBox box(QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok, 1);
    // Neither button has a parent at this point. Adding them to the bottom frame's layout makes
    // them children of that frame, so they are destroyed with the box.
    auto *first = new QPushButton(QStringLiteral("First"));
    auto *last = new QPushButton(QStringLiteral("Last"));
    // The third argument decides the side: true places the button before the first spacer, false
    // places it after the standard buttons.
    box.addButton(first, 77, true);
    box.addButton(last, 78, false);
    QCOMPARE(::row(box), (QStringList{QStringLiteral("First"), QStringLiteral("|"), QStringLiteral("|"),
                                      QStringLiteral("OK"), QStringLiteral("Last")}));
    // Not among the box's own buttons.
    QCOMPARE(box.buttons().size(), 1);
    // An added button is not a standard button, so it maps to 0. Clicking it still ends exec()
    // with the value it was added with.
    QCOMPARE(box.standardButton(first), 0);
    // The same box is run three times. Each exec() answers the value of the button pressed in that
    // run.
    QCOMPARE(execWith(box, [&] { first->click(); }), 77);
    QCOMPARE(execWith(box, [&] { last->click(); }), 78);
    QCOMPARE(execWith(box, [&] { box.button(QMessageBox::Ok)->click(); }), int(QMessageBox::Ok));
}

void tst_MarlMessageBox::headerAndText_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");

    // Each empty case must hide its own label and leave the other one alone.
    QTest::newRow("both") << QStringLiteral("Header") << QStringLiteral("Text");
    QTest::newRow("no header") << QString() << QStringLiteral("Text");
    QTest::newRow("no text") << QStringLiteral("Header") << QString();
    QTest::newRow("neither") << QString() << QString();
}

void tst_MarlMessageBox::headerAndText()
{
    QFETCH(QString, header);
    QFETCH(QString, text);

    CMarlMessageBox box(header, text, QMessageBox::Ok, 1);
    // The window title is taken from the header given to the constructor.
    QCOMPARE(box.windowTitle(), header);
    QCOMPARE(box.header(), header);
    QCOMPARE(box.text(), text);
    // A label is hidden exactly when its string is empty, so an empty header or text leaves no
    // blank space in the box.
    QCOMPARE(headerLabel(box)->isHidden(), header.isEmpty());
    QCOMPARE(body(box)->isHidden(), text.isEmpty());
    // A screen reader gets both: the box is named after its header (its
    // title bar shows none) and described by its text, and each label
    // reads as what it shows.
    QCOMPARE(accessibleText(&box), header);
    // The box's description is its body text. With no text it is empty, as checked further down.
    QCOMPARE(accessibleText(&box, QAccessible::Description), text);
    QCOMPARE(accessibleText(headerLabel(box)), header);
    QCOMPARE(accessibleText(body(box)), text);

    // Setting them later shows and hides them the same way; the title stays.
    box.setHeader(QStringLiteral("Later"));
    // Setting a null text hides the body, just as an empty text does in the constructor.
    box.setText(QString());
    QVERIFY(!headerLabel(box)->isHidden());
    QVERIFY(body(box)->isHidden());
    // setHeader() changes only the label. The window title keeps the header that was given at
    // construction.
    QCOMPARE(box.windowTitle(), header);
    // The header can also be read through the meta-object property "header".
    QCOMPARE(box.property("header").toString(), QStringLiteral("Later"));
    // What the reader gets follows what the box shows.
    QCOMPARE(accessibleText(&box), QStringLiteral("Later"));
    // The header label's accessible name follows setHeader() at once, with no need to show the box
    // again.
    QCOMPARE(accessibleText(headerLabel(box)), QStringLiteral("Later"));
    QCOMPARE(accessibleText(&box, QAccessible::Description), QString());
    QCOMPARE(accessibleText(body(box)), QString());

    // The default constructor gives an empty title and a mask of 0, and hides both labels.
    CMarlMessageBox empty;
    QCOMPARE(empty.windowTitle(), QString());
    QCOMPARE(empty.standardButtons(), 0);
    QVERIFY(headerLabel(empty)->isHidden());
    QVERIFY(body(empty)->isHidden());
}

void tst_MarlMessageBox::outsideTextShowsLiterally()
{
    // Markup, a link, an ampersand and a line break are all mixed into one text that comes from
    // outside the program.
    const QString outside = QStringLiteral("<b>Studio</b> needs <a href=\"file:///etc/passwd\">this</a> & more\n"
                                           "second line");
    CMarlMessageBox box(4, QStringLiteral("Installer"), outside, QMessageBox::Ok, 1);
    // Plain text is the default, so markup in such a text is shown as characters and not
    // interpreted.
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QCOMPARE(box.text(), outside);
    // No text of the document is an anchor, so the link in the text cannot be followed.
    QVERIFY(anchors(body(box)->document()).isEmpty());
}

void tst_MarlMessageBox::richTextWhenAsked()
{
    const QString rich = QStringLiteral("Download it from <a href=\"https://example.invalid/pack\">the maker</a>.");
    CMarlMessageBox box(4, QStringLiteral("Header"), rich, QMessageBox::Ok, 1);
    // The format is switched after construction, and the text that was already set is laid out
    // again as rich text.
    box.setTextFormat(Qt::RichText);
    // With rich text, text() answers the text as it is shown, with the tags removed. This is not
    // the source string that was passed in.
    QCOMPARE(box.text(), QStringLiteral("Download it from the maker."));
    QCOMPARE(anchors(body(box)->document()), QStringList{QStringLiteral("https://example.invalid/pack")});
    QVERIFY(box.openExternalLinks());
    // A screen reader reads it as shown, without its markup.
    QCOMPARE(accessibleText(body(box)), QStringLiteral("Download it from the maker."));
    QCOMPARE(accessibleText(&box, QAccessible::Description), QStringLiteral("Download it from the maker."));

    // Back to plain: the same text as it stands.
    box.setTextFormat(Qt::PlainText);
    // Going back to plain text gives back the source string as it was passed, tags included.
    QCOMPARE(box.text(), rich);
    QCOMPARE(accessibleText(body(box)), rich);

    // Automatic: decided by the text, as the toolkit does.
    box.setTextFormat(Qt::AutoText);
    // AutoText treats the stored string as rich text because it starts with markup, so the shown
    // text loses its tags.
    QCOMPARE(box.text(), QStringLiteral("Download it from the maker."));
    box.setText(QStringLiteral("a < b"));
    // "a < b" is not taken to be markup, so under AutoText it comes back exactly as given.
    QCOMPARE(box.text(), QStringLiteral("a < b"));
}

void tst_MarlMessageBox::keyboardStops_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("backtabs");

    // Each link's text is the same as its target, so the stop helper can name a link by what is
    // selected.
    const QString links = QStringLiteral("See <a href=\"one\">one</a> and <a href=\"two\">two</a>.");
    // With no links the text is not a stop at all. From No, Tab wraps around to Yes and then comes
    // back to No.
    QTest::newRow("plain text") << QStringLiteral("Are you sure?") << int(Qt::PlainText)
                                << QStringList{QStringLiteral("Yes"), QStringLiteral("No")}
                                << QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    // Links written into plain text are only characters, so they give no stops.
    QTest::newRow("a link shown as text") << links << int(Qt::PlainText)
                                          << QStringList{QStringLiteral("Yes"), QStringLiteral("No")}
                                          << QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    QTest::newRow("rich text without links") << QStringLiteral("<b>Are</b> you sure?") << int(Qt::RichText)
                                             << QStringList{QStringLiteral("Yes"), QStringLiteral("No")}
                                             << QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    // Tab from No reaches the link first, because the text comes before the buttons in the focus
    // chain. Shift+Tab from No reaches Yes first.
    QTest::newRow("a link that starts the text")
        << QStringLiteral("<a href=\"one\">one</a> more thing.") << int(Qt::RichText)
        << QStringList{QStringLiteral("link one"), QStringLiteral("Yes"), QStringLiteral("No")}
        << QStringList{QStringLiteral("Yes"), QStringLiteral("link one"), QStringLiteral("No")};
    // Going forward the links are visited in text order and then the buttons. Going backward it is
    // Yes, then link two, then link one, and finally back to No.
    QTest::newRow("two links") << links << int(Qt::RichText)
                               << QStringList{QStringLiteral("link one"), QStringLiteral("link two"),
                                              QStringLiteral("Yes"), QStringLiteral("No")}
                               << QStringList{QStringLiteral("Yes"), QStringLiteral("link two"),
                                              QStringLiteral("link one"), QStringLiteral("No")};
}

// The text is never scrolled: Tab stops there only for its links, and the
// link it stops at is marked at once, the first after Tab, the last after
// Shift+Tab. Every stop so shows where the keyboard is.
void tst_MarlMessageBox::keyboardStops()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, backtabs);

    // The box is built with no text, and the format is set before the text. This way the text is
    // laid out only once, in the chosen format.
    CMarlMessageBox box(QStringLiteral("Header"), QString(), QMessageBox::Yes | QMessageBox::No, 1);
    box.setTextFormat(Qt::TextFormat(format));
    box.setText(text);
    box.show();
    // Key clicks go to the focus widget, which exists only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QAbstractButton *no = box.button(QMessageBox::No);

    // Where the keyboard is: a button by its text, the text by its marked
    // link (each link's text is its target).
    auto stop = [&box]() -> QString {
        // Names whatever the keyboard is on right now: a button by its text, the body by its
        // selected link, any other widget by its class name, and "nothing" when no widget has
        // focus.
        QWidget *focus = QApplication::focusWidget();
        if (auto *button = qobject_cast<QAbstractButton *>(focus))
            return button->text();
        if (focus == body(box)) {
            const QTextCursor cursor = body(box)->textCursor();
            return QStringLiteral("link ") + cursor.selectedText();
        }
        return focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing");
    };
    // Runs forward with Tab and then backward with Shift+Tab. Both runs start on No, so each data
    // list is read from the same starting point.
    for (const bool forward : {true, false}) {
        no->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(no->hasFocus());
        QStringList seen;
        for (int i = 0; i < tabs.size(); ++i) {
            // Sent to the current focus widget each time, so the key lands wherever the previous
            // press moved the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            seen << stop();
        }
        QCOMPARE(seen, forward ? tabs : backtabs);
    }
    // The body takes focus only for rich text that contains a link. In every other case it is
    // skipped, as the data rows show.
    QCOMPARE(body(box)->focusPolicy(), format == Qt::RichText && text.contains(QLatin1String("href"))
                                           ? Qt::StrongFocus
                                           : Qt::NoFocus);
}

// A text longer than the screen leaves the box on its screen: the text
// scrolls, and the keyboard stops at it to scroll it to its end.
void tst_MarlMessageBox::longTextScrollsOnItsScreen()
{
    QStringList lines;
    // 120 lines are more than any screen can show, so the body is forced to scroll.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 of a message far longer than any screen is high.").arg(i);
    CMarlMessageBox box(CMarlMessageBox::Critical, QStringLiteral("Header"), lines.join(QLatin1Char('\n')),
                        QMessageBox::Ok, 1);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    const QRect screen = box.screen()->availableGeometry();
    // Retried because the box may be fitted to its screen only after it is shown. The message
    // gives both heights if the box does not fit.
    QTRY_VERIFY2(screen.contains(box.frameGeometry()),
                 qPrintable(QStringLiteral("%1 tall on a screen %2 tall").arg(box.height()).arg(screen.height())));
    CMarlTextBrowser *text = body(box);
    QVERIFY(text->scrolls());
    // A scrolling text can be reached with Tab even without links, so the keyboard alone can
    // scroll it.
    QVERIFY(text->focusPolicy() & Qt::TabFocus);

    box.button(QMessageBox::Ok)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(box.button(QMessageBox::Ok)->hasFocus());
    // The box has only one button, so Tab from OK goes straight to the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(text->hasFocus());
    QScrollBar *bar = text->verticalScrollBar();
    // The text opens at its top.
    QCOMPARE(bar->value(), bar->minimum());
    QTest::keyClick(text, Qt::Key_PageDown);
    QVERIFY(bar->value() > bar->minimum());
    // Ctrl+End reaches the last line. It is retried because the scroll may be applied later.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // A screen reader reads it whole.
    QCOMPARE(accessibleText(text), lines.join(QLatin1Char('\n')));

    // A short text again: the box shrinks, and Tab passes the text; the
    // keyboard it had goes on to the button.
    box.setText(QStringLiteral("Short."));
    // Once the short text no longer scrolls, the body drops out of the focus chain.
    QTRY_VERIFY(!text->scrolls());
    QCOMPARE(text->focusPolicy(), Qt::NoFocus);
    // The body had the keyboard, and it is handed on to OK instead of being left on a widget that
    // can no longer take focus.
    QTRY_COMPARE(QApplication::focusWidget(), box.button(QMessageBox::Ok));
}

// A plain text keeps its paths and the names the caller gives each in one
// run; what the box answers and a screen reader reads is the text as given.
void tst_MarlMessageBox::runsKeptWholeInAPlainText()
{
    const QString name = QStringLiteral("Corvane Marl Suite");
    const QString path = QStringLiteral("/tmp/setup-ro/sub");
    // Gives a text with a path and a product name in it. Only the path is recognised as a run
    // without help from the caller.
    const QString text = QStringLiteral("Access is denied. The root %1 of %2 cannot be made.").arg(path, name);
    CMarlMessageBox box(CMarlMessageBox::Critical, QStringLiteral("Header"), text, QMessageBox::Ok, 1);
    // toRawText() keeps the characters exactly as stored, so the marks that hold a run together
    // are still there to compare against.
    QString shown = body(box)->document()->toRawText();
    QVERIFY(shown.contains(MarlTextRuns::keptWhole(path)));
    QVERIFY(!shown.contains(MarlTextRuns::keptWhole(name)));

    // Names given here are also kept whole, in addition to the paths the box finds on its own.
    box.setNamesKeptWhole(QStringList{name});
    shown = body(box)->document()->toRawText();
    QVERIFY(shown.contains(MarlTextRuns::keptWhole(path)));
    QVERIFY(shown.contains(MarlTextRuns::keptWhole(name)));
    // The marks exist only in the laid-out document. text() and the accessible texts still give
    // the string exactly as it was passed.
    QCOMPARE(box.text(), text);
    QCOMPARE(accessibleText(body(box)), text);
    QCOMPARE(accessibleText(&box, QAccessible::Description), text);

    // Rich text is shown as its markup says.
    box.setTextFormat(Qt::RichText);
    // U+2066 is the Unicode left-to-right isolate. It is never added to rich text, whose layout
    // follows its own markup.
    QVERIFY(!body(box)->document()->toRawText().contains(QChar(0x2066)));
}

void tst_MarlMessageBox::packageTextsLaidOut_data()
{
    // The four columns are: whether the box is laid out right to left, the message, the run that
    // must stay intact, and whether latin full stops are checked.
    QTest::addColumn<bool>("rightToLeft"); // the box in an Arabic run
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("run");      // a code, or a path: shown left to right, broken only after a separator
    QTest::addColumn<bool>("sentences");   // its full stops stand at the right of their sentences

    // A code in braces containing hyphens. Its only allowed break points are after those hyphens.
    const QString code = QStringLiteral("{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}");
    const QString refusal = QStringLiteral("ليست حزمة Windows Installer لـ %1 1.4.2 المذكور في التكوين (الخطأ 1620)")
                                .arg(code);
    // A path longer than a box line, so it has to break, and it may break only after a separator.
    const QString path = QStringLiteral(
        "C:\\Program Files\\Corvane Marl Suite\\Studio\\Plug-ins\\Effects and Filters\\studio-effects.dll");
    const QString writeError = QStringLiteral("Error 1310. Error writing to file: %1. Verify that you have access to "
                                              "that directory.")
                                   .arg(path);
    QTest::newRow("a product code and its version, English")
        << false << QStringLiteral("is not a Windows Installer package of the configuration's %1 1.4.2 (error 1620)")
                        .arg(code)
        << code << false;
    // The same code inside an Arabic sentence must still read left to right and not be reordered
    // by the surrounding text.
    QTest::newRow("a product code and its version, Arabic") << true << refusal << code << false;
    QTest::newRow("a package's file and its version, Arabic")
        << true << QStringLiteral("لا يمكن فتح MarlCodecs64.msi 1.4.2 (الخطأ 1620)") << QStringLiteral("MarlCodecs64.msi")
        << false;
    QTest::newRow("a package's path, English") << false << writeError << path << false;
    // The English write error shown in a right-to-left box. This row checks both the path and the
    // full stops of its sentences.
    QTest::newRow("a package's path, Arabic") << true << writeError << path << true;
    // No run is given for this row, so only the sentence check applies.
    QTest::newRow("a package's sentences, Arabic")
        << true
        << QStringLiteral("Error 1720. There is a problem with this Windows Installer package. A script required for "
                          "this install to complete could not be run. Contact your support personnel.")
        << QString() << true;
    // An Arabic sentence is followed by English ones in a second paragraph. Only the full stops of
    // the latin sentences are checked, and the Arabic full stop is skipped.
    QTest::newRow("a package's sentences after the run's own, Arabic")
        << true
        << QStringLiteral("فشلت عملية التثبيت.\n\nError 1720. There is a problem with this Windows Installer "
                          "package. Contact your support personnel.")
        << QString() << true;
}

// A message a package brings, laid out in the box: a code stays on one line
// in its own order, braces and all; a path longer than a line breaks after
// a separator only, never inside a folder's name; the package's English
// sentences read left to right in an Arabic box, each full stop at its
// sentence's end; and the text needs no horizontal scroll bar.
void tst_MarlMessageBox::packageTextsLaidOut()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QString, text);
    QFETCH(QString, run);
    QFETCH(bool, sentences);

    CMarlMessageBox box(CMarlMessageBox::Critical, QStringLiteral("Corvane Marl Suite"), text, QMessageBox::Ok, 1);
    // The direction is set on the box before it is shown, so the body lays out its blocks in that
    // direction.
    box.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Lets the layout passes that follow showing the box finish before the lines are measured.
    QCoreApplication::processEvents();
    CMarlTextBrowser *browser = body(box);
    // The whole text must fit the width. If a scroll bar appears, its maximum says by how many
    // pixels the text overflowed.
    QVERIFY2(!browser->horizontalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("a horizontal scroll bar of %1 pixels")
                            .arg(browser->horizontalScrollBar()->maximum())));
    QCOMPARE(box.text(), text);

    // These are the Unicode isolate marks, the left-to-right mark, the word joiner and the
    // zero-width space. The box may insert any of them, so they are ignored when characters are
    // matched.
    const auto isMark = [](QChar c) { return QStringLiteral("\u2066\u2069\u200E\u2060\u200B").contains(c); };
    // An empty run counts as found from the start, so the rows that only check sentences pass the
    // last check.
    bool runFound = run.isEmpty();
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        // Every block takes on the box's direction, including English blocks inside an Arabic box.
        QCOMPARE(block.textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QString shown = block.text();
        const QTextLayout *layout = block.layout();
        QStringList lines;
        // Collects the text of each laid-out line with the marks removed, joined by " | ". It is
        // used only to describe the layout in failure messages.
        for (int i = 0; i < layout->lineCount(); ++i)
            lines << MarlTextRuns::withoutRunMarks(
                shown.mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength()));
        const QString described = lines.join(QStringLiteral(" | "));
        // The characters of the run as shown, in its order.
        QList<qsizetype> positions;
        // Finds the run in the shown text, skipping marks and accepting a no-break space for a
        // space and U+2011 for a hyphen. On a mismatch it steps back by the number matched and
        // starts again.
        for (qsizetype i = 0, matched = 0; i < shown.size() && matched < run.size(); ++i) {
            if (isMark(shown.at(i)))
                continue;
            const bool same = shown.at(i) == run.at(matched)
                || (shown.at(i) == QChar(0x00A0) && run.at(matched) == QLatin1Char(' '))
                || (shown.at(i) == QChar(0x2011) && run.at(matched) == QLatin1Char('-'));
            if (same) {
                positions << i;
                ++matched;
            } else {
                positions.clear();
                i -= matched;
                matched = 0;
            }
        }
        // Only a complete match counts. positions then holds one text index for each character of
        // the run.
        if (!run.isEmpty() && positions.size() == run.size()) {
            runFound = true;
            const QFontMetricsF metrics(browser->document()->defaultFont());
            // Whether the run would fit on one line: its width against the text width minus the
            // margin on each side. For example, a 300 pixel run fits a 320 pixel width with 8
            // pixel margins, because 300 is less than 304.
            const bool fits = metrics.horizontalAdvance(run) < browser->document()->textWidth()
                    - 2 * browser->document()->documentMargin();
            for (int k = 1; k < positions.size(); ++k) {
                const QTextLine line = layout->lineForTextPosition(int(positions.at(k)));
                const QTextLine before = layout->lineForTextPosition(int(positions.at(k - 1)));
                // On the same line, each character must stand further right than the one before
                // it. That is left-to-right order even inside a right-to-left box.
                if (line.lineNumber() == before.lineNumber()) {
                    // Left to right, each character right of the one before.
                    QVERIFY2(line.cursorToX(int(positions.at(k))) > before.cursorToX(int(positions.at(k - 1))),
                             qPrintable(QStringLiteral("\"%1\" stands left of \"%2\": %3")
                                            .arg(run.at(k))
                                            .arg(run.at(k - 1))
                                            .arg(described)));
                    continue;
                }
                // A new line inside the run: only where it does not fit,
                // and only after a separator (a path's, or a code's hyphen).
                QVERIFY2(!fits, qPrintable(QStringLiteral("%1 broken: %2").arg(run, described)));
                // The character before a break must be a backslash, a slash or a hyphen, so that
                // no folder name or code part is split.
                QVERIFY2(QStringLiteral("\\/-").contains(run.at(k - 1)),
                         qPrintable(QStringLiteral("%1 broken inside a name: %2").arg(run, described)));
            }
        }
        // Rows without latin sentences stop here, after the run check.
        if (!sentences)
            continue;
        // Each full stop of a latin sentence stands right of the letter
        // before it.
        for (qsizetype i = 1; i < shown.size(); ++i) {
            // A period counts as a full stop only at the end of the block or before a space or a
            // mark. A period inside a file name such as ".dll" is skipped.
            if (shown.at(i) != QLatin1Char('.') || (i + 1 < shown.size() && !shown.at(i + 1).isSpace()
                                                     && !isMark(shown.at(i + 1))))
                continue;
            // Steps back over any marks to reach the real character that ends the sentence.
            qsizetype letter = i - 1;
            while (letter > 0 && isMark(shown.at(letter)))
                --letter;
            // Only full stops after an ASCII letter or digit are checked. An Arabic sentence's own
            // full stop is free to stand on its left.
            if (shown.at(letter).unicode() >= 0x80 || !shown.at(letter).isLetterOrNumber())
                continue;
            const QTextLine line = layout->lineForTextPosition(int(i));
            // Compares the two positions only when both are on the same line. Across lines their x
            // positions say nothing about order.
            if (line.lineNumber() != layout->lineForTextPosition(int(letter)).lineNumber())
                continue;
            // (The cursor may stand on the letter's far edge where an
            // isolate ends between them.)
            QVERIFY2(line.cursorToX(int(i)) >= line.cursorToX(int(letter)),
                     qPrintable(QStringLiteral("a full stop left of its sentence: %1").arg(described)));
        }
    }
    // The run must appear intact somewhere in the body. Otherwise the failure names the run that
    // was not found.
    QVERIFY2(runFound, qPrintable(run));
}

void tst_MarlMessageBox::suppressionOptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("key");

    // Option 1 has no key, so the box offers no checkbox and stores nothing.
    QTest::newRow("1: none") << 1 << QString();
    // Options 2 to 4 each map to a fixed key under Common/CommonMessageBox.
    QTest::newRow("2: delete item") << 2 << QStringLiteral("DeleteItemDialogSuppressed");
    QTest::newRow("3: delete item group") << 3 << QStringLiteral("DeleteItemGroupDialogSuppressed");
    QTest::newRow("4: copying from device") << 4 << QStringLiteral("CopyingFromDeviceToPCDialogSuppressed");
    // Outside 1 to 4: as 1, never bound to an empty key.
    QTest::newRow("0") << 0 << QString();
    // Values outside 1 to 4, whether above or below, behave like option 1.
    QTest::newRow("5") << 5 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void tst_MarlMessageBox::suppressionOptions()
{
    QFETCH(int, option);
    QFETCH(QString, key);

    CMarlMessageBox box(QStringLiteral("Delete?"), QStringLiteral("Text"), QMessageBox::Yes | QMessageBox::No, option);
    box.setCheckBoxText(QStringLiteral("Do not ask again"));
    QCOMPARE(box.checkBoxText(), QStringLiteral("Do not ask again"));
    // The checkbox text can be set for any option, but the box is shown only when the option has a
    // key.
    QCOMPARE(box.isCheckBoxVisible(), !key.isEmpty());
    // init() cleared the settings, so no option starts out suppressed.
    QVERIFY(!CMarlMessageBox::isSuppressed(option));

    // Ticking writes the flag at once, before the box closes.
    box.setCheckBoxChecked(true);
    // For an option without a key the box still reports being checked. Only the write to the
    // settings is skipped.
    QVERIFY(box.isCheckBoxChecked());
    {
        QSettings settings;
        if (key.isEmpty()) {
            // Nothing at all is written, not even an entry under an empty key. The failure message
            // lists any stray keys.
            QVERIFY2(settings.allKeys().isEmpty(), qPrintable(settings.allKeys().join(QLatin1Char(','))));
        } else {
            QCOMPARE(settings.value(QStringLiteral("Common/CommonMessageBox/") + key).toBool(), true);
            // Exactly one key is written, under the group path, and nothing else.
            QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("Common/CommonMessageBox/") + key});
        }
    }
    // isSuppressed() reads the flag back from the settings. It does not come from the box's
    // checkbox.
    QCOMPARE(CMarlMessageBox::isSuppressed(option), !key.isEmpty());

    box.setCheckBoxChecked(false);
    // Unticking clears the flag at once, as ticking set it.
    QVERIFY(!CMarlMessageBox::isSuppressed(option));
    // A default of true is passed, so the check passes only if the key is still stored and holds
    // false. A removed key would read as true.
    if (!key.isEmpty())
        QCOMPARE(QSettings().value(QStringLiteral("Common/CommonMessageBox/") + key, true).toBool(), false);
}

void tst_MarlMessageBox::suppressionFlagsOutsideTheBox_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("stored");

    // setSuppressed() accepts options that have no key and stores nothing for them.
    QTest::newRow("1") << 1 << false;
    QTest::newRow("3") << 3 << true;
    QTest::newRow("9") << 9 << false;
}

void tst_MarlMessageBox::suppressionFlagsOutsideTheBox()
{
    QFETCH(int, option);
    QFETCH(bool, stored);

    // Sets the flag without any box existing, using the same key the checkbox would write.
    CMarlMessageBox::setSuppressed(option, true);
    QCOMPARE(CMarlMessageBox::isSuppressed(option), stored);
    // One key is stored for an option that has one, and none otherwise.
    QCOMPARE(QSettings().allKeys().size(), stored ? 1 : 0);
    // The flags outlast the objects: another settings object reads them.
    QSettings settings;
    // sync() on a second settings object makes it read the stored state, which shows the flag has
    // really been written.
    settings.sync();
    // Clearing works for every option, so each row ends with nothing suppressed.
    CMarlMessageBox::setSuppressed(option, false);
    QVERIFY(!CMarlMessageBox::isSuppressed(option));
}

void tst_MarlMessageBox::picture_data()
{
    QTest::addColumn<int>("iconKind");
    QTest::addColumn<bool>("picture");

    // Kind 0 means no picture.
    QTest::newRow("0") << 0 << false;
    // Kinds 1 to 4 are question, warning, critical and information. Each of them has a standard
    // picture.
    QTest::newRow("question") << 1 << true;
    QTest::newRow("warning") << 2 << true;
    QTest::newRow("critical") << 3 << true;
    QTest::newRow("information") << 4 << true;
    // An unknown kind such as 5 shows no picture rather than falling back to one.
    QTest::newRow("5") << 5 << false;
}

void tst_MarlMessageBox::picture()
{
    QFETCH(int, iconKind);
    QFETCH(bool, picture);

    CMarlMessageBox box(iconKind, QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok, 1);
    // iconKind() gives back the number exactly as passed, even when it is one the box does not
    // know.
    QCOMPARE(box.iconKind(), iconKind);
    QWidget *holder = box.findChild<QWidget *>(QStringLiteral("iconHolder"));
    QCOMPARE(!holder->isHidden(), picture);
    // The picture column is visible exactly when the box has a pixmap.
    QCOMPARE(!box.pixmap().isNull(), picture);

    QPixmap own(16, 16);
    own.fill(Qt::red);
    // A pixmap set by the caller replaces the kind's own picture and shows the column, whatever
    // the kind was.
    box.setPixmap(own);
    QVERIFY(!holder->isHidden());
    // Compared as images, because two pixmaps only compare equal by identity.
    QCOMPARE(box.pixmap().toImage(), own.toImage());

    // The constructor without a kind makes a box with no picture at all.
    CMarlMessageBox plain(QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok, 1);
    QVERIFY(plain.pixmap().isNull());
    QVERIFY(plain.findChild<QWidget *>(QStringLiteral("iconHolder"))->isHidden());
}

void tst_MarlMessageBox::screenReaderTree_data()
{
    QTest::addColumn<int>("iconKind");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("pictureName");

    // Boxes without a picture, and question or information boxes, are plain dialogs.
    QTest::newRow("no picture") << 0 << QAccessible::Dialog << QString();
    QTest::newRow("question") << 1 << QAccessible::Dialog << QStringLiteral("Question");
    // Warning and critical boxes are alerts. The critical box's picture is named "Error".
    QTest::newRow("warning") << 2 << QAccessible::AlertMessage << QStringLiteral("Warning");
    QTest::newRow("critical") << 3 << QAccessible::AlertMessage << QStringLiteral("Error");
    QTest::newRow("information") << 4 << QAccessible::Dialog << QStringLiteral("Information");
    // An unknown kind gives a plain dialog, and its picture has no name.
    QTest::newRow("unknown kind") << 5 << QAccessible::Dialog << QString();
}

// What a screen reader finds when the box opens, read through the tree
// below the box as the reader walks it.
void tst_MarlMessageBox::screenReaderTree()
{
    QFETCH(int, iconKind);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, pictureName);

    const QString header = QStringLiteral("Studio could not be installed");
    const QString text = QStringLiteral("The disk is full.");
    CMarlMessageBox box(iconKind, header, text, QMessageBox::Ok | QMessageBox::Cancel, 1);
    // Makes OK the default, so that only OK reports the default-button state further down.
    box.setDefaultButton(QMessageBox::Ok);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(face);
    // An error or a warning is an alert, which the reader announces at
    // once; it is named by its header and described by its text.
    QCOMPARE(face->role(), role);
    QCOMPARE(face->text(QAccessible::Name), header);
    QCOMPARE(face->text(QAccessible::Description), text);

    // Looked up in the tree below the box, the way a screen reader walks it, rather than asked of
    // each widget directly.
    const QList<QAccessibleInterface *> tree = subtree(face);
    // The header is a heading that reads as it stands, not a filler.
    QAccessibleInterface *heading = inTree(tree, headerLabel(box));
    // A null result would mean the header label is not reachable from the box.
    QVERIFY(heading);
    QCOMPARE(heading->role(), QAccessible::Heading);
    QCOMPARE(heading->text(QAccessible::Name), header);

    // The picture says the kind of message, not the header again.
    QAccessibleInterface *picture = inTree(tree, box.findChild<QLabel *>(QStringLiteral("icon")));
    QVERIFY(picture);
    // The picture's name is the kind of message, for example "Error" for kind 3. It is empty when
    // there is no picture.
    QCOMPARE(picture->text(QAccessible::Name), pictureName);
    // A picture with no name is allowed to have any role. Only named pictures must be graphics.
    if (!pictureName.isEmpty())
        QCOMPARE(picture->role(), QAccessible::Graphic);

    // Each button is a push button named by its text, which its tip only
    // repeats: it has no description.
    const QList<QAbstractButton *> buttons = box.buttons();
    // Only Ok and Cancel were asked for, so only these two are walked.
    QCOMPARE(buttons.size(), 2);
    for (QAbstractButton *button : buttons) {
        QAccessibleInterface *pushButton = inTree(tree, button);
        QVERIFY(pushButton);
        QCOMPARE(pushButton->role(), QAccessible::Button);
        QCOMPARE(pushButton->text(QAccessible::Name), button->text());
        // The tip repeats the text (buttonRow() checks that), so it must not be read a second time
        // as the description.
        QCOMPARE(pushButton->text(QAccessible::Description), QString());
        // Only the default button, OK, reports the default state.
        QCOMPARE(pushButton->state().defaultButton, box.standardButton(button) == QMessageBox::Ok);
        QVERIFY(pushButton->actionInterface());
        // A screen reader needs the press action in order to click the button.
        // screenReaderPressesAButton() uses it.
        QVERIFY(pushButton->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

void tst_MarlMessageBox::textWithTheKeyboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");

    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 of a message far longer than any screen is high.").arg(i);
    // A long text reaches the focus chain by scrolling, with no links at all.
    QTest::newRow("a text to scroll") << lines.join(QLatin1Char('\n')) << int(Qt::PlainText);
    // A short text reaches the focus chain by having a link.
    QTest::newRow("a text with a link")
        << QStringLiteral("Download it from <a href=\"https://example.com/\">the maker</a>.") << int(Qt::RichText);
}

// Tab brings the keyboard to the text: the text alone has the focus for a
// screen reader, named by what it says, and it shows that it has the
// keyboard as every stop does.
void tst_MarlMessageBox::textWithTheKeyboard()
{
    QFETCH(QString, text);
    QFETCH(int, format);

    // The text is set after the format so that it is laid out once, in that format.
    CMarlMessageBox box(CMarlMessageBox::Critical, QStringLiteral("Header"), QString(), QMessageBox::Ok, 1);
    box.setTextFormat(Qt::TextFormat(format));
    box.setText(text);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    CMarlTextBrowser *browser = body(box);
    // Retried because the body's focus policy may change only once the layout has shown it scrolls
    // or has links.
    QTRY_VERIFY(browser->focusPolicy() & Qt::TabFocus);
    box.button(QMessageBox::Ok)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(box.button(QMessageBox::Ok)->hasFocus());
    // Tab from the only button reaches the body.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(browser->hasFocus());

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
    QList<QAccessibleInterface *> focused;
    // Collects every interface below the box that says it has focus. Exactly one is expected,
    // which rules out the box or a parent frame also claiming focus.
    for (QAccessibleInterface *below : subtree(face)) {
        if (below->state().focused)
            focused << below;
    }
    QCOMPARE(focused.size(), 1);
    QCOMPARE(focused.first()->object(), browser);
    // The body must have a name of its own, or a screen reader would announce nothing when it gets
    // focus.
    QVERIFY(!browser->accessibleName().isEmpty());
    QCOMPARE(focused.first()->text(QAccessible::Name), browser->accessibleName());

    // The frame that shows the keyboard, in the highlight's colour, over
    // the edge of the text's margin.
    const QImage shown = browser->grab().toImage();
    // The highlight colour of the active group is used because the window is active.
    const QColor cue = browser->palette().color(QPalette::Active, QPalette::Highlight);
    // One pixel in from the left edge at half the height, and one pixel down from the top at half
    // the width. Both must have the cue's colour, so the frame covers the margin's edge.
    QCOMPARE(QColor(shown.pixel(1, shown.height() / 2)), cue);
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, 1)), cue);
}

// A screen reader presses a button as a click would: the box closes with
// that button's value.
void tst_MarlMessageBox::screenReaderPressesAButton()
{
    // Kind 3 makes this a critical box. The box is never shown, so the press works without a
    // visible window.
    CMarlMessageBox box(3, QStringLiteral("Header"), QStringLiteral("Text"),
                        QMessageBox::Ok | QMessageBox::Cancel, 1);
    QAccessibleInterface *cancel = QAccessible::queryAccessibleInterface(box.button(QMessageBox::Cancel));
    QVERIFY(cancel && cancel->actionInterface());
    QSignalSpy clicked(box.button(QMessageBox::Cancel), &QAbstractButton::clicked);
    // The press goes through the accessibility action interface and not through a mouse event.
    cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Retried in case the action delivers the click later.
    QTRY_COMPARE(clicked.count(), 1);
    // result() is set even though exec() never ran, so a screen reader's press has the same effect
    // as a click.
    QCOMPARE(box.result(), int(QMessageBox::Cancel));
}

void tst_MarlMessageBox::defaultAndPositiveButtons()
{
    CMarlMessageBox box(QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Yes | QMessageBox::No, 1);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Set after showing, so focus can move to the new default at once.
    box.setDefaultButton(QMessageBox::No);
    auto *no = qobject_cast<QPushButton *>(box.button(QMessageBox::No));
    QVERIFY(no->isDefault());
    QTRY_VERIFY(no->hasFocus());
    // Ok is not in the mask, so the call is ignored and No stays the default.
    box.setDefaultButton(QMessageBox::Ok); // no such button: nothing happens
    QVERIFY(no->isDefault());

    // Returns true when the button exists and its look has been changed.
    QVERIFY(box.setButtonPositive(QMessageBox::No, true));
    QCOMPARE(qobject_cast<CMarlGradientButton *>(no)->buttonType(), CMarlGradientButton::Positive);
    QVERIFY(box.setButtonPositive(QMessageBox::Yes, false));
    QCOMPARE(qobject_cast<CMarlGradientButton *>(box.button(QMessageBox::Yes))->buttonType(),
             CMarlGradientButton::Negative);
    // Returns false for a button the box does not have, so callers can tell the call failed.
    QVERIFY(!box.setButtonPositive(QMessageBox::Cancel, true));

    // Return presses the focused button.
    QTest::keyClick(no, Qt::Key_Return);
    // Return pressed on the focused No ends the box with No's value.
    QCOMPARE(box.result(), int(QMessageBox::No));
}

void tst_MarlMessageBox::textsFollowTheTranslator()
{
    ButtonTranslator translator;
    // Installed before the box is built, because the button texts are translated when the buttons
    // are created.
    QCoreApplication::installTranslator(&translator);
    {
        CMarlMessageBox box(QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel, 1);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("Jawohl"));
        // The translator gave no answer for "Cancel", so the source text shows.
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    }
    {
        // The picture's name, for a screen reader, too.
        CMarlMessageBox box(3, QString(), QString(), QMessageBox::Ok, 1);
        // The picture's accessible name is translated in the "Message box icon" context.
        QCOMPARE(accessibleText(box.findChild<QLabel *>(QStringLiteral("icon"))), QStringLiteral("Fehler"));
    }
    // Removed before the last box is built, which must show the source texts again.
    QCoreApplication::removeTranslator(&translator);
    CMarlMessageBox box(3, QString(), QString(), QMessageBox::Ok, 1);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QCOMPARE(accessibleText(box.findChild<QLabel *>(QStringLiteral("icon"))), QStringLiteral("Error"));
}

void tst_MarlMessageBox::bottomFrameHeightFromTheStyle()
{
    // 44 differs from the form's 42, so matching it proves the box asked the style for the height.
    BoxStyle::bottomHeight = 44;
    CMarlMessageBox box(QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok, 1);
    QCOMPARE(box.bottomFrame()->minimumHeight(), 44);
    QCOMPARE(box.bottomFrame()->maximumHeight(), 44);
}

void tst_MarlMessageBox::progressArea()
{
    CMarlMessageBox box(QStringLiteral("Copying"), QStringLiteral("Copying the files"), QMessageBox::Cancel, 1);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *animation = box.findChild<CMarlAnimationWidget *>(QStringLiteral("animationWidget"));

    // Returns the existing progressBar child rather than making a new one. It shows the bar and
    // starts the animation.
    CMarlProgressBar *bar = box.showProgressBar();
    QCOMPARE(bar, box.findChild<CMarlProgressBar *>(QStringLiteral("progressBar")));
    QVERIFY(bar->isVisible());
    QVERIFY(animation->isVisible());
    QVERIFY(animation->isRunning());

    // showBusy() moves the message into a second text browser. The body stays visible but text()
    // becomes empty.
    box.showBusy();
    QVERIFY(body(box)->isVisible());
    QCOMPARE(box.text(), QString());
    // Every text browser except the body. Exactly one other is expected, and it holds the moved
    // message.
    QList<CMarlTextBrowser *> browsers = box.findChildren<CMarlTextBrowser *>();
    browsers.removeOne(body(box));
    QCOMPARE(browsers.size(), 1);
    QVERIFY(browsers.first()->isVisible());
    QCOMPARE(browsers.first()->toPlainText(), QStringLiteral("Copying the files"));
    // The animation is given its size hint, which BoxStyle's 16 by 16 frames decide.
    QCOMPARE(animation->size(), animation->sizeHint());

    box.showDone();
    // showDone() fills the bar to 100 and keeps it visible.
    QCOMPARE(bar->value(), 100);
    QVERIFY(bar->isVisible());
    QVERIFY(!animation->isVisible());
    // Hidden, not stopped.
    QVERIFY(animation->isRunning());
    // Stopped by hand, since showDone() only hid it and a running timer would outlive the test.
    animation->stop();
}

void tst_MarlMessageBox::adjustHeightForWidth()
{
    CMarlMessageBox box(QStringLiteral("Header"),
                        QStringLiteral("A text long enough to take several lines in the box, so that its height "
                                       "depends on the width it is given."),
                        QMessageBox::Ok, 1);
    // Fits the height to the wrapped text at the box's width, and makes that height fixed.
    box.adjustHeightForWidth();
    QCOMPARE(box.minimumHeight(), box.maximumHeight());
    // A pixel is allowed below the size hint for rounding in the text's layout.
    QVERIFY(box.height() >= box.sizeHint().height() - 1);
    // The width stays between the form's minimum and maximum, as form() checks.
    QVERIFY(box.width() >= 290 && box.width() <= 350);
}

void tst_MarlMessageBox::staticHelpers()
{
    // The default button has the focus when the box runs.
    bool focused = false;
    // The timer fires inside execModal()'s event loop. The modal box is reached through
    // activeModalWidget().
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The last argument of execModal() is the default button. It must already have focus when
        // the box runs.
        focused = box->focusWidget() == box->button(QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    // A null parent is accepted. The answer is the value of the clicked button.
    QCOMPARE(CMarlMessageBox::execModal(nullptr, QStringLiteral("Header"), QStringLiteral("Text"),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             int(QMessageBox::No));
    QVERIFY(focused);

    QPixmap picture(8, 8);
    picture.fill(Qt::blue);
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The pixmap passed in is shown, so pixmap() is not null.
        QVERIFY(!box->pixmap().isNull());
        box->reject();
    });
    // reject() answers 0 here as well, just as with exec().
    QCOMPARE(CMarlMessageBox::execModalWithPixmap(nullptr, QStringLiteral("Header"), QStringLiteral("Text"),
                                                  QMessageBox::Ok, QMessageBox::Ok, picture),
             0);

    // A non-modal box returns at once and deletes itself when closed.
    QPointer<CMarlMessageBox> seen;
    // Guards against a second click on the next timer tick, which could fire before the box is
    // gone.
    bool answered = false;
    CMarlDialogTitleBar::Color colour = CMarlDialogTitleBar::Gray;
    bool pictureShown = true;
    // Polls every 5 milliseconds, because the box is not yet active when showNonModal() returns.
    QTimer answer;
    answer.setInterval(5);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
        if (!box || answered)
            return;
        answered = true;
        // The QPointer becomes null when the box is deleted, which is what the last check waits
        // for.
        seen = box;
        colour = box->titleBarColor();
        // A null pixmap was passed, so the picture column must stay hidden.
        pictureShown = !box->findChild<QWidget *>(QStringLiteral("iconHolder"))->isHidden();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    // The last argument sets the title bar's colour. It is read back from the box once the box
    // appears.
    CMarlMessageBox::showNonModal(nullptr, QStringLiteral("Header"), QStringLiteral("Text"), QMessageBox::Ok,
                                  QMessageBox::Ok, QPixmap(), CMarlDialogTitleBar::Green);
    // showNonModal() returns before any box is active, so nothing here waits for an answer.
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(answered);
    QCOMPARE(colour, CMarlDialogTitleBar::Green);
    QVERIFY(!pictureShown);
    // Waits for the box to delete itself after the click. Otherwise cleanup() would find it still
    // there as a top-level widget.
    QTRY_VERIFY(seen.isNull());
}

// Creates the QApplication that the widgets, the style and the settings paths all need, then runs
// every slot with its data rows.
QTEST_MAIN(tst_MarlMessageBox)
#include "tst_marlmessagebox.moc"
