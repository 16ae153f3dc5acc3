/*
 * Two windows over the plan's stored figures: one sets the computed VAT of partners beside a
 * corrected value, the other shows the base of the unified agricultural tax. In both, the form
 * builds one reflector per row, and the grid reads, writes, colours and locks cells through it.
 * The VAT rows all share one root item and differ only in the data kind they address, while each
 * tax row has its own item. Corrections and typed values go straight into those items. The
 * year-to-date view of the second window stores nothing of its own: sums are made on reading and
 * undone on writing.
 */
#include "assets/ui/TaxCorrectionViews.h"

#include "core/AppConfig.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/ViewKinds.h"
#include "economics/ui/CustomProductViews.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersFamilies.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Family of the rows that make up the tax base. TAgroNalReflector::GetNoEdit also tests it, so a
// row from another family, such as the tax itself from family 23, is read-only here.
constexpr qint16 kProfitFamilyNo = 24;

} // namespace

// ---- VAT correction ---------------------------------------------------------------------------------

void TAdjustNDSReflector::InitReflector(int Index, int ALevel)
{
    // Corrected values lie in kinds from 8 up, and the computed twin of each is 16 higher: index 0
    // gives kinds 8 and 24, index 3 gives 11 and 27. A negative index stays negative and marks a
    // line without data, for which ConvertIndex returns -1.
    FIdxData = Index >= 0 ? Index + 8 : Index;
    FLevel = ALevel;
}

int TAdjustNDSReflector::ConvertIndex(int J)
{
    if (FIdxData < 0)
        return -1;
    // Sub-column 0 the computed VAT, 1 the corrected one.
    return J == 0 ? FIdxData + 16 : FIdxData;
}

void TAdjustNDSReflector::SetData(Currency AData, int I, int J)
{
    const int kind = ConvertIndex(J);
    if (kind < 0)
        return;
    // The grid works in the display scale, so the typed amount is brought back to the stored scale
    // before it is written.
    RequireItem("TAdjustNDSReflector.SetData")->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, kind);
}

// Only the corrected sub-column can be edited, and not on the line of kind 8. The period must also
// have a computed VAT above zero, so there is something to correct. A partner item has the last
// word through CanAdjustNDS; other items, such as groups, need only pass the earlier tests.
bool TAdjustNDSReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || J != 1 || FIdxData <= 8)
        return false;
    Currency computed;
    item->GetData(computed, I, FIdxData + 16);
    if (computed <= Currency())
        return false;
    auto *partner = dynamic_cast<TPartnerItem *>(item);
    return !partner || partner->CanAdjustNDS();
}

// Marks the corrected value of the kind 8 line in red when it differs from the computed one in
// kind 24. The comparison is in raw currency units and strict: a difference of exactly 10000
// either way stays uncoloured.
TColor TAdjustNDSReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || I < 0 || J != 1 || FIdxData != 8)
        return 0;
    Currency corrected, computed;
    item->GetData(corrected, I, 8);
    item->GetData(computed, I, 24);
    const qint64 diff = corrected.Raw() - computed.Raw();
    return diff > 10000 || diff < -10000 ? clRed : 0;
}

TfmAdjustNDS::TfmAdjustNDS(TViewLink *AViewLink, quint16 AViewType)
    : TfmPayForm(AViewLink, AViewType, u"Корректировка планового НДС"_s)
{
    grItems->SetHeaderPeriod(2);
    grItems->SetFixedRows(2);
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    sbReset = AddPanelButton(pnButtons, "sbReset", u"В"_s, u"Восстановление расчетных значений"_s);
    pnButtons->setVisible(true);
    connect(sbReset, &QToolButton::clicked, this, [this] { RunCommand([this] { sbResetClick(); }); });
}

void TfmAdjustNDS::FormCreate()
{
    SetFamilyNo(kPartnersFamilyNo);
    TfmPayForm::FormCreate();
    FLimit = 200;
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    miCopyPeriod->setVisible(false);
    miCopyPeriod->setEnabled(false);
}

void TfmAdjustNDS::SetRootItem(TKvorItem *Row)
{
    TfmPayForm::SetRootItem(Row);
    // Set again after the inherited call, so the window stays on the partners family whichever row
    // becomes its root.
    SetFamilyNo(kPartnersFamilyNo);
}

void TfmAdjustNDS::UpdateItemList()
{
    if (!FRootSt) {
        ClearReflectors();
        return;
    }
    auto *family = dynamic_cast<TPartnersFamily *>(Project() ? Project()->SearchObject(kPartnersFamilyNo, 0, 0) : nullptr);
    KVOR_ASSERT(family, "TfmAdjustNDS.UpdateItemList");
    // The lines of the customers' table for customers, of the suppliers' for any other group.
    const TPrognosTable &table = family->PrognosTable(FRootSt->GetGroupNo() == 12000 ? 0 : 1);
    RunInUpdate([&] {
        ClearReflectors();
        for (const TPrognosDef &line : table) {
            auto *row = new TAdjustNDSReflector(FRootSt, this, line.Name);
            row->InitReflector(line.Idx2, line.Level);
            AddReflector(row);
        }
    });
}

void TfmAdjustNDS::GetFixedRowCaption(int Index, QString &S)
{
    S = Index == 0 ? u"НДС расчетный"_s : Index == 1 ? u"НДС скорректированный"_s : QString();
}

void TfmAdjustNDS::CalcFixedRowHeights()
{
    // Two text lines high, because the sub-column captions are drawn with word wrap in
    // DrawFixedRow.
    grItems->SetRowHeights(0, 2 * grItems->fontMetrics().height() + GridMargins());
}

void TfmAdjustNDS::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    if (ARow == 0) {
        QString text;
        if (ACol > 0)
            GetFixedRowCaption(GetSubColumn(ACol), text);
        else
            GetFirstColCaption(text);
        const int half = GridMargins() / 2;
        canvas->drawText(ARect.adjusted(half, 0, -half, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    TfmPayForm::DrawFixedRow(ACol, ARow, ARect);
}

void TfmAdjustNDS::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && !IsReadOnly() && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TfmAdjustNDS::FillExportParams(TExportInfoStruct &Info)
{
    TfmPayForm::FillExportParams(Info);
    // The names must keep the order of the sub-columns in ConvertIndex and the wording of
    // GetFixedRowCaption, or exported columns will be mislabelled.
    Info.EIOnGetSubNames = [](TExportMaster *) { return QStringList{u"НДС расчетный"_s, u"НДС скорректированный"_s}; };
}

void TfmAdjustNDS::sbResetClick()
{
    if (!FRootSt || ConfirmOkCancel(u"Будут использованы автоматически рассчитанные значения НДС."_s) != mrOk)
        return;
    const int range = Project()->GetRange();
    FRootSt->RunInUpdate([&] {
        // Copies computed kinds 25 to 31 over corrected kinds 9 to 15, for example 27 into 11, in
        // periods 1 to the last. These are the kinds GetCanEdit lets the user change; kind 8 is
        // not written here. The recalculation follows once, after all the copies.
        for (int p = 1; p <= range; ++p)
            for (int kind = 25; kind <= 31; ++kind) {
                Currency computed;
                FRootSt->GetData(computed, p, kind);
                FRootSt->SetData(computed, p, kind - 16);
            }
    });
    ViewLink()->RecalcProject(kPartnersFamilyNo, 1, range);
}

// ---- the base of the unified agricultural tax -------------------------------------------------------

void TAgroNalReflector::SetYearTotal(bool Value)
{
    TKvorItem *item = GetItem();
    const qint16 group = item ? item->GetGroupNo() : 0;
    const qint16 ident = item ? item->GetIdentNo() : 0;
    // Only these rows are accumulated. The others keep showing the period's own value even while
    // the button is on.
    FYearTotal = Value && (group == 16 || group == 32 || ident == 3 || ident == 10);
}

int TAgroNalReflector::FirstOfYear(int I)
{
    // A period's date is the first day after it: the period starts at the previous date.
    const int year = YearOfDate(GetDate(I - 1));
    int first = I;
    while (first > 1 && YearOfDate(GetDate(first - 2)) == year)
        --first;
    return first;
}

Currency TAgroNalReflector::Stored(int I)
{
    Currency value;
    RequireItem("TAgroNalReflector.Stored")->GetData(value, I, 0);
    return value;
}

void TAgroNalReflector::GetData(Currency &AData, int I, int J)
{
    if (I < 1 || !FYearTotal) {
        TPlanEcoReflector::GetData(AData, I, J);
        TKvorItem *item = GetItem();
        // A negative result in this row is shown as zero; the stored value is left as it is.
        // SetYearTotal never accumulates this row, so it always passes through here.
        if (item && item->GetGroupNo() == 128 && item->GetIdentNo() == 6 && AData < Currency())
            AData = Currency();
        return;
    }
    Currency sum;
    for (int p = FirstOfYear(I); p <= I; ++p)
        sum += Stored(p);
    AData = ScaledMoney(sum, dtCost);
}

// In the year-to-date view the user types a running total, so the earlier periods of the year are
// subtracted to get the period's own value. With 100 and 120 stored in periods 1 and 2, period 2
// shows 220; typing 300 there stores 200.
void TAgroNalReflector::SetData(Currency AData, int I, int J)
{
    Currency value = UnscaleMoneyValue(AData, dtCost, GetScaleValue());
    if (FYearTotal && I >= 1)
        for (int p = FirstOfYear(I); p < I; ++p)
            value -= Stored(p);
    RequireItem("TAgroNalReflector.SetData")->SetData(value, I, ConvertIndex(J));
}

bool TAgroNalReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    return !item || item->GetFamilyNo() != kProfitFamilyNo || item->FlagSet(0x20);
}

bool TAgroNalReflector::GetCanEdit(int, int)
{
    return !GetNoEdit();
}

int TAgroNalReflector::GetLevel()
{
    TKvorItem *item = RequireItem("TAgroNalReflector.GetLevel");
    if (item->GetGroupNo() == 64 || item->GetGroupNo() == 128)
        return -1;
    return TPlanEcoReflector::GetLevel();
}

TColor TAgroNalReflector::GetColors(int, int)
{
    TKvorItem *item = GetItem();
    if (!item)
        return 0;
    const qint16 group = item->GetGroupNo();
    // Rows 9 and 10 of these groups are left out of the navy and go on to the flag test below.
    if ((group == 64 || group == 128) && item->GetIdentNo() != 9 && item->GetIdentNo() != 10)
        return clNavy;
    if (item->FlagSet(2))
        return clTeal;
    return 0;
}

TECXNProfitForm::TECXNProfitForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Формирование налоговой базы для расчета ЕСХН"_s, 1, 0)
{
    grItems->SetShowIndicator(false);
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    buYearTotal = AddPanelButton(pnButtons, "buYearTotal", u"Σ"_s, u"Нарастающий итог"_s);
    buYearTotal->setCheckable(true);
    lbNI = new QLabel(u"Нарастающий итог"_s, pnButtons);
    QFont bold = lbNI->font();
    bold.setBold(true);
    lbNI->setFont(bold);
    lbNI->setVisible(false);
    pnButtons->layout()->addWidget(lbNI);
    pnButtons->setVisible(true);
    connect(buYearTotal, &QToolButton::clicked, this, [this] { RunCommand([this] { buYearTotalClick(); }); });
}

void TECXNProfitForm::FormCreate()
{
    SetFamilyNo(kProfitFamilyNo);
    TIOPlanEcoForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
    SetExpandable(true);
    FLimit = 236;
    OnValidateReflectorData = nullptr;
    TKvorHostObject *project = Project();
    // With yearly periods there is nothing to accumulate, so the button is switched off and the
    // saved setting is not read. Setting the check mark from code does not emit clicked, so the
    // setting is not written back; UpdateRows applies the state later.
    if (project && project->GetTimeType() == ttYEAR) {
        buYearTotal->setVisible(false);
        buYearTotal->setEnabled(false);
        buYearTotal->setChecked(false);
    } else if (TIniFile *ini = GetConfigIniFile(kSettingsIni)) {
        buYearTotal->setChecked(ini->ReadBool(u"ECXN"_s, u"YearTotal"_s, false));
    }
}

int TECXNProfitForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TECXNProfitForm.AddItem");
    auto *row = new TAgroNalReflector(AItem, this);
    if (AItem->GetGroupNo() == 64)
        row->SetAlias(u"Сумма единого сельскохозяйственного налога к оплате"_s);
    return AddReflector(row);
}

void TECXNProfitForm::UpdateRows()
{
    TKvorHostObject *project = Project();
    // The window goes when the variant stops paying the tax.
    if (project && !project->GetAgroWithECXN()) {
        // Queued, so the window closes only after the current update has returned to the event
        // loop.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    const auto row = [&](qint16 Family, qint16 Group, qint16 Ident) {
        return project ? dynamic_cast<TKvorItem *>(project->SearchObject(Family, Group, Ident)) : nullptr;
    };
    TKvorItem *base = row(kProfitFamilyNo, 128, 3);
    TKvorItem *tax = row(23, 64, 2);
    KVOR_ASSERT(base && tax, "TECXNProfitForm.UpdateRows");
    RunInUpdate([&] {
        ClearReflectors();
        ItemsToList(base, 0);
        // The profit section of older lists has no rows 9 and 10: they are left out.
        for (qint16 ident : {3, 9, 10, 5, 6})
            if (TKvorItem *item = row(kProfitFamilyNo, 128, ident))
                AddItem(item);
        AddItem(tax);
        // Must come after the rows are added, since rebuilding the list creates new reflectors
        // that have not yet been given the button's state.
        ApplyYearTotal();
    });
}

void TECXNProfitForm::ApplyYearTotal()
{
    const bool on = buYearTotal->isChecked() && buYearTotal->isEnabled();
    lbNI->setVisible(on);
    for (int k = 0; k < ReflexCount(); ++k)
        if (auto *r = dynamic_cast<TAgroNalReflector *>(Reflectors(k)))
            r->SetYearTotal(on);
}

// Changes only how values are shown, so a repaint is enough and nothing is recalculated. The
// choice is not saved in user report mode.
void TECXNProfitForm::buYearTotalClick()
{
    ApplyYearTotal();
    if (!UserReportMode())
        if (TIniFile *ini = GetConfigIniFile(kSettingsIni))
            ini->WriteBool(u"ECXN"_s, u"YearTotal"_s, buYearTotal->isChecked());
    grItems->viewport()->update();
}

void TECXNProfitForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && !IsReadOnly() && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TECXNProfitForm::Reinit()
{
    TKvorHostObject *project = Project();
    // Tested before the inherited call, so the window is not rebuilt for a variant that no longer
    // pays the tax.
    if (project && !project->GetAgroWithECXN()) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    TIOPlanEcoForm::Reinit();
}
