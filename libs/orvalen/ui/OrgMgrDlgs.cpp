/*
 * Runs the window in which the user finds, views, adds, changes and deletes enterprises and picks
 * one for the caller. The rows, the current row and the search condition live in m_dm; a move in
 * the list sets the current row there, and the OnPersonChange callback brings list, card and
 * buttons back into step. Three flags (m_filling, m_followingList, m_bRecording) keep that circle
 * from feeding on itself. Execute applies the caller's record before the event loop starts and
 * writes the answer back after it; done() decides in between whether the changes are saved.
 */
#include "ui/OrgMgrDlgs.h"

#include "ui/EditOrgForms.h"
#include "ui/OrgDlgSupport.h"

#include "core/HelpContexts.h"
#include "views/IDComboBoxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The search fields, in the order of the combo.
enum TFindWhat { fwNone, fwShortTitle, fwFullTitle, fwBoss, fwAccnt, fwAddress, fwINN, fwOKPO, fwOKVED };
// Must stay in step with TFindWhat, because the combo's index is used as the enum value: index 6
// shows "ИНН" and is fwINN. The empty first item means no search.
constexpr const char16_t *kFindWhat[] = {u"",    u"Наименование", u"Полное наименование", u"Руководитель",
                                         u"Гл. бухгалтер", u"Адрес", u"ИНН", u"ОКПО", u"Деятельность"};

// Click focus keeps the field out of the Tab order, while its text can still be selected and
// copied with the mouse.
QLineEdit *ReadOnlyField(QWidget *Parent)
{
    auto *e = new QLineEdit(Parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setBackgroundRole(QPalette::ToolTipBase);
    return e;
}

QPlainTextEdit *ReadOnlyMemo(QWidget *Parent)
{
    auto *e = new QPlainTextEdit(Parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    // Two lines of text plus 12 pixels for frame and margins: with a line spacing of 16 the memo
    // is 44 pixels high. Longer text scrolls.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * 2 + 12);
    return e;
}

// A card field reads from its beginning; a text wider than the field is
// read in full from its tooltip.
void ShowFromStart(QLineEdit *Field, const QString &Text)
{
    Field->setText(Text);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    Field->setCursorPosition(0);
    Field->setToolTip(Text);
}

QString RowText(const TDataRow &Row, TLPersonField F)
{
    return Row.at(F).isNull() ? QString() : Row.at(F).toString();
}

} // namespace

// Widgets come first, then their contents, then the connections, so that filling the combos calls
// no handler while half the window is still missing. The tables' callback is set after that, since
// it touches the list, the card and the buttons.
TOrgMgrDlg::TOrgMgrDlg(TDM &Tables, const TOrgManagerData &Caller, QWidget *Parent)
    : QDialog(Parent), m_dm(Tables), m_caller(Caller)
{
    setObjectName(u"OrgMgrDlg"_s);
    setWindowTitle(u"Менеджер предприятий"_s);
    resize(595, 465);

    auto *toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->addWidget(new QLabel(u"Найти:  "_s, toolBar));
    m_findWhat = new QComboBox(toolBar);
    m_findWhat->setObjectName(u"FindWhat"_s);
    m_findWhat->setFixedWidth(150);
    for (const char16_t *item : kFindWhat)
        m_findWhat->addItem(QString::fromUtf16(item));
    toolBar->addWidget(m_findWhat);
    m_containsLabel = new QLabel(u"   содержит  "_s, toolBar);
    toolBar->addWidget(m_containsLabel);
    m_findText = new QLineEdit(toolBar);
    m_findText->setObjectName(u"FindText"_s);
    m_findText->setFixedWidth(264);
    m_findText->installEventFilter(this);
    toolBar->addWidget(m_findText);
    m_actFind = toolBar->addAction(u"Найти"_s);
    m_actFind->setObjectName(u"actFind"_s);
    m_actFind->setToolTip(u"Отбор предприятий"_s);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"OrgList"_s);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({u"Название"_s});
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The card of the current enterprise, read only.
    auto *card = new QWidget(this);
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    const auto label = [card](const QString &Text) { return new QLabel(Text, card); };
    m_fullTitle = ReadOnlyMemo(card);
    grid->addWidget(label(u"Полное наименование:"_s), row, 0);
    grid->addWidget(m_fullTitle, row++, 1, 1, 3);
    m_addrType = new TIDComboBox(card);
    for (const TAddrTypeDef &t : kAddrTypes)
        m_addrType->AddItem(QString::fromUtf16(t.Caption), t.ID);
    // Selected before currentIndexChanged is connected; the first address is shown by
    // ShowCurrentOrg at the end of the constructor.
    m_addrType->SetItemByID(kLegalAddrType);
    m_address = ReadOnlyMemo(card);
    auto *addrBox = new QVBoxLayout;
    addrBox->addWidget(label(u"Адрес:"_s));
    addrBox->addWidget(m_addrType);
    grid->addLayout(addrBox, row, 0);
    grid->addWidget(m_address, row++, 1, 1, 3);
    m_email = ReadOnlyField(card);
    m_web = ReadOnlyField(card);
    AddFieldPair(card, grid, row, u"E-mail:"_s, m_email, u"WWW:"_s, m_web);
    m_boss = ReadOnlyField(card);
    m_bossPhone = ReadOnlyField(card);
    AddFieldPair(card, grid, row, u"Руководитель:"_s, m_boss, u"Тел.:"_s, m_bossPhone);
    m_accnt = ReadOnlyField(card);
    m_accntPhone = ReadOnlyField(card);
    AddFieldPair(card, grid, row, u"Гл. бухгалтер:"_s, m_accnt, u"Тел.:"_s, m_accntPhone);
    m_inn = ReadOnlyField(card);
    m_kpp = ReadOnlyField(card);
    AddFieldPair(card, grid, row, u"ИНН:"_s, m_inn, u"КПП:"_s, m_kpp);
    m_ogrn = ReadOnlyField(card);
    m_okpo = ReadOnlyField(card);
    AddFieldPair(card, grid, row, u"ОГРН:"_s, m_ogrn, u"ОКПО:"_s, m_okpo);
    // Code and Title are references to the member pointers, so the call both creates the two
    // fields and stores them. The row number advances in the last addWidget, after the three cells
    // have used the same value.
    const auto codeRow = [&](const QString &Caption, QLineEdit *&Code, QLineEdit *&Title) {
        Code = ReadOnlyField(card);
        Code->setFixedWidth(80);
        Title = ReadOnlyField(card);
        grid->addWidget(label(Caption), row, 0);
        grid->addWidget(Code, row, 1);
        grid->addWidget(Title, row++, 2, 1, 2);
    };
    codeRow(u"ОКФС:"_s, m_kfsCode, m_kfsTitle);
    codeRow(u"ОКОПФ:"_s, m_opfCode, m_opfTitle);
    codeRow(u"ОКВЭД:"_s, m_okvedCode, m_okvedTitle);
    codeRow(u"ОКАТО:"_s, m_okatoCode, m_okatoTitle);

    auto *buttons = new QVBoxLayout;
    m_ok = AddButton(u"OK"_s, QString());
    m_ok->setDefault(true);
    m_close = AddButton(u"Закрыть"_s, QString());
    m_help = AddButton(u"&Помощь"_s, QString());
    m_varOpen = AddButton(u"&Открыть вариант..."_s, u"Открыть список вариантов для\r\nтекущего предприятия"_s);
    m_varCreate = AddButton(u"Создать вариант..."_s, u"Создать новый вариант для\r\nтекущего предприятия"_s);
    m_add = AddButton(u"Добавить..."_s, u"Добавить новое предприятие"_s);
    m_change = AddButton(u"Изменить..."_s, u"Изменить характеристики\r\nтекущего предприятия"_s);
    m_delete = AddButton(u"Удалить..."_s, u"Удалить текущее предприятие и\r\nвсе связанные с ним варианты"_s);
    for (QPushButton *b : {m_ok, m_close, m_help, m_varOpen, m_varCreate, m_add, m_change, m_delete})
        buttons->addWidget(b);
    // The indexes count the spacings too. The first gap goes in at 3, before the variant buttons,
    // and moves them to 4 and 5; the second at 6 therefore falls just before the add button.
    // Adding or reordering buttons means working out both numbers again.
    buttons->insertSpacing(3, 12);
    buttons->insertSpacing(6, 12);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(card);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(buttons);
    auto *top = new QVBoxLayout(this);
    top->addWidget(toolBar);
    top->addLayout(body, 1);

    // The two variant buttons accept just as OK does: through done(), which saves, and back to
    // Execute, which fills the caller's record.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_varOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_varCreate, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpContext(m_helpContext); });
    // These three are not wrapped here because OrgBtnClick runs its action inside RunHandler
    // itself.
    connect(m_add, &QPushButton::clicked, this, [this] { OrgBtnClick(oaAdd); });
    connect(m_change, &QPushButton::clicked, this, [this] { OrgBtnClick(oaChange); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OrgBtnClick(oaDelete); });
    connect(m_findWhat, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { FindWhatChange(); }); });
    connect(m_findText, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(m_actFind, &QAction::triggered, this, [this] { RunHandler([this] { FindExecute(); }); });
    connect(m_addrType, &QComboBox::currentIndexChanged, this,
            [this] { SetCurrentAddrType(m_addrType->GetItemID()); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { ListCurrentChanged(); });
    // A double click counts as OK, and so does nothing while no enterprise is current and OK is
    // disabled.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            m_ok->click();
    });
    // Alt+Down opens the list of search fields from anywhere in the window.
    auto *dropDown = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), this);
    connect(dropDown, &QShortcut::activated, this, [this] {
        m_findWhat->setFocus();
        m_findWhat->showPopup();
    });

    m_dm.OnPersonChange = [this] { PersonDataChange(); };
    // Looks once a second for changes another copy of the program has written. The timer is a
    // child of the dialog and stops with it.
    auto *refresh = new QTimer(this);
    refresh->setInterval(1000);
    connect(refresh, &QTimer::timeout, this, [this] { RefreshList(); });
    refresh->start();
    // One address per type from the start: the card editor takes its types
    // from here, and an empty list must not lose the first enterprise's addresses.
    BuildAddrList();
    FillList();
    ShowCurrentOrg(true);
    UpdateControls();
}

TOrgMgrDlg::~TOrgMgrDlg()
{
    // The callback holds a pointer to this dialog, and the tables outlive it: left in place, the
    // next change of the data would call into a destroyed object.
    m_dm.OnPersonChange = nullptr;
}

QPushButton *TOrgMgrDlg::AddButton(const QString &Caption, const QString &Hint)
{
    auto *b = new QPushButton(Caption, this);
    // An auto-default button becomes the default one when it gets the focus; switching that off
    // leaves Enter with OK.
    b->setAutoDefault(false);
    b->setToolTip(Hint);
    return b;
}

// Returns true when the user accepted, with the record filled from the current enterprise. After
// any other close the record gets at most the deletion mark, appended to the flags it already
// holds.
bool TOrgMgrDlg::Execute(TOrgManagerData &O)
{
    ApplyMgrData(O);
    const bool accepted = exec() == Accepted;
    if (!accepted) {
        // A close that saved the changes still reports a deletion: the
        // caller removes the variants of the enterprises deleted.
        if (m_bHasDeletions && !m_bCloseAsCancel)
            O.szFlags.Set(O.szFlags.Get() + u'D');
        return false;
    }
    m_dm.UpdateOrgManagerData(O, m_bHasDeletions);
    return true;
}

void TOrgMgrDlg::ApplyMgrData(const TOrgManagerData &O)
{
    // The set names the buttons to hide, not those to show: an empty set leaves all six visible,
    // and one with obOrgDel takes away deletion.
    const std::pair<TOrgButton, QPushButton *> hidden[] = {
        {obHelp, m_help},   {obVarOpen, m_varOpen}, {obVarCreate, m_varCreate},
        {obOrgAdd, m_add},  {obOrgChg, m_change},   {obOrgDel, m_delete},
    };
    for (const auto &[member, button] : hidden)
        button->setVisible(!O.OrgButtons.Contains(member));
    // Comes in the same set but hides nothing: it turns the close button into a cancel, which
    // done() and Execute read when the window closes.
    m_bCloseAsCancel = O.OrgButtons.Contains(obCloseAsCancel);
    m_close->setText(m_bCloseAsCancel ? u"Отмена"_s : u"Закрыть"_s);
    m_helpContext = m_bCloseAsCancel ? 10055 : 10045;
    m_dm.LocateEnterprise(O.iOrgID, O.szOrgINN.Get(), O.szOrgOKPO.Get(), O.szOrgName.Get());
}

void TOrgMgrDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The index moves from the empty item to the short title, and that runs FindWhatChange, which
    // puts the focus into the search text. The list must therefore take the focus after this line,
    // not before it.
    m_findWhat->setCurrentIndex(fwShortTitle);
    m_list->setFocus();
    // FillList scrolled before the window had its final size, so the current row may still be out
    // of view.
    if (QTreeWidgetItem *item = m_list->currentItem())
        m_list->scrollToItem(item);
}

void TOrgMgrDlg::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
    // Qt sends this event on losing activation as well as on gaining it; only the gain matters.
    // Coming back from another window then shows fresh data without waiting for the timer.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshList();
}

void TOrgMgrDlg::RefreshList()
{
    // Not while the card editor or a question is open above the list.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)
        return;
    m_dm.Refresh();
}

bool TOrgMgrDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_findText) {
        // Enter in the search text searches; it never closes the list.
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The action is disabled while the text is empty. The key is swallowed even then,
                // otherwise it would go on to the dialog.
                if (m_actFind->isEnabled())
                    m_actFind->trigger();
                return true;
            }
        } else if (Event->type() == QEvent::FocusIn) {
            // While the text has the focus Enter belongs to the search, so OK gives up its default
            // mark and gets it back on FocusOut.
            m_ok->setDefault(false);
        } else if (Event->type() == QEvent::FocusOut) {
            m_ok->setDefault(true);
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Accept, reject, Escape and the window's close button all end here, which makes it the one place
// where saving is decided. Returning without calling QDialog::done leaves the window open and
// exec() running.
void TOrgMgrDlg::done(int Result)
{
    // In close-as-cancel mode only acceptance keeps the changes; otherwise
    // every close does. A failed save keeps the dialog open after OK; a
    // list that cannot be written (a read-only folder, say) is no trap all
    // the same: any other close asks whether to leave it unsaved, the file
    // as it was.
    const bool save = !m_bCloseAsCancel || Result == Accepted;
    // The order of the tests matters: saving is tried first, and the question comes up only if it
    // failed and the close was not OK. With OK a failure returns at once; otherwise any answer but
    // yes keeps the window open.
    if (save && !m_dm.SaveChanges() &&
        (Result == Accepted ||
         ConfirmYesNo(u"Изменения списка предприятий не сохранены. Закрыть список без их сохранения?"_s) != mrYes))
        return;
    QDialog::done(Result);
}

// ---- search --------------------------------------------------------------------------------

void TOrgMgrDlg::FindWhatChange()
{
    // Choosing a field leaves the condition in force as it is until the user searches. Choosing
    // the empty item searches at once, and with no field that installs an empty condition, which
    // brings back the whole list.
    if (m_findWhat->currentIndex() > fwNone) {
        // A disabled widget cannot take the focus, and UpdateControls would enable this one only
        // at the end.
        m_findText->setEnabled(true);
        m_findText->setFocus();
    } else {
        FindExecute();
    }
    UpdateControls();
}

void TOrgMgrDlg::FindExecute()
{
    // Setting the condition may move the current row, so the enterprise is remembered by its id
    // and looked up again afterwards.
    const qint32 remembered = m_dm.CurrentID();
    const int what = m_findWhat->currentIndex();
    const QString text = m_findText->text();
    TDM::TPersonCondition condition;
    // The text and the column are captured by value, because the tables keep the condition after
    // this method has returned.
    const auto contains = [text](TLPersonField F) {
        return [text, F](const TDataRow &Row) { return FieldContains(RowText(Row, F), text); };
    };
    switch (what) {
    case fwShortTitle: condition = contains(lpShortTitle); break;
    case fwFullTitle: condition = contains(lpFullTitle); break;
    case fwBoss: condition = contains(lpBoss); break;
    case fwAccnt: condition = contains(lpAccnt); break;
    case fwINN: condition = contains(lpINN); break;
    case fwOKPO: condition = contains(lpOKPO); break;
    case fwAddress: {
        // Searches the type of address the card shows now; a type without a column falls back to
        // the legal address. The column is fixed at this moment: switching the type later changes
        // the card, not the condition.
        const int column = AddrColumn(CurrentAddrType());
        condition = contains(TLPersonField(column < 0 ? lpLegalAddr : column));
        break;
    }
    case fwOKVED: {
        // The tables hold the condition, so a pointer to them lasts as long as it does.
        TDM *dm = &m_dm;
        condition = [text, dm](const TDataRow &Row) {
            const QString code = RowText(Row, lpOKVED);
            return FieldContains(code, text) || FieldContains(dm->GetOKVEDTitle(code), text);
        };
        break;
    }
    default: break;
    }
    m_dm.SetCondition(std::move(condition));
    const int row = m_dm.RowOf(remembered);
    // Goes back to the remembered enterprise if it still exists and meets the condition; otherwise
    // the current row stays where SetCondition left it.
    if (row >= 0 && m_dm.Passes(row))
        m_dm.SetCurrent(row);
    UpdateControls();
}

// ---- showing -------------------------------------------------------------------------------

void TOrgMgrDlg::UpdateControls()
{
    const bool searching = m_findWhat->currentIndex() > fwNone;
    if (!searching) {
        // Clearing a text that is not empty emits textChanged and enters this method again. The
        // inner call finds the text empty, so clear() emits nothing more and the recursion ends
        // there.
        m_findText->clear();
    }
    m_findText->setEnabled(searching);
    m_actFind->setEnabled(searching && !m_findText->text().isEmpty());
    m_containsLabel->setEnabled(searching);

    // Adding is possible only with the whole list shown, not while a search condition is in force.
    m_add->setEnabled(m_dm.PersonOpen() && !m_dm.HasCondition());
    const bool hasOrg = m_dm.PersonOpen() && m_dm.CurrentID() > 0;
    for (QPushButton *b : {m_ok, m_varOpen, m_varCreate, m_change, m_delete})
        b->setEnabled(hasOrg);
    if (!hasOrg) {
        // Zero matches no valid id, so ShowCurrentOrg will redraw the card even if the same
        // enterprise becomes current again.
        m_nCurrOrgID = 0;
        for (QLineEdit *e : {m_boss, m_bossPhone, m_accnt, m_accntPhone, m_okvedCode, m_okvedTitle, m_okatoCode,
                             m_okatoTitle, m_kfsCode, m_kfsTitle, m_opfCode, m_opfTitle, m_email, m_web, m_inn,
                             m_kpp, m_ogrn, m_okpo})
            e->clear();
        m_fullTitle->clear();
        m_address->clear();
    }
}

void TOrgMgrDlg::PersonDataChange()
{
    // When the change began with a click in the list, refilling would delete the items in the
    // middle of the list's own signal.
    if (!m_followingList)
        FillList();
    // With no current enterprise this returns without touching the card; the UpdateControls call
    // after it does the clearing.
    ShowCurrentOrg(true);
    UpdateControls();
}

void TOrgMgrDlg::FillList()
{
    // clear() and setCurrentItem() emit currentItemChanged. Without the flag ListCurrentChanged
    // would answer them and overwrite the current row that this method is about to show.
    m_filling = true;
    m_list->clear();
    QTreeWidgetItem *current = nullptr;
    for (int r : m_dm.VisibleRows()) {
        const TDataRow &row = m_dm.PersonRows()[size_t(r)];
        auto *item = new QTreeWidgetItem(m_list, {RowText(row, lpShortTitle)});
        // The item keeps its row number in the table, not its place in the list: with rows 1 and 3
        // visible, the second item holds 3. The numbers hold only until the rows change, hence the
        // complete refill.
        item->setData(0, Qt::UserRole, r);
        if (r == m_dm.Current())
            current = item;
    }
    if (current) {
        m_list->setCurrentItem(current);
        m_list->scrollToItem(current);
    }
    m_filling = false;
}

void TOrgMgrDlg::ListCurrentChanged()
{
    if (m_filling)
        return;
    QTreeWidgetItem *item = m_list->currentItem();
    // Tells PersonDataChange that the list already stands on the right item, so only the card and
    // the buttons need redrawing.
    m_followingList = true;
    m_dm.SetCurrent(item ? item->data(0, Qt::UserRole).toInt() : -1);
    m_followingList = false;
}

void TOrgMgrDlg::ShowCurrentOrg(bool Force)
{
    const qint32 id = m_dm.CurrentID();
    if (id <= 0 || (!Force && id == m_nCurrOrgID))
        return;
    m_nCurrOrgID = id;
    // Has to come before the SetCurrentAddrType call at the end, which takes the address from this
    // list.
    BuildAddrList();
    m_fullTitle->setPlainText(m_dm.Field(lpFullTitle));
    const std::pair<QLineEdit *, TLPersonField> texts[] = {
        {m_boss, lpBoss}, {m_bossPhone, lpBossPhone}, {m_accnt, lpAccnt}, {m_accntPhone, lpAccntPhone},
        {m_email, lpEmail}, {m_web, lpURL},           {m_inn, lpINN},     {m_kpp, lpKPP},
        {m_ogrn, lpOGRN},   {m_okpo, lpOKPO},
    };
    for (const auto &[field, column] : texts)
        ShowFromStart(field, m_dm.Field(column));
    const QString kfs = m_dm.Field(lpKFS);
    ShowFromStart(m_kfsCode, kfs);
    ShowFromStart(m_kfsTitle, m_dm.GetKFSTitle(kfs));
    const QString opf = m_dm.Field(lpOPF);
    ShowFromStart(m_opfCode, opf);
    ShowFromStart(m_opfTitle, m_dm.GetOPFTitle(opf));
    // The territory by the first five digits of its code, with their title.
    const QString okato = m_dm.Field(lpOKATO).left(5);
    // For example, a stored 45286560000 is shown as 45286, and the title is looked up by those
    // five digits. The full code stays in the table and is what EditOrg passes to the editor.
    ShowFromStart(m_okatoCode, okato);
    ShowFromStart(m_okatoTitle, m_dm.GetOKATOTitle(okato));
    const QString okved = m_dm.Field(lpOKVED);
    ShowFromStart(m_okvedCode, okved);
    ShowFromStart(m_okvedTitle, m_dm.GetOKVEDTitle(okved).trimmed());
    SetCurrentAddrType(CurrentAddrType());
}

void TOrgMgrDlg::BuildAddrList()
{
    // While EditOrg stores a row, m_pAddrList holds the addresses taken from the editor; a redraw
    // caused by the storing must not replace them.
    if (m_bRecording)
        return;
    m_pAddrList.clear();
    for (int i = 0; i < m_addrType->count(); ++i) {
        const int type = m_addrType->GetID(i);
        const int column = AddrColumn(type);
        // A type without a column still gets an entry, with an empty address, so the list matches
        // the combo type for type.
        m_pAddrList.emplace_back(column < 0 ? QString() : m_dm.Field(TLPersonField(column)), type, -1);
    }
}

int TOrgMgrDlg::CurrentAddrType() const
{
    const int id = m_addrType->GetItemID();
    return id < 0 ? kLegalAddrType : id;
}

void TOrgMgrDlg::SetCurrentAddrType(int AddrType)
{
    const TAddrRec *addr = FindAddr(m_pAddrList, AddrType);
    m_address->setPlainText(addr ? addr->Address() : QString());
}

// ---- add, change, delete ----------------------------------------------------------------------

void TOrgMgrDlg::OrgBtnClick(TOrgAction Action)
{
    // The card is checked against the list as every copy has written it; an
    // enterprise another copy deleted meanwhile is neither changed nor deleted.
    const qint32 chosen = m_dm.CurrentID();
    // Refresh stands first so that it runs for each action, adding included. If enterprise 7 was
    // chosen and 9 is current after it, a change or deletion stops here, before it can hit the
    // wrong row.
    if (m_dm.Refresh() && Action != oaAdd && m_dm.CurrentID() != chosen) {
        UpdateControls();
        return;
    }
    RunHandler([&] {
        if (Action == oaDelete) {
            if (ConfirmYesNoFmt(u"Предприятие \"%s\" и все относящиеся к нему варианты будут удалены.\nВы действительно хотите этого?"_s,
                                {m_dm.Field(lpShortTitle)}) == mrYes) {
                m_dm.DeleteCurrent();
                // Reached only if the deletion raised no error. Execute reports the flag to the
                // caller; the list itself is written when the window closes.
                m_bHasDeletions = true;
            }
        } else {
            EditOrg(Action);
        }
    });
    // RunHandler has already shown any error and returned, so the buttons are brought up to date
    // after a failure too.
    UpdateControls();
}

void TOrgMgrDlg::EditOrg(TOrgAction Action)
{
    TEditOrgDlg editor(m_dm, m_caller, this);
    const int mode = Action == oaAdd ? TEditOrgDlg::emAdd : TEditOrgDlg::emChange;
    if (Action == oaAdd) {
        editor.SetPersonID(-1);
    } else {
        editor.SetPersonID(m_dm.CurrentID());
        editor.SetShortTitle(m_dm.Field(lpShortTitle));
        editor.SetFullTitle(m_dm.Field(lpFullTitle));
        editor.SetEMail(m_dm.Field(lpEmail));
        editor.SetBossName(m_dm.Field(lpBoss));
        editor.SetBossPhone(m_dm.Field(lpBossPhone));
        editor.SetAccntName(m_dm.Field(lpAccnt));
        editor.SetAccntPhone(m_dm.Field(lpAccntPhone));
        editor.SetINN(m_dm.Field(lpINN));
        editor.SetOKPO(m_dm.Field(lpOKPO));
        editor.SetOGRN(m_dm.Field(lpOGRN));
        editor.SetKFSID(m_dm.Field(lpKFS));
        editor.SetOPFID(m_dm.Field(lpOPF));
        editor.SetOKVEDID(m_dm.Field(lpOKVED));
        editor.SetOKATOID(m_dm.Field(lpOKATO));
        editor.SetKPP(m_dm.Field(lpKPP));
        editor.SetURL(m_dm.Field(lpURL));
    }
    editor.InitAddrTypes(m_addrType);
    editor.InitAddrList(m_pAddrList, mode);
    // A cancelled card ends here, before a row is built or stored.
    if (!editor.Execute(mode))
        return;

    m_nInOrgID = editor.PersonID();
    editor.RetrieveAddrList(m_pAddrList);
    // Starts with empty values, and a column not set below goes to StoreRow empty. A new column
    // must therefore be handed to the editor above and read back here, or a change would lose its
    // contents.
    TDataRow row(lpFieldCount);
    row[lpIdPerson] = m_nInOrgID;
    row[lpShortTitle] = editor.ShortTitle();
    row[lpFullTitle] = editor.FullTitle();
    row[lpEmail] = editor.EMail();
    row[lpBoss] = editor.BossName();
    row[lpBossPhone] = editor.BossPhone();
    row[lpAccnt] = editor.AccntName();
    row[lpAccntPhone] = editor.AccntPhone();
    row[lpINN] = editor.INN();
    row[lpOKPO] = editor.OKPO();
    row[lpOGRN] = editor.OGRN();
    row[lpKFS] = editor.KFSID();
    row[lpOPF] = editor.OPFID();
    row[lpOKVED] = editor.OKVEDID();
    row[lpOKATO] = editor.OKATOID();
    row[lpKPP] = editor.KPP();
    row[lpURL] = editor.URL();
    // Several types share one row, one column per type; a type that has no column is skipped.
    for (const TAddrRec &a : m_pAddrList)
        if (const int column = AddrColumn(a.AddrType()); column >= 0)
            row[column] = a.Address();
    // The texts go in as the card holds them; the table holds each to its width.
    for (int f = 0; f < lpFieldCount; ++f)
        if (kLPersonTable.Fields[size_t(f)].Kind == TDataFieldKind::Text)
            row[f] = FitToField(row[f].toString(), kLPersonTable.Fields[size_t(f)].Size);
    m_bRecording = true;
    // Resets the flag even if StoreRow throws. Left set, it would stop BuildAddrList, and the card
    // would go on showing this enterprise's addresses for the others.
    const auto stopRecording = qScopeGuard([this] { m_bRecording = false; });
    m_dm.StoreRow(row);
}
