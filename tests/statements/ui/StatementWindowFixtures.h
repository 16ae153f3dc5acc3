#pragma once
// The statement windows on a small variant: the input catalogue of the
// statement tests (statements/InputFamilyFixtures.h), a fact variant with the
// balance input family at the display scale 1000, owned by a view manager as
// the project manager hands it over, with windows opened through it.

#include "common/RecordingExports.h"
#include "statements/InputFamilyFixtures.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/ReportForms.h"
#include "statements/ui/StatementsSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <vector>

// The captions of a grid's value columns, left to right, as Caption(column, text) gives them.
template <typename TCaption>
QStringList ValueColumnCaptions(TQivDrawGrid *Grid, TCaption Caption)
{
    QStringList captions;
    for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c) {
        QString s;
        Caption(c, s);
        captions << s;
    }
    return captions;
}

// The captions of an input window's value columns, left to right.
inline QStringList ColumnCaptions(TFinInputForm *Form)
{
    return ValueColumnCaptions(Form->grItems, [Form](int c, QString &s) { Form->GetColCaption(c, s); });
}

// The header captions of a grid window's value columns, left to right.
inline QStringList HeaderCaptions(TPrimaryGridForm *Form)
{
    return ValueColumnCaptions(Form->grItems, [Form](int c, QString &s) { Form->GetColumnCaption(c, s); });
}

// The grid row of the line (Group, Ident); -1 when the window does not show it.
inline int RowOf(TPrimaryGridForm *Form, qint16 Ident, qint16 Group = 0)
{
    for (int k = 0; k < Form->ReflexCount(); ++k)
        if (Form->Reflectors(k)->GetIdentNo() == Ident && Form->Reflectors(k)->GetGroupNo() == Group)
            return Form->grItems->FixedRows() + k;
    return -1;
}

// The first grid column of a period; -1 when the window does not show it.
inline int ColumnOf(TPrimaryGridForm *Form, int Period)
{
    for (int c = Form->grItems->FixedCols(); c < Form->grItems->ColCount(); ++c)
        if (Form->GetDateIndex(c) == Period)
            return c;
    return -1;
}

// The identifiers of the window's rows, in order.
inline std::vector<int> RowIdents(TPrimaryGridForm *Form)
{
    std::vector<int> idents;
    for (int k = 0; k < Form->ReflexCount(); ++k)
        idents.push_back(Form->Reflectors(k)->GetIdentNo());
    return idents;
}

// The text the cell (ACol, ARow) shows.
inline QString Shown(TPrimaryGridForm *Form, int ACol, int ARow)
{
    QString text;
    if (TReflector *r = Form->InternalGetReflex(ARow))
        r->GetDataEx(text, Form->GetDateIndex(ACol), Form->GetSubColumn(ACol), pmNormal);
    return text;
}

// Opens the window's menu with Alt+F10 and clicks the item.
inline void ChooseMenuItem(TIOGridForm *Form, QAction *Item)
{
    Form->grItems->setFocus();
    QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
    ASSERT_TRUE(Form->PopupMenu->isVisible());
    ASSERT_TRUE(Item->isVisible());
    QTest::mouseClick(Form->PopupMenu, Qt::LeftButton, {}, Form->PopupMenu->actionGeometry(Item).center());
}

class StatementWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        // The statement windows first: the test windows of the view tests
        // also claim kind 2 and the first registration of a kind is used.
        RegisterStatementViews();
        ViewFixture::SetUp();
        m_world = std::make_unique<InputWorld>();
    }
    void TearDown() override
    {
        CloseVariant();
        m_world.reset();
        ViewFixture::TearDown();
    }
    void OpenVariant(const InputVariantRecipe &Recipe)
    {
        CloseVariant();
        m_variant = std::make_unique<InputVariant>(*m_world, Recipe);
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void CloseVariant()
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        if (m_variant)
            m_variant->Project = nullptr;
        m_variant.reset();
        Flush();
    }
    TBalanceForm *OpenBalance()
    {
        auto *form = dynamic_cast<TBalanceForm *>(FormFromParam(m_manager->Perform(VmOpenView, 2, 0)));
        if (form)
            form->grItems->resize(900, 600);
        return form;
    }
    TReportForm *OpenReport()
    {
        auto *form = dynamic_cast<TReportForm *>(FormFromParam(m_manager->Perform(VmOpenView, 3, 0)));
        if (form)
            form->grItems->resize(900, 600);
        return form;
    }
    double Thousands(qint16 Ident, int Period, int Column, qint16 Family = 104, qint16 Group = 0)
    {
        return m_variant->Line(Family, Group, Ident)->GetFinData(Period, Column).ToDouble() / 1000.0;
    }

    std::unique_ptr<InputWorld> m_world;
    std::unique_ptr<InputVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};
