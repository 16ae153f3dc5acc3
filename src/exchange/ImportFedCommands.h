#pragma once
// The import of a financial-economic exchange file into a new reported
// variant: the header sections ("Версия", "Предприятие", "Период") checked
// and turned into the description of the variant, the user's name for it,
// the variant made from the template of its kind of activity, the section
// importers, the protocol of record problems, and the variant shown or closed
// unsaved. The dialogs are the program's: this model reaches them through
// the services it installs (tests install scripted ones).

#include "core/KvorTypes.h"
#include "exchange/ImportUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

class TProject;
class TProjectManager;

struct TFEDImportServices {
    // The exchange file to import; empty when cancelled.
    std::function<QString()> AskFEDFile;
    // Confirms the enterprise and names the variant (PrjPrjName, and the
    // enterprise fields when the user chose one); false when cancelled.
    std::function<bool(TProjectManager *Manager, TProjectCreateStruct &P)> AskImportVariantName;
    // Shows the protocol; true to keep the variant ("&Продолжить").
    std::function<bool(const QStringList &Messages)> ShowImportErrors;
};

// Installs services that the caller keeps alive; returns the previous ones.
TFEDImportServices *SetFEDImportServices(TFEDImportServices *Services);
TFEDImportServices &FEDImportServices();

// The header checks: fills P (and the context's version and the file's
// Dates) from the header sections. Empty when the file may be imported,
// else the message that refuses it (the command shows it after the file's name).
QString ReadFEDHeader(TFEDImportContext &Ctx, TProjectCreateStruct &P);

// The command: asks for the file and imports it. True when a variant was imported.
bool ImportFEDFile(TProjectManager *Manager);
// The same for a file already chosen.
bool ImportFEDFileNamed(TProjectManager *Manager, const QString &FileName);
