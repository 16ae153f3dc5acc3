#pragma once
// The properties dialogs of a plan's kinds of product: name, unit of measure
// (a change can rescale the quantities and prices), VAT rate, excise, use
// inside the enterprise, work in progress and its valuation, and the kind of
// product (oil, minerals, other; or crop, livestock, other in agriculture).
// The dialogs take and give back the product create record; the entry
// routines below open them for the product windows.

#include "core/KvorRefs.h"
#include "core/KvorTypes.h"
#include "core/TextHelpers.h"
#include "views/CustomChangedDlgs.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TRadioGroup;
struct TUnitDef;

class TCustomProdDialog : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TCustomProdDialog(QWidget *parent = nullptr);

    // Edit of an existing item: the record comes filled by the item and goes
    // back with the user's choices; a changed unit is applied to the item
    // (rescaled when the user agrees) before the record is written.
    bool UpdateExecute(TProductItemCreateStruct *P, TKvorItem *Item);

    // ---- components ----
    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsUsage = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *ceUnit = nullptr;
    QToolButton *ceUnitButton = nullptr;
    QLabel *lbNDS = nullptr;
    QDoubleSpinBox *seNDS = nullptr;
    QCheckBox *cbExcise = nullptr;
    QFrame *pnInsert = nullptr;
    QComboBox *cbMasters = nullptr;
    QGroupBox *gbOwnProduct = nullptr;
    QCheckBox *cbOwnProduct = nullptr;
    QRadioButton *rbAsMaterial = nullptr;
    QRadioButton *rbAsSemiFinishedProduct = nullptr;
    QGroupBox *gbNZP = nullptr;
    QCheckBox *cbNZP = nullptr;
    QRadioButton *rbByPercent = nullptr;
    QRadioButton *rbByNorm = nullptr;
    TRadioGroup *rbgNZPMethod = nullptr;

    int UnitTag() const { return FUnitTag; }
    bool IsUpdating() const { return FIsUpdating; }
    TOwnProductMode OwnProductMode() const { return FOwnProductMode; }

    // ---- operations introduced, in the class's own order ----
    virtual void AssignStruct(TProductItemCreateStruct *P);
    virtual void AssignUsage(TProductItemCreateStruct *P, TKvorItem *Item);
    virtual void UpdateOkButton();

    // The unit box shows the unit of Code (Def when it names that code).
    void ShowUnit(int Code, const TUnitDef *Def = nullptr);
    void ceUnitButtonClick();

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;
    // OK asks before a change of use or of the valuation of work in progress
    // that can lose data; a refusal keeps the dialog open.
    void done(int Result) override;

    void FillParentList(TKvorItem *Item, qint16 Ident);
    // The name "<base> <n>" no child of the master bears yet, while the user
    // has not typed a name of his own.
    void ProposeName();
    void cbOwnProductClick();
    void OwnProductTypeChanged(QRadioButton *Sender);
    void cbNZPClick();
    void UpdateMethodBox();
    TProductItemCreateStruct RecordOf(TKvorItem *Item);

    TKvorRef<TKvorItem> FGainSt;
    QString FItemName;
    qint16 FUnitCode = -1;
    int FUnitTag = -1;
    Currency FNDSRate;
    bool FIsUpdating = false;
    TOwnProductMode FOwnProductMode = opmNONE;
    TNZPMethod FNZPMethod = nzpFULLCOST;
    int FChangingUnitCode = 0;
    TItemOptions FItemOptions;
    QRadioButton *FOwnProductRB = nullptr;
    QRadioButton *FNZPRB = nullptr;
    // The create record being edited, while the dialog is open.
    TProductItemCreateStruct *FRecord = nullptr;
};

// Edit of a product of a non-agricultural plan, with its kind.
class TRenameProdDialog : public TCustomProdDialog
{
    Q_OBJECT

public:
    explicit TRenameProdDialog(QWidget *parent = nullptr);

    QGroupBox *gbKind = nullptr;
    QRadioButton *rbOil = nullptr;
    QRadioButton *rbMineral = nullptr;
    QRadioButton *rbOther = nullptr;
    QComboBox *cbTaxBase = nullptr;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void TypeProductChanged();
    void cbTaxBaseClick();
};

// Insert of a product of a non-agricultural plan.
class TInsertProdDialog : public TCustomProdDialog
{
    Q_OBJECT

public:
    explicit TInsertProdDialog(QWidget *parent = nullptr);
    TKvorItem *ParentHandle() const { return Master(); }

protected:
    void MasterChanged() override;
};

// Insert and edit of a product of an agricultural plan, with its type.
class TAgroProdDialog : public TCustomProdDialog
{
    Q_OBJECT

public:
    explicit TAgroProdDialog(QWidget *parent = nullptr);
    TKvorItem *ParentHandle() const { return Master(); }

    QGroupBox *gbType = nullptr;
    QRadioButton *rbPlant = nullptr;
    QRadioButton *rbCattle = nullptr;
    QRadioButton *rbOther = nullptr;

    void AssignUsage(TProductItemCreateStruct *P, TKvorItem *Item) override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;
};

// Widget, named Name, so that tests and style sheets find it.
template <class T>
T *NamedWidget(T *Widget, const char *Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// The unit box text of unit Code (Def when it names that code): "title
// (short title)", or " --- не определена ---" for no unit or one the
// directory does not know (Code then becomes -1).
QString UnitBoxText(int &Code, const TUnitDef *Def = nullptr);

// A unit of Item changed in its dialog from OldUnit to NewUnit: asks whether
// quantities and prices are recalculated (when the two units convert) or
// whether to go on, and applies the new unit. False when the user cancels:
// the dialog is then shown again.
bool ApplyUnitChange(TKvorItem *Item, const QString &Name, int OldUnit, int NewUnit);

// The properties of Item; on OK the item takes the record. Item is required.
bool KvorRenameProduct(TKvorItem *Item);
// The properties of a new product under Parent (or its parent, as the user
// chooses); on OK Parent is the chosen parent and Create holds the new
// product's properties.
bool KvorInsertProduct(TProductItemCreateStruct *Create, TKvorItem *&Parent);
