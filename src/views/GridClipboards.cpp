/*
 * Moves cell values between a grid selection and the clipboard. Copying walks the normalized
 * selection, has the owning window translate each column into a period index and sub-column, and
 * formats what the row's reflector gives. Pasting first parses the text into typed cells, then
 * offers them one by one to the reflectors, which must allow the edit and hold a matching type.
 * Both directions need a grid inside a TPrimaryForm and raise EAssertionFailed without one.
 */
#include "views/GridClipboards.h"

#include "core/DataPrecisions.h"
#include "core/FormatStrings.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "views/PrimaryForms.h"
#include "views/QivDrawGrid.h"
#include "views/Reflectors.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>

namespace {

// The window that owns the grid and answers its cell queries.
TPrimaryForm *GridForm(TQivCustomGrid *AGrid)
{
    for (QWidget *w = AGrid ? AGrid->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *form = dynamic_cast<TPrimaryForm *>(w))
            return form;
    return nullptr;
}

// The grid must be given and sit in a window that answers its cell queries.
TPrimaryForm *CheckedForm(TQivDrawGrid *AGrid, const char *Place)
{
    TPrimaryForm *form = GridForm(AGrid);
    if (!form)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return form;
}

// Asks the window for the period index and sub-column of a grid column.
void AskCell(TPrimaryForm *Form, TQivCustomGrid *AGrid, int ACol, int &I, int &J)
{
    TClipBRecord rec;
    InitClipBRecord(rec, AGrid, ACol);
    Form->Perform(VmGetCellInfo, kCellQueryBoth, reinterpret_cast<intptr_t>(&rec));
    I = rec.I;
    J = rec.J;
}

TTypeEcoData CellType(TReflector *R, int I, int J)
{
    TTypeEcoData dt = dtNone;
    R->GetInfo(&dt, 199, I, J);
    return dt;
}

// The variable behind the address must fit the selector: 11 fills a QString, 3 a Currency. The
// type is therefore asked first to choose between them.
QString CellText(TReflector *R, int I, int J)
{
    const TTypeEcoData dt = CellType(R, I, J);
    switch (dt) {
    case dtNone:
    case dtEmpty:
        return QString();
    case dtString: {
        QString text;
        R->GetInfo(&text, 11, I, J);
        return text;
    }
    default: {
        Currency value;
        R->GetInfo(&value, 3, I, J);
        // The plain form (no thousands separators, zero written out), which
        // reads back as the same number.
        return KvorGetFormatStringByType(dt, false, true, value);
    }
    }
}

// Tells which types take a pasted number. A numeric type left out of this list is passed over by
// PasteToGridSelection.
bool IsNumericCell(TTypeEcoData Type)
{
    switch (Type) {
    case dtCost:
    case dtNat:
    case dtStaff:
    case dtPrice:
    case dtIndex:
    case dtPercent:
    case dtDays:
    case dtInteger:
    case dtFixed1:
    case dtFixed2:
    case dtFixed4:
    case dtCostOne:
    case dtMonth:
    case dtYear:
        return true;
    default:
        return false;
    }
}

// A token that reads as money under the user's decimal separator, with no
// thousands separators and no other decimal mark.
bool TokenToCurrency(const QString &Token, Currency &Value)
{
    // With a comma as decimal separator "1,5" is read as a number, while "1.5" is refused here and
    // stays text. Value is written only on success.
    const QChar decimal = DefaultFormatSettings().DecimalSeparator;
    if (decimal != u'.' && Token.contains(u'.'))
        return false;
    Currency read;
    if (!ParseCurrencyText(Token, read, decimal, QChar()).IsOk())
        return false;
    Value = read;
    return true;
}

// Minus one marks a bound not set yet, so the first column sets both: columns 5, 3 and 7 in turn
// end as minimum 3 and maximum 7.
void NotePastedCell(TReflector *R, int Col, TReflector *&AFirst, int &AMaxCol, int &AMinCol)
{
    if (!AFirst)
        AFirst = R;
    if (AMinCol == -1 || Col < AMinCol)
        AMinCol = Col;
    if (AMaxCol == -1 || Col > AMaxCol)
        AMaxCol = Col;
}

} // namespace

void InitClipBRecord(TClipBRecord &ARecord, TQivCustomGrid *AGrid, int AbsColumn)
{
    ARecord = TClipBRecord();
    ARecord.Grid = AGrid;
    ARecord.AbsColumn = AbsColumn;
}

void CopyGridSelection(TQivDrawGrid *AGrid, const TReflectorRows &AList)
{
    TPrimaryForm *form = CheckedForm(AGrid, "CopyGridSelection");
    TGridRect s = AGrid->Selection();
    NormalizeGridRect(s);
    QString text;
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    if (AList.empty()) {
        // No rows of reflectors: the window is asked for each cell's text.
        for (int r = s.Top; r <= s.Bottom; ++r) {
            TClipBRecord rec;
            InitClipBRecord(rec, AGrid, 0);
            for (int c = s.Left; c <= s.Right; ++c) {
                rec.I = r;
                rec.J = c;
                // Cleared for each cell, so that text from the previous cell cannot be appended a
                // second time.
                rec.Data.clear();
                if (form->Perform(VmGetCellInfo, kCellQueryText, reinterpret_cast<intptr_t>(&rec)) == 0)
                    text += rec.Data;
                if (c != s.Right)
                    text += tab;
            }
            text += crlf;
        }
    } else {
        const int fixedRows = AGrid->FixedRows();
        for (int r = s.Top; r <= s.Bottom; ++r) {
            const int k = r - fixedRows;
            // A row without a reflector still writes its tabs and line end, so the copied block
            // keeps its shape.
            TReflector *R = k >= 0 && k < int(AList.size()) ? AList[size_t(k)] : nullptr;
            for (int c = s.Left; c <= s.Right; ++c) {
                if (R) {
                    int I = 0, J = 0;
                    AskCell(form, AGrid, c, I, J);
                    text += CellText(R, I, J);
                }
                if (c != s.Right)
                    text += tab;
            }
            text += crlf;
        }
    }
    CopyTextToClipboard(text);
}

void PasteToGridSelection(TQivDrawGrid *AGrid, const TReflectorRows &AList, TReflector *&AFirst, int &AMaxCol,
                          int &AMinCol)
{
    // Reset before the early returns, so the caller reads "nothing pasted" when the clipboard is
    // empty or the list has no rows.
    AFirst = nullptr;
    AMaxCol = -1;
    AMinCol = -1;
    TPrimaryForm *form = CheckedForm(AGrid, "PasteToGridSelection");
    QString text;
    if (!GetClipboardText(text) || text.isEmpty())
        return;
    TClipBuffer buffer;
    ParseClipText(text, buffer);
    TGridRect s = AGrid->Selection();
    NormalizeGridRect(s);
    if (AList.empty())
        return;
    // One selected cell is only the top left corner, and the buffer spreads right and down from
    // it. A larger selection clips: with rows 2 to 3 selected, the third line of the text is
    // dropped.
    const bool singleCell = s.Left == s.Right && s.Top == s.Bottom;
    const int fixedRows = AGrid->FixedRows();
    for (size_t r = 0; r < buffer.size(); ++r) {
        const std::vector<TBufferRecord> &line = buffer[r];
        for (size_t c = 0; c < line.size(); ++c) {
            const TBufferRecord &cell = line[c];
            if (cell.RecordType == ovtNone)
                continue;
            const int row = s.Top + int(r);
            const int col = s.Left + int(c);
            // The handler is asked before the selection and grid limits are checked, so it may be
            // given a row or column outside them.
            if (AGrid->OnEditCell) {
                bool canEdit = true;
                AGrid->OnEditCell(AGrid, col, row, canEdit);
                if (!canEdit)
                    continue;
            }
            if (!singleCell && !CellInSelection(s, col, row))
                continue;
            if (row >= AGrid->RowCount() || col >= AGrid->ColCount())
                continue;
            const int k = row - fixedRows;
            TReflector *R = k >= 0 && k < int(AList.size()) ? AList[size_t(k)] : nullptr;
            if (!R)
                continue;
            int I = 0, J = 0;
            AskCell(form, AGrid, col, I, J);
            if (!R->GetCanEdit(I, J))
                continue;
            const TTypeEcoData dt = CellType(R, I, J);
            // Parsed kind and cell type must agree. Text for a numeric cell and a number for a
            // string cell both leave the cell as it was.
            if (cell.RecordType == ovtCurrency && IsNumericCell(dt)) {
                R->SetData(cell.CurrVal, I, J);
            } else if (cell.RecordType == ovtBlobString && dt == dtString) {
                R->SetValue(&cell.StrVal, I, J);
            } else {
                continue;
            }
            NotePastedCell(R, col, AFirst, AMaxCol, AMinCol);
        }
    }
}

bool CopyTextToClipboard(const QString &AText)
{
    QApplication::clipboard()->setText(AText);
    return true;
}

bool GetClipboardText(QString &AText)
{
    AText = QApplication::clipboard()->text();
    return !AText.isEmpty();
}

void ParseClipText(const QString &AText, TClipBuffer &ABuffer)
{
    FreeClipBuffer(ABuffer);
    if (AText.isEmpty())
        return;
    const QString crlf = QStringLiteral("\r\n");
    qsizetype pos = 0;
    bool newRow = false;
    const qsizetype len = AText.size();
    while (pos < len) {
        const qsizetype tab = AText.indexOf(u'\t', pos);
        // Only CR LF ends a row; a lone line feed stays inside the token.
        const qsizetype eol = AText.indexOf(crlf, pos);
        qsizetype end = len;
        qsizetype sepLen = 0;
        bool lineEnd = false;
        if (tab >= 0 && (eol < 0 || tab < eol)) {
            end = tab;
            sepLen = 1;
        } else if (eol >= 0) {
            end = eol;
            sepLen = 2;
            lineEnd = true;
        }
        const QString token = AText.mid(pos, end - pos);
        pos = end + sepLen;

        TBufferRecord cell;
        if (!token.isEmpty()) {
            if (TokenToCurrency(token, cell.CurrVal)) {
                cell.RecordType = ovtCurrency;
            } else {
                cell.RecordType = ovtBlobString;
                cell.StrVal = token;
            }
        }
        // A row is opened when its first cell arrives, not when the line end is seen. The text 1,
        // tab, tab, x, CR LF gives one row: a number, an empty cell and a string.
        if (ABuffer.empty() || newRow)
            ABuffer.emplace_back();
        ABuffer.back().push_back(std::move(cell));
        newRow = lineEnd;
    }
}

void FreeClipBuffer(TClipBuffer &ABuffer)
{
    ABuffer.clear();
}

void NormalizeGridRect(TGridRect &ARect)
{
    if (ARect.Left > ARect.Right)
        std::swap(ARect.Left, ARect.Right);
    if (ARect.Top > ARect.Bottom)
        std::swap(ARect.Top, ARect.Bottom);
}

// The four edges belong to the selection. The rectangle must be normalized first: with Left above
// Right no column passes.
bool CellInSelection(const TGridRect &ARect, int ACol, int ARow)
{
    return ACol >= ARect.Left && ACol <= ARect.Right && ARow >= ARect.Top && ARow <= ARect.Bottom;
}

// AResult has to be another string than AText, because it is emptied before AText is read.
void RemoveChars(const QString &AText, const TSysCharSet &ASet, QString &AResult)
{
    AResult.clear();
    AResult.reserve(AText.size());
    for (QChar ch : AText)
        if (ch.unicode() >= 256 || !ASet.Contains(quint8(ch.unicode())))
            AResult += ch;
}

void StripNumberSeparators(const QString &AText, QString &AResult)
{
    TSysCharSet set;
    set.Include(quint8(' '));
    const QChar thousands = DefaultFormatSettings().ThousandSeparator;
    // The set holds byte codes, so just a separator below 256 can be added. With a comma as
    // separator, "1 234,567" becomes "1234567".
    if (!thousands.isNull() && thousands.unicode() < 256)
        set.Include(quint8(thousands.unicode()));
    RemoveChars(AText, set, AResult);
}
