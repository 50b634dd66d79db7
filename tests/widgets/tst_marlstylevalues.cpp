/*
 * Checks the exact numbers of the widget set's style enumerators, and the two casts,
 * marlstyleoption_cast and marlstylehint_cast, that turn a toolkit option or hint return into one
 * of the set's records. Each test builds records or plain toolkit objects and casts them through a
 * base pointer, as a style receives them. It expects success for genuine records, including
 * copy-constructed and assigned ones. It expects failure for plain objects of the same type,
 * sliced copies, records of another kind and null. A last check has records still passing the
 * toolkit's own qstyleoption_cast to their toolkit base.
 */
#include "widgets/marlstylevalues.h"

#include <QtTest>

// The records of the widget set's style vocabulary, and the casts a style
// uses before it reads their trailing fields.
class tst_MarlStyleValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesSitAtTheToolkitsCustomBases();
    void recordsAreRecognised();
    void plainOptionWithTheSameTypeIsRejected();
    void slicedCopyIsRejected();
    void recordCopyIsRecognised();
    void extendedRecordsStillPassTheToolkitsCast();
    void hintReturnsAreRecognised();
};

// Pins each enumerator to an exact number, so reordering an enumeration or moving its base breaks
// here. The primitive element sits just above 0x0f000000, the other enumerators shown above
// 0xf0000000, and the option type at 0xf06. Different enumerations may share a number, as the
// control element and the contents type both do with 0xf0000001.
void tst_MarlStyleValues::valuesSitAtTheToolkitsCustomBases()
{
    QCOMPARE(int(PE_MarlToolTipFrame), 0x0f000001);
    QCOMPARE(uint(CE_MarlSecondaryButton), 0xf0000001u);
    QCOMPARE(uint(SE_MarlBottomTrimmedRect), 0xf0000002u);
    QCOMPARE(uint(CT_MarlDownloadButton), 0xf0000001u);
    QCOMPARE(uint(PM_MarlScrollBarButtonExtent), 0xf0000015u);
    QCOMPARE(uint(SH_MarlFontForRole), 0xf0000005u);
    QCOMPARE(uint(SH_MarlTranslucentWindows), 0xf0000006u);
    QCOMPARE(uint(SP_MarlContactDefault), 0xf000001cu);
    QCOMPARE(SO_MarlArrowToolTip, 0xf06);
}

void tst_MarlStyleValues::recordsAreRecognised()
{
    CMarlStyleOptionTextLabel label;
    label.text = QStringLiteral("abc");
    const QStyleOption *option = &label;
    // The cast goes through a QStyleOption pointer, and reading back "abc" shows the trailing
    // field is reached through it.
    const auto *cast = marlstyleoption_cast<CMarlStyleOptionTextLabel>(option);
    QVERIFY(cast);
    QCOMPARE(cast->text, QStringLiteral("abc"));
    // A genuine record is still rejected when the cast names a record of another kind.
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionPopup>(option));

    CMarlStyleOptionWaitAnimation wait;
    wait.frameIndex = 5;
    QCOMPARE(marlstyleoption_cast<CMarlStyleOptionWaitAnimation>(static_cast<QStyleOption *>(&wait))->frameIndex, 5);

    CMarlStyleOptionPhasedProgressBar phased;
    const QStyleOption *phasedOption = &phased;
    QVERIFY(marlstyleoption_cast<CMarlStyleOptionPhasedProgressBar>(phasedOption));
    // Same toolkit type, another record.
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionProgressBar>(phasedOption));
}

void tst_MarlStyleValues::plainOptionWithTheSameTypeIsRejected()
{
    // A widget that hands the style a plain option of a custom type (or a
    // toolkit option while carrying a role that names a record) must not make
    // the style read past the option.
    QStyleOption plain(1, SO_MarlTextLabel);
    // The option type alone must not be enough for the cast to succeed.
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionTextLabel>(&plain));

    // A default toolkit progress bar option is rejected by the record cast built on that same
    // toolkit type.
    QStyleOptionProgressBar bar;
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionProgressBar>(&bar));

    QStyleOption waitLike;
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionWaitAnimation>(&waitLike));
    // A null option pointer gives a null result rather than being read.
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionWaitAnimation>(static_cast<QStyleOption *>(nullptr)));
}

void tst_MarlStyleValues::slicedCopyIsRejected()
{
    CMarlStyleOptionProgressBar record;
    record.busy = true;
    // The toolkit copies options this way before it hands them on; the copy
    // has no trailing fields.
    QStyleOptionProgressBar copy = record;
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionProgressBar>(&copy));
    // Not even when it carries the record's marker.
    copy.version = record.version;
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionProgressBar>(&copy));

    // The item list row record behaves the same: a copy sliced to the view item base fails even
    // with the version copied over.
    CMarlStyleOptionItemListRow row;
    QStyleOptionViewItem rowCopy = row;
    rowCopy.version = row.version;
    QVERIFY(!marlstyleoption_cast<CMarlStyleOptionItemListRow>(&rowCopy));
}

void tst_MarlStyleValues::recordCopyIsRecognised()
{
    CMarlStyleOptionSecondaryButton button;
    button.text = QStringLiteral("Details");
    button.wordWrap = true;
    // A copy-constructed record stays recognisable, with its trailing fields, here text and
    // wordWrap, carried over.
    const CMarlStyleOptionSecondaryButton copy(button);
    const auto *cast = marlstyleoption_cast<CMarlStyleOptionSecondaryButton>(static_cast<const QStyleOption *>(&copy));
    QVERIFY(cast);
    QCOMPARE(cast->text, QStringLiteral("Details"));
    QVERIFY(cast->wordWrap);

    CMarlStyleOptionSecondaryButton assigned;
    // Assignment into an existing record must keep it recognisable, just as copy construction
    // does.
    assigned = button;
    QVERIFY(marlstyleoption_cast<CMarlStyleOptionSecondaryButton>(static_cast<QStyleOption *>(&assigned)));

    CMarlStyleOptionPhasedProgressBar phased;
    phased.phaseTexts.insert(1, QStringLiteral("Copying"));
    // A record with a container field must survive copying with the map entry at key 1 intact.
    const CMarlStyleOptionPhasedProgressBar phasedCopy(phased);
    const auto *phasedCast =
        marlstyleoption_cast<CMarlStyleOptionPhasedProgressBar>(static_cast<const QStyleOption *>(&phasedCopy));
    QVERIFY(phasedCast);
    QCOMPARE(phasedCast->phaseTexts.value(1), QStringLiteral("Copying"));
}

void tst_MarlStyleValues::extendedRecordsStillPassTheToolkitsCast()
{
    CMarlStyleOptionProgressBar record;
    record.maximum = 10;
    const QStyleOption *option = &record;
    // The record still passes the toolkit's own cast to its base, so toolkit code reads base
    // fields such as maximum = 10 unchanged.
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    QVERIFY(bar);
    QCOMPARE(bar->maximum, 10);

    CMarlStyleOptionItemListRow row;
    QVERIFY(qstyleoption_cast<const QStyleOptionViewItem *>(static_cast<const QStyleOption *>(&row)));
}

void tst_MarlStyleValues::hintReturnsAreRecognised()
{
    CMarlStyleHintReturnButtonSize size;
    // A fresh button size hint return starts with both width and height at -1.
    QCOMPARE(size.width, -1);
    QCOMPARE(size.height, -1);
    QStyleHintReturn *hint = &size;
    QVERIFY(marlstylehint_cast<CMarlStyleHintReturnButtonSize>(hint));
    // A genuine hint record is rejected when the cast names another record kind.
    QVERIFY(!marlstylehint_cast<CMarlStyleHintReturnFont>(hint));

    QStyleHintReturn plain;
    QVERIFY(!marlstylehint_cast<CMarlStyleHintReturnButtonSize>(&plain));
    QStyleHintReturnMask mask;
    QVERIFY(!marlstylehint_cast<CMarlStyleHintReturnMargins>(&mask));
    // A plain hint return built with the font record's type is rejected, as plain options are for
    // option records.
    QStyleHintReturn sameType(1, SH_MarlReturnFont);
    QVERIFY(!marlstylehint_cast<CMarlStyleHintReturnFont>(&sameType));
}

QTEST_GUILESS_MAIN(tst_MarlStyleValues)
#include "tst_marlstylevalues.moc"
