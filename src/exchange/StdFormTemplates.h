#pragma once
// The statutory statement forms and their row templates. Each form of a
// balance sheet or an income statement lists its lines in a template of the
// folder "RTF_Templates" beside the program: a fixed-width Windows-1251
// table (<name>.DBT) with its schema (<name>.SCH) whose six fields are read
// by position: the caption, a field that is not read, the layout letters,
// and the family, group and ident of the statement line.

#include <QString>

#include <vector>

enum TAllStdFinForm {
    sffUnknown,
    sffBalance2000,
    sffReport2000,
    sffBalance2004,
    sffReport2004,
    sffFactMoneyFlow,
    sffReport2007,
    sffBalance2011,
    sffReport2011,
    sffBalance2011Y,
    sffReport2011Y,
    sffBalance2012,
    sffReport2012,
    sffBalanceSMP,
    sffReportSMP,
};

// The last digit of the form's OKUD code: 1 balance sheet, 2 income
// statement, 4 cash flow, 0 the small-enterprise forms.
int StdFormKindDigit(TAllStdFinForm Form);
// The names of the main and appendix templates; empty for a form without.
QString StdFormMainTemplate(TAllStdFinForm Form);
QString StdFormAdditionalTemplate(TAllStdFinForm Form);
// The value column of the statement line that table column 2 (Second false)
// or 3 (Second true) shows for a kind digit, starting Offset pairs further
// on (the 2011 income statement reads three pairs on); -1 for none.
int StdFormValueColumn(int KindDigit, bool Second, int Offset = 0);

// The indent of a line of the 2011 income statement: its profit lines
// (idents 500, 1400, 1900 and 2050) stand three levels in, the others none.
int Report2011Indent(qint16 IdentNo);

// One line of a form as its template lists it.
struct TStdFormRow {
    QString Name;
    QString Flags;      // the layout letters, blanks removed
    qint16 FamilyNo = 0;
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    bool HasFlag(QChar Letter) const { return Flags.contains(Letter); }
};
using TStdFormTemplate = std::vector<TStdFormRow>;

// The folder of the templates: "RTF_Templates" beside the program unless a
// test or a portable set-up points it elsewhere (an empty name restores it).
QString StdFormTemplatesFolder();
void SetStdFormTemplatesFolder(const QString &Folder);
// The path of a template's .DBT file.
QString GetStdFormTemplatePath(const QString &Name);
// Reads a whole template. A missing or unreadable file raises
// "Ошибка открытия файла: " with its path; a template with fewer than six
// fields raises a message that names it.
TStdFormTemplate ReadStdFormTemplate(const QString &Name);
