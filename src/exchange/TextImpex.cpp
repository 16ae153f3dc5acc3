/*
 * Prints a financial statement as a fixed-width text form and saves it in code page 1251.
 * ExportToText runs the title, date, header, table and footer in turn; they gather lines in
 * m_lines, and the file is replaced only after the last of them. The table methods share the
 * column borders in m_MainPositions and the starts and widths derived from them, which
 * BuildMainPositions must set before any row is printed. Handlers supply titles, codes and skipped
 * rows. The 2011 classes override single steps and fit the borders to the widest value.
 */
#include "exchange/TextImpex.h"

#include "core/Cp1251.h"
#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/FileReplacements.h"
#include "core/KvorItems.h"
#include "core/PeriodCaptions.h"
#include "exchange/FinRequisites.h"
#include "exchange/StdFormTemplates.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every full line of the form has this width. The code box writes to indexes up to 79, so it must
// be at least 80.
constexpr int kW = kTextLineWidth;
// A cell of this type prints an X in place of its value and does not count when the value columns
// are measured.
constexpr int kDataTypeX = 9;

QString Blanks(int n = kW)
{
    // A negative count gives an empty string, so callers may subtract lengths without a test.
    return QString(std::max(n, 0), u' ');
}

// A text centred in a width; a text as wide or wider is left as it is.
QString Centred(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    // Both halves are rounded down, and the rest goes to the right so that the result has exactly
    // the given width: 3 characters in 10 get 4 blanks before and 3 after.
    const int before = width / 2 - int(text.size()) / 2;
    QString s = Blanks(before) + text;
    return s + Blanks(width - int(s.size()));
}

QString RightAlignedText(const QString &text, int width)
{
    return text.size() >= width ? text : Blanks(width - int(text.size())) + text;
}

void PutAt(QString &line, const QString &text, int column)
{
    PutTextIntoLine(line, text, column);
}

// The text so that its last character stands in column End.
void PutEndingAt(QString &line, const QString &text, int end)
{
    PutTextIntoLine(line, text, end + 1 - int(text.size()));
}

QString CodeRule()
{
    // The two crosses stand at indexes 66 and 79, right above the bars that CodeLine sets.
    return Blanks(66) + u'+' + QString(12, u'-') + u'+';
}

QString CodeLine()
{
    QString line = Blanks();
    line[66] = u'|';
    line[79] = u'|';
    return line;
}

int RomanValue(QChar c)
{
    // Only Latin letters count. The Cyrillic letters that look the same give 0, and a heading
    // numbered with them is not recognised.
    switch (c.toUpper().unicode()) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
    }
}

// Section headings start with a Roman numeral and a point.
bool StartsWithRomanNumeral(const QString &name)
{
    const qsizetype dot = name.indexOf(u'.');
    // The numeral may have at most nine characters before the first point; a longer beginning is
    // ordinary text.
    if (dot < 0 || dot >= 10)
        return false;
    const QString head = name.left(dot).trimmed();
    if (head.isEmpty())
        return false;
    int total = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const int v = RomanValue(head[i]);
        if (v == 0)
            return false;
        const int next = i + 1 < head.size() ? RomanValue(head[i + 1]) : 0;
        // A smaller letter before a larger one is subtracted: XIV adds 10, takes away 1 and adds
        // 5, which makes 14. The order of the letters is not checked further.
        total += v < next ? -v : v;
    }
    return total > 0;
}

QString FormatCellValue(QString text)
{
    // The form shows a decimal point whatever the formatter used. One character replaces one, so
    // the width measured in GetMaxValueWidth still holds.
    return text.replace(u',', u'.');
}

} // namespace

// ---- TTextFormExportManager ------------------------------------------------------------

TTextFormExportManager::TTextFormExportManager(const QString &AFileName)
    : TSheetExportManager(nullptr), m_strFileName(AFileName)
{
}

void TTextFormExportManager::SetProject(TKvorObject *Project)
{
    m_pProject = Project;
}

void TTextFormExportManager::CreateParam(const TExportInfoStruct &Info)
{
    TSheetExportManager::CreateParam(Info);
    // A project given earlier through SetProject takes precedence over the one in Info.
    if (!m_pProject)
        m_pProject = Info.EIProject;
}

void TTextFormExportManager::Init(const TExportInfoStruct *Info)
{
    TSheetExportManager::Init(Info);
}

void TTextFormExportManager::SetCurrentPeriod(int Period)
{
    m_nCurrentPeriod = Period;
    // The project must be set by now, or today's date decides the layout. GetFormDate is
    // overridden in the 2011 forms: a period date of 1 January 2004 counts there as 31 December
    // 2003 and gives fdt2000.
    const TDateTime date = GetFormDate();
    // The tests go from the earlier limit to the later one, so the last that holds wins. A date
    // before April 2000 leaves the type as it was.
    if (date >= EncodeDate(2000, 4, 1))
        m_eFormDateType = fdt2000;
    if (date >= EncodeDate(2004, 1, 1))
        m_eFormDateType = fdt2004;
}

int TTextFormExportManager::GetFormNo() const
{
    int n = m_nFormID;
    // The handler's answer takes precedence over the stored number and is narrowed to 16 bits.
    if (m_onGetFormNo)
        n = qint16(m_onGetFormNo());
    return n;
}

QString TTextFormExportManager::GetFormCode() const
{
    if (m_onGetFormCode)
        return m_onGetFormCode();
    // Form 1 becomes 0710001 and form 2 becomes 0710002 unless a handler gives the code itself.
    return QString::asprintf("071000%d", GetFormNo());
}

TDateTime TTextFormExportManager::GetFormDate() const
{
    if (!m_pProject)
        return QDateToDateTime(QDate::currentDate());
    return m_pProject->GetDate(m_nCurrentPeriod);
}

bool TTextFormExportManager::IsFactMP() const
{
    return m_pProject && m_pProject->GetIsFact() && m_pProject->GetProjectType() == ptFactMP;
}

TKvorObject *TTextFormExportManager::LineOf(TExportReflector *R) const
{
    if (!m_pProject || !R)
        return nullptr;
    return m_pProject->SearchObject(R->FamilyNo(), R->GroupNo(), R->IdentNo());
}

bool TTextFormExportManager::SkipsRow(TExportReflector *R) const
{
    // The handler receives null when the row has no line or the line is not a TKvorItem, so it
    // must cope with that. PrintMainTable makes the same test, which keeps the measured rows and
    // the printed rows the same.
    return m_onSkipRow && m_onSkipRow(dynamic_cast<TKvorItem *>(LineOf(R)));
}

void TTextFormExportManager::ExportToText()
{
    // Without a file name nothing is made and no handler is called.
    if (m_strFileName.trimmed().isEmpty())
        return;
    // Lets one manager export more than once without repeating the former form.
    m_lines.clear();
    // The whole form is made before the file is touched, so a form that
    // cannot be made leaves the target as it was.
    if (!m_bTerminated)
        PrintTitle();
    if (!m_bTerminated)
        PrintDate();
    if (!m_bTerminated)
        PrintHeader();
    if (!m_bTerminated)
        PrintMainTable();
    if (!m_bTerminated)
        PrintAfterTable();
    if (!m_bTerminated)
        PrintFooter();

    // The last line gets its line end like the others.
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines))
        bytes += Cp1251::Encode(line) + "\r\n";
    // A file the disk does not take raises EFileWriteError naming it and
    // the reason; the file written before stays as it was.
    ReplaceFileWith(m_strFileName, QByteArrayView(bytes));
}

void TTextFormExportManager::PrintTitle()
{
    // A missing handler or an empty title writes no line at all, not a blank one.
    if (!m_onGetTitle)
        return;
    const QString title = m_onGetTitle();
    if (!title.isEmpty())
        Write(Centred(title.toUpper(), kW));
}

void TTextFormExportManager::PrintDate()
{
    if (!m_onGetDate)
        return;
    const QString date = m_onGetDate();
    if (!date.isEmpty())
        Write(Centred(date, kW));
}

QString TTextFormExportManager::FormatFormDate(TDateTime Date) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // The bars inside the text divide the date cell into year, month and day, as in 2004|03|31.
    return QString::asprintf("%.4d|%.2d|%.2d", y, m, d);
}

void TTextFormExportManager::PrintHeader()
{
    // The requisites are read once here and serve all the boxes below.
    const TFinRequisites requisites(m_pProject);
    QString line;
    Write(CodeRule());
    line = CodeLine();
    PutAt(line, u"К о д ы"_s, 70);
    Write(line);
    Write(CodeRule());

    line = CodeLine();
    PutEndingAt(line, u"Форма по ОКУД"_s, 64);
    PutAt(line, GetFormCode(), 70);
    Write(line);
    Write(CodeRule());

    line = CodeLine();
    PutEndingAt(line, u"Дата (год,м-ц,число)"_s, 64);
    PutAt(line, FormatFormDate(GetFormDate()), 69);
    Write(line);
    Write(CodeRule());

    QString organisation = u"Организация: "_s;
    if (!requisites.EntName().isEmpty())
        organisation += u' ' + requisites.EntName();
    QStringList pieces;
    // Text of 57 characters from column 1 ends before column 59, where the label of the code
    // begins. A longer name runs on in further lines, of which only the first carries the label
    // and code.
    WrapTextToList(organisation, pieces, 57);
    for (int i = 0; i < pieces.size() && !m_bTerminated; ++i) {
        line = CodeLine();
        PutAt(line, pieces[i], 1);
        if (i == 0) {
            PutAt(line, u"по ОКПО"_s, 59);
            PutAt(line, requisites.OKPO(), 70);
        }
        Write(line);
    }
    Write(CodeRule());
    if (m_bTerminated)
        return;

    line = CodeLine();
    PutAt(line, u"Идентификационный номер налогоплательщика"_s, 1);
    PutAt(line, u"ИНН"_s, 63);
    PutAt(line, requisites.INN(), 69);
    Write(line);
    Write(CodeRule());

    // Only the 2004 layout prints the kind of activity with its code; earlier ones get the branch
    // label with an empty code box.
    if (m_eFormDateType == fdt2004) {
        const QString okved = requisites.OKVED();
        const QStringList words = (u"Вид деятельности: "_s + requisites.Activity())
                                      .split(QRegularExpression(u"[\\t\\n\\r ]"_s), Qt::SkipEmptyParts);
        QStringList activity;
        QString current;
        for (const QString &word : words) {
            // Words are joined by one blank up to 55 characters, which keeps them clear of the
            // label on the right. A single longer word is not split and takes a line of its own.
            if (!current.isEmpty() && current.size() + 1 + word.size() > 55) {
                activity << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : u" "_s) + word;
        }
        if (!current.isEmpty())
            activity << current;
        for (int i = 0; i < activity.size(); ++i) {
            line = CodeLine();
            PutAt(line, activity[i], 1);
            if (i == 0) {
                PutEndingAt(line, u"по ОКВЭД"_s, 65);
                // Centres the code about the same point whatever its length: 5 characters start at
                // 71, 8 characters at 70.
                PutAt(line, okved, (148 - int(okved.size())) / 2);
            }
            Write(line);
        }
    } else {
        line = CodeLine();
        PutAt(line, u"Отрасль:"_s, 1);
        PutEndingAt(line, u"по ОКДП"_s, 65);
        Write(line);
    }
    Write(CodeRule());

    line = Blanks();
    // The extra bar at 72 splits the code box in two, one cell for each of the two codes.
    line[66] = line[72] = line[79] = u'|';
    PutAt(line, u"Организационно-правовая форма / форма собственности"_s, 1);
    Write(line);
    line = Blanks();
    line[66] = line[72] = line[79] = u'|';
    PutEndingAt(line, u"по ОКОПФ / ОКФС"_s, 65);
    const QString opf = requisites.OPF();
    const QString kfs = requisites.KFS();
    // Each code is centred in its half: with two characters the first starts at 70 and the second
    // at 76.
    PutAt(line, opf, (140 - int(opf.size())) / 2 + 1);
    PutAt(line, kfs, (153 - int(kfs.size())) / 2 + 1);
    Write(line);
    Write(CodeRule());

    line = CodeLine();
    // Without a project the unit name stays empty, but the line is still printed.
    PutAt(line, u"Единица измерения: %1"_s.arg(m_pProject ? m_pProject->GetScaledCurrencyName() : QString()), 1);
    PutEndingAt(line, u"по ОКЕИ"_s, 65);
    PutAt(line, GetCurrencyCodeOKEI(m_pProject), UnitCodeColumn());
    Write(line);
    Write(CodeRule());
    Write(QString());
    Write(QString());
}

QString TTextFormExportManager::TableRule() const
{
    // Rules and lines take their borders from the same set, so the crosses and bars stand under
    // each other.
    QString line(kW, u'-');
    return MakeTextLineBySet(line, u'+', m_MainPositions);
}

QString TTextFormExportManager::TableLine() const
{
    QString line = Blanks();
    return MakeTextLineBySet(line, u'|', m_MainPositions);
}

void TTextFormExportManager::BuildMainPositions()
{
    std::vector<int> list;
    // A handler replaces the default borders altogether. The 2011 classes use it to choose theirs
    // from the values, so the rows must be filled before the table is begun.
    if (m_onGetMainTablePositions)
        m_onGetMainTablePositions(list);
    else if (GetFormNo() == 1)
        list = {1, 53, 58, 69, 80};
    else
        list = {1, 49, 54, 66, 80};
    m_MainPositions = TextPositions();
    for (int p : list)
        if (p >= 1 && p <= kW)
            m_MainPositions.Include(p);
    m_starts.clear();
    m_widths.clear();
    // Neighbouring borders enclose one column, so five borders make four. With fewer than two both
    // lists stay empty, and PrintRow tests for that.
    for (int i = 0; i + 1 < m_MainPositions.Count(); ++i) {
        m_starts.push_back(TextColumnStart(m_MainPositions, i));
        m_widths.push_back(TextColumnWidth(m_MainPositions, i));
    }
}

// Splits the titles of the current section, wraps each to its column and prints as many lines as
// the tallest one needs. The callers have already tested that the titles handler is set.
void TTextFormExportManager::PrintColumnTitles()
{
    if (m_MainPositions.Count() == 0)
        return;
    QStringList titles = m_onGetMainTableTitles(Section()).split(u';');
    // A closing ";" ends the last title; it does not start another.
    if (titles.size() > 1 && titles.last().trimmed().isEmpty())
        titles.removeLast();
    for (QString &t : titles)
        t = t.trimmed();
    // A title too many or too few would shift all the headings, so the export stops here; the
    // target file has not been touched yet.
    if (titles.size() != TextColumnCount())
        throw Exception(u"Текстовая форма не выведена: %1 заголовков столбцов для %2 столбцов таблицы"_s
                            .arg(titles.size())
                            .arg(TextColumnCount()));
    QList<TextCell> cells;
    int rows = 0;
    for (int i = 0; i < TextColumnCount(); ++i) {
        cells.append(TextCell{titles[i], m_widths[i], m_starts[i]});
        rows = std::max(rows, TextWrappedLinesCount(titles[i], m_widths[i]));
    }
    // The wrapped lines of the cells are counted from 1.
    for (int b = 1; b <= rows; ++b) {
        QString line = TableLine();
        PutCellLinesIntoLine(line, cells, b);
        Write(line);
    }
    Write(TableRule());
    PrintColumnNumbers();
}

void TTextFormExportManager::PrintColumnNumbers()
{
    QString line = TableLine();
    for (int i = 0; i < TextColumnCount(); ++i)
        PutAt(line, Centred(QString::number(i + 1), m_widths[i]), m_starts[i]);
    Write(line);
}

void TTextFormExportManager::PrintMainTable()
{
    // Must come first: the rules, the titles and the rows all depend on the borders it sets.
    BuildMainPositions();
    Write(TableRule());
    if (m_onGetMainTableTitles)
        PrintColumnTitles();
    // Read after the titles because the 2011 forms clear the flag while printing them.
    if (m_bShouldUnderline)
        Write(TableRule());
    for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()}) {
        for (int i = 0; i < master->Count() && !m_bTerminated; ++i) {
            TExportReflector *row = master->GetReflectors(i);
            auto *line = dynamic_cast<TKvorItem *>(LineOf(row));
            if (m_onSkipRow && m_onSkipRow(line))
                continue;
            if (m_beforePrintRow) {
                // The handler may change the section through its reference. SetSection gets the
                // value before the row is printed, so the row already belongs to the new section.
                int section = Section();
                m_beforePrintRow(line, section);
                SetSection(quint16(section));
            }
            PrintRow(row);
        }
    }
    Write(TableRule());
    Write(QString());
    Write(QString());
}

// Closes the running table and opens another with the titles of the new section. Before the
// borders are built there is no table to close, so an early change of section prints nothing.
void TTextFormExportManager::SectionChanged()
{
    if (!m_onGetMainTableTitles || m_MainPositions.Count() == 0)
        return;
    Write(TableRule());
    Write(QString());
    Write(QString());
    Write(TableRule());
    PrintColumnTitles();
    Write(TableRule());
}

QString TTextFormExportManager::CodeCellText(const QString &Code) const
{
    // A code with a point in it is left out of these forms, and its cell stays empty.
    return Code.contains(u'.') ? QString() : Code;
}

int TTextFormExportManager::CellSignMode(TExportReflector *, TKvorObject *Line, int, int) const
{
    if (!Line || !m_pProject)
        return 0;
    qint32 kind = 0;
    // The answer counts only if the call returns the number it was asked for; any other result
    // means mode 0, whatever was put into kind.
    if (Line->GetInfo(&kind, 191, m_pProject->IndexOfDate(m_dExportDate), 0) != 191)
        return 0;
    return kind;
}

void TTextFormExportManager::PrintRow(TExportReflector *R)
{
    TKvorObject *item = LineOf(R);
    QString name = R->GetName();
    while (name.endsWith(u' '))
        name.chop(1);
    // Section headings are set in capitals; other captions keep their letters.
    if (StartsWithRomanNumeral(name))
        name = name.toUpper();

    const int indent = GetRowIndent(R);
    // Each level moves the caption two characters to the right and narrows it by as much, so the
    // right border stays in place: three levels take six characters.
    const int nameStart = m_starts.empty() ? 1 : m_starts[0] + 2 * indent;
    const int nameWidth = m_starts.empty() ? 0 : m_widths[0] - 2 * indent;
    QStringList nameLines;
    if (!name.trimmed().isEmpty() && nameWidth > 0)
        WrapTextWithIndent(name, nameLines, nameWidth);
    // An unindented row without a caption still needs one line to carry its values.
    if (nameLines.isEmpty() && indent == 0)
        nameLines << QString();

    // The cells of the first line, column by column; cells beyond the
    // table's columns are left out.
    int column = 1;
    // Column 0 is the caption, so counting starts at 1. The column advances with every call, which
    // is why a cell without a value must still be put as an empty text: otherwise the later values
    // would slip to the left.
    auto put = [&](QString &line, const QString &text, bool centred) {
        if (column < TextColumnCount()) {
            const int width = m_widths[column];
            PutAt(line, centred ? Centred(text, width) : RightAlignedText(text, width), m_starts[column]);
        }
        ++column;
    };

    for (int n = 0; n < nameLines.size(); ++n) {
        QString line = TableLine();
        if (!m_starts.empty())
            PutAt(line, nameLines[n], nameStart);
        // The values stand beside the first line of the caption; its further lines show only text
        // and borders.
        if (n == 0) {
            for (int j = 1; j < FixedCols(); ++j) {
                QString text = R->Names(j).trimmed();
                if (j == 1) {
                    text = CodeCellText(text);
                    // The handler can hide a code only in the 2004 layout and only for a row that
                    // has a TKvorItem.
                    if (m_eFormDateType == fdt2004 && m_onGetNeedHideCode && dynamic_cast<TKvorItem *>(item)
                        && m_onGetNeedHideCode(dynamic_cast<TKvorItem *>(item)))
                        text.clear();
                }
                put(line, text, true);
            }
            for (int i = 0; i < PreCols(); ++i) {
                const TTypeEcoData type = R->GetPreColDataType(i);
                if (type == kDataTypeX) {
                    put(line, u"X"_s, true);
                    continue;
                }
                Currency value;
                R->GetPreColData(i, value);
                put(line, FormatCellValue(KvorGetFormatStringByType(type, false, true, value).trimmed()), false);
            }
            // At least 1, since the loop below divides by it.
            const int period = std::max(ColsInPeriod(), 1);
            for (int k = 0; k < StdCols() * period; ++k) {
                // One counter runs over all the sub-columns: with 3 in a period, k = 4 is
                // sub-column 1 of period 1.
                const int I = k / period;
                const int J = k % period;
                // A sub-column that is not exported either keeps its place as an empty cell or is
                // dropped, and then the next ones move up.
                if (!SubColumnExported(J)) {
                    if (KeepsHiddenColumns())
                        put(line, QString(), false);
                    continue;
                }
                if (!R->HasData()) {
                    put(line, QString(), false);
                    continue;
                }
                const TTypeEcoData type = R->GetStdColDataType(I, J);
                if (type == kDataTypeX) {
                    put(line, u"X"_s, true);
                    continue;
                }
                Currency value;
                R->GetStdColData(I, J, value);
                // A zero is shown as an empty cell, and GetMaxValueWidth leaves it out
                // accordingly.
                if (value.IsZero()) {
                    put(line, QString(), false);
                    continue;
                }
                put(line,
                    FormatCellValue(KvorGetFormatStringSigned(type, CellSignMode(R, item, I, J), false, false, value)),
                    false);
            }
            if (WritesPostColumns())
                for (int i = 0; i < PostCols(); ++i) {
                    const TTypeEcoData type = R->GetPostColDataType(i);
                    if (type == kDataTypeX) {
                        put(line, u"X"_s, true);
                        continue;
                    }
                    Currency value;
                    R->GetPostColData(i, value);
                    put(line,
                        value.IsZero() ? QString()
                                       : FormatCellValue(KvorGetFormatStringByType(type, false, true, value).trimmed()),
                        false);
                }
        }
        Write(line);
    }
}

// Finds the length of the longest value that PrintRow would print, taken from the first of the
// three lists that has rows. Skipped rows, hidden sub-columns, X cells and zeros are left out
// because they show no number; 0 means that there is nothing to measure.
int TTextFormExportManager::GetMaxValueWidth() const
{
    for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()}) {
        if (master->Count() == 0)
            continue;
        int widest = 0;
        const int period = std::max(ColsInPeriod(), 1);
        for (int r = 0; r < master->Count(); ++r) {
            TExportReflector *row = master->GetReflectors(r);
            if (!row->HasData() || SkipsRow(row))
                continue;
            for (int k = 0; k < StdCols() * period; ++k) {
                const int I = k / period;
                const int J = k % period;
                if (!SubColumnExported(J))
                    continue;
                const TTypeEcoData type = row->GetStdColDataType(I, J);
                Currency value;
                row->GetStdColData(I, J, value);
                if (type == kDataTypeX || value.IsZero())
                    continue;
                // The sign mode can lengthen the text, so it must be the one PrintRow uses.
                const int mode = CellSignMode(row, LineOf(row), I, J);
                widest = std::max(widest, int(KvorGetFormatStringSigned(type, mode, false, false, value).size()));
            }
        }
        return widest;
    }
    return 0;
}

void TTextFormExportManager::PrintFooter()
{
    const TFinRequisites requisites(m_pProject);
    const QString head = u' ' + requisites.HeadName();
    const QString accountant = u' ' + requisites.AccountantName();
    // The padding does not cut, so a longer name pushes the rest of the line to the right.
    Write(u"Руководитель _______"_s + head.leftJustified(20) + u"Главный бухгалтер _______"_s
          + accountant.rightJustified(12));
    Write(Blanks(12) + u"(подпись)"_s + Blanks(36) + u"(подпись)"_s);
    Write(QString());
    // A clock that has been set takes the place of today's date, which makes the footer
    // repeatable.
    const QDate today = m_clock ? m_clock() : QDate::currentDate();
    QString line = Blanks();
    const int after = PutTextIntoLine(
        line, QString::asprintf(" \"%.2d\" ", today.day()) + MonthNamesGenitive[today.month()].toString()
                  + QString::asprintf(" %4d г.", today.year()),
        2);
    // The tail begins 12 columns after the place where the date ended, so it moves with the length
    // of the month name.
    PrintFooterTail(line, after + 12);
    Write(QString());
}

void TTextFormExportManager::PrintFooterTail(QString &Line, int Column)
{
    const QString tail = m_onGetFooterTail ? m_onGetFooterTail().trimmed() : QString();
    if (tail.isEmpty()) {
        Write(Line);
        return;
    }
    const QStringList pieces = tail.split(u';');
    // The pieces between semicolons stand below each other in the same column. The first shares
    // the line that already holds the date; each later one starts from a blank line.
    for (int i = 0; i < pieces.size(); ++i) {
        QString piece = pieces[i];
        while (piece.endsWith(u' '))
            piece.chop(1);
        if (i > 0)
            Line = Blanks();
        PutAt(Line, piece, Column);
        Write(Line);
    }
}

// ---- the 2011 forms ----------------------------------------------------------------------

void TTextExportManager2011::CreateParam(const TExportInfoStruct &Info)
{
    TTextFormExportManager::CreateParam(Info);
    // The base call comes first, so the count it leaves is the one reduced. PrintRow then prints
    // one text column fewer between the caption and the values.
    SetFixedCols(FixedCols() - 1);
}

TDateTime TTextExportManager2011::GetFormDate() const
{
    // Steps back to the last day of the period before: 1 January 2012 is shown as 31 December
    // 2011.
    return TTextFormExportManager::GetFormDate() - 1;
}

QString TTextExportManager2011::FormatFormDate(TDateTime Date) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // The year has two digits here, and the leading blank shifts the date within its cell: 31
    // December 2011 gives " 11|12|31".
    return QString::asprintf(" %.2d|%.2d|%.2d", y % 100, m, d);
}

QString TTextExportManager2011::CodeCellText(const QString &Code) const
{
    // A code longer than four characters gets a point after the fourth, so 12301 becomes 1230.1;
    // 1230 and codes that already have a point stay as they are.
    if (Code.size() > 4 && !Code.contains(u'.'))
        return Code.left(4) + u'.' + Code.mid(4);
    return Code;
}

int TTextExportManager2011::CellSignMode(TExportReflector *R, TKvorObject *, int I, int J) const
{
    // The mode is asked for each cell here, whereas the base form takes one for the whole line.
    return GetCellDataKind(R, I, J);
}

void TTextExportManager2011::PrintColumnNumbers()
{
    // These forms have no row of column numbers. PrintColumnTitles has just drawn a rule, so the
    // flag is cleared to keep PrintMainTable from drawing a second one straight below it.
    m_bShouldUnderline = false;
}

TTextBalanceExportManager2011::TTextBalanceExportManager2011(const QString &AFileName)
    : TTextExportManager2011(AFileName)
{
    // The handler holds this object's address, so the manager must stay where it was created. It
    // runs when the table is begun, not here.
    SetOnGetMainTablePositions([this](std::vector<int> &List) { GetBalancePositions(List); });
}

void TTextBalanceExportManager2011::GetBalancePositions(std::vector<int> &List) const
{
    if (IsFactMP())
        List = {1, 47, 58, 69, 80};
    else
        List = {1, 40, 47, 58, 69, 80};
    const int w = GetMaxValueWidth();
    // The value borders stand 11 apart, which leaves 10 characters between them.
    if (w <= 10)
        return;
    const int n = int(List.size());
    const int last = List[n - 1];
    // Kept before the loop overwrites it, as the shift of the column in front is worked out from
    // it.
    const int formerFirstValue = List[n - 4];
    // Sets the three value columns anew from the right edge. For a width of 12 the borders become
    // 67, 54 and 41 instead of 69, 58 and 47.
    for (int k = 1; k <= 3; ++k)
        List[n - 1 - k] = last - k * (w + 1);
    // The column before the values keeps its width.
    if (n - 5 > 0)
        List[n - 5] += List[n - 4] - formerFirstValue;
}

TTextReportExportManager2011::TTextReportExportManager2011(const QString &AFileName)
    : TTextExportManager2011(AFileName)
{
    SetOnGetMainTablePositions([this](std::vector<int> &List) { GetReportPositions(List); });
}

void TTextReportExportManager2011::GetReportPositions(std::vector<int> &List) const
{
    if (IsFactMP())
        List = {1, 52, 66, 80};
    else
        List = {1, 47, 54, 67, 80};
    const int w = GetMaxValueWidth();
    const int n = int(List.size());
    const int last = List[n - 1];
    // Nothing was measured, or the values fit with room to spare. With borders 13 apart a width of
    // 11 returns here.
    if (w == 0 || last - List[n - 2] > w + 1)
        return;
    const int formerFirstValue = List[n - 3];
    // A width of 14 turns 67 and 54 into 65 and 50, and the border at 47 then follows to 43. A
    // width that just fits gives the same borders again.
    List[n - 2] = last - (w + 1);
    List[n - 3] = last - 2 * (w + 1);
    if (n - 4 > 0)
        List[n - 4] += List[n - 3] - formerFirstValue;
}

int TTextReportExportManager2011::GetRowIndent(TExportReflector *R) const
{
    return Report2011Indent(R->IdentNo());
}

// Takes exact class names. TTextExportManager stands for the general form, the base of the other
// two, and an unknown name gives null, which the caller must test for.
std::unique_ptr<TTextExportManager> CreateTextFormManager(const QString &ManagerName, const QString &FileName)
{
    if (ManagerName == u"TTextBalanceExportManager2011")
        return std::make_unique<TTextBalanceExportManager2011>(FileName);
    if (ManagerName == u"TTextReportExportManager2011")
        return std::make_unique<TTextReportExportManager2011>(FileName);
    if (ManagerName == u"TTextExportManager")
        return std::make_unique<TTextFormExportManager>(FileName);
    return nullptr;
}
