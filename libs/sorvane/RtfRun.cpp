// Execute: the target, the question about an existing file, the picture
// folder, and writing the file so that a failure never harms an existing one.
#include "sorvane/RtfDesktops.h"
#include "sorvane/RtfModel.h"

#include "core/FileReplacements.h"
#include "core/MessageService.h"
#include "officeentry/OfficeFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>

#include <set>

using namespace Qt::StringLiterals;

namespace {

QString Native(const QString &FileName)
{
    return QDir::toNativeSeparators(FileName);
}

// The hook of RtfDesktop takes precedence. Without it the Qt desktop service is used only under a
// GUI application; in a console program the cast gives null and the answer is false.
bool OpenWithDesktop(const QString &FileName)
{
    if (RtfDesktop().OpenFile)
        return RtfDesktop().OpenFile(FileName);
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

} // namespace

// Returns 0 when the file is written, kRTFFailed when no target was chosen or the question about
// an existing file was declined, and 1 after an error already shown to the user.
qint32 TRtfExport::Execute()
{
    if (m_strFileName.trimmed().isEmpty()) {
        QString name;
        TPermissionType permission = ptNone;
        if (RtfDesktop().ChooseTarget) {
            // A blank name counts as a cancelled choice, even when the hook returns true.
            if (!RtfDesktop().ChooseTarget(name, permission) || name.trimmed().isEmpty())
                return kRTFFailed;
        } else {
            const std::optional<TChosenTarget> target =
                ChooseTarget(m_pWindow, u"RTF файлы (*.rtf)|*.RTF"_s, u"RTF"_s,
                             ReadWorkDirectory(m_strRegKey, m_eExportType), u"rtf"_s,
                             [this](const QString &Folder) { WriteWorkDirectory(m_strRegKey, m_eExportType, Folder); });
            if (!target)
                return kRTFFailed;
            name = target->FileName;
            permission = target->Permission;
        }
        m_strFileName = name;
        m_ePermission = permission;
        // The choice of the target brought its permission with it, so ExportToFile must not ask
        // again; a ptNone arriving there now raises an error instead.
        m_bShowAppend = false;
    }
    try {
        ExportToFile(m_strFileName);
    } catch (const EFileWriteError &e) {
        // The disk refused the new file: the message names it and the reason.
        ShowError(e.Message());
        return 1;
    } catch (const EFCreateError &) {
        ShowFileInUse(m_strFileName);
        return 1;
    } catch (const EFOpenError &) {
        ShowFileInUse(m_strFileName);
        return 1;
    } catch (const Exception &e) {
        // Handlers are tried in order, so this general one has to stay below the specific ones,
        // which show their own messages.
        ShowError(e.Message());
        return 1;
    } catch (...) {
        // Nothing passes into the caller's code.
        ShowError(u"Общая ошибка вывода в RTF"_s);
        return 1;
    }
    // ExportToFile returns normally when the user declines, and ptNone is the only sign of it:
    // nothing was written and nothing may be opened.
    if (m_ePermission == ptNone)
        return kRTFFailed;
    // A failure to open the document is only reported; the file is written, so the result stays 0.
    if (m_bAutoShowWord)
        if (!OpenWithDesktop(m_strFileName))
            ShowNoApplication(m_pWindow, m_strFileName, 0);
    return 0;
}

// Settles the permission first, then builds the whole content in memory, checks the free space,
// and replaces the target last. An exception before that last step leaves the target file as it
// was.
void TRtfExport::ExportToFile(const QString &FileName)
{
    if (QFileInfo(FileName).suffix().compare(u"rtf"_s, Qt::CaseInsensitive) != 0)
        throw ERtfError(u"Файл \"%1\" не может быть записан: экспорт записывает только документы RTF (*.rtf)"_s.arg(
            Native(FileName)));
    bool pictures = false;
    for (int d = 0; d < Count() && !pictures; ++d)
        for (int i = 0; i < Child(d)->Count() && !pictures; ++i)
            pictures = Child(d)->Child(i)->Kind() == rtpPicture;
    const bool exists = QFileInfo::exists(FileName);
    // Documents with linked pictures are never appended: their folder
    // belongs to one document.
    if (pictures || (m_ePermission == ptAppend && !exists))
        m_ePermission = ptOverWrite;
    if (m_ePermission == ptNone) {
        if (!m_bShowAppend)
            throw ERtfError(u"Общая ошибка вывода в RTF"_s);
        // A file that does not exist needs no question. Otherwise the hook asks if it is set, and
        // the standard dialog if not.
        m_ePermission = !exists ? ptOverWrite
                        : RtfDesktop().AskOverwrite ? RtfDesktop().AskOverwrite(FileName)
                                                    : AskRewrite(m_pWindow, FileName, true);
        if (m_ePermission == ptNone)
            return;
    }
    QByteArray data;
    if (m_ePermission == ptAppend) {
        // The file object lives only in this block, so the file is closed again before
        // ReplaceFileWith works on the same path.
        QFile existing(FileName);
        if (!existing.open(QIODevice::ReadOnly))
            throw EFOpenError(FileName);
        // A report is megabytes; anything far beyond is not read whole.
        if (existing.size() > (qint64(1) << 30))
            throw ERtfError(u"Файл \"%1\" слишком велик для дозаписи"_s.arg(Native(FileName)));
        data = AppendedTo(existing.readAll(), FileName);
    } else {
        if (pictures)
            CleanPictureFolder();
        data = ToRtf();
    }
    const QString folder = QFileInfo(FileName).absolutePath();
    const QStorageInfo storage(folder);
    // When the volume or its free space is unknown the check is passed over and the write is tried
    // anyway.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < data.size())
        throw ERtfError(u"Недостаточно места на диске %1 для записи файла \"%2\""_s.arg(Native(storage.rootPath()),
                                                                                        Native(FileName)));
    ReplaceFileWith(FileName, QByteArrayView(data));
}

// Deletes pictures in the folder that the present document does not use. Only files directly in
// the folder are considered, and of those only names of the form the pattern below accepts.
void TRtfExport::CleanPictureFolder() const
{
    const QString folder = PictureFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Names are kept in lower case and looked up in lower case, so a difference in case alone does
    // not get a picture in use deleted.
    std::set<QString> current;
    for (int d = 0; d < Count(); ++d)
        for (int i = 0; i < Child(d)->Count(); ++i)
            if (Child(d)->Child(i)->Kind() == rtpPicture)
                current.insert(static_cast<const TRtfPicture *>(Child(d)->Child(i))->FileName().toLower());
    // Anchored at both ends: "image12.png" matches, while "myimage1.png" and "image.png" do not
    // and are left alone.
    static const QRegularExpression ours(u"^image[0-9]+\\.(bmp|ico|emf|jpg|png)$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (ours.match(name).hasMatch() && !current.contains(name.toLower()))
            QFile::remove(dir.filePath(name));
}
