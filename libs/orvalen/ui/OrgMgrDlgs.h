#pragma once
// The enterprise list dialog: the list of enterprises with a search bar that
// narrows it, a read-only view of the current enterprise's card, and buttons
// to accept an enterprise and to add, change and delete enterprises. Changes
// go into the enterprise table at once; the table is written to its file when
// the dialog closes: on every close, or in close-as-cancel mode only when the
// user accepts.

#include "EnterpriseTables.h"
#include "OrgUtils.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TIDComboBox;

class TOrgMgrDlg : public QDialog
{
    Q_OBJECT
public:
    // Caller is the library's copy of the caller's record (a new card starts
    // from it); both it and Tables outlive the dialog.
    TOrgMgrDlg(TDM &Tables, const TOrgManagerData &Caller, QWidget *Parent = nullptr);
    ~TOrgMgrDlg() override;

    // Applies the record's buttons and enterprise, shows the dialog and, when
    // the user accepts, writes the current enterprise's card into O.
    bool Execute(TOrgManagerData &O);

    // The address type chosen in the card's address combo (1 when none).
    int CurrentAddrType() const;
    void SetCurrentAddrType(int AddrType);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    enum TOrgAction { oaAdd = 1, oaChange = 2, oaDelete = 3 };

    void ApplyMgrData(const TOrgManagerData &O);
    void FindWhatChange();
    void FindExecute();
    void UpdateControls();
    void PersonDataChange();
    void ShowCurrentOrg(bool Force);
    void BuildAddrList();
    void FillList();
    void ListCurrentChanged();
    void OrgBtnClick(TOrgAction Action);
    void EditOrg(TOrgAction Action);
    QPushButton *AddButton(const QString &Caption, const QString &Hint);
    // Shows what another copy wrote to the list since it was read.
    void RefreshList();

    TDM &m_dm;
    const TOrgManagerData &m_caller;
    int m_nInOrgID = -1;
    qint32 m_nCurrOrgID = 0;
    TAddrList m_pAddrList;
    bool m_bRecording = false;
    bool m_bHasDeletions = false;
    bool m_bCloseAsCancel = false;
    bool m_filling = false;
    bool m_followingList = false;
    int m_helpContext = 10045;

    QComboBox *m_findWhat = nullptr;
    QLabel *m_containsLabel = nullptr;
    QLineEdit *m_findText = nullptr;
    QAction *m_actFind = nullptr;
    QTreeWidget *m_list = nullptr;

    QPlainTextEdit *m_fullTitle = nullptr;
    TIDComboBox *m_addrType = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_web = nullptr;
    QLineEdit *m_boss = nullptr;
    QLineEdit *m_bossPhone = nullptr;
    QLineEdit *m_accnt = nullptr;
    QLineEdit *m_accntPhone = nullptr;
    QLineEdit *m_inn = nullptr;
    QLineEdit *m_kpp = nullptr;
    QLineEdit *m_ogrn = nullptr;
    QLineEdit *m_okpo = nullptr;
    QLineEdit *m_kfsCode = nullptr, *m_kfsTitle = nullptr;
    QLineEdit *m_opfCode = nullptr, *m_opfTitle = nullptr;
    QLineEdit *m_okvedCode = nullptr, *m_okvedTitle = nullptr;
    QLineEdit *m_okatoCode = nullptr, *m_okatoTitle = nullptr;

    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_varOpen = nullptr;
    QPushButton *m_varCreate = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
};
