// What partner rows derive from their values: the cash flows the cash-flow
// statement and the main partner rows read, the VAT of advances under the tax
// rules in force from 2009, and the checks each evaluation runs.
#include "economics/CustomerItems.h"
#include "partners/PartnerItems.h"

#include "core/StringResources.h"
#include "statements/PeriodLists.h"

using namespace Qt::StringLiterals;
using namespace PartnerUnits;

namespace {

// The tax rules of advances apply from this date; the VAT of advances paid
// before it is offset for one year.
TDateTime AdvanceRulesDate()
{
    return EncodeDate(2009, 1, 1);
}

void RegisterPartnerCheckMessages()
{
    // The static initialiser runs once per process, so CheckPeriods can call this on each
    // evaluation at no cost.
    static const bool registered = RegisterStringResources({
        {15011, u"В %s сумма процентов по статьям \"Продукция отгружена и оплачена\", \"Продукция отгружена в счет полученных авансов\" и \"Продукция получена на условиях последующей оплаты\" для покупателя \"%s\" не составляет 100%% (см. \"Условия оплаты. Реализация продукции\")."_s},
        {15041, u"В %s сумма процентов по статьям \"Товары отгружены и оплачены\", \"Товары отгружены в счет полученных авансов\" и \"Товары получены на условиях последующей оплаты\" для покупателя \"%s\" не составляет 100%% (см. \"Условия оплаты. Реализация товаров\")."_s},
        {15061, u"В %s сумма процентов по статьям \"Услуги оказаны и оплачены\", \"Услуги оказаны в счет полученных авансов\" и \"Услуги оказаны на условиях последующей оплаты\" для потребителя \"%s\" не составляет 100%% (см. \"Условия оплаты. Реализация услуг\")."_s},
        {15021, u"В %s сумма процентов по статьям \"Материальные ресурсы получены и оплачены\", \"Материальные ресурсы получены в счет авансов и предоплат\" и \"Материальные ресурсы получены на условиях последующей оплаты\" для поставщика \"%s\" не составляет 100%% (см. \"Условия оплаты. Приобретение ресурсов\")."_s},
        {15051, u"В %s сумма процентов по статьям \"Товары получены и оплачены\", \"Товары получены в счет авансов и предоплат\" и \"Товары получены на условиях последующей оплаты\" для поставщика \"%s\" не составляет 100%% (см. \"Условия оплаты. Приобретение товаров\")."_s},
        {15031, u"В %s сумма процентов по статьям \"Основные средства и НА получены и оплачены\", \"Основные средства и НА получены в счет авансов и предоплат\" и \"Основные средства и НА получены  на условиях последующей оплаты\" для поставщика \"%s\" не составляет 100%% (см. \"Условия оплаты. Приобретение ОС и НА\")."_s},
        {15111, u"В %s сумма скорректированного НДС по статьям \"Продукция отгружена и оплачена\", \"Продукция отгружена в счет полученных авансов\" и \"Продукция получена на условиях последующей оплаты\" для покупателя \"%s\" %s расчетного НДС (см. \"Условия оплаты. Реализация продукции. Корректировка НДС\")."_s},
        {15141, u"В %s сумма скорректированного НДС по статьям \"Товары отгружены и оплачены\", \"Товары отгружены в счет полученных авансов\" и \"Товары получены на условиях последующей оплаты\" для покупателя \"%s\" %s расчетного НДС (см. \"Условия оплаты. Реализация товаров. Корректировка НДС\")."_s},
        {15161, u"В %s сумма скорректированного НДС по статьям \"Услуги оказаны и оплачены\", \"Услуги оказаны в счет полученных авансов\" и \"Услуги оказаны на условиях последующей оплаты\" для потребителя \"%s\" %s расчетного НДС (см. \"Условия оплаты. Реализация услуг. Корректировка НДС\")."_s},
        {15121, u"В %s сумма скорректированного НДС по статьям \"Материальные ресурсы получены и оплачены\", \"Материальные ресурсы получены в счет авансов и предоплат\" и \"Материальные ресурсы получены на условиях последующей оплаты\" для поставщика \"%s\" %s расчетного НДС (см. \"Условия оплаты. Приобретение материальных ресурсов. Корректировка НДС\")."_s},
        {15151, u"В %s сумма скорректированного НДС по статьям \"Товары получены и оплачены\", \"Товары получены в счет авансов и предоплат\" и \"Товары получены на условиях последующей оплаты\" для поставщика \"%s\" %s расчетного НДС (см. \"Условия оплаты. Приобретение товаров. Корректировка НДС\")."_s},
        {15311, u"В %s сумма акцизов по статьям \"Продукция отгружена и оплачена\", \"Продукция отгружена в счет полученных авансов\" и \"Продукция получена на условиях последующей оплаты\" для покупателя \"%s\" (%.3n %s) не совпадает с общей величиной акцизов, полученных при реализовации продукции этому покупателю (%.3n %s) (см. \"Условия оплаты. Реализация продукции\")."_s},
        {15341, u"В %s сумма акцизов по статьям \"Товары отгружены и оплачены\", \"Товары отгружены в счет полученных авансов\" и \"Товары получены на условиях последующей оплаты\" для покупателя \"%s\" (%.3n %s) не совпадает с общей величиной акцизов (%.3n %s), полученных при реализации товаров этому покупателю (см. \"Условия оплаты. Реализация товаров\")."_s},
        {15361, u"В %s сумма акцизов по статьям \"Услуги оказаны и оплачены\", \"Услуги оказаны в счет полученных авансов\" и \"Услуги оказаны на условиях последующей оплаты\" для потребителя \"%s\" (%.3n %s) не совпадает с общей величиной акцизов, полученных при реализации услуг этому потребителю (%.3n %s) (см. \"Условия оплаты. Реализация услуг\")."_s},
        {15321, u"В %s сумма акцизов по статьям \"Материальные ресурсы получены и оплачены\", \"Материальные ресурсы получены в счет авансов и предоплат\" и \"Материальные ресурсы получены на условиях последующей оплаты\" для поставщика \"%s\" (%.3n %s) не совпадает с общей величиной акцизов (%.3n %s), уплаченных этому поставщику за приобретенные материальные ресурсы (см. \"Условия оплаты. Приобретение ресурсов\")."_s},
        {15351, u"В %s сумма акцизов по статьям \"Товары получены и оплачены\", \"Товары получены в счет авансов и предоплат\" и \"Товары получены на условиях последующей оплаты\" для поставщика \"%s\" (%.3n %s) не совпадает с общей величиной акцизов, уплаченных этому поставщику за приобретенные товары (%.3n %s) (см. \"Условия оплаты. Приобретение товаров\")."_s},
        {15371, u"В %s величина погашения долгосрочной дебиторской задолженности по акцизам для покупателя \"%s\" превышает величину этой задолженности (см. \"Условия оплаты\")."_s},
        {15375, u"В %s величина погашения краткосрочной дебиторской задолженности по акцизам для покупателя \"%s\" превышает величину этой задолженности (см. \"Условия оплаты\")."_s},
        {15381, u"В %s величина погашения кредиторской задолженности по акцизам для поставщика \"%s\" превышает величину этой задолженности (см. \"Условия оплаты\")."_s},
    });
    (void)registered;
}

// The order is the first index of the code table below, so a new check needs its block at the same
// position.
enum TCheckKind { ckPercents, ckNDS, ckExcise };

// The message of a check for a partner group and activity; 0 where none exists.
int CheckMessageCode(TCheckKind Check, qint16 Group, TCalcType Activity)
{
    static constexpr int codes[3][3][3] = {
        // customers: other, trade, service; suppliers: other, trade, trade-less; investors
        {{15011, 15041, 15061}, {15021, 15051, 15021}, {15031, 15031, 15031}},
        {{15111, 15141, 15161}, {15121, 15151, 15121}, {0, 0, 0}},
        {{15311, 15341, 15361}, {15321, 15351, 15321}, {0, 0, 0}},
    };
    // For example, ckNDS for group 18000 with etTRADE reads codes[1][1][1], which is 15151. An
    // unknown group must leave before the table is indexed with -1.
    const int g = Group == 12000 ? 0 : Group == 18000 ? 1 : Group == 24000 ? 2 : -1;
    if (g < 0)
        return 0;
    const int a = Activity == etTRADE ? 1 : Activity == etSERVICE ? 2 : 0;
    return codes[Check][g][a];
}

} // namespace

// ---- VAT of advances --------------------------------------------------------------------

Currency TPartnerItem::GetAdvanceNDSValue(int I, int Kind)
{
    if (I < 1 || I > GetRange())
        return Currency();
    const TDateTime rules = AdvanceRulesDate();
    // Dates count days and 2009 has 365 of them, so this is 1 January 2010.
    const TDateTime yearOn = rules + 365;
    const int rulesIndex = IndexOfDate(rules);
    const TDateTime date = GetDate(I - 1);
    if (Kind == 90) {
        const Currency v = KindValue(I, 10);
        // A negative index means the rules date has no place among the periods, so there is no
        // balance to start from.
        if (!(v > Currency()) || !(date < yearOn) || rulesIndex < 0)
            return Currency();
        // Periods count from 1, so an index of 0 starts the balance at the first period.
        const int s0 = qMax(1, rulesIndex);
        // With kind 13 at 100 in s0 and 20 in the next period, and kind 10 at 30 in that next
        // period, the balance before the third is 100 - 30 + 20 = 90. An offset of 200 asked there
        // is cut to 90.
        Currency q = KindValue(s0, 13);
        for (int s = s0 + 1; s <= I - 1; ++s) {
            const Currency offset = KindValue(s, 10);
            // The offset is taken before the period's own kind 13 is added, so it can only use
            // earlier VAT. The balance stops at zero: an offset of 50 against 30 leaves 0, and the
            // excess does not eat into later periods.
            if (offset > Currency())
                q = offset < q ? q - offset : Currency();
            q += KindValue(s, 13);
        }
        return qMin(v, q);
    }
    if (Kind != 91 || date < yearOn)
        return Currency();
    const Currency v = KindValue(I, 11);
    if (v.IsZero() || rulesIndex < 0)
        return Currency();
    const TTimeType type = GetTimeType();
    // Any type other than year or quarter counts as monthly.
    const int perYear = type == ttYEAR ? 1 : type == ttQUARTER ? 4 : 12;
    Currency q;
    for (int s = qMax(1, rulesIndex); s <= I - perYear; ++s) {
        const Currency offset = KindValue(s, 11);
        if (GetDate(s - 1) > yearOn && offset > Currency())
            q = offset < q ? q - offset : Currency();
        q += KindValue(s, 14);
    }
    return qMin(v, q);
}

// ---- cash flows -------------------------------------------------------------------------

Currency TPartnerItem::GetCashFlowValue(int I, int J)
{
    // -1 means not asked yet. The flag is passed by reference through the recursion, so a composed
    // kind such as 150 looks through the rows for excise at most once.
    signed char excise = -1;
    return CashFlowValue(I, J, excise);
}

Currency TPartnerItem::CashFlowValue(int I, int J, signed char &Excise)
{
    // Whether the partner has excise is asked of each of its rows: only the
    // kinds that add an excise other than 0 ask (0 added or not gives the
    // same sum), once for all the kinds a kind is made of.
    const auto hasExcise = [&] {
        if (Excise < 0)
            Excise = GetHasExcise() ? 1 : 0;
        return Excise > 0;
    };
    auto gross = [&](int Amount, int Vat, int ExciseKind) {
        const Currency excise = KindValue(I, ExciseKind);
        return KindValue(I, Amount) + KindValue(I, Vat) + (!excise.IsZero() && hasExcise() ? excise : Currency());
    };
    // Kind 73 of the first customer row of a debt group (the opening debts of the partner).
    auto openingDebt = [&](qint16 Group) {
        // The search ends at the first row of the group; further rows of that group do not count,
        // and without one the debt is zero.
        for (TCustomerItem *row : CustomerRows())
            if (row->GetGroupNo() == Group) {
                Currency v;
                row->GetData(v, I, 73);
                return v;
            }
        return Currency();
    };
    // Kind 10 of the customer rows of the asset purchases (groups 24101..24199).
    auto assetsVat = [&] {
        // Kind 10 here is asked of the row and is not the partner's own KindValue(I, 10), which is
        // the offset used for advances.
        Currency sum;
        for (TCustomerItem *row : CustomerRows())
            if (row->GetGroupNo() >= 24101 && row->GetGroupNo() <= 24199) {
                Currency v;
                row->GetData(v, I, 10);
                sum += v;
            }
        return sum;
    };
    const qint16 group = FGroupNo;
    const bool suppliers = group == 18000 || group == 24000;
    // Kinds 151, 171 and 181 are answered before the group is tested, so they work for partners of
    // every group. The two names of the first amount serve the customer and the supplier
    // numbering.
    if (J == 151 || J == 171)
        return gross(1, 9, 17);
    if (J == 181)
        return gross(1, 9, 17) + (suppliers ? assetsVat() : Currency());
    // Debtors and creditors have no payment parts: beyond the kinds above they answer only their
    // opening debt. This test must precede the supplier branch, which looks for kind 177 in other
    // debt groups.
    if (group >= 28000)
        return J == 177 ? openingDebt(28023) : Currency();
    if (group == 12000) {
        switch (J) {
        case 152: return gross(5, 13, 21);
        case 157: return gross(6, 14, 22);
        case 158: return gross(7, 15, 23);
        case 159: return openingDebt(28210);
        case 160: return openingDebt(28110);
        // Kinds 154 and 155 each pair a repayment with its opening debt, 153 joins them, and 150
        // adds 151 and 152. With 151 = 100, 152 = 50, 157 = 30, 158 = 20, 159 = 5 and 160 = 0,
        // kind 153 is 35 + 20 = 55 and 150 is 205. Kind 156 takes the same repayments without the
        // opening debts and gives 50. Each leaf must enter a total once, so a new part belongs in
        // one branch only.
        case 154: return CashFlowValue(I, 157, Excise) + CashFlowValue(I, 159, Excise);
        case 155: return CashFlowValue(I, 158, Excise) + CashFlowValue(I, 160, Excise);
        case 156: return CashFlowValue(I, 157, Excise) + CashFlowValue(I, 158, Excise);
        case 153: return CashFlowValue(I, 154, Excise) + CashFlowValue(I, 155, Excise);
        case 150: return CashFlowValue(I, 151, Excise) + CashFlowValue(I, 152, Excise) + CashFlowValue(I, 153, Excise);
        case 190: {
            // Starts from the bare amount, without the VAT and excise that kind 151 adds, and then
            // adds kind 13 as each counted row answers it.
            Currency sum = KindValue(I, 1);
            for (TCustomerItem *row : CountedRows()) {
                Currency v;
                row->GetData(v, I, 13);
                sum += v;
            }
            return sum;
        }
        case 192:
            // The repayments are taken here without VAT and excise, while the opening debts come
            // in whole.
            return KindValue(I, 6) + KindValue(I, 7) + CashFlowValue(I, 159, Excise) + CashFlowValue(I, 160, Excise);
        default: return Currency();
        }
    }
    // Groups below 28000 that are neither customers nor suppliers have nothing beyond the kinds
    // answered at the top.
    if (!suppliers)
        return Currency();
    switch (J) {
    case 173: return gross(5, 13, 21);
    case 174: return gross(6, 14, 22);
    case 176: return gross(7, 15, 23);
    // Suppliers of group 18000 and of group 24000 keep their opening debts in separate debt
    // groups.
    case 177: return openingDebt(group == 18000 ? 28021 : 28022);
    case 172: return CashFlowValue(I, 173, Excise) + CashFlowValue(I, 174, Excise);
    case 175: return CashFlowValue(I, 176, Excise) + CashFlowValue(I, 177, Excise);
    // Kinds 178 and 182 differ only by the VAT of asset purchases, which 181 includes and 171 does
    // not.
    case 178: return CashFlowValue(I, 171, Excise) + CashFlowValue(I, 175, Excise);
    case 182: return CashFlowValue(I, 181, Excise) + CashFlowValue(I, 175, Excise);
    case 170:
        // With 171 = 100, asset VAT = 20, 175 = 30 and 172 = 50, group 18000 gets 180 and group
        // 24000 gets 200. The asset VAT of a partner in group 18000 is therefore found in 181 and
        // 182 but not in this total.
        return CashFlowValue(I, group == 24000 ? 181 : 171, Excise) + CashFlowValue(I, 175, Excise) +
               CashFlowValue(I, 172, Excise);
    // Amounts without VAT and excise, plus the whole opening debt; 194 adds the asset VAT to the
    // same figure.
    case 193: return KindValue(I, 1) + KindValue(I, 7) + CashFlowValue(I, 177, Excise);
    case 194: return CashFlowValue(I, 193, Excise) + assetsVat();
    case 195: return KindValue(I, 5) + KindValue(I, 6);
    default: return Currency();
    }
}

// ---- checks -------------------------------------------------------------------------------

void TPartnerItem::CheckPeriods(int FromIndex, int ToIndex)
{
    // The texts are registered before the first error can be reported by its code.
    RegisterPartnerCheckMessages();
    // Earlier errors are cleared before the group test, so the groups that return below lose
    // theirs too and a repeated run starts from an empty range.
    ClearErrorsIn(FromIndex, ToIndex);
    // Debtors and creditors have no messages for these checks: they are not run for them.
    if (FGroupNo >= 28000)
        return;
    const TCalcType activity = GetEntType();
    const QString name = GetName();
    const double scale = GetScaleValue();
    const QString currency = GetScaledCurrencyName().toLower();
    // Amounts are scaled for the message text only; the comparisons below use unscaled values. A
    // scale of zero leaves the amount as it is instead of dividing by it.
    auto scaled = [&](Currency v) { return scale != 0 ? v / scale : v; };
    auto report = [&](int Code, int Period, TFormatArgs Args) {
        // Code 0 marks a check without a message for this group, such as the excise of group
        // 24000, and reports nothing.
        if (Code != 0)
            AddErrorDescription(Code, Period, FGroupNo, FIdentNo, std::move(Args));
    };
    // Asked once, as it does not depend on the period. The excise checks apply only to amounts
    // that are entered, not to those calculated by percentage.
    const bool enteredExcise = GetHasExcise() && !IsCalcExciseByPrc();
    // The bounds are cut to the existing periods, so a range wholly outside them checks nothing.
    for (int p = qMax(FromIndex, 1); p <= qMin(ToIndex, GetRange()); ++p) {
        QString title;
        GetPeriodTitle(GetTimeType(), true, 1, title, GetDate(p));
        // 1. The four parts make up the whole turnover.
        const qint64 shares = KindValue(p, 33).Raw() + KindValue(p, 34).Raw() + KindValue(p, 35).Raw() +
                              KindValue(p, 36).Raw();
        // Ten raw units are 0.001, which lets through shares that miss the full amount through
        // rounding. A gap of exactly 10 passes and one of 11 is reported.
        if (shares < kFullPercent - 10 || shares > kFullPercent + 10)
            report(CheckMessageCode(ckPercents, FGroupNo, activity), p, {title, name});
        // 2. The adjusted VAT stays within one unit of the computed VAT.
        if (!GetLoading() && FGroupNo != 24000) {
            const Currency adjusted = KindValue(p, 8);
            const Currency computed = KindValue(p, 24);
            // One unit is 10000 raw, and the test is strict: 120 against 119 passes, 120 against
            // 118.9999 is reported. The last argument completes the sentence with whether the
            // adjusted VAT is above or below the computed one.
            if (qAbs(adjusted.Raw() - computed.Raw()) > 10000)
                report(CheckMessageCode(ckNDS, FGroupNo, activity), p,
                       {title, name, adjusted > computed ? u"превышает сумму"_s : u"меньше суммы"_s});
        }
        // Skips both remaining checks, so a new check that does not concern excise must stand
        // above this line.
        if (!enteredExcise)
            continue;
        // 3. The excise of the parts adds up to the turnover's excise.
        const Currency parts = KindValue(p, 17) + KindValue(p, 18) + KindValue(p, 19) + KindValue(p, 20);
        const Currency total = KindValue(p, 16);
        if (qAbs(parts.Raw() - total.Raw()) > 10000)
            report(CheckMessageCode(ckExcise, FGroupNo, activity), p,
                   {title, name, scaled(parts), currency, scaled(total), currency});
        // 4. No more excise is repaid than is owed.
        const Currency longRepaid = KindValue(p, 23);
        if (!longRepaid.IsZero() && longRepaid.Raw() > GetExciseDebtValue(p - 1, 23).Raw() + 10000)
            report(IsCustomer() ? 15371 : 15381, p, {title, name});
        // Only customers have this second, short-term debt. It is tested apart from the long-term
        // one, so a period can report both.
        if (IsCustomer() && KindValue(p, 22).Raw() > GetExciseDebtValue(p - 1, 22).Raw() + 10000)
            report(15375, p, {title, name});
    }
}
