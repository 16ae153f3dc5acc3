#pragma once
// The rename dialog of items: one edit box with the item's name.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TRenameItemForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRenameItemForm(QWidget *parent = nullptr);

    // Shows AName for editing and runs the dialog modally. On OK AName becomes
    // the text as typed, blanks around it included; true on OK.
    bool Execute(QString &AName);

    QLineEdit *NameEdit() const { return edItemName; }
    QPushButton *OkButton() const { return buOK; }
    QPushButton *CancelButton() const { return buCancel; }

protected:
    // OK is offered exactly when the edit box is not empty.
    void edItemNameChange();
    // A name of blanks only is refused as an empty one would be: an item
    // without a visible name could not be told apart in any list.
    void buOKClick();

    QLabel *lbTitle = nullptr;
    QLineEdit *edItemName = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;
};
