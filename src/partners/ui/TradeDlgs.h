#pragma once
// The dialogs of a kind of goods: its name, unit, VAT rate and whether it is
// subject to excise. `TInsertGoodsDlg` adds a kind under the row the user
// chooses and proposes a name no sibling has; `TRenameGoodsDlg` changes the
// characteristics of a row. The routines at the end run them for the goods
// window through the goods slots of ItemDialogMakers().

#include "core/KvorTypes.h"
#include "economics/ui/GainServiceDlgs.h"

class QCheckBox;

class TCustomTradeDialog : public TCustomGainDialog
{
    Q_OBJECT

public:
    explicit TCustomTradeDialog(QWidget *parent = nullptr);

    QCheckBox *cbExcise = nullptr;

    // ---- inherited operations answered here ----
    bool AssignStruct(TKvorCreateStruct *P) override;
    void UpdateOkButton() override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;

    // The options of the goods without the excise bit, which the box carries.
    TItemOptions FItemOptions;
};

class TRenameGoodsDlg : public TCustomTradeDialog
{
    Q_OBJECT

public:
    explicit TRenameGoodsDlg(QWidget *parent = nullptr);

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
};

class TInsertGoodsDlg : public TCustomTradeDialog
{
    Q_OBJECT

public:
    explicit TInsertGoodsDlg(QWidget *parent = nullptr);
    TKvorItem *ParentHandle() const { return Master(); }

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void MasterChanged() override;
};

// The characteristics of the goods row Item (required) in the dialog; on OK
// (a changed unit applied as the user agreed) the row takes them.
bool KvorRenameGoods(TKvorItem *Item);
// A new kind of goods under Master (required) or the row the user picks
// instead; the name in P is cleared first. On OK P holds the new kind's
// characteristics and Master the row chosen; the caller makes the row.
bool KvorInsertGoods(TGoodsItemCreateStruct *P, TKvorItem *&Master);

// The two routines in the goods slots of the item entry routines.
void RegisterTradeDialogs();
