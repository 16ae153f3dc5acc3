#pragma once
// The stand-in customers directory library, built by the test build as
// complete/libGrendal.so (see StubLibraries.h for the folders). It records
// what it was handed and answers what the test scripted:
//
//   SetLibraryFolder(StubLibraryFolder("complete"));
//   TGrendalStub &stub = GrendalStub();   // reset to its defaults

#include "partners/CustomerDirectoryRecords.h"
#include "stubs/StubLibraries.h"

struct TGrendalStub {
    int InitCalls = 0;
    int ChoiceCalls = 0;
    int SelectCalls = 0;
    TZorvProjectInfoStruct SeenInfo{};
    TSelectCustomers Seen{};
    char16_t SeenOrgName[128]{};
    int SeenPartnerCount = -1;
    TSelectCustomersForItem SeenItem{};
    char16_t SeenItemName[128]{};
    int SeenBlocks = -1;

    bool InitAnswer = true;
    // The answer of ChoiceCustomers and SelectCustomersToItem; nothing is changed on false.
    bool Answer = true;
    // SelectCustomersToItem on OK: the blocks of the partners of Drop are
    // freed and taken out, then a block for AddId and one for AddId2 (each
    // when not 0) are appended.
    qint32 Drop = 0;
    qint32 AddId = 0;
    char16_t AddName[81]{};
    qint32 AddId2 = 0;
    char16_t AddName2[81]{};
    // ChoiceCustomers on OK: the record of RenameId (when not 0) takes NewName and pfModified.
    qint32 RenameId = 0;
    char16_t NewName[81]{};
};

using TGrendalStubProc = TGrendalStub *(*)();

inline TGrendalStub &GrendalStub()
{
    TGrendalStub &stub = *LoadLibraryFile(QString::fromLatin1(kCustomerDirectoryLibraryName))
                              .EntryAs<TGrendalStubProc>("GrendalStubScript")();
    stub = TGrendalStub{};
    return stub;
}
