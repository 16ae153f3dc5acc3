/*
 * Each binder fills a TOrgManagerData record, passes it to an entry point of the organisation
 * manager library and reads the answer back out of the same record. The record carries raw
 * pointers to the settings root, the caption and the extended card, so whatever they point at has
 * to stay alive until the library returns. CallOrgsManager and CallGetEnterpriseInfo work on a
 * caller's record; the others build a cleared one of their own and carry the result into the
 * manager or the variant's record.
 */
#include "shell/OrgManagerBinders.h"

#include "core/AppConfig.h"
#include "core/Cp1251.h"
#include "core/ExportSettings.h"
#include "core/KvorObjects.h"
#include "shell/Projects.h"

#include <QByteArray>
#include <QScopeGuard>

namespace {

// Proc cannot be deduced from the arguments, so each caller names the signature, and it must be
// the one that belongs to the entry point in Name.
template <class Proc>
Proc OrgManagerEntry(const char *Name)
{
    return LoadLibraryFile(QString::fromLatin1(kOrgManagerLibraryName)).EntryAs<Proc>(Name);
}

// The program's side of every call: its window and its settings root (the
// bytes of RegKey, which must outlive the call).
void PutProgramInto(TOrgManagerData &O, const QByteArray &RegKey)
{
    O.hAppHandle = LibraryParentWindow();
    O.lpszRegKey = RegKey.constData();
}

// The hourglass while the library's dialog has the program, also when the call raises.
class TWaitCursorScope
{
public:
    TWaitCursorScope() { Set(true); }
    ~TWaitCursorScope() { Set(false); }
    TWaitCursorScope(const TWaitCursorScope &) = delete;
    TWaitCursorScope &operator=(const TWaitCursorScope &) = delete;

private:
    static void Set(bool Busy)
    {
        // Without a hook both ends of the scope do nothing.
        if (const auto &hook = ProjectHooks().WaitCursor)
            hook(Busy);
    }
};

bool FlagsContain(const TOrgManagerData &O, char Letter)
{
    // Position does not matter but case does: 'D' is found in "ID", not in "d".
    return O.szFlags.Get().contains(QLatin1Char(Letter));
}

} // namespace

// The enterprise number and the activity code are not copied; ChooseEnterpriseForVariant sets
// those itself.
void CopyCardInto(TProjectCreateStruct &P, const TOrgManagerData &O)
{
    CopyAnsiField(P.PrjEntName, O.szOrgName);
    CopyAnsiField(P.PrjINN, O.szOrgINN);
    CopyAnsiField(P.PrjOKPO, O.szOrgOKPO);
    CopyAnsiField(P.PrjKPP, O.szOrgKPP);
    CopyAnsiField(P.PrjOGRN, O.szOrgOGRN);
    P.PrjKFSCode = O.nOKFS;
    P.PrjOPFCode = O.nOPF;
    CopyAnsiField(P.PrjKFSTitle, O.szKFSTitle);
    CopyAnsiField(P.PrjOPFTitle, O.szOPFTitle);
}

QByteArray AnsiRegistryRoot()
{
    return Cp1251::Encode(AppConfig::RegistryRoot());
}

bool CallOrgsManager(TOrgManagerData &O)
{
    const auto proc = OrgManagerEntry<TOrgsManagerProc>(kOrgsManagerEntry);
    // Result is read only after a non-zero answer, and any result other than omrSelect counts as
    // no choice.
    return proc(&O) != 0 && O.Result == omrSelect;
}

bool CallGetEnterpriseInfo(TOrgManagerData &O)
{
    const auto proc = OrgManagerEntry<TGetEnterpriseInfoProc>(kGetEnterpriseInfoEntry);
    // Declared before the guard below, so on leaving, the pointer is cleared first and the bytes
    // are freed afterwards.
    const QByteArray regKey = AnsiRegistryRoot();
    PutProgramInto(O, regKey);
    // The key's text dies with this call, so the caller's record keeps no pointer to it.
    const auto forgetKey = qScopeGuard([&O] { O.lpszRegKey = nullptr; });
    return proc(&O) != 0;
}

bool SelectCurrentEnterprise(TKvorObject *Manager, bool &Deleted)
{
    // Set before the library is loaded, so the caller reads false even when loading raises.
    Deleted = false;
    TOrgManagerData O;
    ClearOrgManagerData(O);
    const auto proc = OrgManagerEntry<TOrgsManagerProc>(kOrgsManagerEntry);
    const QByteArray regKey = AnsiRegistryRoot();
    PutProgramInto(O, regKey);
    O.iOrgID = Manager->GetCurrentEnterprise();
    O.OrgButtons = {obVarOpen, obVarCreate};
    const bool chosen = proc(&O) != 0;
    // Deletions are saved however the dialog was closed.
    Deleted = FlagsContain(O, 'D');
    if (!chosen)
        return false;
    // With any other result the current enterprise stays as it was, yet the function still returns
    // true.
    if (O.Result == omrSelect)
        Manager->SetCurrentEnterprise(O.iOrgID);
    return true;
}

bool ChooseEnterpriseForVariant(TKvorObject *Manager, TProjectCreateStruct &P)
{
    TOrgManagerData O;
    ClearOrgManagerData(O);
    TLoadedLibrary &library = LoadLibraryFile(QString::fromLatin1(kOrgManagerLibraryName));
    // Starts after the library has loaded, so a load error never touches the cursor; a missing
    // entry point raises inside the scope and the cursor is restored.
    const TWaitCursorScope waitCursor;
    const auto proc = library.EntryAs<TOrgsManagerProc>(kOrgsManagerEntry);

    const QByteArray regKey = AnsiRegistryRoot();
    const QByteArray caption = Cp1251::Encode(u"Выбор предприятия");
    PutProgramInto(O, regKey);
    O.lpszDlgCaption = caption.constData();
    O.iOrgID = kUnsetRecordValue;
    CopyAnsiField(O.szOrgName, P.PrjEntName);
    CopyAnsiField(O.szOrgINN, P.PrjINN);
    CopyAnsiField(O.szOrgKPP, P.PrjKPP);
    CopyAnsiField(O.szOrgOKPO, P.PrjOKPO);
    CopyAnsiField(O.szOrgOGRN, P.PrjOGRN);
    CopyAnsiField(O.szOKVED, P.PrjOKVEDCode);
    O.iOKVED = P.PrjOKVEDId;
    O.nOKFS = P.PrjKFSCode;
    O.nOPF = P.PrjOPFCode;
    // Declared at function level because O.pReserved may point to it during the call. Reserved is
    // untyped: when set, it must point to a TAdditionalOrgManagerInfo.
    TAdditionalOrgManagerInfo ownCard;
    O.pReserved = static_cast<TAdditionalOrgManagerInfo *>(P.Reserved);
    if (!O.pReserved) {
        InitAdditionalOrgManagerInfo(ownCard);
        CopyAnsiField(ownCard.szOKVED, P.PrjOKVEDCode);
        O.pReserved = &ownCard;
    }
    O.OrgButtons = {obVarOpen, obVarCreate, obOrgDel, obCloseAsCancel};
    O.szFlags.Set(u"I");

    if (proc(&O) == 0)
        return false;
    // Whatever button closed the dialog, the enterprise it stood on is taken.
    Manager->SetCurrentEnterprise(O.iOrgID);
    P.PrjEntNum = O.iOrgID;
    CopyCardInto(P, O);
    // A negative id means the variant has no activity code yet: -1 takes both id and code from the
    // dialog, while 0 or 5 keeps both.
    if (P.PrjOKVEDId < 0) {
        P.PrjOKVEDId = O.iOKVED;
        CopyAnsiField(P.PrjOKVEDCode, O.szOKVED);
    }
    // The whole text must equal "A"; "IA" would not add the letter.
    if (O.szFlags.Get() == u"A")
        P.PrjFlags.Set(P.PrjFlags.Get() + u'Ы');
    return true;
}

bool RefreshEnterpriseCard(TProjectCreateStruct *P)
{
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = P->PrjEntNum;
    O.pReserved = static_cast<TAdditionalOrgManagerInfo *>(P->Reserved);
    // The card is copied only after a non-zero answer, so a failed lookup leaves P's own fields
    // alone.
    if (!CallGetEnterpriseInfo(O))
        return false;
    CopyCardInto(*P, O);
    return true;
}

void InstallExportHeaderSource()
{
    SetEnterpriseInfoSource([](TOrgManagerData &O) {
        // Only Exception and its descendants turn into a false answer; anything else passes
        // through to the caller.
        try {
            return CallGetEnterpriseInfo(O);
        } catch (const Exception &) {
            return false;
        }
    });
}
