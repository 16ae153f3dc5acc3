// A plan window over economic rows of a real variant, opened through the
// view manager and driven as a user drives it: a value typed into a row's
// cell is stored in the row in the display scale, the section's group row is
// evaluated again and the window is refreshed with the new sum.

#include "common/EcoFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/IOThreeForms.h"
#include "views/ViewTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr quint16 kEcoSectionView = 921;

// The three-column window of expense family 21: the rows under its root row
// (0, 0), each shown by the plan windows' own economic row reflector.
class EcoSectionForm : public TIOThreeForm
{
public:
    EcoSectionForm(TViewLink *AViewLink, quint16 AViewType)
        : TIOThreeForm(AViewLink, AViewType, QStringLiteral("Затраты"))
    {
        SetFamilyNo(21);
    }
    int GridRefreshes = 0;

    void CreateRootReflector() override
    {
        if (FRootSt && !FRootReflector)
            FRootReflector = new TPlanEcoReflector(FRootSt, this);
    }

protected:
    void FormCreate() override
    {
        auto *family = dynamic_cast<TFamily *>(Project()->SearchObject(21, 0, 0));
        FRootSt = family ? dynamic_cast<TKvorItem *>(family->FindItemWord(0, 0)) : nullptr;
        TIOThreeForm::FormCreate();
    }
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmUpdateGrid)
            ++GridRefreshes;
        return TIOThreeForm::HandleMessage(M);
    }
};

class EcoWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        static const bool registered = [] {
            RegisterView(QStringLiteral("TEcoSectionForm"), &CreateViewInstance<EcoSectionForm>, kEcoSectionView);
            return true;
        }();
        (void)registered;
        m_variant = std::make_unique<EcoVariant>(Plan);   // money shown in thousands
        root = m_variant->Row(21, 0, 0, {efTOTAL});
        group = m_variant->Row(21, 2, 300, {efSUBTOTAL}, root);
        a = m_variant->Row(21, 2, 301, {}, group);
        b = m_variant->Row(21, 2, 302, {}, group);
        m_variant->Link();
        for (TCustomEcoItem *row : {a, b})
            row->RunInUpdate([&] {
                for (int p = 1; p <= m_variant->Project->GetRange(); ++p)
                    row->SetSValue(p, Cur(1000.0 * (row->GetIdentNo() - 300)));
            });
        group->Evaluate(1, m_variant->Project->GetRange());
        group->SetExpandedIn(kEcoSectionView, true);
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        // The view manager frees the variant.
        m_manager.reset();
        m_variant.reset();
        ViewFixture::TearDown();
    }
    EcoSectionForm *OpenSection()
    {
        auto *form = dynamic_cast<EcoSectionForm *>(FormFromParam(m_manager->Perform(VmOpenView, kEcoSectionView, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    // The grid cell of Item's row and the value sub-column of Period; (-1, -1) when not shown.
    static QPoint CellOf(EcoSectionForm *Form, TKvorItem *Item, int Period)
    {
        QPoint cell(-1, -1);
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                cell.setY(Form->grItems->FixedRows() + k);
        for (int c = Form->grItems->FixedCols(); c < Form->grItems->ColCount(); ++c)
            if (Form->GetDateIndex(c) == Period && Form->GetSubColumn(c) == 0) {
                cell.setX(c);
                break;
            }
        return cell;
    }
    static QString Shown(EcoSectionForm *Form, QPoint Cell)
    {
        QString text;
        if (TReflector *r = Form->InternalGetReflex(Cell.y()))
            r->GetDataEx(text, Form->GetDateIndex(Cell.x()), Form->GetSubColumn(Cell.x()), pmNormal);
        return text;
    }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    TCustomEcoItem *root = nullptr, *group = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(EcoWindowTest, AValueTypedIntoAnEconomicRowIsStoredInThousandsAndTheGroupAndTheWindowFollow)
{
    EcoSectionForm *form = OpenSection();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    Flush();
    const QPoint cellA = CellOf(form, a, 2), cellGroup = CellOf(form, group, 2);
    ASSERT_GE(cellA.x(), 0);
    ASSERT_GE(cellA.y(), 0);
    ASSERT_GE(cellGroup.y(), 0);
    EXPECT_EQ(group->GetSValue(2), Cur(3000));
    const int refreshes = form->GridRefreshes;

    TypeInCell(form->grItems, cellA.x(), cellA.y(), QStringLiteral("5"));

    EXPECT_FALSE(form->grItems->EditorMode());
    EXPECT_EQ(a->GetSValue(2), Cur(5000));            // typed in thousands
    EXPECT_EQ(a->GetSValue(1), Cur(1000));            // other periods untouched
    EXPECT_EQ(group->GetSValue(2), Cur(7000));        // the group was evaluated again
    EXPECT_EQ(group->GetSValue(3), Cur(3000));
    EXPECT_TRUE(m_variant->Project->GetDirty());
    EXPECT_GT(form->GridRefreshes, refreshes);
    EXPECT_TRUE(Shown(form, cellGroup).startsWith(QStringLiteral("7"))) << Shown(form, cellGroup).toStdString();
    // A group row takes no typing.
    EXPECT_FALSE(EditorOpensIn(form->grItems, cellGroup.x(), cellGroup.y()));
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
