// Every row class the subsystems' lists register is registered by exactly
// one list, and a row of each class a section holds, placed in such a
// section of a variant, comes back from the variant's file with its class,
// its name and a figure typed into it. The classes are taken from the table
// of what each section holds and from the list below of the rows that live
// elsewhere, never from the program's own lists: a class a list leaves out
// is missed here.
#include "SectionRowTable.h"
#include "ShippedTemplateFixtures.h"

#include "common/FilledPlans.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "partners/MainPartnerItems.h"
#include "partners/PartnerLists.h"
#include "partners/PartnersFamilies.h"

#include <QTemporaryDir>

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Row classes that no section of a variant takes from a file by class, by
// where they live instead; the section whose rows hold them, when a variant
// file brings them back with it.
struct RowsOutsideSections {
    const char *Section;
    RowClassSet Rows;
};

const RowsOutsideSections kRowsOutsideSections[] = {
    // The root and totals of the leasing section and the lines of each
    // agreement, which the section and the agreement build for themselves.
    {"TLeasingFamily",
     {"TRootLeasingItem",        "TRootTotalWithNDS",     "TRootGrandTotal",          "TCountedPayments",
      "TDepreciationLeasingItem", "TLeasingObjPriceItem",  "TLeasingAmortizationNormItem", "TCreditPaymentItem",
      "TLeasingStartPrice",      "TLeasingStopPrice",     "TLeasingAveragePrice",     "TLeasingLoansPartItem",
      "TLeasingLoanRate",        "TCreditReturn",         "TCreditRest",              "TRewardRateItem",
      "TRewardItemVar1",         "TRewardItemVar2",       "TRewardItemVar3",          "TAdditionalPayments",
      "TUserLeasingItem",        "TUseTax",               "TUseTaxRate",              "TUseTaxBase",
      "TPaymentsToPay",          "TLeasingTaxRate",       "TLeasingTaxValue",         "TLeasingPayValue",
      "TSlaveObjPriceItem",      "TSlaveStartPrice",      "TSlaveStopPrice",          "TSlaveAveragePrice",
      "TSlaveRewardRateItem",    "TSlaveLeasingLoanRate", "TSlaveTotalAggr",          "TSlaveTotalWithNDS",
      "TSlaveGrandTotal"}},
    // The lines of the statement catalogues of the global information and
    // of a variant's statements, stored by key alone.
    {nullptr,
     {"TFinGlobalBaseItem", "TFinGlobalInpItem", "TFinGlobalUserInpItem", "TGlobalMonoBaseItem", "TFinGlobalOutItem",
      "TFinGlobalInMonoItem", "TFinLocalBaseItem", "TFinLocalInpItem", "TFinLocalOutItem",
      "TFinLocalComplexEstimationItem", "TFinPrognosItem", "TFinLocalInpMonoItem"}},
    // The catalogue rows of the global lists.
    {nullptr, {"TGlobalItem"}},
    // The customers in a row's list of partners.
    {nullptr, {"TCustomerItem", "TMainCustomerItem"}},
    // The classes other rows stand on, and the rows that sections, rows and
    // windows make anew or keep inside other rows.
    {nullptr,
     {"TItemStub",          "TKvorItem",          "TDescItem",           "TCustomHeaderItem",
      "THeaderItem",        "TDataItem",          "TOneDataItem",        "TStorageItem",
      "TAnlStorageItem",    "TSimpleItem",        "TAdapterItem",        "TSimpleGainItem",
      "TCustomProductItem", "TCustomExpensesItem", "TCustomMatExpensesItem", "TMaterialExpensesItem",
      "TCustomSumMatExpensesItem", "TCustomMatResItem", "TPlanMatResItem", "TServiceGainItem",
      "TMainServiceItem",   "TBasePartnerItem",   "TTotalPartnerItem",   "TPartnerDebtItem",
      "TPayDebtsItem",      "TCustomGoodsItem",   "TCustomPlanGoodsItem", "TRateFactFlowItem",
      "TTotalLoanItem",     "TCustomFundsItem",   "TCustomInvestItem",   "TInvestItem",
      "TPlanMatExpenseItem"}},
};

// Rows a section reads as another class it holds: a trade plan's costs read
// the economic rows of older files as labour rows.
const std::map<std::string, std::string> kReadAs = {{"TPlanEcoItem", "TCostItem"}};

// Rows whose typed cell a whole recalculation fills in from other rows: the
// total of investments, the budget settlements, and suppliers (here linked
// to no purchase).
const RowClassSet kWorkedOut = {"TSumInvestItem",      "TInpBudgetItem",     "TOPFSupplierItem",
                                "TMatResSupplierItem", "TGoodsSupplierItem", "TExpenseSupplierItem"};

// Every row class written in the table of the sections or in the list above.
RowClassSet ExpectedRowClasses()
{
    RowClassSet all;
    for (const auto &[section, rows] : SectionRowClasses())
        all.insert(rows.begin(), rows.end());
    for (const auto &[section, rows] : kOldFormsOnly)
        all.insert(rows.begin(), rows.end());
    for (const RowsOutsideSections &outside : kRowsOutsideSections)
        all.insert(outside.Rows.begin(), outside.Rows.end());
    return all;
}

// The variants the rows are placed in, each row in the first with a section
// that holds it: the plans of production, trade, services and other
// activities each have sections of their own, the report of production has
// every reported section but the goods, which the report of trade has.
const char *const kVariantFiles[] = {"PlanInput.PLN",      "PlanTradeInput.PLN", "PlanServiceInput.PLN",
                                     "PlanOtherInput.PLN", "FactInput.FCT",      "FactTradeInput.FCT"};

const TemplateKind &KindOf(const char *File)
{
    for (const TemplateKind &k : kTemplateKinds)
        if (std::string(k.File) == File)
            return k;
    ADD_FAILURE() << File;
    return kTemplateKinds[0];
}

// A row placed in a section, what was typed into it and where it was put.
struct PlacedRow {
    std::string Class;
    qint16 Section = 0;
    qint16 Ident = 0;
    QString Name;
    int Period = -1; // -1: the row takes no figure from the user
    int Field = 0;
    Currency Typed;
    Currency Figure; // what the row shows after a whole recalculation
    TKvorItem *Item = nullptr;
};

// The row's name; empty for a row that has none (payment terms).
QString NameOf(TKvorObject *Row)
{
    try {
        return Row->GetName();
    } catch (const Exception &) {
        return QString();
    }
}

// The first cell of the row a user may type a figure into.
bool TypableCell(TKvorItem *Row, int &Period, int &Field)
{
    for (int j = 0; j < Row->GetFieldsCount(); ++j)
        for (int i = 1; i <= Row->GetRange(); ++i)
            if (Row->GetCanEdit(i, j)) {
                Period = i;
                Field = j;
                return true;
            }
    return false;
}

// The classes of Group among the rows of the section of class Section in V
// and the rows they hold.
RowClassSet ClassesIn(TProject *V, const char *Section, const RowClassSet &Group)
{
    RowClassSet found;
    std::vector<TKvorHostObject *> hosts;
    for (int f = 0; f < V->GetCount(); ++f)
        if (auto *family = dynamic_cast<TFamily *>(V->GetItems(f)); family && family->ClassName() == std::string(Section))
            hosts.push_back(family);
    while (!hosts.empty()) {
        TKvorHostObject *host = hosts.back();
        hosts.pop_back();
        for (int i = 0; i < host->GetCount(); ++i)
            if (TKvorObject *child = host->GetItems(i)) {
                if (Group.count(child->ClassName()))
                    found.insert(child->ClassName());
                if (auto *inner = dynamic_cast<TKvorHostObject *>(child))
                    hosts.push_back(inner);
            }
    }
    return found;
}

class RowClassRoundTrip : public ShippedTemplates
{
};

TEST_F(RowClassRoundTrip, EveryRegisteredRowClassIsListedOnceAndComesBackFromAFile)
{
    // Registered once, by one list; nothing registered is left unlisted.
    const RowClassSet expected = ExpectedRowClasses();
    const QHash<QString, QStringList> lists = KvorClassLists();
    for (const std::string &name : expected) {
        const QStringList by = lists.value(QString::fromStdString(name).toUpper());
        EXPECT_EQ(by.size(), 1) << name << " is registered by: " << by.join(u", "_s).toStdString();
        EXPECT_NE(FindKvorClassType(QString::fromStdString(name)), nullptr) << name;
    }
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        if (const TKvorObjectClass c = FindKvorClassType(it.key()); c && c->InheritsFrom(&TItemStub::ClassInfo))
            EXPECT_EQ(expected.count(c->Name), 1u) << c->Name << " is registered but in no table of the test";

    // One row of each class some section holds, in the first variant with
    // such a section.
    RowClassSet unplaced;
    for (const auto &[section, rows] : SectionRowClasses())
        if (!kSectionsStoringNothing.count(section))
            unplaced.insert(rows.begin(), rows.end());
    QTemporaryDir dir;
    RowClassSet outsideSeen;
    int variants = 0;
    int typed = 0;
    qint16 nextIdent = 30000;
    for (const char *file : kVariantFiles) {
        if (unplaced.empty())
            break;
        SCOPED_TRACE(file);
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(KindOf(file)));
        ASSERT_NE(v, nullptr);
        std::vector<PlacedRow> placed;
        for (int f = 0; f < v->GetCount(); ++f) {
            auto *family = dynamic_cast<TFamily *>(v->GetItems(f));
            const auto entry = family ? SectionRowClasses().find(family->ClassName()) : SectionRowClasses().end();
            if (entry == SectionRowClasses().end() || kSectionsStoringNothing.count(entry->first))
                continue;
            for (const std::string &c : entry->second) {
                if (!unplaced.count(c))
                    continue;
                SCOPED_TRACE(c);
                PlacedRow row{c, family->GetIdentNo(), ++nextIdent, u"Строка "_s + QString::number(nextIdent)};
                TKvorItem *item = nullptr;
                if (c == "TMainPartnerItem") {
                    // The main row of a partner comes with the partner.
                    TPartnerDef partner;
                    InitPartnerDef(partner);
                    partner.PartnerId = row.Ident;
                    partner.Name = row.Name;
                    ASSERT_NE(dynamic_cast<TPartnersFamily *>(family), nullptr);
                    static_cast<TPartnersFamily *>(family)->AddToPartnersList(partner);
                    for (int i = 0; i < family->GetCount() && !item; ++i)
                        if (auto *main = dynamic_cast<TMainPartnerItem *>(family->GetItems(i));
                            main && main->ClassName() == c && NameOf(main) == row.Name)
                            item = main;
                    ASSERT_NE(item, nullptr);
                    row.Ident = 0;
                } else {
                    if (c == "TLeasingItem")
                        item = filled_plans_detail::NewLeasingAgreement(v); // the agreement builds its lines
                    else
                        item = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(QString::fromStdString(c)));
                    ASSERT_NE(item, nullptr);
                    if (entry->first == "TFactInputFlowFamily" && c != "TDataFactFlowItem")
                        item->SetGroupNo(35); // a line of the layout of 2011
                    item->SetIdentNo(row.Ident);
                    try {
                        item->SetName(row.Name);
                    } catch (const Exception &) {
                        // A row named by its kind, or by nothing.
                    }
                    if (TypableCell(item, row.Period, row.Field)) {
                        row.Typed = Currency::FromInt(1000 + row.Ident % 1000);
                        item->SetData(row.Typed, row.Period, row.Field);
                    }
                }
                row.Item = item;
                placed.push_back(row);
                unplaced.erase(c);
            }
        }
        if (placed.empty()) {
            v->SetDirty(false);
            continue;
        }
        ++variants;
        // What the rows show once the variant is worked out, as after an edit.
        v->RecalcProject(-1, 0, v->GetRange());
        for (PlacedRow &row : placed) {
            row.Name = NameOf(row.Item);
            if (row.Period >= 0)
                row.Item->GetData(row.Figure, row.Period, row.Field);
            if (row.Period >= 0 && !kWorkedOut.count(row.Class))
                EXPECT_EQ(row.Figure, row.Typed) << row.Class;
            typed += row.Period >= 0 ? 1 : 0;
        }
        std::vector<RowClassSet> outsideBefore;
        for (const RowsOutsideSections &outside : kRowsOutsideSections)
            outsideBefore.push_back(outside.Section ? ClassesIn(v, outside.Section, outside.Rows) : RowClassSet());
        const QString path = dir.filePath(QString::number(variants).rightJustified(6, u'0') + u".var"_s);
        v->SaveToFile(path);
        v->SetDirty(false);
        auto read = std::make_unique<TProject>(&Manager);
        read->LoadFromFile(path);
        read->SetDirty(false);
        for (const PlacedRow &row : placed) {
            SCOPED_TRACE(row.Class);
            TFamily *section = read->GetFamilies(row.Section);
            ASSERT_NE(section, nullptr);
            TKvorItem *back = nullptr;
            for (int i = 0; i < section->GetCount() && !back; ++i)
                if (auto *item = dynamic_cast<TKvorItem *>(section->GetItems(i));
                    item && (row.Ident ? item->GetIdentNo() == row.Ident
                                       : item->ClassName() == row.Class && NameOf(item) == row.Name))
                    back = item;
            ASSERT_NE(back, nullptr);
            const auto readAs = kReadAs.find(row.Class);
            EXPECT_EQ(back->ClassName(), readAs == kReadAs.end() ? row.Class : readAs->second);
            EXPECT_EQ(NameOf(back), row.Name);
            if (row.Period >= 0) {
                Currency value;
                back->GetData(value, row.Period, row.Field);
                EXPECT_EQ(value, row.Figure) << "period " << row.Period << ", field " << row.Field;
            }
        }
        // The rows that live in other rows come back with them.
        for (size_t k = 0; k < std::size(kRowsOutsideSections); ++k)
            if (const RowsOutsideSections &outside = kRowsOutsideSections[k]; outside.Section) {
                EXPECT_EQ(ClassesIn(read.get(), outside.Section, outside.Rows), outsideBefore[k]) << outside.Section;
                outsideSeen.insert(outsideBefore[k].begin(), outsideBefore[k].end());
            }
    }
    EXPECT_EQ(unplaced, RowClassSet()) << "rows no variant tried has a section for";
    EXPECT_EQ(variants, 6);
    // The leasing agreement brought lines of most kinds with it; most rows
    // took a figure.
    EXPECT_GT(outsideSeen.size(), 20u);
    EXPECT_GT(typed, 60);
}

} // namespace
