/*
 * Keeps one document path per variant number in a small database file and picks the place where a
 * carried document is written. Reads and deletions go through ExistingIndex, so they do not create
 * an index, while AddVarInfo may. Both kinds of change run through ChangeIndex, which hands them a
 * prepared DELETE inside one transaction. Database errors travel up to the caller, except in
 * GetAttachedDocumentName, which turns them into a warning.
 */
#include "shell/AttachedDocuments.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "shell/DataStores.h"
#include "shell/ProjectManagers.h"
#include "shell/UserDataFolders.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The index file when it holds anything (the variant folder is not created
// for a read). An empty file is what a first write that failed leaves.
QString ExistingIndex()
{
    QString folder;
    if (!GetVariantsFolder(folder, false))
        return QString();
    const QString name = folder + u'/' + QString::fromLatin1(kVarInfoFileName);
    const QFileInfo info(name);
    // Only an empty regular file counts as no index; anything else of that name is returned, so
    // trouble with it shows when it is opened.
    return info.exists() && !(info.isFile() && info.size() == 0) ? name : QString();
}

// Runs a change of the index in one transaction; a failure names the file
// and says that the index was not saved.
template <class F>
void ChangeIndex(const QString &FileName, F &&Change)
{
    try {
        TDataFile file(FileName, TDataFile::dmWrite);
        TDataTransaction transaction(file);
        // The table has to exist before a statement that names it can be prepared, even for a
        // first write.
        file.CreateTable(kVarInfoTable);
        TDataStatement remove = file.Prepare("DELETE FROM VarInfo WHERE ID_PROJECT = ?1");
        Change(file, remove);
        // Reached only when Change returns normally; an exception from it skips the commit.
        transaction.Commit();
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(e.Message() + u"\r\n Ошибка при сохранении в набор данных TdxMemData!"_s);
    }
}

} // namespace

QString GetVarInfo(int VarNum)
{
    const QString name = ExistingIndex();
    if (name.isEmpty())
        return QString();
    TDataFile file(name, TDataFile::dmRead);
    TDataStatement s = file.Prepare("SELECT INFO_FILENAME FROM VarInfo WHERE ID_PROJECT = ?1 ORDER BY rowid LIMIT 1");
    s.Bind(1, VarNum);
    return s.Step() ? s.Text(0, "INFO_FILENAME") : QString();
}

void AddVarInfo(int VarNum, const QString &Path)
{
    if (Path.isEmpty()) {
        DeleteVarInfo(VarNum);
        return;
    }
    // The old row goes and the new one comes in the same transaction, so a failed insert does not
    // cost the variant its earlier document. The file name is worked out before ChangeIndex
    // starts, so an error from that step passes without the added text.
    ChangeIndex(GetVarInfoFileName(), [&](TDataFile &file, TDataStatement &remove) {
        remove.Bind(1, VarNum);
        remove.Run();
        file.InsertRow(kVarInfoTable, {VarNum, Path});
    });
}

void GetVarInfoDocName(int VarNum, QString &Path)
{
    // Number 0 is looked up here, whereas GetAttachedDocumentName answers it with an empty path.
    if (VarNum >= 0)
        Path = GetVarInfo(VarNum);
}

void DeleteVarInfo(int VarNum)
{
    const QString name = ExistingIndex();
    if (name.isEmpty())
        return;
    ChangeIndex(name, [&](TDataFile &, TDataStatement &remove) {
        remove.Bind(1, VarNum);
        remove.Run();
    });
}

QString GetAttachedDocumentName(int VarNum)
{
    if (VarNum <= 0)
        return QString();
    try {
        return GetVarInfo(VarNum);
    } catch (const EDatabaseError &e) {
        ShowWarning(e.Message());
        return QString();
    }
}

void MakeValidFileName(QString &Name)
{
    // Characters are replaced one for one, so the length stays: "a/b[1]" becomes "a b(1)".
    // Separators and colons are replaced too, so pass a bare name, not a full path.
    for (QChar &c : Name) {
        if (QStringView(u"<>\"|\\:/?*").contains(c))
            c = u' ';
        else if (c == u'[')
            c = u'(';
        else if (c == u']')
            c = u')';
    }
}

QString ChooseAttachedDocumentPath(const QString &FileName)
{
    QString folder;
    try {
        folder = GetDocumentsFolder();
    } catch (const EFCreateError &e) {
        // The user asked for the document: say why it is not written.
        ShowWarning(e.Message());
        return QString();
    }
    QString path = folder + u'/' + FileName;
    if (!QFileInfo::exists(path))
        return path;
    ShowWarning(u" Файл с таким именем уже существует!\n Необходимо изменить имя файла!"_s);
    if (const auto &process = ProjectManagerServices().ProcessMessages)
        process();
    const auto &ask = ProjectManagerServices().AskNewDocName;
    // With no question installed, an existing file is treated like a cancelled question and is not
    // offered for overwriting.
    if (!ask || !ask(path))
        return QString();
    return path;
}
