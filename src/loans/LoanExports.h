#pragma once
// The description of a loan agreement in its exports: the captioned lines
// before the schedule's table in a document (`TLoanExportManager`, a
// two-column layout table) and above each agreement's table in a workbook
// (`TOneLoanExportManager`, one frame per agreement of the holder
// `TMainLoanExportManager`). The window passes the agreement in the export
// record: `Reserved` points to the agreement's creation record, whose own
// `Reserved` points to the agreement's scaled currency name (a QString).

#include "core/FrameExportManagers.h"
#include "core/KvorTypes.h"

#include <QStringList>

#include <memory>

enum TLoanType : quint8 { ltUNKNOWN, ltLOAN, ltCREDIT, ltBUDGET };

// The agreement an export record carries in its free pointer (which the
// record types for the manager's own use; a manager's copy points to itself,
// the caller's record is what the loan managers read).
void SetLoanRecord(TExportInfoStruct &Info, TKvorCreateStruct *Record);
const TKvorCreateStruct *LoanRecord(const TExportInfoStruct &Info);

// The terms of one agreement as its exports write them.
class TLoanDescriptor
{
public:
    // Manager: answers the period captions of the dates (none: empty captions).
    explicit TLoanDescriptor(TSheetExportManager *Manager) : FManager(Manager) {}

    // Refuses a missing record or one of another kind.
    void CreateParam(const TKvorCreateStruct *P);

    QString CreditName() const { return FCreditName; }
    QString Creditor() const { return FCreditor; }
    QString CurrencyScale() const { return FCurrencyScale; }
    QString BudgetKind() const { return FBudgetKind; }
    TDateTime BeginDate() const { return FBeginDate; }
    TDateTime EndDate() const { return FEndDate; }
    TDateTime StartPayDate() const { return FStartPayDate; }
    Currency YearPercRate() const { return FYearPercRate; }
    Currency ScaleValue() const { return FScaleValue; }
    Currency Arrears() const { return FArrears; }
    bool ForInvestments() const { return FLoanUsage; }
    bool ComlexPercents() const { return FComlexPercents; }
    qint16 GroupNo() const { return FGroupNo; }

    bool OldLoan() const { return FGroupNo >= 1 && FGroupNo <= 3; }
    TLoanType LoanType() const;
    QString LoanTypeName() const;
    bool OfLongDuration() const { return (FFlags & 1) != 0; }
    QString Duration() const;
    QString LoanUsage() const { return FLoanUsage ? QStringLiteral("На инвестиции") : QStringLiteral("текущее"); }
    QString ArrearsCaption() const;
    // The period caption of a date through the manager; empty without one.
    QString PeriodCaption(TDateTime Date) const;

private:
    TSheetExportManager *FManager;
    QString FCreditName;
    QString FCreditor;
    QString FCurrencyScale;
    qint32 FBeginDate = 0;
    qint32 FEndDate = 0;
    qint32 FStartPayDate = 0;
    quint32 FFlags = 0;
    Currency FYearPercRate;
    Currency FScaleValue;
    bool FLoanUsage = false;
    bool FComlexPercents = false;
    qint16 FGroupNo = 0;
    QString FBudgetKind;
    Currency FArrears;
};

// The export of one agreement: its description as a layout table before the schedule.
class TLoanExportManager : public TSheetExportManager
{
public:
    using TSheetExportManager::TSheetExportManager;
    const char *ClassName() const override { return "TLoanExportManager"; }

    void CreateParam(const TExportInfoStruct &Info) override;
    void ExportInfoToRTF(IRTFDocument *Document) override;

    int AnlCount() const { return int(FLoanList.size()); }
    // Empty outside the list.
    QString AnlNames(int I) const { return I >= 0 && I < AnlCount() ? FLoanList[I] : QString(); }
    bool IsNew() const { return m_bNew; }

private:
    QStringList FLoanList;
    bool m_bNew = false;
};

// The workbook of several agreements: the enterprise and variant above one
// frame per agreement.
class TMainLoanExportManager : public TExportManHolder
{
public:
    explicit TMainLoanExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TMainLoanExportManager"; }

    bool ShowProjectCurrencyUnit() const { return m_bShowProjectCurrencyUnit; }
    void SetShowProjectCurrencyUnit(bool Value) { m_bShowProjectCurrencyUnit = Value; }

    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
    // Every column from the second on gets the widest width among them.
    void XLFinalTuneColumns(TCustomSheet *Sheet) override;

private:
    bool m_bShowProjectCurrencyUnit = false;
};

// The frame of one agreement in the workbook.
class TOneLoanExportManager : public TFrameExportManager
{
public:
    explicit TOneLoanExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TOneLoanExportManager"; }

    TLoanDescriptor *Loan() const { return m_pLoan.get(); }

    void CreateParam(const TExportInfoStruct &Info) override;
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;

private:
    std::unique_ptr<TLoanDescriptor> m_pLoan;
};

// Every column of Sheet from the second on gets the widest width among them
// (the workbooks of several agreements).
void WidenAgreementColumns(TCustomSheet *Sheet);

// Registers the three loan export managers with the list of export manager classes.
void RegisterLoanExportManagers();
