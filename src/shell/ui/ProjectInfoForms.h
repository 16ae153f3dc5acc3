#pragma once
// The variant information windows: the description of a variant (enterprise,
// name, kind of activity, activity code, period, currency, plan options), its
// notes, and the document attached to it, which the user creates, attaches,
// opens or detaches here. An open variant's window is editable; a stored
// variant's window, opened from the variant choice, is read-only.

#include "shell/CommentServers.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TProject;
class TProjectManager;
class TVarDesc;
struct TProjectCreateStruct;

struct TAddProjectInfo {
    QString Notes;
    QString WordDocName;
    void *Ptr = nullptr;
};

class TfmPlanInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPlanInfo(QWidget *parent = nullptr);
    ~TfmPlanInfo() override;

    // Shows the description of P (its Reserved field may point to a
    // TCurrencyInfoStruct) with the notes and document of PrjInfo. On OK the
    // notes go back to PrjInfo; the document name goes back whatever the
    // answer. A read-only window passes nothing back and answers False.
    bool Execute(const TProjectCreateStruct &P, TAddProjectInfo &PrjInfo);

    QString WordDocName() const { return FWordDocName; }
    void SetWordDocName(const QString &Value);
    bool PathNotEmpty() const { return FPathNotEmpty; }
    bool ReadOnly() const { return FReadOnly; }

    QTabWidget *pcInfo = nullptr;
    QWidget *tsInfo = nullptr;
    QWidget *tsNotes = nullptr;
    QGroupBox *gbEnterprise = nullptr;
    QGroupBox *gbPeriod = nullptr;
    QGroupBox *gbCurrency = nullptr;
    QWidget *pnPlan = nullptr;
    QLabel *paEntName = nullptr;
    QLabel *paVarName = nullptr;
    QLabel *paActivity = nullptr;
    QLabel *paOKVED = nullptr;
    QLabel *lbECXN = nullptr;
    QLabel *paECXN = nullptr;
    QLabel *paTimeType = nullptr;
    QLabel *paFrom = nullptr;
    QLabel *paTo = nullptr;
    QLabel *lbBegWork = nullptr;
    QLabel *paBegWork = nullptr;
    QLabel *paCurrency = nullptr;
    QLabel *paScale = nullptr;
    QLabel *lbBasic = nullptr;
    QLabel *paBasic = nullptr;
    QLabel *paLiquidation = nullptr;
    QLabel *lbWithoutProject = nullptr;
    QLabel *paWithoutProject = nullptr;
    QPlainTextEdit *meNotes = nullptr;
    QToolButton *buMenu = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QPushButton *buDocument = nullptr;
    QMenu *pmDocument = nullptr;
    QAction *actLinkDoc = nullptr;
    QAction *actNewDoc = nullptr;
    QAction *actUnlinkDoc = nullptr;
    QAction *actOpenDoc = nullptr;

protected:
    // Puts the description and the notes into the window.
    virtual void FillForm(const TProjectCreateStruct &P, const TAddProjectInfo &Info);

private:
    // The document name of a stored variant is the one its index holds.
    void RefreshDocName();
    void UpdateActions();
    void DocOperation(TActionType Action, const QString &Path = QString());
    void OpenDoc();
    void UnlinkDoc();
    void NotesChanged();

    QString FWordDocName;
    bool FPathNotEmpty = false;
    bool FReadOnly = false;
    qint32 FSubVarNum = 0;
    bool FNewProject = false;
    std::unique_ptr<TCommentServer> FCommentServer;
};

class TfmFactInfo : public TfmPlanInfo
{
    Q_OBJECT
public:
    explicit TfmFactInfo(QWidget *parent = nullptr);
};

// Runs the document action of Rec: asks for the new or existing document
// where the action needs one. Null when the user cancelled a file dialog or
// the new document could not be written. Failures of the document index raise.
std::unique_ptr<TCommentServer> ExecuteComment(const TCommentRec &Rec);
// The new document's name from a proposal: characters a file name cannot
// hold become blanks first. False when cancelled.
bool AskNewDocNameFrom(QString Name, QString &Path);
// An existing document chosen by the user; false when cancelled.
bool AskExistingDoc(QString &Path);

bool ShowPlanInfo(const TProjectCreateStruct *P, TAddProjectInfo *Info);
bool ShowFactInfo(const TProjectCreateStruct *P, TAddProjectInfo *Info);
// The window of an open variant; changed notes (on OK) and a changed
// document name (on either button) are written back into the variant, which
// then has unsaved changes.
void ShowProjectInfo(TProject *AProject);
// The read-only window of a stored variant.
void ShowVarInfo(TVarDesc *Desc);
// The window of the manager's current variant, when there is one.
void ShowCurrentProjectInfo(TProjectManager *Manager);

