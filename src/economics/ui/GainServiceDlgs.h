#pragma once
// The properties dialogs of revenue rows with a name, a unit and a VAT rate:
// `TCustomGainDialog` edits a kind of service of a plan, and a reported
// product or service (without a create record, renaming the row itself);
// `TInsertServDialog` adds a kind of service under the chosen row. The entry
// routines below open them for the service revenue window.

#include "core/KvorTypes.h"
#include "views/CustomChangedDlgs.h"

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
struct TUnitDef;

class TCustomGainDialog : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TCustomGainDialog(QWidget *parent = nullptr);

    // Edit of an existing row: P (optional) comes filled by the row and goes
    // back with the user's choices; a changed unit is applied to the row
    // first. Without a record a reported row is renamed to the trimmed name.
    bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item);

    // ---- components ----
    QLineEdit *edName = nullptr;
    QLabel *lbUnit = nullptr;
    QLineEdit *ceUnit = nullptr;
    QToolButton *ceUnitButton = nullptr;
    QFrame *pnPlan = nullptr;
    QLabel *lbNDS = nullptr;
    QDoubleSpinBox *seNDS = nullptr;
    QFrame *pnInsert = nullptr;
    QComboBox *cbMasters = nullptr;

    bool IsFact() const { return FIsFact; }
    int UnitTag() const { return FUnitTag; }

    // ---- operations introduced, in the class's own order ----
    // Takes the name, unit and rate of an edited row from its record; false
    // for a record of a kind the dialog does not know.
    virtual bool AssignStruct(TKvorCreateStruct *P);
    virtual void UpdateOkButton();

    void SetProject(TKvorObject *Value) override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;

    void ShowUnit(int Code, const TUnitDef *Def = nullptr);
    void FillParentList(qint16 Ident);
    Currency SpinRate() const;

    QString FItemName;
    int FUnitCode = -1;
    int FUnitTag = -1;
    Currency FNDSRate;
    bool FIsFact = false;
    bool FIsUpdating = false;
    int FChangingUnitCode = 0;
};

class TInsertServDialog : public TCustomGainDialog
{
    Q_OBJECT

public:
    explicit TInsertServDialog(QWidget *parent = nullptr);
    TKvorItem *ParentHandle() const { return Master(); }

    void UpdateOkButton() override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void MasterChanged() override;
};

// The properties of a service Item (required); on OK the service takes them.
bool KvorRenameGainItem(TKvorItem *Item);
// A new kind of service under Parent (required) or its parent, as the user
// chooses; on OK Parent is the chosen row and Create holds the properties.
bool KvorInsertGainItem(TProductItemCreateStruct *Create, TKvorItem *&Parent);

// The edit dialog of reported products and services for the item entry routines.
void RegisterGainDialogMakers();
