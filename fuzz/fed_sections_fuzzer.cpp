// Feeds exchange files to the section importers over variants made from
// the shipped templates: the balance sheet and income statement sections,
// the cash-flow codes of all three code sets, the item descriptions and the
// activity data, then the variant is parsed and evaluated as the import
// command does, and closed unsaved.
//
// The first byte picks how the rest is used: below 0x80 the rest follows a
// header the fuzzer writes (its version, activity, money and periods taken
// from that byte), so that mutations reach the sections at once; from 0x80
// on the rest is the whole file.
//
// The templates are the ones the test tree builds: the folder named by
// DRAVENT_TEMPLATES_DIR, else "Templates" beside the fuzzer, else the test
// tree's beside the fuzzer's tree.
//
// Making a variant from a template (reading the template and completing
// it) costs many times what the import itself does. So each variant is made
// once per process for the record its header asks for, saved to a stream
// in memory, and read back when a new variant with that record is needed;
// the first read-back must save to the very bytes the variant made from the
// template saved to.
//
// Reading a variant back, linking and evaluating it and closing it again
// still cost many times the import, so a variant read back is kept open for
// the inputs that follow with its record (ImportResets.h) and each import is
// undone in place: the figures the statement sections wrote are put back,
// and the families the activity importers changed (rows made and dropped,
// codes, flags, norms) are read back from the bytes they saved to. What an
// import leaves is linked and evaluated the first time it occurs (the
// figures after a file of the statements alone, the bytes the families save
// to after one with other sections): the same variant evaluates the same way
// again. Then the variant is spent and read back anew. A variant brought
// back must save to the very bytes it saved to before its first import.
// After a file with other sections that is checked every time, and a variant
// that differs is made again. After a file of the statements alone, which
// writes only figures, it is checked after the first import into a variant
// read back and every sixteenth time; a variant that differs at a sixteenth
// time is made again and checked after every input of its record from then
// on. Only a difference left by the one input run on a variant known to be
// as made is a finding, so each finding fails again when run alone.
//
// An input that allocates more than it frees is run a second time by
// libFuzzer, with a leak check over the whole heap, which costs more than
// the input. So the fixture allocates what it keeps for good up front: the
// families' indexes of keys are built as a variant is read back, and what
// was evaluated is remembered in a table made once.
//
// Files of any number of periods the reader accepts are imported: up to the
// 16380 a variant holds. Each period costs the making, the reading back and
// the evaluation of the variant, so a file of many periods is slow (the seeds
// of more than two years reach that range at once; the README states what a
// file of the most periods costs).
//
// Besides "no crash, no leak, no hang" (and no undefined arithmetic on the
// file's integers), every import that passes the header ends with the
// variant closed or brought back to what it was before the import.

#include "FuzzCheck.h"
#include "ImportResets.h"

#include "assets/AssetsClasses.h"
#include "core/Cp1251.h"
#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/Streams.h"
#include "economics/EconomicsClasses.h"
#include "exchange/ImportActivities.h"
#include "exchange/ImportFedCommands.h"
#include "exchange/ImportStatements.h"
#include "loans/LoansClasses.h"
#include "loans/LoansFamily.h"
#include "partners/PartnersClasses.h"
#include "reported/ReportedClasses.h"
#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ReferenceFolders.h"
#include "shell/ShellClasses.h"
#include "shell/UserDataFolders.h"
#include "statements/StatementClasses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

class QuietMessages final : public TMessageService
{
public:
    int Show(const TMessageRequest &request) override { return DefaultMessageResult(request); }
};

// What a variant made from a template saves, and the order of its families:
// sections of one priority stand in the order the template gave them, which
// sorting them again need not keep.
struct Prepared {
    QByteArray Stream; // empty: the template refused the record
    std::vector<qint16> Families;
};

std::vector<qint16> FamilyOrder(TProject *V)
{
    std::vector<qint16> order;
    for (int i = 0; i < V->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(V->GetItems(i)))
            order.push_back(family->GetIdentNo());
    return order;
}

// A variant read back from the stream of a prepared one, as the template
// made it: its families completed and in the same order, not yet linked.
TProject *ReadBack(TProjectManager &Manager, const Prepared &From)
{
    TMemoryStream stream(From.Stream);
    auto *V = new TProject(&Manager);
    try {
        V->SetInUse(true);
        V->LoadFromStream(stream);
        KvorCreateFamilies(V);
        V->SortFamilies();
        for (int i = 0; i < int(From.Families.size()); ++i)
            for (int j = i; j < V->GetCount(); ++j)
                if (auto *family = dynamic_cast<TFamily *>(V->GetItems(j));
                    family && family->GetIdentNo() == From.Families[size_t(i)]) {
                    V->Move(j, i);
                    break;
                }
        V->Init(nullptr);
        V->SetInUse(false);
        V->SetDirty(false);
    } catch (...) {
        delete V;
        throw;
    }
    return V;
}

QByteArray SavedStream(TProject *V)
{
    TMemoryStream stream;
    V->SaveToStream(stream);
    return stream.Bytes();
}

void Close(TProjectManager &Manager, TProject *V)
{
    V->SetDirty(false);
    Manager.CloseProject(V);
    Check(Manager.IndexOfProject(V) < 0);
}

// A record's variant: the stream it was made from and, while it stands
// open between inputs, the variant ready for an import.
struct Made {
    Prepared From;
    TProject *V = nullptr;
    std::unique_ptr<ImportReset> Fresh;
    QByteArray FreshStream; // what the variant ready for an import saves to
    QByteArray Record;      // the record that made it
    unsigned Restores = 0;
    unsigned Renewals = 0;
    bool CheckEachRestore = false; // a restore of this record once left a difference
    bool JustRenewed = false;      // no import since the variant was read back
    unsigned long long LastUse = 0;
};

// The variants made so far, by the record that made them.
class PreparedVariants
{
public:
    // The variant of the record, open and ready for an import; null when the
    // template refused the record.
    Made *Ready(TProjectManager &Manager, const TProjectCreateStruct &P)
    {
        const QByteArray key(reinterpret_cast<const char *>(&P), qsizetype(offsetof(TProjectCreateStruct, Reserved)));
        auto it = m_made.find(key);
        TProject *readBack = nullptr; // the variant just made, read back
        if (it == m_made.end()) {
            // Inputs whose headers differ only in their dates can ask for
            // any number of records: the oldest ones are forgotten.
            if (m_made.size() >= kKept || m_keptBytes >= kKeptBytes)
                Forget(Manager);
            Made made;
            made.From = Prepare(Manager, P, readBack);
            made.Record = key;
            m_keptBytes += size_t(made.From.Stream.size());
            it = m_made.emplace(key, std::move(made)).first;
        }
        Made &made = it->second;
        if (made.From.Stream.isEmpty())
            return nullptr;
        made.LastUse = ++m_uses;
        if (!made.V) {
            CloseLeastUsed(Manager, size_t(made.From.Stream.size()));
            Renew(Manager, made, readBack);
        }
        return &made;
    }

    // Closes the variant, as what the import did to it cannot be undone in
    // place, and reads a new one back at once: the input that spent the
    // variant frees about as many blocks as it allocates, so libFuzzer's
    // leak check does not run the next input twice for the new variant.
    // A variant read back from M's stream just now may be handed over.
    static void Renew(TProjectManager &Manager, Made &M, TProject *ReadAlready = nullptr)
    {
        if (M.V)
            Close(Manager, M.V);
        const std::unique_ptr<ImportReset> was = std::move(M.Fresh);
        M.V = ReadAlready ? ReadAlready : ReadBack(Manager, M.From);
        PrepareForImports(M.V);
        M.Fresh = was ? std::make_unique<ImportReset>(M.V, *was) : std::make_unique<ImportReset>(M.V);
        M.JustRenewed = true;
        if (M.FreshStream.isEmpty())
            M.FreshStream = SavedStream(M.V);
        else if (++M.Renewals % 16 == 0)
            Check(SavedStream(M.V) == M.FreshStream);
    }

    // Undoes an import in place. After files of the statements alone, which
    // only write figures (the tests prove it), the figures are put back and
    // the variant so brought back must save to the bytes it saved to before
    // its first import, checked after the first import into a variant read
    // back and every sixteenth time; one that differs at a sixteenth time is
    // made again, and from then on each variant of the record is checked
    // after every input. A difference after one input into a variant known
    // to be as made is that input's finding. After a file with other
    // sections the families that save otherwise than before the import are
    // read back as well, and every variant so brought back must save to
    // those bytes as a whole: one that does not, or whose change could not
    // be undone, is made again.
    static void BringBack(TProjectManager &Manager, Made &M, bool OtherSections)
    {
        const bool alone = M.CheckEachRestore || std::exchange(M.JustRenewed, false);
        if (!OtherSections) {
            M.Fresh->Restore(M.V);
            if ((alone || ++M.Restores % 16 == 0) && SavedStream(M.V) != M.FreshStream) {
                Check(!alone);
                M.CheckEachRestore = true;
                Renew(Manager, M);
            }
        } else if (!M.Fresh->RestoreFamilies(M.V) || SavedStream(M.V) != M.FreshStream) {
            Renew(Manager, M);
        }
    }

private:
    static constexpr size_t kKept = 64;
    // Variants kept open at once; one of a year's periods holds a few
    // megabytes and saves to under 100 KB, one of many periods holds about
    // twenty times the bytes it saves to (8 KB a period): those bytes bound
    // them too. (One variant stays open whatever its size.)
    static constexpr int kOpen = 32;
    static constexpr size_t kOpenBytes = size_t(8) << 20;
    static constexpr size_t kKeptBytes = size_t(64) << 20;

    static void CloseMade(TProjectManager &Manager, Made &M)
    {
        Close(Manager, M.V);
        M.V = nullptr;
        M.Fresh.reset();
    }

    void Forget(TProjectManager &Manager)
    {
        for (auto &[key, made] : m_made)
            if (made.V)
                CloseMade(Manager, made);
        m_made.clear();
        m_keptBytes = 0;
    }

    // Makes room for a variant that saves to Bytes.
    void CloseLeastUsed(TProjectManager &Manager, size_t Bytes)
    {
        for (;;) {
            int open = 0;
            size_t bytes = Bytes;
            Made *least = nullptr;
            for (auto &[key, made] : m_made)
                if (made.V) {
                    ++open;
                    bytes += size_t(made.From.Stream.size());
                    if (!least || made.LastUse < least->LastUse)
                        least = &made;
                }
            if (!least || (open < kOpen && bytes <= kOpenBytes))
                return;
            CloseMade(Manager, *least);
        }
    }

    // What the template makes of the record, and in Again the variant read
    // back from it (null when the template refused the record).
    static Prepared Prepare(TProjectManager &Manager, const TProjectCreateStruct &P, TProject *&Again)
    {
        Again = nullptr;
        TProject *made = nullptr;
        try {
            made = CreateProjectFromTemplate(&Manager, P);
        } catch (const std::exception &) {
            return {};
        }
        if (!made)
            return {};
        const Prepared prepared{SavedStream(made), FamilyOrder(made)};
        Close(Manager, made);
        // Read back, the variant is the one the template made; it is the
        // first one imported into.
        Again = ReadBack(Manager, prepared);
        Check(SavedStream(Again) == prepared.Stream && FamilyOrder(Again) == prepared.Families);
        return prepared;
    }

    std::map<QByteArray, Made> m_made;
    size_t m_keptBytes = 0; // the streams of m_made
    unsigned long long m_uses = 0;
};

// What was linked and evaluated, by the record of the variant and what the
// import left in it, in a table made once: remembering one more allocates
// nothing. (libFuzzer runs an input that allocates more than it frees again,
// with a leak check over the whole heap.) A table that fills up is emptied:
// what it forgot is only linked and evaluated again.
class EvaluatedStates
{
public:
    EvaluatedStates() : m_slots(kSlots) {}

    // Whether the digest (of the record of the variant and what the import
    // left in it) was not met before; from now on it was.
    bool Insert(QByteArrayView Sha1)
    {
        Digest digest{};
        std::memcpy(digest.data(), Sha1.data(), std::min(digest.size(), size_t(Sha1.size())));
        if (m_used >= kSlots / 4 * 3) {
            std::fill(m_slots.begin(), m_slots.end(), Digest{});
            m_used = 0;
        }
        quint64 start = 0;
        std::memcpy(&start, digest.data(), sizeof start);
        for (size_t i = size_t(start) % kSlots;; i = (i + 1) % kSlots) {
            if (m_slots[i] == digest)
                return false;
            if (m_slots[i] == Digest{}) {
                m_slots[i] = digest;
                ++m_used;
                return true;
            }
        }
    }

private:
    using Digest = std::array<unsigned char, 20>;
    static constexpr size_t kSlots = size_t(1) << 20;
    std::vector<Digest> m_slots; // all zero: empty
    size_t m_used = 0;
};

QString TemplatesFolder()
{
    const QString named = qEnvironmentVariable("DRAVENT_TEMPLATES_DIR");
    if (!named.isEmpty())
        return named;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QDir bin = QFileInfo(self).dir();
    for (const QString &candidate : {bin.filePath(QStringLiteral("Templates")),
                                     bin.filePath(QStringLiteral("../../build-test/bin/Templates"))})
        if (QFileInfo::exists(QDir(candidate).filePath(QStringLiteral("UsnoInput.FCT"))))
            return QDir(candidate).canonicalPath();
    return {};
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
        InstallMessageService(&messages);
        SetUserDataFolder(dir.path());
        InitFamilySets();
        const QString templates = TemplatesFolder();
        if (templates.isEmpty()) {
            std::fprintf(stderr, "fed_sections_fuzzer: no variant templates found; build the test tree's "
                                 "reference data or set DRAVENT_TEMPLATES_DIR\n");
            std::exit(1);
        }
        SetTemplatesFolder(templates);
        LoadPrjManagerInfo(&manager);
        services.AskImportVariantName = [](TProjectManager *, TProjectCreateStruct &P) {
            P.PrjPrjName.Set(QStringLiteral("Импорт"));
            return true;
        };
        services.ShowImportErrors = [](const QStringList &) { return true; };
        SetFEDImportServices(&services);
    }
    QuietMessages messages;
    QTemporaryDir dir;
    TProjectManager manager;
    TFEDImportServices services;
    PreparedVariants variants;
    EvaluatedStates evaluated;
};

// Whether the file has a section other than those of its header and of the
// statements: one the activity importers may read.
bool HasOtherSections(const TFEDFile &File)
{
    static const QStringList known{QStringLiteral("Версия"),  QStringLiteral("Предприятие"),
                                   QStringLiteral("Период"),  QStringLiteral("Баланс"),
                                   QStringLiteral("Отчет"),   QStringLiteral("Денежные средства")};
    for (const QString &line : File.FileText) {
        const QString text = line.trimmed();
        if (!text.startsWith(u'['))
            continue;
        const qsizetype end = text.indexOf(u']');
        if (!known.contains(text.mid(1, end < 0 ? -1 : end - 1), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A header of the version, activity, money and periods the byte picks.
QString Header(uint8_t Pick)
{
    static const char *const versions[] = {"2.0", "2.1", "2.2", "1.0"};
    static const char *const kinds[] = {"1", "2", "3", "100"};
    static const char *const moneys[] = {"ТЫС. РУБ.", "руб"};
    static const char *const periods[] = {"01.01.2010\n31.12.2010\n", "01.01.2004\n31.12.2004\n",
                                          "01.01.2011\n31.12.2011\n", "01.01.2012\n31.03.2012\n"};
    return QStringLiteral("[Версия]\n%1\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678;10.11\n%2\n%3\n"
                          "[Период]\n%4")
        .arg(QString::fromLatin1(versions[Pick % 4]), QString::fromUtf8(moneys[(Pick >> 2) % 2]),
             QString::fromLatin1(kinds[(Pick >> 3) % 4]), QString::fromLatin1(periods[(Pick >> 5) % 4]));
}

} // namespace

// libFuzzer's entropic schedule keeps a list of rare features (an edge with
// a bucket of its count): at least the hundred rarest, and beyond them every
// feature met fewer times than a threshold, 255 unless told. It looks each
// feature a run meets up in that list. A run here imports, links, evaluates
// and reads back a whole variant and meets thousands of features, so with
// that threshold the list holds thousands of them for most of a run of the
// fuzzer, and the look-ups cost more than the inputs. With 16 the features
// every input meets soon leave the list. A threshold given on the command
// line is kept.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static const char option[] = "-entropic_feature_frequency_threshold=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], option, sizeof option - 1) == 0)
            return 0;
    static char threshold[] = "-entropic_feature_frequency_threshold=16";
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, threshold);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QString text;
    if (data[0] < 0x80) {
        text = Header(data[0]) + Cp1251::Decode(rest);
    } else if (!DecodeFEDBytes(rest, text)) {
        return 0;
    }
    TFEDFile file;
    file.SetText(text);
    TFEDImportContext ctx{file, Currency(), QString()};
    TProjectCreateStruct P;
    if (!ReadFEDHeader(ctx, P).isEmpty())
        return 0;
    P.PrjPrjName.Set(QStringLiteral("Импорт"));
    P.Reserved = kLinkFamiliesLater;
    Made *made = setup.variants.Ready(setup.manager, P);
    if (!made)
        return 0;
    TProject *V = made->V;
    bool imported = false;
    bool failed = false;
    try {
        ImportStatementSections(V, ctx);
        imported = ImportMoneyFlowSections(V, ctx) && ImportActivityData(V, ctx);
    } catch (const std::exception &) {
        failed = true;
    }
    // What the import left, to tell whether it was linked and evaluated
    // before: the figures after a file of the statements alone, the bytes
    // the families save to after one with other sections (their importers
    // make rows and set codes, flags and norms beside figures).
    const bool other = HasOtherSections(file);
    QCryptographicHash left(QCryptographicHash::Sha1);
    left.addData(made->Record);
    bool known = false; // what the import left is described
    if (!failed && other) {
        left.addData("S");
        known = made->Fresh->ImportedState(V, left);
    } else if (!failed) {
        const QByteArray figures = made->Fresh->ImportedFigures(V);
        left.addData(figures);
        known = !figures.isEmpty();
    }
    // What was not met before in this variant is linked and evaluated; the
    // variant is spent then.
    if (imported &&
        (!known || setup.evaluated.Insert(left.resultView()))) {
        try {
            V->SetInUse(true);
            V->ParseFamilies();
            V->EvaluateAll();
            V->SetInUse(false);
        } catch (const std::exception &) {
            V->SetInUse(false);
        }
        PreparedVariants::Renew(setup.manager, *made);
    } else if (!known) {
        V->SetInUse(false);
        PreparedVariants::Renew(setup.manager, *made);
    } else {
        PreparedVariants::BringBack(setup.manager, *made, other);
    }
    return 0;
}
