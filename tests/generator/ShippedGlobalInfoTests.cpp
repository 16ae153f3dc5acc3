// What the build generated from data/sources into the Templates folder: the
// global information file as the program reads it, the statutory forms its
// catalogue holds, and the same bytes from a second build.
#include "GlobalInfoSources.h"
#include "VariantTemplates.h"

#include "common/PublishedForms.h"

#include "core/DateSerials.h"
#include "core/FlagLetters.h"
#include "reported/FactFlowFamilies.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/ReferenceFolders.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinOutFamilies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadAll(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shipped global information, loaded the way the program loads it.
class ShippedGlobalInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
        Catalogue = dynamic_cast<TFamily *>(Manager.SearchObject(kFinInputCatalogueNo, 0, 0));
        ASSERT_NE(Catalogue, nullptr);
    }
    void TearDown() override { SetTemplatesFolder(QString()); }

    int Edition(int Year, int Month, int Day) { return Manager.IndexOfDate(EncodeDate(Year, Month, Day)); }
    std::vector<TFinGlobalInpItem *> Lines()
    {
        std::vector<TFinGlobalInpItem *> lines;
        for (int k = 0; k < Catalogue->GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinGlobalInpItem *>(Catalogue->GetItems(k)))
                lines.push_back(line);
        return lines;
    }
    // The codes of a group's lines at an edition, in the order of the form;
    // the detail lines of the extended view are not on the form.
    std::vector<int> FormCodes(qint16 Group, int E)
    {
        std::vector<TFinGlobalInpItem *> lines;
        for (TFinGlobalInpItem *line : Lines())
            if (line->GetGroupNo() == Group && !line->XGetName(E).isEmpty() && line->XGetCode(E) > 0 &&
                !line->XGetFlags(E).Contains(ffExtend2011Items) &&
                !line->XGetFlags(E).Contains(ffNonSt2004Items))
                lines.push_back(line);
        std::stable_sort(lines.begin(), lines.end(),
                         [&](auto *a, auto *b) { return a->XGetOrder(E) < b->XGetOrder(E); });
        std::vector<int> codes;
        for (TFinGlobalInpItem *line : lines)
            codes.push_back(line->XGetCode(E));
        return codes;
    }

    TProjectManager Manager;
    TFamily *Catalogue = nullptr;
};

TEST_F(ShippedGlobalInfo, LoadsAndSavesBackByteForByte)
{
    QTemporaryDir dir;
    SetTemplatesFolder(dir.path());
    SavePrjManagerInfo(&Manager);
    const QByteArray shipped = ReadAll(QStringLiteral(DRAVENT_TEMPLATES_DIR "/InputGlobalInfo.MNG"));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_TRUE(ReadAll(dir.filePath(u"InputGlobalInfo.MNG"_s)) == shipped);
    EXPECT_EQ(Manager.GetRange(), 17);
    EXPECT_NE(Manager.SearchObject(kFinOutFactCatalogueNo, 0, 0), nullptr);
    EXPECT_NE(Manager.SearchObject(kFinOutPlanCatalogueNo, 0, 0), nullptr);
}

TEST_F(ShippedGlobalInfo, EveryArgumentNamesALineOfItsEditionAndEveryCalculatedLineHasAFormula)
{
    const int editions = Manager.GetRange();
    int formulas = 0;
    for (TFinGlobalInpItem *line : Lines()) {
        for (int e = 0; e < editions; ++e) {
            if (line->XGetName(e).isEmpty())
                continue;
            const QString where = u"%1_%2 at edition %3"_s.arg(line->GetGroupNo()).arg(line->GetIdentNo()).arg(e);
            for (TItemIdentsList *list : {line->XGetImportList(e), line->XGetCheckList(e)}) {
                if (!list)
                    continue;
                ++formulas;
                for (int k = 0; k < list->Count(); ++k) {
                    const TItemIdents &a = *list->Items(k);
                    // An argument naming another family's row (the reported
                    // depreciation of 2_8000, say) is resolved in the variant.
                    if (a.FamilyNo != -1 && a.FamilyNo != kFinInputCatalogueNo)
                        continue;
                    auto *target = dynamic_cast<TFinGlobalInpItem *>(
                        Catalogue->FindItemWord(qint16(a.GroupNo), qint16(a.IdentNo)));
                    ASSERT_NE(target, nullptr) << qPrintable(where);
                    EXPECT_FALSE(target->XGetName(e).isEmpty()) << qPrintable(where);
                }
            }
            if (line->XGetFlags(e).Contains(ffCalc)) {
                ASSERT_NE(line->XGetImportList(e), nullptr) << qPrintable(where);
                EXPECT_GT(line->XGetImportList(e)->Count(), 0) << qPrintable(where);
            }
        }
    }
    EXPECT_GT(formulas, 0);

    // The single-column lines keep one formula for every edition.
    int monoLines = 0;
    for (int k = 0; k < Catalogue->GetCount(); ++k) {
        auto *line = dynamic_cast<TFinGlobalInMonoItem *>(Catalogue->GetItems(k));
        if (!line)
            continue;
        ++monoLines;
        const QString where = u"%1_%2"_s.arg(line->GetGroupNo()).arg(line->GetIdentNo());
        TItemIdentsList *list = line->XGetImportList(editions - 1);
        if (line->XGetFlags().Contains(ffCalc)) {
            ASSERT_NE(list, nullptr) << qPrintable(where);
            EXPECT_GT(list->Count(), 0) << qPrintable(where);
        }
        for (int a = 0; list && a < list->Count(); ++a)
            EXPECT_NE(Catalogue->FindItemWord(qint16(list->Items(a)->GroupNo), qint16(list->Items(a)->IdentNo)), nullptr)
                << qPrintable(where);
    }
    EXPECT_GT(monoLines, 0);
}

// A line evaluates the lines it reads from its own first period on and
// leaves them evaluated; a calculated line it reads only in a later edition
// must therefore come first in the catalogue, or its earlier periods would
// not be calculated.
TEST_F(ShippedGlobalInfo, ACalculatedLineComesBeforeTheLinesThatReadIt)
{
    const std::vector<TFinGlobalInpItem *> lines = Lines();
    std::map<TFinGlobalInpItem *, std::size_t> position;
    for (std::size_t k = 0; k < lines.size(); ++k)
        position[lines[k]] = k;
    const auto calculatedSomewhere = [&](TFinGlobalInpItem *Line) {
        for (int e = 0; e < Manager.GetRange(); ++e)
            if (!Line->XGetName(e).isEmpty() && Line->XGetFlags(e).Contains(ffCalc))
                return true;
        return false;
    };
    for (TFinGlobalInpItem *line : lines)
        for (int e = 0; e < Manager.GetRange(); ++e)
            for (TItemIdentsList *list = line->XGetImportList(e); list && !line->XGetName(e).isEmpty(); list = nullptr)
                for (int k = 0; k < list->Count(); ++k) {
                    auto *argument = dynamic_cast<TFinGlobalInpItem *>(
                        Catalogue->FindItemWord(qint16(list->Items(k)->GroupNo), qint16(list->Items(k)->IdentNo)));
                    if (argument && calculatedSomewhere(argument))
                        EXPECT_LT(position[argument], position[line])
                            << argument->GetGroupNo() << "_" << argument->GetIdentNo() << " is read by "
                            << line->GetGroupNo() << "_" << line->GetIdentNo();
                }
}

// The calculated lines of the plan catalogue name the calculated balance and
// income statement by family; each such argument names a line of the fact
// catalogue's group that the family holds.
TEST_F(ShippedGlobalInfo, ArgumentsByFamilyNameLinesOfTheFactCatalogue)
{
    auto *fact = dynamic_cast<TFamily *>(Manager.SearchObject(kFinOutFactCatalogueNo, 0, 0));
    ASSERT_NE(fact, nullptr);
    const std::map<int, int> groupOfFamily = {{108, 10}, {109, 11}};
    int named = 0;
    for (qint16 number : {kFinOutFactCatalogueNo, kFinOutPlanCatalogueNo}) {
        auto *catalogue = dynamic_cast<TFamily *>(Manager.SearchObject(number, 0, 0));
        ASSERT_NE(catalogue, nullptr);
        for (int k = 0; k < catalogue->GetCount(); ++k) {
            auto *line = dynamic_cast<TFinGlobalOutItem *>(catalogue->GetItems(k));
            for (int e = 0; line && e < Manager.GetRange(); ++e)
                for (TItemIdentsList *list = line->XGetImportList(e); list; list = nullptr)
                    for (int a = 0; a < list->Count(); ++a) {
                        const TItemIdents &arg = *list->Items(a);
                        if (arg.FamilyNo == -1)
                            continue;
                        // Other families are the sections of a variant, whose
                        // rows no catalogue holds (the forecast balance reads them).
                        if (!groupOfFamily.count(arg.FamilyNo)) {
                            EXPECT_LT(arg.FamilyNo, 10000) << line->GetGroupNo() << "_" << line->GetIdentNo();
                            continue;
                        }
                        ++named;
                        EXPECT_EQ(arg.GroupNo, groupOfFamily.at(arg.FamilyNo));
                        EXPECT_NE(fact->FindItemWord(qint16(arg.GroupNo), qint16(arg.IdentNo)), nullptr)
                            << line->GetGroupNo() << "_" << line->GetIdentNo() << " names " << arg.GroupNo << "_"
                            << arg.IdentNo;
                    }
        }
    }
    EXPECT_GT(named, 0);
}

TEST_F(ShippedGlobalInfo, CodesAreUniquePerGroupAndEdition)
{
    for (int e = 0; e < Manager.GetRange(); ++e) {
        std::set<std::pair<int, int>> seen;
        for (TFinGlobalInpItem *line : Lines()) {
            const int code = line->XGetCode(e);
            if (line->XGetName(e).isEmpty() || code <= 0)
                continue;
            EXPECT_TRUE(seen.insert({line->GetGroupNo(), code}).second)
                << "group " << line->GetGroupNo() << " code " << code << " at edition " << e;
        }
    }
}

// The additional data to the balance sheet and to the income statement:
// both windows and the cross-checks of their family look these lines up by
// ident, so each must be an input line at the editions of 2011.
TEST_F(ShippedGlobalInfo, AdditionalDataLinesAreInputLinesAtThe2011Editions)
{
    const qint16 idents[] = {9100, 9600, 9650, 9200, 9300, 9680, 9460, 9470, 9480, 9700, 9800, 9900};
    for (const auto &[y, m, d] : {std::tuple{2011, 1, 1}, std::tuple{2011, 2, 1}}) {
        const int e = Edition(y, m, d);
        ASSERT_GE(e, 0);
        for (qint16 ident : idents) {
            auto *line = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(4, ident));
            ASSERT_NE(line, nullptr) << ident;
            EXPECT_FALSE(line->XGetName(e).trimmed().isEmpty()) << ident << " at edition " << e;
            EXPECT_TRUE(line->XGetFlags(e).Contains(ffEdit)) << ident << " at edition " << e;
            EXPECT_FALSE(line->XGetFlags(e).Contains(ffCalc)) << ident << " at edition " << e;
        }
    }
    // Warning 11801 names the net profit line by the name the user sees.
    auto *netProfit = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(4, 9480));
    ASSERT_NE(netProfit, nullptr);
    EXPECT_EQ(netProfit->XGetName(Edition(2013, 1, 1)), u"Чистая прибыль по итогам завершенного финансового года (э)"_s);
    // The balance window shows its lines in this order.
    std::vector<int> orders;
    for (qint16 ident : {9100, 9600, 9650, 9200, 9300, 9680})
        orders.push_back(dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(4, ident))->XGetOrder(Edition(2015, 1, 1)));
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
}

// The codes of the published forms, in the order of the form.
struct FormEdition {
    const char *Name;
    qint16 Group;
    int Year, Month, Day;
    std::vector<int> Codes;
};

using namespace PublishedForms;

const FormEdition kFormEditions[] = {
    {"Balance1996", 0, 1997, 1, 1, kBalance1996},
    {"Balance1999", 0, 2000, 1, 1, kBalance1996},
    {"Balance2000", 0, 2000, 4, 1, kBalance2000},
    {"Balance2003", 0, 2003, 10, 1, kBalance2000},
    {"Income1996", 1, 1997, 1, 1, kIncome1996},
    {"Income1999", 1, 2000, 1, 1, kIncome1996},
    {"Income2000", 1, 2000, 7, 1, kIncome2000},
    {"Income2003", 1, 2003, 10, 1, kIncome2000},
    {"Balance2004", 0, 2004, 1, 1, kBalance2004},
    {"Balance2010", 0, 2010, 12, 31, kBalance2004},
    {"Income2004", 1, 2004, 1, 1, kIncome2004},
    {"Income2007", 1, 2007, 1, 1, kIncome2007},
    {"Income2010", 1, 2011, 1, 1, kIncome2007},
    {"SmallBalance2013", 103, 2013, 1, 1, kSmallBalance2011},
    {"SmallIncome2013", 104, 2013, 1, 1, kSmallIncome2011},
    {"BalanceFebruary2011", 0, 2011, 2, 1, kBalance2011},
    {"BalanceAnnual2011", 0, 2012, 1, 1, kBalance2011},
    {"BalanceFebruary2012", 0, 2012, 2, 1, kBalance2012},
    {"Balance2013", 0, 2013, 1, 1, kBalance2012},
    {"Balance2017", 0, 2017, 6, 30, kBalance2012},
    {"IncomeFebruary2011", 1, 2011, 2, 1, kIncome2011},
    {"Income2013", 1, 2013, 1, 1, kIncome2011},
    {"Income2017", 1, 2017, 6, 30, kIncome2011},
};

class ShippedForms : public ShippedGlobalInfo, public ::testing::WithParamInterface<FormEdition>
{
};

TEST_P(ShippedForms, CodesAreThoseOfThePublishedForm)
{
    const FormEdition &f = GetParam();
    EXPECT_EQ(FormCodes(f.Group, Edition(f.Year, f.Month, f.Day)), f.Codes);
}

INSTANTIATE_TEST_SUITE_P(ShippedGlobalInfo, ShippedForms, ::testing::ValuesIn(kFormEditions),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Lines whose name or meaning the older forms changed, and the totals the
// balance window jumps to, each with the code and name of its printed form.
struct NamedLine {
    qint16 Group, Ident;
    int Year, Month, Day;
    int Code;
    const char16_t *Name;
};

const NamedLine kNamedLines[] = {
    {0, 3900, 1997, 1, 1, 390, u"Итого по разделу III"},
    {0, 3990, 1997, 1, 1, 399, u"БАЛАНС"},
    {0, 6990, 1999, 10, 1, 699, u"БАЛАНС"},
    {0, 3100, 1999, 10, 1, 310, u"Непокрытые убытки прошлых лет"},
    {0, 3200, 1999, 10, 1, 320, u"Непокрытый убыток отчетного года"},
    {0, 2130, 1998, 1, 1, 213, u"малоценные и быстроизнашивающиеся предметы"},
    {0, 2130, 2000, 4, 1, 213, u"затраты в незавершенном производстве (издержках обращения)"},
    {0, 2180, 1998, 1, 1, 218, u"прочие запасы и затраты"},
    {0, 4400, 1998, 1, 1, 440, u"Фонды накопления"},
    {0, 4400, 2001, 1, 1, 440, u"Фонд социальной сферы"},
    {0, 4800, 1998, 1, 1, 480, u"Нераспределенная прибыль отчетного года"},
    {0, 4700, 2001, 1, 1, 470, u"Нераспределенная прибыль отчетного года"},
    {0, 4650, 2001, 1, 1, 465, u"Непокрытый убыток прошлых лет"},
    {0, 4750, 2001, 1, 1, 475, u"Непокрытый убыток отчетного года"},
    {0, 6500, 1998, 1, 1, 650, u"Фонды потребления"},
    {0, 6500, 2001, 1, 1, 650, u"Резервы предстоящих расходов"},
    {0, 6700, 1998, 1, 1, 670, u"Прочие краткосрочные пассивы"},
    {0, 3000, 2001, 1, 1, 300, u"БАЛАНС"},
    {0, 7000, 2003, 10, 1, 700, u"БАЛАНС"},
    {0, 6220, 2001, 1, 1, 624, u"задолженность перед персоналом организации"},
    {0, 6220, 2005, 1, 1, 622, u"задолженность перед персоналом организации"},
    {0, 6250, 2001, 1, 1, 628, u"прочие кредиторы"},
    {1, 500, 1998, 1, 1, 50, u"Прибыль (убыток) от реализации"},
    {1, 1400, 1998, 1, 1, 140, u"Прибыль (убыток) отчетного периода"},
    {1, 1600, 1998, 1, 1, 160, u"Отвлеченные средства"},
    {1, 1700, 1998, 1, 1, 170, u"Нераспределенная прибыль (убыток) отчетного периода"},
    {1, 1600, 2001, 1, 1, 160, u"Прибыль (убыток) от обычной деятельности"},
    {1, 1700, 2001, 1, 1, 170, u"Чрезвычайные доходы"},
    {1, 1900, 2001, 1, 1, 190, u"Чистая прибыль (нераспределенная прибыль (убыток) отчетного периода)"},
};

TEST_F(ShippedGlobalInfo, TheLinesTheOlderFormsRenamedCarryTheNamesOfTheirForms)
{
    for (const NamedLine &n : kNamedLines) {
        auto *line = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(n.Group, n.Ident));
        ASSERT_NE(line, nullptr) << n.Ident;
        const int e = Edition(n.Year, n.Month, n.Day);
        EXPECT_EQ(line->XGetCode(e), n.Code) << n.Ident << " at edition " << e;
        EXPECT_EQ(line->XGetName(e), QString::fromUtf16(n.Name)) << n.Ident << " at edition " << e;
    }
}

// The balance totals moved on 1 April 2000: the section jumps of the balance
// window find the losses section and the totals 3990 and 6990 before, the
// totals 3000 and 7000 from then on.
TEST_F(ShippedGlobalInfo, TheBalanceTotalsChangeOnTheFirstOfApril2000)
{
    const auto named = [&](qint16 Ident, int E) {
        auto *line = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(0, Ident));
        return line && !line->XGetName(E).isEmpty();
    };
    const auto totals = [&](int E) {
        std::vector<int> idents;
        for (TFinGlobalInpItem *line : Lines())
            if (line->GetGroupNo() == 0 && !line->XGetName(E).isEmpty() &&
                (line->XGetFlags(E).Contains(ffActiv) || line->XGetFlags(E).Contains(ffPassiv)))
                idents.push_back(line->GetIdentNo());
        return idents;
    };
    for (int e : {Edition(1996, 7, 1), Edition(1997, 2, 1)}) {
        for (qint16 ident : {1900, 2900, 3900, 4900, 5900, 6900, 3990, 6990})
            EXPECT_TRUE(named(ident, e)) << ident << " at edition " << e;
        EXPECT_EQ(totals(e), (std::vector<int>{3990, 6990}));
    }
    const int e2000 = Edition(2000, 4, 1);
    for (qint16 ident : {1900, 2900, 4900, 5900, 6900, 3000, 7000})
        EXPECT_TRUE(named(ident, e2000)) << ident;
    for (qint16 ident : {3900, 3990, 6990})
        EXPECT_FALSE(named(ident, e2000)) << ident;
    EXPECT_EQ(totals(e2000), (std::vector<int>{3000, 7000}));
    EXPECT_EQ(totals(Edition(2004, 1, 1)), (std::vector<int>{3000, 7000}));
}

// The breakdown of particular profits and losses of the income statements
// of 1996 to 2010: each row of the printed form is a profit line with the
// row's code and a loss line with the next ident. The window of 1996 shows
// the pair side by side (the profit line carries ffDoubleValue); from 1
// April 2000 both lines carry ffFourValues and keep their idents, so the
// values entered on an older form stay on the same row; the form of 2004
// renumbers the rows, and the form of 2011 has no breakdown.
TEST_F(ShippedGlobalInfo, TheBreakdownOfProfitsAndLossesPairsTheRowsOfItsForms)
{
    struct Row {
        int Code, Code2004;
        const char16_t *Name;
    };
    const Row rows[] = {
        {210, 230,
         u"Штрафы, пени и неустойки, признанные или по которым получены решения суда (арбитражного суда) об их "
         u"взыскании"},
        {220, 240, u"Прибыль (убыток) прошлых лет"},
        {230, 250, u"Возмещение убытков, причиненных неисполнением или ненадлежащим исполнением обязательств"},
        {240, 260, u"Курсовые разницы по операциям в иностранной валюте"},
        {250, 270, u"Отчисления в оценочные резервы"},
        {260, 280, u"Списание дебиторских и кредиторских задолженностей, по которым истек срок исковой давности"},
    };
    const auto lineByCode = [&](int Code, int E) -> TFinGlobalInpItem * {
        for (TFinGlobalInpItem *line : Lines())
            if (line->GetGroupNo() == 1 && !line->XGetName(E).isEmpty() && line->XGetCode(E) == Code)
                return line;
        return nullptr;
    };
    const int e1996 = Edition(1998, 1, 1), e2000 = Edition(2001, 1, 1);
    // The first and the last edition of the 2004 form, and the 2011 form.
    const int e2004 = Edition(2004, 1, 1), e2010 = Edition(2011, 1, 1), e2011 = Edition(2011, 2, 1);
    for (const Row &row : rows) {
        const QString name = QString::fromUtf16(row.Name);
        TFinGlobalInpItem *profit = lineByCode(row.Code, e1996);
        ASSERT_NE(profit, nullptr) << row.Code;
        auto *loss = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(1, profit->GetIdentNo() + 1));
        ASSERT_NE(loss, nullptr) << row.Code;
        EXPECT_EQ(lineByCode(row.Code, e2000), profit) << row.Code;
        for (int e : {e2004, e2010})
            EXPECT_EQ(lineByCode(row.Code2004, e), profit) << row.Code2004;

        EXPECT_EQ(profit->XGetName(e1996), name);
        EXPECT_TRUE(profit->XGetFlags(e1996).Contains(ffDoubleValue)) << row.Code;
        EXPECT_FALSE(loss->XGetFlags(e1996).Contains(ffDoubleValue)) << row.Code;
        EXPECT_TRUE(profit->XGetFlags(e1996).Contains(ffEdit)) << row.Code;
        EXPECT_TRUE(loss->XGetFlags(e1996).Contains(ffEdit)) << row.Code;
        EXPECT_EQ(loss->XGetName(e1996), name + u": убыток"_s) << row.Code;
        for (int e : {e2000, e2004, e2010}) {
            EXPECT_EQ(profit->XGetName(e), name + u": прибыль"_s) << row.Code << " " << e;
            EXPECT_EQ(loss->XGetName(e), name + u": убыток"_s) << row.Code << " " << e;
            for (TFinGlobalInpItem *line : {profit, loss}) {
                EXPECT_TRUE(line->XGetFlags(e).Contains(ffFourValues)) << row.Code << " " << e;
                EXPECT_TRUE(line->XGetFlags(e).Contains(ffEdit)) << row.Code << " " << e;
                EXPECT_FALSE(line->XGetFlags(e).Contains(ffDoubleValue)) << row.Code << " " << e;
            }
        }
        for (int e : {e1996, e2000, e2004, e2010})
            EXPECT_EQ(loss->XGetCode(e), 0) << row.Code << " " << e;
        EXPECT_TRUE(profit->XGetName(e2011).isEmpty()) << row.Code;
        EXPECT_TRUE(loss->XGetName(e2011).isEmpty()) << row.Code;
    }
    // The income statement window looks for the head of the second table at
    // the period before the one it shows: the head is a four-value line in
    // every edition that has the breakdown.
    auto *head = dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(1, 3001));
    ASSERT_NE(head, nullptr);
    for (int e : {e1996, e2000, e2004, e2010})
        EXPECT_TRUE(head->XGetFlags(e).Contains(ffFourValues)) << e;
}

TEST_F(ShippedGlobalInfo, TheCashFlowListHoldsBothFormsAndEveryRowTheStatementReads)
{
    auto *list = dynamic_cast<TGlbFactInpFlowFamily *>(Manager.SearchObject(kFactFlowGlobalNo, 0, 0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Calendar().Count(), 2);
    // The entries are packed records: their fields are read by value.
    const TDateTime first = list->Calendar().Entry(0).FDate;
    const qint32 secondGroup = list->Calendar().Entry(1).FIndex;
    EXPECT_EQ(first, EncodeDate(2000, 4, 1));
    EXPECT_EQ(secondGroup, 35);
    // The balances, the activity rows, the rows the conversions and the oldest files fill.
    for (int ident : {100,  4200, 4300, 4400, 1200, 1400, 2700, 3300, 4600, 4800, 200,  700,  950,  1000, 1100,
                      1500, 1550, 1730, 1750, 2300, 2400, 2800, 2900, 2950, 3000, 3100, 3200, 3500, 3550, 3700,
                      4000, 4050, 4500, 300,  2100, 3800, 3601, 3602, 3603, 3610, 3600, 500,  1051, 1052, 1053,
                      1050, 3701, 3702, 3703, 1600, 1851, 1852, 1853, 1850, 3901, 3902, 3903, 3910, 3900, 1711,
                      1712, 1713, 1720, 1710, 1801, 1802, 1803, 1800, 1900, 1731, 1732, 1733, 1740, 1751, 1752,
                      1753})
        EXPECT_NE(dynamic_cast<TDataFactFlowItem *>(list->FindItemWord(0, qint16(ident))), nullptr) << ident;
    for (auto [group, ident] : {std::pair{16, 10}, std::pair{16, 20}, std::pair{16, 30}, std::pair{16, 3400},
                                std::pair{16, 4100}, std::pair{35, 700}, std::pair{35, 1100}, std::pair{35, 3700}})
        EXPECT_NE(dynamic_cast<TCustomFactFlowItem *>(list->FindItemWord(qint16(group), qint16(ident))), nullptr)
            << group << "_" << ident;
    // The 2011 form in the order it lists its codes.
    std::vector<int> codes;
    for (int k = 0; k < list->GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(list->GetItems(k));
            line && line->GetGroupNo() == 35 && line->Code() > 0 && !line->EcoFlagSet(efDELETED))
            codes.push_back(line->Code());
    EXPECT_EQ(codes, (std::vector<int>{4450, 4400, 4100, 4110, 4111, 4112, 4113, 4115, 4119, 4120, 4121, 4122,
                                       4123, 4124, 4129, 4200, 4210, 4211, 4212, 4213, 4214, 4219, 4220, 4221,
                                       4222, 4223, 4224, 4229, 4300, 4310, 4311, 4312, 4313, 4314, 4319, 4320,
                                       4321, 4322, 4323, 4329, 4500, 4490}));
}

TEST(ShippedTemplates, ASecondBuildWritesTheSameBytes)
{
    QTemporaryDir dir;
    const auto savedToday = ProjectFileHooks().Today;
    ProjectFileHooks().Today = &TemplateSaveDate;
    {
        TProjectManager manager;
        BuildGlobalInfo(QStringLiteral(DRAVENT_SOURCES_DIR), manager);
        SetTemplatesFolder(dir.path());
        SavePrjManagerInfo(&manager);
        WriteTemplates(manager, ReadTemplateRows(QStringLiteral(DRAVENT_SOURCES_DIR)), dir.path());
    }
    ProjectFileHooks().Today = savedToday;
    SetTemplatesFolder(QString());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 22);
    for (const QString &name : files)
        EXPECT_TRUE(ReadAll(dir.filePath(name)) == ReadAll(QStringLiteral(DRAVENT_TEMPLATES_DIR "/") + name))
            << qPrintable(name);
}

} // namespace
