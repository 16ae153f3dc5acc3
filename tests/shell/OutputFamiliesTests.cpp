// The calculated statements and ratios of variants made from the shipped
// templates: which catalogue groups each output family holds by kind of
// variant, the shares lines, and the ratios of a filled fact variant.
#include "ShippedTemplateFixtures.h"

#include "statements/FinMonoStatements.h"
#include "statements/FinOutItems.h"

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using LineKeys = std::vector<std::pair<int, int>>;

// The (group, ident) of the lines of the groups of a catalogue, group by
// group in the order given, each group's lines in the catalogue's order.
LineKeys CatalogueLines(TProjectManager &Manager, qint16 Catalogue, const std::vector<int> &Groups)
{
    LineKeys keys;
    auto *family = dynamic_cast<TFamily *>(Manager.SearchObject(Catalogue, 0, 0));
    for (int group : Groups)
        for (int k = 0; family && k < family->GetCount(); ++k)
            if (auto *line = dynamic_cast<TKvorItem *>(family->GetItems(k)); line && line->GetGroupNo() == group)
                keys.emplace_back(line->GetGroupNo(), line->GetIdentNo());
    return keys;
}

LineKeys FamilyLines(TFamily *Family)
{
    LineKeys keys;
    for (int k = 0; Family && k < Family->GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(Family->GetItems(k)))
            keys.emplace_back(line->GetGroupNo(), line->GetIdentNo());
    return keys;
}

// The groups each output family takes, by kind of variant, in the order the
// family creates them.
struct OutputGroups {
    qint16 Family;
    std::vector<int> Fact, Small, Plan;  // Small: the small-enterprise forms (ptFactMP)
};

const OutputGroups kOutputGroups[] = {
    {122, {17, 18}, {}, {17, 18}},
    {123, {30, 31, 42}, {112, 113}, {30, 31}},
    {151, {50, 51}, {50, 51}, {50, 51}},
    {124,
     {21, 22, 23, 24, 25, 26, 27, 28, 57, 47, 48, 49, 32, 33, 34, 35, 36, 37, 58, 39, 53},
     {114, 115, 116},
     {21, 22, 23, 24, 25, 26, 27, 33, 34}},
};

class OutputFamiliesOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

TEST_P(OutputFamiliesOfEveryTemplate, HoldTheLinesOfTheirGroups)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr);
    const qint16 catalogue = k.IsFact ? kFinOutFactCatalogueNo : kFinOutPlanCatalogueNo;
    for (const OutputGroups &o : kOutputGroups) {
        SCOPED_TRACE(o.Family);
        std::vector<int> groups = !k.IsFact ? o.Plan : k.Type == ptFactMP ? o.Small : o.Fact;
        if (k.Kind == etSIMPLE && o.Family == 124)
            groups = {55, 56};  // the simplified accounts have ratios of their own
        const LineKeys expected = CatalogueLines(Manager, o.Family == 123 && k.Type == ptFactMP ? kFinOutFactCatalogueNo : catalogue, groups);
        EXPECT_EQ(FamilyLines(v->GetFamilies(o.Family)), expected);
        EXPECT_EQ(expected.empty(), groups.empty());
    }
    // Every ratio of the empty variant evaluates without an error.
    v->RecalcProject(-1, 0, v->GetRange());
    for (const auto &[group, ident] : FamilyLines(v->GetFamilies(124))) {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->GetFamilies(124)->FindItemWord(qint16(group), qint16(ident)));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(std::isfinite(line->GetPeriodData(0, 1, v->GetRange(), nullptr).ToDouble())) << group << "_" << ident;
        EXPECT_EQ(line->ErrCount(), 0) << group << "_" << ident;
    }
    EXPECT_EQ(Messages.Count(), 0);
    // The agricultural balance exists in agricultural variants only.
    TFamily *agro = v->GetFamilies(121);
    EXPECT_EQ(agro != nullptr, k.Kind == etAGRO);
    if (agro)
        EXPECT_EQ(FamilyLines(agro), CatalogueLines(Manager, catalogue, {14}));
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, OutputFamiliesOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);

TEST_F(ShippedTemplates, TheSharesFamilyHoldsTheSharesLines)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
    ASSERT_NE(v, nullptr);
    TFamily *shares = v->GetFamilies(107);
    ASSERT_NE(shares, nullptr);
    const LineKeys expected = {{5, 100}, {5, 200}, {5, 300}, {5, 400}, {5, 500}, {5, 600}, {5, 700}, {5, 800}};
    EXPECT_EQ(FamilyLines(shares), expected);
    const int r = v->IndexOfDate(EncodeDate(2013, 1, 1));
    auto *count = dynamic_cast<TFinLocalInpItem *>(shares->FindItemWord(5, 100));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->XGet_Name(r), u"Количество размещенных обыкновенных акций, шт."_s);
    EXPECT_TRUE(count->XGetFlags(r).Contains(ffNotMoney));
}

class FilledFactVariant : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
        ASSERT_NE(v, nullptr);
        r = v->IndexOfDate(EncodeDate(2013, 1, 1));
        ASSERT_TRUE(r > 4 && r <= v->GetRange());
    }
    // Amounts in thousands at the year end and at the year begin, which is
    // also the end of the previous year.
    void Set(qint16 Family, qint16 Group, qint16 Ident, double End, double Begin = 0)
    {
        TFinLocalInpItem *line = InputLine(v, Family, Group, Ident);
        SetThousands(line, r, 0, End);
        SetThousands(line, r, 1, Begin);
        if (Family == 104)
            SetThousands(line, r - 4, 0, Begin);
    }
    void Fill()
    {
        // Assets: fixed assets 500, inventories 150, receivables 100, cash 50 (800);
        // liabilities: capital 300, retained profit 100, long-term loans 100,
        // short-term loans 100, payables 200 (800). A year earlier 700 each.
        Set(104, 0, 1220, 500, 380);
        Set(104, 0, 2100, 150, 120);
        Set(104, 0, 2390, 100, 150);
        Set(104, 0, 2600, 50, 50);
        Set(104, 0, 4100, 300, 300);
        Set(104, 0, 4700, 100, 50);
        Set(104, 0, 5100, 100, 100);
        Set(104, 0, 6100, 100, 100);
        Set(104, 0, 6200, 200, 150);
        // The year: revenue 1000, cost 600, selling 100, administrative 100,
        // profit from sales 200, before tax 200, net 160.
        Set(105, 1, 100, 1000);
        Set(105, 1, 200, 600);
        Set(105, 1, 290, 400);
        Set(105, 1, 300, 100);
        Set(105, 1, 400, 100);
        Set(105, 1, 500, 200);
        Set(105, 1, 1400, 200);
        Set(105, 1, 1500, 40);
        Set(105, 1, 1900, 160);
        Set(105, 1, 2080, 160);
        v->RecalcProject(-1, 0, v->GetRange());
    }
    // A ratio over the year that ends at r.
    double Ratio(qint16 Group, qint16 Ident)
    {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->GetFamilies(124)->FindItemWord(Group, Ident));
        EXPECT_NE(line, nullptr) << Group << "_" << Ident;
        return line ? line->GetPeriodData(0, r - 4, r, nullptr).ToDouble() : std::nan("");
    }
    std::vector<std::pair<int, int>> Ratios() { return FamilyLines(v->GetFamilies(124)); }

    TProject *v = nullptr;
    int r = 0;
};

TEST_F(FilledFactVariant, EveryRatioIsFiniteAndTheStandardOnesHaveTheirValues)
{
    Fill();
    ASSERT_FALSE(Ratios().empty());
    for (const auto &[group, ident] : Ratios()) {
        const double value = Ratio(qint16(group), qint16(ident));
        EXPECT_TRUE(std::isfinite(value) && std::abs(value) < 1e6) << group << "_" << ident << " = " << value;
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->GetFamilies(124)->FindItemWord(qint16(group), qint16(ident)));
        EXPECT_EQ(line->ErrCount(), 0) << group << "_" << ident;
    }
    EXPECT_EQ(Messages.Count(), 0) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");

    const struct {
        qint16 Group, Ident;
        double Value;
    } expected[] = {
        {21, 100, 1.0},      // current assets 300 / short-term liabilities 300
        {21, 200, 0.5},      // (300 - 150) / 300
        {21, 300, 0.1667},   // cash 50 / 300
        {22, 100, 0.5},      // equity 400 / 800
        {22, 200, 1.0},      // (100 + 300) / 400
        {22, 300, -0.3333},  // (400 - 500) / 300
        {24, 100, 20.0},     // profit from sales 200 / revenue 1000, in percent
        {24, 200, 16.0},     // net profit 160 / 1000
        {24, 300, 21.3333},  // 160 / ((800 + 700) / 2)
        {23, 100, 1.3333},   // revenue 1000 / average assets 750
        {25, 200, 3.2258},   // revenue 1000 / average current assets (300 + 320) / 2
        {25, 500, 5.25},     // receivables 11.25 + inventories 20.25 - payables 26.25 days
        {26, 300, 40.0},     // gross profit 400 / revenue 1000, in percent
        {27, 100, 0.0},      // no interest payable: a zero divisor gives 0
        {27, 200, 0.5},      // receivables 100 / payables 200
        {28, 300, -250000},  // own working capital -100 less inventories 150, in roubles
        {32, 200, -50000},   // 400 + 100 + 100 - 500 - 150
        {47, 100, 2.85},     // 3.3 x 200/800 + 1.4 x (400 - 300)/800 + 0.6 x 400/400 + 1000/800
        {48, 100, 0.2},      // long-term loans 100 / (equity 400 + 100)
        {49, 100, 80.0},     // costs 800 / revenue 1000
        {53, 100, 26.6667},  // profit before tax 200 / average assets 750
        {57, 1000, 21.33},   // 0.2133 a year, in percent
        {57, 5000, 15.0},    // payables 26.25 days - receivables 11.25 days
    };
    for (const auto &e : expected)
        EXPECT_NEAR(Ratio(e.Group, e.Ident), e.Value, 0.0001) << e.Group << "_" << e.Ident;
    // The six ratios scored: cash 0.1667 (4 points), quick 0.5 (3), current
    // 1.0 (1.5), own working capital -0.33 (3), equity 0.5 (9.4), own working
    // capital to inventories -0.67 (1); 21.9 points are the fourth class.
    EXPECT_NEAR(Ratio(35, 100), 21.9, 0.0001);
    EXPECT_EQ(Ratio(35, 200), 4);
    // The creditworthiness points and their classes: the return on assets is
    // above the loan rate (none here), the equity share of 50 % scores 1, the
    // current ratio of 1.0 scores 3, both periods of turnover score 5.
    const struct {
        qint16 Ident;
        double Points, Class;
    } scored[] = {{1000, 5, 1}, {2000, 1, 3}, {3000, 3, 2}, {4000, 5, 1}, {5000, 5, 1}};
    for (const auto &e : scored) {
        EXPECT_EQ(Ratio(58, e.Ident), e.Points) << e.Ident;
        EXPECT_EQ(Ratio(58, qint16(e.Ident + 100)), e.Class) << e.Ident;
    }
    EXPECT_EQ(Ratio(58, 6000), 19);
}

TEST_F(FilledFactVariant, AnEmptyVariantHasEveryRatioZero)
{
    v->RecalcProject(-1, 0, v->GetRange());
    // Without a loan rate a return on assets of 0 still reaches half the
    // rate (3 points, the second class); no other points, the lowest class.
    const std::map<std::pair<int, int>, double> scored = {{{58, 1000}, 3}, {{58, 1100}, 2}, {{58, 2100}, 4},
                                                          {{58, 3100}, 4}, {{58, 4100}, 4}, {{58, 5100}, 4},
                                                          {{58, 6000}, 3}};
    for (const auto &[group, ident] : Ratios()) {
        const auto it = scored.find({group, ident});
        EXPECT_EQ(Ratio(qint16(group), qint16(ident)), it == scored.end() ? 0.0 : it->second)
            << group << "_" << ident;
    }
    EXPECT_EQ(Messages.Count(), 0);
}

// The simplified accounts: the share of their income and expenses (totals
// entered, as the tables start) and the ratios of their property and sources
// of financing.
TEST_F(ShippedTemplates, TheRatiosOfSimplifiedAccountsReadTheirOwnTables)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[0]));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetEntType(), etSIMPLE);
    const int r = v->IndexOfDate(EncodeDate(2013, 1, 1));
    ASSERT_TRUE(r > 4 && r <= v->GetRange());
    const struct {
        qint16 Family, Group, Ident;
        double Thousands;
    } entry[] = {{127, 6, 1000, 1000}, {127, 6, 2000, 600}, {127, 6, 3000, 400}, {128, 7, 1200, 500}, {128, 7, 2100, 300},
                 {128, 7, 4100, 640}, {128, 7, 6100, 160}};
    for (const auto &e : entry) {
        auto *line = dynamic_cast<TFinLocalInpMonoItem *>(v->GetFamilies(e.Family)->FindItemWord(e.Group, e.Ident));
        ASSERT_NE(line, nullptr) << e.Ident;
        line->SetFinData(r, 0, Currency::FromDouble(e.Thousands * 1000));
        line->SetModify();
    }
    v->RecalcProject(-1, 0, v->GetRange());
    const struct {
        qint16 Ident;
        double Value;
    } expected[] = {{100, 40.0}, {200, 60.0}, {300, 1.875}, {400, 0.8}};
    for (const auto &e : expected) {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->GetFamilies(124)->FindItemWord(56, e.Ident));
        ASSERT_NE(line, nullptr) << e.Ident;
        EXPECT_NEAR(line->GetPeriodData(0, r - 4, r, nullptr).ToDouble(), e.Value, 0.0001) << e.Ident;
        EXPECT_EQ(line->ErrCount(), 0) << e.Ident;
    }
    EXPECT_EQ(Messages.Count(), 0);
}

// The plan balance data: the lines the partner summaries and the use of
// profit write their forecasts into, each section's lines shared of its first.
TEST_F(ShippedTemplates, ThePlanBalanceDataHoldsTheForecastLines)
{
    for (const TemplateKind &k : kTemplateKinds) {
        if (k.IsFact)
            continue;
        SCOPED_TRACE(k.File);
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        ASSERT_NE(v, nullptr);
        TFamily *data = v->GetFamilies(110);
        ASSERT_NE(data, nullptr);
        const LineKeys lines = FamilyLines(data);
        EXPECT_EQ(lines, CatalogueLines(Manager, kFinOutPlanCatalogueNo, {6}));
        for (qint16 ident : {1000, 1310, 3200, 4220, 6050, 7300, 9000, 10100, 10200, 10300})
            EXPECT_NE(dynamic_cast<TFinPrognosItem *>(data->FindItemWord(6, ident)), nullptr) << ident;
        // Headings carry no values.
        for (qint16 ident : {1300, 3000, 4200, 5000, 8000})
            EXPECT_EQ(dynamic_cast<TFinPrognosItem *>(data->FindItemWord(6, ident)), nullptr) << ident;
        Manager.CloseAllProjects(true);
    }
}

TEST_F(ShippedTemplates, AForecastShareOfATradeVariantIsTakenOfItsSectionsTradeLine)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[12]));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetEntType(), etTRADE);
    TFamily *data = v->GetFamilies(110);
    auto *total = dynamic_cast<TFinPrognosItem *>(data->FindItemWord(6, 1050));
    auto *atOnce = dynamic_cast<TFinPrognosItem *>(data->FindItemWord(6, 1150));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(atOnce->SumItem(), total);
    total->SetData(Currency::FromDouble(200), 2, 0);
    atOnce->SetData(Currency::FromDouble(50000), 2, 1);
    Currency value;
    atOnce->GetData(value, 2, 0);
    EXPECT_EQ(value, Currency::FromDouble(100));
}

} // namespace

// A small enterprise's variant condenses its short forms into the calculated
// balance by sections and the income statement, figure for figure.
TEST_F(ShippedTemplates, ASmallEnterpriseVariantCondensesItsShortFormsByValue)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[1]));
    ASSERT_NE(v, nullptr);
    const int r = v->IndexOfDate(EncodeDate(2013, 1, 1));
    ASSERT_TRUE(r > 4 && r <= v->GetRange());
    const auto set = [&](qint16 Family, qint16 Group, qint16 Ident, double Thousands) {
        SetThousands(InputLine(v, Family, Group, Ident), r, 0, Thousands);
    };
    // Assets 500 + 40 + 150 + 60 + 50 = 800; capital 300, long-term 100 + 20,
    // short-term 80 + 250 + 50: 800.
    for (const auto &[ident, value] : std::initializer_list<std::pair<qint16, double>>{
             {1220, 500}, {1100, 40}, {2100, 150}, {2600, 60}, {2390, 50},
             {4100, 300}, {5100, 100}, {5200, 20}, {6100, 80}, {6200, 250}, {6600, 50}})
        set(104, 103, ident, value);
    // Revenue 1000, expenses 700, interest 30, other income 20 and expenses 40: 250 before tax, 200 net.
    for (const auto &[ident, value] : std::initializer_list<std::pair<qint16, double>>{
             {100, 1000}, {200, 700}, {700, 30}, {900, 20}, {1000, 40}, {1500, 50}})
        set(105, 104, ident, value);
    v->RecalcProject(-1, 0, v->GetRange());

    const auto value = [&](qint16 Family, qint16 Group, qint16 Ident, int From) {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->GetFamilies(Family)->FindItemWord(Group, Ident));
        EXPECT_NE(line, nullptr) << Family << ";" << Group << "_" << Ident;
        return line ? line->GetPeriodData(0, From, r, nullptr).ToDouble() / 1000 : std::nan("");
    };
    const std::pair<qint16, double> balance[] = {{1900, 500 + 40}, {2800, 150 + 60 + 50}, {2960, 800},
                                                 {4870, 300},       {5900, 100 + 20},     {6800, 80 + 250 + 50},
                                                 {7000, 800}};
    for (const auto &[ident, expected] : balance)
        EXPECT_DOUBLE_EQ(value(108, 110, ident, r - 1), expected) << ident;
    const std::pair<qint16, double> income[] = {
        {100, 1000}, {200, 700}, {1400, 1000 + 20 - 700 - 30 - 40}, {1900, 1000 + 20 - 700 - 30 - 40 - 50}};
    for (const auto &[ident, expected] : income)
        EXPECT_DOUBLE_EQ(value(109, 111, ident, r - 4), expected) << ident;
}
