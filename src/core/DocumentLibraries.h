#pragma once
// The binding of the two document libraries: which library writes a target
// (".rtf", ".htm" and no file at all go to the RTF library, everything else,
// ".html" included, to the DOCX library), loading it from the library folder
// (LibraryLoaders.h), getting an exporter from its entry point, setting it
// up, running it when the windows have written into it, and letting the
// library go again.
//
// The exporter a library made and the library itself are held together in
// one slot, and the slot releases the exporter before it lets the library go:
// no document object ever outlives its binding. Libraries are never unmapped
// (the loader keeps them), so "letting go" forgets our hold and keeps the
// answers of a binding that unloads.
//
// Failures are told to the user through the message service and leave the
// exporter null. Main thread only.

#include "core/OfficeConsts.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>


// The document route always goes through the libraries.
inline bool UseDocumentLibrary()
{
    return true;
}
// The library file that writes the target.
QString DocumentLibraryFor(const QString &FileName);

// An exporter for the target (FileName may be empty: the library asks for
// one), with the page header on and the tables numbered as the settings
// say; null after a failure, which has been shown.
TRTFPtr<IRTFExport> GetExportManager(TPermissionType Permission, const QString &FileName);
// Runs a filled exporter, opening the document when the settings say so;
// a run that ends with errors is shown.
void FinishWordExport(IRTFExport *Exporter);
// Releases the exporter (when given), then the binding's own reference and
// the library: 0 (letting go cannot fail while nothing is unmapped). With no
// library bound, nothing happens and the answer is 0.
qint32 ReleaseExportManager(TRTFPtr<IRTFExport> &Exporter);
// At the end of the program: lets every library go.
void FreeExportLibraries();

// The library bound now (empty when none), and the libraries taken and not
// yet let go, oldest first.
QString BoundDocumentLibrary();
QString CurrentDocumentTarget();
QStringList HeldDocumentLibraries();

// The text of a text object set or extended; nothing for a null object.
void SetRTFText(IRTFText *Text, const QString &Value);
void AppendRTFText(IRTFText *Text, const QString &Value);
