#pragma once
// The command procedures behind the variant commands of the main menu, and
// the routines and hooks that the project manager, the variant file and the
// families call: the global information file, the titles of the kinds of
// activity and the refresh of an enterprise card.

#include <QString>

#include <cstdint>

class TProject;
class TProjectManager;
class TStringList;
struct TAdditionalOrgManagerInfo;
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

// The titles of the kinds of activity, each with its stored activity code as
// the entry's object.
void FillActivityList(TStringList &List);
