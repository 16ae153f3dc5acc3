// Writing the export: the target, the package and its parts, the opening
// of the finished file.
#include "plessa/DocxDesktops.h"
#include "plessa/DocxImplement.h"
#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"
#include "plessa/DocxZip.h"

#include "core/FileReplacements.h"
#include "core/MessageService.h"
#include "officeentry/OfficeFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A hook that is set replaces the desktop entirely, and its answer is final even when it is false.
// Without a hook the desktop is asked only when a GUI application runs.
bool OpenWithDesktop(const QString &FileName)
{
    if (DocxDesktop().OpenFile)
        return DocxDesktop().OpenFile(FileName);
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

} // namespace

// The list keeps ownership, so the pointer is good only until the list is cleared.
TCustomDocxStream *TDocxExport::FindStream(TStreamType Type) const
{
    for (const auto &stream : m_pSteamList)
        if (stream->StreamType() == Type)
            return stream.get();
    return nullptr;
}

// The reference points to the stream itself and not to its slot in the vector, so it survives
// further additions. ExportToDocx relies on this when it holds three streams and adds more.
TCustomDocxStream &TDocxExport::AddStream(std::unique_ptr<TCustomDocxStream> Stream)
{
    m_pSteamList.push_back(std::move(Stream));
    return *m_pSteamList.back();
}

// Gives kRTFFailed when no target was named, 0 on success and 1 after an error that has been
// shown. The first matching handler is taken, so the specific types must stay above the general
// ones.
qint32 TDocxExport::Execute()
{
    if (!InitFileName())
        return kRTFFailed;
    qint32 result = 0;
    try {
        ExportToFile(m_strFileName);
    } catch (const EFileWriteError &e) {
        // The disk refused the new file: the message names it and the reason.
        ShowError(e.Message());
        result = 1;
    } catch (const EFCreateError &) {
        // The target's folder would not take the new file: most likely the
        // target is held open by another application.
        ShowFileInUse(m_strFileName);
        result = 1;
    } catch (const EFOpenError &) {
        ShowFileInUse(m_strFileName);
        result = 1;
    } catch (const Exception &e) {
        ShowError(e.Message());
        result = 1;
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        result = 1;
    } catch (...) {
        // Nothing passes into the caller's code.
        ShowError(u"Общая ошибка вывода в DocX"_s);
        result = 1;
    }
    // An exception skips the clearing at the end of ExportToDocx, so the streams of a failed run
    // are freed here.
    m_pSteamList.clear();
    // The result is also 0 when the export returned early for lack of permission. Nothing was
    // written then, hence the extra test before opening.
    if (result == 0 && m_bAutoShowWord && m_ePermission != ptNone)
        ShowWinWord(m_strFileName);
    return result;
}

QString TDocxExport::ReadWorkDirectory() const
{
    // The leading colons select the free function; the bare name would find this method.
    return ::ReadWorkDirectory(m_strRegKey, m_eExportType);
}

void TDocxExport::WriteWorkDirectory(const QString &Folder) const
{
    ::WriteWorkDirectory(m_strRegKey, m_eExportType, Folder);
}

bool TDocxExport::InitFileName()
{
    // A name of blanks counts as none. A name set beforehand is used with the permission already
    // stored.
    if (!m_strFileName.trimmed().isEmpty())
        return true;
    if (DocxDesktop().ChooseTarget) {
        // The hook fills locals, so a refusal or a blank name leaves the stored target and
        // permission as they were.
        QString name;
        TPermissionType permission = ptNone;
        if (!DocxDesktop().ChooseTarget(name, permission) || name.trimmed().isEmpty())
            return false;
        m_strFileName = name;
        m_ePermission = permission;
        return true;
    }
    QString filter = u"DocX файлы (*.docx)|*.DOCX"_s;
    if (HtmlAvailable())
        filter += u"|HTML файлы (*.htm)|*.HTM"_s;
    const std::optional<TChosenTarget> target =
        ChooseTarget(m_pWindow, filter, u"DOCX"_s, ReadWorkDirectory(), u"docx"_s,
                     [this](const QString &Folder) { WriteWorkDirectory(Folder); });
    if (!target)
        return false;
    m_strFileName = target->FileName;
    m_ePermission = target->Permission;
    return true;
}

void TDocxExport::ExportToFile(const QString &FileName)
{
    // Tested before anything is written. Only the last suffix counts and case does not: "a.DOCX"
    // passes, "a.docx.bak" is refused.
    if (QFileInfo(FileName).suffix().compare(u"docx"_s, Qt::CaseInsensitive) != 0)
        throw ERTFException(
            u"Файл \"%1\" не может быть записан: экспорт записывает только документы DocX (*.docx)"_s.arg(
                QDir::toNativeSeparators(FileName)));
    ExportToDocx(FileName);
}

void TDocxExport::ExportToDocx(const QString &FileName)
{
    // There is nothing to read from a missing file, so appending becomes writing anew. The member
    // itself changes and keeps that value after the export.
    if (m_ePermission == ptAppend && !QFileInfo::exists(FileName))
        m_ePermission = ptOverWrite;
    if (m_ePermission == ptNone) {
        if (!m_bShowAppend)
            throw ERTFException(u"Общая ошибка вывода в DocX"_s);
        return;
    }
    if (m_ePermission == ptAppend) {
        // The documents read come first; the export's own follow them.
        std::vector<TDocxObject *> own(m_pList);
        // The tree's own references go when the list is emptied below. These extra ones keep the
        // documents alive until giveBack.
        for (TDocxObject *document : own)
            document->AddRef();
        TruncateChildren(0);
        const auto giveBack = [&own, this] {
            // Each document is attached before the extra reference is dropped, so it is never
            // without a holder. With A read from the file and B and C of the export, the order
            // becomes A, B, C and C is the current document.
            for (TDocxObject *document : own) {
                AppendChild(document);
                document->Release();
            }
            m_pCurrentDoc = Count() > 0 ? static_cast<TDocxDocument *>(Child(Count() - 1)) : nullptr;
        };
        try {
            ReadExistingDocument(FileName);
        } catch (...) {
            // Documents read before the failure are removed first, so the export ends up with
            // exactly the children it had.
            TruncateChildren(0);
            giveBack();
            throw;
        }
        giveBack();
    }

    // The part numbers below are counted from the length of this list, so it has to start empty.
    m_pSteamList.clear();
    TCustomDocxStream &word = AddStream(std::make_unique<TWordStream>());
    TCustomDocxStream &content = AddStream(std::make_unique<TContentStream>());
    TCustomDocxStream &rels = AddStream(std::make_unique<TRelsStream>());
    // Called right after an addition, this is the number of the new stream counted from 1. The
    // first three streams are fixed, so a footer gets 4 and a header 5, or 4 when there is no
    // footer.
    const auto position = [this] { return int(m_pSteamList.size()); };
    // Zero means that the part does not exist, and it also clears the numbers of an earlier
    // export.
    m_nFooterID = m_nHeaderID = 0;
    if (m_bUseFooter) {
        TCustomDocxStream &footer = AddStream(std::make_unique<TFooterStream>());
        footer.OpenTag(tgFooter, DocumentNamespaces());
        m_nFooterID = position();
        footer.MakePara(QString());
        footer.CloseTag(tgFooter);
    }
    if (HasHeaderPart()) {
        TCustomDocxStream &header = AddStream(std::make_unique<THeaderStream>());
        header.OpenTag(tgHeader, DocumentNamespaces());
        m_nHeaderID = position();
        header.MakePara(m_strHeader);
        header.MakePara(QString());
        header.CloseTag(tgHeader);
    }
    if (m_bUseStyles) {
        TCustomDocxStream &styles = AddStream(std::make_unique<TStylesStream>());
        styles.OpenTag(tgStyles, StylesNamespaces());
        styles.MakePara(QString());
        styles.CloseTag(tgStyles);
    }
    // The archive is written beside the target and renamed over it once
    // complete; the main document goes into its entry as it is written.
    ReplaceFileWith(FileName, [&](const QString &Partial) {
        TZipFileWriter zip(Partial, FileName);
        zip.BeginEntry(word.PartName());
        // From here on the bytes of the main document go into the open entry. The lambda refers to
        // the local archive, so the sink must be taken off before that archive is gone.
        word.SetSink([&zip](std::string_view Bytes) { zip.Write(Bytes); });
        WriteMainDocument(word);
        // What the stream still buffers has to reach the entry while the sink is set and the entry
        // is open.
        word.Flush();
        word.SetSink(nullptr);
        zip.EndEntry();
        // Must run before the loop below, which takes the data of the parts. It also adds the
        // relationship part to the list, and the loop then packs that one too.
        WriteOtherParts(word, content, rels);
        for (const auto &stream : m_pSteamList)
            if (stream.get() != &word)
                zip.AddEntry(stream->PartName(), stream->TakeData());
        // Image files the pictures' callers stored in the work folder.
        if (!m_strTempDir.isEmpty()) {
            const QDir work(m_strTempDir);
            // Without a flag for subfolders only files directly in "media" are found. Their entry
            // names are relative to the work folder, so they begin with "media/".
            QDirIterator media(work.filePath(u"media"_s), QDir::Files | QDir::NoSymLinks);
            while (media.hasNext()) {
                const QString path = media.next();
                zip.AddFileEntry(work.relativeFilePath(path), path);
            }
        }
        // Belongs inside the callback, so that the archive is complete before it takes the place
        // of the target.
        zip.Finish();
    });
    m_pSteamList.clear();
}

void TDocxExport::WriteOtherParts(TCustomDocxStream &Word, TCustomDocxStream &Content, TCustomDocxStream &Rels)
{
    const auto position = [this] { return int(m_pSteamList.size()); };

    // Content types: the defaults of every part, each once in the order met,
    // then the overrides.
    Content.OpenTag(tgTypes, ContentTypesNamespace());
    // The content part is left out of its own list. Comparing whole lines keeps parts of the same
    // type from declaring it twice.
    QStringList defaults;
    for (const auto &stream : m_pSteamList)
        if (stream.get() != &Content && !defaults.contains(stream->DefaultContent()))
            defaults << stream->DefaultContent();
    // One line per image kind, the kind met last first.
    std::vector<TRTFPictureType> kinds;
    // A package may declare an extension only once, so each kind is taken at its first picture.
    // Pictures without a kind add no line.
    for (const auto &picture : m_pPictList) {
        const TRTFPictureType kind = picture->GetPictureKind();
        if (kind == rptNone || std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            continue;
        kinds.push_back(kind);
        // mid(1) cuts the leading dot, which the attribute does not carry. As each line goes to
        // the front, a PNG followed by a JPEG puts the JPEG line first.
        defaults.prepend(u"<Default Extension=\"%1\" ContentType=\"image/%2\" />"_s.arg(
            TDocxPicture::Extension(kind).mid(1), TDocxPicture::ContentSubtype(kind)));
    }
    for (const QString &line : defaults)
        Content.WriteLeveledStringLN(line);
    // A part with an empty override is covered by the default of its extension.
    for (const auto &stream : m_pSteamList)
        if (stream.get() != &Content && !stream->OverrideContent().isEmpty())
            Content.WriteLeveledStringLN(stream->OverrideContent());
    Content.CloseTag(tgTypes);

    // Relationships: the package's to the main document, the main
    // document's to the header, footer and styles.
    Rels.OpenTag(tgRels, RelationshipsNamespace());
    Rels.WriteLeveledStringLN(Word.ExtractRelations(0));
    Rels.CloseTag(tgRels);
    // The main document needs a relationship part only when it refers to something, so a plain
    // text export gets none.
    if (FindStream(stFooter) || FindStream(stHeader) || FindStream(stStyles) || !m_pPictList.empty()) {
        // Each stream is kept with its zero-based place in the list, which ExtractRelations is
        // given. Collecting them first means that the list does not grow while it is walked.
        std::vector<std::pair<int, TCustomDocxStream *>> related;
        for (int i = 0; i < position(); ++i) {
            const TStreamType type = m_pSteamList[std::size_t(i)]->StreamType();
            if (type == stHeader || type == stFooter || type == stStyles)
                related.emplace_back(i, m_pSteamList[std::size_t(i)].get());
        }
        TCustomDocxStream &wordRels = AddStream(std::make_unique<TWordRelsStream>());
        wordRels.OpenTag(tgRels, RelationshipsNamespace());
        for (const auto &[index, stream] : related)
            wordRels.WriteLeveledStringLN(stream->ExtractRelations(index));
        const int first = position() + 1;
        for (std::size_t i = 0; i < m_pPictList.size(); ++i) {
            TDocxPicture &picture = *m_pPictList[i].Get();
            const QString path = picture.GetPicturePath();
            // Both values go into one arg call, which fills them in a single pass, so a file name
            // containing "%1" is not taken for a placeholder. Escaping keeps an ampersand in the
            // name from breaking the XML.
            wordRels.WriteLeveledStringLN(
                u"<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/image\" Target=\"media/%2\"/>"_s.arg(picture.PictureID(),
                                                                      EscapeXml(QFileInfo(path).fileName())));
            picture.SetPictureRelation(int(i) + first);
        }
        wordRels.CloseTag(tgRels);
    }
}

void TDocxExport::ShowWinWord(const QString &FileName)
{
    // When nothing could open the file, the user is told by the hook or by the standard message.
    // The contents hint is then left out, as no document is on screen.
    if (!OpenWithDesktop(FileName)) {
        if (DocxDesktop().NoApplication)
            DocxDesktop().NoApplication(FileName);
        else
            ShowNoApplication(m_pWindow, FileName, 0);
        return;
    }
    if (m_pTOC)
        ShowInfo(TOCHintText(), u"Внимание!"_s);
}
