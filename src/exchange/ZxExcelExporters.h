#pragma once
// The file back end of spreadsheet exports: the exporter fills an in-memory
// workbook through the sheet and cell model every export writes through, and
// when the export ends asks for a file name, writes the file and opens it.
//
// What needs the desktop goes through seams the windows layer installs: the
// save question, the opener and the text measurer of column auto-fit.

#include "core/CustomExcelExporters.h"
#include "exchange/ZxWorkbooks.h"

#include <functional>
#include <optional>
#include <unordered_map>

struct TZxSaveChoice {
    QString FileName;
    int FilterIndex = 1;   // 1 XLSX, 2 XML
};

struct TZxExportSeams {
    // Asks where to write the workbook (the folder and file type offered first);
    // nothing when the user cancels.
    std::function<std::optional<TZxSaveChoice>(const QString &Folder, int FilterIndex)> AskSaveFile;
    // Opens a written file with the desktop's application for it; false when
    // nothing opened it.
    std::function<bool(const QString &FileName)> OpenFile;
    // The width in pixels a text takes in the font of a style.
    std::function<double(const QString &Text, const TZxStyle &Style)> TextWidth;
};
// The installed seams; without an installation the save question answers
// "cancelled", nothing opens and a character is 7 pixels wide.
TZxExportSeams &ZxExportSeams();

// The save dialog's filter, its caption and the settings that remember it.
QString GetXLSXSaveFilter();
QString ReadWorkDirectory();
void WriteWorkDirectory(const QString &Folder);
int ReadXLSXFilterIndex();
void WriteXLSXFilterIndex(int Index);

class TZxExcelExporter;
class TZxSheet;

// The cell a sheet hands out for (Row, Col), one per cell for the sheet's
// lifetime. Values go straight to the workbook's cell; a style change gives
// the cell the workbook's entry for the changed style.
class TZxCell final : public IxlCellObject
{
public:
    // A cell not handed out yet; its sheet binds it to its place.
    TZxCell() = default;
    void Bind(TZxSheet *Sheet, int Row, int Col);
    bool IsBound() const { return m_sheet != nullptr; }

    int Row() const { return expRow; }
    int Col() const { return expCol; }

    TxlCellType GetCellType() override;
    void SetCellType(TxlCellType Value) override;
    QVariant GetAsVariant() override;
    void SetAsVariant(const QVariant &Value) override;
    QString GetAsString() override;
    void SetAsString(const QString &Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    int GetAsInteger() override;
    void SetAsInteger(int Value) override;
    int GetPrecision() override { return m_precision; }
    void SetPrecision(int Value) override { m_precision = Value; }
    TxlHorzAlignment GetHorzAlignment() override;
    void SetHorzAlignment(TxlHorzAlignment Value) override;
    TxlVertAlignment GetVertAlignment() override;
    void SetVertAlignment(TxlVertAlignment Value) override;
    TxlBorderWidth GetBorderWidths(TxlBorder Border) override;
    void SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value) override;
    TxlLineStyle GetBorderStyle(TxlBorder Border) override;
    void SetBorderStyle(TxlBorders Borders, TxlLineStyle Value) override;
    bool GetWordWrap() override;
    void SetWordWrap(bool Value) override;
    int GetOrientation() override;
    void SetOrientation(int Value) override;
    QString GetFormatString() override;
    void SetFormatString(const QString &Value) override;
    void InsertIndent(int Value) override;
    void SetFontBold(bool Bold) override;
    void SetFontSize(int Size) override;

    const TZxCellData &Data() const;
    const TZxStyle &Style() const;

private:
    TZxCellData &Cell() const;
    // Changes the cell's style; equal styles share one entry of the table.
    // Kind and Argument name the change (see TZxWorkbook::ChangeStyle).
    template <typename Change>
    void EditStyle(int Kind, qint64 Argument, Change Apply);
    void SetFormatNumbered(int Number, const QString &Format);

    TZxSheet *m_sheet = nullptr;
    int expRow = 0, expCol = 0;
    int m_precision = 0;
};

class TZxSheet final : public TCustomSheet
{
public:
    explicit TZxSheet(TZxExcelExporter *AOwner);

    TZxWorksheet &Worksheet() const { return *m_ws; }
    TZxWorkbook &Workbook() const { return *m_book; }

    // Heights and widths in pixels.
    int GetRowHeight(int RowIndex) const override;
    void SetRowHeight(int RowIndex, int Value) override;
    int GetColWidth(int ColIndex) const override;
    void SetColWidth(int ColIndex, int Value) override;
    double GetLeftMargin() const override;
    void SetLeftMargin(double Value) override;
    double GetRightMargin() const override { return m_ws->RightMargin / 10.0; }
    void SetRightMargin(double Value) override;
    double GetTopMargin() const override { return m_ws->TopMargin / 10.0; }
    void SetTopMargin(double Value) override;
    double GetBottomMargin() const override { return m_ws->BottomMargin / 10.0; }
    void SetBottomMargin(double Value) override;
    bool GetLandscape() const override { return !m_ws->Portrait; }
    void SetLandscape(bool Value) override { m_ws->Portrait = !Value; }
    bool GetFitToPageWidth() const override { return m_ws->FitToPageWidth; }
    void SetFitToPageWidth(bool Value) override { m_ws->FitToPageWidth = Value; }
    // Workbook formats are written with ',' and '.' whatever the locale.
    QChar GetThousandSeparator() const override { return u','; }
    QChar GetDecimalSeparator() const override { return u'.'; }
    QString GetGeneralFormat() const override { return QString(); }
    IxlCellObject *GetCellObject(int iRow, int iCol) override;
    void MergeCells(const TxlCellRect &SelRect, bool Merge) override;
    void SetCellBorders(const TxlCellRect &Rect, TxlBorders Sides, bool SetStyle, bool SetWidth, TxlLineStyle Style,
                        TxlBorderWidth Width) override;
    void AutoFitCol(const TxlCellRect &SelRect) override;
    void AutoFitRow(const TxlCellRect &SelRect) override;
    int DefaultRowHeight() const override { return kZxDefaultRowHeight; }
    int DefaultColWidth() const override { return kZxDefaultColWidth; }
    void SetFontBold(const TxlCellRect &SelRect, bool Bold) override;
    void SetFontSize(const TxlCellRect &SelRect, int Size) override;
    void SetPrintTitleRows(int First, int Last) override;
    void SetPrintTitleCols(int First, int Last) override;

    // Gives the worksheet its used size before it is written.
    void TrimToUsedSize();
    // Gives every row fitted in height the height its texts take in the
    // columns they are written in (wrapped where the cell wraps), so that no
    // spreadsheet shows a header cut; rows whose texts fit the default height
    // keep it. Run once the columns have their last widths.
    void FitRowHeights();
    // The width a cell's text takes when the column is fitted to it.
    double CellTextWidth(int Row, int Col) const;
    // The widest text of a column's cells from row Top to Bottom.
    double ColumnTextWidth(int Col, int Top, int Bottom) const;

    // A number format as cells of this sheet store it, with the workbook's
    // number of it; worked out once per format given.
    struct TLocalFormat {
        QString Format;
        int Number = 0;
    };
    TLocalFormat LocalFormat(const QString &Format);
    TLocalFormat PrecisionLocalFormat(int Precision);

private:
    // What fitting a column needs of a style's number format.
    struct TFitFormat {
        QStringList Sections;  // empty for the general format
        quint8 Grows = 0;      // bit i: section i's text only grows with the value
        bool Wrap = false;
    };
    const TFitFormat &FitFormatOf(int Style) const;
    // The height in pixels a cell's text takes in Width pixels.
    int CellTextHeight(const TZxCellData &Cell, int Width) const;
    // The group of number cells whose widest text is that of the largest
    // value, or -1 when the cell's text must be measured itself.
    int WidestNumberKey(const TZxCellData &Cell) const;

    TZxWorkbook *m_book;
    TZxWorksheet *m_ws;
    // The cells handed out, kept in place for the sheet's lifetime in blocks
    // of columns of a row: [row - 1][(col - 1) / kCellBlock].
    static constexpr int kCellBlock = 64;
    std::vector<std::vector<std::unique_ptr<TZxCell[]>>> m_cellBlocks;
    QHash<QString, TLocalFormat> m_localFormats;
    QString m_lastFormat;
    TLocalFormat m_lastLocal;
    std::unordered_map<int, TLocalFormat> m_precisionFormats;
    // The number format of every style met while fitting columns; a
    // workbook's styles never change once made.
    mutable std::unordered_map<int, TFitFormat> m_fitFormats;
};

class TZxExcelExporter : public TSheetExporter
{
public:
    TZxExcelExporter();

    TZxWorkbook &Workbook() { return m_book; }

    void SetFileName(const QString &Value) override;
    bool GetAutoQuit() const override { return true; }
    // Asks for the file, writes it and opens it; false when the user cancels
    // or the file could not be written or opened.
    bool DetachWorkBook() override;
    // Shows what escapes DetachWorkBook; false then.
    bool Disconnect() override;
    void MergeCells(const TxlCellRect &R) override;
    TCustomSheet *MakeNewSheet() override;

    // Writes the workbook to FileName through a file beside it that replaces
    // it only once complete; an empty answer is success, else the message
    // that names the file and why it was not written.
    QString WriteWorkbook(const QString &FileName);

private:
    TZxWorkbook m_book;
};

// What a spreadsheet application shows for a number in one section of a
// number format, as far as its width goes: "0%" shows 0.5 as "50%".
QString FormatNumberSection(const QString &Section, double Value);
