#pragma once
// The economic input grid as the plan input windows use it: rows are plan
// reflectors, the popup menu carries the row and period copy and clear
// commands and the switch of the computed indicator, cells that may not be
// edited can be shown as disabled, the caption gets the name of the root
// item, the spreadsheet sheet gets a short name and the root row is exported
// with the table. Two small descendants: the grid with rename, insert and
// delete commands, and the grid with one column per period.

#include "core/ExportSheets.h"
#include "views/IOEcoForms.h"

#include <QStringList>

#include <functional>

class QAction;

// The kind of row the plan windows show and their row commands act on. The
// plan items' model derives its reflectors from it and registers a maker.
class TPlanEcoReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TPlanEcoReflector"; }
};

using TPlanEcoReflectorMaker = std::function<TPlanEcoReflector *(TKvorItem *AItem, TPrimaryForm *AForm)>;
// The maker of the plan windows' rows; without one the rows are plain
// TPlanEcoReflector objects.
void SetPlanEcoReflectorMaker(TPlanEcoReflectorMaker AMaker);
TPlanEcoReflector *MakePlanEcoReflector(TKvorItem *AItem, TPrimaryForm *AForm);

class TIOPlanEcoForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TIOPlanEcoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString(),
                   int AHeaderPeriod = 3, int AFixedRows = 2);
    ~TIOPlanEcoForm() override;
    const char *ClassName() const override { return "TIOPlanEcoForm"; }

    // ---- components ----
    QAction *miChangeActiveFactor = nullptr;
    QAction *miM1 = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miM11 = nullptr;
    QAction *miGraphicDivider = nullptr;
    QAction *miChangeGraphicIndex = nullptr;

    bool HasDisabledStats() const { return FHasDisabledStats; }
    void SetHasDisabledStats(bool Value) { FHasDisabledStats = Value; }

    // ---- dynamic operations introduced ----
    virtual void CheckMenus(int ACol, int ARow);
    virtual bool HasFooter() { return grItems->FooterRowCount() > 0; }
    virtual void GetRootItemName(QString &S);
    virtual void GetShortSheetName(QString &S) { S.clear(); }

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void PopupMenuPopup() override;
    int GetFactorRowCount() override { return 1; }
    QString GetAliasCaption() override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    // With one column per period a spreadsheet export gets a one-line header.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    bool IsGraphicColumn(int ACol, int ARow) override;

    // ---- menu commands ----
    void miCopyStrClick() { CopyRowData(); }
    void miDelStrClick() { DeleteRowData(); }
    void miCopyPeriodClick() { CopyPeriodData(); }
    void miDelPeriodClick() { DeletePeriodData(); }
    // F5: the computed indicator switches between value (0) and price (2).
    void miChangeActiveFactorClick();

    // The name of the spreadsheet sheet that receives the window.
    QString BuildSheetName();

protected:
    void FormCreate() override;
    QAction *AddMenuSeparator();
    // Exports the root row above the table or in its footer.
    void ExportRootRow(TExportMaster *Master);

    bool FHasDisabledStats = false;
};

// The plan grid with the rename, insert and delete commands of rows.
class TIOCanInsertForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TIOCanInsertForm(TViewLink *AViewLink, quint16 AViewType,
                     const QString &DesignCaption = QStringLiteral("IOCanInsertForm"), int AHeaderPeriod = 3,
                     int AFixedRows = 2);
    const char *ClassName() const override { return "TIOCanInsertForm"; }

    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miN1 = nullptr;

    void CheckMenus(int ACol, int ARow) override;
};

// The insertable plan grid with one column per period and no sub-column titles.
class TIoOneColForm : public TIOCanInsertForm
{
    Q_OBJECT

public:
    TIoOneColForm(TViewLink *AViewLink, quint16 AViewType,
                  const QString &DesignCaption = QStringLiteral("IOCanInsertForm"));
    const char *ClassName() const override { return "TIoOneColForm"; }

    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    // The period columns of a sheet share one width, the widest.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;

protected:
    void FormCreate() override;
};
