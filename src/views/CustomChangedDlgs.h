#pragma once
#include "core/KvorItems.h"
#include "core/KvorRefs.h"
// The base of the insert and edit dialogs of items with properties (products,
// services, expenses, fixed assets, leasing items, customers). It fixes the
// frame, the status of the dialog and the order in which a dialog takes and
// gives back its values; each derived dialog adds its controls to pnMain and
// sets its own caption and help context.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TKvorObject;
struct TKvorCreateStruct;

enum TChangeDialogStatus { cdsNone, cdsInsert, cdsEdit };

class TCustomChangedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TCustomChangedDialog(QWidget *parent = nullptr);

    // Fills the controls from P and Arg (as a rule the item to edit), runs the
    // dialog modally and on OK writes the controls back into P. P is required.
    bool Execute(TKvorCreateStruct *P, void *Arg);

    TKvorItem *Master() const { return FMaster; }
    // A different item becomes the master and MasterChanged runs; the same one does nothing.
    void SetMaster(TKvorItem *Value);
    TKvorObject *Project() const { return FProject; }
    TChangeDialogStatus DlgStatus() const { return FDlgStatus; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // ---- operations introduced, in the class's own order ----
    virtual void SetProject(TKvorObject *Value) { FProject = Value; }
    virtual void SetDlgStatus(TChangeDialogStatus Value) { FDlgStatus = Value; }

    QFrame *MainPanel() const { return pnMain; }
    QPushButton *OkButton() const { return btnOk; }
    QPushButton *CancelButton() const { return btnCancel; }
    QPushButton *HelpButton() const { return buHelp; }

protected:
    virtual void MasterChanged() {}
    virtual void AssignParams(TKvorCreateStruct *, void *) {}
    virtual void AskParams(TKvorCreateStruct *) {}
    // Opens the help topic of the dialog's help context.
    void buHelpClick();

    QFrame *pnMain = nullptr;
    QLabel *lbName = nullptr;
    QFrame *pnBottom = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *buHelp = nullptr;

private:
    TKvorRef<TKvorItem> FMaster;
    TKvorObject *FProject = nullptr;
    TChangeDialogStatus FDlgStatus = cdsNone;
    int FHelpContext = 0;
};
