#pragma once
// The choice of the target document of an export: the save dialog (DOCX or
// RTF), for an existing file the question whether to overwrite it or to
// append to it and whether the appended part repeats the document head,
// then the exporter of the library that writes the chosen file. The folder
// and the file type chosen last are kept under "EXPORT" in the program's
// settings.

#include "core/OfficeConsts.h"

#include <QString>

class QWidget;
class TPrimaryForm;
struct TExportServices;

// The kind of the export: 1 (or 3) for a chart view, else 0. Null when the
// user cancelled, a check failed or the view wrote the file itself.
TRTFPtr<IRTFExport> CreateRTFExportByDialog(int Kind, TPrimaryForm *View);

// Asks what to do with the existing file: the overwrite dialog for a .docx
// (and a .rtf of a view that is no chart), else a plain yes-or-no question.
// True when confirmed, with the permission (1 overwrite, 2 append) and the
// head switch set.
bool AskRewrite(QWidget *Parent, const QString &FileName, TPermissionType &Permission, bool &Header, int Kind);

// Makes the export services ask the target through CreateRTFExportByDialog.
void InstallDocumentTargets(TExportServices &Services);
