/*
 * Runs the card dialog in which an enterprise is added or changed. The address types and address
 * list must be handed over before Execute, since showEvent reads both; in the add mode it also
 * fills the fields from the caller's record. One memo serves every address type: its text moves to
 * and from m_pAddrList when the type changes, and once more when the card is accepted. Classifier
 * fields only display a code with its title, while the code itself is held in a separate member.
 * The dialog stores no row; done checks the card and takes the new number.
 */
#include "ui/EditOrgForms.h"

#include "ui/OKATOEdForms.h"
#include "ui/OKONXEdForms.h"
#include "ui/OrgDlgSupport.h"

#include "core/HelpContexts.h"
#include "views/IDComboBoxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A memo of one paragraph held to a number of characters: line breaks typed
// or pasted become blanks, and text beyond the limit is dropped.
QPlainTextEdit *LineMemo(QWidget *Parent, int Limit, int Lines)
{
    auto *memo = new QPlainTextEdit(Parent);
    memo->setTabChangesFocus(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * Lines + 12);
    // Each line break becomes one blank, so positions before the limit stay valid. With a limit of
    // 4, "ab", a break and "cd" become "ab c", and a cursor at 5 moves to 4. Text set from code
    // passes through here too.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, Limit] {
        const QString text = memo->toPlainText();
        QString fitted = text;
        fitted.replace(u'\n', u' ');
        fitted.truncate(Limit);
        // Leaving fitting text alone matters, because setPlainText clears the undo history and
        // would do so on each keystroke.
        if (fitted == text)
            return;
        // The position has to be read before setPlainText, which sends the cursor back to the
        // start.
        const int position = qMin(memo->textCursor().position(), int(fitted.size()));
        // Without the blocker setPlainText would call this handler again. Slots connected later
        // still get the signal now being delivered and then read the fitted text.
        const QSignalBlocker block(memo);
        memo->setPlainText(fitted);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
    return memo;
}

// An empty title, as an unknown code or a closed table gives, leaves the code alone without a
// dangling dash.
QString CodeWithTitle(const QString &Code, const QString &Title)
{
    return Title.isEmpty() ? Code : Code + u" — "_s + Title;
}

// A classifier field shows its code with the title; a title wider than the
// field is read in full from the field's tooltip.
void ShowCode(QLineEdit *Field, const QString &Text)
{
    Field->setText(Text);
    Field->setCursorPosition(0);
    Field->setToolTip(Text);
}

} // namespace

TEditOrgDlg::TEditOrgDlg(TDM &Tables, const TOrgManagerData &Caller, QWidget *Parent)
    : QDialog(Parent), m_dm(Tables), m_caller(Caller)
{
    setObjectName(u"EditOrgDlg"_s);
    resize(498, 408);
    // A limit of 0 or less keeps Qt's default length. The limit also cuts text set from code, not
    // just typing.
    const auto edit = [this](int Limit) {
        auto *e = new QLineEdit(this);
        if (Limit > 0)
            e->setMaxLength(Limit);
        return e;
    };
    // The buddy makes the letter after "&" in the caption a shortcut that moves the focus to the
    // field.
    const auto label = [this](const QString &Text, QWidget *Buddy) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };

    auto *names = new QGroupBox(u" Наименование "_s, this);
    auto *namesGrid = new QGridLayout(names);
    m_shortTitle = edit(84);
    m_shortTitle->setObjectName(u"ShortTitle"_s);
    m_fullTitle = LineMemo(this, 256, 2);
    m_fullTitle->setObjectName(u"FullTitle"_s);
    namesGrid->addWidget(label(u"&Краткое:"_s, m_shortTitle), 0, 0);
    namesGrid->addWidget(m_shortTitle, 0, 1);
    namesGrid->addWidget(label(u"&Полное:"_s, m_fullTitle), 1, 0);
    namesGrid->addWidget(m_fullTitle, 1, 1);

    auto *grid = new QGridLayout;
    int row = 0;
    m_addrType = new TIDComboBox(this);
    m_address = LineMemo(this, 256, 2);
    m_address->setObjectName(u"Address"_s);
    m_copyAddress = new QToolButton(this);
    m_copyAddress->setText(u"="_s);
    m_copyAddress->setToolTip(u"Копировать текущий адрес в остальные"_s);
    auto *addrBox = new QVBoxLayout;
    addrBox->addWidget(label(u"&Адрес:"_s, m_addrType));
    addrBox->addWidget(m_addrType);
    addrBox->addWidget(m_copyAddress, 0, Qt::AlignRight);
    grid->addLayout(addrBox, row, 0);
    grid->addWidget(m_address, row++, 1, 1, 3);
    // E-mail and web address are stored in 128 characters.
    m_email = edit(128);
    m_email->setObjectName(u"EMail"_s);
    m_web = edit(128);
    m_web->setObjectName(u"URL"_s);
    AddFieldPair(this, grid, row, u"E-mail:"_s, m_email, u"WWW:"_s, m_web);
    m_boss = edit(128);
    m_bossPhone = edit(32);
    AddFieldPair(this, grid, row, u"&Руководитель:"_s, m_boss, u"&Тел.:"_s, m_bossPhone);
    m_accnt = edit(128);
    m_accntPhone = edit(32);
    AddFieldPair(this, grid, row, u"&Гл. бухгалтер:"_s, m_accnt, u"Т&ел.:"_s, m_accntPhone);
    m_inn = edit(12);
    m_kpp = edit(9);
    AddFieldPair(this, grid, row, u"&ИНН:"_s, m_inn, u"&КПП:"_s, m_kpp);
    m_ogrn = edit(15);
    m_okpo = edit(8);
    AddFieldPair(this, grid, row, u"ОГР&Н:"_s, m_ogrn, u"&ОКПО:"_s, m_okpo);
    // Field and Button are references to the member pointers, so each call fills the two members
    // passed to it. The shared row counter advances with each call, which makes the order of calls
    // the order on the form.
    const auto classifier = [&](const QString &Caption, const QString &Name, QLineEdit *&Field, QToolButton *&Button) {
        Field = new QLineEdit(this);
        Field->setReadOnly(true);
        Button = new QToolButton(this);
        Button->setText(u"..."_s);
        Button->setObjectName(Name);
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(Field, 1);
        box->addWidget(Button);
        grid->addWidget(label(Caption, Field), row, 0);
        grid->addLayout(box, row++, 1, 1, 3);
    };
    classifier(u"ОКФС:"_s, u"KFSButton"_s, m_kfs, m_kfsButton);
    classifier(u"OKОПФ:"_s, u"OPFButton"_s, m_opf, m_opfButton);
    classifier(u"ОКВ&ЭД:"_s, u"OKVEDButton"_s, m_okved, m_okvedButton);
    classifier(u"ОКАТ&О:"_s, u"OKATOButton"_s, m_okato, m_okatoButton);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"Отмена"_s, this);
    // A push button in a dialog otherwise becomes the default button when it gets the focus; this
    // keeps that role away from Cancel and Help.
    m_cancel->setAutoDefault(false);
    m_help = new QPushButton(u"&Помощь"_s, this);
    m_help->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);

    auto *top = new QVBoxLayout(this);
    top->addWidget(names);
    top->addLayout(grid);
    top->addStretch();
    top->addLayout(buttons);

    // Enter walks through the card; only a button closes it.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_shortTitle, m_fullTitle, m_address, m_addrType, m_email, m_boss, m_bossPhone, m_accnt, m_accntPhone,
             m_inn, m_okpo, m_kfs, m_opf, m_okved, m_okato, m_kpp, m_web, m_ogrn}) {
        // The read-only classifier fields are in the list as well, so Enter passes through them.
        // StrongFocus accepts Tab and click but not the wheel, so scrolling over a field does not
        // pull the focus to it.
        w->installEventFilter(this);
        w->setFocusPolicy(Qt::StrongFocus);
    }
    const std::initializer_list<QWidget *> order{m_shortTitle, m_fullTitle, m_addrType, m_address, m_copyAddress, m_email, m_web, m_boss, m_bossPhone,
                 m_accnt, m_accntPhone, m_inn, m_kpp, m_ogrn, m_okpo, m_kfs, m_kfsButton, m_opf, m_opfButton, m_okved,
                 m_okvedButton, m_okato, m_okatoButton, m_ok, m_cancel, m_help};
    // Links neighbours pair by pair from first to last: a, b, c gives (a, b) and then (b, c).
    // Enter follows the same chain through focusNextChild, so a new field needs a place in this
    // list.
    for (auto w = order.begin(); w + 1 != order.end(); ++w)
        setTabOrder(*w, *(w + 1));

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The mode is read at the click, not now, because Execute sets it after construction.
    connect(m_help, &QPushButton::clicked, this,
            [this] { ShowHelpContext(m_iAction == emAdd ? 10050 : 10056); });
    connect(m_shortTitle, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(m_fullTitle, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });
    connect(m_boss, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(m_accnt, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // currentIndexChanged also comes when code changes the index, whereas activated comes just for
    // the user's choice, so a change from code does not move the focus.
    connect(m_addrType, &QComboBox::currentIndexChanged, this,
            [this] { SetCurrentAddrType(m_addrType->GetItemID()); });
    // Choosing a type in the list goes on to its address.
    connect(m_addrType, &QComboBox::activated, m_address, [this] { m_address->setFocus(); });
    connect(m_copyAddress, &QToolButton::clicked, this, [this] { CopyAddressClick(); });
    connect(m_kfsButton, &QToolButton::clicked, this, [this] {
        RunHandler([this] { PickCode(TClassifierKind::KFS); }, u" из TEditOrgDlg.KFSButtonClick");
    });
    connect(m_opfButton, &QToolButton::clicked, this, [this] {
        RunHandler([this] { PickCode(TClassifierKind::OPF); }, u" из TEditOrgDlg.OPFButtonClick");
    });
    connect(m_okvedButton, &QToolButton::clicked, this, [this] {
        RunHandler([this] { PickCode(TClassifierKind::OKVED); }, u" из TEditOrgDlg.OKVEDButtonClick");
    });
    connect(m_okatoButton, &QToolButton::clicked, this,
            [this] { RunHandler([this] { PickTerritory(); }, u" из TEditOrgDlg.OKATOButtonClick"); });
    // Sets the state of an empty card: OK and both phone fields are disabled until a name is
    // entered.
    UpdateControls();
}

// The mode must be stored before exec, because showEvent, done and the help button read it while
// the dialog runs.
bool TEditOrgDlg::Execute(int Mode)
{
    m_iAction = Mode;
    return exec() == Accepted;
}

// Makes the getter and setter of a one-line field: (INN, m_inn) gives INN() and SetINN(). The
// setters of the short title and the two person names also trigger UpdateControls through
// textChanged.
#define KVOR_CARD_TEXT(Name, Field)                                                                                   \
    QString TEditOrgDlg::Name() const { return Field->text(); }                                                       \
    void TEditOrgDlg::Set##Name(const QString &Text) { Field->setText(Text); }
KVOR_CARD_TEXT(ShortTitle, m_shortTitle)
KVOR_CARD_TEXT(EMail, m_email)
KVOR_CARD_TEXT(URL, m_web)
KVOR_CARD_TEXT(BossName, m_boss)
KVOR_CARD_TEXT(BossPhone, m_bossPhone)
KVOR_CARD_TEXT(AccntName, m_accnt)
KVOR_CARD_TEXT(AccntPhone, m_accntPhone)
KVOR_CARD_TEXT(INN, m_inn)
KVOR_CARD_TEXT(KPP, m_kpp)
KVOR_CARD_TEXT(OKPO, m_okpo)
KVOR_CARD_TEXT(OGRN, m_ogrn)
#undef KVOR_CARD_TEXT

QString TEditOrgDlg::FullTitle() const
{
    return m_fullTitle->toPlainText();
}

// The text passes through the memo's handler, so FullTitle can return it shortened and with blanks
// for line breaks.
void TEditOrgDlg::SetFullTitle(const QString &Text)
{
    m_fullTitle->setPlainText(Text);
}

void TEditOrgDlg::SetKFSID(const QString &Code)
{
    // The code is kept apart because the field's text also holds the title; PickCode starts from
    // this member.
    m_strKFSID = Code;
    ShowCode(m_kfs, CodeWithTitle(Code, m_dm.GetKFSTitle(Code).trimmed()));
}

void TEditOrgDlg::SetOPFID(const QString &Code)
{
    m_strOPFID = Code;
    ShowCode(m_opf, CodeWithTitle(Code, m_dm.GetOPFTitle(Code).trimmed()));
}

// The title is looked up by the beginning of the code, so an incomplete code shows the title of
// the first activity that starts with it.
void TEditOrgDlg::SetOKVEDID(const QString &Code)
{
    m_strOKVEDID = Code;
    ShowCode(m_okved, CodeWithTitle(Code, m_dm.GetOKVEDTitle(Code).trimmed()));
}

void TEditOrgDlg::SetOKATOID(const QString &Code)
{
    // The code is kept as given, blanks included; just the displayed copy is trimmed.
    m_strOKATOID = Code;
    ShowCode(m_okato, CodeWithTitle(Code.trimmed(), m_dm.GetOKATOTitle(Code)));
}

// ---- addresses -----------------------------------------------------------------------------

void TEditOrgDlg::SetCurrentAddrType(int AddrType)
{
    // Going on with the same type would replace text being typed with the older text from the
    // list.
    if (AddrType == m_nCurrentAddrType)
        return;
    // The old text must be saved before the memo is refilled, and the current type changes last
    // because this look-up needs the old one. Going from 0 to 1 stores the memo in record 0, shows
    // record 1 and then sets the type to 1.
    if (TAddrRec *old = FindAddr(m_pAddrList, m_nCurrentAddrType))
        old->SetAddress(m_address->toPlainText());
    const TAddrRec *shown = FindAddr(m_pAddrList, AddrType);
    m_address->setPlainText(shown ? shown->Address() : QString());
    m_nCurrentAddrType = AddrType;
}

void TEditOrgDlg::InitAddrTypes(const TIDComboBox *Combo)
{
    // Clearing and refilling the combo changes its index, which would otherwise run
    // SetCurrentAddrType in the middle of the copying. The memo is loaded later, in showEvent.
    const QSignalBlocker block(m_addrType);
    m_addrType->clear();
    for (int i = 0; i < Combo->count(); ++i)
        m_addrType->AddItem(Combo->itemText(i), Combo->GetID(i));
    m_addrType->setCurrentIndex(Combo->currentIndex());
}

// A new enterprise gets the same address types but blank texts and the ID -1, so no address of
// another enterprise is carried over. The records are built anew, so their modified marks start
// cleared.
void TEditOrgDlg::InitAddrList(const TAddrList &List, int Mode)
{
    m_pAddrList.clear();
    for (const TAddrRec &a : List)
        m_pAddrList.emplace_back(Mode == emAdd ? QString() : a.Address(), a.AddrType(), Mode == emAdd ? -1 : a.AddrID());
}

// Replaces records of List that have a matching type and adds none. Assign copies the ID and the
// modified mark along with the text.
void TEditOrgDlg::RetrieveAddrList(TAddrList &List) const
{
    for (const TAddrRec &a : m_pAddrList)
        if (TAddrRec *target = FindAddr(List, a.AddrType()))
            target->Assign(a);
}

// The current type's record is written too, and SetAddress marks just those whose text differs. An
// empty memo therefore blanks the other addresses.
void TEditOrgDlg::CopyAddressClick()
{
    const QString text = m_address->toPlainText();
    for (TAddrRec &a : m_pAddrList)
        a.SetAddress(text);
}

// ---- showing and closing -------------------------------------------------------------------------

void TEditOrgDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (m_iAction == emAdd) {
        setWindowTitle(u"Добавление нового предприятия"_s);
        // The caller's name serves as both titles at first; FillFromAdditionalInfo below replaces
        // the full one when the extended card has a full name. These values override what the
        // setters put in earlier.
        SetShortTitle(m_caller.szOrgName.Get());
        SetFullTitle(m_caller.szOrgName.Get());
        SetINN(m_caller.szOrgINN.Get());
        SetOKPO(m_caller.szOrgOKPO.Get());
        SetKPP(m_caller.szOrgKPP.Get());
        SetOGRN(m_caller.szOrgOGRN.Get());
        SetOKVEDID(m_caller.szOKVED.Get());
        // Zero or less means no code was given. The format pads to at least two digits: 5 becomes
        // "05", 12 stays "12".
        if (m_caller.nOKFS > 0)
            SetKFSID(QString::asprintf("%.2d", int(m_caller.nOKFS)));
        if (m_caller.nOPF > 0)
            SetOPFID(QString::asprintf("%.2d", int(m_caller.nOPF)));
        FillFromAdditionalInfo(m_caller.pReserved);
    } else {
        setWindowTitle(u"Изменение предприятия"_s);
    }
    // Resetting to -1, which is none of the known types, gets past the early return and keeps
    // leftover memo text out of the list. It must follow the filling above so that the memo shows
    // the addresses just put in.
    m_nCurrentAddrType = -1;
    SetCurrentAddrType(m_addrType->GetItemID());
    UpdateControls();
    // A long name or code reads from its beginning, not from its end.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setCursorPosition(0);
    m_shortTitle->setFocus();
}

void TEditOrgDlg::FillFromAdditionalInfo(const TAdditionalOrgManagerInfo *Info)
{
    if (!QualifiedCard(Info))
        return;
    // Empty texts are skipped, so an extended card that lacks a value does not wipe one already
    // taken from the main record.
    const auto fill = [](const QString &Text, auto &&Set) {
        if (!Text.isEmpty())
            Set(Text);
    };
    fill(Info->szFullName.Get(), [this](const QString &t) { SetFullTitle(t); });
    fill(Info->szBoss.Get(), [this](const QString &t) { SetBossName(t); });
    fill(Info->szBookKeeper.Get(), [this](const QString &t) { SetAccntName(t); });
    fill(Info->szPhoneBoss.Get(), [this](const QString &t) { SetBossPhone(t); });
    fill(Info->szPhoneBK.Get(), [this](const QString &t) { SetAccntPhone(t); });
    fill(Info->szEmail.Get(), [this](const QString &t) { SetEMail(t); });
    fill(Info->szOKATO.Get(), [this](const QString &t) { SetOKATOID(t); });
    fill(Info->szOKVED.Get(), [this](const QString &t) { SetOKVEDID(t); });
    const std::pair<QString, int> addresses[] = {{Info->szAddress.Get(), kFactAddrType},
                                                 {Info->szUrAddress.Get(), kLegalAddrType},
                                                 {Info->szPAddress.Get(), kPostAddrType}};
    // The texts go into the records, not the memo, which showEvent loads afterwards. A type
    // without a record in the list is passed over.
    for (const auto &[text, type] : addresses)
        if (TAddrRec *a = FindAddr(m_pAddrList, type); a && !text.isEmpty())
            a->SetAddress(text);
}

// A name of blanks counts as none. A disabled phone field keeps its text, and done relies on the
// state of the OK button set here.
void TEditOrgDlg::UpdateControls()
{
    m_bossPhone->setEnabled(!m_boss->text().trimmed().isEmpty());
    m_accntPhone->setEnabled(!m_accnt->text().trimmed().isEmpty());
    // A card without any name cannot be kept.
    m_ok->setEnabled(!ShortTitle().trimmed().isEmpty() || !FullTitle().trimmed().isEmpty());
}

// Compares exactly, letter case and outer blanks included, against the whole list, even rows
// hidden by the search condition. Empty titles and null values never count as repeats. The short
// title is checked first, and the field at fault gets the focus.
bool TEditOrgDlg::DuplicateTitle()
{
    const QString shortTitle = ShortTitle();
    const QString fullTitle = FullTitle();
    const auto taken = [this](TLPersonField F, const QString &Text) {
        if (Text.isEmpty())
            return false;
        for (const TDataRow &row : m_dm.PersonRows())
            if (!row.at(F).isNull() && row.at(F).toString() == Text)
                return true;
        return false;
    };
    if (taken(lpShortTitle, shortTitle)) {
        m_shortTitle->setFocus();
        ShowWarningFmt(u"Повтор краткого названия \"%s\""_s, {shortTitle});
        return true;
    }
    if (taken(lpFullTitle, fullTitle)) {
        m_fullTitle->setFocus();
        ShowWarningFmt(u"Повтор полного названия \"%s\""_s, {fullTitle});
        return true;
    }
    return false;
}

void TEditOrgDlg::done(int Result)
{
    if (Result == Accepted) {
        // Returning without QDialog::done keeps the dialog open with its entries. This repeats the
        // name rule for an accept that does not come from the button.
        if (!m_ok->isEnabled())
            return;
        // In the change mode the enterprise's own row would match its unchanged titles, so the
        // check is for new cards.
        if (m_iAction == emAdd && DuplicateTitle())
            return;
        bool numbered = true;
        // The number is taken after the checks, so a refused card uses none up. GetNewID raises an
        // error when the list file cannot be written, and the card then stays open.
        if (m_iAction == emAdd)
            numbered = RunHandler([this] { m_nPersonID = m_dm.GetNewID(); });
        if (!numbered)
            return;
        // The memo reaches the list only on a change of type, so the address shown last must be
        // stored here, before the caller collects the list.
        if (TAddrRec *a = FindAddr(m_pAddrList, m_nCurrentAddrType))
            a->SetAddress(m_address->toPlainText());
    }
    QDialog::done(Result);
}

bool TEditOrgDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(Event);
        // Enter on the number pad carries KeypadModifier, which is masked out so that both keys
        // count; Enter with Shift or Ctrl passes through. Returning true stops the memo from
        // adding a line break and the dialog from pressing its default button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        break;
    }
    // OK is not the default while a listed field has the focus and becomes so again when the focus
    // leaves. Between two fields FocusOut comes first, so it ends up off. Both events still go on
    // to the widget.
    case QEvent::FocusIn:
        m_ok->setDefault(false);
        break;
    case QEvent::FocusOut:
        m_ok->setDefault(true);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- classifier pickers -------------------------------------------------------------------------

void TEditOrgDlg::PickCode(TClassifierKind Kind)
{
    TOKONXEdDlg picker(m_dm, this);
    const TSelectKind kind = Kind == TClassifierKind::KFS   ? skKFS
                             : Kind == TClassifierKind::OPF ? skOPF
                                                            : skOKVED;
    picker.SetSelectKind(kind);
    const QString start = kind == skKFS ? m_strKFSID : kind == skOPF ? m_strOPFID : m_strOKVEDID;
    // The picker opens at the code the card holds now; cancelling it leaves the code and its title
    // as they were.
    picker.SetSelectID(start);
    if (!picker.Execute())
        return;
    if (kind == skKFS)
        SetKFSID(picker.SelectID());
    else if (kind == skOPF)
        SetOPFID(picker.SelectID());
    else
        SetOKVEDID(picker.SelectID());
    UpdateControls();
}

void TEditOrgDlg::PickTerritory()
{
    TOKATOEdDlg picker(m_dm, this);
    picker.SetSelectID(m_strOKATOID);
    if (!picker.Execute())
        return;
    // Going through the setter renews the title and tooltip together with the stored code.
    SetOKATOID(picker.SelectID());
    UpdateControls();
}
