#pragma once
// The small modal dialogs through which the user picks, lists and names
// variants: the variant choice (open or delete), the list of open variants,
// the save-as question, the warning after a variant was read from an
// exchange file, and the open and save dialogs of exchange files. The
// command procedures reach them through the project manager's services
// (InstallVariantDialogs).

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TProject;
class TProjectManager;
class TVarDesc;
class TVariantList;
struct TDamagedVariantFile;
struct TVarInfo;

// The variants of one enterprise, for opening or deleting one of them.
class TVarChoiceDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TVarChoiceDlg(QWidget *parent = nullptr);

    // Offers the variants of Info.EntNum (ForOpen false: for deleting) and on
    // OK fills Info from the chosen description.
    bool Execute(const TVariantList &Variants, TVarInfo &Info, bool ForOpen);
    // The description of the selected row; null when none is selected.
    TVarDesc *SelectedDesc() const;
    // The selected row's damaged file; null when another row or none is selected.
    const TDamagedVariantFile *SelectedDamaged() const;

    QLineEdit *OrgEd = nullptr;
    QAction *OrgEllipsis = nullptr;
    QTreeWidget *VarList = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *buHelp = nullptr;

    qint32 OrgID = -1;
    // The numbers of the variants open in the program: the open dialog
    // marks their rows (choosing one brings its windows to the front).
    QSet<qint32> OpenVariants;
    bool OrgSelected = false;
    bool OnlyPlan = false;
    bool OnlyFact = false;

protected:
    virtual void UpdateOkBtn();
    // The row of the dialog's buttons.
    QHBoxLayout *FButtons = nullptr;

private:
    void AskEnterpriseCard();
    void ChooseEnterprise();
    void FillList();

    const TVariantList *FVariants = nullptr;
    bool FForOpen = true;
};

// The choice for opening, with the information button.
class TVarOpenDlg : public TVarChoiceDlg
{
    Q_OBJECT
public:
    explicit TVarOpenDlg(QWidget *parent = nullptr);
    QPushButton *InfoBtn = nullptr;

    // The information window of a variant description; the button is shown
    // only when one is installed.
    static std::function<void(TVarDesc *Desc)> &ShowVarInfo();

protected:
    void UpdateOkBtn() override;
};

// The open variants, the current one first, to make one of them current.
class TPrjListDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPrjListDlg(QWidget *parent = nullptr);
    // True when confirmed; FSelected is then the chosen entry of the manager.
    bool Execute(TProjectManager *Manager);

    QTreeWidget *VarList = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *btHelp = nullptr;
    int FSelected = -1;
};

// "Сохранить вариант как ...": the name of the variant and whether it
// replaces the stored one or is saved as a new variant.
class TReplaceRequestDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TReplaceRequestDlg(QWidget *parent = nullptr);
    bool Execute(qint32 OrgNum, qint32 VarNum, bool ReplaceDenied, bool AsNew, const QString &PrjName,
                 const QString &OrgName);
    bool ShouldReplace() const;

    QLabel *paEnterprise = nullptr;
    QLineEdit *edProject = nullptr;
    QRadioButton *rbAsNew = nullptr;
    QRadioButton *rbReplace = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QString FOldPrjName;
    qint32 FOrgNum = 0;

private:
    void UpdateState();
};

// Runs the save-as question; on OK PrjName := the edited name and AsNew :=
// the choice to save as a new variant.
bool AskSaveAs(qint32 OrgNum, qint32 VarNum, const QString &OrgName, bool ReplaceDenied, bool &AsNew,
               QString &PrjName);

// The enterprise card of a variant read from an exchange file, before the
// user identifies the enterprise.
class TPrjWarningDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPrjWarningDlg(QWidget *parent = nullptr);
    bool Execute(TProject *AProject);

    QLabel *OrgName = nullptr;
    QLabel *paOKVEDCode = nullptr;
    QLabel *paOKPO = nullptr;
    QLabel *paINN = nullptr;
    QLabel *lbInfo = nullptr;
    QPushButton *OkBtn = nullptr;
};

// The exchange-file dialogs (Kind: 0 any variant file, 1 fact, 2 plan). The
// open dialog refuses a file whose extension is not one of the kind's with a
// message that names it and the kinds it reads; both remember the chosen
// file's folder.
bool OpenVariantFileDialog(QString &FileName, int Kind);
bool SaveVariantFileDialog(QString &FileName, int Kind);

// Fills the variant-dialog entries of the services the program installs.
struct TProjectManagerServices;
void InstallVariantDialogs(TProjectManagerServices &Services);
