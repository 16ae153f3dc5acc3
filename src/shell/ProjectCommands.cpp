#include "shell/ProjectCommands.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "core/FileErrors.h"
#include "core/FileReplacements.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/ReadFileStreams.h"
#include "core/StringLists.h"
#include "shell/FamilySets.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "core/Families.h"
#include "core/IntegerLists.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "shell/AttachedDocuments.h"
#include "shell/OrgManagerBinders.h"
#include "shell/ProjectFiles.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "shell/VariantLocks.h"
#include "shell/VariantWizardBinders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString RequireTemplatesFolder()
{
    const QString folder = GetTemplatesFolder();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Ошибка при загрузке template-файла. Отсутствует директория %1.")
                            .arg(QDir::toNativeSeparators(TemplatesFolderPath())));
    return folder;
}

} // namespace

QString PrjManagerInfoFileName()
{
    return RequireTemplatesFolder() + QStringLiteral("InputGlobalInfo.MNG");
}

void LoadPrjManagerInfo(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: LoadPrjManagerInfo");
    // The reader asks for a few bytes at a time: it reads them from a window
    // of the file in memory, filled a large block at a time.
    const QString path = PrjManagerInfoFileName();
    try {
        TReadFileStream file(path);
        Manager->LoadFromStream(file);
    } catch (const std::exception &e) {
        throw FileReadError(path, e, u"файлом общей информации о вариантах"_s);
    }
}

void SavePrjManagerInfo(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: SavePrjManagerInfo");
    Manager->SaveToFile(PrjManagerInfoFileName());
}

QString TemplateFileName(const TProjectCreateStruct &P)
{
    const TCalcType kind = CalcTypeFromActivityCode(P.PrjEntType);
    QString activity;
    switch (kind) {
    case etTRADE: activity = QStringLiteral("Trade"); break;
    case etSERVICE: activity = QStringLiteral("Service"); break;
    case etAGRO: activity = QStringLiteral("Agro"); break;
    case etOTHER: activity = QStringLiteral("Other"); break;
    default: break;
    }
    if (kind == etSIMPLE)
        return QStringLiteral("UsnoInput.FCT");
    if (P.PrjProjectType == ptFactMP)
        return activity + QStringLiteral("SMPInput.FCT");
    if (P.PrjIsFact)
        return QStringLiteral("Fact%1Input.FCT").arg(activity);
    if (P.PrjProjectType == ptStrategic)
        return QStringLiteral("Strat%1Input.PLN").arg(activity);
    return QStringLiteral("Plan%1Input.PLN").arg(activity);
}

TProject *CreateProjectFromTemplate(TProjectManager *Manager, const TProjectCreateStruct &P)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: CreateProjectFromTemplate");
    // The variant applies its own copy while the template is read.
    TProjectCreateStruct record = P;
    const QString path = RequireTemplatesFolder() + TemplateFileName(P);
    const int n = Manager->GetCount();
    TProject *project = nullptr;
    Manager->BeginUpdate();
    try {
        project = new TProject(Manager);
        project->SetCreateStruct(&record);
        try {
            project->SetIsCreateNewProject(true);
            project->SetInUse(true);
            project->SortFamilies();
            project->LoadFromFile(path);
            // A family that is never written to files (it is computed anew
            // whenever a variant is opened) cannot come from the template.
            KvorCreateFamilies(project);
            // Reading leaves the families in file order until they are sorted again.
            project->SortFamilies();
            project->Init(nullptr);
            if (record.Reserved != kLinkFamiliesLater)
                project->ParseFamilies();
            project->SetIsCreateNewProject(false);
            project->SetInUse(false);
            project->SetDirty(false);
            project->SetCreateStruct(nullptr);
            TProjectManagerServices &services = ProjectManagerServices();
            Manager->SetViewManagers(n, services.CreateViewManager ? services.CreateViewManager(project) : nullptr);
        } catch (const std::exception &e) {
            const QString reason = ReadFailureReason(path, e, u"файлом варианта"_s);
            ShowErrorFmt(QStringLiteral("Ошибка %s при создании нового варианта"),
                         {u"чтения файла \"%1\" (%2)"_s.arg(QDir::toNativeSeparators(path), reason)});
            delete project;
            project = nullptr;
        }
    } catch (...) {
        Manager->EndUpdate();
        throw;
    }
    Manager->EndUpdate();
    return project;
}

// ---- the variant commands ------------------------------------------------------------------

namespace {

void ProcessMessages()
{
    if (const auto &process = ProjectManagerServices().ProcessMessages)
        process();
}

// The variant number as its file name: 12 gives "000012.var".
QString VariantFileName(qint32 Number)
{
    return u"%1.var"_s.arg(Number, 6, 10, QChar(u'0'));
}

// The bracket of a command that changes the list of open variants: one
// change event at its end, and the read format version back at 0 whatever
// happened.
class TCommandBracket
{
public:
    explicit TCommandBracket(TProjectManager *Manager) : m_manager(Manager) { m_manager->BeginUpdate(); }
    ~TCommandBracket()
    {
        StreamFormatVersion = 0;
        m_manager->EndUpdate();
    }
    TCommandBracket(const TCommandBracket &) = delete;
    TCommandBracket &operator=(const TCommandBracket &) = delete;

private:
    TProjectManager *m_manager;
};

// Hands V to a new view manager in its entry; from then on the view manager owns it.
TCmdTarget *GiveViewManager(TProjectManager *Manager, TProject *V)
{
    const auto &create = ProjectManagerServices().CreateViewManager;
    TCmdTarget *viewManager = create ? create(V) : nullptr;
    Manager->SetViewManagers(Manager->IndexOfProject(V), viewManager);
    return viewManager;
}

void CreateFirstView(TCmdTarget *ViewManager)
{
    if (const auto &first = ProjectManagerServices().CreateFirstView; first && ViewManager)
        first(ViewManager);
}

// Frees a variant whose entry may already hold its view manager.
void FreeVariant(TProjectManager *Manager, TProject *V)
{
    const int idx = Manager->IndexOfProject(V);
    TCmdTarget *viewManager = idx >= 0 ? Manager->GetViewManagers(idx) : nullptr;
    V->SetDirty(false);
    if (viewManager) {
        Manager->SetViewManagers(idx, nullptr);
        delete viewManager;
    } else {
        delete V;
    }
}

// Closes, without asking, every open variant that Closes picks, from the last entry to the first.
template <class F>
void CloseVariantsWhere(TProjectManager *Manager, F &&Closes)
{
    for (int i = Manager->GetCount() - 1; i >= 0; --i) {
        TProject *project = Manager->GetProjects(i);
        if (project && Closes(project)) {
            project->SetDirty(false);
            Manager->CloseProject(project);
        }
    }
}

// Old fact variants of trade kept their goods sections elsewhere: they take
// them from the trade template, which never becomes a visible variant.
void CompleteOldTradeVariant(TProjectManager *Manager, TProject *V, TProjectCreateStruct &P)
{
    const QString path = RequireTemplatesFolder() + u"FactTradeInput.FCT"_s;
    auto *pattern = new TProject(Manager);
    try {
        pattern->SetCreateStruct(&P);
        pattern->SetIsCreateNewProject(true);
        pattern->SetInUse(true);
        pattern->LoadFromFile(path);
        pattern->SetCreateStruct(nullptr);
        for (qint16 number : {35, 1, 3, 11}) {
            TFamily *family = pattern->GetFamilies(number);
            KVOR_ASSERT(family != nullptr, "ProjectCommands: OpenProject (trade template)");
            if (TFamily *old = V->GetFamilies(number))
                delete old;
            pattern->Remove(family);
            family->SetOwner(V);
            V->Add(family);
        }
    } catch (...) {
        pattern->SetDirty(false);
        delete pattern;
        throw;
    }
    pattern->SetDirty(false);
    delete pattern;
}

// Reads, completes, links and evaluates the variant of FileName and opens its
// first windows; null when it failed (the failure is shown). Lock tells
// whether this copy holds the file's lock; a variant without it is read-only.
TProject *ReadVariantFile(TProjectManager *Manager, const QString &FileName, TVariantLock &Lock)
{
    TCommandBracket bracket(Manager);
    auto *V = new TProject(Manager);
    Lock = LockVariantFile(V, FileName);
    // Until the variant is read, linked and evaluated, a failure is the file's.
    bool fromFile = true;
    try {
        V->LoadFromFile(FileName);
        if (Lock != TVariantLock::Taken)
            V->SetProjectState({vstReadOnly}, true);
        const qint32 version = V->FileFormatVersion();
        Manager->SetCurrentEnterprise(V->GetEntNum());
        V->SetSorted(false);

        // The card as the organisation manager knows it now; when it cannot
        // tell, the card stored in the file stays.
        TProjectCreateStruct P;
        KvorInitProjectCreateStruct(&P);
        V->AskParam(&P);
        P.Reserved = nullptr;
        if (const auto &refresh = ProjectFileHooks().RefreshEnterpriseCard; refresh && refresh(&P))
            V->CreateParam(&P);

        if (V->GetIsFact() && V->GetEntType() == etTRADE && version < 12)
            CompleteOldTradeVariant(Manager, V, P);

        // The families complete and link themselves by the form of the file they came from.
        const TStreamFormatVersionGuard reading(version);
        KvorCreateFamilies(V);
        KvorDropExtraFamilies(V);
        V->SortFamilies();
        V->Init(nullptr);
        if (V->GetIsPlan() && version < 6) {
            TFamily *service = V->GetFamilies(99);
            KVOR_ASSERT(service != nullptr, "ProjectCommands: OpenProject (service family)");
            service->LoadFromNoStream();
        }
        V->SetInUse(true);
        V->ParseFamilies();
        V->EvaluateAll();
        V->SetInUse(false);
        V->SetDirty(false);
        fromFile = false;
        CreateFirstView(GiveViewManager(Manager, V));
    } catch (const std::exception &e) {
        if (fromFile)
            ShowError(DamagedVariantFileMessage(FileName, e));
        else
            ShowError(dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                          : QString::fromLocal8Bit(e.what()));
        FreeVariant(Manager, V);
        return nullptr;
    }
    return V;
}

} // namespace

int IndexOfOpenVariant(TProjectManager *Manager, qint32 VarNum)
{
    if (!Manager || VarNum <= 0 || VarNum == kUnsetRecordValue)
        return -1;
    for (int i = 0; i < Manager->GetCount(); ++i)
        if (TProject *project = Manager->GetProjects(i); project && project->GetVarNum() == VarNum)
            return i;
    return -1;
}

TProject *NewProject(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: NewProject");
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    P.PrjEntNum = Manager->DoGetEntNum();
    if (!NewVariantByWizard(P))
        return nullptr;
    TProject *V = CreateProjectFromTemplate(Manager, P);
    if (!V)
        return nullptr;
    Manager->SetCurrentEnterprise(V->GetEntNum());
    CreateFirstView(Manager->GetViewManagers(Manager->IndexOfProject(V)));
    return V;
}

TProject *OpenProject(TProjectManager *Manager, qint32)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: OpenProject");
    const auto &choose = ProjectManagerServices().ChooseVariant;
    if (!choose)
        return nullptr;
    QString fileName;
    const qint32 number = ChooseVariantFile(true, fileName, Manager->DoGetEntNum(), choose);
    if (number == kUnsetRecordValue)
        return nullptr;
    // A variant that is open already is not read a second time: two copies
    // saved one after the other would lose what the first one saved. Its
    // windows come to the front instead.
    if (const int open = IndexOfOpenVariant(Manager, number); open >= 0) {
        Manager->BringProjectToFront(open);
        return Manager->GetProjects(open);
    }

    TVariantLock lock = TVariantLock::Taken;
    TProject *V = ReadVariantFile(Manager, fileName, lock);
    // A variant open in another copy of the program, or in a folder that
    // cannot be written, is shown but never saved over.
    if (V && lock != TVariantLock::Taken)
        ShowWarning(ReadOnlyVariantText(lock, V->GetPrjName(), fileName));
    return V;
}

bool CanCorrectInPlace(const TProjectCreateStruct &Old, const TProjectCreateStruct &New)
{
    if (Old.PrjTimeType != New.PrjTimeType || Old.PrjFromTime != New.PrjFromTime || Old.PrjToTime != New.PrjToTime ||
        Old.PrjCurrencyCode != New.PrjCurrencyCode)
        return false;
    if (Old.PrjScaleID != New.PrjScaleID && !WordBoolToBool(Old.PrjIsFact))
        return false;
    if (Old.PrjInTotal != New.PrjInTotal || Old.PrjOKVEDId != New.PrjOKVEDId)
        return false;
    if (New.PrjBasisPlanVar > 0 && New.PrjBasisPlanVar != Old.PrjBasisPlanVar)
        return false;
    if (New.PrjEntType == 4 && Old.PrjFlags.Get().contains(u'E') != New.PrjFlags.Get().contains(u'E'))
        return false;
    return true;
}

namespace {

QSet<QChar> FlagLetters(const TProjectCreateStruct &P)
{
    const QString flags = P.PrjFlags.Get();
    return QSet<QChar>(flags.begin(), flags.end());
}

// Whether anything the variant shows of its characteristics changed.
bool CharacteristicsChanged(const TProjectCreateStruct &Old, const TProjectCreateStruct &New)
{
    return Old.PrjProjectType != New.PrjProjectType ||
           std::memcmp(Old.PrjPrjName.Data, New.PrjPrjName.Data, sizeof Old.PrjPrjName.Data) != 0 ||
           Old.PrjScaleValue != New.PrjScaleValue || Old.PrjOKVEDCode.Get() != New.PrjOKVEDCode.Get() ||
           Old.PrjOKONX.Get() != New.PrjOKONX.Get() || FlagLetters(Old) != FlagLetters(New);
}

} // namespace

TProject *CorrectProject(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: CorrectProject");
    if (Manager->GetCount() == 0)
        return nullptr;
    TCmdTarget *viewManager = Manager->GetCurrentViewManager();
    TProject *C = Manager->CurrentProject();
    KVOR_ASSERT(viewManager != nullptr && C != nullptr, "ProjectCommands: CorrectProject");
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    C->AskParam(&P);
    P.Reserved = nullptr;
    const TProjectCreateStruct Old = P;
    if (!ChangeVariantByWizard(P))
        return nullptr;

    if (CanCorrectInPlace(Old, P)) {
        if (!CharacteristicsChanged(Old, P))
            return nullptr;
        TCommandBracket bracket(Manager);
        P.PrjVarNum = Old.PrjVarNum;
        C->CreateParam(&P);
        if (P.PrjScaleValue != Old.PrjScaleValue)
            C->SetLookUpScaleValue(P.PrjScaleValue);
        C->SetModified(true);
        viewManager->Perform(VmUpdateCaption, 0, 0);
        return nullptr;
    }

    TCommandBracket bracket(Manager);
    auto *N = new TProject(Manager);
    try {
        N->CreateParam(&P);
        N->Init(nullptr);
        N->SetOnLoad(KvorGetLoadProcToObject(N));
        N->SetOnStore(KvorGetStoreProcToObject(N));
        N->SortFamilies();
        KvorCreateFamilies(N);
        N->SortFamilies();
        N->SetInUse(true);
        C->CloneTo(N);
        C->SetWasCopied(true);
        N->SetSecondary(true);
        TCmdTarget *copyViewManager = GiveViewManager(Manager, N);
        N->ParseFamilies();
        // The copy shows what its own characteristics compute (its periods,
        // its taxes), as a variant opened from its file does.
        N->EvaluateAll();
        N->SetInUse(false);
        if (const auto &reattach = ProjectManagerServices().ReattachViews; reattach && copyViewManager)
            reattach(viewManager, copyViewManager);
    } catch (const Exception &e) {
        ShowErrorFmt(u"Ошибка <%s> при изменении характеристик варианта"_s, {e.Message()});
        C->SetWasCopied(false);
        FreeVariant(Manager, N);
        return nullptr;
    }
    // The windows live on in the copy; the variant it came from goes.
    Manager->CloseProject(C);
    return N;
}

void SelectActiveProject(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: SelectActiveProject");
    const auto &choose = ProjectManagerServices().ChooseActiveProject;
    int selected = -1;
    const bool confirmed = choose && choose(Manager, selected);
    ProcessMessages();
    if (confirmed)
        Manager->BringProjectToFront(selected);
}

void DeleteProject(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: DeleteProject");
    const auto &choose = ProjectManagerServices().ChooseVariant;
    if (!choose)
        return;
    QString fileName;
    bool damaged = false;
    const qint32 number = ChooseVariantFile(false, fileName, Manager->DoGetEntNum(), choose, &damaged);
    if (number == kUnsetRecordValue)
        return;
    if (!damaged && VariantFileLockedElsewhere(fileName)) {
        ShowError(u"Вариант не удален: его файл \"%1\" открыт в другой копии программы."_s.arg(
            QDir::toNativeSeparators(fileName)));
        return;
    }
    QFile file(fileName);
    if (!file.remove() && file.exists()) {
        ShowError(u"Не удалось удалить файл варианта \"%1\": %2"_s.arg(QDir::toNativeSeparators(fileName),
                                                                          file.errorString()));
        return;
    }
    // A later variant may get this number; it must not inherit the document.
    // A damaged file tells its number by its name alone, when it does.
    if (!damaged || number > 0) {
        try {
            DeleteVarInfo(number);
        } catch (const Exception &e) {
            ShowError(e.Message());
        }
    }
    // No open variant was read from a damaged file.
    if (damaged)
        return;
    CloseVariantsWhere(Manager, [number](TProject *P) { return P->GetVarNum() == number; });
}

bool AskStoreSecondary(TProject *V)
{
    if (!V || !V->GetSecondary())
        return true;
    const auto &ask = ProjectManagerServices().AskSaveAs;
    bool asNew = false;
    QString name = V->GetPrjName();
    if (!ask || !ask(V->GetEntNum(), V->GetVarNum(), V->GetEntName(), false, asNew, name))
        return false;
    if (asNew)
        V->SetVarNum(kProjectNone);
    V->SetPrjName(name);
    return true;
}

namespace {

// Claims the next free variant number by creating its file exclusively;
// another program may be doing the same at this moment.
qint32 ClaimVariantNumber(const QString &Folder, QString &Path)
{
    constexpr int kAttempts = 1000;
    qint32 number = GetMaxVariantNumber() + 1;
    for (int attempt = 0; attempt < kAttempts && number > 0; ++attempt, ++number) {
        Path = Folder + u'/' + VariantFileName(number);
        const int claim = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (claim >= 0) {
            ::close(claim);
            SetMaxVariantNumber(number);
            return number;
        }
        if (errno != EEXIST)
            throw EFileWriteError(Path, errno);
    }
    throw EFCreateError(u"Нет свободного номера варианта в папке \"%1\""_s.arg(QDir::toNativeSeparators(Folder)));
}

} // namespace

bool StoreProject(TProject *V)
{
    KVOR_ASSERT(V != nullptr, "ProjectCommands: StoreProject");
    // A read-only variant is never written: another copy of the program may
    // be saving its file.
    if (V->GetROnly()) {
        ShowErrorFmt(u"Вариант \"%s\" открыт только для чтения: сохранить его нельзя."_s, {V->GetPrjName()});
        return false;
    }
    // A file is written only under its lock: a file that another copy has
    // open stays as that copy saves it.
    if (QString folder; V->GetVarNum() >= 0 && GetVariantsFolder(folder, false)) {
        const QString path = folder + u'/' + VariantFileName(V->GetVarNum());
        if (LockVariantFile(V, path) == TVariantLock::HeldElsewhere) {
            ShowError(u"Вариант \"%1\" не сохранен: его файл \"%2\" открыт в другой копии программы. Сохраните "
                      u"его как новый вариант или закройте файл в другой копии."_s.arg(V->GetPrjName(),
                                                                                   QDir::toNativeSeparators(path)));
            return false;
        }
    }
    V->SetStoring(true);
    const qint32 oldNumber = V->GetVarNum();
    QString claimed;
    QString path;
    QString failure; // what went wrong, for the diagnostic log
    QString shown;   // the file or folder and the reason, for the user
    bool written = false;
    try {
        QString folder;
        if (!GetVariantsFolder(folder, true)) {
            shown = u"Не удалось создать папку \"%1\"."_s.arg(QDir::toNativeSeparators(folder));
            throw EFCreateError(shown);
        }
        if (V->GetVarNum() < 0) {
            const qint32 number = ClaimVariantNumber(folder, path);
            claimed = path;
            LockVariantFile(V, path);
            V->SetVarNum(number);
            // An entry left by a deleted variant of this number must not
            // give this one its document.
            QString document;
            V->GetInfo(&document, 611, 0, 0);
            AddVarInfo(number, document);
        } else {
            path = folder + u'/' + VariantFileName(V->GetVarNum());
            LockVariantFile(V, path);
        }
        V->SaveToFile(path);
        written = true;
    } catch (const EFileWriteError &e) {
        failure = e.Message();
        shown = e.Message();
    } catch (const Exception &e) {
        failure = e.Message();
    }
    if (!written && !claimed.isEmpty()) {
        // No half-claimed number stays behind: the next attempt claims anew.
        QFile::remove(claimed);
        try {
            DeleteVarInfo(V->GetVarNum());
        } catch (const Exception &) {
        }
        V->SetVarNum(oldNumber);
    }
    // The windows paint nothing while the variant is being stored: the
    // message below lets them repaint, with their figures.
    V->SetStoring(false);
    if (written) {
        V->SetDirty(false);
        V->SetSecondary(false);
        ShowInfoFmt(u"Вариант \"%s\" успешно сохранен."_s, {V->GetPrjName()});
    } else {
        // The user reads the file and the reason in the program's words
        // (several variants may bear one name); the system's or the model's
        // own text goes to the diagnostic log.
        if (!failure.isEmpty())
            AppConfig::DiagLogOneLine(u"StoreProject"_s, V->GetPrjName(), failure);
        if (shown.isEmpty() && !path.isEmpty())
            shown = u"Файл \"%1\" не записан."_s.arg(QDir::toNativeSeparators(path));
        if (!shown.isEmpty())
            shown += u'\n';
        ShowError(shown + u"Ошибка при сохранении варианта \"%1\". Вариант остается открытым, его изменения не сохранены."_s.arg(
                              V->GetPrjName()));
    }
    return written;
}

void SaveCurrentProject(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr && Manager->CurrentProject() != nullptr, "ProjectCommands: SaveCurrentProject");
    TProject *V = Manager->CurrentProject();
    const qint32 number = V->GetVarNum();
    try {
        if (AskStoreSecondary(V))
            StoreProject(V);
    } catch (const Exception &e) {
        V->SetVarNum(number);
        ShowError(e.Message());
    }
}

void SaveCurrentProjectAs(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr && Manager->CurrentProject() != nullptr, "ProjectCommands: SaveCurrentProjectAs");
    TProject *V = Manager->CurrentProject();
    const QString oldName = V->GetPrjName();
    const qint32 oldNumber = V->GetVarNum();
    const bool replaceDenied = oldNumber < 0 || V->GetLocked();
    const auto &ask = ProjectManagerServices().AskSaveAs;
    bool asNew = true;
    QString name = oldName;
    if (!ask || !ask(V->GetEntNum(), oldNumber, V->GetEntName(), replaceDenied, asNew, name))
        return;
    try {
        if (asNew)
            V->SetVarNum(kProjectNone);
        V->SetPrjName(name);
        StoreProject(V);
        if (name != oldName)
            if (TCmdTarget *viewManager = Manager->GetCurrentViewManager())
                viewManager->Perform(VmUpdateCaption, 0, 0);
    } catch (const Exception &e) {
        V->SetPrjName(oldName);
        V->SetVarNum(oldNumber);
        ShowError(e.Message());
    }
}

void SaveAllProjects(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: SaveAllProjects");
    for (int i = 0; i < Manager->GetCount(); ++i)
        StoreProject(Manager->GetProjects(i));
}

bool ManageEnterprises(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: ManageEnterprises");
    // The enterprises before the dialog: only those the user deletes in it lose their variants.
    TIntegerList before;
    const bool listed = ReadEnterpriseList(before);
    bool deleted = false;
    const bool result = SelectCurrentEnterprise(Manager, deleted);
    if (!deleted || !listed)
        return result;
    TIntegerList ids;
    if (!PurgeVariantsOfDeletedEnterprises(before, ids))
        return result;
    CloseVariantsWhere(Manager, [&](TProject *P) {
        return before.IndexOf(P->GetEntNum()) >= 0 && ids.IndexOf(P->GetEntNum()) < 0;
    });
    if (TProject *current = Manager->CurrentProject())
        Manager->SetCurrentEnterprise(current->GetEntNum());
    return result;
}

void ManageCustomers(TProject *V)
{
    const auto &choose = ProjectCommandHooks().ChooseCustomers;
    const bool changed = choose && choose(V);
    ProcessMessages();
    if (!changed || !V || V->GetROnly())
        return;
    if (TKvorObject *partners = V->SearchObject(80, 0, 0))
        partners->Perform(VmPartnersRefresh, 0, 0);
    auto *manager = dynamic_cast<TProjectManager *>(V->Owner());
    TCmdTarget *viewManager = manager ? manager->GetViewManagers(manager->IndexOfProject(V)) : nullptr;
    KVOR_ASSERT(viewManager != nullptr, "ProjectCommands: ManageCustomers");
    viewManager->Perform(VmUpdateOtherViews, 0, 0);
}

// ---- standard items of families -------------------------------------------------------------

void CreateEcoItemsFromTable(TFamily *Family, const QString &ClassName, const TEcoItemCreateStruct *Table, int High)
{
    KVOR_ASSERT(Family != nullptr, "ProjectCommands: CreateEcoItemsFromTable");
    for (int i = 0; i <= High; ++i) {
        TKvorObject *item = Family->CreateNewKvorObject(ClassName);
        KVOR_ASSERT(item != nullptr, "ProjectCommands: CreateEcoItemsFromTable (class)");
        TEcoItemCreateStruct record = Table[i];
        item->CreateParam(&record);
    }
}

void CreateItemsFromGlobalFamily(TFamily *Family, const QString &ClassName)
{
    if (ClassName.isEmpty())
        return;
    KVOR_ASSERT(Family != nullptr, "ProjectCommands: CreateItemsFromGlobalFamily");
    auto *global =
        dynamic_cast<TKvorHostObject *>(Family->SearchObject(qint16(Family->GetFamilyNo() + 10000), 0, 0));
    KVOR_ASSERT(global != nullptr, "ProjectCommands: CreateItemsFromGlobalFamily (global family)");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    for (int i = 0; i < global->GetCount(); ++i) {
        global->GetItems(i)->AskParam(&record);
        TKvorObject *item = Family->CreateNewKvorObject(ClassName);
        KVOR_ASSERT(item != nullptr, "ProjectCommands: CreateItemsFromGlobalFamily (class)");
        item->CreateParam(&record);
    }
}

namespace {

TEcoItemCreateStruct OperationRow(qint16 Group, qint16 Ident, const char16_t *Name, qint16 ParentGroup,
                                  qint16 ParentIdent, qint32 Order)
{
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemName = QString::fromUtf16(Name);
    record.ItemParentGroupNo = ParentGroup;
    record.ItemParentIdentNo = ParentIdent;
    record.ItemOrder = Order;
    return record;
}

} // namespace

void CreateOperationEcoItems(TFamily *Family, int Command)
{
    static const TEcoItemCreateStruct kCommand11[] = {
        OperationRow(48, 100, u"Результат от операционной деятельности", 0, 0, 0),
        OperationRow(16, 100, u"Операционные доходы", 48, 100, 1),
        OperationRow(16, 26, u"Доходы от реализации имущества", 16, 100, 10),
        OperationRow(16, 28, u"Прочие операционные доходы", 16, 100, 30),
        OperationRow(32, 100, u"Операционные расходы", 48, 100, 2),
        OperationRow(32, 27, u"Убытки от реализации имущества", 32, 100, 40),
        OperationRow(32, 20, u"Проценты по рублевым заемным средствам", 32, 100, 50),
        OperationRow(32, 21, u"Проценты по валютным заемным средствам", 32, 100, 55),
        OperationRow(32, 19, u"Затраты на услуги банков", 32, 100, 60),
        OperationRow(32, 35, u"Налоги, относимые на финансовые результаты", 32, 100, 65),
        OperationRow(32, 29, u"Прочие операционные расходы", 32, 100, 70),
    };
    static const TEcoItemCreateStruct kCommand14[] = {
        OperationRow(16, 31, u"Курсовая разница (+) по валютным денежным средствам", 16, 11, 1),
        OperationRow(16, 32, u"Курсовая разница (+) по валютным заемным средствам", 16, 11, 2),
        OperationRow(32, 33, u"Курсовая разница (-) по валютным денежным средствам", 32, 14, 1),
        OperationRow(32, 34, u"Курсовая разница (-) по валютным заемным средствам", 32, 14, 2),
    };
    const QString className = u"TOneDataEcoItem"_s;
    if (Command == 11)
        CreateEcoItemsFromTable(Family, className, kCommand11, int(std::size(kCommand11)) - 1);
    else if (Command == 14)
        CreateEcoItemsFromTable(Family, className, kCommand14, int(std::size(kCommand14)) - 1);
}

TProjectCommandHooks &ProjectCommandHooks()
{
    static TProjectCommandHooks hooks;
    return hooks;
}

void InstallProjectCommandHooks()
{
    // The variant's own save question saves as the save command does; true only when written.
    ProjectHooks().SaveProject = [](TProject *V) { return AskStoreSecondary(V) && StoreProject(V); };
}
