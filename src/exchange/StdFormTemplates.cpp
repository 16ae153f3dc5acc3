/*
 * Describes the statutory forms by fixed tables and reads their row templates from disk. A form
 * value picks a table entry, which gives the kind digit and the template names; a name then goes
 * through GetStdFormTemplatePath to ReadStdFormTemplate, which returns the rows in file order. The
 * folder override is shared by the whole program, so it has to be set before the first template is
 * read.
 */
#include "exchange/StdFormTemplates.h"

#include "core/Exceptions.h"
#include "shell/FixedAsciiDatasets.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The place of an entry in the table is its enum value, so a new form must be added to both at the
// same position. Main and Additional may name the same template.
struct TFormEntry {
    int KindDigit;
    const char16_t *Main;
    const char16_t *Additional;
};

// Indexed by TAllStdFinForm.
const TFormEntry kForms[] = {
    {0, u"", u""},                // sffUnknown
    {1, u"B2000A", u"B2000B"},    // sffBalance2000
    {2, u"R2000A", u"R2000B"},    // sffReport2000
    {1, u"B2004A", u"B2004B"},    // sffBalance2004
    {2, u"R2004A", u"R2004B"},    // sffReport2004
    {4, u"MF2004A", u"MF2004B"},  // sffFactMoneyFlow
    {2, u"R2007A", u"R2004B"},    // sffReport2007
    {1, u"B2011A", u"B2011A"},    // sffBalance2011
    {2, u"R2011A", u"R2011A"},    // sffReport2011
    {1, u"B2011Y", u"B2011Y"},    // sffBalance2011Y
    {2, u"R2011A", u"R2011A"},    // sffReport2011Y
    {1, u"B2012A", u"B2012A"},    // sffBalance2012
    {2, u"R2011A", u"R2011A"},    // sffReport2012
    {0, u"", u""},                // sffBalanceSMP
    {0, u"", u""},                // sffReportSMP
};

const TFormEntry &Entry(TAllStdFinForm Form)
{
    const int i = int(Form);
    // A value outside the enum falls back to the first entry, with kind digit 0 and empty names.
    // The upper bound names the last form and must move when one is added after it.
    return kForms[i >= 0 && i <= int(sffReportSMP) ? i : 0];
}

// Two value columns per kind digit 0 to 4, then the pairs the 2011 income
// statement reads three pairs on.
const qint16 kValueColumns[] = {-1, -1, 1, 0, 0, 1, -1, -1, 1, 0, 0, 1, -1, -1, -1, -1};

QString &FolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

int StdFormKindDigit(TAllStdFinForm Form)
{
    return Entry(Form).KindDigit;
}

QString StdFormMainTemplate(TAllStdFinForm Form)
{
    return QString::fromUtf16(Entry(Form).Main);
}

QString StdFormAdditionalTemplate(TAllStdFinForm Form)
{
    return QString::fromUtf16(Entry(Form).Additional);
}

int StdFormValueColumn(int KindDigit, bool Second, int Offset)
{
    // Kind 1 reads places 2 and 3, giving columns 1 and 0; kind 2 with Offset 3 reads places 10
    // and 11, giving 0 and 1.
    const int at = 2 * (KindDigit + Offset) + (Second ? 1 : 0);
    // KindDigit is tested by itself because a positive Offset could bring a negative digit back
    // into the table.
    if (KindDigit < 0 || at < 0 || at >= int(std::size(kValueColumns)))
        return -1;
    return kValueColumns[at];
}

int Report2011Indent(qint16 IdentNo)
{
    switch (IdentNo) {
    case 500:
    case 1400:
    case 1900:
    case 2050: return 3;
    default: return 0;
    }
}

QString StdFormTemplatesFolder()
{
    QString folder = FolderOverride();
    // Without an application object there is no program folder to ask for, so the current folder
    // serves.
    if (folder.isEmpty())
        folder = (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath())
                 + u"/RTF_Templates"_s;
    // The path builder adds its own slash; a lone "/" is kept, since it is the root.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void SetStdFormTemplatesFolder(const QString &Folder)
{
    FolderOverride() = Folder;
}

QString GetStdFormTemplatePath(const QString &Name)
{
    QString file = Name;
    const qsizetype dot = file.lastIndexOf(u'.');
    // Any extension is replaced, so B2011A and B2011A.RTF both lead to B2011A.DBT; a point in
    // first place is not taken for one.
    if (dot > 0)
        file.truncate(dot);
    return StdFormTemplatesFolder() + u'/' + file + u".DBT"_s;
}

TStdFormTemplate ReadStdFormTemplate(const QString &Name)
{
    const QString path = GetStdFormTemplatePath(Name);
    TFixedAsciiDataset data;
    data.SetAutoSave(false);
    data.SetFileName(path);
    data.Open();
    // The loop below reads fields 0 to 5 by position, so the count is checked before any row.
    if (data.Fields().size() < 6) {
        data.Close();
        throw EDatabaseError(u"Шаблон формы %1 не содержит шести полей"_s.arg(path));
    }
    TStdFormTemplate rows;
    rows.reserve(data.RecordCount());
    for (data.First(); !data.Eof(); data.Next()) {
        TStdFormRow row;
        row.Name = data.FieldValue(0).toString();
        // Only the blanks that pad the field are cut; leading ones stay in the caption.
        while (row.Name.endsWith(u' '))
            row.Name.chop(1);
        row.Flags = data.FieldValue(2).toString().remove(u' ');
        // A blank or non-numeric field becomes 0.
        row.FamilyNo = qint16(data.FieldValue(3).toInt());
        row.GroupNo = qint16(data.FieldValue(4).toInt());
        row.IdentNo = qint16(data.FieldValue(5).toInt());
        rows.push_back(std::move(row));
    }
    data.Close();
    return rows;
}
