// The fixed-asset rows of a plan: assets held at the start of planning
// (`TOldFundsItem`) and acquisitions bound to an investment row
// (`TNewFundsItem`): their depreciation, wear and sales.

#include "assets/FundsItems.h"

#include "assets/DepreciationItems.h"

#include "assets/AssetValues.h"
#include "assets/FundsRowMath.h"
#include "assets/InvestItems.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/PrivateMessages.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

KVOR_DEFINE_OBJECT_CLASS(TOldFundsItem, TFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TNewFundsItem, TFundsItem)

namespace {

// The texts are registered during static initialisation. The arguments of each AddWarning must
// follow the placeholders in order: the two texts on intangible assets, 11181 and 11185, take no
// row name, while 11171 and 11175 begin with one.
const bool kOldNewFundsTexts = RegisterStringResources({
    {11391, u"Не заданы нормы амортизации по статье \"%s\" за %s (см. \"Амортизационные отчисления\")."_s},
    {11171, u"Сумма начисленного износа по действующим основным средствам %s в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11181, u"Сумма начисленного износа по действующим нематериальным активам в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11175, u"Сумма начисленного износа по приобретенным основным средствам %s в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11185, u"Сумма начисленного износа по приобретенным нематериальным активам в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
});

} // namespace

// ---- TOldFundsItem -------------------------------------------------------------------------------

void TOldFundsItem::SetPeriodOfUsed(int Months)
{
    if (Months == FPeriodOfUsed)
        return;
    FPeriodOfUsed = Months;
    const int mpp = MonthsPerPeriod();
    if (GetInUse() || Months <= 0 || mpp == 0)
        return;
    // The rate is the percentage written off in one period: with quarters and a life of 60 months,
    // 3 * 100 / 60 = 5. It is spread over all periods alike; CalcOrginalCostValue stops the wear
    // at the cost. While the row is in use, the life is stored but the rates are left as they are.
    const Currency rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / Months);
    for (int i = 1; i <= GetRange(); ++i)
        SetData(rate, i, 2);
    SetModified(true);
}

void TOldFundsItem::GetData(Currency &AData, int I, int J)
{
    // Kinds 22 and 24 read as zero unless the row is land, has automatic ECXN or carries ECXN from
    // the beginning of the variant.
    if ((J == 22 || J == 24) && !IsLand() && !FlagSet(kFundsAutoECXN) && !FECXNFromBegOfVar) {
        AData = Currency();
        return;
    }
    TFundsItem::GetData(AData, I, J);
}

bool TOldFundsItem::GetCanEdit(int I, int J)
{
    switch (J) {
    case 1:
    // Kinds 1 and 3 are entered for the opening column alone; in later periods they are results.
    case 3: return I == 0;
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7: return true;
    case 23:
    case 24: {
        if (FlagSet(kFundsAutoECXN) || (J == 24 && !IsLand()) || I < 1)
            return false;
        const Currency base = GetECXNBaseValue(I);
        Currency written;
        // Only earlier periods are counted, so the period that finishes the write-off stays
        // editable. With a base of 100 and 60 and 40 written off in periods 1 and 2, period 2 can
        // still be changed but period 3 cannot.
        for (int p = 1; p < I; ++p)
            written += GetECXNCostValue(p);
        return !base.IsZero() && base > written;
    }
    default: return false;
    }
}

void TOldFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    // A row that is neither modified nor in use keeps its results.
    if (GetModified() || GetInUse())
        TFundsItem::Evaluate(FromIndex, ToIndex);
}

// Carries cost and wear from period I - 1 into I, takes off what is sold and then works out the
// depreciation. Since it reads the results of the period before, periods must be computed in
// ascending order.
void TOldFundsItem::CalcOrginalCostValue(int I)
{
    if (IsLand() || I < 1)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    Currency w = GetWValue(I - 1);
    // A fully worn asset leaves the books: cost and wear drop to zero together, so no further
    // depreciation arises.
    if (w >= p)
        p = w = Currency();
    if (FlagSet(kFundsFixedAsset)) {
        // For the sale checks, b is the opening cost less the sales of earlier periods, and r is
        // the residual value just before this period's sale.
        Currency b = GetOrginalCostValue(0);
        for (int k = 1; k < I; ++k)
            b -= GetCostSaleValue(k);
        const Currency r = p - w;
        p -= GetCostSaleValue(I);
        w -= GetRWValue(I);
        ReportSaleChecks(I, b, r, p, w);
        // Selling everything, or taking off more wear than there is, ends the asset; a negative
        // cost or wear is not carried into later periods.
        if (p <= Currency() || w < Currency())
            p = w = Currency();
    }
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    Currency d;
    if (FlagSet(kFundsAmountEntered)) {
        d = EnteredAmount(I, p, w);
    } else {
        const Currency rate = GetRateValue(I);
        if (p >= funds::kOne && rate.IsZero()) {
            AddWarning(11391, I, {GetName(), PeriodTitle(I, 0)});
        } else {
            d = funds::PartOf(p, rate);
            // The last instalment is fitted to what is left. With a cost of 1000, wear of 950 and
            // a computed 100, the excess is 50 and d becomes 50. A remainder smaller than kOne is
            // also taken now, so that no tiny residue stays for another period.
            if (!d.IsZero() && w + d - p > -funds::kOne) {
                const Currency excess = w + d - p;
                // A small excess, up to 0.1 after scaling, is corrected without a warning.
                if (Scaled(excess) > Currency::FromDouble(0.1)) {
                    // Idents from 900 on are intangible assets and have their own text.
                    if (GetIdentNo() >= 900)
                        AddWarning(11181, I, {PeriodTitle(I), Scaled(excess), CurrencyName()});
                    else
                        AddWarning(11171, I, {QuotedName(), PeriodTitle(I), Scaled(excess), CurrencyName()});
                }
                d = p - w;
            }
        }
        PutCell(I, 1, 1, d, "TOldFundsItem.CalcOrginalCostValue");
    }
}

void TOldFundsItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    const int i = IndexOfDate(r->ItemDate);
    if (i < 0 || i > GetRange())
        return;
    SetOrginalCostValue(i, r->ItemOrigCost);
    // The opening column takes just cost and wear from the record; for later periods the base
    // class handles the record after the cost is set.
    if (i == 0) {
        SetWValue(0, r->ItemDepreciation);
        return;
    }
    TFundsItem::AssignData(P);
}

void TOldFundsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TOldFundsItem.AskData");
    if (IndexOfDate(r->ItemDate) != 0) {
        TFundsItem::AskData(P);
        return;
    }
    // The date is saved first because resetting the record wipes it, and the caller's record must
    // come back with the date it asked for.
    const TDateTime date = r->ItemDate;
    *r = TFundsDataStruct();
    r->ItemDate = date;
    r->ItemOrigCost = GetOrginalCostValue(0);
    r->ItemDepreciation = GetWValue(0);
    r->ItemShare = 1000000;
}

// ---- TNewFundsItem -------------------------------------------------------------------------------

TNewFundsItem::~TNewFundsItem()
{
    // The asset and its investment row live and die together. Both links are cut before the
    // deletion, so that neither row is left pointing at the other while the investment row goes.
    if (FInvestSt && !GetDestroying()) {
        TCustomInvestItem *invest = FInvestSt;
        FInvestSt = nullptr;
        invest->SetMaster(nullptr);
        delete invest;
    }
}

int TNewFundsItem::OldFieldsCount(int Version)
{
    // The matrix grew with the format: 4 rows before version 25, 6 in versions 25 and 26, and the
    // present number from 27 on.
    if (Version < 25)
        return 4;
    return Version < 27 ? 6 : DefaultFieldsCount();
}

void TNewFundsItem::LoadHeadFromStream(TStream &Stream)
{
    TFundsItem::LoadHeadFromStream(Stream);
    // Before the sale rows came, an ECXN variant kept its write-off in rows 4 and 5.
    if (ReadingFormatVersion() < 27 && GetProject() && GetProject()->GetAgroWithECXN())
        for (int i = 1; i < MatrixColumns(); ++i) {
            StoreMatrixValue(i, 7, MatrixValue(i, 4));
            StoreMatrixValue(i, 8, MatrixValue(i, 5));
            // These two rows must be emptied after the move, or the old write-off would be taken
            // for the values they hold now.
            StoreMatrixValue(i, 4, Currency());
            StoreMatrixValue(i, 5, Currency());
        }
}

int TNewFundsItem::GetInvestIDate()
{
    // Zero stands for an asset with no investment row or no period of entry into service; the
    // methods below test for it before comparing periods.
    return FInvestSt ? FInvestSt->GetIDate() : 0;
}

// This getter and the next two hide whatever is stored for periods before the asset enters
// service, so a stale sale there cannot affect the calculation.
Currency TNewFundsItem::GetSaleValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetSaleValue(I) : Currency();
}

Currency TNewFundsItem::GetCostSaleValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetCostSaleValue(I) : Currency();
}

Currency TNewFundsItem::GetRWValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetRWValue(I) : Currency();
}

void TNewFundsItem::SetCostSaleValue(int I, Currency Value)
{
    const Currency before = Cell(I, 5, 1, "TNewFundsItem.SetCostSaleValue");
    TFundsItem::SetCostSaleValue(I, Value);
    // The stored cell is compared, not Value, so a call that changes nothing keeps the wear
    // already entered by hand. Loading and updating also leave that wear alone.
    if (GetLoading() || Updating() || Cell(I, 5, 1, "TNewFundsItem.SetCostSaleValue") == before)
        return;
    // The wear of what is sold is proposed in proportion to what was held.
    const Currency held = GetOrginalCostValue(I - 1);
    // With 1000 held and 400 of wear at the end of the period before, a sale of 250 proposes 400 *
    // 250 / 1000 = 100. When nothing was held, the wear is zero and the division is avoided.
    PutCell(I, 6, 1, held.IsZero() ? Currency() : funds::MulDiv(GetWValue(I - 1), Value.ToLongDouble(), held.ToLongDouble()),
            "TNewFundsItem.SetCostSaleValue");
    SetModified(true);
}

void TNewFundsItem::SetPeriodOfUsed(int Months)
{
    if (Months == FPeriodOfUsed)
        return;
    FPeriodOfUsed = Months;
    const int mpp = MonthsPerPeriod();
    const int s = GetInvestIDate();
    if (GetInUse() || Months <= 0 || mpp == 0 || s == 0)
        return;
    const Currency rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / Months);
    // The life covers n + 1 periods from s, the last perhaps partly. With quarters and 10 months
    // the rate is 30 and n = 9 / 3 = 3, so four periods get it; the overshoot to 120 is cut in
    // CalcOrginalCostValue. Later periods are set to zero.
    const int n = (Months - 1) / mpp;
    for (int i = s; i <= GetRange(); ++i)
        SetData(i <= s + n ? rate : Currency(), i, 2);
    SetModified(true);
}

// Shifts the depreciation rates when the period of entry into service changes from OldJ to NewI,
// where 0 means not in service. Rates entered by hand move along with the asset instead of being
// recomputed. Land has no depreciation and is skipped.
void TNewFundsItem::MoveInService(int OldJ, int NewI)
{
    if (IsLand())
        return;
    const int range = GetRange();
    const int mpp = MonthsPerPeriod();
    Currency rate;
    int n = 0;
    if (FPeriodOfUsed > 0 && mpp > 0) {
        rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / FPeriodOfUsed);
        n = (FPeriodOfUsed - 1) / mpp;
    }
    const auto clear = [&](int T) {
        SetData(Currency(), T, 1);
        SetData(Currency(), T, 2);
    };
    // An asset taken out of service loses its amounts and rates in all periods.
    if (NewI == 0) {
        for (int t = 1; t <= range; ++t)
            clear(t);
    } else if (OldJ != 0 && OldJ < NewI) {
        const int d = NewI - OldJ;
        // The copy runs from the end backwards so that each rate is read before it is overwritten:
        // moving from 2 to 4, period 6 takes the rate of 4 before period 4 takes that of 2.
        for (int q = range; q >= NewI; --q)
            SetData(GetRateValue(q - d), q, 2);
        for (int t = 1; t < NewI; ++t)
            clear(t);
    } else if (OldJ != 0 && NewI < OldJ) {
        // Moving earlier, the copy runs forwards for the same reason.
        for (int q = OldJ; q <= range; ++q)
            SetData(GetRateValue(q), NewI + q - OldJ, 2);
        // The shift leaves a tail without a source. In a plan of 12 periods, a move from 5 to 3
        // fills periods 3 to 10, so 11 and 12 get the standard rate if the life still reaches them
        // and are cleared otherwise. With no life set, n is 0 and the tail is cleared.
        for (int t = NewI + range - OldJ + 1; t <= range; ++t) {
            if (t > NewI + n)
                clear(t);
            else
                SetData(rate, t, 2);
        }
    } else if (OldJ == 0 && FPeriodOfUsed > 0) {
        // On first entry into service the rates are laid out as in SetPeriodOfUsed; without a life
        // this branch is not taken and the rates stay as they are.
        for (int t = 1; t <= range; ++t) {
            if (t < NewI)
                clear(t);
            else
                SetData(t <= NewI + n ? rate : Currency(), t, 2);
        }
    }
}

Currency TNewFundsItem::GetAcquiredValue(int I)
{
    if (IsLand() || !FInvestSt)
        return TFundsItem::GetAcquiredValue(I);
    const int s = GetInvestIDate();
    // What was invested is the value acquired, counted from the period of entry into service.
    return I >= 1 && I >= s && s > 0 ? FInvestSt->GetSValue(I) : Currency();
}

void TNewFundsItem::CalcOrginalCostValue(int I)
{
    KVOR_ASSERT(FInvestSt != nullptr, "TNewFundsItem.CalcOrginalCostValue");
    const int s = GetInvestIDate();
    // Periods before entry into service are left untouched.
    if (IsLand() || I < 1 || I < s)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    Currency w = GetWValue(I - 1);
    if (w >= p)
        p = w = Currency();
    // This period's investment joins the cost before sales and depreciation are worked out, so it
    // can be sold and depreciated in the same period.
    p += FInvestSt->GetSValue(I);
    if (FlagSet(kFundsFixedAsset) && GetCostSaleValue(I) > Currency()) {
        // Here b is the whole cost including this period's investment, where the row of old assets
        // starts from its opening cost.
        const Currency b = p;
        const Currency r = p - w;
        p -= GetCostSaleValue(I);
        w -= GetRWValue(I);
        ReportSaleChecks(I, b, r, p, w);
        if (p <= Currency() || w < Currency())
            p = w = Currency();
    }
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    if (FlagSet(kFundsAmountEntered)) {
        EnteredAmount(I, p, w);
        return;
    }
    const Currency rate = GetRateValue(I);
    Currency d;
    if (p >= funds::kOne && rate.IsZero()) {
        // The month of putting into service may go without depreciation.
        if (!(GetTimeType() == ttMONTH && I == s))
            AddWarning(11391, I, {GetName(), PeriodTitle(I, 0)});
    } else {
        d = funds::PartOf(p, rate);
        if (!d.IsZero()) {
            // Depreciation stops at the cost. With a cost of 1200, wear of 1000 and a computed
            // 300, the sum is 100 too high and d becomes 200. An excess of up to 0.01 after
            // scaling gives no warning.
            if (p <= w + d) {
                if (Scaled(w + d - p) > Currency::FromDouble(0.01)) {
                    if (FlagSet(kFundsFixedAsset))
                        AddWarning(11175, I, {QuotedName(), PeriodTitle(I), Scaled(w + d - p), CurrencyName()});
                    else
                        AddWarning(11185, I, {PeriodTitle(I), Scaled(w + d - p), CurrencyName()});
                }
                d = p - w;
            } else if (p - (w + d) <= funds::kOne) {
                // A remainder of at most kOne is written off now instead of lingering for another
                // period.
                d = p - w;
            }
        }
    }
    PutCell(I, 1, 1, d, "TNewFundsItem.CalcOrginalCostValue");
}

void TNewFundsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 50:
    case 51:
        // These kinds belong to the investment row and are read through the link; without one they
        // are zero.
        AData = FInvestSt ? KindOf(FInvestSt, I, J) : Currency();
        return;
    case 25: AData = I >= 1 && I < MatrixColumns() ? MatrixValue(I, 9) : Currency(); return;
    case 27: AData = I >= 1 && I < MatrixColumns() ? GetCostSaleNoVatValue(I) : Currency(); return;
    default: TFundsItem::GetData(AData, I, J);
    }
}

bool TNewFundsItem::GetCanEdit(int I, int J)
{
    if (FlagSet(kFundsSystem) || FlagSet(kFundsGroupRow))
        return false;
    const int s = GetInvestIDate();
    switch (J) {
    case 5:
    case 6:
        // A sale can be entered from the period of entry into service for an asset marked for
        // sale. The test on the sold cost keeps the cell open after the whole asset is sold, when
        // the remaining cost is zero.
        return FOptions.Contains(pioForSale) && s > 0 && I >= s &&
               (GetOrginalCostValue(I) > Currency() || GetCostSaleValue(I) > Currency());
    case 7:
    case 22: return false;
    case 23:
    case 24: {
        if (FlagSet(kFundsAutoECXN) || (J == 24 && !IsLand()) || I < 1)
            return false;
        const int month = MonthOfDate(GetDate(I));
        // The write-off is entered by half-year, in periods that begin in January or July.
        if (month != 1 && month != 7)
            return false;
        if ((IsLand() && I < ILandDate) || (FlagSet(kFundsFixedAsset) && (s == 0 || I < s)))
            return false;
        Currency written;
        for (int p = 1; p < I; ++p)
            written += GetECXNCostValue(p);
        // An amount already entered can still be changed or cleared, even when earlier periods
        // have used up the base.
        return written < GetECXNBaseValue(I) || GetECXNCostValue(I) > Currency();
    }
    default: return true;
    }
}

quint16 TNewFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 315) {
        Dst.Ref<double>("TNewFundsItem.GetInfo(315)") = GetInvestIDate();
        return Code;
    }
    return TFundsItem::GetInfo(Dst, Code, I, J);
}

void TNewFundsItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code == 315) {
        MoveInService(I, J);
        return;
    }
    TFundsItem::SetInfo(Param, Code, I, J);
}

// Binds the asset to the investment row with the same group and ident, creating it from the
// asset's own parameters if there is none. An asset in use does not create one, so there a missing
// row fails the assertion below.
void TNewFundsItem::Init(void *P)
{
    auto *invest = dynamic_cast<TCustomInvestItem *>(SearchObject(kInvestFamilyNo, GetGroupNo(), GetIdentNo()));
    if (!invest && !GetInUse()) {
        auto *family = dynamic_cast<TFamily *>(SearchObject(kInvestFamilyNo, 0, 0));
        KVOR_ASSERT(family != nullptr, "TNewFundsItem.Init");
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        AskParam(static_cast<TKvorCreateStruct *>(&record));
        record.ItemParentGroupNo = kInvestGroup;
        record.ItemParentIdentNo = 0;
        record.ItemIDate = 0;
        // Group 0 marks investments of the old kind; any other group gets the new kind.
        const QString kind = GetGroupNo() != 0 ? u"TNewInvestItem"_s : u"TOldInvestItem"_s;
        invest = dynamic_cast<TCustomInvestItem *>(family->CreateNewKvorObject(kind));
        KVOR_ASSERT(invest != nullptr, "TNewFundsItem.Init");
        invest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        // The link is set before the new row is initialised, so it is already in place if that
        // step comes back to this asset.
        FInvestSt = invest;
        invest->Init(this);
    }
    KVOR_ASSERT(invest != nullptr, "TNewFundsItem.Init");
    FInvestSt = invest;
    // An investment row that already has a master keeps it.
    if (!invest->GetMaster())
        invest->SetMaster(this);
    // The base class comes last, because overrides in this class depend on the investment link.
    TFundsItem::Init(P);
}
