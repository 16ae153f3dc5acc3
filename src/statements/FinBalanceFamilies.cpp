/*
 * Calculates and checks the balance lines of fact and plan variants, brings old data to newer
 * forms, and forecasts one line of a plan. An evaluation runs the inherited calculation, finds the
 * two total lines once, removes old findings, then checks the lines and finally the totals, for
 * each period of a fact range but only period 0 of a plan. Loading converts old files form by
 * form, while a changed catalogue edition is noted by a message and converted in the next Parse.
 * The plan family writes its forecast after its sources are calculated and then evaluates the
 * balance again.
 */
#include "statements/FinBalanceFamilies.h"

#include "core/CurrencyGuides.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"
#include "statements/FinOutFamilies.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFinBalanceInputFamily, TFinLocalInFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinPlanBalanceInputFamily, TFinBalanceInputFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalBalanceDataFamily, TFinLocalBaseFamily)

// ---- TFinBalanceInputFamily ---------------------------------------------------------------

TFinBalanceInputFamily::TFinBalanceInputFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
{
    FIdentNo = 104;
    FPriority = 1;
    CreateItems(u"TFinLocalInpItem"_s, kFinInputCatalogueNo, GetBalanceGroupNo());
}

TFinBalanceInputFamily::~TFinBalanceInputFamily() = default;

quint16 TFinBalanceInputFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    // True only for a fact variant reaching 1 April 2000 whose bind list holds records.
    // LoadTailFromStream creates that list, so it can be null here.
    if (Code == 661) {
        Dst.Ref<bool>("TFinBalanceInputFamily.GetInfo(661)") =
            GetToTime() >= KeyDate20000401 && GetIsFact() && FBindList && FBindList->Count() > 0;
        return Code;
    }
    return TFinLocalInFamily::GetInfo(Dst, Code, I, J);
}

int TFinBalanceInputFamily::DoGetWarningCount()
{
    // Message 21001 is the warning that CheckYearBegin adds; the inherited count is passed on for
    // adjustment by that number.
    return WarningCountLess(this, TFinLocalInFamily::DoGetWarningCount(), 21001, 0x01);
}

bool TFinBalanceInputFamily::HandleMessage(TMessage &M)
{
    if (M.Msg == VmConvertDataIndex) {
        // The line names the catalogue edition of the record's date; the
        // records of the edition of 1 February 2011 and later are converted.
        TKvorObject *project = GetProject();
        TKvorObject *catalogue = project ? project->SearchObject(kFinInputCatalogueNo, 0, 0) : nullptr;
        bool form2011 = false;
        // An index for which the catalogue has no date simply counts as another edition, so the
        // exception ends here.
        try {
            form2011 = catalogue && M.LParam >= 0 && catalogue->GetDate(int(M.LParam)) == KeyDate20110201;
        } catch (const Exception &) {
        }
        // This only leaves a request. Parse recognises the value 35, converts the amounts and
        // resets it to 0.
        if (form2011 && FConvertDataIdx != 35)
            FConvertDataIdx = 35;
        return true;
    }
    return TFinLocalInFamily::HandleMessage(M);
}

// Serves the conversions, which move amounts between fixed lines: a missing line stops them with
// an exception naming it instead of passing on a null pointer.
TFinLocalInpItem *TFinBalanceInputFamily::RequireLine(qint16 Ident)
{
    auto *line = dynamic_cast<TFinLocalInpItem *>(TFamily::FindItemWord(0, Ident));
    if (!line)
        throw EAssertionFailed(u"Assertion failed: line 0_%1 (TFinBalanceInputFamily)"_s.arg(Ident));
    return line;
}

// Takes the first line flagged ffActiv or ffPassiv as the assets total and the last as the
// liabilities total, so the result depends on the order of the lines. With a single flagged line
// both are that line, and with none both stay null.
void TFinBalanceInputFamily::FindTotals(TFinLocalInpItem *&Assets, TFinLocalInpItem *&Liabilities)
{
    // During an evaluation the totals are already known, which spares a walk over all lines for
    // each call from ZeroBalanceValue.
    if (FTotalsKnown) {
        Assets = FAssetsTotal;
        Liabilities = FLiabilitiesTotal;
        return;
    }
    Assets = Liabilities = nullptr;
    // Flags and names depend on the period: a fact variant is judged by its last one, a plan by
    // its opening balance.
    const int at = GetIsFact() ? GetRange() : 0;
    for (int k = 0; k < GetCount(); ++k) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k));
        if (!line || !LineNamedAt(line, at))
            continue;
        const TFinFlags flags = line->XGetFlags(at);
        if (!flags.Contains(ffActiv) && !flags.Contains(ffPassiv))
            continue;
        if (!Assets)
            Assets = line;
        Liabilities = line;
    }
}

// Tells whether a fact balance is empty in one column, meaning that both totals are zero or cannot
// be found. A plan is never reported as empty. Index is limited at the top only, so it must not be
// negative.
bool TFinBalanceInputFamily::ZeroBalanceValue(int Index, int Column)
{
    if (!GetIsFact())
        return false;
    Index = std::min(Index, GetRange());
    TFinLocalInpItem *assets = nullptr;
    TFinLocalInpItem *liabilities = nullptr;
    FindTotals(assets, liabilities);
    if (!assets || !liabilities)
        return true;
    return assets->GetFinData(Index, Column).IsZero() && liabilities->GetFinData(Index, Column).IsZero();
}

bool TFinBalanceInputFamily::HasData(int Index)
{
    // Outside storing, a fact period counts as filled once either total is non-zero in column 0.
    // While storing, and in a plan, the inherited test decides.
    if (GetIsFact() && !GetStoring())
        return !ZeroBalanceValue(Index, 0);
    return TFinLocalInFamily::HasData(Index);
}

// ---- evaluation and checks ----

void TFinBalanceInputFamily::Evaluate(int FromIndex, int ToIndex)
{
    // The calculation comes first because the checks read the totals it leaves.
    TFinLocalInFamily::Evaluate(FromIndex, ToIndex);
    // A catalogue without balance lines leaves nothing to check.
    if (GetCount() == 0)
        return;
    // A fact range is cut to the existing periods. A plan ignores the range, since only its
    // opening balance is checked.
    if (GetIsFact())
        EvaluateFact(std::max(0, FromIndex), std::min(ToIndex, GetRange()));
    else
        EvaluatePlan();
}

// Compares the two totals column by column. The form of 1 February 2011 has three columns, earlier
// ones two, and column 0 gets no caption. Both sides go through DisplayAmount first, so they are
// compared as they are shown.
void TFinBalanceInputFamily::CheckTotals(int Period, TFinLocalInpItem *AssetsLine, TFinLocalInpItem *LiabilitiesLine)
{
    const TDateTime date = GetDate(Period);
    const bool form2011 = date >= KeyDate20110201;
    for (int c = 0; c < (form2011 ? 3 : 2); ++c) {
        QString caption;
        if (c == 1)
            caption = form2011 ? YearEndCaption(1, true, date) : u"(на начало года) "_s;
        else if (c == 2)
            caption = YearEndCaption(2, true, date);
        CheckColumnTotals(Period, DisplayAmount(this, AssetsLine->GetFinData(Period, c)),
                          DisplayAmount(this, LiabilitiesLine->GetFinData(Period, c)), caption);
    }
}

void TFinBalanceInputFamily::CheckColumnTotals(int Period, Currency Assets, Currency Liabilities,
                                               const QString &ColumnCaption)
{
    // The tolerance is ten raw units of Currency: a difference of 10 passes and one of 11 is
    // reported. Each branch subtracts the smaller total from the larger, so the reported amount is
    // positive.
    const Currency tolerance = Currency::FromRaw(10);
    const QString currency = ScaledCurrencyText(this);
    const bool fact = GetIsFact();
    if (Assets > Liabilities + tolerance) {
        if (fact)
            AddErrorDescription(12151, Period, 0, 0, {KvorDateToStr(GetDate(Period)), ColumnCaption,
                                                      Assets - Liabilities, currency});
        else
            AddErrorDescription(11141, Period, 0, 0, {ColumnCaption, Assets - Liabilities, currency});
    } else if (Assets < Liabilities - tolerance) {
        if (fact)
            AddErrorDescription(12153, Period, 0, 0, {KvorDateToStr(GetDate(Period)), ColumnCaption,
                                                      Liabilities - Assets, currency});
        else
            AddErrorDescription(11143, Period, 0, 0, {ColumnCaption, Liabilities - Assets, currency});
    }
}

// Works in three passes: collect the line and period pairs with the entries they make obsolete,
// delete those entries in one walk of each list, then check. The totals follow at the end.
// FromIndex and ToIndex must already lie inside the range.
void TFinBalanceInputFamily::EvaluateFact(int FromIndex, int ToIndex)
{
    TFinLocalInpItem *assets = nullptr;
    TFinLocalInpItem *liabilities = nullptr;
    FindTotals(assets, liabilities);
    KVOR_ASSERT(assets != nullptr && liabilities != nullptr, "TFinBalanceInputFamily.Evaluate");
    // The totals and the entries to remove are found once for the whole
    // range: line by line, each check would walk both lists again.
    const TEvaluationState state(*this, assets, liabilities);
    // Errors of the totals are filed under 0_0 and not under a line, so the keys collected below
    // would not remove them.
    ClearErrorsIn(0, 0, FromIndex, ToIndex);
    ClearWarningsIn(-1, -1, FromIndex, ToIndex);
    std::vector<std::pair<TFinLocalInpItem *, int>> checks;
    // Holds more than the pairs to check, because a 1 January also makes later periods be checked
    // again.
    QSet<quint64> cleared;
    auto key = [](TFinLocalInpItem *Line, int Period) {
        return CheckKey(Line->GetGroupNo(), Line->GetIdentNo(), Period);
    };
    const int perYear = PeriodsPerYear(GetTimeType());
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k)))
            for (int p = FromIndex; p <= ToIndex; ++p) {
                if (!LineNamedAt(line, p))
                    continue;
                checks.emplace_back(line, p);
                cleared.insert(key(line, p));
                // With four periods a year and a 1 January at index 4, the entries of periods 5 to
                // 8 go too, even past ToIndex, as CheckYearBegin will check those again. The end
                // of the range still limits them.
                if (IsFirstOfJanuary(GetDate(p)) && ComparesYearBegin(line, p))
                    for (int q = p + 1; q <= std::min(GetRange(), p + perYear); ++q)
                        cleared.insert(key(line, q));
            }
    // Each list is walked from its end, because a deletion shifts the entries behind it. Entries
    // with a negative date index belong to no period and stay.
    for (TErrorList *list : {ErrorList(), WarningList()})
        if (list)
            for (int i = list->Count() - 1; i >= 0; --i) {
                const TErrorItem &e = list->Items(i);
                if (e.FDate >= 0 && cleared.contains(CheckKey(e.FGroupNo, e.FIdentNo, e.FDate)))
                    list->Delete(i);
            }
    {
        // Tells CheckItem that the old entries are gone, so it need not walk the lists on a first
        // check. The guard takes the flag back when the block ends, also after an exception.
        TFlagGuard batch(FChecksCleared);
        // Empties the set of checked keys on every way out. Keys left behind would make the next
        // evaluation take a first check for a repeated one and clear its entries again.
        struct TForget {
            QSet<quint64> &Checked;
            ~TForget() { Checked.clear(); }
        } forget{FChecked};
        for (const auto &[line, p] : checks)
            CheckItem(line, p);
    }
    for (int p = FromIndex; p <= ToIndex; ++p)
        CheckTotals(p, assets, liabilities);
}

void TFinBalanceInputFamily::EvaluatePlan()
{
    TFinLocalInpItem *assets = nullptr;
    TFinLocalInpItem *liabilities = nullptr;
    FindTotals(assets, liabilities);
    KVOR_ASSERT(assets != nullptr && liabilities != nullptr, "TFinBalanceInputFamily.Evaluate");
    // Keeps the totals known until the method returns, so that checks called from here do not
    // search for them.
    const TEvaluationState state(*this, assets, liabilities);
    // Only period 0 is checked in a plan, so both lists can be emptied completely.
    ClearErrors();
    ClearWarnings();
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k)); line && LineNamedAt(line, 0))
            CheckItem(line, 0);
    CheckTotals(0, assets, liabilities);
    // A new enterprise has no fixed assets in its opening balance yet.
    if (GetIsNewInvestPrj())
        for (qint16 ident : {qint16(2140), qint16(2130)})
            if (auto *line = dynamic_cast<TFinLocalInpItem *>(TFamily::FindItemWord(0, ident)))
                if (line->GetFinData(0, 0) > Currency())
                    AddWarningDescription(12161, 0, 0, 0, {line->XGetCode(0)});
}

// Runs the checks of one line in one period and can be called alone or from an evaluation. Alone
// it removes the old entries itself; within an evaluation it does so only for a period it has
// already checked, which keeps a repeated check from doubling its findings.
void TFinBalanceInputFamily::CheckItem(TFinLocalInpItem *Line, int Period)
{
    KVOR_ASSERT(Line != nullptr, "TFinBalanceInputFamily.CheckItem");
    const int r = Period;
    const qint16 group = Line->GetGroupNo();
    const qint16 ident = Line->GetIdentNo();
    // Within an evaluation the entries were removed beforehand; a period
    // checked a second time (the following year of a 1 January) is cleared again.
    const quint64 checked = CheckKey(group, ident, r);
    if (!FChecksCleared || FChecked.contains(checked)) {
        ClearErrorsIn(group, ident, r, r);
        ClearWarningsIn(group, ident, r, r);
    }
    // Outside an evaluation nothing is recorded, since it is the evaluation's guard that empties
    // this set.
    if (FChecksCleared)
        FChecked.insert(checked);
    // Comes after the clearing, so that a line without a name in this period still loses its old
    // findings.
    if (!LineNamedAt(Line, r))
        return;
    QString caption = Line->XGet_Name(r).trimmed();
    // For these lines the code is added in brackets after the name, except in a small-business
    // fact variant.
    if (GetProjectType() != ptFactMP && IsOneOf(ident, {2310, 2410, 5100, 6100}))
        caption += u" (%1)"_s.arg(Line->XGetCode(r));
    const QString dateText = GetIsFact() ? KvorDateToStr(GetDate(r)) : QString();
    CheckNegatives(Line, r, caption, dateText);
    // The comparison with the year's beginning needs an earlier period, and a plan is checked in
    // period 0 alone.
    if (GetIsFact())
        CheckYearBegin(Line, r, caption, dateText);
    CheckComponents(Line, r, caption, dateText);
}

// Reports each negative amount as an error of its own, one per column. The message number depends
// on whether the code can be named and whether there is a date to show.
void TFinBalanceInputFamily::CheckNegatives(TFinLocalInpItem *Line, int r, const QString &Caption,
                                            const QString &DateText)
{
    const TDateTime date = GetDate(r);
    const TFinFlags flags = Line->XGetFlags(r);
    const qint16 group = Line->GetGroupNo();
    const qint16 ident = Line->GetIdentNo();
    if (date < KeyDate20000401 || flags.Contains(ffHide) || flags.Contains(ffCalc) ||
        (ident == 4700 && date >= KeyDate20040101) || (group == 103 && ident == 4100))
        return;
    const bool form2011 = date >= KeyDate20110201;
    // The code as the window shows it: a sub-line's 12301 reads 1230.1.
    const QString code = Line->CodeText(r);
    // A sub-line's code such as 12301 is not below 10001, so that line is reported by its name
    // alone.
    const bool namesCode = !flags.Contains(ffNoCode) && BalanceGroup() != 103 && Line->XGetCode(r) < 10001;
    const bool fact = GetIsFact();
    for (int c = 0; c < (form2011 ? 3 : 2); ++c) {
        if (Line->GetFinData(r, c) >= Currency())
            continue;
        QString columnText;
        if (c >= 1 && form2011)
            columnText = YearEndCaption(c, false, date);
        else if (c == 1)
            columnText = u"На начало года"_s;
        // Column 0 is the period itself and needs no further words; only the other columns are
        // named.
        if (!columnText.isEmpty())
            columnText = u" в колонке «%1») "_s.arg(columnText);
        if (namesCode) {
            if (fact)
                AddErrorDescription(12061, r, group, ident, {code, Caption, DateText, columnText});
            else
                AddErrorDescription(12071, r, group, ident, {code, Caption, columnText});
        } else if (fact) {
            AddErrorDescription(12065, r, group, ident, {Caption, DateText, columnText});
        } else {
            AddErrorDescription(12075, r, group, ident, {Caption, columnText});
        }
    }
}

// Decides which lines have their opening value compared. EvaluateFact uses the same test to choose
// the entries it removes, so a condition added in only one place would leave old findings behind
// or delete some that are not renewed. Totals and lines above 7000 are left out.
bool TFinBalanceInputFamily::ComparesYearBegin(TFinLocalInpItem *Line, int r)
{
    const TFinFlags flags = Line->XGetFlags(r);
    const qint16 ident = Line->GetIdentNo();
    return GetDate(r) >= KeyDate20040101 && flags.Contains(ffEdit) && !flags.Contains(ffHide) &&
           !flags.Contains(ffNonSt2004Items) && ident <= 7000 &&
           !IsOneOf(ident, {1900, 2900, 3000, 4900, 5900, 6900, 7000});
}

// Compares column 1 of period r with column 0 of the period at the year's start, and warns when
// they differ. A 1 January additionally has the periods of the following year checked again,
// because their opening values depend on it.
void TFinBalanceInputFamily::CheckYearBegin(TFinLocalInpItem *Line, int r, const QString &Caption,
                                            const QString &DateText)
{
    if (!ComparesYearBegin(Line, r))
        return;
    const TDateTime date = GetDate(r);
    const qint16 ident = Line->GetIdentNo();
    // The day before counts, so a 1 January belongs to the year it closes: 1 January 2013 leads to
    // 1 January 2012, and 1 April 2013 to 1 January 2013.
    const TDateTime yearStart = EncodeDate(YearOfDayBefore(date), 1, 1);
    auto *master = dynamic_cast<TFinGlobalInpItem *>(Line->GetMaster());
    // The year's start must not be earlier than period 1, and the line must have the same
    // catalogue edition on both dates. Across two editions the same line may mean different
    // amounts.
    if (GetRange() >= 1 && GetDate(1) <= yearStart && yearStart >= KeyDate20040101 && master &&
        master->EditionOf(yearStart) == Line->IndexToDate(r)) {
        const int o = IndexOfDate(yearStart);
        // The year's start is not before period 1 and is earlier than period r, so its index lies
        // between 1 and the last but one.
        KVOR_ASSERT(o >= 1 && o <= GetRange() - 1, "TFinBalanceInputFamily.CheckItem");
        // An empty balance on either side counts as not entered and gives no warning.
        if (Line->GetFinData(o, 0) != Line->GetFinData(r, 1) && !ZeroBalanceValue(o, 0) && !ZeroBalanceValue(r, 1)) {
            const QString columnText =
                date >= KeyDate20110201 ? YearEndCaption(1, false, date) : u"на начало года"_s;
            AddWarningDescription(21001, r, Line->GetGroupNo(), ident,
                                  {Caption, DateText, columnText, KvorDateToStr(yearStart)});
        }
    }
    // The year-end value is the next year's opening value: the periods of
    // that year are checked again, once.
    if (IsFirstOfJanuary(date) && !FCheckItemTempFlag1) {
        // Stops the nested calls from starting a round of their own. Otherwise a 1 January inside
        // the following year would lead on to the next one, up to the end of the range.
        TFlagGuard nested(FCheckItemTempFlag1);
        // With four periods a year and r equal to 4, periods 5 to 8 are checked again, or fewer
        // when the range ends earlier.
        const int last = std::min(GetRange(), r + PeriodsPerYear(GetTimeType()));
        for (int p = r + 1; p <= last; ++p)
            CheckItem(Line, p);
    }
}

// Judges the difference between a line and the sum of its components. It is negative when the
// components exceed the line, which is an error in every form, and positive when the line exceeds
// them, which depends on the form, the line and the view. A line of 100 with components 60 and 50
// gives -10, with 60 and 30 it gives 10.
void TFinBalanceInputFamily::CheckComponents(TFinLocalInpItem *Line, int r, const QString &Caption,
                                             const QString &DateText)
{
    const TFinFlags flags = Line->XGetFlags(r);
    const TArgDefList *checks = Line->XGetCheckList(r);
    if (flags.Contains(ffCalc) || !checks || checks->empty())
        return;
    const TDateTime date = GetDate(r);
    const bool form2011 = date >= KeyDate20110201;
    const bool form2004 = date >= KeyDate20040101;
    // Column 2 exists from the 2011 form on; for earlier dates its difference stays zero and the
    // loop below passes over it.
    Currency amount[3] = {DisplayAmount(this, Line->Check(r, 0)), DisplayAmount(this, Line->Check(r, 1)),
                          form2011 ? DisplayAmount(this, Line->Check(r, 2)) : Currency()};
    auto allZero = [&] { return amount[0].IsZero() && amount[1].IsZero() && amount[2].IsZero(); };
    if (allZero())
        return;
    const qint32 code = Line->XGetCode(r);
    const QString codeText = Line->CodeText(r);
    const qint16 ident = Line->GetIdentNo();
    const TBalanceViewType view = GetBalanceViewType();
    // Stays false for lines that the 2011 branches do not name, so only a sum of components that
    // is too large is reported for them.
    bool reportExcess = false;
    QString components;
    if (!form2004) {
        reportExcess = true;
        QStringList codes;
        for (const TArgDef &arg : *checks)
            if (auto *part = dynamic_cast<TFinLocalInpItem *>(arg.Item.Get()))
                codes << part->CodeText(r);
        components = u"(%1) "_s.arg(codes.join(u", "_s));
    } else if (!form2011) {
        // The 2004 form is judged by the printed code and not by the identifier. In the balStdOnly
        // view only code 210 reports an excess, and codes 110, 120 and 135 do so in no view.
        reportExcess = !IsOneOf(code, {110, 120, 135}) && (view != balStdOnly || code == 210);
    } else if (IsOneOf(ident, {2300, 2400})) {
        // Their only component is the «из нее» sub-line, a part of them:
        // exceeding it is no fault.
        reportExcess = false;
    } else if (IsOneOf(ident, {1400, 2500, 2600, 4300})) {
        reportExcess = view == balFull2011;
    } else if (IsOneOf(ident, {2100, 2390, 5100, 6100, 6200})) {
        reportExcess = view != balStdOnly;
    }
    if (!reportExcess) {
        // Positive differences are dropped while negative ones stay, so a line can still be
        // reported for one column and pass in another.
        for (Currency &a : amount)
            if (a > Currency())
                a = Currency();
        if (allZero())
            return;
    }
    const bool fact = GetIsFact();
    const QString currency = ScaledCurrencyText(this);
    const qint16 group = Line->GetGroupNo();
    // An excess is an error before the 2004 forms; line 2390 may exceed its
    // components by exactly its own value (its components left empty).
    auto excessIsError = [&](int Column) {
        if (!form2004)
            return true;
        if (ident != 2390)
            return false;
        const long double own = Line->GetFinData(r, Column).ToLongDouble() / GetScaleValue();
        return amount[Column].ToLongDouble() != own;
    };
    // Column 0 keeps the period's date. For 1 April 2012 a finding in column 1 is dated 1 January
    // 2012, and one in column 2 is dated 1 January 2011.
    for (int c = 0; c < 3; ++c) {
        const Currency a = amount[c];
        // Before the 2004 form an excess in the column of the year's beginning is not reported,
        // though a negative difference is.
        if (a.IsZero() || (c == 1 && a > Currency() && !form2004))
            continue;
        QString columnText;
        if (c == 1) {
            const QString year = form2011 ? YearEndCaption(1, !fact, date) : u"На начало года"_s;
            columnText = fact ? u". "_s + year : u"("_s + year + u")"_s;
        } else if (c == 2) {
            columnText = fact ? u". "_s + YearEndCaption(2, false, date) : u"("_s + YearEndCaption(2, true, date) + u")"_s;
        }
        const QString list = c == 2 ? QString() : components;
        // A finding of the column of a year's end (or the year's beginning)
        // is dated by that day, not by the period's.
        const QString dateText = c == 0 ? DateText : KvorDateToStr(EncodeDate(YearOfDayBefore(date) - c + 1, 1, 1));
        if (a < Currency()) {
            if (fact)
                AddErrorDescription(12101, r, group, ident, {codeText, Caption, dateText, list, columnText});
            else
                AddErrorDescription(12121, r, group, ident, {codeText, Caption, columnText, list});
            continue;
        }
        const int message = fact ? 12001 : 12021;
        const TFormatArgs args = fact ? TFormatArgs{codeText, Caption, dateText, list, a, currency, columnText}
                                      : TFormatArgs{codeText, Caption, columnText, list, a, currency};
        if (excessIsError(c))
            AddErrorDescription(message, r, group, ident, args);
        else
            AddWarningDescription(message, r, group, ident, args);
    }
}

// ---- old files ----

void TFinBalanceInputFamily::LoadTailFromStream(TStream &Stream)
{
    // Without a tail to expect, the stream is left where it is and neither the bind list nor a
    // conversion is started.
    if (!NeedSaveDisk())
        return;
    const int columns = TailColumns();
    const int version = ReadingFormatVersion();
    FBindList = std::make_unique<TFinBindList>();
    // A bind record has 8 bytes for each column of each period: with GetRange() equal to 12 and
    // three columns that makes 13 * 3 * 8 = 312.
    FBindList->SetDataSize((GetRange() + 1) * columns * 8);
    const bool withValues = TailHasValues(this);
    TScratchLine scratch(this);
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        if (count > 0) {
            ReadListBegin(Stream);
            for (qint32 k = 0; k < count; ++k) {
                const qint32 group = ReadInteger(Stream);
                const qint32 ident = ReadInteger(Stream);
                TKvorItem *line = TFamily::FindItemWord(qint16(group), qint16(ident));
                if (!line && version < 6 && ident > 9000) {
                    // The additional balance data were balance lines once.
                    TKvorObject *project = GetProject();
                    auto *host = dynamic_cast<TKvorHostObject *>(project);
                    KVOR_ASSERT(host != nullptr, "TFinBalanceInputFamily.LoadTailFromStream");
                    // Family 111 may not exist yet while the balance is loading, so it is created
                    // before its line is looked up.
                    if (!project->SearchObject(111, 0, 0))
                        host->CreateNewKvorObject(u"TFinAddingInputFamily"_s);
                    line = dynamic_cast<TKvorItem *>(project->SearchObject(111, 4, qint16(ident)));
                }
                // Each branch has to read the whole record to keep the stream in step. A known
                // line takes it, the scratch line swallows an identifier the catalogue lacks, and
                // identifiers from kFirstUserLineIdent on go to the bind list.
                if (line) {
                    line->LoadFromStream(Stream);
                } else if (ident < kFirstUserLineIdent) {
                    scratch.Keyed(qint16(group), qint16(ident))->LoadFromStream(Stream);
                } else {
                    ReadBindRecord(Stream, *FBindList, group, ident, withValues);
                }
            }
            ReadListEnd(Stream);
        }
        // Binding waits until all records are read, and it also runs when the tail is empty.
        BindUserLines(this, *FBindList, BalanceGroup(), columns);
    });
    int start = 0, stop = 0;
    if (version < 6 && ConversionBounds(this, KeyDate20000401, false, start, stop))
        ConvertToForm2000(start, stop);
    if (version < 17 && ConversionBounds(this, KeyDate20040101, false, start, stop))
        ConvertToForm2004(start, stop);
    if (version < 31 && ConversionBounds(this, KeyDate20110201, true, start, stop))
        ConvertToForm2011(start, stop);
}

// Renumbers the lines of the old form in periods StartIdx to StopIdx, in both columns. Amounts
// without a line of their own in the new form are added to another one first, and then the lines
// behind them move up.
void TFinBalanceInputFamily::ConvertToForm2000(int StartIdx, int StopIdx)
{
    // The qualified call keeps out this class's own Parse, which could start the conversion to the
    // 2011 form.
    TFinLocalInFamily::Parse();
    // Overwrites the target and empties the source. Anything the target must keep has to be taken
    // elsewhere beforehand.
    auto move = [&](qint16 From, qint16 To) {
        TFinLocalInpItem *a = RequireLine(From);
        TFinLocalInpItem *b = RequireLine(To);
        for (int p = StartIdx; p <= StopIdx; ++p)
            for (int c = 0; c < 2; ++c) {
                b->SetFinData(p, c, a->GetFinData(p, c));
                a->SetFinData(p, c, Currency());
            }
        b->SetModify();
    };
    // Leaves its sources filled; each of them is overwritten by a later move.
    auto add = [&](qint16 To, std::initializer_list<qint16> From) {
        TFinLocalInpItem *target = RequireLine(To);
        std::vector<TFinLocalInpItem *> sources;
        for (qint16 ident : From)
            sources.push_back(RequireLine(ident));
        for (int p = StartIdx; p <= StopIdx; ++p)
            for (int c = 0; c < 2; ++c) {
                Currency sum = target->GetFinData(p, c);
                for (TFinLocalInpItem *source : sources)
                    sum += source->GetFinData(p, c);
                target->SetFinData(p, c, sum);
            }
        target->SetModify();
    };
    RunInUpdate([&] {
        move(3100, 4650);
        move(3200, 4750);
        add(2110, {2130});
        for (auto [from, to] : {std::pair{2140, 2130}, {2150, 2140}, {2160, 2150}, {2170, 2160}, {2180, 2170}})
            move(qint16(from), qint16(to));
        add(4400, {4500, 6500});
        for (auto [from, to] : {std::pair{4600, 4500}, {4700, 4600}, {4800, 4700}, {6600, 6500}, {6700, 6600}})
            move(qint16(from), qint16(to));
        for (qint16 total : {1900, 2900, 4900, 5900, 6900})
            RequireLine(total)->SetModify();
    });
}

void TFinBalanceInputFamily::ConvertToForm2004(int StartIdx, int StopIdx)
{
    auto *from = dynamic_cast<TFinLocalInpItem *>(TFamily::FindItemWord(0, 4750));
    auto *to = dynamic_cast<TFinLocalInpItem *>(TFamily::FindItemWord(0, 4700));
    if (!from || !to)
        return;
    for (int p = StartIdx; p <= StopIdx; ++p)
        for (int c = 0; c < 2; ++c) {
            const Currency v = from->GetFinData(p, c);
            if (v.IsZero())
                continue;
            from->SetFinData(p, c, Currency());
            to->SetFinData(p, c, to->GetFinData(p, c) - v);
        }
    from->SetModify();
    to->SetModify();
}

// Gathers several lines of the earlier form into those of 2011. The lines are looked up before any
// amount changes, so one missing among them stops the conversion with the data untouched.
void TFinBalanceInputFamily::ConvertToForm2011(int StartIdx, int StopIdx)
{
    TFinLocalInpItem *l4600 = RequireLine(4600), *l4400 = RequireLine(4400), *l4650 = RequireLine(4650);
    TFinLocalInpItem *l4700 = RequireLine(4700), *l2390 = RequireLine(2390), *l2300 = RequireLine(2300);
    TFinLocalInpItem *l2400 = RequireLine(2400), *l1500 = RequireLine(1500), *l1300 = RequireLine(1300);
    TFinLocalInpItem *l6200 = RequireLine(6200), *l6300 = RequireLine(6300);
    auto value = [](TFinLocalInpItem *Line, int P, int C) { return Line->GetFinData(P, C); };
    bool anyMoved = false;
    RunInUpdate([&] {
        for (int p = StartIdx; p <= StopIdx; ++p) {
            bool moved = false;
            for (int c = 0; c < 2; ++c)
                if (!value(l4600, p, c).IsZero() || !value(l4400, p, c).IsZero() || !value(l4650, p, c).IsZero()) {
                    // With 4700 = 70, 4600 = 10, 4400 = 5 and 4650 = 20 the result is 65. The
                    // three source lines keep their amounts.
                    l4700->SetFinData(p, c, value(l4700, p, c) + value(l4600, p, c) + value(l4400, p, c) -
                                                value(l4650, p, c));
                    moved = true;
                }
            anyMoved = anyMoved || moved;
            if (moved || (value(l2390, p, 0).IsZero() && value(l2390, p, 1).IsZero()))
                for (int c = 0; c < 2; ++c) {
                    l2390->SetFinData(p, c, value(l2300, p, c) + value(l2400, p, c));
                    l1500->SetFinData(p, c, value(l1500, p, c) + value(l1300, p, c));
                    l6200->SetFinData(p, c, value(l6200, p, c) + value(l6300, p, c));
                }
        }
        for (qint16 total : {1900, 2900, 4900, 5900, 6900})
            RequireLine(total)->SetModify();
    });
    // One moved amount anywhere in the range is enough to skip the closing step for all periods.
    if (anyMoved)
        return;
    // Nothing moved: the balance is closed on the line of retained earnings.
    Evaluate(StartIdx, StopIdx);
    TFinLocalInpItem *assets = RequireLine(3000), *liabilities = RequireLine(7000);
    RunInUpdate([&] {
        for (int p = StartIdx; p <= StopIdx; ++p)
            for (int c = 0; c < 2; ++c)
                if (value(assets, p, c) != value(liabilities, p, c))
                    l4700->SetFinData(p, c, value(l4700, p, c) + value(assets, p, c) - value(liabilities, p, c));
        RequireLine(4900)->SetModify();
    });
}

// Carries out the conversion that HandleMessage asked for, once the inherited Parse is done.
void TFinBalanceInputFamily::Parse()
{
    TFinLocalInFamily::Parse();
    if (FConvertDataIdx != 35)
        return;
    const TDateTime form = KeyDate20110201;
    // The data end before the 2011 form begins, so there is nothing to convert and the request is
    // dropped.
    if (GetDate(GetRange()) < form) {
        FConvertDataIdx = 0;
        return;
    }
    const int start = std::max(0, GetDateIndex(form));
    // A fact variant is converted from the form's first period to the end of the range. A plan is
    // converted in period 0 alone, and only if the form already applies there.
    if (GetIsFact() || start == 0) {
        ConvertToForm2011(start, GetIsFact() ? GetRange() : start);
        FConvertDataIdx = 0;
    }
}

// ---- TFinPlanBalanceInputFamily -----------------------------------------------------------

void TFinPlanBalanceInputFamily::Parse()
{
    TFinBalanceInputFamily::Parse();
    // Reset before the early return, so that no line of an earlier catalogue stays in use.
    FForecastLine = nullptr;
    // A catalogue without balance lines leaves nothing to forecast.
    if (GetCount() == 0)
        return;
    TKvorItem *line = TFamily::FindItemWord(0, 1220);
    KVOR_ASSERT(line != nullptr, "TFinPlanBalanceInputFamily.Parse");
    // The forecast needs the fixed assets and the investments of the plan.
    TKvorObject *project = GetProject();
    const bool sources = project && project->SearchObject(25, 0, 0) && project->SearchObject(26, 0, 0);
    // A null pointer switches the forecast off: GetLateSourcesPriority then answers -1 and
    // EvaluateAfterSources does nothing.
    FForecastLine = sources ? line : nullptr;
}

// Gives the higher priority of families 25 and 26, so that the forecast can wait for both: 20 and
// 40 give 40. Without a forecast the answer is -1.
int TFinPlanBalanceInputFamily::GetLateSourcesPriority()
{
    if (!FForecastLine)
        return -1;
    TKvorObject *project = GetProject();
    int sources = -1;
    for (qint16 number : {qint16(25), qint16(26)})
        if (auto *family = dynamic_cast<TFamily *>(project ? project->SearchObject(number, 0, 0) : nullptr))
            sources = std::max(sources, int(family->GetPriority()));
    return sources;
}

void TFinPlanBalanceInputFamily::EvaluateAfterSources(int FromIndex, int ToIndex)
{
    if (!FForecastLine)
        return;
    // The forecast has to be written before the line is marked and the balance evaluated, or the
    // totals would take in the old amounts.
    DoPrognose(FForecastLine, FromIndex, ToIndex);
    // The totals of the balance take the forecast line in.
    if (auto *line = dynamic_cast<TFinLocalBaseItem *>(FForecastLine))
        line->SetModify();
    TFinBalanceInputFamily::Evaluate(FromIndex, ToIndex);
}

// Calculates the line period by period from its own previous value, so the periods must run
// upwards and period 0 must already hold the opening amount. Both source families have to be
// evaluated beforehand.
void TFinPlanBalanceInputFamily::DoPrognose(TKvorItem *Line, int FromIdx, int ToIdx)
{
    KVOR_ASSERT(Line != nullptr, "TFinPlanBalanceInputFamily.DoPrognose");
    TKvorObject *project = GetProject();
    KVOR_ASSERT(project != nullptr, "TFinPlanBalanceInputFamily.DoPrognose");
    auto *funds = dynamic_cast<TKvorItem *>(project->SearchObject(25, 0x2000, 0));
    auto *wear = dynamic_cast<TKvorItem *>(project->SearchObject(25, 0x2000, 900));
    auto *investments = dynamic_cast<TKvorHostObject *>(project->SearchObject(26, 0x1000, 0));
    KVOR_ASSERT(funds != nullptr && wear != nullptr && investments != nullptr, "TFinPlanBalanceInputFamily.DoPrognose");
    auto data = [](TKvorObject *Item, int Period, int Kind) {
        Currency value;
        Item->GetData(value, Period, Kind);
        return value;
    };
    const int last = std::min(ToIdx, GetRange());
    // Starts at 1 because each step reads period i - 1.
    for (int i = std::max(1, FromIdx); i <= last; ++i) {
        try {
            // With 1000 before, kind 0 of 40 and 10 in the two lines of family 25, investments of
            // 200, and 30 and 5 in kinds 6 and 7, the result is 1000 - 30 + 200 - 30 + 5 = 1145.
            Currency v = data(Line, i - 1, 0);
            v -= data(funds, i, 0) - data(wear, i, 0);
            for (int k = 0; k < investments->GetCount(); ++k)
                if (auto *child = dynamic_cast<TKvorItem *>(investments->GetItems(k));
                    child && (child->GetFlags() & 0x40000) != 0)
                    v += data(child, i, 13);
            v = v - data(funds, i, 6) + data(funds, i, 7);
            Line->SetData(v, i, 0);
        } catch (const Exception &e) {
            ShowError(u"Ошибка при расчете статьи \"Основные средства\" на %1: \"%2\""_s.arg(
                DateWithYearMark(GetDate(i)), e.Message()));
            // Thrown on after the message, because the later periods build on the one that failed.
            throw;
        }
    }
}

// ---- TFinLocalBalanceDataFamily -----------------------------------------------------------

TFinLocalBalanceDataFamily::TFinLocalBalanceDataFamily(TKvorHostObject *AOwner) : TFinLocalBaseFamily(AOwner)
{
    FIdentNo = 110;
    FPriority = 60;
    CreateItems(u"TFinLocalOutItem"_s, kFinOutPlanCatalogueNo, 6);
}

TKvorItem *TFinLocalBalanceDataFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Lines of group 10 are kept by family 108, which is asked with the same numbers. Without a
    // project the answer is null.
    if (AGroupNo == 10) {
        TKvorObject *project = GetProject();
        return project ? dynamic_cast<TKvorItem *>(project->SearchObject(108, AGroupNo, AIdentNo)) : nullptr;
    }
    return TFinLocalBaseFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TFinLocalBalanceDataFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalBalanceDataFamily.CloneItems");
    // Lines are matched by group and identifier and not by position, so the two families may
    // differ in order. A line that Dest lacks is skipped.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(GetItems(k)))
            if (TKvorItem *dest = Dest->FindItemWord(line->GetGroupNo(), line->GetIdentNo()))
                line->CloneTo(dest);
}
