// The classifier code picker and the territory picker, driven by keys and clicks.
#include "OrvalenFixtures.h"

#include "ui/OKATOEdForms.h"
#include "ui/OKONXEdForms.h"

#include "common/ModalDrivers.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class ClassifierPickers : public OrvalenFolder
{
protected:
    void SetUp() override
    {
        OrvalenFolder::SetUp();
        WritePersons({});
    }
};

QString CurrentCode(QDialog *D)
{
    QTreeWidgetItem *item = D->findChild<QTreeWidget *>(u"CodeList"_s)->currentItem();
    return item ? item->text(0) : QString();
}

TEST_F(ClassifierPickers, OkvedSearchFollowsTheTypedBeginningAndRemovesWhatBreaksTheCode)
{
    TDM dm;
    TOKONXEdDlg picker(dm);
    picker.SetSelectKind(skOKVED);
    picker.SetSelectID(u"02"_s);
    EXPECT_EQ(picker.windowTitle(), u"Справочник ОКВЭД"_s);
    WhenModal<TOKONXEdDlg>([](TOKONXEdDlg *p) {
        auto *search = p->findChild<QLineEdit *>(u"SearchEd"_s);
        EXPECT_EQ(CurrentCode(p), u"02"_s);
        EXPECT_EQ(search->text(), u"02"_s);
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClick(search, Qt::Key_0);
        QTest::keyClick(search, Qt::Key_1);
        EXPECT_EQ(CurrentCode(p), u"01"_s);
        QTest::keyClick(search, Qt::Key_X);
        EXPECT_EQ(search->text(), u"01"_s);
        EXPECT_EQ(search->cursorPosition(), 2);
        TypeText(search, u".1"_s);
        EXPECT_EQ(CurrentCode(p), u"01.1"_s);
        TypeText(search, u"9"_s); // 01.19 matches nothing: the last match stays the choice
        QTest::mouseClick(p->findChildren<QPushButton *>().front(), Qt::LeftButton);
    });
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(picker.SelectID(), u"01.1"_s);
}

TEST_F(ClassifierPickers, SearchEditsTakeTheirKindsCodesAndCancelRestoresTheRow)
{
    TDM dm;
    {
        TOKONXEdDlg picker(dm);
        picker.SetSelectKind(skOPF);
        EXPECT_EQ(picker.findChild<QLineEdit *>(u"SearchEd"_s)->maxLength(), 5);
    }
    ASSERT_EQ(dm.GetKFSTitle(u"16"_s), u"Частная собственность"_s); // the table stands on 16
    TOKONXEdDlg picker(dm);
    picker.SetSelectKind(skKFS);
    WhenModal<TOKONXEdDlg>([](TOKONXEdDlg *p) {
        auto *search = p->findChild<QLineEdit *>(u"SearchEd"_s);
        EXPECT_EQ(search->maxLength(), 2);
        EXPECT_EQ(CurrentCode(p), u"16"_s);
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClick(search, Qt::Key_0); // 0 alone is no code to search
        EXPECT_EQ(CurrentCode(p), u"16"_s);
        QTest::keyClick(search, Qt::Key_5);
        EXPECT_EQ(CurrentCode(p), u"05"_s);
        QTest::keyClick(search, Qt::Key_Escape);
    });
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(dm.Classifier(TClassifierKind::KFS).CurrentCode(), u"16"_s);
}

// Waits for the event loop to make Ready true (the territory picker positions
// itself a second after its tree is built).
template <class Predicate>
bool WaitFor(Predicate &&Ready, int Milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!Ready() && timer.elapsed() < Milliseconds)
        QTest::qWait(20);
    return Ready();
}

QTreeWidgetItem *ItemOf(QTreeWidget *Tree, const QString &Code)
{
    const QList<QTreeWidgetItem *> found =
        Tree->findItems(Code + u" — "_s, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

TEST_F(ClassifierPickers, TerritoryPickerShowsTheStartCodeCheckedInsideItsRegion)
{
    TDM dm;
    TOKATOEdDlg picker(dm);
    picker.SetSelectID(u"46204000000"_s);
    WhenModal<TOKATOEdDlg>([](TOKATOEdDlg *p) {
        auto *tree = p->findChild<QTreeWidget *>(u"OKATOTree"_s);
        ASSERT_TRUE(WaitFor([tree] {
            QTreeWidgetItem *district = ItemOf(tree, u"46204000000"_s);
            return district && district->checkState(0) == Qt::Checked;
        }));
        QTreeWidgetItem *region = ItemOf(tree, u"46000000000"_s);
        QTreeWidgetItem *district = ItemOf(tree, u"46204000000"_s);
        EXPECT_TRUE(region->isExpanded());
        EXPECT_EQ(district->parent(), region);
        EXPECT_EQ(tree->currentItem(), district);
        EXPECT_EQ(ItemOf(tree, u"45000000000"_s)->parent(), nullptr);

        // Checking the town inside the district unchecks the district.
        district->setExpanded(true);
        QTreeWidgetItem *town = ItemOf(tree, u"46204501000"_s);
        const QRect row = tree->visualItemRect(town);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        EXPECT_EQ(town->checkState(0), Qt::Checked);
        EXPECT_EQ(district->checkState(0), Qt::Unchecked);

        // The code search takes digits only and jumps to the first territory
        // after the focused one (the district: the click checked the town
        // without focusing it) whose code begins with the typed digits; the
        // user types on, a whole code, in the field.
        auto *code = p->findChild<QLineEdit *>(u"CodeSearch"_s);
        QTest::mouseClick(code, Qt::LeftButton);
        QTest::keyClick(code, Qt::Key_A);
        EXPECT_TRUE(code->text().isEmpty());
        QTest::keyClick(code, Qt::Key_4);
        EXPECT_EQ(tree->currentItem(), town);
        EXPECT_EQ(QApplication::focusWidget(), code);
        TypeText(code, u"6204501000"_s);
        EXPECT_EQ(code->text(), u"46204501000"_s);
        EXPECT_EQ(tree->currentItem(), town);
        EXPECT_EQ(QApplication::focusWidget(), code);
        QTest::mouseClick(p->findChildren<QPushButton *>().front(), Qt::LeftButton);
    });
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(picker.SelectID(), u"46204501000"_s);
}

TEST_F(ClassifierPickers, UnknownStartCodeLeavesNothingCheckedAndOkTakesTheRowANameSearchSelected)
{
    TDM dm;
    TOKATOEdDlg picker(dm);
    picker.SetSelectID(u"99999"_s);
    WhenModal<TOKATOEdDlg>([&picker](TOKATOEdDlg *p) {
        EXPECT_TRUE(WaitFor([&picker] { return picker.Started(); }));
        QTest::qWait(1200);
        // The name search finds a part of a name in any letter case and
        // selects its row; the focus stays in the field for the next letter.
        auto *name = p->findChild<QLineEdit *>(u"NameSearch"_s);
        QTest::mouseClick(name, Qt::LeftButton);
        TypeText(name, u"Ш"_s);
        auto *tree = p->findChild<QTreeWidget *>(u"OKATOTree"_s);
        EXPECT_EQ(tree->currentItem(), ItemOf(tree, u"46202000000"_s));
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(tree->currentItem()->checkState(0), Qt::Unchecked);
        QTest::mouseClick(p->findChildren<QPushButton *>().front(), Qt::LeftButton);
    });
    // OK takes the selected row, ticked or not.
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(picker.SelectID(), u"46202000000"_s);
}

} // namespace
