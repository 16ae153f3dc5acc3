#pragma once
// The in-memory workbook the file back end of spreadsheet exports fills: sheets
// of cells addressed from 0, a style table in which equal styles share one
// entry, merged areas, column widths and row heights in pixels, page options
// and print titles. Saved as an Office Open XML workbook (.xlsx) or an XML
// Spreadsheet 2003 file (.xml), by the file's extension.

#include "core/Exceptions.h"
#include "core/ExportSheets.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class EZxExcelExport : public Exception
{
public:
    using Exception::Exception;
    const char *ClassName() const noexcept override { return "EZxExcelExport"; }
};

// One border of a style; Weight 0 hairline, 1 thin, 2 medium, 3 thick.
struct TZxBorder {
    TxlLineStyle LineStyle = xllsNone;
    int Weight = 1;
    bool operator==(const TZxBorder &) const = default;
};

enum TZxBorderSide : quint8 { zbLeft, zbTop, zbRight, zbBottom, zbDiagDown, zbDiagUp };

struct TZxStyle {
    bool Bold = false;
    int FontSize = 10;
    std::array<TZxBorder, 6> Borders{};
    TxlHorzAlignment HorzAlignment = xlhaDefault;   // xlhaDefault: by the value's type
    TxlVertAlignment VertAlignment = xlvaBottom;
    bool WrapText = false;
    int Indent = 0;
    int Rotation = 0;
    QString NumberFormat;   // empty: general
    bool operator==(const TZxStyle &) const = default;
};
size_t qHash(const TZxStyle &Style, size_t Seed = 0);

enum TZxCellType : quint8 { zctString, zctNumber, zctDateTime, zctBoolean, zctError };

// A cell is small, since an export holds one per table cell: its text, if
// any, is kept by the worksheet (TZxWorksheet::Data).
struct TZxCellData {
    double Value = 0;
    int Style = 0;   // index in the workbook's style table
    int Text = -1;   // index of its text in the worksheet; -1: none
    TZxCellType Type = zctString;
};

// A merged area or a repeated band, 0-based and inclusive.
struct TZxArea {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TZxArea &) const = default;
};

struct TZxRepeat {
    int From = 0, Till = 0;
    bool Active = false;
};

inline constexpr int kZxDefaultColWidth = 64;   // pixels
inline constexpr int kZxDefaultRowHeight = 20;  // pixels

class TZxWorksheet
{
public:
    QString Title;
    // Page options: margins in whole millimetres.
    int LeftMargin = 20, TopMargin = 25, RightMargin = 10, BottomMargin = 25;
    bool Portrait = true;
    // Printed scaled down to one page width, as many pages down as it takes.
    bool FitToPageWidth = false;
    TZxRepeat RepeatRows, RepeatCols;
    // The used size the sheet is written with (rows and columns counted from 1).
    int RowCount = 0, ColCount = 0;

    // The cell at (Col, Row), made on first use. The reference lasts until
    // the next cell is made.
    TZxCellData &Cell(int Col, int Row)
    {
        // Every property a cell is given asks for it again: a made row is
        // looked into at once.
        if (size_t(Row) < m_rows.size() && size_t(Col) < m_rows[size_t(Row)].size()) {
            Slot &slot = m_rows[size_t(Row)][size_t(Col)];
            slot.Made = true;
            return slot.Data;
        }
        return GrowTo(Col, Row);
    }
    // The cell at (Col, Row), null when it was never made.
    const TZxCellData *FindCell(int Col, int Row) const;
    // The data text of a cell: the text of a non-number, null for a number
    // written as one.
    const QString &Data(const TZxCellData &Cell) const;
    void SetData(TZxCellData &Cell, const QString &Text);
    // The value as text; a number's text is made only when asked for.
    QString Text(const TZxCellData &Cell) const;
    // Calls Visit(Col, Row, Cell) for every made cell, row by row from the
    // top and left to right in a row.
    template <typename Visitor>
    void ForEachCell(Visitor Visit) const
    {
        for (size_t row = 0; row < m_rows.size(); ++row)
            for (size_t col = 0; col < m_rows[row].size(); ++col)
                if (m_rows[row][col].Made)
                    Visit(int(col), int(row), m_rows[row][col].Data);
    }

    // Widths and heights in pixels; 0 for the default.
    int ColWidth(int Col) const { return m_colWidths.value(Col, kZxDefaultColWidth); }
    void SetColWidth(int Col, int Pixels) { m_colWidths.insert(Col, Pixels); }
    int RowHeight(int Row) const { return m_rowHeights.value(Row, kZxDefaultRowHeight); }
    void SetRowHeight(int Row, int Pixels) { m_rowHeights.insert(Row, Pixels); m_autoHeight.remove(Row); }
    void SetAutoHeight(int Row) { m_autoHeight.insert(Row, true); m_rowHeights.remove(Row); }
    const QHash<int, int> &ColWidths() const { return m_colWidths; }
    const QHash<int, int> &RowHeights() const { return m_rowHeights; }
    // The rows whose height follows their texts.
    const QHash<int, bool> &AutoHeights() const { return m_autoHeight; }

    // 0 merged, 1 a negative coordinate, 2 overlaps a merged area, 3 a single cell.
    int AddMerge(const TZxArea &Area);
    // The index of the equal merged area, -1 when there is none.
    int IndexOfMerge(const TZxArea &Area) const;
    bool DeleteMerge(int Index);
    const std::vector<TZxArea> &Merges() const { return m_merges; }

private:
    // Exports fill tables row by row, so cells are kept densely per row.
    struct Slot {
        TZxCellData Data;
        bool Made = false;
    };
    // Cell for a cell outside the rows or columns made so far.
    TZxCellData &GrowTo(int Col, int Row);

    std::vector<std::vector<Slot>> m_rows;
    std::vector<QString> m_texts;
    QHash<int, int> m_colWidths;
    QHash<int, int> m_rowHeights;
    QHash<int, bool> m_autoHeight;
    std::vector<TZxArea> m_merges;
};

class TZxWorkbook
{
public:
    TZxWorkbook();

    int SheetCount() const { return int(m_sheets.size()); }
    TZxWorksheet &AddSheet();
    TZxWorksheet &Sheet(int I) { return *m_sheets[size_t(I)]; }
    const TZxWorksheet &Sheet(int I) const { return *m_sheets[size_t(I)]; }

    // The index of an equal style, the style appended when there is none.
    int AddStyle(const TZxStyle &Style);
    const TZxStyle &Style(int Index) const { return m_styles[size_t(Index)]; }
    int StyleCount() const { return int(m_styles.size()); }

    // The index of the style that Change makes of style From. What a change
    // gives is remembered by (From, Kind, Argument), so a change repeated on
    // equal styles neither copies nor compares a style again; Kind and
    // Argument must name the change fully (Kind a small number from 0).
    template <typename Change>
    int ChangeStyle(int From, int Kind, qint64 Argument, Change Apply)
    {
        std::vector<int> &to = ChangesOf(Kind, Argument);
        if (size_t(From) < to.size() && to[size_t(From)] >= 0)
            return to[size_t(From)];
        TZxStyle style = m_styles[size_t(From)];
        Apply(style);
        const int made = AddStyle(style);
        if (size_t(From) >= to.size())
            to.resize(size_t(From) + 1, -1);
        to[size_t(From)] = made;
        return made;
    }
    // A number of its own for every distinct number format, to name a change
    // of format by.
    int FormatNumber(const QString &Format);

    // The cell warnings a spreadsheet application is told not to show.
    bool IgnoreNumberAsText = false;
    bool IgnoreTwoDigitYear = false;

    // Writes the workbook; an empty answer is success, else the reason.
    QString SaveToFile(const QString &FileName) const;

private:
    QString SaveXlsx(const QString &FileName) const;
    QString SaveXml2003(const QString &FileName) const;

    // What the changes of one kind give: for each argument, the style made
    // of each style (by index; -1 not yet known). A kind has few arguments,
    // and the one used last is tried first.
    struct TZxChangeKind {
        std::vector<std::pair<qint64, std::vector<int>>> Arguments;
        size_t Last = 0;
    };
    std::vector<int> &ChangesOf(int Kind, qint64 Argument);

    std::vector<std::unique_ptr<TZxWorksheet>> m_sheets;
    std::vector<TZxStyle> m_styles;
    QHash<TZxStyle, int> m_styleIndex;
    std::vector<TZxChangeKind> m_changes;   // by kind
    QHash<QString, int> m_formatNumbers;
};

// A number format as an XLSX file takes it: no-break spaces outside quotes
// are quoted, the rest is left as it is.
QString XlsxNumberFormat(const QString &Format);
