#pragma once
// The program's own grid control: a rectangular array of cells with fixed rows
// and columns, a header band whose columns span groups of HeaderPeriod data
// columns, a footer band pinned to the bottom of the client area, an indicator
// column with the current row and row marks, an in-place editor and owner
// drawing. Geometry lives in QivGridLayout; this class holds the state, paints
// and answers the user.

#include "views/QivGridLayout.h"
#include "views/QivGridSizes.h"
#include "views/QivGridTypes.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

class QKeyEvent;

class TQivInplaceEdit;
struct TQivPaintZone;

class TQivCustomGrid : public QAbstractScrollArea
{
    Q_OBJECT
    friend class TQivInplaceEdit;

public:
    explicit TQivCustomGrid(QWidget *AOwner = nullptr);
    ~TQivCustomGrid() override;

    // Repaint lock.
    void BeginUpdate();
    void EndUpdate();
    int UpdateLockCount() const { return FUpdateLockCount; }

    int CalcHeaderCol(int ACol) const;
    int NumInHeader(int ACol) const;
    void FindFirstAvailable();
    QRect CellRect(int ACol, int ARow) const;
    TQivGridDrawState MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    void InvalidateCell(int ACol, int ARow);
    void InvalidateRow(int ARow);

    // Geometry inputs and the layout for the current client size.
    TQivGridMetrics Metrics() const;
    TQivGridLayout Layout() const { return CalcGridLayout(Metrics()); }

    // Paints the client area (or the part in ARegion) onto any device.
    void PaintGrid(QPainter &APainter, const QRegion &ARegion);
    // The painter of the paint in progress, for OnDrawCell handlers.
    QPainter *Canvas() const { return FCanvas; }

    // Draws the plus or minus box of an expandable row at APos.
    void DrawExpandButton(QPainter &APainter, QPoint APos, bool AExpanded);

    // A scroll-bar request, as the bars raise it (public for owners and tests).
    void ScrollBarRequest(Qt::Orientation ABar, TQivScrollCode ACode, int APos = 0);

    // Ends the edit of a cell whose text the user changed as Enter would, so
    // that the figure is stored before its window closes or a command acts on
    // the variant; an unchanged editor stays as it is. Answers whether an
    // edit was ended.
    bool CommitTypedCell();
    // The window that owns the grid is being destroyed: its handlers must no
    // longer be called when the focus leaves the grid.
    void OwnerDestroying() { FOwnerDestroying = true; }

    // --- properties --------------------------------------------------------
    int ColCount() const { return FColCount; }
    void SetColCount(int AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int AValue);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int AValue);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int AValue);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int AValue);
    int Margins() const { return FMargins; }
    void SetMargins(int AValue);
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int AValue);
    int HeaderPeriod() const { return FHeaderPeriod; }
    void SetHeaderPeriod(int AValue);
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int AValue);
    bool ShowIndicator() const { return FShowIndicator; }
    void SetShowIndicator(bool AValue);
    int IndicatorWidth() const { return FIndicatorWidth; }
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int AValue);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &AValue);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor &AValue);
    QColor MarkColor() const { return FMarkColor; }
    void SetMarkColor(const QColor &AValue);
    TQivGridOptions Options() const { return FOptions; }
    void SetOptions(TQivGridOptions AValue);
    TQivBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TQivBorderStyle AValue);
    TQivScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TQivScrollStyle AValue);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool AValue);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);
    bool FixedCanBeSelected() const { return FFixedCanBeSelected; }
    void SetFixedCanBeSelected(bool AValue) { FFixedCanBeSelected = AValue; }
    bool FooterCanBeSelected() const { return FFooterCanBeSelected; }
    void SetFooterCanBeSelected(bool AValue) { FFooterCanBeSelected = AValue; }
    bool SaveCellExtents() const { return FSaveCellExtents; }
    void SetSaveCellExtents(bool AValue) { FSaveCellExtents = AValue; }
    QMenu *EditorMenu() const { return FEditorMenu; }
    void SetEditorMenu(QMenu *AValue) { FEditorMenu = AValue; }

    int Col() const { return FCurrent.X; }
    void SetCol(int AValue);
    int Row() const { return FCurrent.Y; }
    void SetRow(int AValue);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int AValue);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int AValue);
    TGridCoord Anchor() const { return FAnchor; }
    TGridRect Selection() const;
    void SetSelection(const TGridRect &AValue);
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool AValue);
    int GridWidth() const { return Layout().GridBoundaryX; }
    int GridHeight() const { return Layout().GridBoundaryY; }
    int VisibleColCount() const;
    int VisibleRowCount() const;
    TQivInplaceEdit *InplaceEditor() const { return FInplaceEdit; }
    TQivGridState GridState() const { return FGridState; }
    int ColOffset() const { return FColOffset; }

    int ColWidths(int i) const { return FColWidths.Value(i, FDefaultColWidth); }
    void SetColWidths(int i, int AValue);
    int RowHeights(int i) const { return FRowHeights.Value(i, FDefaultRowHeight); }
    void SetRowHeights(int i, int AValue);
    bool TabStops(int i) const { return FTabStops.Value(i, 1) != 0; }
    void SetTabStops(int i, bool AValue);
    bool SelectedRows(int i) const;
    void SetSelectedRows(int i, bool AValue);
    bool SelectedFooters(int i) const;
    void SetSelectedFooters(int i, bool AValue);
    int HeaderColWidths(int h) const;
    void SetHeaderColWidths(int h, int AValue);
    int FooterRowHeights(int) const { return FDefaultRowHeight; }
    bool HasColWidths() const { return FColWidths.Exists(); }
    bool HasRowHeights() const { return FRowHeights.Exists(); }
    int SelectedSize() const { return FSelectedSize; }
    int SelectedFootersSize() const { return FSelectedFootersSize; }

    // Whether the grid (or its editor) holds the focus of its window.
    bool IsActiveControl() const;
    // Opens (or closes) the sub-rows of the current row as its tree button
    // does; false when the row has no tree button.
    bool SetCurrentRowExpanded(bool AExpanded);

    // The pixel height of the font that the default row height is made of.
    static int AbsoluteFontHeight(const QFont &AFont, const QPaintDevice *ADevice);

    // --- events raised by the grid itself ------------------------------------
    TQivSelectionChangedEvent OnSelectionChanged;
    TQivRowMarkEvent OnRowCanBeMarked;
    TQivRowMarkEvent OnRowMarkChange;
    TQivRowMarkChangedEvent OnRowMarkChanged;
    TQivRowMarkEvent OnFooterCanBeMarked;
    TQivRowMarkEvent OnFooterMarkChange;
    TQivRowMarkChangedEvent OnFooterMarkChanged;
    TGetBooleanRowPropertyEvent OnCanExpanded;
    TGetBooleanRowPropertyEvent OnGetExpandedState;
    TGetIntegerRowPropertyEvent OnGetRowLevel;
    TOnChangeStateEvent OnChangeState;
    // Platform events.
    TQivNotifyEvent OnClick;
    TQivNotifyEvent OnDblClick;
    TQivKeyEvent OnKeyDown;
    TQivKeyPressEvent OnKeyPress;
    TQivMouseEvent OnMouseDown;
    TQivMouseEvent OnMouseUp;

signals:
    // The current cell moved, raised after OnSelectionChanged: for a listener
    // that the window's own handler, which a window may replace, must not drop.
    void CurrentCellChanged(int ACol, int ARow);
    // The user gave a column a new width with the mouse.
    void ColumnSizedByUser(int ACol);

protected:
    // Virtual operations of the grid.
    virtual TQivInplaceEdit *CreateInplaceEditor();
    virtual bool CanShowInplaceEditor();
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect, TQivGridDrawState AState);
    virtual bool SelectCell(int ACol, int ARow);
    virtual bool EditCell(int ACol, int ARow);
    // Overridable notifications.
    virtual void AdjustCellCount(int AIndex, int AAmount, bool ARows);
    virtual bool CanEditAcceptChar(QChar ACh);
    virtual bool AcceptsGridKey(int AKey, Qt::KeyboardModifiers AShift);
    virtual bool CanEditModify();
    virtual QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &AValue);
    virtual void EditFinished(int ACol, int ARow, const QString &AValue, bool AOk);
    virtual QString GetEditMask(int ACol, int ARow);
    virtual int GetEditMaxLength();
    virtual void ColumnMoved(int AFrom, int ATo);
    virtual void RowMoved(int AFrom, int ATo);
    virtual void CountsChanged(int AOldColCount, int AOldRowCount);
    virtual void TopLeftChanged();
    virtual void AutoScrollStep(TQivScrollDirections ADirections);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void HeaderPeriodChanged();
    virtual void HeaderHeightChanged();
    virtual void FooterRowCountChanged();

    // Editing.
    void ShowInplaceEditor();
    void ShowInplaceEditorChar(QChar ACh);
    void HideInplaceEditor();
    void CloseInplaceEdit();
    void DeleteInplaceEditor();
    void UpdateInplaceEdit();
    void CommitEditText();

    // Keyboard as the platform splits it: a key, then the character it types.
    // Each answers whether the grid used it (a handler that consumes it counts).
    bool KeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    bool KeyPress(QChar &AKey);
    void Click();
    void DblClick();

    // The current cell, the anchor and the top-left cell.
    void MoveCurrentCell(int ACol, int ARow, bool AMoveAnchor);
    void FocusCell(int ACol, int ARow, bool AMoveAnchor);
    void MoveAnchorCell(int ACol, int ARow);
    void ScrollIntoView(int ACol, int ARow);
    void MoveTopLeft(int ALeft, int ATop);
    void UpdateScrollRange();
    void UpdateScrollPos();
    void ResetPositions();
    void InvalidateGrid();
    void InvalidateBlock(const TGridRect &ABlock);
    void InvalidateIndicator();
    void InvalidateHeaderGroup(int ACol, int ARow);

    // Qt plumbing.
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ChangeCounts(int ANewColCount, int ANewRowCount);
    void ApplyCounts(int AOldColCount, int AOldRowCount);
    void AllocMarks();
    void FreeMarks();
    bool SetMark(std::vector<std::uint8_t> &AMarks, int &ASize, int ACount, int i, bool AValue, bool AFooter);
    void ColWidthSet(int i, int AValue);
    void FontChanged();
    void FocusLeft(QWidget *ANewFocus, Qt::FocusReason AReason);
    void PrepareBitmaps();
    void BarAction(Qt::Orientation ABar, int AAction);
    void ScrollSingleColumn(TQivScrollCode ACode, int APos);
    void DrawZoneLines(QPainter &p, const TQivGridMetrics &m, const TQivPaintZone &z, bool colOn, bool rowOn,
                       const QColor &onColor, const QColor &offColor);
    void DrawZoneCells(QPainter &p, const QRegion &region, const TQivGridMetrics &m, const TQivPaintZone &z,
                       const QColor &baseColor, TQivGridDrawState included, bool topEdge, const TGridRect &sel,
                       bool active);
    void DrawIndicatorBitmap(QPainter &p, const QRect &rect, int row, bool footer);
    void DrawMarks(QPainter &p);
    QRect MarkRect() const;
    void InvalidateSelectionChange(const TGridRect &AOld, const TGridRect &ANew);
    void EndEditing(bool AOk);
    // Leaving a cell whose text the user changed ends its edit as accepted, as
    // Enter would: the typed figure is never dropped silently. An unchanged
    // editor only closes. Answers whether the edit was ended. A grid that is
    // no longer shown (its window being destroyed) ends nothing: its window
    // committed the edit when it was asked to close.
    bool LeaveTypedCell();
    // Tab in the editor of a grid without goTabs: the edit ends as accepted
    // and the focus goes on to the next (or previous) control of the window.
    bool TabOutOfEditor(bool ANext);
    void LoadInplaceEditor();
    void UpdateMark(int ANewPos);
    void MoveMark(int ANewPos);
    void EndSizing();
    void EndMoving();
    bool ExpandButtonHit(int X, int ACol, int ARow, TQivGridDrawState AZone) const;
    // The grid's own part of a double click at a client point: a row mark,
    // the owner's double-click handler, or the editor on a data cell.
    void DoubleClickAt(const QPoint &pos);

protected:
    // Fields, named as the grid's documentation names them.
    bool FShowIndicator = false;
    int FMargins = 4;
    int FHeaderHeight = 24;
    int FHeaderPeriod = 1;
    bool FHeaderSizing = false;
    int FIndicatorWidth = 15;
    TGridCoord FAnchor{1, 1};
    TQivBorderStyle FBorderStyle = bsSingle;
    bool FCanEditModify = true;
    int FColCount = 5;
    TQivSizesList FColWidths;
    TQivSizesList FTabStops;
    TGridCoord FCurrent{1, 1};
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 0;
    int FFixedCols = 1;
    int FFixedRows = 1;
    QColor FFixedColor;
    QColor FMarkColor{255, 0, 0};
    int FFooterRowCount = 2;
    int FGridLineWidth = 1;
    TQivGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goPartSizeSync};
    int FRowCount = 5;
    TQivSizesList FRowHeights;
    std::vector<std::uint8_t> FSelectedRows;
    std::vector<std::uint8_t> FSelectedFooters;
    int FSelectedSize = 0;
    int FSelectedFootersSize = 0;
    bool FFixedCanBeSelected = false;
    bool FFooterCanBeSelected = false;
    TQivGridState FGridState = gsNormal;
    bool FSaveCellExtents = true;
    TQivScrollStyle FScrollBars = ssBoth;
    TGridCoord FTopLeft{1, 1};
    int FSizingIndex = 0;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = 0;
    int FMovePos = 0;
    TQivInplaceEdit *FInplaceEdit = nullptr;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    bool FDefaultDrawing = true;
    bool FEditorMode = false;
    QPointer<QMenu> FEditorMenu;
    int FColOffset = 0;
    int FUpdateLockCount = 0;
    bool FUpdateRePaintPending = false;
    QColor FColor;
    bool FCtl3D = true;

private:
    QPainter *FCanvas = nullptr;
    QBasicTimer FScrollTimer; // timer 1: automatic scrolling while selecting
    QPoint FLastMousePos;
    bool FFocusFromEditor = false;
    bool FOwnerDestroying = false;
    bool FInScrollRange = false;
    QColor FPreparedMarkColor;
    std::array<QImage, 5> FPrepared; // the shared pictures, recoloured for MarkColor
};

// The character a key event types as the grid and its editor see it: Enter,
// Escape, Tab and Backspace as control codes, Ctrl+C, Ctrl+V and Ctrl+X as
// theirs, a null character for keys that type nothing.
QChar QivKeyChar(const QKeyEvent *e);

// Ends, as Enter would, every edit the user typed into a grid inside Root
// (CommitTypedCell); the number of edits ended.
int CommitTypedCells(QWidget *Root);
