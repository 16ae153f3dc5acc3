#include "exchange/FinRequisites.h"

#include "core/ExportSettings.h"
#include "core/TextHelpers.h"
#include "shell/DataStores.h"
#include "shell/ReferenceFolders.h"

#include <QStringList>

namespace {
constexpr int kActivityField = 8;
constexpr int kAddressField = 11;
constexpr int kHeadField = 15;
constexpr int kAccountantField = 17;
} // namespace

QString TwoDigitCode(int Code)
{
    return Code != 0 ? QString::asprintf("%.2d", Code) : QString();
}

namespace {

constexpr int kKFSTitleField = 6;
constexpr int kOPFTitleField = 7;

// The title of a code in a classifier of the Templates folder; empty when
// the file or the code is not there.
QString TemplateCodeTitle(const char *FileName, const TDataTable &Table, const QString &Code)
{
    const QString folder = GetTemplatesFolder();
    if (folder.isEmpty() || Code.isEmpty())
        return QString();
    try {
        TDataFile file(folder + QString::fromLatin1(FileName), TDataFile::dmRead);
        TDataStatement s = file.Prepare(QByteArray("SELECT TITLE FROM ") + Table.Name + " WHERE CODE = ?1");
        s.Bind(1, Code);
        return s.Step() ? s.Text(0, "TITLE").trimmed() : QString();
    } catch (const Exception &) {
        return QString();
    }
}

} // namespace

QString TFinRequisites::HeaderField(int FieldNo) const
{
    return m_project ? GetHeaderFieldValue(m_project, FieldNo) : QString();
}

QString TFinRequisites::EntName() const
{
    return m_project ? m_project->GetEntName() : QString();
}

QString TFinRequisites::INN() const
{
    return m_project ? m_project->GetCodeINN() : QString();
}

QString TFinRequisites::OKPO() const
{
    return m_project ? m_project->GetCodeOKPO() : QString();
}

QString TFinRequisites::KFS() const
{
    return m_project ? TwoDigitCode(m_project->GetCodeKFS()) : QString();
}

QString TFinRequisites::OPF() const
{
    return m_project ? TwoDigitCode(m_project->GetCodeOPF()) : QString();
}

QString TFinRequisites::KFSTitle() const
{
    if (!m_project || m_project->GetCodeKFS() == 0)
        return QString();
    const QString title = HeaderField(kKFSTitleField).trimmed();
    return title.isEmpty() ? TemplateCodeTitle("KFS.dbs", kKFSTable, KFS()) : title;
}

QString TFinRequisites::OPFTitle() const
{
    if (!m_project || m_project->GetCodeOPF() == 0)
        return QString();
    const QString title = HeaderField(kOPFTitleField).trimmed();
    return title.isEmpty() ? TemplateCodeTitle("OPF.dbs", kOPFTable, QString::number(m_project->GetCodeOPF())) : title;
}

QString TFinRequisites::FormNames(int Blanks) const
{
    QStringList names;
    for (const QString &name : {OPFTitle(), KFSTitle()})
        if (!name.isEmpty())
            names << name;
    return names.isEmpty() ? QString(Blanks, u'_') : names.join(u" / ");
}

QString TFinRequisites::Address() const
{
    return HeaderField(kAddressField);
}

QString TFinRequisites::Activity() const
{
    const QString text = HeaderField(kActivityField);
    // A leading classifier code and its separator are left out.
    for (int i = 0; i + 1 < text.size(); ++i)
        if (IsLetterChar(text[i]))
            return text.mid(i).trimmed();
    return text;
}

QString TFinRequisites::OKVED() const
{
    return m_project ? m_project->GetOKVEDCode().trimmed() : QString();
}

QString TFinRequisites::HeadName() const
{
    return HeaderField(kHeadField).trimmed();
}

QString TFinRequisites::AccountantName() const
{
    return HeaderField(kAccountantField).trimmed();
}
