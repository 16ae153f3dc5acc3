#pragma once
// The dialogs of the leasing window: the terms of an agreement ("Характеристики
// лизингового соглашения"), editing a leasing creation record in place, in an
// add and an edit variant; and the name of a user line of additional services.

#include "core/KvorTypes.h"

#include "views/CustomChangedDlgs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKvorHostObject;

// The caption of period Index of Variant as the period lists show it: the
// start form ("Января 2018 года", "1-го кв. 2018 года") or the end form
// ("Январь 2018 года", "1-й кв. 2018 года"); years "2018 г.".
QString LeasingPeriodCaption(TKvorHostObject *Variant, int Index, bool StartForm);

class TfmOneLeasing : public QDialog
{
    Q_OBJECT

public:
    explicit TfmOneLeasing(QWidget *Parent = nullptr);

    QLineEdit *edName = nullptr;
    QLineEdit *edCreditor = nullptr;
    QLineEdit *edObject = nullptr;
    QLineEdit *edCost = nullptr;
    QComboBox *cbStartLookUp = nullptr;
    QComboBox *cbStopLookUp = nullptr;
    QComboBox *cbCurrency = nullptr;
    QComboBox *cbScale = nullptr;
    QCheckBox *cbxPropertyTax = nullptr;
    QCheckBox *cbxAllow = nullptr;
    QRadioButton *rbAverage = nullptr;
    QRadioButton *rbCreditSum = nullptr;
    QLabel *lblCredit = nullptr;
    QLineEdit *edCreditSum = nullptr;
    QRadioButton *rbBalance = nullptr;
    QRadioButton *rbYearRest = nullptr;
    QRadioButton *rbRest = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

    // Shows the dialog on the record (its Reserved is the variant); on OK the
    // record takes the dialog's values and the answer is true.
    bool Execute(TLeasingItemCreateStruct *P);
    int Commission() const { return m_eCommission; }
    void SetCommission(int Value);
    int CreditMethod() const { return m_eCreditMethod; }
    void SetCreditMethod(int Value);
    void SetUsePropertyTax(bool Value);
    void UpdateOkButton();

protected:
    virtual void AssignTexts() {}
    virtual void AssignChoices() {}
    virtual bool StoreData();
    void FillCurrencies();
    // Fills the scale list for the chosen currency and shows the scale on the amounts.
    void CurrencyChanged();
    // The amount of an amount field (0 for text that is no number).
    static double AmountOf(QLineEdit *Edit);
    static void ShowAmount(QLineEdit *Edit, double Value);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    TKvorHostObject *Variant() const;

    TLeasingItemCreateStruct *FExchangeStruct = nullptr;
    bool FEditMode = false;

private:
    int m_eCommission = 0;
    int m_eCreditMethod = 0;
    bool m_bUsePropertyTax = true;
};

class TfmAddOneLeasing : public TfmOneLeasing
{
    Q_OBJECT

public:
    using TfmOneLeasing::TfmOneLeasing;

protected:
    void AssignTexts() override;
    void AssignChoices() override;
    bool StoreData() override;
};

class TfmEditOneLeasing : public TfmOneLeasing
{
    Q_OBJECT

public:
    explicit TfmEditOneLeasing(QWidget *Parent = nullptr) : TfmOneLeasing(Parent) { FEditMode = true; }

protected:
    void AssignTexts() override;
    void AssignChoices() override;
};

enum TLeasingDlgKind : quint8 { ldkAdd, ldkEdit };

// What the window passes to the line dialog: the kind and the line's ident.
struct TLeasingItemDlgArg {
    TLeasingDlgKind Kind = ldkAdd;
    qint16 Ident = 0;
};

// The name of a user line: "Добавление статьи" or "Изменение названия статьи".
class TdlgLeasingItem : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TdlgLeasingItem(QWidget *Parent = nullptr);
    QLineEdit *edItemName = nullptr;
    QString ItemName() const;
    void SetItemName(const QString &Value);

protected:
    // Arg is a TLeasingItemDlgArg: the caption follows the kind, the record takes the ident.
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
};
