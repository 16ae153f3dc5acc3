#pragma once
// Two plan input windows of other operations, one column per period:
//
// - "Планируемая прочая деятельность" (view 25, family 22): other income and
//   other expenses with the result in the footer. The taxes charged to the
//   financial result stand among the expenses (the tax section keeps them:
//   they are not edited here and move only among the expenses); a plain row
//   can be split into sub-rows, whose first one takes over its values.
// - "Планируемые прочие притоки и оттоки денежных средств" (view 34, family
//   31): the inflows and outflows of the global list, with row copy and clear.
//
// An edit recalculates the variant from the window's section.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QAction;

class TOperReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TOperReflector"; }

    bool GetNoEdit() override;
    int GetLevel() override;
    bool CanBeDeleted() override;
};

class TIONonRealForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TIONonRealForm(TViewLink *AViewLink, quint16 AViewType);
    ~TIONonRealForm() override;
    const char *ClassName() const override { return "TIONonRealForm"; }
    void AfterConstruction() override;

    TKvorItem *RootSt() const { return FRootSt; }
    TKvorItem *ExpenSt() const { return FExpenSt; }

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    qint16 AskFamilyNo(TReflector *R) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override { Flags = TEcoFlags{efSUB}; }
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TOneDataEcoItem"); }
    void CreateRootReflector() override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void CheckMenus(int ACol, int ARow) override;
    // The export leaves out the result row and the sub-column captions.
    void FillExportParams(TExportInfoStruct &Info) override;

    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;

    // ---- grid events ----
    void grItemsRowMoved(TQivCustomGrid *Sender, int FromIndex, int ToIndex);

protected:
    void FormCreate() override;

private:
    // The row a row moves among: its parent, the expenses for a tax row.
    TKvorItem *MoveParent(TKvorItem *AItem);

    TKvorRef<TKvorItem> FRootSt;
    TKvorRef<TKvorItem> FExpenSt;
};

class TOtherOperForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TOtherOperForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TOtherOperForm"; }

    QAction *miStrCopy = nullptr;
    QAction *miStrDel = nullptr;

    TKvorItem *Profit() const { return FProfit; }
    TKvorItem *Expences() const { return FExpences; }

    // ---- operations introduced ----
    void UpdateItemList();

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void PreparePopupMenu() override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    // ---- menu events ----
    void miCopyStrClick();
    void miDelStrClick();

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FProfit;
    TKvorRef<TKvorItem> FExpences;
};
