#pragma once
// The text forms: a window, above all the balance sheet and the income
// statement, written as an 80-column Windows-1251 text laid out like the
// printed statutory form. A title and a date line, the block of codes on the
// right (form code, date, OKPO, INN, activity, legal form and form of
// ownership, unit), the main table drawn with "|", "-" and "+", and the
// signature block.
//
// `TTextFormExportManager` is the manager of every grid window and of the
// statement forms dated before February 2011; the 2011 forms have their own
// classes for the balance sheet and the income statement. The file is
// written whole or not at all: a failure leaves an existing target as it was.

#include "core/ExportManagers.h"
#include "core/TextExportManagers.h"
#include "core/TextReports.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum TFormDateType { fdt1996, fdt2000, fdt2004 };

class TTextFormExportManager : public TSheetExportManager, public TTextExportManager
{
public:
    explicit TTextFormExportManager(const QString &AFileName);
    const char *ClassName() const override { return "TTextExportManager"; }

    // ---- the text export contract ----
    // The variant exported; it answers the dates, requisites and lines.
    void SetProject(TKvorObject *Project) override;
    void CreateParam(const TExportInfoStruct &Info) override;
    void Init(const TExportInfoStruct *Info) override;
    // Writes the file; nothing for a blank file name. A failure raises and
    // leaves the target untouched.
    void ExportToText() override;
    void SetCurrentPeriod(int Period) override;
    void SetExportDate(TDateTime Date) override { m_dExportDate = Date; }
    void SetOnGetTitle(std::function<QString()> E) override { m_onGetTitle = std::move(E); }
    void SetOnGetDate(std::function<QString()> E) override { m_onGetDate = std::move(E); }
    void SetOnGetFormNo(std::function<int()> E) override { m_onGetFormNo = std::move(E); }
    void SetOnGetFormCode(std::function<QString()> E) override { m_onGetFormCode = std::move(E); }
    void SetOnGetFooterTail(std::function<QString()> E) override { m_onGetFooterTail = std::move(E); }
    void SetOnGetMainTableTitles(std::function<QString(int)> E) override { m_onGetMainTableTitles = std::move(E); }
    void SetOnGetNeedHideCode(std::function<bool(TKvorItem *)> E) override { m_onGetNeedHideCode = std::move(E); }
    void SetBeforePrintRow(std::function<void(TKvorItem *, int &)> E) override { m_beforePrintRow = std::move(E); }
    void SetOnSkipRow(std::function<bool(TKvorItem *)> E) override { m_onSkipRow = std::move(E); }

    // ---- the rest of the form ----
    QString FileName() const { return m_strFileName; }
    TKvorObject *Project() const { return m_pProject; }
    int CurrentPeriod() const { return m_nCurrentPeriod; }
    TDateTime ExportDate() const { return m_dExportDate; }
    void SetFormNo(int Value) { m_nFormID = Value; }
    int GetFormNo() const;
    QString GetFormCode() const;
    TFormDateType FormDateType() const { return m_eFormDateType; }
    void SetFormDateType(TFormDateType Value) { m_eFormDateType = Value; }
    void SetTerminated(bool Value) { m_bTerminated = Value; }
    // The border columns of the main table; the default ones by the form
    // number when no handler is set.
    void SetOnGetMainTablePositions(std::function<void(std::vector<int> &List)> E) { m_onGetMainTablePositions = std::move(E); }
    // The date of the footer: today unless a test fixes it.
    void SetClock(std::function<QDate()> Clock) { m_clock = std::move(Clock); }
    // The date the code block prints.
    virtual TDateTime GetFormDate() const;

protected:
    // ---- operations introduced, in the class's own order ----
    virtual void PrintTitle();
    virtual void PrintDate();
    virtual void PrintHeader();
    virtual void PrintMainTable();
    virtual void PrintAfterTable() {}
    virtual void PrintFooter();
    virtual void PrintRow(TExportReflector *R);
    virtual void PrintColumnNumbers();
    virtual int GetRowIndent(TExportReflector *R) const { return R->Level(); }
    // The date cell of the code block: "2004|01|01".
    virtual QString FormatFormDate(TDateTime Date) const;
    virtual int UnitCodeColumn() const { return 70; }
    // The line code as written in its column.
    virtual QString CodeCellText(const QString &Code) const;
    // The sign mode of a value cell of a row.
    virtual int CellSignMode(TExportReflector *R, TKvorObject *Line, int I, int J) const;
    // A hidden sub-column keeps its text column blank (else the next cells
    // move left).
    virtual bool KeepsHiddenColumns() const { return false; }
    virtual bool WritesPostColumns() const { return true; }

    // ---- inherited operations answered here ----
    void SectionChanged() override;

    // The variant's object of a row (its statement line); null when there is none.
    TKvorObject *LineOf(TExportReflector *R) const;
    bool SkipsRow(TExportReflector *R) const;
    // The widest value text of the first master with rows.
    int GetMaxValueWidth() const;
    bool IsFactMP() const;

    QStringList m_lines;
    bool m_bShouldUnderline = true;

private:
    void BuildMainPositions();
    void PrintColumnTitles();
    void PrintFooterTail(QString &Line, int Column);
    void Write(const QString &Line) { m_lines << Line; }
    QString TableRule() const;
    QString TableLine() const;
    int TextColumnCount() const { return int(m_starts.size()); }

    QString m_strFileName;
    TKvorObject *m_pProject = nullptr;
    TDateTime m_dExportDate = 0;
    int m_nCurrentPeriod = 0;
    int m_nFormID = 0;
    bool m_bTerminated = false;
    TFormDateType m_eFormDateType = fdt1996;
    TextPositions m_MainPositions;
    std::vector<int> m_starts;
    std::vector<int> m_widths;
    std::function<QString()> m_onGetTitle;
    std::function<QString()> m_onGetDate;
    std::function<int()> m_onGetFormNo;
    std::function<QString()> m_onGetFormCode;
    std::function<QString()> m_onGetFooterTail;
    std::function<QString(int)> m_onGetMainTableTitles;
    std::function<void(std::vector<int> &)> m_onGetMainTablePositions;
    std::function<bool(TKvorItem *)> m_onGetNeedHideCode;
    std::function<void(TKvorItem *, int &)> m_beforePrintRow;
    std::function<bool(TKvorItem *)> m_onSkipRow;
    std::function<QDate()> m_clock;
};

// The layout of the 2011 forms: the form date is the last day of the
// period, codes have four digits and a point before a fifth, hidden
// sub-columns stay blank, and no numbering row follows the column titles.
class TTextExportManager2011 : public TTextFormExportManager
{
public:
    using TTextFormExportManager::TTextFormExportManager;
    const char *ClassName() const override { return "TTextExportManager2011"; }
    // The name column is the only fixed column without its own text.
    void CreateParam(const TExportInfoStruct &Info) override;
    TDateTime GetFormDate() const override;

protected:
    QString FormatFormDate(TDateTime Date) const override;
    int UnitCodeColumn() const override { return 72; }
    QString CodeCellText(const QString &Code) const override;
    int CellSignMode(TExportReflector *R, TKvorObject *Line, int I, int J) const override;
    bool KeepsHiddenColumns() const override { return true; }
    bool WritesPostColumns() const override { return false; }
    void PrintColumnNumbers() override;
};

class TTextBalanceExportManager2011 : public TTextExportManager2011
{
public:
    explicit TTextBalanceExportManager2011(const QString &AFileName);
    const char *ClassName() const override { return "TTextBalanceExportManager2011"; }
    void GetBalancePositions(std::vector<int> &List) const;
};

class TTextReportExportManager2011 : public TTextExportManager2011
{
public:
    explicit TTextReportExportManager2011(const QString &AFileName);
    const char *ClassName() const override { return "TTextReportExportManager2011"; }
    void GetReportPositions(std::vector<int> &List) const;

protected:
    int GetRowIndent(TExportReflector *R) const override;
};

// A text manager of the statement windows by its class name; null for
// another name.
std::unique_ptr<TTextExportManager> CreateTextFormManager(const QString &ManagerName, const QString &FileName);
