#pragma once
// Fixtures of the input window tests: a plan row reflector with the contract
// the plan items' model gives its rows, items that count their evaluations
// and can be system or user items, and a small plan tree
// (root > "Итого" > "Статья А", "Статья Б") in the fake variant.

#include "GridFormTestSupport.h"

#include "views/IOPlanEcoForms.h"

// The plan rows' contract: edit rights and the edit-only-cost answer come
// from the item; the quantity sub-column is closed by the item's flag
// $10000000; copy and clear go through the item.
class TestPlanEcoReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    // A value that SetData refuses with the model's error.
    double Refused = -1;

    bool GetNoEdit() override { return RequireItem("TestPlanEcoReflector.GetNoEdit")->GetNoEdit(); }
    bool GetCanEdit(int I, int J) override
    {
        if (!TPlanEcoReflector::GetCanEdit(I, J))
            return false;
        return !(ConvertIndex(J) == 1 && Item()->FlagSet(0x10000000));
    }
    bool GetEditOnlyCost() override { return Item() && Item()->EcoFlagSet(efONLYCOST); }
    void GetData(Currency &AData, int I, int J) override
    {
        RequireItem("TestPlanEcoReflector.GetData")->GetData(AData, I, ConvertIndex(J));
    }
    void SetData(Currency AData, int I, int J) override
    {
        if (AData.ToDouble() == Refused)
            throw EDataObjError(QStringLiteral("Значение %1 не принято").arg(AData.ToDouble()));
        RequireItem("TestPlanEcoReflector.SetData")->SetData(AData, I, ConvertIndex(J));
    }
};

// A row of any other kind.
class OtherReflector : public TReflector
{
public:
    using TReflector::TReflector;
    bool GetNoEdit() override { return false; }
};

// An item of the plan tree: evaluations are counted; system or user item;
// deletion sets the standard deleted mark.
class PlanTestItem : public TypedTestItem
{
public:
    PlanTestItem(TKvorHostObject *AOwner, qint16 Group, qint16 Ident, const QString &Name, bool System = true)
        : TypedTestItem(AOwner, Group, Ident), System(System)
    {
        ItemName = Name;
    }
    bool System = true;
    bool Deletable = true;
    bool OnlyCost = false;
    // A data kind the row keeps closed to typing (-1: none).
    int ClosedKind = -1;
    int Unit = -1;
    std::vector<std::pair<int, int>> Evaluations;

    bool IsSystemItem() override { return System; }
    int GetUnitCode() override { return Unit; }
    // Value, quantity and price.
    TTypeEcoData GetDataType(int J, int) override { return J == 1 ? dtNat : (J == 2 ? dtPrice : dtCost); }
    TEcoFlags GetEcoFlags() override { return ConvertFlagsToEco(GetFlags()); }
    using TKvorItem::EcoFlagSet;
    bool EcoFlagSet(TEcoFlag Flag) override { return Flag == efONLYCOST ? OnlyCost : TKvorItem::EcoFlagSet(Flag); }
    bool GetCanBeDeleted() override { return Deletable; }
    bool GetCanEdit(int I, int J) override { return J != ClosedKind && TypedTestItem::GetCanEdit(I, J); }
    bool GetNoEdit() override { return GetChildrenCount() > 0; }
    void SetDeleted(bool Value) override { SetFlags(0x80, Value); }
    void Evaluate(int FromIndex, int ToIndex) override { Evaluations.push_back({FromIndex, ToIndex}); }
};

// A plan window over the plan tree: rows are the items under the root that
// are not deleted, in tree order; records refreshes and re-initialisations.
class TestPlanForm : public TIOCanInsertForm
{
public:
    TestPlanForm(TViewLink *AViewLink, quint16 AViewType, TKvorItem *ARoot, int AHeaderPeriod = 3)
        : TIOCanInsertForm(AViewLink, AViewType, QStringLiteral("IOCanInsertForm"), AHeaderPeriod), Root(ARoot)
    {
        // The factors live on the variant per family: a family the fake variant keeps them for.
        SetFamilyNo(22);
        // The form's creation fills the rows through the update handler.
        OnUpdate = [this](TPrimaryForm *) { Fill(); };
    }
    TKvorItem *Root;
    int GridRefreshes = 0;
    int ColumnInits = 0;

    int AddItem(TKvorItem *AItem) override { return AddReflector(new TestPlanEcoReflector(AItem, this)); }
    QHash<quint16, intptr_t> Answers;

    void InitColCount() override
    {
        ++ColumnInits;
        TIOCanInsertForm::InitColCount();
    }
    void GetFixedRowCaption(int Index, QString &S) override { S = QStringLiteral("К%1").arg(Index); }
    // New items are of a class the test registry knows.
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TCustomHeaderItem"); }

protected:
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmUpdateGrid)
            ++GridRefreshes;
        const auto it = Answers.constFind(quint16(M.Msg));
        if (it != Answers.constEnd()) {
            M.Result = *it;
            return true;
        }
        return TIOCanInsertForm::HandleMessage(M);
    }

private:
    void Fill()
    {
        BeginUpdate();
        ClearReflectors();
        AddTree(Root);
        EndUpdate();
        UpdateRowCount();
    }
    void AddTree(TKvorItem *Parent)
    {
        // Deleted children keep their places: walk every one.
        for (int i = 0; i < Parent->GetCount(); ++i) {
            TKvorItem *child = Parent->GetChildren(i);
            if (child->FlagSet(0x80))
                continue;
            AddItem(child);
            AddTree(child);
        }
    }
};

class PlanFormFixture : public GridFormFixture
{
protected:
    void SetUp() override
    {
        GridFormFixture::SetUp();
        // Chart column changes tell the project manager.
        Project()->SetOwner(&m_projects);
        new FakeFamily(Project(), 22);
        Project()->IsFact = false;
        root = new PlanTestItem(Family21(), 0, 0, QStringLiteral("Корень"));
        root->SetFlags(1, true);
        top = new PlanTestItem(Family21(), 2, 1, QStringLiteral("Итого"));
        top->SetParent(root);
        a = new PlanTestItem(Family21(), 2, 2, QStringLiteral("Статья А"));
        a->SetParent(top);
        b = new PlanTestItem(Family21(), 2, 3, QStringLiteral("Статья Б"));
        b->SetParent(top);
        for (PlanTestItem *item : {a, b})
            for (int p = 0; p <= Project()->Range; ++p)
                for (int j = 0; j < 3; ++j)
                    item->SetMatrix(p, j, 10.0 * item->GetIdentNo() + p);
    }
    void TearDown() override
    {
        Project()->SetOwner(nullptr);
        GridFormFixture::TearDown();
    }
    TestPlanForm *OpenPlan(int HeaderPeriod = 3)
    {
        auto *form = MakeView<TestPlanForm>(m_manager.get(), 600, root, HeaderPeriod);
        form->show();
        return form;
    }
    // Types Text into row K (from the first data row), period number P, sub-column S.
    static void Type(TIOGridForm *Form, int K, int P, int S, const QString &Text)
    {
        const int row = Form->grItems->FixedRows() + K;
        const int col = Form->grItems->FixedCols() + P * Form->grItems->HeaderPeriod() + S;
        TypeInCell(Form->grItems, col, row, Text);
    }

    FakeFamily m_projects{nullptr, 1};
    PlanTestItem *root = nullptr;
    PlanTestItem *top = nullptr;
    PlanTestItem *a = nullptr;
    PlanTestItem *b = nullptr;
};
