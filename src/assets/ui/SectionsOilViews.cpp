/*
 * Flattens a two-level tree into a grid: a read-only row for a mineral kind, then a row per
 * section with its coefficient and quantity. `CreateRootReflector` looks up the total item, and
 * `UpdateItemList` clears the rows and rebuilds them from it through `AddItem`. Insertion and
 * renaming take a name from `TOilSectionDlg`, change the item, mark the project dirty and notify
 * the view link. Insertion also rebuilds the rows, because the new section has none until then.
 */
#include "assets/ui/SectionsOilViews.h"

#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/ui/EcoReflectors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The group a new section is created in; its identifier is drawn from the same group's numbering
// in `BuildNewItem`.
constexpr qint16 kSectionGroup = 4;

// Null when the child is not a `TKvorItem`, so callers test the result; Parent itself must not be
// null.
TKvorItem *ChildOf(TKvorItem *Parent, int I)
{
    return dynamic_cast<TKvorItem *>(Parent->GetItems(I));
}

// A section is told by having no children, not by its class. Null is not a section, which lets the
// menu and rename code pass a missing row straight in.
bool IsSection(TKvorItem *Item)
{
    return Item && Item->GetChildrenCount() == 0;
}

} // namespace

// ---- TSectionReflector -------------------------------------------------------------------------------

bool TSectionReflector::GetCanEdit(int, int J)
{
    // A row without an item, or one marked as not editable, is locked in both sub-columns before
    // the column rules are looked at.
    TKvorItem *item = GetItem();
    if (!item || GetNoEdit())
        return false;
    // The quantity of a kind's only section is the kind's whole output.
    if (J == 1)
        return item->GetParent() && item->GetParent()->GetCount() > 1;
    return J == 0;
}

void TSectionReflector::SetData(Currency AData, int I, int J)
{
    // `ConvertIndex` turns the sub-column into the item's own data index; the figure itself is
    // passed on unchanged.
    RequireItem("TSectionReflector.SetData")->SetData(AData, I, ConvertIndex(J));
}

// ---- TOilSectionDlg ----------------------------------------------------------------------------------

TOilSectionDlg::TOilSectionDlg(QWidget *parent) : TCustomChangedDialog(parent)
{
    setWindowTitle(u"Добавление участка"_s);
    auto *layout = new QVBoxLayout(pnMain);
    lbName->setText(u"Название &полезного ископаемого:"_s);
    edMainName = new QLineEdit(pnMain);
    edMainName->setObjectName(u"edMainName"_s);
    edMainName->setReadOnly(true);
    lbName->setBuddy(edMainName);
    auto *lbSection = new QLabel(u"Название &участка добычи:"_s, pnMain);
    edName = new QLineEdit(pnMain);
    edName->setObjectName(u"edName"_s);
    edName->setMaxLength(80);
    lbSection->setBuddy(edName);
    layout->addWidget(lbName);
    layout->addWidget(edMainName);
    layout->addWidget(lbSection);
    layout->addWidget(edName);
    buHelp->hide();
    setFixedSize(420, 170);
    // From here on each change of the text re-evaluates the OK button.
    connect(edName, &QLineEdit::textChanged, this, [this] { edNameChange(); });
}

void TOilSectionDlg::edNameChange()
{
    // The comparison uses the trimmed text: starting from "A", typing " A " leaves OK disabled,
    // and so does a name of blanks.
    const QString name = edName->text().trimmed();
    btnOk->setEnabled(!name.isEmpty() && name != FOldName);
}

bool TOilSectionDlg::Execute(QString &AName, TKvorItem *AItem, bool ForNew)
{
    SetMaster(AItem);
    edMainName->setText(AItem ? AItem->GetName() : QString());
    // Must be set before the edit is filled, since `setText` can fire `edNameChange`, which
    // compares with FOldName.
    FOldName = AName;
    edName->setText(AName);
    SetDlgStatus(ForNew ? cdsInsert : cdsEdit);
    // Filling an empty edit with an empty name emits no `textChanged`, so the button is switched
    // off explicitly. On cancel AName is left as it came in.
    btnOk->setEnabled(false);
    edName->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    AName = edName->text().trimmed();
    return true;
}

void TOilSectionDlg::done(int Result)
{
    // Cancelling skips the check, so a duplicate name does not stop the user from leaving. The
    // comparison is exact, so names that differ in letter case count as different. When renaming,
    // the loop also meets the section itself, but OK stays disabled for its unchanged name.
    if (Result == QDialog::Accepted && Master()) {
        const QString name = edName->text().trimmed();
        for (int i = 0; i < Master()->GetCount(); ++i) {
            TKvorItem *child = ChildOf(Master(), i);
            if (child && child->GetName() == name) {
                ShowWarning(u"Участок с таким названием уже существует."_s);
                return;
            }
        }
    }
    TCustomChangedDialog::done(Result);
}

// ---- TOilSectionsForm --------------------------------------------------------------------------------

TOilSectionsForm::TOilSectionsForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOCanInsertForm(AViewLink, AViewType, u"Коэффициенты выработанности участков добычи  нефти"_s, 2, 1)
{
    SetFamilyNo(21);
    // One fixed column for kinds and one for sections; the drawing methods below rely on these
    // two.
    grItems->SetFixedCols(2);
    miInsert->setText(u"Добавление участка ..."_s);
    miRename->setText(u"Переименование участка ..."_s);
    miDelete->setText(u"Удаление участка ..."_s);
}

void TOilSectionsForm::FormCreate()
{
    TIOCanInsertForm::FormCreate();
    SetLimit(232);
    grItems->SetShowIndicator(false);
    for (QAction *a : {miChangeActiveFactor, miCopyPeriod, miGraphicDivider, miChangeGraphicIndex}) {
        if (!a)
            continue;
        a->setVisible(false);
        a->setEnabled(false);
    }
    // The command stays in the menu but greyed out; `CheckMenus` disables it again whenever it
    // runs on an editable form.
    miDelPeriod->setVisible(true);
    miDelPeriod->setEnabled(false);
}

namespace {

const QString kSectionsCaption = QStringLiteral("Участки добычи нефти");

} // namespace

void TOilSectionsForm::InitGrid()
{
    TIOCanInsertForm::InitGrid();
    // Has to follow the base call, as it copies the width that column 0 has by then.
    grItems->SetColWidths(1, grItems->ColWidths(0));
}

void TOilSectionsForm::CalcFixedRowHeights()
{
    // Leaves room for two lines of the wrapped captions: with a font 16 high the row is 32 plus
    // the margins.
    grItems->SetRowHeights(0, 2 * grItems->fontMetrics().height() + GridMargins());
}

void TOilSectionsForm::DrawFixedColText(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    // Both name columns get their caption here, centred at the bottom; the others go to the base
    // with row 0.
    if (ACol < 2) {
        QString text = kSectionsCaption;
        if (ACol == 0)
            GetFirstColCaption(text);
        canvas->drawText(ARect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
        return;
    }
    TIOCanInsertForm::DrawFixedColText(ACol, 0, ARect);
}

void TOilSectionsForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    // The name columns are headed above; the sub-columns here, word-wrapped.
    if (ACol < grItems->FixedCols())
        return;
    TIOCanInsertForm::DrawFixedRow(ACol, ARow, ARect);
}

void TOilSectionsForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const bool section = dynamic_cast<TSectionReflector *>(r) != nullptr;
    // Paints a row's name in one of the two columns: a section fails the test in column 0 and
    // passes in column 1, a kind the other way round.
    if ((ACol == 1) != section)
        return;
    const int m = grItems->Margins();
    // Index -1 asks the reflector for its name instead of a figure.
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -1, 0);
}

std::unique_ptr<TExportManager> TOilSectionsForm::CreateExportManager(TKvorObject *AOwner)
{
    return std::make_unique<TOilExportManager>(AOwner);
}

void TOilSectionsForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOCanInsertForm::FillExportParams(Info);
    QStringList subNames;
    // The captions are collected now and captured by value, so the callbacks below do not go back
    // to the form for them.
    for (int k = 0; k < grItems->HeaderPeriod(); ++k) {
        QString caption;
        GetFixedRowCaption(k, caption);
        subNames << caption;
    }
    Info.EIOnGetSubNames = [subNames](TExportMaster *) { return subNames; };
    QString first;
    GetFirstColCaption(first);
    Info.EIOnGetFixedNames = [first](TExportMaster *) { return QStringList{first, kSectionsCaption}; };
}

void TOilSectionsForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    // The base fills the row first; a kind's row stays as the base left it.
    TIOCanInsertForm::ExportRow(R, ER);
    if (!ER || !dynamic_cast<TSectionReflector *>(R))
        return;
    // A section's name goes to the second name column.
    ER->SetNames(1, R->GetName());
    ER->SetNames(0, QString());
}

TOilExportManager::TOilExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    // The handler ignores the row and column it is given, so both name columns are aligned alike.
    OnGetNameAlignment = [](TSheetExportManager *, int, int &N) { N = 0; };
    SetBeforeFillTable([](TExportManager *, IRTFTable *Table) {
        if (!Table)
            return;
        Table->SetFixedColWidth(0, 45);
        Table->SetFixedColWidth(1, 45);
    });
}

void TOilSectionsForm::AfterConstruction()
{
    // Assigned before the base call, so an update requested during it already finds the handler.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    TIOCanInsertForm::AfterConstruction();
}

void TOilSectionsForm::CreateRootReflector()
{
    SetFamilyNo(21);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // Null without a view link or project, or when the object found is not a `TKvorItem`.
    // `UpdateItemList` then shows no rows and repeats the search at the next update.
    FTotalItem = project ? dynamic_cast<TKvorItem *>(project->SearchObject(21, 4, 41)) : nullptr;
}

void TOilSectionsForm::GetFixedRowCaption(int Index, QString &S)
{
    S = Index == 0 ? u"Коэффициент выработанности"_s : Index == 1 ? u"Количество добытой нефти "_s : QString();
}

// Adds the kind's row and its sections' rows directly below it, and returns the index of the
// kind's row: a kind with three sections adds four rows and returns the first one's index.
int TOilSectionsForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem != nullptr, "TOilSectionsForm.AddItem");
    auto *kind = new TNoEditReflector(AItem, this);
    kind->InitReflector({0, 1}, clWindowText, 0);
    const int result = AddReflector(kind);
    for (int i = 0; i < AItem->GetCount(); ++i)
        if (TKvorItem *section = ChildOf(AItem, i))
            AddReflector(new TSectionReflector(section, this));
    return result;
}

void TOilSectionsForm::UpdateItemList()
{
    if (!FTotalItem)
        CreateRootReflector();
    BeginUpdate();
    try {
        ClearReflectors();
        if (FTotalItem)
            for (int i = 0; i < FTotalItem->GetCount(); ++i) {
                TKvorItem *kind = ChildOf(FTotalItem, i);
                // A kind without sections gets no row at all.
                if (kind && kind->GetCount() > 0)
                    AddItem(kind);
            }
    } catch (...) {
        // The update has to be closed on failure too, or the `BeginUpdate` above would stay
        // unmatched.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TKvorItem *TOilSectionsForm::GetItemParent(TKvorItem *AItem)
{
    // For a section the new one becomes its sibling, for a kind its child. Null comes back as
    // null.
    return IsSection(AItem) ? AItem->GetParent() : AItem;
}

void TOilSectionsForm::CheckMenus(int ACol, int ARow)
{
    // The base sets the menu first and the rules below override it; on a read-only form its result
    // stands.
    TIOCanInsertForm::CheckMenus(ACol, ARow);
    if (IsReadOnly())
        return;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    const bool section = IsSection(item);
    miRename->setEnabled(section);
    // A kind's last section cannot be deleted: with none left, `UpdateItemList` would drop the
    // kind, leaving no row to add a section from.
    miDelete->setEnabled(section && item->GetParent() && item->GetParent()->GetCount() > 1);
    miInsert->setEnabled(true);
    miCopyStr->setEnabled(section);
    miDelStr->setEnabled(section);
    miCopyPeriod->setEnabled(false);
    miDelPeriod->setEnabled(false);
}

// P points to a QString with the name, or is null for no name.
TKvorItem *TOilSectionsForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    auto *kind = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(family && kind, "TOilSectionsForm.BuildNewItem");
    auto *item = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TOilSectionItem"_s));
    KVOR_ASSERT(item, "TOilSectionsForm.BuildNewItem");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemParentGroupNo = kind->GetGroupNo();
    record.ItemParentIdentNo = kind->GetIdentNo();
    record.ItemGroupNo = kSectionGroup;
    // The flags are copied from the kind's first section; a kind without one leaves them as
    // initialised.
    if (TKvorItem *first = kind->GetCount() > 0 ? ChildOf(kind, 0) : nullptr)
        record.ItemEcoFlags = first->GetEcoFlags();
    record.ItemIdentNo = family->GetNextUserIdent(kSectionGroup);
    if (P)
        record.ItemName = *static_cast<const QString *>(P);
    item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    item->SetParent(kind);
    item->Init(nullptr);
    // The coefficient starts at 1 in periods 1 to the range, so 12 periods get 12 ones and period
    // 0 is not written. Without a project the loop does not run.
    const int range = Project() ? Project()->GetRange() : 0;
    item->RunInUpdate([&] {
        for (int t = 1; t <= range; ++t)
            item->SetData(Currency::FromInt(1), t, 0);
    });
    return item;
}

// Both callbacks are ignored: the name comes from the dialog and the parent from the current row.
void TOilSectionsForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *current = r ? r->Item() : nullptr;
    if (!current || IsReadOnly())
        return;
    TKvorItem *kind = GetItemParent(current);
    QString name;
    TOilSectionDlg dialog(this);
    if (!dialog.Execute(name, kind, true))
        return;
    TKvorItem *item = BuildNewItem(dynamic_cast<TKvorHostObject *>(kind->GetFamily()), kind, &name);
    // With a section current the new one goes right after it; from a kind's row it stays where
    // `BuildNewItem` attached it.
    if (IsSection(current) && current != item)
        PlaceAfter(kind, current, item);
    if (Project())
        Project()->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // The rows are rebuilt before the selection moves, since the new section has no row to select
    // until then.
    UpdateItemList();
    SetCurrentRow(item);
}

void TOilSectionsForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    // Kinds cannot be renamed here.
    if (!IsSection(item) || IsReadOnly())
        return;
    QString name = item->GetName();
    TOilSectionDlg dialog(this);
    if (!dialog.Execute(name, item->GetParent(), false))
        return;
    item->SetName(name);
    if (Project())
        Project()->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateGrid, 0, 0);
    // The set of rows is unchanged, so a repaint is enough and the list is not rebuilt.
    grItems->viewport()->update();
}
