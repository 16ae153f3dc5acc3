// Plans of every kind filled section by section: evaluated, they are what a
// whole recalculation makes of them, also once saved and reopened; a figure
// typed into any section, as its window stores it, leaves the plan exactly as
// a whole recalculation would; typed back, the plan is what it was.
#include "ShippedTemplateFixtures.h"

#include "common/FilledPlans.h"
#include "common/VariantFingerprints.h"

#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

std::string FilledPlanName(const ::testing::TestParamInfo<FilledPlanKind> &Info)
{
    return FilledPlanKindName(Info.param);
}

class FilledPlanOfEveryKind : public ShippedTemplates, public ::testing::WithParamInterface<FilledPlanKind>
{
protected:
    FilledPlan Make()
    {
        TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(GetParam()));
        EXPECT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        FilledPlan plan = FillPlan(v);
        EXPECT_TRUE(plan.Missing.isEmpty()) << qPrintable(plan.Missing.join(u'\n'));
        return plan;
    }

    static QStringList WholeRecalcChanges(TProject *V)
    {
        const VariantFingerprint before = FingerprintOf(V);
        V->RecalcProject(-1, 0, V->GetRange());
        return Differences(before, FingerprintOf(V));
    }
};

// One figure typed into one section's window: the row, its field, the period
// and the figure; null rows are sections the kind of plan has not.
struct SectionEdit {
    const char *Section;
    std::function<TKvorItem *(FilledPlan &)> Row;
    int Period, Kind;
    double Value;
};

TKvorItem *LeasingPayments(FilledPlan &P)
{
    return P.Leasing ? P.Leasing->FindSubItem(llPaymentsToPay) : nullptr;
}

TKvorItem *PressSupplier(FilledPlan &P)
{
    auto *invest = P.Bought ? dynamic_cast<TNewInvestItem *>(P.Bought->InvestSt()) : nullptr;
    return invest && invest->Suppliers()->GetCount() > 0 ? dynamic_cast<TKvorItem *>(invest->Suppliers()->GetItems(0))
                                                         : nullptr;
}

TKvorItem *MaterialSupplier(FilledPlan &P)
{
    auto *material = dynamic_cast<TMatResourcesItem *>(P.Material);
    return material && material->SupplierCount() > 0 ? material->Supplier(0) : nullptr;
}

TKvorItem *Section(FilledPlan &P, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(P.V->SearchObject(Family, Group, Ident));
}

// The figure a sales window takes for the kind of plan: the quantity sold to
// the customer of a product, the goods sold, the hours of a service, the
// revenue of an other plan.
SectionEdit SalesEdit(TCalcType Kind)
{
    switch (Kind) {
    case etTRADE: return {"goods sold", [](FilledPlan &P) { return P.Sales; }, 3, 41, 33};
    case etSERVICE: return {"service hours bought by the customer", [](FilledPlan &P) { return P.Customer; }, 3, 1, 245};
    case etOTHER: return {"revenue", [](FilledPlan &P) { return P.Sales; }, 3, 0, 201000};
    default: return {"product sold to its customer", [](FilledPlan &P) { return P.Customer; }, 3, 1, 95};
    }
}

std::vector<SectionEdit> EditsOf(TCalcType Kind)
{
    std::vector<SectionEdit> edits = {
        SalesEdit(Kind),
        {"staff headcount", [](FilledPlan &P) { return P.Workers; }, 3, 1, 8},
        {"fixed pay", [](FilledPlan &P) { return P.AdminPay; }, 2, 0, 33000},
        {"wear rate of an existing asset", [](FilledPlan &P) -> TKvorItem * { return P.WornOut; }, 3, 2, 15},
        {"sale price of an asset", [](FilledPlan &P) -> TKvorItem * { return P.Sold; }, 4, 5, 3500},
        {"purchase of an asset", PressSupplier, 1, 10, 2600},
        {"loan received", [](FilledPlan &P) -> TKvorItem * { return P.Loan; }, 1, lsCreditObtain, 6000},
        {"leasing payment", LeasingPayments, 3, 0, 350},
        {"customer's terms", [](FilledPlan &P) { return P.CustomerTerms; }, 3, 33, 70},
        {"supplier's advance", [](FilledPlan &P) { return P.SupplierTerms; }, 2, 5, 900},
        {"profit tax rate", [](FilledPlan &P) { return P.ProfitTax; }, 2, 95, 0.24},
        {"salary's terms", [](FilledPlan &P) -> TKvorItem * { return P.SalaryTerms; }, 3, 79, 50},
        {"other income", [](FilledPlan &P) { return Section(P, 22, 16, 4); }, 2, 0, 900},
        {"other cash flows", [](FilledPlan &P) { return P.ShareIssue; }, 3, 0, 4000},
        {"use of profit", [](FilledPlan &P) { return P.Dividends; }, 5, 0, 700},
        {"opening debts", [](FilledPlan &P) { return Section(P, 32, 24, 210); }, 2, 0, 300},
    };
    if (Kind == etPRODUCTION || Kind == etAGRO)
        edits.push_back({"material bought", MaterialSupplier, 2, 5, 350});
    return edits;
}

} // namespace

// The plan is filled in every section it has, and what it computes from the
// figures is there: revenue, depreciation that stops once an asset is worn
// out. Saved and reopened, it holds every figure it held.
TEST_P(FilledPlanOfEveryKind, IsWhatAWholeRecalculationMakesOfItAlsoReopened)
{
    FilledPlan plan = Make();
    TProject *v = plan.V;
    ASSERT_NE(v, nullptr);
    ASSERT_NE(plan.Sales, nullptr);
    EXPECT_GT(plan.Sales->GetSValue(2).ToDouble(), 0.0);
    ASSERT_NE(plan.WornOut, nullptr);
    ASSERT_NE(plan.Leasing, nullptr);
    // 10 % of 6 000 a period on the 3 000 left: worn out in period 5.
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(plan.WornOut->GetDepreciationValue(t), t <= 5 ? Currency::FromInt(600) : Currency()) << t;
    EXPECT_EQ(WholeRecalcChanges(v), QStringList());
    // The fingerprint holds the rows kept outside their family's list: the
    // taxes' totals and bases (a plan that pays the agricultural tax has no
    // property tax, nor its base), the loans' totals, the leasing root, the
    // partners' total, the internal totals of the sales and cost sections,
    // and the lines of the leasing agreement.
    const VariantFingerprint rows = FingerprintOf(v);
    const bool trade = GetParam().Kind == etTRADE;
    const qint16 costs = qint16(GetExpensesFamilyNo(v->GetEntType()));
    const QString sales = trade ? u"35/1/2 "_s : u"20/1/10 "_s;
    for (const QString &key : {u"23/6/35 "_s, u"23/48/35 "_s, u"23/64/0 "_s, u"23/2048/0 "_s, u"23/0/9 "_s,
                               u"29/0/6 "_s, u"38/0/1 "_s, u"80/0/-1 "_s, sales, u"%1/0/3 "_s.arg(costs),
                               u"38/1/"_s + QString::number(plan.Leasing->GetIdentNo()) + u" "_s})
        if (!(GetParam().AgroTax && key == u"23/0/9 "_s))
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto &r) { return r.first.startsWith(key); }))
                << qPrintable(key);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const auto &r) { return r.first.startsWith(u"38/1/"_s) && r.first.contains(u" > "_s); }))
        << "the agreement's lines";

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    const VariantFingerprint evaluated = FingerprintOf(v);
    v->SaveToFile(path);
    std::unique_ptr<TProject> opened(ReopenEvaluated(Manager, path));
    EXPECT_EQ(WholeRecalcChanges(opened.get()), QStringList());
    EXPECT_EQ(Differences(evaluated, FingerprintOf(opened.get())), QStringList());
}

// The liquidity analysis of the opening balance (A1..A3 against P1..P3) is
// worked out whenever the variant is evaluated whole: in the filled plan and
// in the same plan saved and opened, where nothing marks its lines.
TEST_P(FilledPlanOfEveryKind, TheLiquidityOfTheOpeningBalanceIsWorkedOutAlsoReopened)
{
    FilledPlan plan = Make();
    ASSERT_NE(plan.V, nullptr);
    std::unique_ptr<TProject> opened = SavedAndReopened(Manager, plan.V);
    // Cash 1 700, receivables 800, inventories 1 500; payables 1 500,
    // short-term borrowings 500, long-term borrowings 1 000.
    const struct {
        qint16 Group, Ident;
        double Value;
    } lines[] = {{17, 100, 1700},        {17, 200, 800},      {17, 300, 1500},        {17, 500, 1500},
                 {17, 600, 500},         {17, 700, 1000},     {18, 100, 1700 - 1500}, {18, 200, 800 - 500},
                 {18, 300, 1500 - 1000}};
    for (TProject *v : {plan.V, opened.get()})
        for (const auto &l : lines) {
            auto *line = dynamic_cast<TKvorItem *>(v->SearchObject(122, l.Group, l.Ident));
            ASSERT_NE(line, nullptr) << l.Group << "/" << l.Ident;
            Currency value;
            line->GetData(value, 0, 0);
            EXPECT_EQ(value.ToDouble(), l.Value)
                << l.Group << "/" << l.Ident << (v == plan.V ? " filled" : " reopened");
        }
}

// A plan whose figures were stored without being evaluated is final after
// the one evaluation of opening it: evaluating it again or recalculating it
// whole changes nothing. The production workers' piece wage (60.5 a unit on
// 130 units in period 1) carries 30 % of contributions.
TEST_P(FilledPlanOfEveryKind, StoredWithoutEvaluationIsFinalOnceOpened)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(GetParam()));
    ASSERT_NE(v, nullptr);
    FilledPlan plan = TypePlanFigures(v);
    ASSERT_TRUE(plan.Missing.isEmpty()) << qPrintable(plan.Missing.join(u'\n'));
    std::unique_ptr<TProject> opened = SavedAndReopened(Manager, v);
    const VariantFingerprint once = FingerprintOf(opened.get());
    opened->SetInUse(true);
    opened->EvaluateAll();
    opened->SetInUse(false);
    EXPECT_EQ(Differences(once, FingerprintOf(opened.get())), QStringList()) << "evaluated again";
    EXPECT_EQ(WholeRecalcChanges(opened.get()), QStringList());
    if (plan.NormRow) {
        Currency wage, contributions;
        opened->SearchObject(21, 2, plan.NormRow->GetIdentNo())->GetData(wage, 1, 0);
        opened->SearchObject(21, 2, 27)->GetData(contributions, 1, 0);
        EXPECT_EQ(wage.ToDouble(), 60.5 * 130);
        EXPECT_EQ(contributions.ToDouble(), 60.5 * 130 * 0.30);
    }
}

// The part of each expense row in the cost price (data kind 100) adds up to
// its group's in every period; a plan without products of its own (services,
// other activities, trade) keeps no stock, so each row's part is all of its
// cost: contributions of 30 % on the workers' 6 x 20 000 of period 1, and
// the depreciation of 10 % of 6 000 and 5 % of 4 000.
class FilledPlanWithoutProducts : public FilledPlanOfEveryKind
{
};

TEST_P(FilledPlanWithoutProducts, TheCostPricePartsOfTheExpensesAddUp)
{
    const TCalcType kind = GetParam().Kind;
    FilledPlan plan = Make();
    TProject *v = plan.V;
    ASSERT_NE(v, nullptr);
    auto *costs = dynamic_cast<TKvorHostObject *>(v->GetFamilies(qint16(GetExpensesFamilyNo(kind))));
    ASSERT_NE(costs, nullptr);
    const auto part = [](TKvorItem *Row, int T) {
        Currency value;
        Row->GetData(value, T, 100);
        return value;
    };
    int groups = 0;
    for (int k = 0; k < costs->GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(costs->GetItems(k));
        if (!row || row->FlagSet(kFlagDeleted))
            continue;
        SCOPED_TRACE(qPrintable(u"(%1, %2) %3"_s.arg(row->GetGroupNo()).arg(row->GetIdentNo()).arg(row->GetName())));
        groups += row->GetCount() > 0;
        for (int t = 1; t <= v->GetRange(); ++t) {
            if (row->GetCount() == 0) {
                Currency cost;
                row->GetData(cost, t, 0);
                EXPECT_EQ(part(row, t), cost) << t;
                continue;
            }
            Currency sum;
            for (int i = 0; i < row->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(row->GetItems(i)); child && !child->FlagSet(kFlagDeleted))
                    sum += part(child, t);
            EXPECT_EQ(part(row, t), sum) << t;
        }
    }
    EXPECT_GE(groups, 3);
    const qint16 contributions = kind == etTRADE ? 4 : 2, contributionsIdent = kind == etTRADE ? 9 : 27;
    const auto at = [&](qint16 Group, qint16 Ident) {
        auto *row = dynamic_cast<TKvorItem *>(v->SearchObject(qint16(GetExpensesFamilyNo(kind)), Group, Ident));
        EXPECT_NE(row, nullptr) << Group << "," << Ident;
        return row ? part(row, 1).ToDouble() : 0.0;
    };
    EXPECT_EQ(at(contributions, contributionsIdent), 6 * 20000 * 0.30);
    EXPECT_EQ(at(4, 12), 6000 * 0.10 + 4000 * 0.05);
}

TEST_P(FilledPlanOfEveryKind, AFigureTypedInAnySectionIsWhatAWholeRecalculationMakesAndTypedBackUndoesIt)
{
    FilledPlan plan = Make();
    TProject *v = plan.V;
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(WholeRecalcChanges(v), QStringList());
    for (const SectionEdit &edit : EditsOf(GetParam().Kind)) {
        SCOPED_TRACE(edit.Section);
        TKvorItem *row = edit.Row(plan);
        ASSERT_NE(row, nullptr);
        const VariantFingerprint start = FingerprintOf(v);
        Currency old;
        row->GetData(old, edit.Period, edit.Kind);
        const Currency typed = Currency::FromDouble(edit.Value);
        ASSERT_NE(old, typed);
        TypeFigure(v, row, edit.Period, edit.Kind, typed);
        Currency stored;
        row->GetData(stored, edit.Period, edit.Kind);
        EXPECT_EQ(stored, typed);
        const VariantFingerprint afterEdit = FingerprintOf(v);
        EXPECT_FALSE(Differences(start, afterEdit).isEmpty()) << "the figure changed nothing";
        const QStringList recalculated = WholeRecalcChanges(v);
        TypeFigure(v, row, edit.Period, edit.Kind, old);
        const QStringList back = Differences(start, FingerprintOf(v));
        EXPECT_TRUE(recalculated.isEmpty()) << qPrintable(recalculated.join(u'\n'));
        EXPECT_TRUE(back.isEmpty()) << "typed back: " << qPrintable(back.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, FilledPlanOfEveryKind, ::testing::ValuesIn(kFilledPlanKinds),
                         FilledPlanName);
// Trade, services and other activities.
INSTANTIATE_TEST_SUITE_P(ShippedTemplates, FilledPlanWithoutProducts,
                         ::testing::Values(kFilledPlanKinds[1], kFilledPlanKinds[2], kFilledPlanKinds[4]),
                         FilledPlanName);
