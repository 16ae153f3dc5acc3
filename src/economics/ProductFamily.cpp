/*
 * Links, evaluates and checks the products section of a plan, and holds the helpers it shares with
 * the services section: the revenue-with-VAT row and the sample kind of a template. Parse caches
 * the revenue total and creates the VAT row once. Evaluate computes the total, then the VAT row
 * that reads from it. When the range starts at the base period, it also reads two balance lines
 * beforehand and compares them with the opening stocks afterwards, since the comparison needs the
 * newly computed total.
 */
#include "economics/ProductFamily.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"
#include "economics/PlanProductItems.h"

#include <QLocale>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TProductFamily, TTreeFamily)

namespace {

// The texts are registered as a side effect of initialising this constant. Their placeholders are
// filled in order from the lists given to AddError in CheckOpeningStocks, so a changed text needs
// the same change there: 11501 takes the cost of the stocks, the currency, the balance value and
// the currency again.
const bool kProductFamilyTexts = RegisterStringResources({
    {11151, u"Не заданы остатки продукции на складе на начало периода планирования ни для одного из видов продукции при указанной в исходном балансе стоимости запасов продукции %.3n %s (см. \"Исходный баланс\", \"Запасы продукции на начало планирования\")."_s},
    {11161, u"На начало периода планирования для продукции %s указаны остатки на складе, хотя стоимость запасов продукции на начало периода планирования по исходному балансу равна нулю (см. \"Исходный баланс\", \"Запасы продукции на начало планирования\")."_s},
    {11501, u"Себестоимость остатков продукции на складе на начало периода планирования (%.3n %s) меньше стоимости запасов готовой продукции по балансу (%.3n %s) (см. \"Запасы продукции на начало планирования\", \"Исходный баланс\")."_s},
    {11511, u"Себестоимость остатков продукции на складе (%.3n %s) превышает их стоимость по балансу (%.3n %s) (см. \"Запасы продукции на начало планирования\", \"Исходный баланс\")."_s},
    {11521, u"Себестоимость остатков в незавершенном производстве на начало периода планирования (%.3n %s) меньше стоимости остатков в незавершенном производстве по балансу (%.3n %s) (см. \"Запасы продукции на начало планирования\", \"Исходный баланс\")."_s},
    {11525, u"Себестоимость остатков в незавершенном производстве на начало периода планирования (%.3n %s) превышает их стоимость по балансу (%.3n %s) (см. \"Запасы продукции на начало планирования\", \"Исходный баланс\")."_s},
});

} // namespace

void GainWithNDSEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // The source is the import item, which NewGainWithNDSRow places in group 1; the row cannot be
    // evaluated without it.
    auto *source = dynamic_cast<TKvorItem *>(Item->GetImportItem());
    KVOR_ASSERT(source != nullptr, "GainWithNDSEvaluate");
    // The base period is skipped even when it is asked for. Revenue of 1000 with VAT of 200 gives
    // 1200.
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        Currency vat;
        source->GetData(vat, t, kKindVAT);
        Item->SetSValue(t, source->GetSValue(t) + vat);
    }
}

std::unique_ptr<TOneDataEcoItem> NewGainWithNDSRow(TFamily *Family, const QString &Name)
{
    auto row = std::make_unique<TOneDataEcoItem>(Family);
    // Leaves the returned pointer as the row's owner and keeps the row out of loops over the
    // family's items, which would otherwise treat it as one more product row.
    Family->RemoveFromList(row.get());
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // The key (1, 10) is the one FindItemWord of both families answers with this row, so the two
    // places must change together.
    record.ItemGroupNo = 1;
    record.ItemIdentNo = 10;
    record.ItemName = Name;
    record.ItemEcoFlags = TEcoFlags{efTOTAL};
    record.ItemImportGroupNo = 1;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetOnEvaluate(GainWithNDSEvaluate);
    return row;
}

TProductFamily::TProductFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kPlanProductFamily;
    FPriority = 30;
}

TProductFamily::~TProductFamily() = default;

TKvorObject *TProductFamily::DoGetGainItem()
{
    return FRoot ? FRoot : TTreeFamily::DoGetGainItem();
}

void TProductFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    if (ReadingFormatVersion() > 3)
        return;
    // Products of the oldest files were plain rows.
    for (int i = GetCount() - 1; i >= 0; --i) {
        // Each replacement goes back to the index of the row it replaces, so the order of products
        // is kept. Rows with an ident below kFirstUserIdent and rows that already are
        // TPlanProductItem stay as they are.
        auto *old = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!old || old->GetIdentNo() < kFirstUserIdent || dynamic_cast<TPlanProductItem *>(old))
            continue;
        auto *product = new TPlanProductItem(this);
        // The contents are moved before the old row is deleted. The new product already entered
        // the list through its owner, so it is taken out and put in again at the wanted index.
        old->MoveItem(product);
        RemoveFromList(product);
        Insert(i, product);
        delete old;
    }
}

void TProductFamily::Reorder(int &Index)
{
    // A family not linked yet (a template being written) finds its root by key.
    TKvorItem *root = FRoot ? FRoot : dynamic_cast<TTotalGainItem *>(TTreeFamily::FindItemWord(1, 0));
    if (root)
        root->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

bool TProductFamily::HasData(int I)
{
    // With a linked total, a period counts as filled only when its revenue is not zero; quantities
    // without revenue do not count.
    return FRoot ? !FRoot->GetSValue(I).IsZero() : TTreeFamily::HasData(I);
}

TFamilyNumbers TProductFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    // The opening stock checks in Evaluate read lines of the balance, so this section has to
    // follow changes there.
    numbers.Include(quint8(kBalanceFamily));
    return numbers;
}

TKvorItem *TProductFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 1 && AIdentNo == 10 && FGainNDS)
        return FGainNDS.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TProductFamily::Parse()
{
    RunInUpdate([&] {
        TTreeFamily::Parse();
        // A section without its revenue total (a variant built row by row, a
        // damaged file) is linked and evaluated as a plain tree of rows.
        FRoot = dynamic_cast<TTotalGainItem *>(TTreeFamily::FindItemWord(1, 0));
        if (FRoot && !FGainNDS)
            FGainNDS = NewGainWithNDSRow(this, u"Выручка от реализации продукции (с НДС)"_s);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *item = dynamic_cast<TKvorItem *>(GetItems(i)))
                item->SetFlags(0x10000000, false);
    });
}

bool TProductFamily::HandleMessage(TMessage &M)
{
    if (M.Msg != VmConvertInvestPlan)
        return TTreeFamily::HandleMessage(M);
    // A new-investment project starts without stocks and work in progress:
    // the base period of every product leaf is cleared.
    if (GetIsNewInvestPrj()) {
        // Apart from the date, the record keeps its initial values. For period 0,
        // TCustomProductItem::AssignData stores only the stock quantity and its value.
        TProductDataStruct record;
        KvorInitProductDataStruct(&record);
        record.Date = GetDate(0);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *item = dynamic_cast<TKvorItem *>(GetItems(i));
                item && item->GetGroupNo() < 12000 && item->GetCount() == 0)
                item->AssignData(&record);
    }
    return true;
}

void TProductFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!FRoot) {
        TTreeFamily::Evaluate(FromIndex, ToIndex);
        return;
    }
    if (!(GetModified() || GetInUse()))
        return;
    // The update is opened and closed by hand, so the catch block must call EndUpdate too; without
    // it an exception would leave the family in the updating state.
    BeginUpdate();
    try {
        // A ToIndex of -1 asks for the single period FromIndex.
        if (ToIndex == -1)
            ToIndex = FromIndex;
        Currency stock, wip;
        bool linesFound = true;
        if (FromIndex == 0) {
            // The balance lines are read from the base period also when no
            // plan period is evaluated with it, so that the checks compare
            // like with like; a plan without the lines is not checked.
            SetModified(false);
            const TDateTime base = GetDate(0);
            // The row codes depend on the base date. From 1 April 2000 stock is read from 2140 and
            // work in progress from 2130; before that date they are 2150 and 2140. Code 2140
            // therefore means a different line on each side of the date.
            const qint16 code = base >= EncodeDate(2000, 4, 1) ? 2140 : 2150;
            auto *stockRow = dynamic_cast<TKvorItem *>(SearchObject(kBalanceFamily, 0, code));
            auto *wipRow = dynamic_cast<TKvorItem *>(SearchObject(kBalanceFamily, 0, qint16(code - 10)));
            linesFound = stockRow && wipRow;
            if (linesFound) {
                stockRow->GetData(stock, 0, 0);
                wipRow->GetData(wip, 0, 0);
            }
        }
        // The total is skipped when neither it nor the family calls for evaluation, but the VAT
        // row is computed on each pass.
        if (FRoot && (FRoot->GetModified() || GetInUse()))
            FRoot->Evaluate(FromIndex, ToIndex);
        if (FGainNDS)
            FGainNDS->Evaluate(FromIndex, ToIndex);
        if (FromIndex == 0) {
            // Old messages are removed before the checks and also when the checks are skipped, so
            // a message does not outlast the figures that caused it.
            ClearErrorsIn(0, 0, 0, 0);
            if (linesFound && !GetIsNewInvestPrj())
                CheckOpeningStocks(stock, wip);
        }
    } catch (...) {
        SetModified(false);
        EndUpdate();
        throw;
    }
    SetModified(false);
    EndUpdate();
}

void TProductFamily::CheckOpeningStocks(Currency Stock, Currency WorkInProgress)
{
    // A scale of zero is replaced by 1 to avoid dividing by it. The balance figures and the
    // section's own figures are divided by the same scale, so they are compared and shown in the
    // same units.
    const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
    Stock = Stock / scale;
    WorkInProgress = WorkInProgress / scale;
    const QString currency = QLocale(QLocale::Russian).toLower(GetScaledCurrencyName());
    int counted = 0;
    QString names;
    for (int i = 0; FRoot && i < FRoot->GetCount(); ++i) {
        auto *product = dynamic_cast<TPlanProductItem *>(FRoot->GetItems(i));
        // Only finished products without children and with a positive opening quantity count.
        if (!product || product->GetCount() > 0 || product->GetIsSemiFinishedProduct() ||
            !(product->GetQValue(0) > Currency()))
            continue;
        ++counted;
        // With a positive balance value it is enough to know that one product has stock. The names
        // are needed only for message 11161, which belongs to a balance value of zero.
        if (Stock > Currency())
            break;
        if (!names.isEmpty())
            names += u", "_s;
        names += u'"' + product->GetName() + u'"';
    }
    if (Stock > Currency() && counted == 0) {
        AddError(11151, 0, {Stock, currency});
    } else if (counted > 0 && Stock.IsZero()) {
        AddError(11161, 0, {names});
    } else if (counted > 0) {
        // With a balance value of 500, a cost of 450 gives message 11501, a cost of 520 gives
        // 11511 and a cost of 500 gives none. A cost of zero against a positive balance value
        // gives no message either.
        const Currency q = FRoot->GetQSValue(0) / scale;
        if (!q.IsZero() && Stock > q)
            AddError(11501, 0, {q, currency, Stock, currency});
        else if (Stock < q)
            AddError(11511, 0, {q, currency, Stock, currency});
    }
    if (FRoot && (GetNZPCalculation() || GetHasSemiFinishedProduct())) {
        Currency held, semi;
        FRoot->GetData(semi, 0, 43);
        FRoot->GetData(held, 0, 6);
        // Both parts are taken for period 0 and brought to the same scale as the balance value
        // before the comparison.
        const Currency w = (semi + held) / scale;
        if (WorkInProgress > w)
            AddError(11521, 0, {w, currency, WorkInProgress, currency});
        else if (WorkInProgress < w)
            AddError(11525, 0, {w, currency, WorkInProgress, currency});
    }
}

void FillProductFamilyRoot(TFamily *Family)
{
    auto *products = dynamic_cast<TProductFamily *>(Family);
    // The existing total is looked up with the TTreeFamily method, and a second call adds nothing.
    if (!products || products->TTreeFamily::FindItemWord(1, 0))
        return;
    auto *root = new TTotalGainItem(products);
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = 0;
    record.ItemName = u"Выручка от реализации продукции"_s;
    record.ItemFlags = TEcoFlags{efTOTAL};
    root->CreateParam(static_cast<TKvorCreateStruct *>(&record));

}

void AddTemplateSampleKind(TTreeFamily *Family, const QString &ClassName, const QString &Name)
{
    // The sample needs the total as its parent, and an occupied first user ident means that the
    // section already has a kind, so the call can be repeated without making a duplicate.
    if (!Family->TTreeFamily::FindItemWord(1, 0) || Family->TTreeFamily::FindItemWord(1, kFirstUserIdent))
        return;
    PreparePartnersForTemplateKind(Family);
    // The object is created by its registered class name; a result that is not a TKvorItem ends
    // the call without a sample.
    auto *sample = dynamic_cast<TKvorItem *>(Family->CreateNewKvorObject(ClassName));
    if (!sample)
        return;
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = kFirstUserIdent;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    // Places the sample under the total (1, 0), whose presence was checked above.
    record.ItemParentGroupNo = 1;
    record.ItemParentIdentNo = 0;
    record.ItemUnitCode = -1;
    record.ItemOrder = 10;
    sample->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

void FillProductFamilySample(TFamily *Family)
{
    // A production plan starts with one kind of product: the products window
    // adds further kinds beside the current row, so it needs a row to begin.
    if (auto *products = dynamic_cast<TProductFamily *>(Family); products && Family->GetEntType() == etPRODUCTION)
        AddTemplateSampleKind(products, u"TPlanProductItem"_s, u"Вид продукции"_s);
}
