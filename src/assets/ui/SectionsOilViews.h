#pragma once
// The window "Коэффициенты выработанности участков добычи  нефти" (view 43):
// the extraction sections of each mineral kind of the oil extraction tax,
// with the depletion coefficient and the quantity of oil of every period,
// and the dialog that names a section.

#include "core/ExportManagers.h"
#include "core/KvorRefs.h"
#include "views/CustomChangedDlgs.h"
#include "views/IOPlanEcoForms.h"

class QLineEdit;

// A section: sub-column 0 the depletion coefficient, 1 the quantity of oil,
// which a kind's only section does not let type.
class TSectionReflector : public TIOEcoReflector
{
public:
    using TIOEcoReflector::TIOEcoReflector;
    const char *ClassName() const override { return "TSectionReflector"; }

    bool GetCanEdit(int I, int J) override;
    // The value goes into the section as typed: neither is money.
    void SetData(Currency AData, int I, int J) override;
    int GetLevel() override { return 0; }
};

class TOilSectionDlg : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TOilSectionDlg(QWidget *parent = nullptr);

    QLineEdit *edMainName = nullptr;
    QLineEdit *edName = nullptr;

    // Names a section of the mineral kind AItem: AName in, the trimmed new
    // name out; true on OK.
    bool Execute(QString &AName, TKvorItem *AItem, bool ForNew);

protected:
    // OK with a name another section of the kind already has keeps the dialog open.
    void done(int Result) override;

private:
    void edNameChange();

    QString FOldName;
};

class TOilSectionsForm : public TIOCanInsertForm
{
    Q_OBJECT

public:
    TOilSectionsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TOilSectionsForm"; }

    void UpdateItemList();
    TKvorItem *TotalItem() const { return FTotalItem; }

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Вид полезного ископаемого"); }
    void GetFixedRowCaption(int Index, QString &S) override;
    void GetTestString(QString &S) override { S = QStringLiteral("выработанности"); }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;
    void AfterConstruction() override;
    // Two name columns of one width: a kind's name in the first, a section's in the second.
    void InitGrid() override;
    void CalcFixedRowHeights() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FTotalItem;
};

// The export of the sections window: the names left-aligned, the two name
// columns of a document 45 wide.
class TOilExportManager : public TSheetExportManager
{
public:
    explicit TOilExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TOilExportManager"; }
};
