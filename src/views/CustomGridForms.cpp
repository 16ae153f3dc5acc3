/*
 * Turns grid selections, menu commands and framework messages into work on reflectors, the objects
 * behind the rows. Commands find their grid through GetActiveGrid, which returns null until a
 * subclass overrides it, so its callers test the result. Copy and paste both take their rows from
 * RowReflectors, and a paste reports the changed periods through ItemChanged. InitView and
 * DoUpdateView rebuild the window in virtual steps, setting the minimum window size after the
 * grids and refreshing the paste command last.
 */
#include "views/CustomGridForms.h"

#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "views/GraphicReflectors.h"
#include "views/QivInplaceEdit.h"
#include "views/QivNavigators.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

TCustomGridForm::TCustomGridForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TReflexForm(AViewLink, AViewType, DesignCaption)
{
    CreateActions();
}

TCustomGridForm::~TCustomGridForm() = default;

void TCustomGridForm::FormCreate()
{
    TReflexForm::FormCreate();
    FTestString.clear();
    FMinColWidth = 0;
    FMinFirstColWidth = 0;
    // HasLimit tests for values above 0, so -1 means that no limit is set.
    FLimit = -1;
    AddDisabledGlyphs(this);
    UpdatePasteAction(actPaste);
}

void TCustomGridForm::CreateActions()
{
    auto make = [this](const QString &Text, const QKeySequence &Key, const char *Category) {
        auto *action = new QAction(Text, this);
        action->setShortcut(Key);
        action->setProperty("category", QString::fromLatin1(Category));
        return action;
    };
    actSelectAll = make(QStringLiteral("В&ыделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), "Edit");
    actCopySelection = make(QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), "Edit");
    actPaste = make(QStringLiteral("&Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), "Edit");
    actEditorUndo = make(QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), "InplaceEditor");
    actEditorCut = make(QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), "InplaceEditor");
    actEditorCopy = make(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), "InplaceEditor");
    actEditorPaste = make(QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), "InplaceEditor");
    actEditorSelectAll = make(QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), "InplaceEditor");

    // The selection commands act wherever the focus is inside the window; the
    // in-place editor, a line edit, takes the same keys for its own text
    // first. The editor commands live only in the editor's menu, so the two
    // sets never compete for a shortcut.
    for (QAction *a : {actSelectAll, actCopySelection, actPaste}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The handlers call virtual methods when the action is triggered, so a subclass's overrides
    // apply although the connections are made in the base constructor.
    connect(actSelectAll, &QAction::triggered, this, [this] { RunCommand([this] { SelectAll(actSelectAll); }); });
    connect(actCopySelection, &QAction::triggered, this,
            [this] { RunCommand([this] { CopySelection(actCopySelection); }); });
    connect(actPaste, &QAction::triggered, this, [this] { RunCommand([this] { Paste(actPaste); }); });

    // Looked up anew for each command, because the active grid, and its editor with it, may differ
    // from one command to the next.
    auto editor = [this]() -> TQivInplaceEdit * {
        TQivDrawGrid *grid = GetActiveGrid();
        return grid ? grid->InplaceEditor() : nullptr;
    };
    connect(actEditorUndo, &QAction::triggered, this, [editor] {
        if (TQivInplaceEdit *e = editor())
            e->undo();
    });
    // Clipboard failures of the editor commands are not the user's concern.
    connect(actEditorCut, &QAction::triggered, this, [editor] {
        try {
            if (TQivInplaceEdit *e = editor())
                e->cut();
        } catch (...) {
        }
    });
    connect(actEditorCopy, &QAction::triggered, this, [editor] {
        try {
            if (TQivInplaceEdit *e = editor())
                e->copy();
        } catch (...) {
        }
    });
    connect(actEditorPaste, &QAction::triggered, this, [editor] {
        try {
            if (TQivInplaceEdit *e = editor()) {
                // Trimming removes the line end that often follows a copied cell: "125" with a
                // trailing line break is inserted as "125".
                const QString text = QApplication::clipboard()->text().trimmed();
                // Replaced as if typed, so the grid takes the new text at once.
                e->selectAll();
                e->insert(text);
            }
        } catch (...) {
        }
    });
    connect(actEditorSelectAll, &QAction::triggered, this, [editor] {
        if (TQivInplaceEdit *e = editor())
            e->selectAll();
    });

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(actCopySelection);
    PopupMenu->addAction(actPaste);
    PopupMenu->addAction(actSelectAll);
    // The read-only state may have changed since the last opening, so paste is checked again each
    // time.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { UpdatePasteAction(actPaste); });
    if (QWidget *client = ClientArea()) {
        client->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(client, &QWidget::customContextMenuRequested, this, [this, client](const QPoint &Pos) {
            // FAutoPopup is read at the click, so SetAutoPopup works without reconnecting. Pos is
            // relative to the client area, while the menu needs screen coordinates.
            if (FAutoPopup)
                PopupMenu->popup(client->mapToGlobal(Pos));
        });
    }

    EditorPopupMenu = new QMenu(this);
    EditorPopupMenu->addAction(actEditorUndo);
    EditorPopupMenu->addSeparator();
    EditorPopupMenu->addAction(actEditorCut);
    EditorPopupMenu->addAction(actEditorCopy);
    EditorPopupMenu->addAction(actEditorPaste);
    EditorPopupMenu->addSeparator();
    EditorPopupMenu->addAction(actEditorSelectAll);
    connect(EditorPopupMenu, &QMenu::aboutToShow, this, [this] { UpdateEditorActions(); });
}

// Undo, cut and copy depend on the active editor: undo needs something to take back, the other two
// a selection. Paste depends on the clipboard alone.
void TCustomGridForm::UpdateEditorActions()
{
    TQivDrawGrid *grid = GetActiveGrid();
    TQivInplaceEdit *e = grid ? grid->InplaceEditor() : nullptr;
    actEditorUndo->setEnabled(e && e->isUndoAvailable());
    const bool selected = e && !e->selectedText().isEmpty();
    actEditorCut->setEnabled(selected);
    actEditorCopy->setEnabled(selected);
    // Stays false when reading the clipboard raises, so paste is then greyed like with an empty
    // clipboard.
    bool hasText = false;
    try {
        hasText = !QApplication::clipboard()->text().isEmpty();
    } catch (...) {
    }
    actEditorPaste->setEnabled(hasText);
}

// Qt does not support exceptions leaving a slot, so the errors of a command end here as messages.
// The text of a standard exception is read in the local 8-bit encoding.
void TCustomGridForm::RunCommand(const std::function<void()> &Command)
{
    try {
        Command();
    } catch (const Exception &E) {
        ShowError(E.Message());
    } catch (const std::exception &E) {
        ShowError(QString::fromLocal8Bit(E.what()));
    }
}

void TCustomGridForm::RefreshCommandStates(const std::function<void()> &Prepare)
{
    // Tested before Prepare runs, so the preparation code can count on an existing menu and on a
    // visible window that is not marked closing or dead.
    if (!PopupMenu || !isVisible() || ViewState().Contains(vsCLOSING) || ViewState().Contains(vsDEADVIEW))
        return;
    RunCommand(Prepare);
}

QSize TCustomGridForm::MinTrackSize() const
{
    // A minimum column width of 120 gives 240 and so the floor of 300; a width of 180 gives 360.
    return QSize(std::max(2 * FMinColWidth, 300), 200);
}

void TCustomGridForm::UpdateMinTrackSize()
{
    setMinimumSize(MinTrackSize());
}

// Runs at each show. Buttons already treated carry NumGlyphs 2 and are passed over, so repeated
// calls change nothing for them.
void TCustomGridForm::showEvent(QShowEvent *Event)
{
    // Buttons that subclasses add after construction get their grey pictures here.
    AddDisabledGlyphs(this);
    TReflexForm::showEvent(Event);
}

// ---- operations ------------------------------------------------------------------------

TReflectorRows TCustomGridForm::RowReflectors()
{
    if (FOnGetReflexList)
        return FOnGetReflexList();
    TReflectorRows rows;
    rows.reserve(size_t(ReflexCount()));
    // No entry is left out, so position i of the result stays reflector i.
    for (int i = 0; i < ReflexCount(); ++i)
        rows.push_back(Reflectors(i));
    return rows;
}

void TCustomGridForm::SelectAll(QObject *)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return;
    // The corners are inclusive and leave out the fixed cells: with one fixed column and row in a
    // grid of 13 columns and 10 rows, the selection is 1, 1, 12, 9.
    grid->SetSelection({grid->FixedCols(), grid->FixedRows(), grid->ColCount() - 1, grid->RowCount() - 1});
}

void TCustomGridForm::CopySelection(QObject *)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return;
    CopyGridSelection(grid, RowReflectors());
}

void TCustomGridForm::Paste(QObject *)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return;
    const TReflectorRows rows = RowReflectors();
    // These start as "nothing stored". The paste fills them in, and as long as one keeps its
    // starting value announce stays silent.
    TReflector *first = nullptr;
    int maxCol = -1;
    int minCol = -1;
    // Captures by reference, so it sees the values the paste has set by the time of the call,
    // including those of a paste that stopped midway. Grid columns become period indexes here,
    // because ItemChanged is given periods.
    auto announce = [&] {
        if (first && minCol >= 0 && maxCol >= 0)
            ItemChanged(first, GetDateIndex(minCol), GetDateIndex(maxCol));
    };
    try {
        PasteToGridSelection(grid, rows, first, maxCol, minCol);
    } catch (...) {
        // Cells stored before the failure stay stored: announce them, so the
        // windows and totals follow, then let the error be shown. A failure of
        // the announcement itself must not hide the error that stopped the paste.
        try {
            announce();
        } catch (...) {
        }
        grid->viewport()->update();
        // Rethrows the error of the paste itself; RunCommand shows it when the command came from
        // the action.
        throw;
    }
    announce();
    grid->viewport()->update();
}

void TCustomGridForm::UpdatePasteAction(QAction *Action)
{
    if (!Action)
        return;
    // A disabled action also ignores its shortcut, so Ctrl+V cannot start this command in a
    // read-only window or in one that is not an input form.
    const bool enabled = IsInputForm() && !IsReadOnly();
    Action->setEnabled(enabled);
    Action->setVisible(enabled);
}

void TCustomGridForm::Reinit()
{
    // The column count is settled before InitView reaches InitGrids, the same order as in
    // DoUpdateView.
    InitColCount();
    InitView();
}

void TCustomGridForm::GetFirstColCaption(QString &S)
{
    S = QStringLiteral("Наименование показателя");
}

// The base only marks the list with its view kind and reports 0 rows; a subclass with charts adds
// its reflectors.
int TCustomGridForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    if (AList)
        AList->ParentViewType = ViewType();
    return 0;
}

// Page, column and selection are applied in this order, so an override of a later step can rely on
// the earlier ones. The result is the number of series in the list, whether or not a subclass
// applied them; a null list gives 0.
int TCustomGridForm::ApplyGraphList(TGraphList *AList)
{
    if (!AList)
        return 0;
    ApplyGraphPage(AList->Page);
    ApplyGraphColumn(AList->Column);
    ApplyGraphSelection(AList);
    return AList->Count();
}

bool TCustomGridForm::IsReadOnly()
{
    return StateSet({vsREADONLY});
}

void TCustomGridForm::SetReadOnly(bool Value)
{
    // The state is changed first, because UpdatePasteAction reads it back through IsReadOnly.
    SetViewState(vsREADONLY, Value);
    UpdatePasteAction(actPaste);
    InitFooter();
}

void TCustomGridForm::ExportReflector(TExportMaster *AMaster, TReflector *AObject)
{
    if (!AObject)
        return;
    // A missing master and an AddExport that returns null both end in the assertion, whereas a
    // null reflector has already returned without adding a row.
    TExportReflector *er = AMaster ? AMaster->AddExport() : nullptr;
    KVOR_ASSERT(er, "Ошибка создания экспортного рефлектора");
    er->SetHasData(true);
    er->SetFamilyNo(AObject->GetFamilyNo());
    er->SetGroupNo(AObject->GetGroupNo());
    er->SetIdentNo(AObject->GetIdentNo());
    er->SetLevel(AObject->Level());
    // Called last, so ExportRow receives an export reflector whose identity and level are already
    // set.
    ExportRow(AObject, er);
}

int TCustomGridForm::GetDateIndex(int ACol)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return -1;
    // The floor of 1 prevents a division by zero. With one fixed column, HeaderPeriod 3, start
    // index 12 and step 2, columns 1 to 3 give 12 and columns 4 to 6 give 14. ACol must be a data
    // column.
    const int period = std::max(1, grid->HeaderPeriod());
    return LookUpStartIndex() + ((ACol - grid->FixedCols()) / period) * LookUpStep();
}

int TCustomGridForm::GetHeaderDateIndex(int ACol)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return -1;
    // No division here, since a header cell stands for a whole period: with one fixed column,
    // start index 12 and step 2, header column 3 gives 16.
    return LookUpStartIndex() + (ACol - grid->FixedCols()) * LookUpStep();
}

void TCustomGridForm::InitView()
{
    // The base window's update notification: selections are dropped unless
    // the window is closing, then its OnUpdate event runs.
    if (OnUpdate) {
        if (!StateSet({vsCLOSING}))
            DropSelections();
        OnUpdate(this);
    }
    // Must come before UpdateMinTrackSize, which derives the smallest window width from
    // FMinColWidth.
    CalcMinColWidth();
    InitGrids();
    InitFooter();
    UpdateMinTrackSize();
    UpdatePasteAction(actPaste);
}

// The lighter rebuild: it sets the column count and the grids again, but does not itself drop
// selections, run OnUpdate or measure the minimum column width.
void TCustomGridForm::DoUpdateView()
{
    InitColCount();
    InitGrids();
    InitFooter();
    UpdateMinTrackSize();
    UpdatePasteAction(actPaste);
}

void TCustomGridForm::FillExportParams(TExportInfoStruct &Info)
{
    TReflexForm::FillExportParams(Info);
    Info.EIFirstFixedName = LimitExportText(FirstColCaption(), 80);
}

void TCustomGridForm::SetNameWidthLimits(int ALimit)
{
    // One batch over the rows: its change event lets the grid follow the row list.
    RunInUpdate([&] {
        for (int i = 0; i < ReflexCount(); ++i)
            if (TReflector *r = Reflectors(i))
                r->SetNameWidthLimit(ALimit);
    });
}

void TCustomGridForm::ExportReflectors(TExportMaster *AMaster, const std::vector<TReflector *> &AList)
{
    for (TReflector *r : AList)
        ExportReflector(AMaster, r);
}

bool TCustomGridForm::HandleMessage(TMessage &M)
{
    // A caption update rebuilds the window and still goes on to the base, while a chart list
    // request is answered here completely. LParam then holds a pointer whose type depends on
    // WParam: with 1 it is a TGraphList to apply, otherwise a TGraphicReflexList to fill. The
    // sender must pair them correctly, as the cast checks nothing.
    switch (M.Msg) {
    case VmUpdateCaption:
        Reinit();
        return TReflexForm::HandleMessage(M);
    case VmFillGraphicList:
        if (M.WParam == 1)
            M.Result = ApplyGraphList(reinterpret_cast<TGraphList *>(M.LParam));
        else
            M.Result = GetGraphicReflectors(reinterpret_cast<TGraphicReflexList *>(M.LParam));
        return true;
    default:
        return TReflexForm::HandleMessage(M);
    }
}

// ---- disabled pictures -------------------------------------------------------------------

QImage MakeDisabledGlyph(const QImage &AGlyph)
{
    // In this format each pixel is one QRgb with alpha not multiplied into the colours, which the
    // loop below relies on.
    QImage grey = AGlyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // Black gives 40 and is raised to 155, the colour 120, 150, 180 gives 190, and white
            // gives 295 and is lowered to 225. The narrow range makes the picture look pale.
            const int level = std::clamp((qRed(p) + qGreen(p) + qBlue(p)) / 3 + 40, 155, 225);
            line[x] = qRgba(level, level, level, qAlpha(p));
        }
    }
    return grey;
}

void AddDisabledGlyphs(QWidget *AForm)
{
    if (!AForm)
        return;
    const auto buttons = AForm->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->icon().isNull() || button->property("NumGlyphs").toInt() >= 2)
            continue;
        // The navigators draw their own buttons.
        bool inNavigator = false;
        // Climbs through all parents below AForm, because a button may sit several panels deep
        // inside a navigator.
        for (QWidget *p = button->parentWidget(); p && p != AForm && !inNavigator; p = p->parentWidget())
            inNavigator = qobject_cast<TQivNavigatorBase *>(p) != nullptr;
        if (inNavigator)
            continue;
        // The new icon is built from this one picture, so the button's icon size should be set
        // before this runs.
        const QPixmap own = button->icon().pixmap(button->iconSize());
        if (own.isNull())
            continue;
        QIcon icon;
        icon.addPixmap(own, QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(MakeDisabledGlyph(own.toImage())), QIcon::Disabled);
        button->setIcon(icon);
        // The mark that makes later calls skip this button.
        button->setProperty("NumGlyphs", 2);
    }
}

// ---- sizes -----------------------------------------------------------------------------------

int TCustomGridForm::MissingOpeningWidth()
{
    TQivDrawGrid *grItems = GetActiveGrid();
    if (!grItems)
        return TPrimaryForm::MissingOpeningWidth();
    // The fixed columns stay in view; the first period follows them.
    const int fixed = grItems->FixedCols();
    // With one fixed column, HeaderPeriod 3 and 13 columns this gives 4, so columns 0 to 3 are
    // measured. When no data column exists, last does not exceed fixed and nothing is missing.
    const int last = std::min(grItems->ColCount(), fixed + std::max(1, grItems->HeaderPeriod()));
    if (last <= fixed)
        return 0;
    int needed = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    for (int c = 0; c < last; ++c)
        needed += grItems->ColWidths(c) + grItems->GridLineWidth();
    // If 420 pixels are needed and the viewport has 400, 20 are missing; a wider viewport gives 0,
    // never a negative width.
    return std::max(0, needed - grItems->viewport()->width());
}

QSize TCustomGridForm::ArrangedSize()
{
    TQivDrawGrid *grItems = GetActiveGrid();
    if (!grItems)
        return TPrimaryForm::ArrangedSize();
    // The header band, the fixed rows and two data rows; the fixed columns
    // and two data columns; each with its line, and room for both scroll bars.
    const int line = grItems->GridLineWidth();
    int width = grItems->ShowIndicator() ? grItems->IndicatorWidth() + line : 0;
    // The limit by ColCount keeps the loop within a grid that has fewer than two data columns; the
    // rows below are limited in the same way.
    const int lastCol = std::min(grItems->ColCount(), grItems->FixedCols() + 2);
    for (int c = 0; c < lastCol; ++c)
        width += grItems->ColWidths(c) + line;
    int height = grItems->HeaderHeight() + line;
    const int lastRow = std::min(grItems->RowCount(), grItems->FixedRows() + 2);
    for (int r = 0; r < lastRow; ++r)
        height += grItems->RowHeights(r) + line;
    // Footer rows are counted at the default row height, on top of the rows measured above.
    height += grItems->FooterRowCount() * (grItems->DefaultRowHeight() + line);
    const int bar = grItems->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grItems);
    // The space the window takes around the grid's viewport, which turns the grid measurements
    // into a window size.
    const QSize frame = size() - grItems->viewport()->size();
    // The larger value wins in each direction: 300 for the columns, 17 for the bar and 20 for the
    // frame make 337, but a base width of 400 stays 400.
    return TPrimaryForm::ArrangedSize().expandedTo(QSize(width + bar, height + bar) + frame);
}
