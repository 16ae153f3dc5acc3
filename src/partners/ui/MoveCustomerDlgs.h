#pragma once
// Copying between the partner rows of one plan row: the dialog chooses the
// destination row and whether only the window's current data kind is copied
// period by period or all data of the row (optionally clearing the source);
// CopyCustomerData runs it and copies.

#include "core/KvorRefs.h"
#include "views/CustomChangedDlgs.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TCustomerItem;

class TChoiceCustomersForCopyDlg : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TChoiceCustomersForCopyDlg(QWidget *parent = nullptr);

    int DataIndex = 0;
    QLineEdit *edSource = nullptr;
    QComboBox *cbDest = nullptr;
    QLabel *lbName2 = nullptr;
    QRadioButton *rbOne = nullptr;
    QRadioButton *rbAll = nullptr;
    QCheckBox *cbClear = nullptr;

    // Prepares the dialog for the source row AItem of plan row AMainItem
    // among the partner rows of group AGroupNo and shows it; true on OK.
    bool Execute(TKvorItem *AMainItem, TCustomerItem *AItem, qint16 AGroupNo, int DataIdx);
    // Made apart from showing, so that what the user is offered can be read.
    void Prepare(TKvorItem *AMainItem, TCustomerItem *AItem, qint16 AGroupNo, int DataIdx);
    // The row of the selected destination; null when none.
    TCustomerItem *Destination() const;

    void cbChoiceChange();
    void rbRadioButtonClick();

private:
    // Whether copying all data may be offered for the plan row and data kind.
    bool AllowsAll() const;

    TKvorRef<TKvorItem> FMainItem;
    TCustomerItem *FItem = nullptr;
    std::vector<TCustomerItem *> FDestinations;
};

// Runs the dialog for Source and copies into the chosen row; true when the
// user confirmed and the copy was made. The caller recalculates the variant.
bool CopyCustomerData(TKvorItem *MainItem, TCustomerItem *Source, qint16 GroupNo, int DataIdx);
