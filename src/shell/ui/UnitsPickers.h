#pragma once
// The units picker: the groups of units as a tree with one radio row per
// unit, a search by title, code or short title with a history per kind that
// Settings.ini keeps between runs, and the choice of one unit (or of "no
// unit"). Browsing only shows the same tree without a choice.

#include "shell/UnitsGuideDrvs.h"
#include "shell/UnitsSearchSettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomUnitInfo;
class TUnitsDictionary;

inline constexpr int kUnitsPickerHelpContext = 10282;

class TfmOKEI : public QDialog, public IUnitsPicker
{
    Q_OBJECT
public:
    // Reads the search settings of Settings.ini.
    explicit TfmOKEI(const TUnitsDictionary &dictionary, QWidget *parent = nullptr);
    // Writes the search settings back.
    ~TfmOKEI() override;

    void SetOnlyLookup(bool value) override;
    bool OnlyLookup() const { return FOnlyLookup; }
    bool Execute(TUnitDef *aUnitDef, qint32 allowedChangingUnit) override;
    // Fills the record from the unit with its Code (>= 1), else its Ident
    // (>= 1); false when there is no such unit.
    bool GetUnitInfo(TUnitDef &aUnitDef) const;

    // Execute is these two steps around the modal loop: filling the tree and
    // the search box, then taking the choice and keeping the search history.
    void PrepareExecute(const TUnitDef *aUnitDef, qint32 allowedChangingUnit);
    bool FinishExecute(bool accepted, TUnitDef *aUnitDef);

    TSearchType SearchType() const { return FSearch.SearchType; }
    void SetSearchType(TSearchType type);
    // Searches the text of the search box (the search button's action).
    void Search();
    // The unit or group of a row, null for none.
    const TCustomUnitInfo *UnitOf(const QTreeWidgetItem *item) const;

    QComboBox *cbSearchType = nullptr;
    QLabel *lbSearch = nullptr;
    QComboBox *cbSearch = nullptr;
    QToolButton *sbSearch = nullptr;
    QTreeWidget *vtUnits = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

private:
    void FillTree(const TUnitDef *aUnitDef, qint32 allowedChangingUnit);
    QTreeWidgetItem *AddRow(QTreeWidgetItem *parent, const TCustomUnitInfo &unit, bool radio);
    bool IsRadio(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *ChosenRow() const;
    bool RowMatches(const QTreeWidgetItem *item, const QString &text, qint32 code) const;
    void LoadHistoryIntoBox();
    void StoreBoxIntoHistory();
    void UpdateSearchButton();
    void OnItemChanged(QTreeWidgetItem *item, int column);
    void OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    const TUnitsDictionary &FDictionary;
    bool FOnlyLookup = false;
    QString FSearchString;
    TUnitsSearchSettings FSearch;
    bool FSyncing = false;
};

// The program's windows choose units through this picker, over the main
// window; the program installs it once at start.
void InstallUnitsPicker();
