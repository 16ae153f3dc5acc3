#pragma once
// The additional data of a fact variant's statements: statement windows over
// a fixed list of lines of the additional balance data (family 111) with one
// value column per period. The balance's additional data get a second column,
// the value at the end of the previous period, for the deferred income from
// the forms after November 2014; the income statement's additional data also
// show the year-to-date depreciation (family 106), which the plan may supply.

#include "statements/ui/FinInputForms.h"

// The depreciation row: always the line's first data column.
class TDepreciationReflector : public TFinInputReflector
{
public:
    TDepreciationReflector(TFinLocalInpItem *ALine, TFinInputForm *AForm, const QString &AnAlias);
    const char *ClassName() const override { return "TDepreciationReflector"; }

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
};

class TFinInputDopForm : public TFinInputForm
{
    Q_OBJECT

public:
    TFinInputDopForm(TViewLink *AViewLink, quint16 AViewType,
                     const QString &DesignCaption = QStringLiteral("Базовая для дополнительных данных по балансу и отчету"));
    const char *ClassName() const override { return "TFinInputDopForm"; }

    // The value columns of a period.
    virtual int GetSubColsCount() { return 1; }

    void InitColCount() override;
    // Outside dynamic display one caption row and no header; in it a header
    // over the periods and no caption row.
    void InitGrid() override;
    // The value columns take the width of the test string and the name the
    // rest; when that does not fit the values share the width and the name
    // is hidden.
    void CalcColWidths() override;
    // Wide enough for the names whole beside the value columns, which take
    // the width of the test string.
    int MissingOpeningWidth() override;
    // Value column k shows data column k.
    int GetSubColumn(int ACol) override;
    void GetColCaption(int ACol, QString &S) override;
    int GetHelpContextID() override { return 702; }

protected:
    void FormCreate() override;
    // Adds a row for each line (group 4) of the family; every one must exist.
    void AddFixedRows(std::initializer_list<qint16> Idents);
};

class TBalanceDopForm : public TFinInputDopForm
{
    Q_OBJECT

public:
    TBalanceDopForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TBalanceDopForm"; }

    // 2 when the variant ends after 30 November 2014.
    int GetSubColsCount() override;
    void GetColCaption(int ACol, QString &S) override;
    // The previous period's column takes line 9680 only, and that line only
    // after 30 November 2014.
    bool CanEditReflector(int ACol, int ARow) override;
    // A period is named by its balance date ("31.12.2014 г."), its columns as in the grid.
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void UpdateItemList() override;
};

class TReportDopForm : public TFinInputDopForm
{
    Q_OBJECT

public:
    TReportDopForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TReportDopForm"; }

    // "Автоматическая загрузка амортизации из экономического анализа".
    QToolButton *buImportDepreciation = nullptr;

    int GetDataColumn(TReflector *R, int ACol) override;
    // The period captions of dynamic display need a little more room.
    void InitGrid() override;
    // Period 0 takes the depreciation only; other periods take every row but
    // the depreciation while the plan supplies it.
    bool CanEditReflector(int ACol, int ARow) override;
    int DoGetLookUpStartIndex() override;
    QString FormatLookUpDate(TDateTime CurrentDate, bool YearTotal) override;
    // A period is named from the start of its year, as in the grid.
    void FillExportParams(TExportInfoStruct &Info) override;
    void miCopyPeriodClick() override;
    void miDelPeriodClick() override;
    void buImportDepreciationClick();
    // The depreciation line's own family is evaluated too.
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;

protected:
    void FormCreate() override;
    void UpdateItemList() override;

private:
    // The depreciation line when the last row shows it; null otherwise.
    TFinLocalInpItem *DepreciationRow();
};
