#pragma once
// Stand-ins for the two document libraries, built by the test build into
// folders of their own (DRAVENT_STUB_LIBRARIES):
//
//   complete/  libPlessa.so and libSorvane.so with GetRTFExport
//   partial/   libSorvane.so without it
//
// Each records what GetRTFExport was handed and what its exporters were
// told, and answers what the test scripted. A test reaches a library's
// script through the same loader as the program:
//
//   SetLibraryFolder(StubLibraryFolder("complete"));
//   TDocumentStub &docx = DocumentStub("libPlessa.so");   // reset

#include "core/LibraryLoaders.h"
#include "core/OfficeConsts.h"

#include <QString>

#include <cstring>

struct TDocumentStub {
    // Which library this is: "DOCX" or "RTF".
    char Kind[8]{};
    int Calls = 0;
    // The parameters of the last call, copied while it ran.
    bool SawParams = false;
    bool SawFile = false;
    char16_t FileName[260]{};
    char16_t RegKey[260]{};
    qint16 ShowAppend = 0;
    qint16 Permission = -1;
    // What the exporters were told last (-1: never).
    int UseHeader = -1;
    int NotNumberedTables = -1;
    int AutoStart = -1;
    int Executes = 0;
    // Exporters made and not yet released.
    int Alive = 0;

    // The answer of GetRTFExport, and whether an exporter goes with it.
    qint32 Answer = 0;
    bool MakeExporter = true;
    qint32 ExecuteResult = 0;
};

using TDocumentStubProc = TDocumentStub *(*)();

inline TDocumentStub &DocumentStub(const char *LibraryName)
{
    TDocumentStub &stub =
        *LoadLibraryFile(QString::fromLatin1(LibraryName)).EntryAs<TDocumentStubProc>("DocumentStubScript")();
    char kind[8];
    std::memcpy(kind, stub.Kind, sizeof kind);
    stub = TDocumentStub{};
    std::memcpy(stub.Kind, kind, sizeof kind);
    return stub;
}
