#pragma once
// The command procedures behind the variant commands of the main menu, and
// the routines and hooks that the project manager, the variant file and the
// families call: the global information file, the titles of the kinds of
// activity and the refresh of an enterprise card.

#include <QString>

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

// The titles of the kinds of activity, each with its stored activity code as
// the entry's object.
void FillActivityList(TStringList &List);
