#pragma once
// The settings of how one expense row is shared out among the products: the
// row follows its parent's settings, or has its own allocation method and
// goes to all products or to the ticked products and groups. The dialog
// writes the row's settings itself and marks the entries the user ticked;
// the caller turns them into product links. The depreciation share of a
// fixed asset is set up in the same dialog under its own captions.

#include "economics/ui/ProductChoiceDlgs.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class TCustomExpensesItem;
class TIDComboBox;
class TKvorObject;

inline constexpr int kIndirectCostsTuningHelpContext = 39752;

class TfmIndirectCostsTuning : public TfmProductChoiceDlg
{
    Q_OBJECT

public:
    explicit TfmIndirectCostsTuning(QWidget *parent = nullptr);

    QLabel *lbName = nullptr;
    QLineEdit *edName = nullptr;
    QLabel *lbIndirectCostsMetod = nullptr;
    TIDComboBox *cbIndirectCostsMetod = nullptr;
    QGroupBox *gbIndirectCosts = nullptr;
    QRadioButton *rbAllProducts = nullptr;
    QRadioButton *rbSomeProducts = nullptr;
    QCheckBox *cbParentTuning = nullptr;

    void InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName, TProductChoiceList *AList,
                    bool IsSemiProduct) override;
    void StoreChecks(TProductChoiceList *AList) override;
    void AddProductNode(TKvorItem *Item, QTreeWidgetItem *ParentNode, TProductChoiceList *AList) override;

protected:
    // The caption of the products box, with %1 for "продукции" or "работ, услуг".
    QString FItemsCaption;

private:
    void cbParentTuningClick();
    void IndirectCostsChange();
    // Shows the settings of Row; Loading also reads its links and method.
    void ShowSettings(TCustomExpensesItem *Row, bool Loading);
    void TickAll();

    TCustomExpensesItem *FExpenceItem = nullptr;
};

class TfmDepreciationShareTuning : public TfmIndirectCostsTuning
{
    Q_OBJECT

public:
    explicit TfmDepreciationShareTuning(QWidget *parent = nullptr);
};

// Sets up how the expense row Item is shared out among the products under
// GainSt, with the products of List; true on OK, the chosen entries marked.
bool ExecIndirectCostsTuning(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *List);

// The same for the depreciation expense item of a fixed asset.
bool KvorDepreciationShareTuning(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *List);

// Fills Box with the methods of sharing out indirect costs that Project
// allows, each with its method as identifier (this window and the
// accounting-policy dialog offer the same list).
void FillIndirectCostsMethods(TIDComboBox *Box, TKvorObject *Project);
