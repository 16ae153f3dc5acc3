#pragma once
// The command procedures behind the variant commands of the main menu, and
// the routines and hooks that the project manager, the variant file and the
// families call: the global information file, the titles of the kinds of
// activity and the refresh of an enterprise card.

#include <QString>

#include <cstdint>
#include <functional>

class TFamily;
class TProject;
class TProjectManager;
class TStringList;
struct TAdditionalOrgManagerInfo;
struct TEcoItemCreateStruct;
struct TProjectCreateStruct;

// "InputGlobalInfo.MNG" in the folder of the reference files.
QString PrjManagerInfoFileName();
// Reads the global information file into the manager. A missing folder
// raises "Ошибка при загрузке template-файла. Отсутствует директория %s.";
// a missing or damaged file raises the file layer's error. Errors go to the caller.
void LoadPrjManagerInfo(TProjectManager *Manager);
// Writes the global information file back; the previous file stays whole
// when writing fails.
void SavePrjManagerInfo(TProjectManager *Manager);

// The template a new variant of the record's kind is read from: the
// simplified kind reads "UsnoInput.FCT"; small enterprises A + "SMPInput.FCT";
// other fact variants "Fact" + A + "Input.FCT"; strategic plans "Strat" + A +
// "Input.PLN", other plans "Plan" + A + "Input.PLN", where A is "Trade",
// "Service", "Agro", "Other" or empty for every other kind.
QString TemplateFileName(const TProjectCreateStruct &P);
// The value of Reserved by which the exchange-file import says that it links
// the new variant's families itself, after it has filled in its data.
inline void *const kLinkFamiliesLater = reinterpret_cast<void *>(intptr_t(-1));
// A new variant read from the template of its kind, with P applied while it
// is read, completed by the families of its set that files never hold, linked (unless P.Reserved is kLinkFamiliesLater), clean, without a
// number and with its view manager in a new last entry of the manager. A
// missing Templates folder raises its error; a template that cannot be read
// or linked is reported as "Ошибка %s при создании нового варианта" and
// answers null, leaving no entry behind.
TProject *CreateProjectFromTemplate(TProjectManager *Manager, const TProjectCreateStruct &P);

// ---- the variant commands ----------------------------------------------------------------
//
// Each runs on the main thread over the project manager; the commands that
// change the list of open variants do so inside one update bracket, so that
// the main window refreshes once. Dialogs come from the manager's services
// (a missing one answers as cancelled).

// A new variant defined in the variant wizard, read from its template; it
// becomes current with its first window. Null when cancelled or failed.
TProject *NewProject(TProjectManager *Manager);
// A variant file of the current enterprise chosen in the variant dialog,
// opened, completed, linked, evaluated and shown; a variant open already
// is not read again but brought to the front and answered. N is not used.
// Null when cancelled or failed (the message shown, nothing left open).
TProject *OpenProject(TProjectManager *Manager, qint32 N = qint32(0x80000000u));
// The entry of the open variant saved under number VarNum; -1 when none is open.
int IndexOfOpenVariant(TProjectManager *Manager, qint32 VarNum);
// The characteristics of the current variant changed in the wizard: in
// place when the change allows it (keeping the number), else as an unsaved
// copy that takes over the windows while the variant it came from closes.
// Answers the copy; null otherwise.
TProject *CorrectProject(TProjectManager *Manager);
// Whether a change of the variant wizard can be applied to the variant itself.
bool CanCorrectInPlace(const TProjectCreateStruct &Old, const TProjectCreateStruct &New);
// The list of open variants; the chosen one becomes current.
void SelectActiveProject(TProjectManager *Manager);
// A variant file chosen (and confirmed) in the delete dialog is deleted with
// its document entry; every open entry of that number closes without asking.
void DeleteProject(TProjectManager *Manager);

// Asks, for a variant copied by a change of characteristics, whether it
// replaces its origin or is saved as a new variant, and takes over the name
// typed there. True at once for no variant and for one that is no copy.
bool AskStoreSecondary(TProject *V);
// Writes V into the variant folder under its number. A variant without a
// number claims the next free one by creating its file exclusively (another
// program may take numbers at the same time), then saves over the claim;
// a failed save deletes the claim and leaves V without a number. Tells the
// user the outcome; true when the variant file was written.
bool StoreProject(TProject *V);
void SaveCurrentProject(TProjectManager *Manager);
void SaveCurrentProjectAs(TProjectManager *Manager);
// Stores every open variant in list order, without the copy's question.
void SaveAllProjects(TProjectManager *Manager);

// The enterprise manager on the current enterprise. When the user deleted
// enterprises there, their variant files go and their open variants close.
bool ManageEnterprises(TProjectManager *Manager);

// The counterparty directory of V's enterprise (of none without V), through
// ProjectCommandHooks().ChooseCustomers; after a change V's partners and
// windows refresh.
void ManageCustomers(TProject *V);

// ---- standard items of families ----------------------------------------------------------

// Creates one child of class ClassName per record Table[0..High], each
// initialised from its record.
void CreateEcoItemsFromTable(TFamily *Family, const QString &ClassName, const TEcoItemCreateStruct *Table, int High);
// Copies the items of the global family of the same number (number + 10000)
// into Family as children of class ClassName; nothing for an empty name.
void CreateItemsFromGlobalFamily(TFamily *Family, const QString &ClassName);
// The standard rows of the operation family: command 11 the operating
// income and expenses, command 14 the exchange differences; others nothing.
void CreateOperationEcoItems(TFamily *Family, int Command);

// Puts the save command behind the variant's own save question
// (ProjectHooks().SaveProject); the program calls it once at start-up.
void InstallProjectCommandHooks();

// What the command procedures need of the subsystems above the shell; each
// hook may be empty.
struct TProjectCommandHooks {
    // The counterparty directory over V's partner list (of no variant without
    // V), read-only for a read-only V; true when the user closed it with OK.
    // The partners subsystem installs it (InstallCustomerDirectoryHooks);
    // without it the command opens nothing.
    std::function<bool(TProject *V)> ChooseCustomers;
};
TProjectCommandHooks &ProjectCommandHooks();
