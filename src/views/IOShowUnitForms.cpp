/*
 * Extends the three-column input grid with an optional fixed column for the unit of measure and
 * adds row commands to its menu. One flag, switched by a checkable panel button, decides the
 * number of fixed columns, what is drawn in them and how the table is exported. The flag is kept
 * in the projects ini file per variant and view kind, and is read back when the form is created.
 * Charts take their axis units or series names from the rows' units, whether or not the column is
 * shown.
 */
#include "views/IOShowUnitForms.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "core/IniFiles.h"
#include "core/KvorItems.h"
#include "core/ExportReflectors.h"
#include "views/FormWithUnitColExportManagers.h"
#include "views/GraphicReflectors.h"
#include "views/PanelStyles.h"

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// Null when the form has no view link, so callers test the result before using it.
TKvorHostObject *VariantOf(TPrimaryForm *Form)
{
    return Form->ViewLink() ? Form->ViewLink()->Project() : nullptr;
}

} // namespace

TIOShowUnitForm::TIOShowUnitForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOThreeForm(AViewLink, AViewType, DesignCaption)
{
    miRename = AddMenuAction(QStringLiteral("Изменение характеристик..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { miRenameClick(); });
    miInsert = AddMenuAction(QStringLiteral("Добавление статьи..."), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { miInsertClick(); });
    miDelete = AddMenuAction(QStringLiteral("Удаление статьи..."), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { miDeleteClick(); });
    miM22 = AddMenuSeparator();

    btnShowUnit = AddPanelRowButton(pnButtons);
    btnShowUnit->setToolTip(QStringLiteral("Показать/скрыть единицы измерения"));
    btnShowUnit->setCheckable(true);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { RunCommand([this] { btnShowUnitClick(); }); });
}

void TIOShowUnitForm::FormCreate()
{
    // Cleared before the inherited creation, so any override reached from there works with one
    // fixed column; the saved choice is applied afterwards.
    FShowUnit = false;
    TIOThreeForm::FormCreate();
    TKvorHostObject *project = VariantOf(this);
    if (project && project->DoGetVarNum() > 0) {
        ReadShowUnit();
        if (FShowUnit)
            InitColCount();
    }
    // The separator is hidden together with the three commands it belongs to.
    if (project && project->DoGetEntType() == etTRADE) {
        for (QAction *a : {miRename, miInsert, miDelete, miM22})
            a->setVisible(false);
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
    }
}

// Variant 12 with view kind 7 is read from section Project_12, key ShowInit_007; the kind is
// padded to at least three digits. Without a variant, an ini file or a positive variant number the
// column counts as hidden.
bool ReadShowUnitSetting(TKvorHostObject *Variant, quint16 ViewKind)
{
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    if (!Variant || !ini || Variant->DoGetVarNum() <= 0)
        return false;
    return ini->ReadBool(QStringLiteral("Project_%1").arg(Variant->DoGetVarNum()),
                         QString::asprintf("ShowInit_%.3d", int(ViewKind)), false);
}

// Section and key must stay identical to those in ReadShowUnitSetting. Under the conditions where
// reading gives false, nothing is written.
void WriteShowUnitSetting(TKvorHostObject *Variant, quint16 ViewKind, bool Value)
{
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    if (!Variant || !ini || Variant->DoGetVarNum() <= 0)
        return;
    ini->WriteBool(QStringLiteral("Project_%1").arg(Variant->DoGetVarNum()),
                   QString::asprintf("ShowInit_%.3d", int(ViewKind)), Value);
}

// Expects the grid to have its new column count already, and returns the current column moved by
// one, which the caller must still clamp.
int ShiftColumnsForUnitColumn(TQivCustomGrid *Grid, bool Shown, int ACol, int UnitWidth)
{
    const int count = Grid->ColCount();
    // The user's column widths stay with their columns.
    if (Shown) {
        // Runs from the right so that each width is read before it is overwritten: widths 200, 80,
        // 90 and a new last column become 200, UnitWidth, 80, 90.
        for (int c = count - 1; c >= 2; --c)
            Grid->SetColWidths(c, Grid->ColWidths(c - 1));
        Grid->SetColWidths(1, UnitWidth);
        return ACol + 1;
    }
    // Runs from the left for the same reason, each column taking the width of its right neighbour.
    for (int c = 1; c < count - 1; ++c)
        Grid->SetColWidths(c, Grid->ColWidths(c + 1));
    return ACol - 1;
}

void TIOShowUnitForm::ReadShowUnit()
{
    FShowUnit = ReadShowUnitSetting(VariantOf(this), ViewType());
    // setChecked does not emit clicked, so restoring the state does not run the click handler or
    // write the setting back.
    btnShowUnit->setChecked(FShowUnit);
}

void TIOShowUnitForm::WriteShowUnit()
{
    // In user report mode the switch affects the open window only and is not saved.
    if (!UserReportMode())
        WriteShowUnitSetting(VariantOf(this), ViewType(), FShowUnit);
}

void TIOShowUnitForm::InitColCount()
{
    // Set first, so the inherited count runs with the unit column already among the fixed ones.
    grItems->SetFixedCols(FShowUnit ? 2 : 1);
    TIOThreeForm::InitColCount();
}

void TIOShowUnitForm::InitGrid()
{
    TIOThreeForm::InitGrid();
    if (FShowUnit)
        grItems->SetColWidths(1, kUnitColumnWidth);
}

void TIOShowUnitForm::btnShowUnitClick()
{
    // A checkable button has already changed its state when clicked arrives, so the flag is simply
    // copied from it.
    FShowUnit = btnShowUnit->isChecked();
    const int row = grItems->Row();
    int col = grItems->Col();
    BeginUpdate();
    try {
        // The column count must change before the widths are shifted, because the shift works on
        // the new count.
        InitColCount();
        col = ShiftColumnsForUnitColumn(grItems, FShowUnit, col);
        TKvorHostObject *project = VariantOf(this);
        if (project && project->DoGetVarNum() > 0)
            WriteShowUnit();
    } catch (...) {
        // Selection and update lock are restored before rethrowing, otherwise the BeginUpdate
        // would stay unmatched. If the failure came before the shift, col is still the old column,
        // hence the clamp here too.
        grItems->SetRow(std::min(row, grItems->RowCount() - 1));
        grItems->SetCol(std::clamp(col, grItems->FixedCols(), grItems->ColCount() - 1));
        EndUpdate();
        throw;
    }
    grItems->SetRow(std::min(row, grItems->RowCount() - 1));
    grItems->SetCol(std::clamp(col, grItems->FixedCols(), grItems->ColCount() - 1));
    EndUpdate();
}

void TIOShowUnitForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (!DrawNameAndUnitCaption(ACol, ARect))
        TIOThreeForm::DrawFixedColText(ACol, ARow, ARect);
}

void TIOShowUnitForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    // Row 0 of the unit column holds the second word of the caption that DrawNameAndUnitCaption
    // begins with "Единица"; its other header rows stay blank.
    if (grItems->FixedCols() == 2 && ACol == 1) {
        if (ARow == 0 && canvas)
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("измерения"));
        return;
    }
    if (ACol == 0 && ARow == 0)
        return;
    TIOThreeForm::DrawFixedRow(ACol, ARow, ARect);
}

void TIOShowUnitForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    // The row reflector tells the fixed columns apart by a negative first index: -1 for the name,
    // -2 for the unit. Only the name is inset by the grid margins.
    if (ACol == 0) {
        const int m = GridMargins();
        r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -1, 0);
    } else {
        r->Paint(canvas, ARect, -2, 0);
    }
}

void TIOShowUnitForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOThreeForm::FillExportParams(Info);
    if (!FShowUnit)
        return;
    QString caption;
    GetFirstColCaption(caption);
    // Non-breaking spaces keep the caption from being wrapped between words. The callback captures
    // it by value because it can run after this method has returned.
    caption.replace(u' ', QChar(0x00A0));
    Info.EIOnGetFixedNames = [caption](TExportMaster *) {
        return QStringList{caption, QStringLiteral("Единица измерения")};
    };
}

std::unique_ptr<TExportManager> TIOShowUnitForm::CreateExportManager(TKvorObject *AOwner)
{
    if (FShowUnit)
        return std::make_unique<TFormWithUnitColExportManager>();
    return TIOThreeForm::CreateExportManager(AOwner);
}

void TIOShowUnitForm::ExportRow(TReflector *Source, TExportReflector *Target)
{
    if (!Source)
        throw EAssertionFailed(QStringLiteral("Не задан исходный рефлектор"));
    if (!Target)
        throw EAssertionFailed(QStringLiteral("Не задан рефлектор экспорта"));
    TIOThreeForm::ExportRow(Source, Target);
    TKvorItem *item = Source->Item();
    // Name slot 1 matches the second caption given in FillExportParams. Rows with flag 1 set get
    // no unit there.
    if (FShowUnit && item && !item->FlagSet(1))
        Target->SetNames(1, item->GetUnitShortTitle());
}

// Index 0 keeps the inherited units. For the others, the listed rows are compared by unit code:
// one common unit goes to the axis, differing units go into the series names.
int TIOShowUnitForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOShowUnitForm.GetGraphicReflectors");
    const int result = TIOThreeForm::GetGraphicReflectors(AList);
    if (result <= 0 || GraphicIndex() == 0)
        return result;
    // Cleared first, so that mixed or missing units do not leave the inherited axis caption
    // standing.
    if (GraphicIndex() == 1)
        AList->SetYUnits(QString());
    TKvorItem *first = nullptr;
    bool mixed = false;
    for (int i = 0; i < AList->Count() && !mixed; ++i) {
        TKvorItem *item = AList->Items(i) ? AList->Items(i)->Item() : nullptr;
        if (!item)
            continue;
        if (!first)
            first = item;
        else
            mixed = item->GetUnitCode() != first->GetUnitCode();
    }
    // With no single unit for the axis, each series carries its own: a row "A" measured in "kg"
    // becomes "A, kg". Rows without a unit title keep their alias.
    if (mixed) {
        for (int i = 0; i < AList->Count(); ++i) {
            TGraphicReflector *r = AList->Items(i);
            TKvorItem *item = r ? r->Item() : nullptr;
            const QString unit = item ? item->GetUnitShortTitle() : QString();
            if (!unit.isEmpty())
                r->SetAlias(r->GetName() + QStringLiteral(", ") + unit);
        }
    } else if (first && first->GetUnitCode() > 0) {
        if (GraphicIndex() == 1) {
            AList->SetYUnits(first->GetUnitShortTitle());
        } else if (GraphicIndex() == 2) {
            // Index 2 is a price, so the axis reads as the scaled currency per unit, for example
            // "USD / kg", and the money state is switched off.
            TKvorHostObject *project = VariantOf(this);
            AList->SetYUnits((project ? project->DoGetScaledCurrencyName() : QString()) + QStringLiteral(" / ") +
                             first->GetUnitShortTitle());
            AList->SetStateIs(gsMoneyType, false);
        }
    }
    return result;
}
