// The material resource and expense group dialogs, driven as a user does:
// the way of entering costs changed with its loss warning, the unit of a
// resource changed through the units picker with the recalculation question,
// and the names the insert dialog offers.

#include "common/EcoFixtures.h"
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/ui/MatResourceDlgs.h"
#include "partners/PartnersClasses.h"
#include "shell/ReferenceFolders.h"
#include "shell/UnitsGuideDrvs.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The picker of units answers the unit a test chose.
class ChosenUnit final : public IUnitsPicker
{
public:
    explicit ChosenUnit(qint32 Code) : m_code(Code) {}
    void SetOnlyLookup(bool) override {}
    // Reports a confirmed choice but fills in only the code. The unit's caption that a test later
    // sees in the dialog therefore has to be looked up from that code.
    bool Execute(TUnitDef *aUnitDef, qint32) override
    {
        aUnitDef->Code = m_code;
        return true;
    }

private:
    qint32 m_code;
};

constexpr qint32 kTonnes = 168;
constexpr qint32 kKilograms = 166;

// A plan with the material group (2, 1) and energy (2, 5) under the
// variable costs (2, 0), a units directory whose picker chooses kilograms.
struct DialogPlan {
    DialogPlan()
    {
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        // The factory is replaced before the units directory is created, and the former one is
        // kept for the destructor. Every request gets a new picker that answers kilograms.
        previous = SetUnitsPickerFactory([](const TUnitsDictionary &) { return std::make_unique<ChosenUnit>(kKilograms); });
        units = std::make_unique<TUnitsGuideDrv>();
        total = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL});
        raw = v.Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efHASNATDATA}, total);
        raw->SetInTotal(meINTOTAL);
        energy = v.Row<TSumMatExpensesItem>(21, 2, 5, {efSUBSUBTOTAL, efHASNATDATA}, total);
        energy->SetInTotal(meINTOTAL);
        // Linking comes after all the standard rows exist; rows made by Resource are added later
        // and initialised one by one.
        v.Link();
    }
    ~DialogPlan()
    {
        // The directory is released by hand because members are destroyed only after this body,
        // which would be after the former factory is back in place.
        units.reset();
        SetUnitsPickerFactory(previous);
    }
    // Builds a resource the way a creation record describes it. The record always names group 2,
    // so Parent has to be a row of group 2, such as raw, energy or another resource.
    TMatResourcesItem *Resource(qint16 Ident, TKvorItem *Parent, const QString &Name)
    {
        auto *row = new TMatResourcesItem(v.Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        // The parent is given twice, by numbers in the record and here by pointer, and both must
        // mean the same row. Init runs last, once the row has its place in the tree.
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }

    // Supplier rows and the partners family are made by class name.
    struct Registered {
        // Members are built in declaration order, so standing before v makes the registration run
        // before the plan is constructed.
        Registered() { RegisterPartnerClasses(); }
    } registered;
    EcoVariant v{Plan};
    ScriptedMessageService messages;
    TUnitsPickerFactory previous;
    std::unique_ptr<TUnitsGuideDrv> units;
    TExpensesItem *total = nullptr;
    TSumMatExpensesItem *raw = nullptr;
    TSumMatExpensesItem *energy = nullptr;
};

// Finds the button by its object name, so one helper serves every dialog here; renaming btnOk in a
// form breaks the lookup.
void ClickOk(QDialog *Dialog)
{
    QTest::mouseClick(Dialog->findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
}

// Returns void because ASSERT_FALSE leaves the function with a plain return.
void ClickUnitButton(TCustomMatResDlg *Dialog)
{
    const auto buttons = Dialog->UnitBox()->findChildren<QToolButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
}

} // namespace

// Each case gives the old way, the new way, whether a value was entered, and the questions
// expected. With a value, leaving meFOREACH for meINTOTAL asks nothing, while the reverse asks
// once; without a value, meFORUNIT to meFOREACH asks nothing.
TEST(ExpenseGroupDialog, AChangeOfWayAsksOnlyWhenItMayLoseValues)
{
    struct Case {
        TVarExpenses From, To;
        bool Values;
        int Questions;
    };
    for (const Case &c : {Case{meFOREACH, meINTOTAL, true, 0}, Case{meFORUNIT, meINTOTAL, true, 1},
                          Case{meINTOTAL, meFOREACH, true, 1}, Case{meFORUNIT, meFOREACH, false, 0}}) {
        // A new plan for each case starts the message count at zero and leaves no value from the
        // case before.
        DialogPlan d;
        d.raw->SetInTotal(c.From);
        if (c.Values)
            d.raw->RunInUpdate([&] { d.raw->SetSValue(2, Cur(100)); });
        // The answer is prepared even for cases that should ask nothing; the count below shows
        // whether a question came.
        d.messages.Answer(mrOk);
        WhenModal<TRenameExpensesGroupDlg>([&](TRenameExpensesGroupDlg *dialog) {
            EXPECT_EQ(dialog->NameBox()->currentText(), u" "_s + d.raw->GetName());
            EXPECT_FALSE(dialog->OkButton()->isEnabled());
            // The values of TVarExpenses double as button positions in the group, so reordering
            // either one breaks the selection.
            ClickIndicator(dialog->WayGroup()->Buttons(c.To));
            ClickOk(dialog);
        });
        EXPECT_TRUE(EditExpensesGroupParams(d.raw)) << c.From << "->" << c.To;
        EXPECT_EQ(d.messages.Count(), c.Questions) << c.From << "->" << c.To;
        EXPECT_EQ(d.raw->GetInTotal(), c.To);
    }
}

// A refused warning must undo the choice in the dialog as well as leave the row alone: the radio
// group returns to meFORUNIT and the dialog stays open.
TEST(ExpenseGroupDialog, CancelledWarningKeepsTheDialogOpenWithTheOldWay)
{
    DialogPlan d;
    d.raw->SetInTotal(meFORUNIT);
    d.raw->RunInUpdate([&] { d.raw->SetSValue(1, Cur(100)); });
    d.messages.Answer(mrCancel);
    WhenModal<TRenameExpensesGroupDlg>([&](TRenameExpensesGroupDlg *dialog) {
        ClickIndicator(dialog->WayGroup()->Buttons(meFOREACH));
        ClickOk(dialog);
        // Checked inside the handler, while the dialog still exists. The click on OK returns only
        // after the warning has been answered.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->WayGroup()->ItemIndex(), meFORUNIT);
        EXPECT_EQ(d.messages.Last().Text,
                  u"Изменение способа занесения затрат может привести к потере ранее введенных данных.\n"
                  u"Вы уверены, что хотите изменить способ занесения затрат?"_s);
    });
    EXPECT_FALSE(EditExpensesGroupParams(d.raw));
    EXPECT_EQ(d.raw->GetInTotal(), meFORUNIT);
}

TEST(MatResourceRenameDialog, ANewUnitChosenAsksForTheRecalculation)
{
    struct Case {
        int Answer;
        bool Changed;
        double Quantity;
    };
    // Yes recalculates tonnes into kilograms, No changes the unit alone.
    for (const Case &c : {Case{mrYes, true, 5000}, Case{mrNo, true, 5}}) {
        DialogPlan d;
        TMatResourcesItem *steel = d.Resource(300, d.raw, u"Сталь"_s);
        steel->SetUnitCode(kTonnes);
        // Kind 38 is read back below as the quantity in stock and kind 37 as its sum.
        steel->SetData(Cur(5), 0, 38);
        steel->SetData(Cur(1000), 0, 37);
        d.messages.Answer(c.Answer);
        WhenModal<TRenameMatResDlg>([&](TRenameMatResDlg *dialog) {
            EXPECT_EQ(dialog->UnitTag(), kTonnes);
            ClickUnitButton(dialog);
            // The picker changes only what the dialog holds; the question belongs to OK, and one
            // message in total is expected.
            EXPECT_EQ(dialog->UnitTag(), kKilograms);
            EXPECT_TRUE(dialog->UnitBox()->text().contains(u"кг"_s));
            ClickOk(dialog);
        });
        EXPECT_TRUE(KvorRenameMatResource(steel));
        ASSERT_EQ(d.messages.Count(), 1);
        EXPECT_TRUE(d.messages.Last().Text.startsWith(u"Единица измерения для статьи \"Сталь\" изменена"_s));
        EXPECT_EQ(steel->GetUnitCode(), kKilograms);
        // Five tonnes become 5 x 1000 = 5000 kilograms after Yes and stay 5 after No. The sum is
        // 1000 either way, because a change of unit does not alter the money.
        EXPECT_EQ(steel->GetRestNatValue(0), Cur(c.Quantity)) << c.Answer;
        EXPECT_EQ(steel->GetRestSumValue(0), Cur(1000)) << c.Answer;
    }
}

TEST(MatResourceRenameDialog, CancelOnTheQuestionReturnsToTheDialogWithTheNewUnit)
{
    DialogPlan d;
    TMatResourcesItem *steel = d.Resource(300, d.raw, u"Сталь"_s);
    steel->SetUnitCode(kTonnes);
    steel->SetData(Cur(5), 0, 38);
    d.messages.Answer(mrCancel);
    bool shownAgain = false;
    WhenModal<TRenameMatResDlg>([&](TRenameMatResDlg *dialog) {
        ClickUnitButton(dialog);
        // Registered before OK is clicked, since that click leads through the question to the
        // second showing, and the handler must already be waiting.
        WhenShown<TRenameMatResDlg>([&](TRenameMatResDlg *again) {
            shownAgain = true;
            EXPECT_EQ(again->UnitTag(), kKilograms);
            QTest::keyClick(again, Qt::Key_Escape);
        });
        ClickOk(dialog);
    });
    EXPECT_FALSE(KvorRenameMatResource(steel));
    // Without this flag the test would pass even if the dialog never came back, as the checks in
    // the inner handler would simply not run.
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(d.messages.Count(), 1);
    // The new unit lived only in the dialog, so escaping from it leaves the row in tonnes with its
    // quantity of 5.
    EXPECT_EQ(steel->GetUnitCode(), kTonnes);
    EXPECT_EQ(steel->GetRestNatValue(0), Cur(5));
}

// The total has two standard rows, raw and energy. While both are present there is no name to
// offer and OK is off; deleting energy makes it the only choice.
TEST(MatResourceInsertDialog, UnderATotalOnlyDeletedStandardRowsAreOffered)
{
    DialogPlan d;
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    TKvorItem *parent = d.total;
    WhenModal<TInsertMatResourceDlg>([&](TInsertMatResourceDlg *dialog) {
        EXPECT_EQ(dialog->NameBox()->count(), 0);
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
    });
    EXPECT_FALSE(KvorInsertMatResource(&record, parent, {}, {}));

    // A deleted standard row is offered, and OK gives it back to be restored.
    d.energy->SetFlags(EcoFlagToStd(efDELETED), true);
    // The deleted mark is set in both flag sets, the standard one above and the economic one here.
    d.energy->SetEcoFlags(TEcoFlags{efDELETED}, true);
    WhenModal<TInsertMatResourceDlg>([&](TInsertMatResourceDlg *dialog) {
        ASSERT_EQ(dialog->NameBox()->count(), 1);
        EXPECT_EQ(dialog->NameBox()->currentText(), d.energy->GetName());
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        ClickOk(dialog);
    });
    EXPECT_TRUE(KvorInsertMatResource(&record, parent, {}, {}));
    // The record returns the existing row itself, so the caller can restore it and not create a
    // second one.
    EXPECT_EQ(record.Reserved, d.energy);
}

// The group already has a child with number 3, so the proposal is 4, even though 1 and 2 are not
// in use. The child without a number does not disturb this.
TEST(MatResourceInsertDialog, TheProposedNameSkipsTheNumbersTaken)
{
    DialogPlan d;
    TMatResourcesItem *group = d.Resource(300, d.raw, u"Металл"_s);
    d.Resource(301, group, u"Металл 3"_s);
    d.Resource(302, group, u"Прокат"_s);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    TKvorItem *parent = group;
    WhenModal<TInsertMatResourceDlg>([&](TInsertMatResourceDlg *dialog) {
        EXPECT_EQ(dialog->NameBox()->currentText(), u"Металл 4"_s);
        ASSERT_EQ(dialog->ParentBox()->count(), 2);
        EXPECT_EQ(dialog->ParentBox()->itemText(1), d.raw->GetName());
        ClickOk(dialog);
    });
    EXPECT_TRUE(KvorInsertMatResource(&record, parent, {}, {}));
    EXPECT_EQ(record.ItemName, u"Металл 4"_s);
    // The parent is passed as a variable the dialog may change. The raw group is offered as
    // another parent, but nothing else was selected, so it stays as it was.
    EXPECT_EQ(parent, group);
}

// Opens the dialog once under an energy resource and once under a material, so the excise buttons
// are seen both off and on. The NDS box must stay enabled in both.
TEST(MatResourceInsertDialog, AnEnergyResourceOffersNoExcise)
{
    DialogPlan d;
    TMatResourcesItem *power = d.Resource(310, d.energy, u"Электроэнергия"_s);
    TMatResourcesItem *steel = d.Resource(300, d.raw, u"Сталь"_s);
    for (TKvorItem *row : {static_cast<TKvorItem *>(power), static_cast<TKvorItem *>(steel)}) {
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        TKvorItem *parent = row;
        const bool energy = row == power;
        WhenModal<TInsertMatResourceDlg>([&](TInsertMatResourceDlg *dialog) {
            EXPECT_EQ(dialog->ExciseButton()->isEnabled(), !energy);
            EXPECT_EQ(dialog->ExciseToCostButton()->isEnabled(), !energy);
            EXPECT_TRUE(dialog->NDSBox()->isEnabled());
        });
        // The handler only looks and never presses OK, so nothing is inserted and the second round
        // meets the same plan.
        EXPECT_FALSE(KvorInsertMatResource(&record, parent, {}, {}));
    }
}
