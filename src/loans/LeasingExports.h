#pragma once
// The description of a leasing agreement in its exports: a title and a
// layout table of its terms before the lines' table in a document
// (`TLeasingExportManager`) and the terms above each agreement's table in a
// workbook (`TOneLeasingExportManager`, one frame per agreement of the
// holder `TMainLeasingExportManager`). The window passes the agreement in the
// export record as the loan windows do: its creation record, whose own
// `Reserved` points to the agreement's scaled currency name (a QString).
// The rows of an agreement carry one more period than the term: the total.

#include "core/ExportReflectors.h"
#include "core/FrameExportManagers.h"
#include "core/KvorTypes.h"

#include <memory>

// The terms of one agreement as its exports write them.
class TLeasingDescriptor
{
public:
    // Manager: answers the period captions of the dates (none: empty captions).
    explicit TLeasingDescriptor(TSheetExportManager *Manager) : FManager(Manager) {}

    // Refuses a missing record or one of another kind.
    void CreateParam(const TKvorCreateStruct *P);

    QString LeasingName() const { return FLeasingName; }
    QString Creditor() const { return FCreditor; }
    QString LeasingObject() const { return FLeasingObject; }
    QString CurrencyScale() const { return FCurrencyScale; }
    QString RewardDescript() const { return FRewardDescript; }
    Currency Price() const { return FPrice; }
    Currency ScaleValue() const { return FScaleValue; }
    TDateTime BeginDate() const { return FBeginDate; }
    TDateTime EndDate() const { return FEndDate; }

    // The cost of the object in the agreement's scale, as money.
    QString PriceText() const;
    // "с <period> по <period>" over the agreement's term.
    QString TermText() const;

private:
    QString PeriodCaption(TDateTime Date) const;

    TSheetExportManager *FManager;
    QString FLeasingName;
    QString FCreditor;
    QString FLeasingObject;
    QString FCurrencyScale;
    QString FRewardDescript;
    Currency FPrice;
    Currency FScaleValue;
    qint32 FBeginDate = 0;
    qint32 FEndDate = 0;
};

// A row of an agreement's table: the periods of the term and the total after them.
class TLeasingExportReflector : public TExportReflector
{
public:
    using TExportReflector::TExportReflector;
    void CalcStdColsLimit(int &CellCount, int &Limit) const override;
};

// The export of one agreement to a document or a sheet.
class TLeasingExportManager : public TSheetExportManager
{
public:
    explicit TLeasingExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TLeasingExportManager"; }

    TLeasingDescriptor *Leasing() const { return FLeasing.get(); }

    void CreateParam(const TExportInfoStruct &Info) override;
    void ExportTitleToRTF(IRTFDocument *Document) override;

private:
    std::unique_ptr<TLeasingDescriptor> FLeasing;
};

// The workbook of several agreements: the enterprise and variant above one
// frame per agreement.
class TMainLeasingExportManager : public TExportManHolder
{
public:
    explicit TMainLeasingExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TMainLeasingExportManager"; }

    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
    // Every column from the second on gets the widest width among them.
    void XLFinalTuneColumns(TCustomSheet *Sheet) override;
};

// The frame of one agreement in the workbook.
class TOneLeasingExportManager : public TFrameExportManager
{
public:
    explicit TOneLeasingExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TOneLeasingExportManager"; }

    TLeasingDescriptor *Leasing() const { return FLeasing.get(); }

    void CreateParam(const TExportInfoStruct &Info) override;
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;

private:
    std::unique_ptr<TLeasingDescriptor> FLeasing;
};

// Registers the three leasing export managers with the list of export manager classes.
void RegisterLeasingExportManagers();
