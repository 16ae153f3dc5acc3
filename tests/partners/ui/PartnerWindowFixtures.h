#pragma once
// Partner windows over small plan variants with the program's partners
// family, attached to a view manager as the program shows them:
//
//   PartnerWindowFixture: Make(Recipe) builds the variant (a product plan of
//   economics/ui/ProductPlanFixtures.h), Link() evaluates it and gives it its
//   view manager; OpenFor<Form>(kind, row) opens a detail window as another
//   window's button does ($B0E1).
//   Goods(ident, name) adds a goods row of a trade plan (family 35) with its
//   catch-all customer and supplier; Partner(status, id, name) a directory
//   partner and its partner row; Share<T>(plan row, partner) a partner row of
//   a plan row as the partner choice of a window makes it.

#include "common/EcoFixtures.h"
#include "common/WindowXlsxExports.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "core/RowValues.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "exchange/ExcelExporterFactory.h"
#include "economics/CustomerItems.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersClasses.h"
#include "partners/PartnersFamilies.h"
#include "partners/PlanGoodsItems.h"
#include "partners/ui/PartnersSubsystem.h"
#include "views/GridFormTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

inline TVariantRecipe PartnerRecipe(TCalcType EntType, double Scale = 1)
{
    TVariantRecipe recipe = EcoRecipe(Plan, EntType);
    recipe.ScaleValue = Scale;
    return recipe;
}

// What a spreadsheet export of a window wrote: the name of its first sheet
// and the texts of its cells.
struct SheetRead {
    QString Name;
    QString Strings;
};

class PartnerWindowFixture : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        RegisterPartnerClasses();
        RegisterPartnerViews();
    }
    void TearDown() override
    {
        Detach();
        plan.reset();
        EcoWindowFixture::TearDown();
    }
    void Make(const TVariantRecipe &Recipe)
    {
        Detach();
        plan.reset();
        plan = std::make_unique<ProductPlan>(Recipe);
        v = &plan->v;
    }
    void Link() { Attach(*v); }
    int Range() const { return v->Project->GetRange(); }

    // A partner of the directory in the variant's list, with its partner row of Status.
    TPartnerItem *Partner(TPartnerStatus Status, qint32 Id, const QString &Name)
    {
        TPartnersFamily *family = Partners();
        if (TPartnerDef *known = family->PartnersList()->FindByIdent(Id)) {
            known->Flags.Include(Status);
        } else {
            TPartnerDef def;
            InitPartnerDef(def);
            def.PartnerId = Id;
            def.Name = Name;
            def.Flags.Include(Status);
            family->AddToPartnersList(def);
        }
        return family->CreateNewPartnerItem(Id, Status);
    }
    // A partner row of class T under the plan row for the partner's row, in
    // the variant's currency unless one is given.
    template <class T>
    T *Share(TKvorItem *PlanRow, TPartnerItem *Partner, TItemOptions Options = {}, int CurrencyCode = 0,
             double Scale = 0)
    {
        auto *row = new T(PlanRow->Owner());
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = qint16(Partner->GetGroupNo() + PlanRow->GetIdentNo());
        record.ItemIdentNo = Partner->GetIdentNo();
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemParentGroupNo = PlanRow->GetGroupNo();
        record.ItemParentIdentNo = PlanRow->GetIdentNo();
        record.ItemCScaleId = CurrencyCode ? CurrencyCode : v->Project->GetCurrencyCode();
        record.ItemCScaleValue = Scale > 0 ? Scale : v->Project->GetScaleValue();
        record.ItemOptions = Options;
        record.ItemOrder = PlanRow->GetPartnerList(Partner->GetGroupNo())->GetCount();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(PlanRow);
        row->Init(nullptr);
        return row;
    }
    TPartnersFamily *Partners() const { return dynamic_cast<TPartnersFamily *>(v->Project->GetFamilies(80)); }

    TGoodsItem *Goods(qint16 Ident, const QString &Name)
    {
        auto *root = dynamic_cast<TKvorItem *>(v->Project->SearchObject(35, 1, 0));
        if (!root)
            root = v->Row<TTotalGoodsItem>(35, 1, 0, {efTOTAL, efHASNATDATA});
        auto *row = v->Row<TGoodsItem>(35, 1, Ident, {}, root);
        row->SetName(Name);
        row->SetNDSRate(Cur(18));
        v->Link();
        return row;
    }

    // A kind of raw material under the standard materials rows, with its catch-all supplier.
    TMatResourcesItem *Resource(qint16 Ident, const QString &Name)
    {
        auto *root = v->Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        auto *raw = v->Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
        raw->SetInTotal(meINTOTAL);
        auto *row = new TMatResourcesItem(v->Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 1;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(raw);
        row->Init(nullptr);
        return row;
    }

    // A detail window of the kind for Row, as a button of another window opens it.
    template <class Form>
    Form *OpenFor(quint16 Kind, TKvorItem *Row)
    {
        auto *form = dynamic_cast<Form *>(
            FormFromParam(m_manager->Perform(VmOpenZoomView, Kind, intptr_t(static_cast<TKvorObject *>(Row)))));
        if (form) {
            form->resize(1100, 450);
            Flush();
        }
        return form;
    }
    // The window becomes the active one, as a click on it makes it.
    void Activate(TPrimaryForm *Form)
    {
        QApplication::setActiveWindow(m_main.get());
        m_area->setActiveSubWindow(Form);
        Flush();
    }
    QString LastMessage() const { return m_messages.Count() ? m_messages.Last().Text : QString(); }

    // The grid row of Row's first reflector; -1 when not shown.
    template <class Form>
    static int GridRowOf(Form *F, TKvorItem *Row, int Nth = 0)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Row && Nth-- == 0)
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

    // The window written to an .xlsx file through the view manager's export,
    // as the user's "Через файл" choice does.
    SheetRead ExportToXlsx(TPrimaryForm *Form)
    {
        SheetRead read;
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("window.xlsx"));
        ExportWindowToXlsxFile(*m_manager, Form, target);
        const auto part = [&](const QString &Name) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), target, Name});
            unzip.waitForFinished(60000);
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        const QRegularExpressionMatch sheet =
            QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\"")).match(part(QStringLiteral("xl/workbook.xml")));
        read.Name = sheet.hasMatch() ? sheet.captured(1) : QString();
        read.Strings = part(QStringLiteral("xl/sharedStrings.xml"));
        return read;
    }

    std::unique_ptr<ProductPlan> plan;
    EcoVariant *v = nullptr;
};
