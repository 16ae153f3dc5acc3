#pragma once
// The index of the documents attached to stored variants: one document path
// per variant number, kept in "VarInfo.dbs" of the variant folder (table
// VarInfo: ID_PROJECT, INFO_FILENAME). A number has at most one entry: adding
// replaces the old one, so a variant stored under the number of a deleted
// one never inherits its document.
//
// Reading an index that is not there answers "no document"; an unreadable
// index raises EDatabaseError naming the file. A write that fails raises
// EDatabaseError with the reason followed by "\r\n Ошибка при сохранении в
// набор данных TdxMemData!" (or EFCreateError when the variant folder cannot
// be made), so that the command that stored or deleted the variant reports
// it; the index is then as it was before the write.

#include <QString>

// The document path of a variant number; empty when the index or the entry is missing.
QString GetVarInfo(int VarNum);
// Makes Path the document of the number, replacing any earlier entry; an
// empty Path removes the entry (and creates no index).
void AddVarInfo(int VarNum, const QString &Path);
// For numbers of 0 or more, Path := the indexed document (possibly empty);
// a negative number (a variant not stored yet) keeps its Path.
void GetVarInfoDocName(int VarNum, QString &Path);
// Removes the entry of the number, when there is an index.
void DeleteVarInfo(int VarNum);

// What the variant file writer attaches to a stored variant that names no
// document itself: the indexed document of a number above 0. An unreadable
// index is reported as a warning and attaches nothing, so that the variant
// is still saved.
QString GetAttachedDocumentName(int VarNum);

// A name a file may carry: each of < > " | \ : / ? * becomes a blank,
// "[" becomes "(" and "]" becomes ")".
void MakeValidFileName(QString &Name);

// Where a document carried by a variant file is to be written: the
// documents folder and FileName, or a name the user chooses when that file
// exists; empty when the user cancelled or the folder cannot be had.
QString ChooseAttachedDocumentPath(const QString &FileName);
