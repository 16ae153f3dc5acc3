#pragma once
// The group " Статус контрагента " of the add and change dialogs: four check
// boxes for the statuses psCustomer .. psService, worded by the enterprise's
// kind of activity. Only the user's own clicks change the status set the
// group keeps; a box checked by code leaves it as it is.

#include "partners/PartnerLists.h"

#include <QGroupBox>

#include <array>
#include <functional>

class QCheckBox;

class TPartnerStatusBoxes : public QGroupBox
{
public:
    TPartnerStatusBoxes(TCalcType EntType, QWidget *Parent);

    // The boxes show the statuses of Flags; the kept set takes all of Flags.
    void Show(TPartnerFlags Flags);
    TPartnerFlags Status() const { return m_status; }
    QCheckBox *Box(TPartnerFlag Status) const;
    // Runs after every click that changed the kept set.
    std::function<void()> OnChange;

private:
    std::array<QCheckBox *, 4> m_boxes{};
    TPartnerFlags m_status;
};

// True when Flags holds at least one partner status.
bool HasPartnerStatus(TPartnerFlags Flags);

class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// A text field of the add and change dialogs under its caption (whose
// accelerator leads to it), at most MaxLength characters.
QLineEdit *AddPartnerField(QFormLayout *Form, QWidget *Owner, const QString &Caption, const char *Name,
                           int MaxLength);
// The row "OK" (the default button, accepting) and "Отмена" (rejecting) at
// the right of Dialog; Ok receives the OK button.
QHBoxLayout *OkCancelRow(QDialog *Dialog, QPushButton *&Ok);
