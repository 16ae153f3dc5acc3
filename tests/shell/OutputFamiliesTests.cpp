// The calculated statements and ratios of variants made from the shipped
// templates: which catalogue groups each output family holds by kind of
// variant, the shares lines, and the ratios of a filled fact variant.
#include "ShippedTemplateFixtures.h"

#include "statements/FinOutItems.h"

#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using LineKeys = std::vector<std::pair<int, int>>;

// The (group, ident) of the lines of the groups of a catalogue, in its order.
LineKeys CatalogueLines(TProjectManager &Manager, qint16 Catalogue, const std::set<int> &Groups)
{
    LineKeys keys;
    auto *family = dynamic_cast<TFamily *>(Manager.SearchObject(Catalogue, 0, 0));
    for (int k = 0; family && k < family->GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(family->GetItems(k)); line && Groups.count(line->GetGroupNo()))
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

// The groups each output family takes, by kind of variant.
struct OutputGroups {
    qint16 Family;
    std::set<int> Fact, Small, Plan;  // Small: the small-enterprise forms (ptFactMP)
};

const OutputGroups kOutputGroups[] = {
    {122, {17, 18}, {}, {17, 18}},
    {123, {30, 31, 42}, {112, 113}, {30, 31}},
    {151, {50, 51}, {50, 51}, {50, 51}},
    {124, {21, 22, 23, 24, 35}, {}, {21, 22, 24}},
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
        std::set<int> groups = !k.IsFact ? o.Plan : k.Type == ptFactMP ? o.Small : o.Fact;
        if (k.Kind == etSIMPLE && o.Family == 124)
            groups.clear();  // the simplified accounts have ratios of their own
        const LineKeys expected = CatalogueLines(Manager, o.Family == 123 && k.Type == ptFactMP ? kFinOutFactCatalogueNo : catalogue, groups);
        EXPECT_EQ(FamilyLines(v->GetFamilies(o.Family)), expected);
        EXPECT_EQ(expected.empty(), groups.empty());
    }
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
    };
    for (const auto &e : expected)
        EXPECT_NEAR(Ratio(e.Group, e.Ident), e.Value, 0.0001) << e.Group << "_" << e.Ident;
    // The six ratios scored: cash 0.1667 (4 points), quick 0.5 (3), current
    // 1.0 (1.5), own working capital -0.33 (3), equity 0.5 (9.4), own working
    // capital to inventories -0.67 (1); 21.9 points are the fourth class.
    EXPECT_NEAR(Ratio(35, 100), 21.9, 0.0001);
    EXPECT_EQ(Ratio(35, 200), 4);
}

TEST_F(FilledFactVariant, AnEmptyVariantHasEveryRatioZero)
{
    v->RecalcProject(-1, 0, v->GetRange());
    for (const auto &[group, ident] : Ratios())
        EXPECT_EQ(Ratio(qint16(group), qint16(ident)), 0.0) << group << "_" << ident;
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
