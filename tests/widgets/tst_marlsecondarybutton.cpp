/*
 * Tests CMarlSecondaryButton and CMarlBridgeButton under one CMarlMetricsTestStyle, which is
 * installed as the application style for the whole run. Size-hint tests rebuild the expected
 * contents size from font metrics and then add the style's push-button padding. Paint tests call
 * grab() and then read the fields the style recorded on its last draw, such as lastSecondaryText
 * and lastSecondaryIcon. Menu tests queue a zero-delay timer before the press that opens the menu.
 * That timer runs inside the menu's own event loop, so the press call returns only after the menu
 * has closed. cleanup() requires every top-level widget to be gone after each test.
 */
#include "widgets/marlbridgebutton.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlstylevalues.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;

// The button's own icon, 8x6 and filled through the style helper. Its pixel colour is what the
// paint tests look for in drawn and composed icons, so it must differ from the colour of the
// look's picture.
QPixmap ownIcon()
{
    return Style::filled(QSize(8, 6), 0xffffff00);
}

// Sizes the way the style turns a button's contents into its size.
QSize pushButtonSize(int width, int height)
{
    // The tests assume the style's CT_PushButton size is the contents plus PushButtonPadding,
    // added to width and height separately.
    return QSize(width, height) + Style::PushButtonPadding;
}

// Closes the next pop-up menu once it is up and remembers where it was.
void closeNextMenu(QPoint *position, QStringList *log = nullptr)
{
    // A zero-delay timer runs on the next pass of whatever event loop is running. For a popup menu
    // that is the menu's own loop, so this must be called before the press that opens the menu.
    QTimer::singleShot(0, qApp, [position, log]() {
        QWidget *popup = QApplication::activePopupWidget();
        // If no popup is up when the timer fires, nothing is recorded and *position keeps its old
        // value.
        if (!popup) {
            return;
        }
        *position = popup->pos();
        if (log) {
            log->append(QStringLiteral("menu shown"));
        }
        popup->close();
    });
}

} // namespace

class tst_MarlSecondaryButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roleAndFontRoleFollowTheType_data();
    void roleAndFontRoleFollowTheType();
    void sizeHint_data();
    void sizeHint();
    void styleWithoutIconSizeNeverGivesANegativeWidth_data();
    void styleWithoutIconSizeNeverGivesANegativeWidth();
    void wordWrap();
    void keys_data();
    void keys();
    void menuOpensCentredBetweenItsSignals();
    void buttonDestroyedWhileItsMenuRuns();
    void paintOption_data();
    void paintOption();
    void secondaryLookComposesTheIcons();

    void bridgeButtonDefaults();
    void bridgeButtonOpacity_data();
    void bridgeButtonOpacity();

private:
    // Set once in initTestCase and never replaced. The paint tests read its last* fields after
    // grab(), which works only while the buttons are drawn by this style.
    Style *m_style = nullptr;
};

void tst_MarlSecondaryButton::initTestCase()
{
    m_style = new Style;
    // QApplication takes ownership of a style passed to setStyle, so m_style is never deleted
    // here.
    QApplication::setStyle(m_style);
}

void tst_MarlSecondaryButton::cleanup()
{
    // QTRY_VERIFY keeps processing events until closed and deferred-deleted windows are gone. A
    // test that leaves a top-level widget fails here rather than disturbing the next test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlSecondaryButton::roleAndFontRoleFollowTheType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("fontRole");

    // Each row pairs a button type with the style role and the font role the button should then
    // publish as properties.
    QTest::newRow("text link") << int(CMarlSecondaryButton::TextLink)
                               << QStringLiteral("marl.commonuilibrary.button.secondary.textlink")
                               << QStringLiteral("widgetlibrary.button.secondary.textlink");
    QTest::newRow("secondary") << int(CMarlSecondaryButton::Secondary)
                               << QStringLiteral("marl.commonuilibrary.button.secondary.default")
                               << QStringLiteral("widgetlibrary.button.secondary.secondary");
    QTest::newRow("user defined") << int(CMarlSecondaryButton::UserDefined)
                                  << QStringLiteral("marl.commonuilibrary.button.secondary.user")
                                  << QStringLiteral("widgetlibrary.button.secondary.default");
}

void tst_MarlSecondaryButton::roleAndFontRoleFollowTheType()
{
    QFETCH(int, type);
    QFETCH(QString, role);
    QFETCH(QString, fontRole);

    CMarlSecondaryButton button;
    // Defaults before any change: a new button is UserDefined and already carries the user-defined
    // roles.
    QCOMPARE(button.buttonType(), CMarlSecondaryButton::UserDefined);
    QVERIFY(button.qstyleRole().endsWith(QLatin1String(".user")));
    QCOMPARE(button.property(MarlFontRoleProperty).toString(),
             QStringLiteral("widgetlibrary.button.secondary.default"));

    // Through the meta-object, as the style reads it.
    QVERIFY(button.setProperty("buttonType", type));
    // setProperty returns true only if the "buttonType" property exists and accepts the int. The
    // getter and both role properties must then follow the new type.
    QCOMPARE(int(button.buttonType()), type);
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(), role);
    QCOMPARE(button.property(MarlFontRoleProperty).toString(), fontRole);
}

void tst_MarlSecondaryButton::sizeHint_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withIcon");
    // QSize() is invalid and selects the "XXXX" placeholder branch in sizeHint(). QSize(0, 0) is
    // valid and means the text alone.
    QTest::addColumn<QSize>("contents");   // before the style's padding; -1 = text width or height

    const QSize link = Style::TextLinkIconSize;
    const QSize secondary = Style::SecondaryIconSize;
    // A text-link without text is measured from its icon alone, no "XXXX".
    QTest::newRow("text link, no text") << int(CMarlSecondaryButton::TextLink) << QString() << false << link;
    QTest::newRow("secondary, no text") << int(CMarlSecondaryButton::Secondary) << QString() << false << secondary;
    // The test expects 7 pixels between icon and text. For example, an icon 16 wide plus "Help" 26
    // wide gives contents of 16 + 7 + 26 = 49.
    QTest::newRow("text link with text") << int(CMarlSecondaryButton::TextLink) << QStringLiteral("Help") << false
                                         << QSize(link.width() + 7, link.height());
    // A user-defined button with neither text nor icon is measured as the placeholder "XXXX".
    QTest::newRow("user, nothing") << int(CMarlSecondaryButton::UserDefined) << QString() << false << QSize();
    QTest::newRow("user, text") << int(CMarlSecondaryButton::UserDefined) << QStringLiteral("More options")
                                << false << QSize(0, 0);
    // A user-defined button keeps its own 20x20 icon size, giving 27 pixels of width before the
    // text and a height of at least 20.
    QTest::newRow("user, own icon and text") << int(CMarlSecondaryButton::UserDefined) << QStringLiteral("Go")
                                             << true << QSize(20 + 7, 20);
}

void tst_MarlSecondaryButton::sizeHint()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, withIcon);
    QFETCH(QSize, contents);

    CMarlSecondaryButton button;
    // iconType turns the int column back into the button-type enum.
    button.setButtonType(CMarlSecondaryButton::iconType(type));
    button.setText(text);
    if (withIcon) {
        button.setIcon(QIcon(ownIcon()));
        button.setIconSize(QSize(20, 20));
    }
    const QFontMetrics metrics = button.fontMetrics();
    QSize expected;
    // Three cases: placeholder text, icon only (contents as given), or contents widened by the
    // text and as tall as the taller of the two.
    if (!contents.isValid()) {
        expected = metrics.size(Qt::TextShowMnemonic, QStringLiteral("XXXX"));
    } else if (text.isEmpty()) {
        expected = contents;
    } else {
        const QSize textSize = metrics.size(Qt::TextShowMnemonic, text);
        // For example, contents (27, 20) with "Go" measuring 14x16 give (41, 20) before padding.
        expected = QSize(contents.width() + textSize.width(), qMax(contents.height(), textSize.height()));
    }
    QCOMPARE(button.sizeHint(), pushButtonSize(expected.width(), expected.height()));
}

void tst_MarlSecondaryButton::styleWithoutIconSizeNeverGivesANegativeWidth_data()
{
    QTest::addColumn<bool>("hasPicture");
    QTest::addColumn<QSize>("iconSize");

    // The picture's own size stands in for the missing icon size; without a
    // picture the icon takes no room.
    QTest::newRow("picture only") << true << Style::TextLinkIconSize;
    QTest::newRow("nothing at all") << false << QSize(0, 0);
}

// With answersButtonSize off, the button must work out its icon size without the style's help. It
// is expected to take the look picture's size, or 0x0 when providesLookPictures is false.
void tst_MarlSecondaryButton::styleWithoutIconSizeNeverGivesANegativeWidth()
{
    QFETCH(bool, hasPicture);
    QFETCH(QSize, iconSize);

    // The style is declared before the button, so the button is destroyed first. setStyle(nullptr)
    // at the end returns the button to the application style.
    auto style = std::make_unique<Style>();
    style->answersButtonSize = false;
    style->providesLookPictures = hasPicture;
    CMarlSecondaryButton button;
    button.setStyle(style.get());
    button.setButtonType(CMarlSecondaryButton::TextLink);
    QCOMPARE(button.styleIconSize(), iconSize);

    button.setText(QStringLiteral("Help"));
    const QSize textSize = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("Help"));
    // For example, with no picture the icon contributes 0, so "Help" at 26 wide gives contents 0 +
    // 7 + 26 = 33.
    const int contentsWidth = iconSize.width() + 7 + textSize.width();
    const QSize contents(contentsWidth, qMax(iconSize.height(), textSize.height()));
    QCOMPARE(button.sizeHint(), style->sizeFromContents(QStyle::CT_PushButton, nullptr, contents, &button));
    // Whatever the style reports, the hint must be at least as wide as the text.
    QVERIFY(button.sizeHint().width() >= textSize.width());
    button.setStyle(nullptr);
}

void tst_MarlSecondaryButton::wordWrap()
{
    CMarlSecondaryButton button;
    button.setText(QStringLiteral("A rather long link text that wraps"));
    QVERIFY(!button.wordWrap());
    // Without word wrap the minimum size hint equals the full size hint, so the text is never cut.
    const QSize unwrapped = button.minimumSizeHint();
    QCOMPARE(unwrapped, button.sizeHint());

    button.setWordWrap(true);
    QVERIFY(button.wordWrap());
    QVERIFY(button.sizePolicy().hasHeightForWidth());
    // When wrapped, the minimum width shrinks to three "X" characters, while the height stays that
    // of the one-line hint.
    QCOMPARE(button.minimumSizeHint().width(), button.fontMetrics().horizontalAdvance(QStringLiteral("XXX")));
    QCOMPARE(button.minimumSizeHint().height(), button.sizeHint().height());

    // A new size policy does not switch word wrap off, neither directly nor
    // through the property.
    button.setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    QVERIFY(button.wordWrap());
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QVERIFY(button.setProperty("sizePolicy", QVariant::fromValue(QSizePolicy(QSizePolicy::Preferred,
                                                                                QSizePolicy::Minimum))));
    QVERIFY(button.wordWrap());

    // Narrow widths wrap into more lines: the height grows by whole lines.
    const QFontMetrics metrics = button.fontMetrics();
    // extra is the vertical space the hint adds beyond one text line. It is added back to the
    // wrapped text height below.
    const int extra = button.sizeHint().height() - metrics.height();
    const int narrow = metrics.horizontalAdvance(QStringLiteral("A rather"));
    // The 4000-pixel-high rectangle keeps boundingRect from clipping the wrapped text.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, narrow, 4000), Qt::TextShowMnemonic | Qt::TextWordWrap,
                                               button.text());
    QCOMPARE(button.heightForWidth(narrow), wrapped.height() + extra);
    // A narrow width needs more lines than 2000 pixels does, so its height must be greater.
    QVERIFY(button.heightForWidth(narrow) > button.heightForWidth(2000));

    button.setWordWrap(false);
    // Switching wrap off drops height-for-width but keeps the horizontal policy last set through
    // the property.
    QVERIFY(!button.sizePolicy().hasHeightForWidth());
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
}

void tst_MarlSecondaryButton::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clicksOnPress");

    QTest::newRow("return") << int(Qt::Key_Return) << true;
    QTest::newRow("enter") << int(Qt::Key_Enter) << true;
    // Space keeps the toolkit's press-and-release click.
    QTest::newRow("space") << int(Qt::Key_Space) << false;
}

void tst_MarlSecondaryButton::keys()
{
    QFETCH(int, key);
    QFETCH(bool, clicksOnPress);

    CMarlSecondaryButton button;
    button.setText(QStringLiteral("Link"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Return and Enter click at once on press and leave the button not down. Space only marks the
    // button down.
    QTest::keyPress(&button, Qt::Key(key));
    QCOMPARE(clicked.count(), clicksOnPress ? 1 : 0);
    QCOMPARE(button.isDown(), !clicksOnPress);
    QTest::keyRelease(&button, Qt::Key(key));
    // Either way, exactly one click has happened once the key is released.
    QCOMPARE(clicked.count(), 1);
}

void tst_MarlSecondaryButton::menuOpensCentredBetweenItsSignals()
{
    QWidget window;
    window.setGeometry(200, 200, 300, 200);
    // The button is a child of the window, so destroying the window deletes it and cleanup() stays
    // satisfied.
    auto *button = new CMarlSecondaryButton(&window);
    button->setText(QStringLiteral("Options"));
    button->setGeometry(40, 50, 120, 30);
    QMenu menu;
    menu.addAction(QStringLiteral("First entry"));
    menu.addAction(QStringLiteral("Second entry"));
    button->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList log;
    connect(button, &CMarlSecondaryButton::menuAboutToShow, this, [&log]() { log.append(QStringLiteral("about")); });
    connect(button, &CMarlSecondaryButton::menuHidden, this, [&log]() { log.append(QStringLiteral("hidden")); });
    QPoint shownAt;
    // Queued before the press, so the timer fires while the menu's loop is running.
    closeNextMenu(&shownAt, &log);
    // mousePress returns only after the menu has closed. This is why the log is already complete
    // on the next line.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));

    QCOMPARE(log, (QStringList{QStringLiteral("about"), QStringLiteral("menu shown"), QStringLiteral("hidden")}));
    const QSize hint = menu.sizeHint();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    // The menu is centred on the button's centre using its sizeHint. Integer halves round toward
    // zero: a hint of 101x50 at centre (300, 265) gives (250, 240).
    QCOMPARE(shownAt, QPoint(centre.x() - hint.width() / 2, centre.y() - hint.height() / 2));
    // Releases the button pressed above so it is not left down.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

void tst_MarlSecondaryButton::buttonDestroyedWhileItsMenuRuns()
{
    QWidget window;
    window.setGeometry(200, 200, 300, 200);
    // QPointer becomes null when the button is deleted, which the checks after the press rely on.
    QPointer<CMarlSecondaryButton> button = new CMarlSecondaryButton(&window);
    button->setText(QStringLiteral("Options"));
    button->setGeometry(40, 50, 120, 30);
    QMenu menu;
    menu.addAction(QStringLiteral("Close the window"));
    button->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The spy is attached while the button still exists. A count of zero afterwards shows
    // menuHidden never fired for the destroyed button.
    QSignalSpy hidden(button.data(), &CMarlSecondaryButton::menuHidden);
    bool menuWasUp = false;
    // The menu's own event loop destroys the button, then the menu closes.
    QTimer::singleShot(0, qApp, [&]() {
        menuWasUp = QApplication::activePopupWidget() == &menu;
        // Deleting the button inside the menu's loop means the press handler resumes with its
        // button gone.
        delete button.data();
        menu.close();
    });
    QTest::mousePress(button.data(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));

    QVERIFY(menuWasUp);
    QVERIFY(button.isNull());
    QCOMPARE(hidden.count(), 0);
}

void tst_MarlSecondaryButton::paintOption_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("iconSize");

    QTest::newRow("text link") << int(CMarlSecondaryButton::TextLink) << Style::TextLinkIconSize;
    // A user-defined button draws its icon at the size set on it, while a text link is drawn at
    // the style's TextLinkIconSize.
    QTest::newRow("user defined") << int(CMarlSecondaryButton::UserDefined) << QSize(20, 20);
}

void tst_MarlSecondaryButton::paintOption()
{
    QFETCH(int, type);
    QFETCH(QSize, iconSize);

    CMarlSecondaryButton button;
    button.setButtonType(CMarlSecondaryButton::iconType(type));
    button.setIcon(QIcon(ownIcon()));
    button.setIconSize(QSize(20, 20));
    button.setText(QStringLiteral("Read more"));
    button.setInvertedLook(true);
    button.setWordWrap(true);
    QVERIFY(button.invertedLook());
    // grab() paints through m_style, which records the text, icon, icon size and flags it was
    // given.
    button.grab();

    QCOMPARE(m_style->lastSecondaryText, QStringLiteral("Read more"));
    QCOMPARE(QSize(m_style->lastSecondaryIconWidth, m_style->lastSecondaryIconHeight), iconSize);
    QVERIFY(m_style->lastSecondaryInverted);
    QVERIFY(m_style->lastSecondaryWordWrap);
    const QImage drawn = m_style->lastSecondaryIcon.pixmap(iconSize).toImage();
    // A text link's icon is expected in TextLinkColour, whereas a user-defined button passes
    // ownIcon through unchanged.
    const QColor expected = type == int(CMarlSecondaryButton::TextLink) ? QColor::fromRgba(Style::TextLinkColour)
                                                                        : QColor(255, 255, 0);
    QCOMPARE(drawn.pixelColor(1, 1), expected);
}

void tst_MarlSecondaryButton::secondaryLookComposesTheIcons()
{
    CMarlSecondaryButton button;
    button.setButtonType(CMarlSecondaryButton::Secondary);
    button.setIcon(QIcon(ownIcon()));
    // The 8x6 icon is smaller than SecondaryIconSize, so the composed icon shows the look's
    // picture around it.
    button.setIconSize(QSize(8, 6));
    button.grab();

    const QSize base = Style::SecondaryIconSize;
    QCOMPARE(QSize(m_style->lastSecondaryIconWidth, m_style->lastSecondaryIconHeight), base);
    // The button's own icon sits centred over the look's picture, in the
    // mode the button is drawn in (not the active window: disabled).
    const QImage composed = m_style->lastSecondaryIcon.pixmap(base, QIcon::Disabled, QIcon::Off).toImage();
    QCOMPARE(composed.size(), base);
    // Both reference colours go through the same disabled-mode pixmap conversion as the composed
    // icon, so the pixel comparisons below match.
    const QColor own = QIcon(ownIcon()).pixmap(QSize(8, 6), QIcon::Disabled, QIcon::Off).toImage().pixelColor(0, 0);
    const QColor look = QIcon(Style::filled(base, Style::SecondaryColour))
                            .pixmap(base, QIcon::Disabled, QIcon::Off)
                            .toImage()
                            .pixelColor(0, 0);
    // If the two colours were equal, the position checks below could not tell the layers apart.
    QVERIFY(own != look);
    QCOMPARE(composed.pixelColor(base.width() / 2, base.height() / 2), own);
    QCOMPARE(composed.pixelColor(1, 1), look);
    // Horizontal edges of the centred icon: for a base 24 wide, the own icon covers columns 8 to
    // 15. Column 7 and column 16 show the look.
    QCOMPARE(composed.pixelColor((base.width() - 8) / 2 - 1, base.height() / 2), look);
    QCOMPARE(composed.pixelColor((base.width() - 8) / 2, base.height() / 2), own);
    QCOMPARE(composed.pixelColor((base.width() + 8) / 2, base.height() / 2), look);
}

void tst_MarlSecondaryButton::bridgeButtonDefaults()
{
    CMarlBridgeButton button;
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.button.bridge"));
    QCOMPARE(button.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.button.bridge.label"));
    QVERIFY(button.isCheckable());
    // Bridge buttons are checkable and auto-exclusive, so siblings under one parent behave like
    // radio buttons.
    QVERIFY(button.autoExclusive());
    QCOMPARE(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

void tst_MarlSecondaryButton::bridgeButtonOpacity_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("bounceIn");
    QTest::addColumn<bool>("opaqueDuring");   // right after the bounce starts
    QTest::addColumn<bool>("opaqueAfter");    // once the bounce has ended

    // A checked button fades in from nothing, and stays faded out after a
    // bounce out until it is unchecked or bounced in again.
    QTest::newRow("checked, in") << true << true << false << true;
    // Bouncing out leaves a checked button transparent, while unchecked buttons end opaque in both
    // directions.
    QTest::newRow("checked, out") << true << false << true << false;
    QTest::newRow("unchecked, in") << false << true << true << true;
    QTest::newRow("unchecked, out") << false << false << true << true;
}

void tst_MarlSecondaryButton::bridgeButtonOpacity()
{
    QFETCH(bool, checked);
    QFETCH(bool, bounceIn);
    QFETCH(bool, opaqueDuring);
    QFETCH(bool, opaqueAfter);

    QWidget window;
    auto *button = new CMarlBridgeButton(&window);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Window, Qt::white);
    button->setPalette(palette);
    button->setIcon(QIcon(Style::filled(QSize(32, 32), 0xff00ff00)));
    button->setIconSize(QSize(32, 32));
    button->setGeometry(10, 10, 60, 60);
    button->setChecked(checked);
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The style paints the panel red over the white ground, at the button's
    // opacity: red when opaque, white when transparent.
    const QColor red = QColor::fromRgba(Style::BridgePanelColour);
    // Pixel (2, 2) is sampled from a fresh grab each call, so it reflects the opacity at that
    // moment.
    const auto colour = [button]() { return button->grab().toImage().pixelColor(2, 2); };
    QCOMPARE(colour(), red);
    button->bounce(bounceIn);
    QCOMPARE(colour(), opaqueDuring ? red : QColor(Qt::white));
    // The bounce is driven by a QTimeLine child. Waiting for it to stop gives the end state.
    auto *timeLine = button->findChild<QTimeLine *>();
    QVERIFY(timeLine);
    QTRY_COMPARE(timeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(colour(), opaqueAfter ? red : QColor(Qt::white));

    // Unchecking restores full opacity whatever the bounce left behind.
    button->setChecked(false);
    QCOMPARE(colour(), red);
}

QTEST_MAIN(tst_MarlSecondaryButton)
#include "tst_marlsecondarybutton.moc"
