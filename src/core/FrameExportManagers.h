#pragma once
// Windows that show several tables at once (one per loan, per agreement, per
// page of a multi-page grid) export through a holder: `TExportManHolder`
// owns one `TFrameExportManager` per table and stacks the tables one below
// the other on one sheet, under its own header block, each table opened by
// its "Закладка" line. A frame manager can also write its table into a
// document another manager prepared.

#include "core/ExportManagers.h"

#include <functional>
#include <memory>
#include <vector>

class TFrameExportManager : public TSheetExportManager
{
public:
    using TSheetExportManager::TSheetExportManager;
    const char *ClassName() const override { return "TFrameExportManager"; }

    // ---- operations introduced, in the class's own order ----
    // Writes the table at StartRow of Sheet (its "Закладка" line, header,
    // columns and frame; no print titles, no first-column check, no final
    // events); the result is the row after the frame.
    virtual int SubExportToExcel(TCustomSheet *Sheet, int StartRow);
    // Writes the table into a document another manager prepared.
    virtual void DirectExportToRTF(IRTFDocument *Document);

    // ---- inherited operations answered here ----
    // "Закладка: %s" with the caption one row below ARow; the row after it
    // (the row below ARow when the sheet gives no cell).
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
};

class TExportManHolder;
// Makes a sub-manager with the holder as owner.
using TExportManagerClass = std::function<std::unique_ptr<TFrameExportManager>(TExportManHolder *Owner)>;
using TGetSubmanClassEvent = std::function<void(TExportManHolder *Sender, int AOrder, TExportManagerClass &Ref)>;

class TExportManHolder : public TSheetExportManager
{
public:
    explicit TExportManHolder(TKvorObject *AOwner = nullptr);
    ~TExportManHolder() override;
    const char *ClassName() const override { return "TExportManHolder"; }

    // A new sub-manager of the class OnGetSubmanagerClass names for the next
    // order number (or for ID), owned by the holder; null without a class.
    TFrameExportManager *AddSubManager();
    TFrameExportManager *AddSubManagerID(int ID);
    int SubCount() const { return int(m_pMgrList.size()); }
    // Null outside the list.
    TFrameExportManager *SubManagers(int Idx) const;

    // The holder's header block, then every table, one below the other.
    int DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow) override;
    // Every column up to the sheet's used width gets the widest width
    // recorded for it.
    void XLFinalTuneColumns(TCustomSheet *Sheet) override;

    TGetSubmanClassEvent OnGetSubmanagerClass;

private:
    std::vector<std::unique_ptr<TFrameExportManager>> m_pMgrList;
};
