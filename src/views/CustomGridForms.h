#pragma once
// The common base of every data window that shows its rows in the program's
// own grid control. Each grid row is one reflector; the data columns are the
// periods of the window's look-up window, each split into HeaderPeriod
// sub-columns. The base fixes the order of (re)initialisation as virtual
// steps its subclasses fill (column count, minimum column width, grids,
// footer), the edit commands over whole selections (select all, copy, paste
// through the clipboard exchange) and of the grids' in-place editor, the
// period index of a grid column, read-only state, the name column caption,
// chart list exchange and the export of rows into export reflectors.
//
// Subclasses: the single-grid window (PrimaryGridForms.h) and the
// multi-page window. The base is never registered as a view kind.

#include "core/ExportReflectors.h"
#include "views/Reflectors.h"
#include "views/GridClipboards.h"
#include "views/QivDrawGrid.h"
#include "views/ReflexForms.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class TGraphicReflexList;

// A chart selection handed back to a grid window ($B0EB with WParam 1): the
// page and the column the chart shows and the series it holds, each naming
// its item and the row index it was taken from.
struct TGraphListItem {
    qint16 FamilyNo = 0;
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    int SelectionIndex = 0;
};

class TGraphList
{
public:
    int Page = 0;
    int Column = 0;
    std::vector<TGraphListItem> Items;
    int Count() const { return int(Items.size()); }
};

// The rows that copy and paste work on, when a window has more than its own
// reflector list to offer (the active page of a multi-page window).
using TOnGetReflexList = std::function<TReflectorRows()>;

class TCustomGridForm : public TReflexForm
{
    Q_OBJECT

public:
    TCustomGridForm(TViewLink *AViewLink, quint16 AViewType,
                    const QString &DesignCaption = QStringLiteral("Базовая форма для окон с гридиной"));
    ~TCustomGridForm() override;
    const char *ClassName() const override { return "TCustomGridForm"; }

    // ---- components ----
    // "Edit": select all, copy and paste over whole grid selections.
    QAction *actSelectAll = nullptr;
    QAction *actCopySelection = nullptr;
    QAction *actPaste = nullptr;
    // "InplaceEditor": the commands of the active grid's in-place editor.
    QAction *actEditorUndo = nullptr;
    QAction *actEditorCut = nullptr;
    QAction *actEditorCopy = nullptr;
    QAction *actEditorPaste = nullptr;
    QAction *actEditorSelectAll = nullptr;
    // The window's menu (copy, paste, select all) and the editor's menu.
    QMenu *PopupMenu = nullptr;
    QMenu *EditorPopupMenu = nullptr;
    // Whether a right click opens the window's menu (input windows open it
    // with Alt+F10 only).
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }

    // ---- state ----
    bool HasLimit() const { return FLimit > 0; }
    int MinColWidth() const { return FMinColWidth; }
    int MinFirstColWidth() const { return FMinFirstColWidth; }
    int Limit() const { return FLimit; }
    void SetLimit(int Value) { FLimit = Value; }
    const QString &TestString() const { return FTestString; }
    void SetTestString(const QString &Value) { FTestString = Value; }
    // The smallest size the user can give the window: twice the minimum data
    // column width but at least 300 pixels wide, 200 pixels high.
    QSize MinTrackSize() const;

    // ---- operations introduced, in the class's own order ----
    virtual void SelectAll(QObject *Sender);
    virtual void CopySelection(QObject *Sender);
    // Announces what was stored (also when a reflector raised midway, then
    // the error goes on to the caller) and repaints the grid.
    virtual void Paste(QObject *Sender);
    virtual void UpdatePasteAction(QAction *Action);
    virtual void CalcMinColWidth() {}
    virtual void InitColCount() {}
    virtual void InitGrids() {}
    virtual void Reinit();
    // Runs at the end of every re-initialisation, after the current period
    // changes and after SetReadOnly; windows update their buttons and footers.
    virtual void InitFooter() {}
    virtual bool HasYearTotals() { return false; }
    virtual bool HasGrandTotal() { return false; }
    virtual bool IsYearTotalColumn(int) { return false; }
    virtual bool IsGrandTotalColumn(int) { return false; }
    virtual bool HasTwoLineHeader() { return false; }
    virtual void GetFirstColCaption(QString &S);
    virtual TKvorItem *GetItems(int) { return nullptr; }
    virtual TQivDrawGrid *GetActiveGrid() { return nullptr; }
    // Measured on the active grid (the page shown): the width the window
    // lacks for its names and first period, and the least size that shows
    // its names and two columns of figures.
    int MissingOpeningWidth() override;
    QSize ArrangedSize() override;
    virtual int GetGraphicReflectors(TGraphicReflexList *AList);
    virtual int GetGraphicColumn(TReflector *, int, bool) { return 0; }
    virtual int ApplyGraphList(TGraphList *AList);
    virtual void ApplyGraphPage(int) {}
    virtual void ApplyGraphColumn(int) {}
    virtual void ApplyGraphSelection(TGraphList *) {}
    virtual bool IsReadOnly();
    virtual void SetReadOnly(bool Value);
    virtual void ExportReflector(TExportMaster *AMaster, TReflector *AObject);
    // The period index of a data column of the active grid; -1 without one.
    virtual int GetDateIndex(int ACol);
    virtual void InitView();

    // ---- dynamic operations answered here ----
    void DoUpdateView() override;
    void FillExportParams(TExportInfoStruct &Info) override;

    // ---- further operations ----
    QString FirstColCaption()
    {
        QString s;
        GetFirstColCaption(s);
        return s;
    }
    // The period index of header column ACol (one header cell per period).
    int GetHeaderDateIndex(int ACol);
    // Sets the name width limit of every reflector of the window.
    void SetNameWidthLimits(int ALimit);
    void ExportReflectors(TExportMaster *AMaster, const std::vector<TReflector *> &AList);
    // The rows copy and paste work on: the reflector-list event's when it is
    // assigned, else the window's own reflectors.
    TReflectorRows RowReflectors();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void showEvent(QShowEvent *Event) override;
    // Applies MinTrackSize to the window.
    void UpdateMinTrackSize();
    // Runs a command of the user: an error is shown, never passed to Qt.
    void RunCommand(const std::function<void()> &Command);
    // Sets the states of the window's commands again by Prepare (the
    // preparation of its menu) while the window is shown and alive: a
    // shortcut then acts by the row under the cursor, never by the states
    // left from the row the menu was last opened on.
    void RefreshCommandStates(const std::function<void()> &Prepare);
    // Refreshes the enabled state of the editor commands.
    void UpdateEditorActions();

    QString FTestString;
    int FMinColWidth = 0;
    int FMinFirstColWidth = 0;
    int FLimit = -1;
    bool FAutoPopup = true;
    TOnGetReflexList FOnGetReflexList;

private:
    void CreateActions();
};

// Speed buttons (tool buttons) of AForm with one picture get a second,
// grey one that the platform shows while the button is disabled; buttons
// that already have two are left alone.
void AddDisabledGlyphs(QWidget *AForm);
// The grey copy of a picture: each pixel gets the level (R + G + B) div 3 + 40,
// kept within 155..225, in all three channels (alpha is kept).
QImage MakeDisabledGlyph(const QImage &AGlyph);
