// The wizard header: two lines of text with their font sizes.

#include "widgets/marltextlabel.h"
#include "widgets/marlwizardheader.h"

#include <QApplication>
#include <QLayout>
#include <QSpacerItem>
#include <QtTest>

class tst_MarlWizardHeader : public QObject
{
    Q_OBJECT

private slots:
    void newHeader();
    void labelsFollowTheProperties();
    void sizeSetsNormalWeight_data();
    void sizeSetsNormalWeight();
    void nonPositiveSizeIsRefused();

private:
    // Direct children in creation order. The tests take index 0 as the primary label and index 1
    // as the secondary.
    static QList<CMarlTextLabel *> labels(const CMarlWizardHeader &header)
    {
        return header.findChildren<CMarlTextLabel *>(QString(), Qt::FindDirectChildrenOnly);
    }
};

void tst_MarlWizardHeader::newHeader()
{
    CMarlWizardHeader header;
    const QList<CMarlTextLabel *> both = labels(header);
    QCOMPARE(both.size(), 2);
    QCOMPARE(header.primaryLabel(), QString());
    QCOMPARE(header.secondaryLabel(), QString());
    // Default point sizes are 16 for the primary label and 12 for the secondary.
    QCOMPARE(header.primaryLabelSize(), 16);
    QCOMPARE(header.secondaryLabelSize(), 12);
    for (CMarlTextLabel *label : both)
        QCOMPARE(label->font().weight(), QFont::Normal);

    // Primary, secondary, then a spacer that takes the rest of the height.
    QLayout *layout = header.layout();
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), both.at(0));
    QCOMPARE(layout->itemAt(1)->widget(), both.at(1));
    QSpacerItem *spacer = layout->itemAt(2)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // With zero margins, the primary label starts at y 0.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));

    header.resize(300, 200);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    CMarlTextLabel *primary = both.at(0);
    CMarlTextLabel *secondary = both.at(1);
    QCOMPARE(primary->y(), 0);
    QCOMPARE(primary->height(), primary->sizeHint().height());
    // The secondary label lies below the primary, each at its hinted height.
    QVERIFY(secondary->y() > primary->geometry().bottom());
    QCOMPARE(secondary->height(), secondary->sizeHint().height());
    QVERIFY(primary->height() > secondary->height());
    // The spacer reaches the last pixel row of the 200 px header and absorbs the spare height.
    QCOMPARE(spacer->geometry().bottom(), 199);
    QVERIFY(spacer->geometry().height() > 100);
}

void tst_MarlWizardHeader::labelsFollowTheProperties()
{
    CMarlWizardHeader header;
    // setProperty() returns true only for a declared Q_PROPERTY, so these calls also check that
    // the property exists.
    QVERIFY(header.setProperty("primaryLabel", QStringLiteral("Welcome")));
    QVERIFY(header.setProperty("secondaryLabel", QStringLiteral("Install the suite")));
    QCOMPARE(labels(header).at(0)->text(), QStringLiteral("Welcome"));
    QCOMPARE(labels(header).at(1)->text(), QStringLiteral("Install the suite"));
    QCOMPARE(header.property("primaryLabel").toString(), QStringLiteral("Welcome"));
    QVERIFY(header.setProperty("secondaryLabelSize", 9));
    QCOMPARE(labels(header).at(1)->font().pointSize(), 9);
    QCOMPARE(header.property("secondaryLabelSize").toInt(), 9);
}

void tst_MarlWizardHeader::sizeSetsNormalWeight_data()
{
    QTest::addColumn<bool>("primary");

    QTest::newRow("primary") << true;
    QTest::newRow("secondary") << false;
}

void tst_MarlWizardHeader::sizeSetsNormalWeight()
{
    QFETCH(bool, primary);

    CMarlWizardHeader header;
    CMarlTextLabel *label = labels(header).at(primary ? 0 : 1);
    QFont bold = label->font();
    // The label is made bold first, so the check below shows that the size setter resets the
    // weight to Normal.
    bold.setBold(true);
    label->setFont(bold);
    if (primary)
        header.setPrimaryLabelSize(20);
    else
        header.setSecondaryLabelSize(20);
    QCOMPARE(label->font().pointSize(), 20);
    QCOMPARE(label->font().weight(), QFont::Normal);
    QCOMPARE(primary ? header.primaryLabelSize() : header.secondaryLabelSize(), 20);
}

void tst_MarlWizardHeader::nonPositiveSizeIsRefused()
{
    CMarlWizardHeader header;
    // The warning must match exactly, or the test fails. The refused size leaves the default 16 in
    // place.
    QTest::ignoreMessage(QtWarningMsg, "CMarlWizardHeader::setLabelSize: point size 0 is not positive");
    header.setPrimaryLabelSize(0);
    QCOMPARE(header.primaryLabelSize(), 16);
}

QTEST_MAIN(tst_MarlWizardHeader)
#include "tst_marlwizardheader.moc"
