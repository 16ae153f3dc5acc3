#pragma once
// Three windows of charges on products and labour:
//
// - "Вывозные таможенные пошлины" (view 45, family 20): the export duty of
//   one product row by period, opened for that row.
// - "Дополнительные страховые взносы в ПФ РФ" (view 57): rate, base and
//   amount of the additional pension contributions of the salary rows that
//   carry them, from the first period of 2013 on.
// - "Расчет страховых взносов" (view 42): the labour rows with the base of
//   the insurance contributions, the additional and limited bases and the
//   contributions per fund with their rates, from the first period of 2010 on.
//
// The two contribution windows need the plan to hold the first period of
// their year: a plan that ends before it cannot show them, and the window
// refuses to open with a message.

#include "core/ExportManagers.h"
#include "core/ExportReflectors.h"
#include "core/KvorRefs.h"
#include "economics/ui/EcoReflectors.h"
#include "economics/ui/PayForms.h"
#include "views/IOPlanEcoForms.h"

class QAction;
class QToolButton;

// The index of the first period of Year in the plan of Project: 1 when the
// plan starts later; -1 when the plan has no period in that year.
int FirstPeriodOfYear(TKvorHostObject *Project, int Year);

class TProductExportPayForm : public TfmSumPay
{
    Q_OBJECT

public:
    TProductExportPayForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TProductExportPayForm"; }

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Тамож.пошлины"); }

protected:
    void FormCreate() override;
};

class TExtraTaxReflector : public TTuningReflector
{
public:
    using TTuningReflector::TTuningReflector;
    const char *ClassName() const override { return "TExtraTaxReflector"; }

    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int, int J) override { return J == 0; }
};

class TfmExtraSalaryTax : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TfmExtraSalaryTax(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmExtraSalaryTax"; }

    int StartIndex() const { return FStartIndex; }
    TKvorItem *RootItem() const { return FRootItem; }

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void GetFixedRowCaption(int Index, QString &S) override;
    void CalcFixedRowHeights() override;
    void CreateRootReflector() override;
    void GetTestString(QString &S) override { S = QStringLiteral("дополнительных"); }
    TReflector *GetFooterReflectors(int Index) override { return Index == 0 ? FRootReflector : nullptr; }
    int DoGetLookUpStartIndex() override;
    int DoGetRange() override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    void UpdateRows();
    void AddRows(TKvorItem *AItem);

    int FStartIndex = 1;
    TKvorRef<TKvorItem> FRootItem;
};

// Labour rows of the insurance window: read-only money in every column.
class TInsuranceBaseReflector : public TNoEditReflector
{
public:
    using TNoEditReflector::TNoEditReflector;
    const char *ClassName() const override { return "TInsuranceBaseReflector"; }

    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
};

// Contribution rows: the rate (thousandths of a percent) shown and typed in percent.
class TInsurancePaymentReflector : public TTuningReflector
{
public:
    using TTuningReflector::TTuningReflector;
    const char *ClassName() const override { return "TInsurancePaymentReflector"; }

    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
};

// Rows of additional bases; an entry marks the expense section modified.
class TAddDataReflector : public TTuningReflector
{
public:
    using TTuningReflector::TTuningReflector;
    const char *ClassName() const override { return "TAddDataReflector"; }

    void SetData(Currency AData, int I, int J) override;
};

// An exported row of the insurance window; a separator row carries the
// captions of the contribution columns.
class TInsuranceExportReflector : public TExportReflector
{
public:
    using TExportReflector::TExportReflector;

    bool IsSpec() const { return m_bIsSpec; }
    void SetIsSpec(bool Value) { m_bIsSpec = Value; }

private:
    bool m_bIsSpec = false;
};

// The export of the insurance window: the separator rows framed with
// thicker lines in documents and sheets; in a document the cells keep
// their own alignment and the names take a column 62 wide.
class TInsuranceExportManager : public TSheetExportManager
{
public:
    explicit TInsuranceExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TInsuranceExportManager"; }

    void InitRTFTableLayout(IRTFTable *Table) override;
    void FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row) override;
    void DoXLFinalOperations(TCustomSheet *Sheet, TxlCellRect &CellRect) override;
};

class TfmInsurancePayments : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TfmInsurancePayments(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmInsurancePayments"; }

    QToolButton *sbItemInsuranceBase = nullptr;
    QToolButton *buImport = nullptr;
    QAction *actInsuranceBase = nullptr;

    int StartIndex() const { return FStartIndex; }

    // ---- inherited operations answered here ----
    void GetFixedRowCaption(int Index, QString &S) override;
    void GetTestString(QString &S) override { S = QStringLiteral("страховых взносо."); }
    void CalcFixedRowHeights() override;
    int GetRecalcStopIndex(int AFrom) override;
    int DoGetLookUpStartIndex() override;
    int DoGetRange() override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    // ---- commands ----
    void actInsuranceBaseExecute();
    void actInsuranceBaseUpdate();
    void buImportClick() {}

protected:
    void FormCreate() override;

private:
    void UpdateRows();
    void AddLabourRows(TKvorItem *AItem);
    void AddLimitRows(TKvorItem *AItem, int Level);
    void AddPaymentRows(TKvorItem *AItem);
    TKvorItem *TaxRow(qint16 Group, qint16 Ident);

    int FStartIndex = 1;
};
