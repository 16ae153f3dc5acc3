// Feeds arbitrary bytes to the readers of variant files: the whole-variant
// reader (as an exchange file from memory, or as a variant file with its
// attached document from disk) and the head-only reader of the variant list.
// Besides "no crash, no leak, no hang, no huge allocation", a variant that
// was read must save and read back again. The first byte picks the reader;
// the rest is the file (for the variant's partner list, a format version
// byte and then the list's stream). Variants are read under a project manager whose
// global families hold a small statement catalogue and cash-flow line list,
// so that statement families make their lines and read their values from the file,
// and a budget catalogue whose rows take their amounts from cash-flow rows.

#include "FuzzCheck.h"
#include "FuzzFolders.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/EconomicsClasses.h"
#include "loans/LoansClasses.h"
#include "partners/PartnerLists.h"
#include "partners/PartnersClasses.h"
#include "loans/LoansFamily.h"
#include "assets/AssetsClasses.h"
#include "assets/PlanUseProfitFamily.h"
#include "assets/ProfitFamily.h"
#include "core/DescItems.h"
#include "reported/BudgetFamilies.h"
#include "reported/FactFlowFamilies.h"
#include "reported/ReportedClasses.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"
#include "shell/UserDataFolders.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinOutFamilies.h"
#include "statements/StatementClasses.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {


// An item with a matrix of three fields, so that item heads and matrices are read.
class FuzzItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(FuzzItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit FuzzItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, DefaultFieldsCount()) {}
};
KVOR_DEFINE_OBJECT_CLASS(FuzzItem, TKvorItem)

// Answers every question with its default button, silently.
class QuietMessages final : public TMessageService
{
public:
    int Show(const TMessageRequest &request) override { return DefaultMessageResult(request); }
};

// Input families over the catalogue: the balance sheet and the income statement.
class FuzzBalanceFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(FuzzBalanceFamily)

public:
    explicit FuzzBalanceFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
    {
        FIdentNo = 104;
        CreateItems(QStringLiteral("TFinLocalInpItem"), kFinInputCatalogueNo, 0);
    }
};
KVOR_DEFINE_OBJECT_CLASS(FuzzBalanceFamily, TFinLocalInFamily)

class FuzzReportFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(FuzzReportFamily)

public:
    explicit FuzzReportFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
    {
        FIdentNo = 105;
        CreateItems(QStringLiteral("TFinLocalInpItem"), kFinInputCatalogueNo, 1);
    }
};
KVOR_DEFINE_OBJECT_CLASS(FuzzReportFamily, TFinLocalInFamily)

// Editions 1996, 2000, 2004, 2007, 2011 and 2013; a few lines of groups 0
// and 1 named in all of them, some computed from others.
void FillCatalogue(TProjectManager &Manager)
{
    const TDateTime editions[] = {EncodeDate(1996, 7, 1), EncodeDate(2000, 4, 1), EncodeDate(2004, 1, 1),
                                  EncodeDate(2007, 1, 1), EncodeDate(2011, 2, 1), EncodeDate(2013, 1, 1)};
    for (TDateTime date : editions)
        Manager.FinCalendar()->AddDate(date, 0);
    // The output catalogues stay empty: output families read from a file make no lines.
    new TFinGlobalOutFactFamily(Manager.GetFamilyManager());
    new TFinGlobalOutPlanFamily(Manager.GetFamilyManager());
    auto *catalogue = new TFinGlobalInFamily(Manager.GetFamilyManager());
    struct Line {
        qint16 Group, Ident;
        const char *Flags;
        int Formula;
        const char *Args;
    };
    for (const Line &l : {Line{0, 1100, "C", 1, "0_1110 0_1150"}, Line{0, 1110, "E", 0, ""},
                          Line{0, 1150, "E", 0, ""}, Line{0, 1600, "C", 0, "0_1100"},
                          Line{1, 2100, "C", 2, "1_2110 1_2120"}, Line{1, 2110, "E", 0, ""},
                          Line{1, 2120, "E-", 0, ""}, Line{1, 2400, "Cr", 92, "1_2110"}}) {
        auto *line = new TFinGlobalInpItem(catalogue);
        line->SetGroupNo(l.Group);
        line->SetIdentNo(l.Ident);
        for (int e = 0; e < int(std::size(editions)); ++e) {
            line->XSetName(e, QStringLiteral("Статья %1").arg(l.Ident));
            if (*l.Args)
                line->SetFormula(editions[e], 0, QString::fromLatin1(l.Args), l.Formula, QString(), QString());
        }
        line->LoadFlags(0, QString::fromLatin1(l.Flags));
        line->XSetCode(0, l.Ident);
    }
}

// The cash-flow line list: both layouts with a few lines and their data rows,
// so that a cash-flow family read from a file makes its lines and links them.
void FillCashFlowList(TProjectManager &Manager)
{
    auto *list = new TGlbFactInpFlowFamily(Manager.GetFamilyManager());
    list->AddDateToCalendar(kFlowLayout2000, EncodeDate(2000, 4, 1));
    list->AddDateToCalendar(kFlowLayout2011, EncodeDate(2011, 2, 1));
    for (qint16 ident : {20, 30, 100, 200, 1200, 1400, 1711, 1712, 1713, 2700, 3300, 3400, 4100, 4200, 4300, 4400,
                         4600, 4800}) {
        TFlowItemCreateStruct r;
        r.ItemIdentNo = ident;
        r.ItemName = QStringLiteral("Строка %1").arg(ident);
        (new TDataFactFlowItem(list))->CreateParam(&r);
    }
    struct Line {
        const char *Class;
        qint16 Ident, Parent;
        const char *Flags;
    };
    for (qint16 group : {kFlowLayout2000, kFlowLayout2011})
        for (const Line &l : {Line{"TInpFactFlowItem", 0, 0, "yds"}, Line{"TBegFactFlowItem", 100, 0, "d"},
                              Line{"TInpFactFlowItem", 4200, 0, "Gd"}, Line{"TInpFactFlowItem", 1200, 4200, "2d"},
                              Line{"TInpFactFlowItem", 200, 1200, "d"}, Line{"TInpFactFlowItem", 1400, 4200, "2d-"},
                              Line{"TInpFactFlowItem", 20, 0, "y"}, Line{"TInpFactFlowItem", 3400, 0, "y"},
                              Line{"TInpFactFlowItem", 30, 0, "y"}, Line{"TInpFactFlowItem", 4100, 0, "y"},
                              Line{"TSumFactFlowItem", 4300, 0, "d"}, Line{"TInpFactFlowItem", 4400, 0, "d"}}) {
            TFlowItemCreateStruct r;
            r.ItemGroupNo = group;
            r.ItemIdentNo = l.Ident;
            r.ItemParentGroupNo = l.Parent ? group : 0;
            r.ItemParentIdentNo = l.Parent;
            r.ItemName = QStringLiteral("Статья %1").arg(l.Ident);
            r.ItemCode = l.Ident;
            StrToBaseFinFlags(QString::fromLatin1(l.Flags), r.ItemFlags);
            list->CreateNewKvorObject(QString::fromLatin1(l.Class))->CreateParam(&r);
        }
}

// The budget rows: one taking its amounts from the cash-flow rows 1711 to
// 1713, one of its own, so that a family made for an old file or read
// without amounts takes them over.
void FillBudgetCatalogue(TProjectManager &Manager)
{
    auto *list = new TGlbInpBudgetFamily(Manager.GetFamilyManager());
    struct Row {
        qint16 Group, Ident, Import;
    };
    qint32 order = 0;
    for (const Row &r : {Row{32, 0, 0}, Row{32, 10, 1710}, Row{32, 20, 0}, Row{16, 0, 0}}) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = r.Group;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QStringLiteral("Бюджет %1").arg(r.Ident);
        if (r.Ident != 0)
            record.ItemParentGroupNo = r.Group;
        if (r.Import != 0) {
            record.ItemImportFamily = kFactFlowFamilyNo;
            record.ItemImportIdentNo = r.Import;
        }
        record.ItemOrder = order += 10;
        (new TInpBudgetItem(list))->CreateParam(&record);
    }
}

// The profit and use-of-profit lists with one row each, so that the profit
// sections of a plan read from a file mirror something.
void FillProfitLists(TProjectManager &Manager)
{
    TFamily *lists[] = {new TGlbProfitFamily(Manager.GetFamilyManager()),
                        new TGlbUseProfitFamily(Manager.GetFamilyManager())};
    const qint16 groups[] = {128, 96};
    for (int k = 0; k < 2; ++k) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = groups[k];
        record.ItemIdentNo = 20;
        record.ItemName = QStringLiteral("Строка");
        (new TGlobalItem(lists[k]))->CreateParam(&record);
    }
}

struct Setup {
    Setup()
    {
        RegisterShellClasses();
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterEconomicsClasses();
        RegisterPartnerClasses();
        RegisterLoansClasses();
        RegisterAssetsClasses();
        RegisterKvorClass(&FuzzItem::ClassInfo);
        // The class names of the seeds written by the shell and statement tests.
        RegisterKvorClass(QStringLiteral("TestInputFamily"), TTreeFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestSumFamily"), TTreeFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestTreeFamily"), TTreeFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestMatrixItem"), FuzzItem::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestBalanceFamily"), FuzzBalanceFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestReportFamily"), FuzzReportFamily::ClassInfo.Construct);
        InstallMessageService(&messages);
        // The user's data folders (documents found in a file land there) are
        // a temporary folder of this run, never the user's own.
        SetUserDataFolder(dir.path());
        FillCatalogue(manager);
        FillCashFlowList(manager);
        FillBudgetCatalogue(manager);
        FillProfitLists(manager);
    }
    QuietMessages messages;
    bool inMemory = UseMemoryTempFolder();
    QTemporaryDir dir;
    TProjectManager manager;
};

void ReadBack(TProject &P, TProjectManager &Manager)
{
    TMemoryStream saved;
    P.SaveToStream(saved);
    saved.SetPosition(0);
    TProject again(&Manager);
    again.LoadFromStream(saved);
    Check(again.GetVarNum() == P.GetVarNum() && again.GetEntName() == P.GetEntName() &&
          again.GetCount() == P.GetCount() && again.Notes() == P.Notes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    const QByteArrayView file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (mode == 0) {
            TProject p(&setup.manager);
            TMemoryStream stream(file);
            p.LoadFromStream(stream);
            ReadBack(p, setup.manager);
        } else if (mode == 1) {
            const QString name = setup.dir.path() + QStringLiteral("/000001.var");
            {
                QFile f(name);
                Check(f.open(QIODevice::WriteOnly) && f.write(file.data(), file.size()) == file.size());
            }
            TProject p(&setup.manager);
            p.LoadFromFile(name);
        } else if (mode == 2) {
            TVarDesc desc(nullptr);
            TMemoryStream stream(file);
            desc.LoadFromStream(stream);
        } else if (!file.isEmpty()) {
            // Every layout the partner list has had: raw blocks before 34, tagged from it.
            TStreamFormatVersionGuard version(1 + quint8(file[0]) % 40);
            TMemoryStream stream(file.sliced(1));
            TPartnersList list;
            list.LoadFromStream(stream);
            int kept = 0;
            for (int i = 0; i < list.Count(); ++i)
                kept += list.GetItem(i)->Flags.Contains(pfDeleted) ? 0 : 1;
            TMemoryStream saved;
            list.SaveToStream(saved);
            saved.SetPosition(0);
            TStreamFormatVersionGuard current(kCurrentStreamFormatVersion);
            TPartnersList again;
            again.LoadFromStream(saved);
            Check(again.Count() == kept);
        }
    } catch (const Exception &) {
    }
    Check(StreamFormatVersion == 0);
    return 0;
}
