#pragma once
// Small routines the DOCX library shares: its exception, the work folders,
// the helpers that turn the text of a run into WordprocessingML, and a few
// text and file routines used by the writers and the reader of existing
// files.

#include "plessa/DocxTypes.h"

#include "core/Exceptions.h"

#include <QChar>
#include <QString>

// Every error the library raises itself.
KVOR_DECLARE_EXCEPTION(ERTFException, Exception)

// ---- work folders ----------------------------------------------------------------------

// The program's data folder with a trailing "/"; the current folder when it
// cannot be had.
QString GetWorkRoot();
// A name "DocX<4 digits>" (or "Unpack<4 digits>") in the work root that is
// not taken yet.
QString NewTempDirName();
QString NewUnpackDirName();
// Makes a new work folder and answers its name; raises ERTFException when it
// cannot be made.
QString CreateTempDir();


// ---- small routines --------------------------------------------------------------------

// Every bit of the mask is set in the value.
bool FlagsSet(quint32 Value, quint32 Mask);
// 1-based position of the last occurrence of the part in the text, 0 when
// absent (case-sensitive).
int LastPos(const QString &Part, const QString &Text);
// enUTF8 for "UTF-8" (any letter case), enWindows1251 for anything else.
TXMLEncode EncodingOfName(const QString &Name);
// The length a style text gives the name ("width:12.5pt;height:30pt" with
// "height": 600), in twips when the unit is "pt", else as written; -1 when
// the name is absent or its number cannot be read.
int StyleLength(const QString &StyleText, const QString &Name);
// The file below the folder whose path relative to it is the given one
// ("/"-separated, letter case ignored), searched through the subfolders;
// empty when there is none.
QString FindFileInTree(const QString &Folder, const QString &RelativePath);
// A border width in twips as eighths of a point (rounded; 0 for a negative width).
int BorderToEighths(int Twips);
// Resizes the array, filling new entries; a negative length raises
// ERTFException.
void SetIntArrayLength(TIntArray &Array, int Length, qint32 Fill);

// ---- run text --------------------------------------------------------------------------

// The entity of one of the five XML special characters, else the character.
QString EscapeChar(QChar C);
QString EscapeXml(const QString &Text);
// The elements and characters that stand for the run text's control
// characters: tab, line and page breaks, dashes, the no-break space (a
// symbol of the font), no-break and optional hyphens. Every other character
// below U+0020 is dropped, so the result is always valid XML text.
QString ReplaceSymbols(const QString &Text, const QString &FontName);
// The text without the characters XML does not allow (every control
// character but tab, line feed and carriage return).
QString StripControlChars(const QString &Text);
// The hint shown after a document with a table of contents was opened.
QString TOCHintText();
