#pragma once
// Stand-ins for the organisation manager and variant wizard libraries, built
// by the test build into folders of their own (DRAVENT_STUB_LIBRARIES):
//
//   complete/  libOrvalen.so, libTholmir.so and libGrendal.so (GrendalStub.h) with every entry point
//   partial/   libOrvalen.so without GetEnterpriseInfo, libTholmir.so without DestroyWizard
//
// Each stub records what it was handed and answers what the test scripted.
// A test reaches a stub's script through the same loader as the program:
//
//   SetLibraryFolder(StubLibraryFolder("complete"));
//   TOrvalenStub &stub = OrvalenStub();   // reset to its defaults

#include "core/LibraryLoaders.h"
#include "core/OrgManagerRecords.h"
#include "core/VariantWizardRecords.h"

#include <QString>

#include <cstring>

// What the stand-in organisation manager saw last and what it answers.
struct TOrvalenStub {
    int OrgsManagerCalls = 0;
    int GetEnterpriseInfoCalls = 0;
    // The record as it came in, with the texts behind its pointers and the
    // extended card copied while the call ran.
    TOrgManagerData Seen{};
    char SeenCaption[256]{};
    char SeenRegKey[256]{};
    bool SeenCard = false;
    TAdditionalOrgManagerInfo SeenCardBytes{};

    // OrgsManager: raises an Exception with this text when it is not empty ...
    char Raise[64]{};
    // ... else writes iOrgID, the card fields, Result and szFlags of Choice
    // (and ChoiceCard into the extended card) and answers OrgsManagerAnswer.
    qint32 OrgsManagerAnswer = 1;
    // Runs while the dialog is "open", as the user's own work there would.
    void (*DuringDialog)() = nullptr;
    TOrgManagerData Choice{};
    TAdditionalOrgManagerInfo ChoiceCard{};

    // The enterprises GetEnterpriseInfo knows (answers -1 when found, 0 when not).
    int EnterpriseCount = 0;
    TOrgManagerData Enterprises[4]{};
    TAdditionalOrgManagerInfo Cards[4]{};
};

// What the stand-in wizard saw last and what it answers.
struct TTholmirStub {
    int InitCalls = 0;
    int WizardCalls = 0;
    int DestroyCalls = 0;
    TZorvProjectInfoStruct SeenInfo{};
    char SeenHelpFile[512]{};
    quint8 SeenMode = 0xFF;
    TProjectCreateStruct SeenRecord{};

    bool InitAnswer = true;
    // Answers -1 when set, else 1 for mode 0 and 2 for mode 1 (-1 for others),
    // after writing NewName (when not empty) into PrjPrjName.
    bool Cancel = false;
    char NewName[41]{};
    // When set, the variant the user defines: the whole record is replaced.
    bool Fill = false;
    TProjectCreateStruct Filled{};
    // When not 0, the last period's date the user set.
    TDateTime NewToTime = 0;
    bool Raise = false;
};

using TOrvalenStubProc = TOrvalenStub *(*)();
using TTholmirStubProc = TTholmirStub *(*)();

inline QString StubLibraryFolder(const char *Kind)
{
    return QStringLiteral(DRAVENT_STUB_LIBRARIES "/") + QLatin1String(Kind);
}

// The script of the organisation manager stub of the current library folder, reset.
inline TOrvalenStub &OrvalenStub()
{
    TOrvalenStub &stub = *LoadLibraryFile(QString::fromLatin1(kOrgManagerLibraryName))
                              .EntryAs<TOrvalenStubProc>("OrvalenStubScript")();
    stub = TOrvalenStub{};
    return stub;
}

inline TTholmirStub &TholmirStub()
{
    TTholmirStub &stub = *LoadLibraryFile(QString::fromLatin1(kVariantWizardLibraryName))
                              .EntryAs<TTholmirStubProc>("TholmirStubScript")();
    stub = TTholmirStub{};
    return stub;
}
