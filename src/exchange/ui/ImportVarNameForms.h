#pragma once
// The dialog of an exchange-file import in which the user sees the
// enterprise the file names, chooses the enterprise of the new variant and
// names the variant.

#include "core/KvorTypes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TProjectManager;

class TImportAskNameDlg : public QDialog
{
public:
    explicit TImportAskNameDlg(QWidget *AParent = nullptr);

    // True when the user closed the dialog with OK; the name is then in
    // PrjPrjName, and a chosen enterprise in the enterprise fields of P.
    bool Execute(TProjectManager *AManager, TProjectCreateStruct &P);

    QLabel *pnOldOrg = nullptr;
    QLabel *paOKPO = nullptr;
    QLabel *paINN = nullptr;
    QLabel *paBranchCode = nullptr;
    QLineEdit *OrgName = nullptr;
    QToolButton *OrgNameButton = nullptr;
    QLineEdit *edVarName = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void OrgNameButtonClick();
    void UpdateOkButton();

    TProjectManager *FPrjMan = nullptr;
    TProjectCreateStruct *ProjectStruct = nullptr;
};

bool AskImportVariantName(TProjectManager *Manager, TProjectCreateStruct &P);
