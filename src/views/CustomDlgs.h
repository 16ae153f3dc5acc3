#pragma once
// The base of the program's simple OK/Cancel/Help dialogs: a main panel that
// a derived dialog fills, and a bottom panel with the three buttons. The
// dialog cannot be resized and stands in the middle of the screen; "Помощь"
// and F1 open the topic of its help context.

#include <QDialog>

class QFrame;
class QPushButton;

class TfmCustomDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCustomDlg(QWidget *parent = nullptr);

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    QFrame *pnMain = nullptr;
    QFrame *pnBottom = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

protected:
    // The first show is the end of the dialog's construction: the panels
    // take the flat look of the desktop's style, and the dialog is centred.
    void showEvent(QShowEvent *event) override;

private:
    void ApplyPanelStyles();

    int FHelpContext = 0;
    bool FLoaded = false;
};
