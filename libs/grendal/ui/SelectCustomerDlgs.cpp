/*
 * Lets the user move partners between an available list on the left and a chosen list on the
 * right. PreProcess has to run before the dialog is shown: it fills the right list from the
 * caller's entries, then the left one with the partners of the wanted status that are not chosen
 * yet. Each row carries its partner identifier, and the click handlers work on the rows alone. The
 * caller's entries stay as they are until PostProcess, called after OK, matches them with the
 * right list by identifier.
 */
#include "SelectCustomerDlgs.h"

#include "CustomerRecords.h"
#include "ui/PartnerSearchFields.h"

#include "core/HelpContexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPickerHelpContext = 70245;
// An ItemId equal to one of these two group values decides the captions by itself, before status
// and kind of activity are looked at.
constexpr qint32 kDebtorsGroup = 24;
constexpr qint32 kCreditorsGroup = 48;

// The captions of the dialog for one kind of plan row.
struct TPickerCaptions {
    QString Window;
    QString Group;
    // Chosen and Available are only the endings of the list captions; PreProcess puts the words
    // with the accelerators before them.
    QString Chosen;
    QString Available;
};

QString Quoted(const QString &Name)
{
    return u'"' + Name + u'"';
}

TPickerCaptions CaptionsFor(qint32 ItemId, TPartnerStatus Status, TCalcType EntType, const QString &Name)
{
    if (ItemId == kCreditorsGroup)
        return {Name + u". Формирование списка кредиторов"_s, u" Кредиторы "_s, u"кредиторы:"_s, u"поставщики:"_s};
    if (ItemId == kDebtorsGroup)
        return {Name + u". Формирование списка дебиторов"_s, u" Дебиторы "_s, u"дебиторы:"_s, u"покупатели:"_s};
    const QString buyers = u"Формирование списка покупателей "_s;
    const QString suppliers = u"Формирование списка поставщиков "_s;
    // Statuses other than psCustomer and psSupplier share the general supplier wording, and a
    // customer row of an unlisted kind of activity gets the plain buyers' wording.
    switch (Status) {
    case psCustomer:
        if (EntType == etPRODUCTION)
            return {buyers + u"продукции "_s + Quoted(Name), u" Покупатели продукции "_s, u"покупатели:"_s,
                    u"покупатели:"_s};
        if (EntType == etTRADE)
            return {buyers + u"товара "_s + Quoted(Name), u" Покупатели товара "_s, u"покупатели:"_s, u"покупатели:"_s};
        if (EntType == etSERVICE)
            return {u"Формирование списка потребителей услуг"_s + Quoted(Name), u" Потребители услуг "_s,
                    u"потребители:"_s, u"потребители:"_s};
        return {buyers + Quoted(Name), u" Покупатели "_s, u"покупатели:"_s, u"покупатели:"_s};
    case psSupplier:
        if (EntType == etTRADE)
            return {suppliers + u"товара "_s + Quoted(Name), u" Поставщики товара "_s, u"поставщики:"_s,
                    u"поставщики:"_s};
        return {suppliers + u"ресурса "_s + Quoted(Name), u" Поставщики ресурса "_s, u"поставщики:"_s,
                u"поставщики:"_s};
    default:
        return {suppliers + Quoted(Name), u" Поставщики "_s, u"поставщики:"_s, u"поставщики:"_s};
    }
}

QStringList Texts(const QListWidget *List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->item(i)->text();
    return texts;
}

// Rows are matched by this identifier and not by their text, because the catch-all partner is
// shown under a name that depends on the status.
qint32 RowId(const QListWidgetItem *Item)
{
    return Item->data(Qt::UserRole).toInt();
}

QToolButton *SpeedButton(const QString &Text, const QString &Hint, const char *Name, QWidget *Parent)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfmSelectCustomer::TfmSelectCustomer(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(u"fmSelectCustomer"_s);
    resize(674, 391);

    gbMain = new QGroupBox(u" Поставщики "_s, this);
    gbMain->setObjectName(u"gbMain"_s);
    lbLeft = new QListWidget(gbMain);
    lbLeft->setObjectName(u"lbLeft"_s);
    // The callbacks read lbLeft when they run, so a search works on the rows as they are after the
    // latest refill.
    edSearch = new TPartnerSearchField(
        gbMain, [this] { return Texts(lbLeft); }, [this] { return lbLeft->currentRow(); },
        [this](int Row) { lbLeft->setCurrentRow(Row); });
    lbRight = new QListWidget(gbMain);
    lbRight->setObjectName(u"lbRight"_s);
    lbAll = new QLabel(gbMain);
    lbAll->setObjectName(u"lbAll"_s);
    lbAll->setBuddy(lbLeft);
    lbSel = new QLabel(gbMain);
    lbSel->setObjectName(u"lbSel"_s);
    lbSel->setBuddy(lbRight);
    sbRight = SpeedButton(u">"_s, u"Добавить"_s, "sbRight", gbMain);
    sbRightAll = SpeedButton(u">>"_s, u"Добавить все"_s, "sbRightAll", gbMain);
    sbLeft = SpeedButton(u"<"_s, u"Исключить"_s, "sbLeft", gbMain);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(sbRight);
    moves->addWidget(sbRightAll);
    moves->addWidget(sbLeft);
    moves->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(edSearch->Caption());
    search->addWidget(edSearch, 1);
    auto *grid = new QGridLayout(gbMain);
    grid->addLayout(search, 0, 0);
    grid->addWidget(lbAll, 1, 0);
    grid->addWidget(lbSel, 1, 2);
    grid->addWidget(lbLeft, 2, 0);
    grid->addLayout(moves, 2, 1);
    grid->addWidget(lbRight, 2, 2);

    auto *buHandbook = new QPushButton(u"&Справочник..."_s, this);
    buHandbook->setObjectName(u"buHandbook"_s);
    buHandbook->hide();
    buOk = new QPushButton(u"OK"_s, this);
    buOk->setObjectName(u"buOk"_s);
    buOk->setDefault(true);
    auto *buCancel = new QPushButton(u"Отмена"_s, this);
    buCancel->setObjectName(u"buCancel"_s);
    buCancel->setAutoDefault(false);
    auto *buHelp = new QPushButton(u"&Помощь"_s, this);
    buHelp->setObjectName(u"buHelp"_s);
    buHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buHandbook);
    buttons->addStretch();
    buttons->addWidget(buOk);
    buttons->addWidget(buCancel);
    buttons->addWidget(buHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbMain, 1);
    layout->addLayout(buttons);

    connect(sbRight, &QToolButton::clicked, this, &TfmSelectCustomer::AddClick);
    connect(sbRightAll, &QToolButton::clicked, this, &TfmSelectCustomer::AddAllClick);
    connect(sbLeft, &QToolButton::clicked, this, &TfmSelectCustomer::RemoveClick);
    // Double clicks share the handlers of the buttons, which is why each handler checks whether
    // its button is enabled.
    connect(lbLeft, &QListWidget::itemDoubleClicked, this, &TfmSelectCustomer::AddClick);
    connect(lbRight, &QListWidget::itemDoubleClicked, this, &TfmSelectCustomer::RemoveClick);
    connect(lbLeft, &QListWidget::itemClicked, this, &TfmSelectCustomer::ShowSelectedInSearch);
    connect(buOk, &QPushButton::clicked, this, &TfmSelectCustomer::accept);
    connect(buCancel, &QPushButton::clicked, this, &TfmSelectCustomer::reject);
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kPickerHelpContext); });
}

// Customers.ItemInfo and PartnerList must not be null; the library's entry checks both before it
// gets here. The partner list is used in place through FLeftList, so it has to outlive the
// dialog's work.
void TfmSelectCustomer::PreProcess(const TSelectCustomers &Customers, bool Net, const TSelectedPartnerList &List)
{
    FNet = Net;
    FInfo = Customers;
    const TSelectCustomersForItem &item = *Customers.ItemInfo;
    FStatus = item.Status;
    FLeftList = Customers.PartnerList;
    // This acts on the caller's own list object. FillLeft adds rows in the order of that list, and
    // the search field counts on name order.
    FLeftList->SetSorted(true);

    const auto entType = TCalcType(Customers.CalcType);
    // The slot is the distance from psCustomer, the same index FillLeft uses to name the catch-all
    // partner.
    for (int s = psCustomer; s <= psDebts; ++s)
        FPartnerNames[size_t(s - psCustomer)] = CatchAllPartnerName(TPartnerStatus(s), entType == etSERVICE);
    const TPickerCaptions captions =
        CaptionsFor(item.ItemId, FStatus, entType, item.Name ? QString::fromUtf16(item.Name) : QString());
    setWindowTitle(captions.Window);
    gbMain->setTitle(captions.Group);
    lbSel->setText(u"&Выбранные "_s + captions.Chosen);
    lbAll->setText(u"Д&оступные "_s + captions.Available);

    // The right list comes first because FillLeft leaves out whatever it finds there.
    lbRight->clear();
    for (const TSelectedPartner *entry : List)
        if (entry)
            AddChosen(entry->Name.Get(), entry->PartnerId);
    lbRight->setCurrentRow(0);
    FillLeft(-1);
}

QListWidgetItem *TfmSelectCustomer::AddChosen(const QString &Text, qint32 Id)
{
    int at = 0;
    // The scan relies on the rows already being in name order, which holds because rows enter this
    // list only here. Equal names are stepped over, so a new row lands behind them: adding Б to А,
    // Б, В stops at index 2, before В.
    while (at < lbRight->count() && PartnerNameCompare(lbRight->item(at)->text(), Text) <= 0)
        ++at;
    auto *row = new QListWidgetItem(Text);
    row->setData(Qt::UserRole, Id);
    lbRight->insertItem(at, row);
    return row;
}

int TfmSelectCustomer::ChosenIndexOf(qint32 Id) const
{
    for (int i = 0; i < lbRight->count(); ++i)
        if (RowId(lbRight->item(i)) == Id)
            return i;
    return -1;
}

// Rebuilds the available list from scratch, which deletes all its row objects; pointers to them
// must not be used afterwards. The row of SelectId becomes current, or the first row when no row
// has that identifier.
void TfmSelectCustomer::FillLeft(qint32 SelectId)
{
    lbLeft->clear();
    int select = -1;
    // Any other status leaves the list empty and never reaches the index FStatus - psCustomer
    // below.
    if (IsPartnerStatus(FStatus))
        for (int i = 0; i < FLeftList->Count(); ++i) {
            const TPartnerDef *def = FLeftList->GetItem(i);
            if (!def->Flags.Contains(FStatus) || def->Flags.Contains(pfDeleted) || ChosenIndexOf(def->PartnerId) >= 0)
                continue;
            const QString text =
                def->PartnerId == kCatchAllPartnerId ? FPartnerNames[size_t(FStatus - psCustomer)] : def->Name;
            auto *row = new QListWidgetItem(text, lbLeft);
            row->setData(Qt::UserRole, def->PartnerId);
            if (def->PartnerId == SelectId)
                select = lbLeft->count() - 1;
        }
    if (lbLeft->count() > 0)
        lbLeft->setCurrentRow(select >= 0 ? select : 0);
    UpdateButtons();
    // Before the dialog is visible showEvent does this instead, and while the user types in the
    // search field the text must not be replaced.
    if (isVisible() && !edSearch->hasFocus())
        ShowSelectedInSearch();
}

void TfmSelectCustomer::UpdateButtons()
{
    sbRight->setEnabled(lbLeft->count() > 0);
    sbRightAll->setEnabled(lbLeft->count() > 0);
    // The last chosen partner cannot be removed: with two rows one may go, with one row the button
    // is off.
    sbLeft->setEnabled(lbRight->count() > 1);
    if (lbLeft->count() == 0)
        edSearch->clear();
}

void TfmSelectCustomer::ShowSelectedInSearch()
{
    const QListWidgetItem *row = lbLeft->currentItem();
    edSearch->setText(row ? row->text() : QString());
}

void TfmSelectCustomer::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (lbLeft->count() == 0) {
        // With nothing to add and fewer than two chosen rows, neither list can change, so OK is
        // disabled.
        if (lbRight->count() >= 2)
            lbRight->setFocus();
        else
            buOk->setEnabled(false);
    } else {
        lbLeft->setFocus();
    }
    ShowSelectedInSearch();
}

void TfmSelectCustomer::AddClick()
{
    const QListWidgetItem *row = lbLeft->currentItem();
    if (!row || !sbRight->isEnabled())
        return;
    // The position is noted now because FillLeft rebuilds the list and makes its first row
    // current.
    const int position = lbLeft->currentRow();
    // The row is copied to the right before the refill, both because FillLeft deletes it and
    // because the partner must already count as chosen to disappear from the left.
    lbRight->setCurrentItem(AddChosen(row->text(), RowId(row)));
    FillLeft(-1);
    if (lbLeft->count() > 0)
        lbLeft->setCurrentRow(std::min(position, lbLeft->count() - 1));
    // FillLeft put the first row's text into the search field, so it is set again for the row now
    // selected.
    if (isVisible() && !edSearch->hasFocus())
        ShowSelectedInSearch();
    UpdateButtons();
}

void TfmSelectCustomer::AddAllClick()
{
    if (!sbRightAll->isEnabled())
        return;
    // Rows are moved one by one from the top without a refill. takeItem gives up ownership, hence
    // the delete, which must follow the copy of text and identifier.
    while (lbLeft->count() > 0) {
        const QListWidgetItem *row = lbLeft->item(0);
        AddChosen(row->text(), RowId(row));
        delete lbLeft->takeItem(0);
    }
    edSearch->clear();
    UpdateButtons();
}

void TfmSelectCustomer::RemoveClick()
{
    const QListWidgetItem *row = lbRight->currentItem();
    if (!row || !sbLeft->isEnabled())
        return;
    const int position = lbRight->currentRow();
    // The identifier is read before the row is deleted. The refill comes after the deletion, as
    // the partner would otherwise still count as chosen; it reappears on the left, selected, only
    // if it has the wanted status and is not marked deleted.
    const qint32 id = RowId(row);
    delete lbRight->takeItem(position);
    FillLeft(id);
    lbRight->setCurrentRow(std::min(position, lbRight->count() - 1));
    UpdateButtons();
}

void TfmSelectCustomer::PostProcess(TSelectedPartnerList &List)
{
    QList<QListWidgetItem *> chosen;
    for (int i = 0; i < lbRight->count(); ++i)
        chosen << lbRight->item(i);
    // Hands out a row at most once. If two entries have the same identifier, each needs a row of
    // its own, and an entry that finds none is dropped.
    const auto take = [&chosen](qint32 Id) -> QListWidgetItem * {
        for (qsizetype i = 0; i < chosen.size(); ++i)
            if (RowId(chosen[i]) == Id)
                return chosen.takeAt(i);
        return nullptr;
    };
    // Going backwards keeps the indexes still to be visited valid: erasing entry 3 shifts only
    // entries that are already done. A null entry is dropped like one without a row.
    for (size_t i = List.size(); i-- > 0;) {
        TSelectedPartner *entry = List[i];
        const QListWidgetItem *row = entry ? take(entry->PartnerId) : nullptr;
        if (!row) {
            FreeSelectedPartner(entry);
            List.erase(List.begin() + qsizetype(i));
            continue;
        }
        if (entry->Name.Get() != row->text())
            entry->Name.Set(row->text());
    }
    // Rows still in chosen matched no entry, so they are the added partners. They go to the end of
    // the list in the order of the right list.
    for (const QListWidgetItem *row : std::as_const(chosen))
        List.push_back(NewSelectedPartner(-1, RowId(row), row->text()));
}
