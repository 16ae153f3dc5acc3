/*
 * Creates, links and opens the document of one variant. WriteEmptyDocument builds a minimal
 * word-processing package with libzip, and TCommentServer wraps it in the three actions of the
 * window. NewDocument and AttachDocument fix the path, record the link and then open the file, in
 * that order; OpenDocument only opens. FDocSaved lets a server record its link once.
 */
#include "shell/CommentServers.h"

#include "core/MessageService.h"
#include "shell/AttachedDocuments.h"
#include "shell/UserDataFolders.h"
#include "shell/ZipCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>


using namespace Qt::StringLiterals;

namespace {

// The smallest package a word processor accepts as a document: the content
// types, the package relationship to the main part, and a body of one empty
// paragraph with its section.
constexpr const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

// The Target here, the PartName in the content types and the name given to AddPart must stay the
// same, or the main part is not found.
constexpr const char kPackageRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Page sizes are in twentieths of a point: 11906 by 16838 is 595.3 by 841.9 points, an A4 page.
constexpr const char kDocument[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/>)"
    R"(</w:sectPr></w:body></w:document>)";

bool AddPart(zip_t *Archive, const char *Name, const char *Text)
{
    // The final 0 leaves the buffer with the caller. libzip reads it only at zip_close, so Text
    // must live until then, as the static constants do.
    zip_source_t *source = ZipCalls().zip_source_buffer(Archive, Text, strlen(Text), 0);
    if (!source)
        return false;
    if (ZipCalls().zip_file_add(Archive, Name, source, ZIP_FL_ENC_UTF_8) < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it has to
        // be freed here.
        ZipCalls().zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace

std::function<bool(const QString &Path)> &DocumentOpener()
{
    // One shared object returned by reference, so installing an opener is a plain assignment. It
    // is empty until then, which ShowDocument treats as a failure to open.
    static std::function<bool(const QString &)> opener;
    return opener;
}

bool WriteEmptyDocument(const QString &Path)
{
    // The package is written beside its place and renamed into it, so that
    // a failed write leaves no broken document under the chosen name.
    const QString partial = Path + u".partial"_s;
    QFile::remove(partial);
    int error = 0;
    zip_t *archive = ZipCalls().zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    const bool added = AddPart(archive, "[Content_Types].xml", kContentTypes) &&
                       AddPart(archive, "_rels/.rels", kPackageRels) &&
                       AddPart(archive, "word/document.xml", kDocument);
    if (!added) {
        // libzip writes the file at zip_close, so discarding here leaves no partial file to
        // remove.
        ZipCalls().zip_discard(archive);
        return false;
    }
    if (ZipCalls().zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded to release
        // it.
        ZipCalls().zip_discard(archive);
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite: when Path already exists the result is false and the
    // existing file stays as it was.
    if (!QFile::rename(partial, Path)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

TCommentServer::TCommentServer(const TCommentRec &Rec)
    : FProjectID(Rec.ProjectID), FDocPath(Rec.DocPath.trimmed()), FPrjName(Rec.VarName.trimmed()),
      FDefaultPath(GetDocumentsFolder()), FEntName(Rec.EntName), FActionType(Rec.ActionType)
{
}

bool TCommentServer::NewDocument(const QString &Path)
{
    FDocPath = QFileInfo(Path.trimmed()).absoluteFilePath();
    FNewDoc = true;
    if (!WriteEmptyDocument(FDocPath)) {
        ShowWarning(u"Недостаточно прав доступа для записи файла в выбранную директорию (%1).\r"
                    u" Используйте для сохранения файла другую папку."_s.arg(QFileInfo(FDocPath).absolutePath()));
        return false;
    }
    // Recorded before opening, so a document that no application can open is still linked. If the
    // index cannot be saved, the exception leaves here with the new file already on disk.
    RecordLink();
    ShowDocument();
    return true;
}

void TCommentServer::OpenDocument()
{
    FNewDoc = false;
    ShowDocument();
}

void TCommentServer::AttachDocument(const QString &Path)
{
    FDocPath = QFileInfo(Path.trimmed()).absoluteFilePath();
    RecordLink();
    ShowDocument();
    FNewDoc = false;
}

void TCommentServer::RecordLink()
{
    if (FActionType == atOpenDoc || FDocSaved)
        return;
    // A variant without a number has no index entry to write; it still counts as saved, and the
    // caller takes the link from DocPath.
    if (FProjectID >= 0)
        AddVarInfo(FProjectID, FDocPath);
    // Not reached when AddVarInfo raises, so a later call tries to record the link again.
    FDocSaved = true;
}

void TCommentServer::ShowDocument()
{
    const auto &opener = DocumentOpener();
    if (!opener || !opener(FDocPath))
        ShowError(u"Не удалось открыть документ \"%1\"."_s.arg(QDir::toNativeSeparators(FDocPath)));
}
