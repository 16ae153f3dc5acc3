// Fact variants made from the shipped templates in the editions of the
// statutory forms before 2004: the lines each edition shows, a balanced
// entry, and the conversions of old layouts to the forms of 2000, 2004 and
// 2011.
#include "ShippedTemplateFixtures.h"

#include "common/PublishedForms.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinReportFamilies.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace PublishedForms;

namespace {

class StatementEditions : public ShippedTemplates
{
protected:
    // A quarterly fact variant of the template over [From, To).
    TProject *Variant(const TemplateKind &Kind, TDateTime From, TDateTime To)
    {
        TProjectCreateStruct record = NewVariantRecord(Kind);
        record.PrjFromTime = From;
        record.PrjToTime = To;
        TProject *v = CreateProjectFromTemplate(&Manager, record);
        EXPECT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        return v;
    }
    static int Period(TProject *V, int Year, int Month, int Day)
    {
        const int r = V->IndexOfDate(EncodeDate(Year, Month, Day));
        EXPECT_TRUE(r > 0 && r <= V->GetRange()) << Year;
        return r;
    }
    // The line that bears a code at a period.
    static TFinLocalInpItem *ByCode(TFamily *Family, int R, int Code)
    {
        for (int k = 0; k < Family->GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalInpItem *>(Family->GetItems(k));
                line && !line->XGet_Name(R).isEmpty() && line->XGetCode(R) == Code)
                return line;
        return nullptr;
    }
    static void Set(TFinLocalInpItem *Line, int R, double Thousands) { SetThousands(Line, R, 0, Thousands); }
    static double Value(TFinLocalInpItem *Line, int R)
    {
        return Line ? Line->GetFinData(R, 0).ToDouble() / 1000 : -1.0;
    }
    static void Evaluate(TProject *V) { V->RecalcProject(-1, 0, V->GetRange()); }
    static int Count(const TErrorList *List, int R)
    {
        int n = 0;
        for (int k = 0; List && k < List->Count(); ++k)
            n += List->GetDateIndices(k) == R;
        return n;
    }
};

// The year-end balance and income statement of a year in each edition.
struct EditionCase {
    const char *Name;
    int Year;  // the balance is dated 1 January of the next year
    const std::vector<int> *Balance;
    const std::vector<int> *Income;
    int FixedAssets, Capital, Revenue, Cost, GrossProfit;  // codes; 0: not on the form
    // The results a new variant of the edition enters rather than calculates.
    std::vector<int> EnteredResults;
};

const EditionCase kEditions[] = {
    {"Edition1996", 1996, &kBalance1996, &kIncome1996, 120, 410, 10, 20, 0, {}},
    {"Edition1997", 1998, &kBalance1996, &kIncome1996, 120, 410, 10, 20, 0, {}},
    {"Edition2000", 2001, &kBalance2000, &kIncome2000, 120, 410, 10, 20, 29, {}},
    {"Edition2004", 2005, &kBalance2004, &kIncome2004, 120, 410, 10, 20, 29, {50, 140, 190}},
    {"Edition2012", 2012, &kBalance2012, &kIncome2011, 1150, 1310, 2110, 2120, 2100, {2200, 2300, 2400, 2500}},
};

struct TemplateEdition {
    TemplateKind Kind;
    EditionCase Edition;
};

std::vector<TemplateEdition> FactTemplatesByEdition()
{
    std::vector<TemplateEdition> cases;
    for (const TemplateKind &k : kTemplateKinds)
        if (k.IsFact && k.Type == ptFact && k.Kind != etSIMPLE)
            for (const EditionCase &e : kEditions)
                cases.push_back({k, e});
    return cases;
}

class EveryFactTemplateInEveryEdition : public StatementEditions,
                                        public ::testing::WithParamInterface<TemplateEdition>
{
};

TEST_P(EveryFactTemplateInEveryEdition, ListsTheFormsLinesAndBalancesABalancedEntry)
{
    const auto &[kind, edition] = GetParam();
    TProject *v = Variant(kind, EncodeDate(edition.Year, 1, 1), EncodeDate(edition.Year + 1, 1, 1));
    ASSERT_NE(v, nullptr);
    const int r = Period(v, edition.Year + 1, 1, 1);
    TFamily *balance = v->GetFamilies(104);
    TFamily *report = v->GetFamilies(105);
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(FormCodes(balance, r), *edition.Balance);
    EXPECT_EQ(FormCodes(report, r), *edition.Income);

    Set(ByCode(balance, r, edition.FixedAssets), r, 100);
    Set(ByCode(balance, r, edition.Capital), r, 100);
    Set(ByCode(report, r, edition.Revenue), r, 1000);
    Set(ByCode(report, r, edition.Cost), r, 600);
    if (edition.GrossProfit)
        Set(ByCode(report, r, edition.GrossProfit), r, 400);
    for (int code : edition.EnteredResults)
        Set(ByCode(report, r, code), r, 400);
    Evaluate(v);
    EXPECT_EQ(Count(balance->ErrorList(), r), 0);
    EXPECT_EQ(Count(balance->WarningList(), r), 0);
    EXPECT_EQ(Count(report->WarningList(), r), 0);
    // The profit before tax follows the entry, calculated or entered.
    EXPECT_EQ(Value(ByCode(report, r, edition.Revenue == 10 ? 140 : 2300), r), 400);

    // The totals of the edition compare assets with liabilities.
    Set(ByCode(balance, r, edition.Capital), r, 150);
    Evaluate(v);
    const auto unbalanced = ProblemsAt(balance->ErrorList(), r, 12153);
    ASSERT_EQ(unbalanced.size(), 1u);
    EXPECT_TRUE(unbalanced[0].second.contains(u"Пассив больше актива на 50"_s)) << qPrintable(unbalanced[0].second);
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, EveryFactTemplateInEveryEdition,
                         ::testing::ValuesIn(FactTemplatesByEdition()), [](const auto &Info) {
                             std::string name = Info.param.Kind.File;
                             name = name.substr(0, name.find('.'));
                             return name + "_" + Info.param.Edition.Name;
                         });

// An amount on the line of a code of the form.
struct CodeValue {
    int Code;
    double Thousands;
};
// Where a line of the older form lands on the newer one, with its amount.
struct LineMove {
    int From, To;
    double Thousands;
};

class ConvertedBalance : public StatementEditions
{
protected:
    // Enters the amounts by the codes of period Q, checks that they balance
    // without a finding, and writes the same lines at period R, as a file of
    // an older program holds them there.
    void EnterAt(TProject *V, int Q, int R, const std::vector<CodeValue> &Entry, TFamily *Family)
    {
        for (const CodeValue &c : Entry) {
            TFinLocalInpItem *line = ByCode(Family, Q, c.Code);
            ASSERT_NE(line, nullptr) << c.Code;
            Set(line, Q, c.Thousands);
            Set(line, R, c.Thousands);
        }
        Evaluate(V);
    }
    // A quarterly fact variant from 2001 to 2004, whose periods dated 1 July
    // 2001 and 1 January 2004 take the forms of 2000 and of 2004.
    void OpenQuarterly2001To2004()
    {
        V2001 = Variant(kTemplateKinds[6], EncodeDate(2001, 1, 1), EncodeDate(2004, 1, 1));
        ASSERT_NE(V2001, nullptr);
        Balance2001 = dynamic_cast<TFinBalanceInputFamily *>(V2001->GetFamilies(104));
        ASSERT_NE(Balance2001, nullptr);
    }
    void ExpectMoved(TFamily *Family, int R, const std::vector<LineMove> &Moves)
    {
        for (const LineMove &m : Moves) {
            TFinLocalInpItem *line = ByCode(Family, R, m.To);
            ASSERT_NE(line, nullptr) << m.To;
            EXPECT_EQ(Value(line, R), m.Thousands) << m.From << " -> " << m.To;
        }
    }

    TProject *V2001 = nullptr;
    TFinBalanceInputFamily *Balance2001 = nullptr;
};

// A balance of the 2000 form: every total of the form, the detail lines of
// the entered parents summing up to them, a loss of the year.
const std::vector<CodeValue> kEntry2000 = {
    {110, 5},  {120, 100}, {130, 10}, {135, 3},  {140, 20}, {141, 20}, {150, 2},  {210, 50}, {211, 20},
    {213, 10}, {214, 15},  {216, 5},  {220, 4},  {230, 6},  {231, 6},  {240, 30}, {241, 25}, {246, 5},
    {250, 8},  {251, 8},   {260, 12}, {410, 100}, {420, 20}, {430, 5},  {431, 5},  {475, 10}, {510, 40},
    {511, 40}, {520, 5},   {610, 30}, {611, 30}, {620, 50}, {621, 20}, {624, 10}, {625, 5},  {626, 10},
    {628, 5},  {630, 2},   {640, 3},  {650, 5}};

// The lines of the 2000 form and those of the 2004 form they continue on.
const std::vector<LineMove> kMoves2000To2004 = {
    {110, 110, 5},   {120, 120, 100}, {130, 130, 10}, {135, 135, 3},   {140, 140, 20},  {150, 150, 2},
    {190, 190, 140}, {210, 210, 50},  {211, 211, 20}, {213, 213, 10},  {214, 214, 15},  {216, 216, 5},
    {220, 220, 4},   {230, 230, 6},   {231, 231, 6},  {240, 240, 30},  {241, 241, 25},  {250, 250, 8},
    {260, 260, 12},  {290, 290, 110}, {300, 300, 250}, {410, 410, 100}, {420, 420, 20}, {430, 430, 5},
    {431, 431, 5},   {475, 470, -10}, {490, 490, 115}, {510, 510, 40},  {520, 520, 5},   {590, 590, 45},
    {610, 610, 30},  {620, 620, 50},  {621, 621, 20}, {624, 622, 10},  {625, 623, 5},   {626, 624, 10},
    {628, 625, 5},   {630, 630, 2},   {640, 640, 3},  {650, 650, 5},   {690, 690, 90},  {700, 700, 250}};

TEST_F(ConvertedBalance, AQuarterlyVariantOf2001TakesThe2000FormAndConvertsItTo2004LineByLine)
{
    ASSERT_NO_FATAL_FAILURE(OpenQuarterly2001To2004());
    TProject *v = V2001;
    TFinBalanceInputFamily *balance = Balance2001;
    const int q = Period(v, 2001, 7, 1);
    const int r = Period(v, 2004, 1, 1);
    EXPECT_EQ(FormCodes(balance, q), kBalance2000);
    EXPECT_EQ(FormCodes(balance, r), kBalance2004);

    EnterAt(v, q, r, kEntry2000, balance);
    EXPECT_EQ(Count(balance->ErrorList(), q), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
    EXPECT_EQ(Count(balance->WarningList(), q), 0);
    EXPECT_EQ(Value(ByCode(balance, q, 300), q), 250);
    EXPECT_EQ(Value(ByCode(balance, q, 700), q), 250);

    balance->ConvertToForm2004(r, v->GetRange());
    Evaluate(v);
    ExpectMoved(balance, r, kMoves2000To2004);
    EXPECT_EQ(Count(balance->ErrorList(), r), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
}

// The rows of the breakdown of particular profits and losses keep their
// lines from the 2000 form to the 2004 form, which renumbers them; the loss
// of each row follows its profit line on both.
TEST_F(ConvertedBalance, TheBreakdownRowsOfThe2000FormContinueOnThe2004Form)
{
    ASSERT_NO_FATAL_FAILURE(OpenQuarterly2001To2004());
    TProject *v = V2001;
    TFamily *report = v->GetFamilies(105);
    ASSERT_NE(report, nullptr);
    const int q = Period(v, 2001, 7, 1);
    const int r = Period(v, 2004, 1, 1);
    EXPECT_EQ(FormCodes(report, q), kIncome2000);
    EXPECT_EQ(FormCodes(report, r), kIncome2004);
    const std::vector<LineMove> moves = {{210, 230, 1}, {220, 240, 2}, {230, 250, 3},
                                         {240, 260, 4}, {250, 270, 5}, {260, 280, 6}};
    for (const LineMove &m : moves) {
        TFinLocalInpItem *profit = ByCode(report, q, m.From);
        ASSERT_NE(profit, nullptr) << m.From;
        TFinLocalInpItem *loss = InputLine(v, 105, 1, qint16(profit->GetIdentNo() + 1));
        ASSERT_NE(loss, nullptr) << m.From;
        for (int at : {q, r}) {
            Set(profit, at, m.Thousands);
            Set(loss, at, 10 * m.Thousands);
        }
    }
    Evaluate(v);
    ExpectMoved(report, r, moves);
    for (const LineMove &m : moves) {
        TFinLocalInpItem *profit = ByCode(report, r, m.To);
        ASSERT_NE(profit, nullptr) << m.To;
        EXPECT_EQ(Value(InputLine(v, 105, 1, qint16(profit->GetIdentNo() + 1)), r), 10 * m.Thousands) << m.To;
    }
}

// A file of an older program holds the 2000 form's social fund, retained
// profit and loss of past years at the 2004 dates too; the 2004 form has no
// such lines, so they stay in its extended view and in the capital total.
TEST_F(ConvertedBalance, TheCapitalLinesOfThe2000FormKeepTheir2004ValuesInTheExtendedView)
{
    ASSERT_NO_FATAL_FAILURE(OpenQuarterly2001To2004());
    TProject *v = V2001;
    TFinBalanceInputFamily *balance = Balance2001;
    const int q = Period(v, 2001, 7, 1);
    const int r = Period(v, 2004, 1, 1);
    EnterAt(v, q, r, {{120, 100}, {260, 25}, {410, 100}, {440, 10}, {460, 20}, {465, 5}}, balance);
    EXPECT_EQ(Count(balance->ErrorList(), q), 0) << qPrintable(balance->ErrorList()->GetStrings(0));

    balance->ConvertToForm2004(r, v->GetRange());
    Evaluate(v);
    for (const CodeValue &c : std::vector<CodeValue>{{440, 10}, {460, 20}, {465, 5}}) {
        TFinLocalInpItem *line = ByCode(balance, r, c.Code);
        ASSERT_NE(line, nullptr) << c.Code;
        EXPECT_EQ(Value(line, r), c.Thousands) << c.Code;
        EXPECT_TRUE(line->XGetFlags(r).Contains(ffNonSt2004Items)) << c.Code;
    }
    EXPECT_EQ(Value(ByCode(balance, r, 490), r), 125);
    EXPECT_EQ(Value(ByCode(balance, r, 700), r), 125);
    EXPECT_EQ(Count(balance->ErrorList(), r), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
}

// A balance of the 1996 form, with losses among the assets and the funds of
// the old capital section.
const std::vector<CodeValue> kEntry1996 = {
    {110, 5},  {120, 100}, {130, 10}, {140, 20}, {141, 20}, {150, 2},   {210, 60}, {211, 20}, {213, 10},
    {214, 15}, {215, 5},   {217, 5},  {218, 5},  {220, 4},  {230, 6},   {231, 6},  {240, 30}, {241, 25},
    {246, 5},  {250, 8},   {253, 8},  {260, 12}, {261, 2},  {262, 10},  {310, 3},  {320, 7},  {410, 100},
    {420, 20}, {430, 5},   {431, 5},  {440, 10}, {450, 4},  {460, 6},   {470, 8},  {480, 12}, {510, 40},
    {511, 40}, {520, 5},   {610, 30}, {611, 30}, {620, 15}, {621, 15},  {630, 2},  {640, 3},  {650, 3},
    {660, 2},  {670, 2}};

// The lines of the 1996 form and those of the 2000 form they move to: the
// losses become deductions from the capital, the small tools join the
// materials, the funds join the social fund.
const std::vector<LineMove> kMoves1996To2000 = {
    {110, 110, 5},   {120, 120, 100}, {130, 130, 10},  {140, 140, 20},  {150, 150, 2},  {190, 190, 137},
    {210, 210, 60},  {211, 211, 30},  {214, 213, 15},  {215, 214, 5},   {217, 216, 5},  {218, 217, 5},
    {220, 220, 4},   {230, 230, 6},   {240, 240, 30},  {250, 250, 8},   {260, 260, 12}, {290, 290, 120},
    {310, 465, 3},   {320, 475, 7},   {399, 300, 257}, {410, 410, 100}, {420, 420, 20}, {430, 430, 5},
    {440, 440, 17},  {460, 450, 6},   {470, 460, 8},   {480, 470, 12},  {490, 490, 158}, {510, 510, 40},
    {520, 520, 5},   {610, 610, 30},  {620, 620, 15},  {630, 630, 2},   {640, 640, 3},  {660, 650, 2},
    {670, 660, 2},   {690, 690, 54},  {699, 700, 257}};

TEST_F(ConvertedBalance, TheFormOf1996ConvertsToThatOf2000AndItsTotals)
{
    TProject *v = Variant(kTemplateKinds[6], EncodeDate(1999, 1, 1), EncodeDate(2000, 7, 1));
    ASSERT_NE(v, nullptr);
    auto *balance = dynamic_cast<TFinBalanceInputFamily *>(v->GetFamilies(104));
    auto *report = dynamic_cast<TFinReportInputFamily *>(v->GetFamilies(105));
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(report, nullptr);
    const int q = Period(v, 1999, 10, 1);
    const int r = Period(v, 2000, 4, 1);

    EnterAt(v, q, r, kEntry1996, balance);
    EXPECT_EQ(Count(balance->ErrorList(), q), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
    EXPECT_EQ(Value(ByCode(balance, q, 399), q), 267);
    EXPECT_EQ(Value(ByCode(balance, q, 699), q), 267);
    // The income statement of 1996 keeps its retained profit and the
    // amounts put aside; the 2000 form gives those lines other meanings.
    EnterAt(v, q, r, {{10, 1000}, {20, 600}, {150, 100}, {160, 50}, {210, 7}, {240, 3}}, report);
    EXPECT_EQ(Value(ByCode(report, q, 170), q), 250);
    // The loss of the breakdown row 240 stands on the line after its profit.
    TFinLocalInpItem *exchangeLoss = InputLine(v, 105, 1, qint16(ByCode(report, q, 240)->GetIdentNo() + 1));
    ASSERT_NE(exchangeLoss, nullptr);
    Set(exchangeLoss, q, 4);
    Set(exchangeLoss, r, 4);

    balance->ConvertToForm2000(r, v->GetRange());
    report->ConvertToForm2000(r, v->GetRange());
    Evaluate(v);
    ExpectMoved(balance, r, kMoves1996To2000);
    EXPECT_EQ(Count(balance->ErrorList(), r), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
    EXPECT_EQ(Value(ByCode(report, r, 10), r), 1000);
    EXPECT_EQ(Value(ByCode(report, r, 160), r), 0);
    EXPECT_EQ(Value(ByCode(report, r, 170), r), 0);
    EXPECT_EQ(Value(ByCode(report, r, 140), r), 400);
    // The breakdown rows mean the same on both forms.
    EXPECT_EQ(Value(ByCode(report, r, 210), r), 7);
    EXPECT_EQ(Value(ByCode(report, r, 240), r), 3);
    EXPECT_EQ(Value(exchangeLoss, r), 4);
}

// Files of the layouts before 2011 convert at the 2011 dates: the lines the
// conversion reads are in the catalogue.
TEST_F(ConvertedBalance, TheFormOf2004ConvertsToThatOf2011)
{
    TProject *v = Variant(kTemplateKinds[6], EncodeDate(2010, 1, 1), EncodeDate(2011, 7, 1));
    ASSERT_NE(v, nullptr);
    auto *balance = dynamic_cast<TFinBalanceInputFamily *>(v->GetFamilies(104));
    ASSERT_NE(balance, nullptr);
    const int q = Period(v, 2010, 10, 1);
    const int r = Period(v, 2011, 4, 1);
    EnterAt(v, q, r, {{120, 60}, {130, 10}, {230, 6}, {240, 30}, {410, 90}, {620, 10}, {630, 6}}, balance);
    EXPECT_EQ(Count(balance->ErrorList(), q), 0) << qPrintable(balance->ErrorList()->GetStrings(0));

    ASSERT_NO_THROW(balance->ConvertToForm2011(r, v->GetRange()));
    Evaluate(v);
    ExpectMoved(balance, r,
                {{120, 1130, 60}, {130, 1170, 10}, {0, 1230, 36}, {410, 1310, 90}, {620, 1520, 16}, {700, 1700, 106}});
    EXPECT_EQ(Count(balance->ErrorList(), r), 0) << qPrintable(balance->ErrorList()->GetStrings(0));
}

} // namespace

// With the depreciation imported (the default), the additional data line of
// the depreciation from the start of the year adds up the reported
// depreciation of the year's quarters and starts again with the next year
// (in the trade and service variants, whose expenses are not apportioned to
// the products sold).
TEST_F(StatementEditions, TheImportedDepreciationAddsUpTheReportedDepreciationWithinEachYear)
{
    for (const TemplateKind &kind : {kTemplateKinds[7], kTemplateKinds[8]}) {
        TProject *v = Variant(kind, EncodeDate(2012, 1, 1), EncodeDate(2014, 1, 1));
        ASSERT_NE(v, nullptr);
        auto *depreciation = dynamic_cast<TKvorItem *>(v->SearchObject(1, 4, 15));
        auto *imported = dynamic_cast<TFinLocalInpItem *>(v->SearchObject(106, 2, 8000));
        ASSERT_NE(depreciation, nullptr) << kind.File;
        ASSERT_NE(imported, nullptr) << kind.File;
        // Period 1 closes 2011, periods 2 to 5 are the quarters of 2012, period 6 opens 2013.
        ASSERT_EQ(v->GetDate(1), EncodeDate(2012, 1, 1));
        const double typed[] = {0, 30, 50, 0, 10, 20, 5};
        for (int i = 1; i <= 6; ++i)
            depreciation->SetSValue(i, Currency::FromDouble(typed[i]));
        Evaluate(v);
        const double expected[] = {0, 30, 50, 50 + 0, 50 + 0 + 10, 50 + 0 + 10 + 20, 5};
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(imported->GetFinData(i, 0), Currency::FromDouble(expected[i])) << kind.File << " " << i;
        EXPECT_TRUE(imported->XGetFlags(1).Contains(ffCalc)) << kind.File;
    }
}
