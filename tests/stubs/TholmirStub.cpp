// The stand-in variant wizard library (see StubLibraries.h).
#include "stubs/StubLibraries.h"

#include <QtGlobal>

#include <cstring>

namespace {

// Exports a wizard library's entry points, all served by one script object that lives as long as
// the library. A caller takes its address from TholmirStubScript and sets the outcome before the
// calls run. Each call then records its count and arguments there, and nothing here resets them.
TTholmirStub &Script()
{
    static TTholmirStub script;
    return script;
}

} // namespace

extern "C" Q_DECL_EXPORT TTholmirStub *TholmirStubScript()
{
    return &Script();
}

extern "C" Q_DECL_EXPORT bool InitDLL(TZorvProjectInfoStruct *I)
{
    TTholmirStub &s = Script();
    ++s.InitCalls;
    if (!IsZorvProjectInfoStruct(I))
        return false;
    s.SeenInfo = *I;
    // Zeroing first and copying at most size - 1 characters keeps the text terminated, even when
    // the name is too long.
    std::memset(s.SeenHelpFile, 0, sizeof s.SeenHelpFile);
    if (I->strHLPFile)
        std::strncpy(s.SeenHelpFile, I->strHLPFile, sizeof s.SeenHelpFile - 1);
    return s.InitAnswer;
}

extern "C" Q_DECL_EXPORT qint32 CreateAndShowWizard(TProjectCreateStruct *P, quint8 Mode)
{
    TTholmirStub &s = Script();
    ++s.WizardCalls;
    s.SeenMode = Mode;
    s.SeenRecord = *P;
    if (s.Raise)
        throw Exception(QStringLiteral("Мастер остановлен"));
    if (s.Cancel || Mode > kWizardChangeVariant)
        return kWizardCancelled;
    if (s.Fill)
        *P = s.Filled;
    // These overrides come after Filled and so win over it.
    if (s.NewName[0])
        std::memcpy(P->PrjPrjName.Data, s.NewName, sizeof s.NewName);
    if (s.NewToTime != 0)
        P->PrjToTime = s.NewToTime;
    return Mode == kWizardNewVariant ? kWizardDefinedNew : kWizardChanged;
}

#ifndef STUB_WITHOUT_DESTROY_WIZARD
extern "C" Q_DECL_EXPORT bool DestroyWizard()
{
    ++Script().DestroyCalls;
    return true;
}
#endif
