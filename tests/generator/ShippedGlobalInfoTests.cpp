// What the build generated from data/sources into the Templates folder: the
// global information file as the program reads it, the statutory forms its
// catalogue holds, and the same bytes from a second build.
#include "GlobalInfoSources.h"
#include "VariantTemplates.h"

#include "core/DateSerials.h"
#include "core/FlagLetters.h"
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
                !line->XGetFlags(E).Contains(ffExtend2011Items))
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
                    ASSERT_TRUE(a.FamilyNo == -1 || a.FamilyNo == kFinInputCatalogueNo) << qPrintable(where);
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

const std::vector<int> kBalance2011 = {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1100, 1210, 1220, 1230, 1240,
                                       1250, 1260, 1200, 1600, 1310, 1320, 1340, 1350, 1360, 1370, 1300, 1410,
                                       1420, 1430, 1450, 1400, 1510, 1520, 1530, 1540, 1550, 1500, 1700};
// With the exploration assets added in section I.
const std::vector<int> kBalance2012 = {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1180, 1190, 1100, 1210, 1220,
                                       1230, 1240, 1250, 1260, 1200, 1600, 1310, 1320, 1340, 1350, 1360, 1370,
                                       1300, 1410, 1420, 1430, 1450, 1400, 1510, 1520, 1530, 1540, 1550, 1500,
                                       1700};
const std::vector<int> kIncome2011 = {2110, 2120, 2100, 2210, 2220, 2200, 2310, 2320, 2330, 2340, 2350, 2300,
                                      2410, 2421, 2430, 2450, 2460, 2400, 2510, 2520, 2500, 2900, 2910};

const std::vector<int> kBalance2004 = {110, 120, 130, 135, 140, 145, 150, 190, 210, 211, 212, 213, 214,
                                       215, 216, 217, 220, 230, 231, 240, 241, 250, 260, 270, 290, 300,
                                       410, 411, 420, 430, 431, 432, 470, 490, 510, 515, 520, 590, 610,
                                       620, 621, 622, 623, 624, 625, 630, 640, 650, 660, 690, 700};
const std::vector<int> kIncome2004 = {10,  20,  29,  30,  40,  50,  60,  70,  80,  90,  100,
                                      120, 130, 140, 141, 142, 150, 190, 200, 201, 202};
// From 2007 the other income and expenses are no longer split by kind.
const std::vector<int> kIncome2007 = {10,  20,  29,  30,  40,  50,  60,  70,  80,  90,
                                      100, 140, 141, 142, 150, 190, 200, 201, 202};
// The forms of small enterprises.
const std::vector<int> kSmallBalance2011 = {1150, 1170, 1210, 1250, 1230, 1600, 1300,
                                            1410, 1450, 1510, 1520, 1550, 1700};
const std::vector<int> kSmallIncome2011 = {2110, 2120, 2330, 2340, 2350, 2410, 2400};

const FormEdition kFormEditions[] = {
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
