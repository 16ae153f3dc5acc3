#pragma once
// Where the user's data lives: the variant files with the enterprise list and
// the document index (Variants/), the attached documents (Documents/) and the
// text reports. It is the program's folder when that folder is writable (a
// build tree, a portable install), else the per-user data folder
// "Zorv/<program name>/" that also holds the settings. Every path into these
// folders is made here; the reference data that ships with the program
// (Templates/) is read beside the program (ReferenceFolders.h).

#include <QString>

inline constexpr const char *kVariantsFolderName = "Variants";
inline constexpr const char *kDocumentsFolderName = "Documents";
inline constexpr const char *kPersonListFileName = "LPerson.dbs";
inline constexpr const char *kVarInfoFileName = "VarInfo.dbs";

// The rule: ProgramFolder when it is a writable folder, else PerUserFolder.
QString UserDataFolderFor(const QString &ProgramFolder, const QString &PerUserFolder);
// The folder of the user's data, with a trailing "/".
QString GetUserDataFolder();
// Tests and portable set-ups put the user's data elsewhere; an empty name
// restores the rule.
void SetUserDataFolder(const QString &Folder);

// Path := the variant folder (without a trailing "/"). True when it exists as
// a folder; when it does not and Create is set, it is created first.
bool GetVariantsFolder(QString &Path, bool Create);
// The folder of the attached documents (without a trailing "/"), created with
// its parents when missing; a folder that cannot be made raises
// EFCreateError " Не удалось создать директорию \"<folder>\"".
QString GetDocumentsFolder();
// The enterprise list in the variant folder (created when missing); empty
// when the folder cannot be had.
QString GetPersonListFileName();
// The document index in the variant folder (created when missing); a folder
// that cannot be made raises as GetDocumentsFolder does.
QString GetVarInfoFileName();
