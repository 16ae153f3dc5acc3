// Leasing agreements: the line classes by name, the schedule arithmetic
// (norms, depreciation cap, credit repayment, VAT on payments to pay,
// property tax by time type), the stream of files of older formats and
// copies into variants of another range.

#include "loans/LeasingFixtures.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "loans/LoansClasses.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Files store lines by class name, so a class missing from the registry makes the files that
// contain it unreadable.
TEST(LeasingClasses, EveryClassOfTheModelIsRegisteredByItsName)
{
    RegisterLoansClasses();
    static const char *const names[] = {
        "TRootLeasingItem",      "TLeasingItem",          "TCountedPayments",     "TDepreciationLeasingItem",
        "TLeasingObjPriceItem",  "TLeasingAmortizationNormItem", "TCreditPaymentItem", "TLeasingStartPrice",
        "TLeasingStopPrice",     "TLeasingAveragePrice",  "TLeasingLoansPartItem", "TLeasingLoanRate",
        "TCreditReturn",         "TCreditRest",           "TRewardRateItem",      "TRewardItemVar1",
        "TRewardItemVar2",       "TRewardItemVar3",       "TAdditionalPayments",  "TUserLeasingItem",
        "TUseTax",               "TUseTaxRate",           "TUseTaxBase",          "TPaymentsToPay",
        "TLeasingTaxRate",       "TLeasingTaxValue",      "TLeasingPayValue",     "TSlaveObjPriceItem",
        "TSlaveStartPrice",      "TSlaveStopPrice",       "TSlaveAveragePrice",   "TSlaveRewardRateItem",
        "TSlaveLeasingLoanRate", "TSlaveTotalAggr",       "TSlaveTotalWithNDS",   "TSlaveGrandTotal",
        "TRootTotalWithNDS",     "TRootGrandTotal",       "TLeasingFamily"};
    // Pins the length of the table, so a name dropped from it by accident does not pass unnoticed.
    EXPECT_EQ(std::size(names), 39u);
    for (const char *name : names)
        EXPECT_NE(FindKvorClass(QString::fromLatin1(name)), nullptr) << name;
}

TEST(LeasingLines, ANewAgreementHasTheLineTreeOfItsCreditMethodAndCommissionBase)
{
    LeasingVariant v;
    TLeasingItem *average = v.Add({.Group = 1, .Payment = cfRest});
    TLeasingItem *credit = v.Add({.Group = 2, .Method = cmCreditSum, .Credit = 500});
    // Lists the direct children only, in their order; deeper levels are asked for line by line
    // below.
    const auto idents = [](TCustomLeasingItem *Line) {
        std::vector<int> result;
        for (int i = 0; i < Line->LineCount(); ++i)
            result.push_back(Line->Line(i)->GetIdentNo());
        return result;
    };
    EXPECT_EQ(idents(average), (std::vector<int>{1, 20, 2, 3, 4, 25, 80}));
    EXPECT_EQ(idents(average->FindSubItem(1)), (std::vector<int>{5, 6, 18, 10, 9}));
    EXPECT_EQ(idents(average->FindSubItem(6)), (std::vector<int>{14, 15, 16, 13, 114, 115, 116, 17}));
    EXPECT_EQ(idents(credit->FindSubItem(6)), (std::vector<int>{14, 15, 16, 23, 24, 17}));
    EXPECT_EQ(idents(credit->FindSubItem(9)), (std::vector<int>{256, 257}));
    EXPECT_EQ(idents(credit->FindSubItem(80)), (std::vector<int>{81, 82}));
    EXPECT_EQ(credit->FindSubItem(9)->Line(0)->GetName(), u"Страхование лизингового имущества"_s);
    // The credit sum stands in the first period; an average agreement has none.
    EXPECT_EQ(v.L(credit, llCreditRest, 1), Cur(500));
    EXPECT_EQ(credit->GetCreditValue(), Cur(500));
    EXPECT_EQ(average->GetCreditValue(), Cur(0));
    // Every line takes the agreement's group; the mirrors show their source's name.
    EXPECT_EQ(credit->FindSubItem(257)->GetGroupNo(), 2);
    EXPECT_EQ(average->FindSubItem(115)->GetName(), u"Остаточная стоимость имущества на конец периода"_s);
}

// ---- the computation -------------------------------------------------------------------------------

struct NormCase {
    // Both vectors hold one entry for each period up to End; period p is at index p - 1.
    int End;
    std::vector<double> Norms;
    std::vector<double> Depreciation;
};

TEST(LeasingSchedule, AnAutomaticNormSpreadsOneHundredPercentWithTheRemainderLast)
{
    // With three periods 100 / 3 is cut to 33.3333, and three of those make 99.9999. The last
    // period takes the rest, 33.3334, so the depreciation adds up to the full 1000.
    for (const NormCase &c : {NormCase{4, {25, 25, 25, 25}, {250, 250, 250, 250}},
                              NormCase{3, {33.3333, 33.3333, 33.3334}, {333.333, 333.333, 333.334}}}) {
        LeasingVariant v;
        TLeasingItem *a = v.Add({.Begin = 1, .End = c.End, .Cost = 1000});
        v.Evaluate();
        for (int p = 1; p <= c.End; ++p) {
            EXPECT_EQ(v.L(a, llNorm, p), Cur(c.Norms[size_t(p - 1)])) << c.End << " " << p;
            EXPECT_EQ(v.L(a, llDepreciation, p), Cur(c.Depreciation[size_t(p - 1)])) << c.End << " " << p;
            // The object value is not reduced by depreciation; the residual is kept in other
            // lines.
            EXPECT_EQ(v.L(a, llObjPrice, p), Cur(1000));
        }
    }
}

TEST(LeasingSchedule, ANormAboveOneHundredPercentDepreciatesExactlyTheObjectValue)
{
    LeasingVariant v;
    // AutoNorm is off, otherwise the evaluation would replace the norms entered below.
    TLeasingItem *a = v.Add({.Cost = 1000, .AutoNorm = false});
    for (int p = 1; p <= 4; ++p)
        v.Line(a, llNorm)->SetValue(p, Cur(40));
    v.Evaluate();
    // 40 % of 1000 is 400 a period. After two periods 200 is left, so the third takes 200 instead
    // of 400 and the fourth nothing.
    const double expected[] = {400, 400, 200, 0};
    const double ends[] = {600, 200, 0, 0};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(v.L(a, llDepreciation, p), Cur(expected[p - 1])) << p;
        EXPECT_EQ(v.L(a, llStopPrice, p), Cur(ends[p - 1])) << p;
    }
    // A period starts with the residual the previous one ended with, and its average is that of
    // start and end: (600 + 200) / 2 = 400.
    EXPECT_EQ(v.L(a, llStartPrice, 2), Cur(600));
    EXPECT_EQ(v.L(a, llAveragePrice, 2), Cur(400));
}

TEST(LeasingSchedule, ACreditRepaymentIsCutToTheCreditAndNeverNegative)
{
    LeasingVariant v;
    TLeasingItem *a = v.Add({.Cost = 1000, .Method = cmCreditSum, .Credit = 1000});
    for (int p = 1; p <= 4; ++p)
        v.Line(a, llLoanRate)->SetValue(p, Cur(10));
    // The entries go beyond the credit on purpose. After 400 is repaid 600 remains, so the 900 is
    // cut to 600 and the -5 becomes 0. The evaluation writes the corrected amounts back into the
    // line that was entered.
    v.Line(a, llCreditReturn)->SetValue(1, Cur(400));
    v.Line(a, llCreditReturn)->SetValue(2, Cur(900));
    v.Line(a, llCreditReturn)->SetValue(3, Cur(-5));
    v.Evaluate();
    EXPECT_EQ(v.L(a, llCreditReturn, 2), Cur(600));
    EXPECT_EQ(v.L(a, llCreditReturn, 3), Cur(0));
    // The rest is the debt at the start of a period, before its own repayment, and the charge is
    // 10 % of it: 1000 gives 100, then 600 gives 60.
    const double rests[] = {1000, 600, 0, 0};
    const double charges[] = {100, 60, 0, 0};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(v.L(a, llCreditRest, p), Cur(rests[p - 1])) << p;
        EXPECT_EQ(v.L(a, llCreditPayment, p), Cur(charges[p - 1])) << p;
    }
}

TEST(LeasingSchedule, CreditChargeAndCommissionApplyTheirRatesPerPeriodAsEntered)
{
    LeasingVariant v;
    TLeasingItem *balance = v.Add({.Group = 1, .Cost = 1000, .Payment = cfBalance});
    TLeasingItem *annual = v.Add({.Group = 2, .Cost = 1000, .Payment = cfAnnual});
    // Both agreements get the same rates, so their results differ by the commission base alone.
    for (TLeasingItem *a : {balance, annual})
        for (int p = 1; p <= 4; ++p) {
            v.Line(a, llLoansPart)->SetValue(p, Cur(50));
            v.Line(a, llLoanRate)->SetValue(p, Cur(4));
            v.Line(a, llRewardRate)->SetValue(p, Cur(2));
        }
    v.Evaluate();
    // Period 2: residual 750 -> 500, average 625; credit 625 x 50 % x 4 % = 12.5.
    EXPECT_EQ(v.L(balance, llCreditPayment, 2), Cur(12.5));
    // The commission of cfBalance is taken on the object value, 1000 x 2 % = 20; that of cfAnnual
    // on the average residual, 625 x 2 % = 12.5. Neither rate is divided by the four quarters of
    // the year.
    EXPECT_EQ(v.L(balance, llRewardBalance, 2), Cur(20));
    EXPECT_EQ(v.L(annual, llRewardAnnual, 2), Cur(12.5));
    // Accrued payments: depreciation, credit, commission.
    EXPECT_EQ(v.L(balance, llCountedPayments, 2), Cur(250 + 12.5 + 20));
}

TEST(LeasingSchedule, VATIsChargedOnThePaymentsToPayOnly)
{
    LeasingVariant v;
    TLeasingItem *a = v.Add({.Cost = 1000});
    // Entered in the first period only; the evaluation carries the rate on to the later ones,
    // which the loop checks.
    v.Line(a, llTaxRate)->SetValue(1, Cur(20));
    v.Evaluate();
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(v.L(a, llCountedPayments, p), Cur(250));
        EXPECT_EQ(v.L(a, llTaxRate, p), Cur(20));
        // Accrued payments of 250 bear no VAT as long as nothing is entered as payable.
        EXPECT_EQ(v.L(a, llTaxValue, p), Cur(0)) << p;
    }
    v.Line(a, llPaymentsToPay)->SetValue(2, Cur(300));
    v.Line(a, llPayValue)->SetValue(2, Cur(50));
    v.Evaluate();
    // The accrued VAT is computed, 300 x 20 % = 60, but the agreement's own value adds the VAT
    // entered as payable: 300 + 50 = 350, not 360.
    EXPECT_EQ(v.L(a, llTaxValue, 2), Cur(60));
    EXPECT_EQ(a->Value(2), Cur(350));
}

TEST(LeasingSchedule, QuarterlyPropertyTaxPaysThreeAdvancesAndSettlesTheYearOnTheFivePointAverage)
{
    LeasingVariant v(ttQUARTER);
    // Given in percent and stored by the fixture as the fraction 0.022; the agreement's rate line
    // shows percent again. It has to be set before the evaluation that reads it.
    v.SetPropertyTaxRate(2.2);
    TLeasingItem *a = v.Add({.Cost = 1000, .Flags = kLeasingCorrectedTax | kLeasingTaxInPayments});
    v.Evaluate();
    // Ends of quarters 750, 500, 250, 0 after 1000 at the start of the year.
    const double bases[] = {875, 750, 625, 500};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(v.L(a, llUseTaxRate, p), Cur(2.2));
        EXPECT_EQ(v.L(a, llUseTaxBase, p), Cur(bases[p - 1])) << p;
    }
    // Advances: rate x average / 400.
    EXPECT_EQ(v.L(a, llUseTax, 1), Cur(4.8125));
    EXPECT_EQ(v.L(a, llUseTax, 2), Cur(4.125));
    EXPECT_EQ(v.L(a, llUseTax, 3), Cur(3.4375));
    // The year's tax on the average of five points, less the advances.
    EXPECT_EQ(v.L(a, llUseTax, 4), Cur(500 * 0.022 - 4.8125 - 4.125 - 3.4375));
    // The tax joins the accrued payments because of kLeasingTaxInPayments: 250 of depreciation
    // plus the advance.
    EXPECT_EQ(v.L(a, llCountedPayments, 1), Cur(250 + 4.8125));
}

TEST(LeasingSchedule, MonthlyPropertyTaxFallsOnlyInMonthsThatCloseAQuarter)
{
    LeasingVariant v(ttMONTH);
    v.SetPropertyTaxRate(2.2);
    TLeasingItem *a = v.Add({.Begin = 1, .End = 12, .Cost = 1200});
    v.Evaluate();
    for (int p = 1; p <= 12; ++p) {
        // Periods 3, 6, 9 and 12 of a year that starts in January. In the other months the base
        // must be zero too, not just the tax.
        const bool closes = p % 3 == 0;
        EXPECT_EQ(!v.L(a, llUseTax, p).IsZero(), closes) << p;
        EXPECT_EQ(!v.L(a, llUseTaxBase, p).IsZero(), closes) << p;
    }
}

TEST(LeasingSchedule, YearlyPropertyTaxOfTheEarlierAlgorithmAveragesStartAndEnd)
{
    TVariantRecipe recipe = LeasingRecipe(ttYEAR);
    // The recipe's own end date covers 2012 alone; a second yearly period is needed for an
    // agreement over two years.
    recipe.To = EncodeDate(2014, 1, 1);
    LeasingVariant v(recipe);
    v.SetPropertyTaxRate(2);
    // Without kLeasingCorrectedTax in the flags the earlier algorithm is used.
    TLeasingItem *a = v.Add({.Begin = 1, .End = 2, .Cost = 1000, .Flags = 0});
    v.Evaluate();
    // The first period computed counts its start as 0: (0 + 500) / 2; then (500 + 0) / 2.
    EXPECT_EQ(v.L(a, llUseTaxBase, 1), Cur(250));
    EXPECT_EQ(v.L(a, llUseTaxBase, 2), Cur(250));
    // 250 x 2 % = 5, with no advances in a yearly plan.
    EXPECT_EQ(v.L(a, llUseTax, 1), Cur(5));
}

// ---- the stream --------------------------------------------------------------------------------------

// A float as the stream writes it (tag and ten bytes).
QByteArray FloatBytes(double Value)
{
    // Written with the program's own routine, so the handmade files follow its float encoding
    // without repeating it here.
    TMemoryStream s;
    TStreamable::WriteFloat(s, Value);
    return s.Bytes();
}

// An agreement as a file of format Version holds it, written by hand: the
// payments to pay and the accrued VAT with 10 and 2 in every period, no VAT to
// pay and no property tax lines, and optionally a line of a class nobody knows.
QByteArray OldAgreement(qint32 Version, LeasingVariant &V, const QString &Unknown = QString())
{
    const int range = V.Project->GetRange();
    // Writes range + 1 raw values, with period 0 left at zero. Amounts are in ten-thousandths, so
    // 10 is stored as 100000. From format 27 on an integer precedes the values.
    const auto matrix = [&](TBytes &b, double Each) {
        if (Version >= 27)
            b.Int(1);
        for (int p = 0; p <= range; ++p)
            b.Raw64(p == 0 ? 0 : qint64(Each * 10000));
    };
    TBytes b;
    b.ItemHead(1, 0, 0, 0, 0, kLeasingCorrectedTax);
    matrix(b, 0);
    b.Str(u"Старое"_s).Int(0);
    b.Str(u"Лизингодатель"_s).Str(u"Станок"_s).Int(643);
    // Before format 10 the commission base was a single boolean; later formats store the
    // enumeration value.
    if (Version < 10)
        b.Bool(true);
    else
        b.Int(cfRest);
    b.Int(TruncDays(V.Project->GetDate(1))).Int(TruncDays(V.Project->GetDate(4)));
    // TBytes supplies the fields and FloatBytes the floats, so the record is joined from
    // alternating pieces. Their order is the order in the file and must not change.
    QByteArray bytes = b.Bytes() + FloatBytes(1);
    TBytes c;
    c.Int(643);
    bytes += c.Bytes() + FloatBytes(1000);
    // The credit sum, like the credit method further down, exists from format 12 on; an older file
    // must not contain either, or all that follows is read from the wrong place.
    if (Version >= 12)
        bytes += FloatBytes(300);
    TBytes d;
    d.Bool(false);
    if (Version >= 12)
        d.Int(cmCreditSum);
    // The count has to match the number of line() calls below: two known lines, and a third when
    // an unknown class is asked for.
    d.Int(Unknown.isEmpty() ? 2 : 3).Byte(1);
    const auto line = [&](const QString &Class, qint16 Ident, quint32 Flags, const QString &Name, double Each) {
        d.Str(Class).ItemHead(1, Ident, 0, 0, Ident, Flags);
        matrix(d, Each);
        d.Str(Name).Int(0).Int(0);
    };
    line(u"TPaymentsToPay"_s, 2, 0x400, u"Лизинговые платежи к выплате"_s, 10);
    line(u"TLeasingTaxValue"_s, 4, 0x2400, u"НДС"_s, 2);
    // Placed last, so the reader has already taken the two known lines when it meets the class it
    // cannot create.
    if (!Unknown.isEmpty())
        line(Unknown, 7, 0, u"?"_s, 0);
    d.Byte(0);
    return bytes + d.Bytes();
}

TLeasingItem *ReadAgreement(LeasingVariant &V, qint32 Version, const QByteArray &Bytes)
{
    auto *a = new TLeasingItem(V.Leasing());
    TMemoryStream stream(Bytes);
    // The reader chooses its fields by the current format version, so the guard must be in place
    // before loading; it applies until the function returns.
    TStreamFormatVersionGuard guard(Version);
    a->LoadFromStream(stream);
    a->MakeAdditionalInitialization();
    // Every byte has to be consumed. A field read for the wrong version would leave a remainder or
    // run past the end, even where the values checked later happen to agree.
    EXPECT_EQ(stream.Position(), stream.Size());
    return a;
}

TEST(LeasingStream, Version9ReadsTheCommissionBaseAsABoolean)
{
    LeasingVariant v;
    TLeasingItem *a = ReadAgreement(v, 9, OldAgreement(9, v));
    // The file holds true, which stands for cfAnnual.
    EXPECT_EQ(a->GetBalancePayment(), cfAnnual);
    EXPECT_EQ(a->GetStartValue(), Cur(1000));
    EXPECT_EQ(a->GetCreditor(), u"Лизингодатель"_s);
}

TEST(LeasingStream, Version11HasNoCreditAndGainsThePropertyTaxLines)
{
    LeasingVariant v;
    TLeasingItem *a = ReadAgreement(v, 11, OldAgreement(11, v));
    EXPECT_EQ(a->GetBalancePayment(), cfRest);
    // Neither credit field is in the bytes, so the agreement falls back to the average method and
    // a credit of 0.
    EXPECT_EQ(a->GetCreditPayment(), cmAverage);
    EXPECT_EQ(a->GetCreditStartValue(), Cur(0));
    ASSERT_NE(a->Locate(llUseTax), nullptr);
    EXPECT_NE(a->FindSubItem(llUseTaxRate), nullptr);
    EXPECT_NE(a->FindSubItem(llUseTaxBase), nullptr);
    EXPECT_EQ(a->Locate(llUseTax)->GetGroupNo(), 1);

    LeasingVariant w;
    TLeasingItem *b = ReadAgreement(w, 12, OldAgreement(12, w));
    EXPECT_EQ(b->GetCreditPayment(), cmCreditSum);
    EXPECT_EQ(b->GetCreditStartValue(), Cur(300));
    // The boundary lies between 11 and 12: a file of format 12 without property tax lines is left
    // without them.
    EXPECT_EQ(b->Locate(llUseTax), nullptr);
}

TEST(LeasingStream, AMissingVATToPayAppearsAfterTheAccruedVATWithItsValues)
{
    LeasingVariant v;
    TLeasingItem *a = ReadAgreement(v, 30, OldAgreement(30, v));
    // Two lines were written and three are there after loading. The count is asserted because
    // Line(2) is dereferenced below.
    ASSERT_EQ(a->LineCount(), 3);
    EXPECT_EQ(a->Line(1)->GetIdentNo(), llTaxValue);
    // The file names this line "НДС"; it is renamed on loading so that it can be told from the VAT
    // to pay added after it.
    EXPECT_EQ(a->Line(1)->GetName(), u"Начисленный НДС"_s);
    EXPECT_EQ(a->Line(2)->GetIdentNo(), llPayValue);
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(a->Line(2)->Value(p), Cur(2));
}

TEST(LeasingStream, AnUnknownLineClassIsRefusedByName)
{
    LeasingVariant v;
    try {
        ReadAgreement(v, 36, OldAgreement(36, v, u"TNoSuchLeasingLine"_s));
        // Reached only if loading succeeds. FAIL returns from the test rather than throwing, so
        // the handler below sees just the reader's own exception.
        FAIL() << "read";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), u"Не зарегистрирован класс \"TNoSuchLeasingLine\""_s);
    }
}

TEST(LeasingStream, AVariantWithAgreementsReopensAndOneWithAnUnknownLineDoesNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"leasing.var"_s);
    {
        LeasingVariant v;
        v.SetPropertyTaxRate(2.2);
        TLeasingItem *a = v.Add({.Cost = 1000, .Method = cmCreditSum, .Credit = 400});
        v.Line(a, llPaymentsToPay)->SetValue(2, Cur(300));
        v.Line(a, llTaxRate)->SetValue(1, Cur(20));
        v.Evaluate();
        v.Project->SaveToFile(path);
    }
    {
        LeasingVariant w(path);
        TLeasingFamily *family = w.Leasing();
        ASSERT_EQ(family->GetCount(), 1);
        TLeasingItem *a = family->Agreement(0);
        EXPECT_EQ(a->GetCreditPayment(), cmCreditSum);
        EXPECT_EQ(a->GetCreditValue(), Cur(400));
        // The test does not evaluate the reopened variant, so 300 x 20 % = 60 must be there after
        // opening alone.
        EXPECT_EQ(w.L(a, llTaxValue, 2), Cur(60));
        EXPECT_EQ(w.L(a, llDepreciation, 3), Cur(250));
        // The family's total row must list the agreement again after opening, without a call to
        // LeasingListChanged here.
        EXPECT_EQ(family->RootTotalWithNDS()->GetCount(), 1);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Class names stand in the file as UTF-16, two bytes a character, so the search has to use the
    // same form.
    const auto utf16 = [](const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); };
    const qsizetype at = bytes.indexOf(utf16(u"TLeasingTaxRate"_s));
    ASSERT_GE(at, 0);
    // The name has 15 characters, hence 30 bytes. The replacement is equally long, so everything
    // after it keeps its place and the unknown class is the only damage.
    bytes.replace(at, 30, utf16(u"TLeasingTaxRatX"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    try {
        LeasingVariant broken(path);
        FAIL() << "opened";
    } catch (const Exception &e) {
        // Looks for the text inside the message, so anything the file reader puts around it does
        // not matter.
        EXPECT_TRUE(e.Message().contains(u"Не зарегистрирован класс \"TLeasingTaxRatX\""_s)) << e.Message().toStdString();
    }
}

// A plan kept in thousands whose agreement, like every agreement of files
// written so far, carries its currency code where the variant keeps the
// power of ten of its scale: the agreement's totals read in thousands.
TEST(LeasingStream, TheTotalsOfAnAgreementInTheVariantsMoneyReadAfterReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"thousands.var"_s);
    {
        TVariantRecipe recipe = LeasingRecipe();
        recipe.ScaleValue = 1000;
        LeasingVariant v(recipe);
        TLeasingItem *a = v.Add({.Cost = 1200000, .Scale = 1000});
        // The case depends on this: the scale field holds the currency code and not a power of
        // ten. If the fixture filled it differently, the rest would test something else.
        ASSERT_EQ(a->GetScaleID(), v.Project->GetCurrencyCode());
        for (int p = 1; p <= 4; ++p) {
            v.Line(a, llPaymentsToPay)->SetValue(p, Cur(300000));
            v.Line(a, llPayValue)->SetValue(p, Cur(60000));
        }
        v.Evaluate();
        v.Project->SaveToFile(path);
    }
    LeasingVariant w(path);
    ASSERT_EQ(w.Leasing()->GetCount(), 1);
    TLeasingItem *a = w.Leasing()->Agreement(0);
    for (int p = 1; p <= 4; ++p) {
        // (300 000 + 60 000) in thousands, one quarter per period, and their running sum.
        EXPECT_EQ(w.L(a, llTotalWithNDS, p), Cur((300000.0 + 60000) / 1000)) << p;
        EXPECT_EQ(w.L(a, llGrandTotal, p), Cur((300000.0 + 60000) / 1000 * p)) << p;
    }
}

// The totals of an agreement entered in thousands read in the scale the
// variant is shown in: in units, in millions, and, for an agreement entered
// in units, in the variant's thousands.
TEST(LeasingItems, TheTotalsOfAnAgreementReadInTheScaleTheVariantIsShownIn)
{
    struct Case {
        // VariantScale is the scale the plan is kept in, AgreementScale the one the agreement is
        // entered in, and Shown the one set for viewing; the last is applied after the evaluation.
        double VariantScale, AgreementScale, Shown;
    };
    for (const Case &c : {Case{1000, 1000, 1}, Case{1000, 1000, 1000000}, Case{1000, 1, 1000}, Case{1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.AgreementScale) + " shown in " + std::to_string(c.Shown));
        TVariantRecipe recipe = LeasingRecipe();
        recipe.ScaleValue = c.VariantScale;
        LeasingVariant v(recipe);
        // The cost is given in the agreement's scale, 1200 for an agreement in thousands, while
        // the payments below are entered in units in every case.
        TLeasingItem *a = v.Add({.Cost = 1200000 / c.AgreementScale, .Scale = c.AgreementScale});
        for (int p = 1; p <= 4; ++p) {
            v.Line(a, llPaymentsToPay)->SetValue(p, Cur(300000));
            v.Line(a, llPayValue)->SetValue(p, Cur(60000));
        }
        v.Evaluate();
        // Changed after the evaluation with no second one, so the totals must convert when they
        // are read. Shown in millions, 360000 reads as 0.36 and the fourth running total as 1.44.
        v.Project->SetLookUpScaleValue(c.Shown);
        for (int p = 1; p <= 4; ++p) {
            // 300 000 to pay and 60 000 of VAT a quarter, and their running sum.
            EXPECT_EQ(v.L(a, llTotalWithNDS, p), Cur(360000 / c.Shown)) << p;
            EXPECT_EQ(v.L(a, llGrandTotal, p), Cur(360000 / c.Shown * p)) << p;
        }
    }
}

// An agreement in thousands of dollars in a rouble plan, as its dialog makes
// it (the currency's code, the power of ten of the scale as its entry). The
// program installs no currency directory and converts no money: the family
// takes each dollar as a rouble into the leasing payments of the costs, and
// the agreement's totals read the same amounts, never 0 for want of a rate.
TEST(LeasingItems, TheTotalsOfAnAgreementInThousandsOfDollarsReadWhatReachesTheCosts)
{
    for (double shown : {1.0, 1000.0}) {
        SCOPED_TRACE("shown in " + std::to_string(shown));
        LeasingVariant v;
        // Built by hand instead of with Add(), which would put the variant's currency code into
        // both the currency and the scale field. Both are replaced before CreateParam takes the
        // record.
        TLeasingItemCreateStruct record = v.Record({.Cost = 1200000, .Scale = 1000});
        record.ItemCurrencyID = 840;
        record.ItemScaleID = 3;
        auto *a = new TLeasingItem(v.Leasing());
        a->CreateParam(&record);
        a->Init(nullptr);
        // The same closing step as in Add(): it marks all lines for evaluation.
        a->GetInfo(TInfoDst(), 709, 0, 0);
        for (int p = 1; p <= 4; ++p) {
            // 300 thousand dollars to pay a quarter and 60 thousand of VAT, as the window stores them.
            v.Line(a, llPaymentsToPay)->SetValue(p, Cur(300000));
            v.Line(a, llPayValue)->SetValue(p, Cur(60000));
        }
        v.Evaluate();
        v.Project->SetLookUpScaleValue(shown);
        for (int p = 1; p <= 4; ++p) {
            Currency expense;
            v.Expense->GetData(expense, p, 0);
            // The expense row takes the payments without their VAT and does not follow the scale
            // shown: it is 300000 in both passes, while the totals are divided by it.
            EXPECT_EQ(expense, Cur(300000)) << p;
            EXPECT_EQ(v.L(a, llTotalWithNDS, p), Cur(360000 / shown)) << p;
            EXPECT_EQ(v.L(a, llGrandTotal, p), Cur(360000 / shown * p)) << p;
            // The family's totals read the same.
            EXPECT_EQ(v.Value(38, 0, 2, p), Cur(360000 / shown)) << p;
        }
    }
}

// ---- copies by date ----------------------------------------------------------------------------------

TEST(LeasingCopies, AnAgreementRebuiltWithALaterEndKeepsTheEnteredValuesByDate)
{
    LeasingVariant v;
    TLeasingItem *old = v.Add({.Group = 1, .Begin = 1, .End = 2});
    v.Line(old, llPaymentsToPay)->SetValue(1, Cur(70));
    v.Line(old, llPaymentsToPay)->SetValue(2, Cur(80));
    v.Line(old, llTaxRate)->SetValue(1, Cur(18));
    auto *renewed = new TLeasingItem(v.Leasing());
    TLeasingItemCreateStruct record = v.Record({.Group = 1, .Begin = 2, .End = 4});
    renewed->CreateParam(&record);
    // Passing the old agreement makes Init take over its entries; elsewhere it gets nullptr and
    // starts empty.
    renewed->Init(old);
    // Only period 2 belongs to both agreements. The 70 lies before the new start and is dropped,
    // the 80 stays in its period, and period 3 has nothing to inherit.
    EXPECT_EQ(v.L(renewed, llPaymentsToPay, 1), Cur(0));
    EXPECT_EQ(v.L(renewed, llPaymentsToPay, 2), Cur(80));
    EXPECT_EQ(v.L(renewed, llPaymentsToPay, 3), Cur(0));
    // The 18 was entered in period 1 and nothing has been evaluated, so it was not carried on to
    // period 2 and there is nothing to copy there.
    EXPECT_EQ(v.L(renewed, llTaxRate, 2), Cur(0));
}

TEST(LeasingCopies, ACopyIntoAShorterVariantCutsTheEndAndLeavesOutLaterAgreements)
{
    LeasingVariant v;
    TLeasingItem *early = v.Add({.Group = 1, .Begin = 1, .End = 4});
    v.Line(early, llPaymentsToPay)->SetValue(2, Cur(55));
    v.Add({.Group = 2, .Begin = 4, .End = 4});
    TVariantRecipe shorter = LeasingRecipe();
    // Leaves two quarters. The first agreement is cut from four periods to two, and the second,
    // which starts in the fourth, has no place in the copy.
    shorter.To = EncodeDate(2012, 7, 1);
    LeasingVariant w(shorter);
    v.Leasing()->CloneItems(w.Leasing());
    ASSERT_EQ(w.Leasing()->GetCount(), 1);
    TLeasingItem *copy = w.Leasing()->Agreement(0);
    EXPECT_EQ(copy->GetEndDate(), w.Project->GetDate(2));
    EXPECT_EQ(w.L(copy, llPaymentsToPay, 2), Cur(55));
    // Shortening the agreement removes periods, not lines.
    EXPECT_EQ(copy->LineCount(), early->LineCount());
    // The source keeps both agreements.
    EXPECT_EQ(v.Leasing()->GetCount(), 2);
}

} // namespace
