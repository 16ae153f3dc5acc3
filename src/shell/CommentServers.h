#pragma once
// The documents attached to variants as files: making a new empty document,
// opening one with the desktop's registered application, and recording which
// document belongs to which stored variant (AttachedDocuments.h).
//
// A server carries one document action of the information window. There is
// no word processor to watch: the link is recorded as soon as the document
// is made or chosen, and the window takes the server's path at once.

#include <QString>

#include <functional>

enum TActionType { atNewDoc, atOpenDoc, atLinkDoc };

// What the information window asks for. ProjectID is negative for a variant
// that has no number yet.
struct TCommentRec {
    qint32 ProjectID = 0;
    TActionType ActionType = atOpenDoc;
    QString DocPath;
    QString EntName;
    QString VarName;
};

// Opens a document with the desktop's registered application; false when
// nothing could open it. The program installs the desktop's opener; tests
// replace it.
std::function<bool(const QString &Path)> &DocumentOpener();

// Writes an empty word-processing document (one empty paragraph) at Path.
// The file appears whole or not at all; false when it could not be written.
bool WriteEmptyDocument(const QString &Path);

class TCommentServer
{
public:
    explicit TCommentServer(const TCommentRec &Rec);

    qint32 ProjectID() const { return FProjectID; }
    // The document's full path.
    QString DocPath() const { return FDocPath; }
    QString PrjName() const { return FPrjName; }
    QString EntName() const { return FEntName; }
    QString DefaultPath() const { return FDefaultPath; }
    TActionType ActionType() const { return FActionType; }
    // The link of the document has been recorded.
    bool DocSaved() const { return FDocSaved; }
    bool NewDoc() const { return FNewDoc; }

    // Makes an empty document at Path and links it. A folder that refuses the
    // file is reported with a warning; the document then stays unsaved and
    // unlinked (false).
    bool NewDocument(const QString &Path);
    // Opens the document of DocPath.
    void OpenDocument();
    // Links the existing document of Path and opens it.
    void AttachDocument(const QString &Path);

private:
    // The index entry of a numbered variant is written at once; an index that
    // cannot be saved raises, so that the window reports it.
    void RecordLink();
    void ShowDocument();

    qint32 FProjectID = 0;
    QString FDocPath;
    QString FPrjName;
    QString FDefaultPath;
    QString FEntName;
    TActionType FActionType = atOpenDoc;
    bool FDocSaved = false;
    bool FNewDoc = false;
};
