#pragma once
// The document export settings of the current window: paper orientation,
// page margins and gutter, how many periods go on one page, and which
// sub-columns of a period are exported. One non-modal instance follows the
// current variant and window while the program runs and is hidden, never
// closed.
//
// Margins and gutter are program-wide (the export settings object, and
// [Word Margins] of Settings.ini on OK); orientation, columns per page and the
// hidden sub-columns belong to the window and are stored with its document
// parameters. The window is read through $B0F9 and told its hidden
// sub-columns through $B0FD.

#include "core/CmdTargets.h"
#include "core/Currency.h"
#include "core/ExportInfos.h"

#include <QDialog>
#include <QPointer>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TPrimaryForm;
struct TProjectManagerServices;
class TViewLink;

inline constexpr int kTuneWordExportHelpContext = 10353;

class TTuneWordExportDlg : public QDialog, public TCmdTarget
{
    Q_OBJECT
public:
    explicit TTuneWordExportDlg(QWidget *parent = nullptr);
    ~TTuneWordExportDlg() override;
    const char *ClassName() const override { return "TTuneWordExportDlg"; }

    // ---- properties ----
    TViewLink *ViewManager() const { return FViewMan; }
    // A new manager clears the current view and re-reads the variant.
    void SetViewManager(TViewLink *Value);
    TPrimaryForm *CurrentView() const { return FCurrentView; }
    void SetCurrentView(TPrimaryForm *Value);
    bool Landscape() const { return FLandscape; }
    void SetLandscape(bool Value);
    int PeriodsPerPage() const { return FPeriodsPerPage; }
    void SetPeriodsPerPage(int Value);
    // The spin values in centimetres times 10000, rounded.
    Currency TopValue() const;
    Currency BottomValue() const;
    Currency LeftValue() const;
    Currency RightValue() const;
    Currency GutterValue() const;
    // Margins edited since they were last stored.
    bool Dirty() const { return FDirty; }
    // Window settings edited since the window was last read.
    bool ViewDirty() const { return FViewDirty; }
    quint32 SubInvisibleIn() const { return FSubInvisibleIn; }
    quint32 SubInvisibleOut() const { return FSubInvisibleOut; }

    // ---- operations ----
    // Re-reads the current view (only the view changed, or after Apply).
    void UpdateCurrentView();
    // Re-reads the variant's names and its current view.
    void UpdateCurrentViewManager();
    // Shows the dialog over the other windows.
    void ShowDialog();
    // Takes the window settings into the current view and the margins into
    // the program's settings.
    void Apply();
    // Columns per page the window gets for the chosen periods per page, and
    // the periods per page a number of columns gives.
    int ComputeColumnsPerPage() const;
    int PeriodsFromColumns(int Columns) const;
    // Sub-columns chosen for the export.
    int CheckedSubColCount() const;

    // ---- the form ----
    QLabel *laEntName = nullptr;
    QLabel *laPrjName = nullptr;
    QLabel *laViewName = nullptr;
    QTabWidget *pcMain = nullptr;
    // "Размер бумаги"
    QWidget *tsPaper = nullptr;
    QLabel *paPaperSize = nullptr;
    QLabel *paPaperWidth = nullptr;
    QLabel *paPaperHeight = nullptr;
    QGroupBox *gbOrientation = nullptr;
    QWidget *pbOrientation = nullptr;
    QRadioButton *rbPortrait = nullptr;
    QRadioButton *rbLandscape = nullptr;
    QWidget *pbSheet = nullptr;
    // "Поля"
    QWidget *tsMargins = nullptr;
    QDoubleSpinBox *spinTop = nullptr;
    QDoubleSpinBox *spinBottom = nullptr;
    QDoubleSpinBox *spinLeft = nullptr;
    QDoubleSpinBox *spinRight = nullptr;
    QDoubleSpinBox *spinGutter = nullptr;
    QWidget *pbMargins = nullptr;
    // "Макет"
    QWidget *tsLayout = nullptr;
    QLabel *paRange = nullptr;
    QLabel *paColsPerPeriod = nullptr;
    QSpinBox *edPeriodsPerPage = nullptr;
    QWidget *paSubColumns = nullptr;
    QLabel *laSubColumns = nullptr;
    QListWidget *lbSubColNames = nullptr;

    QPushButton *buOK = nullptr;
    QPushButton *buApply = nullptr;
    QPushButton *buClose = nullptr;
    QPushButton *buHelp = nullptr;

protected:
    bool HandleMessage(TMessage &M) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void BuildForm();
    QWidget *BuildPaperPage();
    QWidget *BuildMarginsPage();
    QWidget *BuildLayoutPage();

    void ReadViewExportInfo();
    void ShowViewCaptions();
    void ShowPageSize();
    void SetSubColsSelection(bool Value);
    void SetColsToRows(int Value);
    void FillSubColNames();
    void SetSubInvisible(quint32 Mask);
    void UpdateSubColumnEnabling();
    void SubColumnChanged(QListWidgetItem *Item);
    void ToggleSubColumn(QListWidgetItem *Item);
    void CopyMarginsToSpins();
    void MarginChanged();
    void OrientationClicked(bool Landscape);
    bool CanApply() const;
    void UpdateButtons();
    void OkClick();

    TViewLink *FViewMan = nullptr;
    QPointer<TPrimaryForm> FCurrentView;
    bool FLandscape = false;
    int FPeriodsPerPage = 1;
    int FRange = 0;
    int FColsPerPeriod = 1;
    int FFixedCols = 0;
    int FPreCols = 0;
    int FColsToRows = 0;
    bool FDirty = false;
    bool FViewDirty = false;
    bool FSubColsSelection = false;
    quint32 FSubInvisibleIn = 0;
    quint32 FSubInvisibleOut = 0;
    int FGridNo = 0;
    bool m_bUpdating = false;
    TExportInfoStruct FInfo;
};

// The one dialog of the program, made on first use over the main window.
TTuneWordExportDlg *TuneWordExportDialog();
// Frees it (the program's end and tests).
void FreeTuneWordExportDialog();
// Points the project manager's document export hooks at the dialog.
void InstallTuneWordExportDialog(TProjectManagerServices &Services);
