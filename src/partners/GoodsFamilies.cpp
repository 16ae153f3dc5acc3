/*
 * Links and evaluates the goods and distribution-cost sections of a trade plan. The goods family
 * works out its sales total and, from it, two rows kept outside its list: the trade margin and the
 * purchase cost of goods sold. The expenses family looks that cost row up in Parse, adds it to the
 * full cost and lists the full cost with the sales total in a profit row, so the goods family must
 * be parsed first. Evaluate refreshes the derived rows, clears the modified mark and reports gaps
 * in the plan as numbered messages. Further functions convert rows read from older files and fill
 * the templates.
 */
#include "partners/GoodsFamilies.h"

#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/CustomerItems.h"
#include "economics/OneDataItems.h"
#include "partners/PartnersFamilies.h"
#include "partners/PlanGoodsItems.h"
#include "statements/PeriodLists.h"

#include <QLocale>

#include <vector>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TGoodsFamily, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TExpensesFamily, TPlanBaseExpensesFamily)

namespace {

constexpr qint16 kSourceBalanceFamily = 104;
constexpr int kMsgNoOpeningStock = 14251;
constexpr int kMsgGoodsStockWithoutBalance = 14261;
constexpr int kMsgNoDistributionCosts = 14181;

// The initialiser registers the texts when the program loads. Placeholders are filled in the order
// of the arguments given to AddErrorDescription: 14251 takes an amount and then a currency name,
// the other two a single text.
const bool kGoodsFamiliesTexts = RegisterStringResources({
    {14181, u"В %s заданы объемы реализации товаров, но не указаны издержки обращения (см. \"Закупка и реализация товаров\", \"Издержки обращения\")."_s},
    {14251, u"Не заданы остатки товаров на складе на начало периода планирования ни для одного из видов продукции при указанной в исходном балансе стоимости товаров для перепродажи %.3n %s (см. \"Исходный баланс\", \"Запасы товаров на складе\")."_s},
    {14261, u"На начало периода планирования для товаров %s указаны остатки на складе, хотя стоимость запасов товаров по исходному балансу равна нулю (см. \"Исходный баланс\", \"Запасы товаров на складе\")."_s},
});

// Takes Item into Host's list once.
void AddSummand(TKvorItem *Host, TKvorItem *Item)
{
    if (Host->IndexOf(Item) < 0)
        Host->Add(Item);
}

} // namespace

// ---- TGoodsFamily ---------------------------------------------------------------------------------

TGoodsFamily::TGoodsFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kGoodsFamilyNo;
    FPriority = 10;
}

TGoodsFamily::~TGoodsFamily()
{
    FGoods.reset();
    FBuyGoods.reset();
}

TFamilyNumbers TGoodsFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(kSourceBalanceFamily));
    return numbers;
}

TKvorObject *TGoodsFamily::DoGetGainItem()
{
    // In a trade plan the goods total is the variant's revenue.
    return FRoot ? FRoot : TTreeFamily::DoGetGainItem();
}

TKvorItem *TGoodsFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The two derived rows are outside the list, where the base search would not find them. Until
    // Parse has made them the request goes on to the base. The expenses family gets its cost of
    // goods sold through (6, 5).
    if (AGroupNo == 1 && AIdentNo == 2 && FGoods)
        return FGoods.get();
    if (AGroupNo == 6 && AIdentNo == 5 && FBuyGoods)
        return FBuyGoods.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TGoodsFamily::Parse()
{
    RunInUpdate([&] {
        TTreeFamily::Parse();
        TKvorItem *root = nullptr;
        // A file without its goods total cannot be opened: the message names the row.
        AssignStdItem(1, 0, root);
        FRoot = dynamic_cast<TTotalGoodsItem *>(root);
        if (!FRoot)
            Fail("TGoodsFamily.Parse");
        // Made once: a repeated Parse keeps the same objects, since the expenses family holds on
        // to the FBuyGoods row it found.
        if (!FGoods) {
            FGoods = std::make_unique<TOneDataItem>(this);
            // Leaves the row's ownership with the unique_ptr alone and keeps it out of loops over
            // the family's rows.
            RemoveItemFromList(FGoods.get());
            FGoods->SetGroupNo(1);
            FGoods->SetIdentNo(2);
            FGoods->SetName(u"Торговая надбавка"_s);
            FGoods->SetFlags(kFlagTotal);
        }
        if (!FBuyGoods) {
            FBuyGoods = std::make_unique<TPlanEcoItem>(this);
            RemoveItemFromList(FBuyGoods.get());
            TEcoItemCreateStruct record = EcoRecord(6, 5, u"Закупочная стоимость реализованных товаров"_s,
                                                 {efTOTAL, efNOEDIT, efONLYCOST});
            FBuyGoods->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        }
    });
}

void TGoodsFamily::Reorder(int &Index)
{
    // A family not linked yet (a template being written) finds its root by key.
    TKvorItem *root = FRoot ? FRoot : TTreeFamily::FindItemWord(1, 0);
    if (root)
        root->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

bool TGoodsFamily::HasData(int I)
{
    return FRoot && !FRoot->GetSValue(I).IsZero();
}

void TGoodsFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!FRoot || !(GetModified() || GetInUse()))
        return;
    RunInUpdate([&] {
        if (FRoot->GetModified() || GetInUse()) {
            // Recalculating the total carries on to the last period, and the loop below has to
            // cover the same stretch. In a plan of 12 periods Evaluate(3, 3) refreshes 3 to 12
            // when the total has to be recalculated, otherwise only period 3.
            ToIndex = GetRange();
            FRoot->Evaluate(FromIndex, ToIndex);
        }
        FBuyGoods->RunInUpdate([&] {
            for (int p = std::max(FromIndex, 1); p <= std::min(ToIndex, GetRange()); ++p) {
                Currency margin;
                FRoot->GetData(margin, p, 51);
                FGoods->SetSValue(p, margin);
                const Currency sold = FRoot->GetGoodsSumValue(p);
                const Currency n = FRoot->GetNValue(p);
                FBuyGoods->SetSValue(p, sold);
                FBuyGoods->SetNValue(p, n);
                FBuyGoods->SetCValue(p, EcoDivide(sold, n));
            }
        });
        SetModified(false);
        // Opening stocks are checked only when the request starts at period 0; ToIndex plays no
        // part.
        if (FromIndex == 0)
            CheckOpeningStock();
    });
}

void TGoodsFamily::CheckOpeningStock()
{
    ClearErrorsIn(0, 0, 0, 0);
    // The balance line compared with the stocks depends on the plan's opening date: 2140 from 1
    // April 2000 on, 2150 before it.
    const qint16 line = GetDate(0) >= EncodeDate(2000, 4, 1) ? 2140 : 2150;
    auto *balance = dynamic_cast<TKvorItem *>(SearchObject(kSourceBalanceFamily, 0, line));
    // A plan without the balance line is not compared.
    if (!balance)
        return;
    Currency b;
    balance->GetData(b, 0, 0);
    int counted = 0;
    QString names;
    for (int i = 0; i < GetCount(); ++i) {
        auto *row = dynamic_cast<TGoodsItem *>(GetItems(i));
        // A row with children is skipped, as its kinds are visited themselves and its stock would
        // count twice; so are rows with no positive opening stock.
        if (!row || row->GetCount() > 0 || !(row->GetCostRestValue(0) > Currency()))
            continue;
        ++counted;
        if (!names.isEmpty())
            names += u", "_s;
        names += u'"' + row->GetName() + u'"';
        // With a positive balance one stocked kind already rules out both messages, so the search
        // ends. With a zero balance the walk goes on, because the message names each stocked kind.
        if (b > Currency())
            break;
    }
    // The two figures must agree: stock without a balance and a balance without stock each give a
    // message. A negative balance gives neither.
    if (b.IsZero() && counted > 0) {
        AddErrorDescription(kMsgGoodsStockWithoutBalance, 0, 0, 0, {names});
    } else if (b > Currency() && counted == 0) {
        // A zero scale counts as 1 to keep the division defined. With a scale of 1000 a balance of
        // 1500000 is shown as 1500.
        const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
        AddErrorDescription(kMsgNoOpeningStock, 0, 0, 0, {b / scale, QLocale(QLocale::Russian).toLower(GetScaledCurrencyName())});
    }
}

// ---- TExpensesFamily: rows -------------------------------------------------------------------------

TExpensesFamily::TExpensesFamily(TKvorHostObject *AOwner) : TPlanBaseExpensesFamily(AOwner)
{
    FIdentNo = kTradeExpensesFamilyNo;
    FPriority = 40;
}

TExpensesFamily::~TExpensesFamily()
{
    // The full cost and the profit rows refer to rows of the goods family, which may be gone already.
    if (FCostPrice && FBuyGoods)
        FCostPrice->RemoveFromList(FBuyGoods);
    if (FTradeProfit)
        while (FTradeProfit->GetCount() > 0)
            FTradeProfit->RemoveFromList(FTradeProfit->GetItems(FTradeProfit->GetCount() - 1));
    FTradeProfit.reset();
}

TKvorItem *TExpensesFamily::RequireRow(qint16 AGroupNo, qint16 AIdentNo)
{
    // Searches the list itself, past the family's own FindItemWord with its substitute numbers,
    // and throws rather than returning null, so callers can use the result at once.
    TKvorItem *row = TEcoFamily::FindItemWord(AGroupNo, AIdentNo);
    if (!row)
        throw EAssertionFailed(u"%1.Parse: не найдена стандартная статья(%2, %3)"_s.arg(
            QLatin1StringView(ClassName()), QString::number(AGroupNo), QString::number(AIdentNo)));
    return row;
}

void TExpensesFamily::CreateMissingRows()
{
    // Each row is made only if absent, so a second Parse adds nothing. The leasing row goes first
    // because its order is counted from the number of rows: 20 rows give 17, but after the two
    // rows below it would be 19.
    if (!TEcoFamily::FindItemWord(4, 55))
        CreateRow(u"TPlanEcoItem"_s, EcoRecord(4, 55, u"Лизинговые платежи"_s,
                                            {efNOEDIT, efDELETED, efONLYCOST, efNONDS, efNOIDX}, 6, 0,
                                            GetCount() - 3));
    if (!TEcoFamily::FindItemWord(4, 30))
        CreateRow(u"TPlanEcoItem"_s, EcoRecord(4, 30, u"Затраты на упаковку"_s, {efONLYCOST}, 6, 0, 12));
    if (!TEcoFamily::FindItemWord(4, 31))
        CreateRow(u"TPlanEcoItem"_s, EcoRecord(4, 31, u"Затраты на хранение"_s, {efONLYCOST}, 6, 0, 13));
}

void TExpensesFamily::MakeSalaryRows()
{
    FSalaryTotal = TEcoFamily::FindItemWord(6, 2);
    // Without a payroll total the whole payroll branch is built by number: (6, 2) holds (2, 7),
    // which holds one first staff row. A plan that already has (6, 2) keeps its own arrangement.
    if (!FSalaryTotal) {
        FSalaryTotal = CreateRow(u"TCostItem"_s, EcoRecord(6, 2, u"Оплата труда"_s,
                                                        {efSUBSUBTOTAL, efNODELETE, efSALARY, efNONDS, efNOSUM,
                                                         efHASNATDATA},
                                                        6, 0, 1));
        // Staff rows are salary rows, which keep the contributions charged
        // on their pay for the payroll total and the charges row (4, 9); a
        // file reads them back as salary rows whatever class it names.
        CreateRow(u"TCostItem"_s, EcoRecord(2, 7, u"Основной персонал"_s,
                                         {efSUBSUBTOTAL, efNOEDIT, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 6, 2,
                                         1));
        CreateRow(u"TCostItem"_s, EcoRecord(2, GetNextUserIdent(2), u"Сотрудники 1"_s,
                                         {efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 2, 7, 2));
        RequireRow(4, 33)->SetParentGroupNo(6);
        RequireRow(4, 33)->SetParentIdentNo(2);
        TKvorItem *tax = RequireRow(4, 9);
        tax->SetImportGroupNo(6);
        tax->SetImportIdentNo(2);
    }
    FSalaryTax = RequireRow(4, 9);
}

void TExpensesFamily::SplitStaffRow()
{
    TKvorItem *staff = RequireRow(4, 33);
    staff->SetName(u"Управленческий и вспомогательный персонал"_s);
    // A staff row that has children is already split, which stops a repeated Parse from adding
    // another.
    if (staff->GetCount() > 0)
        return;
    TKvorItem *row = CreateRow(u"TCostItem"_s, EcoRecord(4, GetNextUserIdent(4), u"Персонал"_s,
                                                      {efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 4, 33,
                                                      staff->GetOrder() + 1));
    // The staff row becomes a subtotal, so its own figures move down to the child before the two
    // are linked.
    staff->MoveData(row);
    row->SetParent(staff);
    // Made after the family's rows were initialised: the new salary row
    // keeps its payroll data from here on.
    row->Init(nullptr);
    staff->Init(nullptr);
}

void TExpensesFamily::Parse()
{
    RunInUpdate([&] {
        CreateMissingRows();
        MakeSalaryRows();
        TKvorItem *root = nullptr;
        AssignStdItem(6, 1, root);
        FRoot = root;
        FCostPrice = TEcoFamily::FindItemWord(6, 0);
        if (!FCostPrice)
            FCostPrice = CreateRow(u"TCustomEcoItem"_s,
                                   EcoRecord(6, 0, u"Полная себестоимость реализованных товаров"_s,
                                          {efTOTAL, efNEGATIVE, efONLYCOST, efONLYSUM}));
        // The goods family answers (6, 5) from its derived row only after its own Parse, so it has
        // to be linked before this one; otherwise Parse fails here.
        TFamily *goods = SiblingFamily(kGoodsFamilyNo);
        FBuyGoods = goods ? goods->FindItemWord(6, 5) : nullptr;
        TKvorItem *goodsRoot = goods ? goods->FindItemWord(1, 0) : nullptr;
        if (!FBuyGoods || !goodsRoot)
            Fail("TExpensesFamily.Parse");
        TPlanBaseExpensesFamily::Parse();
        AddSummand(FCostPrice, FBuyGoods);
        if (!FTradeProfit) {
            FTradeProfit = std::make_unique<TOneDataEcoItem>(this);
            RemoveItemFromList(FTradeProfit.get());
            TEcoItemCreateStruct record =
                EcoRecord(0, 100, u"Абсолютное изменение прибыли от основной деятельности"_s, {efTOTAL, efONLYCOST});
            FTradeProfit->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        }
        // Parse may run on a linked family, so the list is emptied before the sales total and the
        // full cost go in again.
        while (FTradeProfit->GetCount() > 0)
            FTradeProfit->Delete(0);
        FTradeProfit->Add(goodsRoot);
        FTradeProfit->Add(FCostPrice);
        FTradeProfit->Init(nullptr);
        SplitStaffRow();
        if (TKvorItem *row = TEcoFamily::FindItemWord(4, 23))
            row->SetFlags(1u << 30, true);
    });
}

// ---- TExpensesFamily: questions ------------------------------------------------------------------------

TKvorItem *TExpensesFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Some rows answer to numbers besides their own: the cost total (6, 1) also to (4, 0), the
    // contributions row (4, 9) to (6, 9), the payroll total (6, 2) to (0, 2). The profit row is
    // outside the list and is found through (0, 100).
    if (((AGroupNo == 6 && AIdentNo == 1) || (AGroupNo == 4 && AIdentNo == 0)) && FRoot)
        return FRoot;
    if (AGroupNo == 6 && AIdentNo == 0 && FCostPrice)
        return FCostPrice;
    if (AGroupNo == 6 && AIdentNo == 9 && FSalaryTax)
        return FSalaryTax;
    if (AGroupNo == 0 && AIdentNo == 2 && FSalaryTotal)
        return FSalaryTotal;
    if (AGroupNo == 0 && AIdentNo == 3 && FNDSExps)
        return FNDSExps.get();
    if (AGroupNo == 0 && AIdentNo == 100 && FTradeProfit)
        return FTradeProfit.get();
    return TPlanBaseExpensesFamily::FindItemWord(AGroupNo, AIdentNo);
}

TFamilyNumbers TExpensesFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(25));
    numbers.Include(quint8(kGoodsFamilyNo));
    return numbers;
}

void TExpensesFamily::Reorder(int &Index)
{
    TKvorItem *root = FRoot ? FRoot : TEcoFamily::FindItemWord(6, 1);
    if (root)
        root->Reorder(Index);
    else
        TPlanBaseExpensesFamily::Reorder(Index);
}

bool TExpensesFamily::HasData(int I)
{
    return FRoot && !FRoot->GetSValue(I).IsZero();
}

QString TExpensesFamily::TranslateClassName(const QString &AClassName)
{
    if (AClassName.compare(u"TPlanEcoItem"_s, Qt::CaseInsensitive) == 0)
        return u"TCostItem"_s;
    if (AClassName.compare(u"TEcoItem"_s, Qt::CaseInsensitive) == 0) {
        const TCalcType kind = GetEntType();
        if (kind == etPRODUCTION || kind == etSERVICE || kind == etAGRO)
            return u"TFactExpensesItem"_s;
    }
    return TPlanBaseExpensesFamily::TranslateClassName(AClassName);
}

void TExpensesFamily::CalcSumFactors(int Base, int FromIndex, int ToIndex)
{
    // The base fills Plus and Minus first; the goods cost is a row of another family and is added
    // on top, gains to one and losses to the other.
    TPlanBaseExpensesFamily::CalcSumFactors(Base, FromIndex, ToIndex);
    auto *buy = dynamic_cast<TCustomEcoItem *>(FBuyGoods);
    if (!buy || !Plus() || !Minus())
        return;
    const int step = std::max(1, GetLookUpStep());
    for (int p = FromIndex; p <= ToIndex; p += step) {
        // A negative Base compares each period with the one a step earlier: with step 3, period 7
        // is measured against 4.
        const Currency f = buy->GetSFactor(p, Base < 0 ? p - step : Base);
        if (f > Currency())
            Plus()->SetSValue(p, Plus()->GetSValue(p) + f);
        else if (f < Currency())
            Minus()->SetSValue(p, Minus()->GetSValue(p) + f);
    }
}

// ---- TExpensesFamily: evaluation ----------------------------------------------------------------------

void TExpensesFamily::CalcNDSExps(int FromIndex, int ToIndex)
{
    KVOR_ASSERT(FNDSExps != nullptr && FRoot != nullptr, "TExpensesFamily.CalcNDSExpenses");
    for (int p = FromIndex; p <= ToIndex; ++p) {
        Currency sum;
        // Only the direct children of the total are asked, leaving subtotals to answer for what is
        // under them. Deleted rows and rows marked as free of VAT are left out of the sum of
        // column 72.
        for (int i = 0; i < FRoot->GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(FRoot->GetItems(i));
                row && !row->EcoFlagSet(efDELETED) && !row->EcoFlagSet(efNONDS))
                sum += ItemData(row, p, 72);
        FNDSExps->SetSValue(p, sum);
    }
}

void TExpensesFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!FRoot || !FCostPrice || !(GetModified() || GetInUse()))
        return;
    // -1 asks for the single period FromIndex: (5, -1) becomes 5 to 5, while (0, -1) becomes
    // period 0 alone, which is not evaluated and returns with the modified mark untouched.
    if (ToIndex == -1)
        ToIndex = FromIndex;
    if (ToIndex == 0)
        return;
    FromIndex = std::max(FromIndex, 1);
    RunInUpdate([&] {
        // The contributions row of the costs takes the contributions the
        // payroll works out: the payroll goes first.
        if (FSalaryTotal)
            FSalaryTotal->Evaluate(FromIndex, ToIndex);
        // The later steps read what the earlier ones leave: CalcNDSExps sums the evaluated cost
        // rows, and the profit row lists the full cost.
        FCostPrice->Evaluate(FromIndex, ToIndex);
        CalcNDSExps(FromIndex, ToIndex);
        FTradeProfit->Evaluate(FromIndex, ToIndex);
        SetModified(false);
    });
    CheckDistributionCosts();
}

void TExpensesFamily::CheckDistributionCosts()
{
    const int range = GetRange();
    ClearErrorsIn(0, 0, 1, range);
    auto *goodsRoot = dynamic_cast<TKvorItem *>(SearchObject(kGoodsFamilyNo, 1, 0));
    if (!goodsRoot)
        return;
    TPeriodList periods;
    // The whole plan is checked, whichever periods were evaluated. Period p is dated by GetDate(p
    // - 1), so period 1 carries the opening date.
    for (int p = 1; p <= range; ++p)
        if (FRoot->GetSValue(p).IsZero() && !goodsRoot->GetSValue(p).IsZero())
            periods.AddDate(p, GetDate(p - 1));
    if (periods.Count() == 0)
        return;
    QString text;
    DoErrorDateText(&periods, GetTimeType(), text);
    // One message covers all the periods found and is filed under the first: gaps in 3, 4 and 7
    // are reported once, at 3.
    AddErrorDescription(kMsgNoDistributionCosts, periods.GetDateItems(0)->Num, 0, 0, {text});
}

// ---- TExpensesFamily: files of older forms ------------------------------------------------------------

void TExpensesFamily::LoadTailFromStream(TStream &Stream)
{
    TPlanBaseExpensesFamily::LoadTailFromStream(Stream);
    UpgradeFromVersion(ReadingFormatVersion());
}

void TExpensesFamily::UpgradeFromVersion(int Version)
{
    // Versions 1 to 12 are old; 0 or less is not. The class changes below apply to any version,
    // the renumbering only to old files.
    const bool old = Version > 0 && Version < 13;
    RunInUpdate([&] {
        for (int i = GetCount() - 1; i >= 0; --i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            QString wanted;
            if (row->EcoFlagSet(efSALARY)) {
                wanted = u"TCostItem"_s;
            } else if (old && row->GetGroupNo() == 6 && row->GetIdentNo() == 0) {
                // The old total of distribution costs is the total (6, 1) under the full cost.
                row->SetIdentNo(1);
                // The parent is set in this branch, so the step below that moves children of (6,
                // 0) to (6, 1) cannot make the total its own parent.
                row->SetParentGroupNo(6);
                row->SetParentIdentNo(0);
                row->SetEcoFlags(TEcoFlags{efTOTAL, efNOEDIT, efNODELETE, efONLYCOST});
            } else {
                // Tax rows become rows of the tax section's class once the program has it.
                if (row->GetParentIdentNo() == 35 && IsClassRegistered(u"TTaxesItem"_s))
                    wanted = u"TTaxesItem"_s;
                if (old && row->GetParentGroupNo() == 6 && row->GetParentIdentNo() == 0)
                    row->SetParentIdentNo(1);
            }
            if (wanted.isEmpty() || wanted == QLatin1StringView(row->ClassName()))
                continue;
            TKvorObject *made = CreateNewKvorObject(wanted);
            auto *replacement = dynamic_cast<TKvorItem *>(made);
            if (!replacement) {
                delete made;
                Fail("TExpensesFamily.LoadTailFromStream");
            }
            row->MoveItem(replacement);
            // The new object entered the list when created; it is taken out and put at i, pushing
            // the old row to i + 1, and deleting that row restores the count. Walking downwards
            // keeps the indices still to come unaffected.
            RemoveItemFromList(replacement);
            Insert(i, replacement);
            delete row;
        }
        if (old)
            for (qint16 ident : {qint16(20), qint16(21)})
                delete TEcoFamily::FindItemWord(4, ident);
    });
}

// ---- template rows ---------------------------------------------------------------------------------------

void FillGoodsFamilyRows(TFamily *Family)
{
    auto *goods = dynamic_cast<TGoodsFamily *>(Family);
    if (!goods || goods->TTreeFamily::FindItemWord(1, 0))
        return;
    auto *root = new TTotalGoodsItem(goods);
    TEcoItemCreateStruct record =
        EcoRecord(1, 0, u"Выручка от реализации товаров"_s, {efTOTAL, efHASNATDATA});
    root->CreateParam(static_cast<TKvorCreateStruct *>(&record));

}

void FillGoodsFamilySample(TFamily *Family)
{
    auto *goods = dynamic_cast<TGoodsFamily *>(Family);
    // Needs the total from FillGoodsFamilyRows as its parent, and stops if the sample (1, 256) is
    // already there.
    if (!goods || !goods->TTreeFamily::FindItemWord(1, 0) || goods->TTreeFamily::FindItemWord(1, 256))
        return;
    // One kind of goods to begin with: the goods window adds further kinds
    // beside the current row. Linking gives it its catch-all buyer and
    // supplier, whose partner rows the partners section (linked later) would
    // make too late.
    PreparePartnersForTemplateKind(goods);
    auto *sample = dynamic_cast<TKvorItem *>(goods->CreateNewKvorObject(u"TGoodsItem"_s));
    if (!sample)
        return;
    TGoodsItemCreateStruct kind;
    KvorInitGoodsItemCreateStruct(&kind);
    kind.ItemGroupNo = 1;
    kind.ItemIdentNo = 256;
    kind.ItemName = u"Вид товаров"_s;
    kind.ItemFlags = TEcoFlags{efHASNATDATA};
    kind.ItemParentGroupNo = 1;
    kind.ItemParentIdentNo = 0;
    kind.ItemUnitCode = -1;
    kind.ItemOrder = 10;
    kind.ItemGoodsId = -1;
    sample->CreateParam(static_cast<TKvorCreateStruct *>(&kind));
}

void FillTradeExpensesRows(TFamily *Family)
{
    auto *expenses = dynamic_cast<TExpensesFamily *>(Family);
    if (!expenses)
        return;
    // Parse counts on these rows: (4, 9) and (4, 33) are required there and (6, 1) is the total it
    // links. The parents (6, 0) and (6, 2) named here are not in the list, because Parse creates
    // them when absent.
    MakeTemplateRows(
        expenses,
        {
            {u"TPlanEcoItem", 6, 1, u"Издержки обращения", {efTOTAL, efNOEDIT, efNODELETE, efONLYCOST}, 6, 0, 0},
            {u"TPlanEcoItem", 4, 9, u"Отчисления на социальные нужды", {efSUB, efNONDS, efNOEDIT, efONLYCOST}, 6, 1, 3},
            // What the fixed assets write off, filled by the fixed-assets family.
            {u"TDepreciationItem", 4, 12, u"Амортизационные отчисления", {efSUB, efNONDS, efNOEDIT, efONLYCOST}, 6, 1, 4},
            {u"TCostItem", 4, 33, u"Управленческий и вспомогательный персонал",
             {efSUBSUBTOTAL, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 6, 2, 2},
            {u"TPlanEcoItem", 4, 35, u"Налоги, относимые на издержки обращения", {efSUBSUBTOTAL, efONLYCOST, efNONDS}, 6,
             1, 20},
            // The model of the tax rows the family adds itself.
            {u"TPlanEcoItem", 4, 15, u"Прочие налоги и сборы", {efSUB, efONLYCOST, efTAX, efNONDS}, 4, 35, 21},
        });
}
