#pragma once
// The enterprise card editor: names, three addresses, e-mail and web address,
// head and chief accountant with their telephones, the codes INN, KPP, OGRN
// and OKPO, and the four classifier codes chosen in their pickers. The list
// dialog fills it, runs it and writes what it holds into the enterprise table.
// A new card starts from the caller's record, so that adding an enterprise
// while bringing in a variant starts from the variant's enterprise data.
//
// Enter walks from field to field; only the buttons close the card.

#include "EnterpriseTables.h"
#include "OrgUtils.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TIDComboBox;

class TEditOrgDlg : public QDialog
{
    Q_OBJECT
public:
    enum TMode { emAdd = 1, emChange = 2 };

    TEditOrgDlg(TDM &Tables, const TOrgManagerData &Caller, QWidget *Parent = nullptr);

    bool Execute(int Mode);

    QString ShortTitle() const;
    void SetShortTitle(const QString &Text);
    QString FullTitle() const;
    void SetFullTitle(const QString &Text);
    QString EMail() const;
    void SetEMail(const QString &Text);
    QString URL() const;
    void SetURL(const QString &Text);
    QString BossName() const;
    void SetBossName(const QString &Text);
    QString BossPhone() const;
    void SetBossPhone(const QString &Text);
    QString AccntName() const;
    void SetAccntName(const QString &Text);
    QString AccntPhone() const;
    void SetAccntPhone(const QString &Text);
    QString INN() const;
    void SetINN(const QString &Text);
    QString KPP() const;
    void SetKPP(const QString &Text);
    QString OKPO() const;
    void SetOKPO(const QString &Text);
    QString OGRN() const;
    void SetOGRN(const QString &Text);

    // The classifier codes; writing one shows the code with its title.
    const QString &KFSID() const { return m_strKFSID; }
    void SetKFSID(const QString &Code);
    const QString &OPFID() const { return m_strOPFID; }
    void SetOPFID(const QString &Code);
    const QString &OKVEDID() const { return m_strOKVEDID; }
    void SetOKVEDID(const QString &Code);
    const QString &OKATOID() const { return m_strOKATOID; }
    void SetOKATOID(const QString &Code);

    qint32 PersonID() const { return m_nPersonID; }
    void SetPersonID(qint32 ID) { m_nPersonID = ID; }

    int CurrentAddrType() const { return m_nCurrentAddrType; }
    // Keeps the memo's text in the address of the type shown so far and shows the new type's.
    void SetCurrentAddrType(int AddrType);

    // The address types of another combo, with its choice.
    void InitAddrTypes(const TIDComboBox *Combo);
    // One address per entry of List, same type; empty in the add mode.
    void InitAddrList(const TAddrList &List, int Mode);
    // Each address of this card into the entry of the same type of List.
    void RetrieveAddrList(TAddrList &List) const;

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateControls();
    void FillFromAdditionalInfo(const TAdditionalOrgManagerInfo *Info);
    void CopyAddressClick();
    bool DuplicateTitle();
    void PickCode(TClassifierKind Kind);
    void PickTerritory();

    TDM &m_dm;
    const TOrgManagerData &m_caller;
    int m_iAction = emAdd;
    TAddrList m_pAddrList;
    int m_nCurrentAddrType = -1;
    QString m_strKFSID;
    QString m_strOPFID;
    QString m_strOKVEDID;
    QString m_strOKATOID;
    qint32 m_nPersonID = -1;

    QLineEdit *m_shortTitle = nullptr;
    QPlainTextEdit *m_fullTitle = nullptr;
    TIDComboBox *m_addrType = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QToolButton *m_copyAddress = nullptr;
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
    QLineEdit *m_kfs = nullptr;
    QLineEdit *m_opf = nullptr;
    QLineEdit *m_okved = nullptr;
    QLineEdit *m_okato = nullptr;
    QToolButton *m_kfsButton = nullptr;
    QToolButton *m_opfButton = nullptr;
    QToolButton *m_okvedButton = nullptr;
    QToolButton *m_okatoButton = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
