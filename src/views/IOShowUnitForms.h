#pragma once
// The three-column plan grid with an optional unit-of-measure column next to
// the name column. A tool button shows and hides it; the choice is kept per
// variant and window kind in the configuration file of the variants.

#include "views/IOThreeForms.h"

class QToolButton;
class TKvorHostObject;
class TQivCustomGrid;

inline constexpr int kUnitColumnWidth = 68;

// The stored choice of the unit column of a window kind in a variant: key
// "ShowInit_%.3d" of section "Project_<n>" of the variants' configuration
// file. Only saved variants (number above 0) keep one: an unsaved variant
// reads False and writes nothing.
bool ReadShowUnitSetting(TKvorHostObject *Variant, quint16 ViewKind);
void WriteShowUnitSetting(TKvorHostObject *Variant, quint16 ViewKind, bool Value);
// Once the unit column was shown or hidden (the column count already
// changed), every value column takes back its width and the unit column its
// own (UnitWidth); answers the column of the data cell that column ACol was on.
int ShiftColumnsForUnitColumn(TQivCustomGrid *Grid, bool Shown, int ACol, int UnitWidth = kUnitColumnWidth);

class TIOShowUnitForm : public TIOThreeForm
{
    Q_OBJECT

public:
    TIOShowUnitForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TIOShowUnitForm"; }

    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miM22 = nullptr;
    QToolButton *btnShowUnit = nullptr;

    bool ShowUnit() const { return FShowUnit; }

    // ---- operations introduced, in the class's own order ----
    virtual void ReadShowUnit();
    virtual void WriteShowUnit();

    // ---- inherited operations answered here ----
    void InitColCount() override;
    void InitGrid() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    // With the unit column, the manager that writes it; else the plan grid's.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;
    // Series of rows with different units name their unit; rows with one
    // unit put it (quantity) or the currency per unit (price) on the axis.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    // Shows or hides the unit column as the button says; the cursor stays on
    // its data cell and the value columns keep their widths.
    void btnShowUnitClick();

protected:
    // The three-column grid's creation; then the stored choice of the unit
    // column, and no row commands in a trade variant.
    void FormCreate() override;

private:
    bool FShowUnit = false;
};
