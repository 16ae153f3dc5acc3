#include "shell/VariantWizardBinders.h"

#include "core/TextHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>

QString WizardInitFailedMessage()
{
    return QStringLiteral("Unable to unitialize DB in Tholmir.DLL");
}

int RunVariantWizard(TProjectCreateStruct *P, quint8 Mode)
{
    TLoadedLibrary *library = nullptr;
    try {
        library = &LoadLibraryFile(QString::fromLatin1(kVariantWizardLibraryName));
    } catch (const ELibraryLoadError &error) {
        // The wizard's failure to load is told in the system's own words.
        throw EOSError(error.Code(), error.SystemText());
    }
    // Every entry is looked up before the first is called: a library without
    // one of them is refused before it has done anything.
    const auto initDll = library->EntryAs<TInitDLLProc>(kInitDLLEntry);
    const auto createAndShow = library->EntryAs<TCreateAndShowWizardProc>(kCreateAndShowWizardEntry);
    const auto destroyWizard = library->EntryAs<TDestroyWizardProc>(kDestroyWizardEntry);

    const QByteArray helpFile = QFile::encodeName(GetHelpFileName());
    TZorvProjectInfoStruct info;
    ClearZorvProjectInfoStruct(info);
    info.hAppHandle = LibraryParentWindow();
    info.pDBConnect = nullptr;
    info.bNet = false;
    info.nZorvID = kZorvProductCode;
    info.nProgState = kZorvProgState;
    info.strHLPFile = helpFile.constData();
    if (!initDll(&info))
        throw Exception(WizardInitFailedMessage());
    // The library stays loaded, so its wizard window is freed in every case,
    // also when the wizard raised.
    const auto destroy = qScopeGuard([destroyWizard] { destroyWizard(); });
    // The hand-over slot of the record is the program's: the wizard is never
    // shown what it points at, and leaves the record with none.
    P->Reserved = nullptr;
    return createAndShow(P, Mode);
}

bool NewVariantByWizard(TProjectCreateStruct &P)
{
    const int answer = RunVariantWizard(&P, kWizardNewVariant);
    WaitProcessingMessages(0);
    if (answer != kWizardDefinedNew)
        return false;
    P.PrjVarNum = kUnsetRecordValue;
    P.PrjFlags.Set(P.PrjFlags.Get() + QStringLiteral("pm"));
    if (WordBoolToBool(P.PrjIsFact))
        P.PrjInTotal = meINTOTAL;
    return true;
}

bool ChangeVariantByWizard(TProjectCreateStruct &P)
{
    const int answer = RunVariantWizard(&P, kWizardChangeVariant);
    WaitProcessingMessages(0);
    if (answer != kWizardChanged)
        return false;
    P.PrjVarNum = kUnsetRecordValue;
    return true;
}
