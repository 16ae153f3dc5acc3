#pragma once
// Fixtures of the grid window tests: a primary grid window over items of the
// test family of a fake fact variant (monthly, 12 periods from January 2012),
// whose rows are reflectors that store what is pasted into their items, may
// hold text cells, and can be told to refuse a value.

#include "ViewTestSupport.h"

#include "views/PrimaryGridForms.h"
#include "views/QivInplaceEdit.h"
#include "common/GridKeys.h"

#include <QHash>
#include <QTest>

#include <map>
#include <vector>

// A row that can be edited: values go into the item's matrix; sub-columns
// listed in TextColumns are text cells kept here; a value for period
// RefusedPeriod raises.
class PasteReflector : public TReflector
{
public:
    using TReflector::TReflector;

    std::vector<int> TextColumns;
    int RefusedPeriod = -1;
    std::map<std::pair<int, int>, QString> Texts;

    bool GetNoEdit() override { return false; }
    TTypeEcoData DataType(int J) override
    {
        for (int c : TextColumns)
            if (c == J)
                return dtString;
        return TReflector::DataType(J);
    }
    void SetData(Currency AData, int I, int J) override
    {
        if (I == RefusedPeriod)
            throw EDataObjError(QStringLiteral("Значение %1 не принято").arg(AData.ToDouble()));
        RequireItem("PasteReflector.SetData")->SetData(AData, I, J);
    }
    void SetValue(const void *AValue, int I, int J) override
    {
        if (DataType(J) == dtString) {
            Texts[{I, J}] = *static_cast<const QString *>(AValue);
            return;
        }
        TReflector::SetValue(AValue, I, J);
    }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code == 11) {
            Dst.Ref<QString>("PasteReflector.GetInfo(11)") = Texts[{I, J}];
            return 11;
        }
        return TReflector::GetInfo(Dst, Code, I, J);
    }
};

// A primary grid window that records the changes it announces and the
// footer refreshes it runs; an input window unless told otherwise.
class TestGridForm : public TPrimaryGridForm
{
public:
    TestGridForm(TViewLink *AViewLink, quint16 AViewType) : TPrimaryGridForm(AViewLink, AViewType) {}

    struct TChange {
        TReflector *R;
        int Start;
        int Stop;
    };
    bool Input = true;
    std::vector<TChange> Changes;
    int Footers = 0;

    bool GetIsInputForm() override { return Input; }
    int AddItem(TKvorItem *AItem) override { return AddReflector(new PasteReflector(AItem, this)); }
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override
    {
        Changes.push_back({R, AStart, AStop});
        return TPrimaryGridForm::ItemChanged(R, AStart, AStop);
    }
    void InitFooter() override { ++Footers; }
    PasteReflector *Row(int K) const { return static_cast<PasteReflector *>(Reflectors(K)); }
    void SetMinColWidth(int Value)
    {
        FMinColWidth = Value;
        UpdateMinTrackSize();
    }
    using TPrimaryGridForm::NavigatorUserChange;
};

class GridFormFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_manager.reset(CreateViewManager(NewProject()));
    }
    void TearDown() override
    {
        m_manager.reset();
        ViewFixture::TearDown();
    }
    FakeProject *Project() { return static_cast<FakeProject *>(m_manager->GetProject()); }
    TestTreeFamily *Family21() { return Family(m_manager->GetProject(), 21); }

    // A window over Count items named "Статья 1" ...; item k holds 10 * (k + 1) + p in period p.
    TestGridForm *OpenWindow(int Count, int HeaderPeriod = 1)
    {
        for (int k = 0; k < Count; ++k) {
            auto *item = new TypedTestItem(Family21(), 2, qint16(k + 1));
            item->ItemName = QStringLiteral("Статья %1").arg(k + 1);
            for (int p = 0; p <= Project()->Range; ++p)
                for (int j = 0; j < 3; ++j)
                    item->SetMatrix(p, j, 10.0 * (k + 1) + p);
            m_items.push_back(item);
        }
        auto *form = MakeView<TestGridForm>(m_manager.get(), 600);
        form->grItems->SetHeaderPeriod(HeaderPeriod);
        form->ItemsToList(Family21(), 0, 0);
        form->Reinit();
        form->show();
        return form;
    }
    static double Value(TKvorItem *Item, int I, int J = 0)
    {
        Currency c;
        Item->GetData(c, I, J);
        return c.ToDouble();
    }

    std::unique_ptr<TViewManager> m_manager;
    std::vector<TypedTestItem *> m_items;
};
