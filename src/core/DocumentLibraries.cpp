/*
 * Picks a document library by the target's suffix, loads it and asks its entry point for an
 * exporter. All state sits in one binding shared by the whole program, so a single library is
 * bound at a time and a target of the other kind first pushes the bound one out. A caller takes an
 * exporter from GetExportManager, writes into it, runs it with FinishWordExport and gives it back
 * through ReleaseExportManager, which empties the binding.
 */
#include "core/DocumentLibraries.h"

#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/LibraryLoaders.h"
#include "core/MessageService.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The bound library with the exporter it made: the exporter goes first.
class TBoundLibrary
{
public:
    TBoundLibrary(TLoadedLibrary &Library, QString FileName) : m_library(&Library), m_fileName(std::move(FileName)) {}
    ~TBoundLibrary() { m_exporter.Reset(); }
    TBoundLibrary(const TBoundLibrary &) = delete;
    TBoundLibrary &operator=(const TBoundLibrary &) = delete;

    TLoadedLibrary &Library() const { return *m_library; }
    const QString &FileName() const { return m_fileName; }
    // The binding's own reference to the last exporter the library made.
    void Keep(const TRTFPtr<IRTFExport> &Exporter) { m_exporter = Exporter; }

private:
    TLoadedLibrary *m_library;
    QString m_fileName;
    TRTFPtr<IRTFExport> m_exporter;
};

struct TBinding {
    // The class can be neither copied nor assigned, so the slot is built in place with emplace and
    // ended with reset.
    std::optional<TBoundLibrary> Slot;
    QString Target;
    QStringList Held;
};

TBinding &Binding()
{
    static TBinding binding;
    return binding;
}

// Forgets the slot: first the exporter, then the library.
void LetGo(TBinding &B)
{
    // The name is read from the slot, so it has to leave Held before the reset destroys the slot.
    if (B.Slot)
        B.Held.removeAll(B.Slot->FileName());
    B.Slot.reset();
    B.Target.clear();
}

} // namespace

QString DocumentLibraryFor(const QString &FileName)
{
    if (FileName.isEmpty())
        return QString::fromLatin1(kRtfLibraryName);
    // Only the text after the last dot counts: "a.b.RTF" gives "RTF" and matches, while
    // "page.html" gives "html" and goes to the DOCX library, as does a name without a suffix.
    const QString suffix = QFileInfo(FileName).suffix();
    const bool rtf = suffix.compare(u"rtf"_s, Qt::CaseInsensitive) == 0 || suffix.compare(u"htm"_s, Qt::CaseInsensitive) == 0;
    return QString::fromLatin1(rtf ? kRtfLibraryName : kDocxLibraryName);
}

TRTFPtr<IRTFExport> GetExportManager(TPermissionType Permission, const QString &FileName)
{
    TBinding &b = Binding();
    const QString wanted = DocumentLibraryFor(FileName);
    // A library an earlier export left bound writes only targets of its own kind.
    if (b.Slot && b.Slot->FileName() != wanted)
        LetGo(b);
    b.Target = FileName;
    if (!b.Slot) {
        try {
            b.Slot.emplace(LoadLibraryFile(wanted), wanted);
        } catch (const Exception &) {
            b.Target.clear();
            ShowError(u"Ошибка загрузки библиотеки \"%1\""_s.arg(wanted));
            return nullptr;
        }
    }
    if (!b.Held.contains(wanted))
        b.Held << wanted;

    // From here on a failure leaves the library bound, and the next request of the same kind
    // reuses it without loading again.
    TGetRTFExportProc proc = nullptr;
    try {
        proc = b.Slot->Library().EntryAs<TGetRTFExportProc>(kGetRTFExportEntry);
    } catch (const Exception &) {
        ShowError(u"Ошибка получения адреса процедуры получения менеджера экспорта"_s);
        return nullptr;
    }

    // The parameter records carry bare pointers into these two strings, so both must stay alive
    // until the entry point has returned.
    const std::u16string fileName = FileName.toStdU16String();
    const std::u16string regKey = AppConfig::RegistryRoot().toStdU16String();
    TRTFFileParams file{};
    file.Size = sizeof file;
    file.FileName = fileName.c_str();
    file.ShowAppend = -1;
    file.Permission = qint16(Permission);
    TRTFExportParams params{};
    params.Size = sizeof params;
    params.Handle = LibraryParentWindow();
    params.RegKey = regKey.c_str();
    params.FileParams = FileName.isEmpty() ? nullptr : &file;

    IRTFExport *made = nullptr;
    const qint32 result = proc(&params, &made);
    // Wrapped before the result is looked at, so that an object handed out together with a
    // non-zero result is released and not leaked.
    TRTFPtr<IRTFExport> exporter = TRTFPtr<IRTFExport>::Adopt(made);
    if (result != 0)
        exporter.Reset();
    if (!exporter) {
        if (result == 1)
            ShowError(u"Ошибка получения менеджера экспорта"_s);
        return nullptr;
    }
    exporter->SetUseHeader(true);
    exporter->SetNotNumberedTables(!ExportSettings().TableNumbers);
    b.Slot->Keep(exporter);
    return exporter;
}

void FinishWordExport(IRTFExport *Exporter)
{
    if (!Exporter)
        return;
    Exporter->SetAutoShowWord(ExportSettings().AutoStart);
    if (Exporter->Execute() == 1)
        ShowError(u"Экспорт в Word закончился с ошибками"_s);
}

qint32 ReleaseExportManager(TRTFPtr<IRTFExport> &Exporter)
{
    TBinding &b = Binding();
    if (!b.Slot)
        return 0;
    // The caller's reference goes first: LetGo then drops the binding's own and after it the
    // library that made the object.
    Exporter.Reset();
    LetGo(b);
    return 0;
}

void FreeExportLibraries()
{
    TBinding &b = Binding();
    LetGo(b);
    b.Held.clear();
}

QString BoundDocumentLibrary()
{
    const TBinding &b = Binding();
    return b.Slot ? b.Slot->FileName() : QString();
}

QString CurrentDocumentTarget()
{
    return Binding().Target;
}

QStringList HeldDocumentLibraries()
{
    return Binding().Held;
}

void SetRTFText(IRTFText *Text, const QString &Value)
{
    if (Text)
        Text->SetText(Value);
}

void AppendRTFText(IRTFText *Text, const QString &Value)
{
    if (Text)
        Text->AppendText(Value);
}
