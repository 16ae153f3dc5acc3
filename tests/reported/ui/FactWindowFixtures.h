#pragma once
// The reported revenue and cost windows on real fact variants: a variant of
// the kind of activity a test names is made from the program's family sets
// and templates, owned by a view manager as the project manager hands it
// over, and its windows are opened by kind, driven by keys and clicks and
// written to .xlsx files that openpyxl reads back.

#include "common/EcoFixtures.h"
#include "common/WindowXlsxExports.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "core/ViewKinds.h"
#include "economics/FactFamilies.h"
#include "exchange/ExcelExporterFactory.h"
#include "reported/FactTemplateRows.h"
#include "reported/ui/ReportedSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/ReflexForms.h"
#include "views/ViewTestSupport.h"

#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class FactWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterReportedViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        InitFamilySets();   // the program's sets, as the templates hold them
    }
    void TearDown() override
    {
        CloseVariant();
        InitEcoFixtureFamilySets();
        ViewFixture::TearDown();
    }

    void OpenVariant(TCalcType Kind, TVariantRecipe Recipe = {})
    {
        CloseVariant();
        Recipe.IsFact = true;
        Recipe.Kind = Kind;
        Recipe.PlanType = ptFact;
        m_variant = std::make_unique<EcoVariant>(Recipe);
        ExpandByRules();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    // A production variant with its costing section: the balance lines the
    // section checks stand in a small input family.
    void OpenProductionVariant()
    {
        OpenVariant(etPRODUCTION);
        TProject *project = m_variant->Project;
        delete project->GetFamilies(104);
        auto *balance = new TestInputFamily(project);
        for (auto [group, ident] : {std::pair{0, 2110}, std::pair{0, 2140}, std::pair{0, 2150}, std::pair{103, 2100}})
            new TestMatrixItem(balance, qint16(group), qint16(ident));
        auto *costs = new TFactEcoFamily(project);
        FillFactCostRows(costs);
        m_variant->Project->SortFamilies();
        m_variant->Link();
        ExpandByRules();
    }
    // The rows the windows' expand rules name open, as loading marks them.
    void ExpandByRules()
    {
        TProject *project = m_variant->Project;
        for (int f = 0; f < project->GetCount(); ++f)
            if (auto *family = dynamic_cast<TFamily *>(project->GetItems(f)))
                for (int k = 0; k < family->GetCount(); ++k)
                    if (auto *row = dynamic_cast<TKvorItem *>(family->GetItems(k)))
                        ApplyExpandRules(row);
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
    template <class Form>
    Form *OpenView(quint16 Kind)
    {
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->grItems->resize(1000, 500);
            Flush();
        }
        return form;
    }
    TKvorItem *Find(qint16 F, qint16 Group, qint16 Ident) const { return m_variant->Find(F, Group, Ident); }
    // A new user row of AClassName under Parent, linked as the windows find it.
    TKvorItem *AddRow(const char *AClassName, TKvorItem *Parent, qint16 Ident, const QString &Name,
                      std::initializer_list<TEcoFlag> Flags = {})
    {
        auto *family = dynamic_cast<TKvorHostObject *>(Parent->GetFamily());
        auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(QString::fromLatin1(AClassName)));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = Parent->GetGroupNo() == 6 ? 4 : Parent->GetGroupNo();
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        for (TEcoFlag flag : Flags)
            record.ItemEcoFlags.Include(flag);
        record.ItemParentGroupNo = Parent->GetGroupNo();
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }

    // The grid row of Item; -1 when the window does not show it.
    template <class Form>
    static int GridRow(Form *F, TKvorItem *Item)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                return F->grItems->FixedRows() + k;
        return -1;
    }
    // The grid column of sub-column S of period P.
    template <class Form>
    static int ColOf(Form *F, int P, int S = 0)
    {
        for (int col = F->grItems->FixedCols(); col < F->grItems->ColCount(); ++col)
            if (F->GetDateIndex(col) == P && F->GetSubColumn(col) == S)
                return col;
        return -1;
    }
    // Item's row becomes current and Alt+F10 opens the window's menu, as a
    // user opens it; CloseMenu closes it again with Escape.
    template <class Form>
    static void OpenMenuOn(Form *F, TKvorItem *Item)
    {
        const int row = GridRow(F, Item);
        ASSERT_GE(row, 0);
        F->grItems->SetRow(row);
        if (F->grItems->Col() < F->grItems->FixedCols())
            F->grItems->SetCol(F->grItems->FixedCols());
        F->grItems->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(F->grItems), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(F->PopupMenu->isVisible());
    }
    template <class Form>
    static void CloseMenu(Form *F)
    {
        QTest::keyClick(F->PopupMenu, Qt::Key_Escape);
        Flush();
    }
    // The menu opened on Item's row and Action clicked.
    template <class Form>
    static void ChooseMenuItem(Form *F, TKvorItem *Item, QAction *Action)
    {
        OpenMenuOn(F, Item);
        ASSERT_TRUE(Action->isVisible());
        QTest::mouseClick(F->PopupMenu, Qt::LeftButton, {}, F->PopupMenu->actionGeometry(Action).center());
        Flush();
    }
    // Row FromRow of the grid dragged by its name cell onto row ToRow.
    template <class Form>
    static void DragRow(Form *F, int FromRow, int ToRow)
    {
        QWidget *vp = F->grItems->viewport();
        const QPoint from = F->grItems->CellRect(0, FromRow).center();
        const QPoint to = F->grItems->CellRect(0, ToRow).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    }

    // The window written to an .xlsx file through the view manager's export
    // ("Через файл"), every row as openpyxl reads it: the cells' values
    // joined by "|" (empty cells left out).
    QStringList ExportedRows(TPrimaryForm *Form)
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("window.xlsx"));
        ExportWindowToXlsxFile(*m_manager, Form, target);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     "for row in ws.iter_rows(values_only=True):\n"
                                     "    print('|'.join(str(v) for v in row if v is not None))\n"),
                      target});
        python.waitForFinished(60000);
        QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
        if (python.exitCode() != 0)
            rows = {QStringLiteral("openpyxl failed: ") + QString::fromUtf8(python.readAllStandardError())};
        return rows;
    }
    // The first exported row that starts with Name; empty when none does.
    static QString RowNamed(const QStringList &Rows, const QString &Name)
    {
        for (const QString &row : Rows)
            if (row.startsWith(Name))
                return row;
        return QString();
    }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};
