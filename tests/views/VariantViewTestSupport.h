#pragma once
// Fixtures of the window tests on a real variant: the variant document of the
// shell's model (a small plan variant with the test sections of the variant
// tests) owned by a view manager, as the project manager hands it over when
// a variant is opened; a plan section (family 22) whose total adds up its
// rows when it is evaluated; and a three-column window over that section,
// registered under view kinds 23 and 25, that records which of its
// overrides the form's creation reached. Kind 24 is the same window whose
// root row cannot be made.

#include "IOFormTestSupport.h"

#include "common/ProjectFixtures.h"
#include "views/IOShowUnitForms.h"

#include <QStringList>

// A section that keeps its current value/quantity/price factor, as the plan
// sections do.
class TestFactorFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestFactorFamily)

public:
    explicit TestFactorFamily(TKvorHostObject *AOwner, qint16 Number = 22) : TTreeFamily(AOwner)
    {
        FIdentNo = Number;
        FPriority = 20;
    }
    int Factor = 0;
    int DoGetCurrentFactor() override { return Factor; }
    void DoSetCurrentFactor(int Value) override { Factor = Value; }
};
inline KVOR_DEFINE_OBJECT_CLASS(TestFactorFamily, TTreeFamily)

// A total row: evaluating it adds up value, quantity and price of its rows.
class TestTotalItem : public PlanTestItem
{
public:
    using PlanTestItem::PlanTestItem;
    void Evaluate(int FromIndex, int ToIndex) override
    {
        PlanTestItem::Evaluate(FromIndex, ToIndex);
        for (int i = FromIndex; i <= ToIndex; ++i)
            for (int j = 0; j < 3; ++j) {
                Currency sum;
                for (int k = 0; k < GetChildrenCount(); ++k) {
                    Currency value;
                    GetChildren(k)->GetData(value, i, j);
                    sum += value;
                }
                SetMatrix(i, j, sum.ToDouble());
            }
    }
};

// The three-column window of section 22: rows under the section's root item,
// the root item in the fixed row.
class TestSectionForm : public TIOShowUnitForm
{
public:
    TestSectionForm(TViewLink *AViewLink, quint16 AViewType) : TIOShowUnitForm(AViewLink, AViewType, QStringLiteral("Раздел"))
    {
        SetFamilyNo(22);
    }
    // The overrides the creation of the form reached, in order.
    QStringList Calls;
    int GridRefreshes = 0;

    void CreateRootReflector() override
    {
        Calls << QStringLiteral("CreateRootReflector");
        if (ViewType() == 24)
            throw EDataObjError(QStringLiteral("Раздел недоступен"));
        if (FRootSt && !FRootReflector)
            FRootReflector = new TestPlanEcoReflector(FRootSt, this);
    }
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TestPlanEcoReflector(AItem, this)); }
    void GetTestString(QString &S) override
    {
        Calls << QStringLiteral("GetTestString");
        S = QStringLiteral("000000.00");
    }
    bool HasSubColumns() override
    {
        Calls << QStringLiteral("HasSubColumns");
        return TIOShowUnitForm::HasSubColumns();
    }
    void SetDefaultViewParams() override
    {
        Calls << QStringLiteral("SetDefaultViewParams");
        TIOShowUnitForm::SetDefaultViewParams();
    }
    void InitColCount() override
    {
        Calls << QStringLiteral("InitColCount");
        TIOShowUnitForm::InitColCount();
    }
    void ReadShowUnit() override
    {
        Calls << QStringLiteral("ReadShowUnit");
        TIOShowUnitForm::ReadShowUnit();
    }

protected:
    void FormCreate() override
    {
        // The section's root item: the rows hang under it.
        auto *family = dynamic_cast<TFamily *>(Project()->SearchObject(22, 0, 0));
        FRootSt = family ? dynamic_cast<TKvorItem *>(family->FindItemWord(0, 0)) : nullptr;
        TIOShowUnitForm::FormCreate();
    }
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmUpdateGrid)
            ++GridRefreshes;
        return TIOShowUnitForm::HandleMessage(M);
    }
};

inline void RegisterSectionViews()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (int kind : {23, 24, 25})
        RegisterView(QStringLiteral("TTestSectionForm%1").arg(kind), &CreateViewInstance<TestSectionForm>,
                     quint16(kind));
}

class VariantViewFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterKvorClass(&TestFactorFamily::ClassInfo);
        RegisterSectionViews();
        m_sets = std::make_unique<TestFamilySets>();
        m_variant = std::make_unique<TestVariant>(TVariantRecipe{.IsFact = false});
        m_manager.reset(CreateViewManager(m_variant->Project));

        // Section 22: root > "Итого" > "Статья А", "Статья Б"; row k holds 10 k + p in period p.
        section = new TestFactorFamily(Project(), 22);
        root = new PlanTestItem(section, 0, 0, QStringLiteral("Раздел"));
        root->SetFlags(1, true);
        total = new TestTotalItem(section, 2, 1, QStringLiteral("Итого"));
        total->SetParent(root);
        a = new PlanTestItem(section, 2, 2, QStringLiteral("Статья А"));
        a->SetParent(total);
        b = new PlanTestItem(section, 2, 3, QStringLiteral("Статья Б"));
        b->SetParent(total);
        for (PlanTestItem *item : {a, b})
            for (int p = 0; p <= Project()->GetRange(); ++p)
                for (int j = 0; j < 3; ++j)
                    item->SetMatrix(p, j, 10.0 * (item->GetIdentNo() - 1) + p);
        for (quint16 kind : {23, 24, 25})
            total->SetExpandedIn(kind, true);
        total->Evaluate(0, Project()->GetRange());
        total->Evaluations.clear();
    }
    void TearDown() override
    {
        // The view manager frees the variant (which leaves its owner's list).
        m_manager.reset();
        m_variant.reset();
        m_sets.reset();
        ViewFixture::TearDown();
    }
    TProject *Project() const { return m_variant->Project; }
    // Opens (or activates) the window of a kind as the menu command does.
    TestSectionForm *OpenSection(quint16 Kind = 23)
    {
        return dynamic_cast<TestSectionForm *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
    }
    // The grid cell of row K (from the first data row), period index P, sub-column S.
    static QRect Cell(TIOGridForm *Form, int K, int P, int S)
    {
        TQivDrawGrid *grid = Form->grItems;
        return grid->CellRect(grid->FixedCols() + (P - 1) * grid->HeaderPeriod() + S, grid->FixedRows() + K);
    }
    static double Value(TKvorItem *Item, int I, int J)
    {
        Currency c;
        Item->GetData(c, I, J);
        return c.ToDouble();
    }

    std::unique_ptr<TestFamilySets> m_sets;
    std::unique_ptr<TestVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    TestFactorFamily *section = nullptr;
    PlanTestItem *root = nullptr;
    TestTotalItem *total = nullptr;
    PlanTestItem *a = nullptr;
    PlanTestItem *b = nullptr;
};
