/*
 * Runs the modal dialog in which a variant's partners are added, edited and marked deleted.
 * Execute has Prepare fill a working copy, FList, shows the dialog, and merges the copy into the
 * caller's list through WriteBack once it was accepted. A tree row carries its partner's
 * identifier, by which the button handlers, UpdateButtons and the row delegate look the record up
 * in FList. Deletion sets a flag and keeps the record, so that WriteBack can pass it on. FillList
 * rebuilds the rows after an addition or a deletion and chooses the current one.
 */
#include "CustomersDlgs.h"

#include "CustomerRecords.h"
#include "ui/NewCustomers.h"
#include "ui/PartnerSearchFields.h"
#include "ui/UpdateCustomers.h"

#include "core/FormatStrings.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDirectoryHelpContext = 11019;
constexpr int kStatusSectionWidth = 74;
const QString &OtherPartnersText()
{
    static const QString text = u"Прочие контрагенты"_s;
    return text;
}

// Rows one text line high; the status column shows one picture per status
// the row's partner has, as far as the column is wide.
class TPartnerRowDelegate : public QStyledItemDelegate
{
public:
    // Both arguments are kept by reference and must outlive the last paint.
    TPartnerRowDelegate(const TPartnersList &List, const TPartnerStatusIcons &Icons, QObject *Parent)
        : QStyledItemDelegate(Parent), m_list(List), m_icons(Icons)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        size.setHeight(std::max(Option.fontMetrics.height(), int(TPartnerStatusIcons::Size)) + 2);
        return size;
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        if (Index.column() != 1) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem opt(Option);
        initStyleOption(&opt, Index);
        // The style still draws the background and the selection, but no text that would show
        // beneath the pictures.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
        // The identifier is stored in column 0, hence the step to the sibling cell. A row whose
        // identifier the list does not hold gets no pictures.
        const TPartnerDef *def =
            m_list.FindByIdent(Index.sibling(Index.row(), 0).data(Qt::UserRole).toInt());
        if (!def)
            return;
        const QRect cell = Option.rect;
        int x = cell.left() + TPartnerStatusIcons::Gap;
        const int y = cell.top() + (cell.height() - TPartnerStatusIcons::Size) / 2;
        // The flags are walked as consecutive enum values, so the pictures stand in that order. A
        // status the partner lacks leaves no hole, as x moves on after a drawn picture.
        for (int s = psCustomer; s <= psService; ++s) {
            if (!def->Flags.Contains(TPartnerFlag(s)))
                continue;
            // QRect::right() is left + width - 1, so the cell's outer edge is right() + 1. In a
            // cell starting at 0 and 74 wide, right() is 73 and a picture ending at 74 still fits;
            // the first one that does not ends the row, so none is drawn cut off.
            if (x + TPartnerStatusIcons::Size > cell.right() + 1)
                break;
            Painter->drawPixmap(x, y, m_icons.Icon(TPartnerFlag(s)));
            x += TPartnerStatusIcons::Size + TPartnerStatusIcons::Gap;
        }
    }

private:
    const TPartnersList &m_list;
    const TPartnerStatusIcons &m_icons;
};

QLabel *LegendIcon(const QPixmap &Icon, QWidget *Parent)
{
    auto *label = new QLabel(Parent);
    label->setPixmap(Icon);
    return label;
}

} // namespace

// Builds the widgets and connections; whatever depends on the caller's data is left to Prepare,
// which has to run before the dialog is shown.
TfmCustomersDlg::TfmCustomersDlg(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(u"fmCustomersDlg"_s);
    setWindowTitle(u"Формирование списка контрагентов"_s);
    resize(541, 330);

    auto *Panel1 = new QLabel(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setPixmap(FIcons.Icon(psCustomer).scaled(48, 48));
    Panel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Panel1->setFrameShape(QFrame::StyledPanel);

    const auto button = [this](const QString &Text, const char *Name) {
        auto *b = new QPushButton(Text, this);
        b->setObjectName(QString::fromLatin1(Name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press whichever of
        // them has the focus.
        b->setAutoDefault(false);
        return b;
    };
    buAdd = button(u"&Добавить..."_s, "buAdd");
    buAdd->setToolTip(u"Добавить нового контрагента"_s);
    buSelect = button(u"Под&ключить..."_s, "buSelect");
    buChange = button(u"&Изменить..."_s, "buChange");
    buChange->setToolTip(u"Изменить псевдоним,\nИНН и ОКПО контрагента"_s);
    buDelete = button(u"&Удалить..."_s, "buDelete");
    buDelete->setToolTip(u"Удалить контрагента"_s);
    btImportFromFile = button(u"И&мпорт..."_s, "btImportFromFile");
    buOk = button(u"OK"_s, "buOk");
    // OK starts disabled and hidden; Prepare brings it out when the changes can be accepted.
    buOk->setDefault(true);
    buOk->setEnabled(false);
    buOk->hide();
    buCancel = button(u"&Закрыть"_s, "buCancel");
    auto *buHelp = button(u"&Помощь"_s, "buHelp");

    gbMain = new QGroupBox(u" Список контрагентов "_s, this);
    gbMain->setObjectName(u"gbMain"_s);
    rbAll = new QRadioButton(u"Об&щий список контрагентов"_s, gbMain);
    rbAll->setObjectName(u"rbAll"_s);
    rbVariant = new QRadioButton(u"Список для &варианта"_s, gbMain);
    rbVariant->setObjectName(u"rbVariant"_s);
    lbCustomers = new QTreeWidget(gbMain);
    // The field reaches the list through three callbacks: the names in row order, the current row
    // (-1 if there is none) and the selection of a row. They read lbCustomers at the time of the
    // call, so a refilled list needs no notice to the field.
    edSearch = new TPartnerSearchField(
        gbMain,
        [this] {
            QStringList rows;
            for (int i = 0; i < lbCustomers->topLevelItemCount(); ++i)
                rows << lbCustomers->topLevelItem(i)->text(0);
            return rows;
        },
        [this] { return lbCustomers->indexOfTopLevelItem(lbCustomers->currentItem()); },
        [this](int Row) { lbCustomers->setCurrentItem(lbCustomers->topLevelItem(Row)); });
    lbCustomers->setObjectName(u"lbCustomers"_s);
    lbCustomers->setColumnCount(3);
    lbCustomers->setHeaderLabels({u"Название"_s, u"ИНН"_s, u"ОКПО"_s});
    lbCustomers->setRootIsDecorated(false);
    // Qt measures one row and uses its height for the rest. This holds because the delegate takes
    // the height from the font and the picture size, not from the partner.
    lbCustomers->setUniformRowHeights(true);
    lbCustomers->setSelectionMode(QAbstractItemView::SingleSelection);
    lbCustomers->setTextElideMode(Qt::ElideRight);
    lbCustomers->header()->setStretchLastSection(false);
    lbCustomers->header()->setSectionsMovable(false);
    // The view does not take ownership of a delegate; its parent, lbCustomers, deletes it.
    lbCustomers->setItemDelegate(new TPartnerRowDelegate(FList, FIcons, lbCustomers));
    // The pictures follow a section while its edge is dragged.
    connect(lbCustomers->header(), &QHeaderView::sectionResized, lbCustomers->viewport(),
            [this] { lbCustomers->viewport()->update(); });

    gbStatus = new QGroupBox(u" Статус контрагента "_s, gbMain);
    gbStatus->setObjectName(u"gbStatus"_s);
    lbCustomer = new QLabel(u"- Покупатель продукции"_s, gbStatus);
    lbCustomer->setObjectName(u"lbCustomer"_s);
    lbSupplier = new QLabel(u"- Поставщик ресурсов"_s, gbStatus);
    lbSupplier->setObjectName(u"lbSupplier"_s);
    lbInvestor = new QLabel(u"- Поставщик ОС и НА"_s, gbStatus);
    lbInvestor->setObjectName(u"lbInvestor"_s);
    lbService = new QLabel(u"- Поставщик работ, услуг"_s, gbStatus);
    lbService->setObjectName(u"lbService"_s);
    auto *legend = new QGridLayout(gbStatus);
    legend->addWidget(LegendIcon(FIcons.Icon(psCustomer), gbStatus), 0, 0);
    legend->addWidget(lbCustomer, 0, 1);
    legend->addWidget(LegendIcon(FIcons.Icon(psSupplier), gbStatus), 1, 0);
    legend->addWidget(lbSupplier, 1, 1);
    legend->addWidget(LegendIcon(FIcons.Icon(psInvestor), gbStatus), 0, 2);
    legend->addWidget(lbInvestor, 0, 3);
    legend->addWidget(LegendIcon(FIcons.Icon(psService), gbStatus), 1, 2);
    legend->addWidget(lbService, 1, 3);
    legend->setColumnStretch(1, 1);
    legend->setColumnStretch(3, 1);

    auto *search = new QHBoxLayout;
    search->addWidget(edSearch->Caption());
    search->addWidget(edSearch, 1);
    auto *main = new QVBoxLayout(gbMain);
    main->addWidget(rbAll);
    main->addWidget(rbVariant);
    main->addLayout(search);
    main->addWidget(lbCustomers, 1);
    main->addSpacing(fontMetrics().height() / 2);
    main->addWidget(gbStatus);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {buAdd, buSelect, buChange, buDelete, btImportFromFile})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {buOk, buCancel, buHelp})
        buttons->addWidget(b);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(gbMain, 1);
    layout->addLayout(buttons);

    connect(buAdd, &QPushButton::clicked, this, &TfmCustomersDlg::buAddClick);
    connect(buChange, &QPushButton::clicked, this, &TfmCustomersDlg::buChangeClick);
    connect(buDelete, &QPushButton::clicked, this, &TfmCustomersDlg::buDeleteClick);
    // Accepting only closes the dialog; the caller's list is changed afterwards, in Execute.
    connect(buOk, &QPushButton::clicked, this, &TfmCustomersDlg::accept);
    connect(buCancel, &QPushButton::clicked, this, &TfmCustomersDlg::reject);
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kDirectoryHelpContext); });
    connect(lbCustomers, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
}

// The members, FList among them, are destroyed before the QWidget base deletes the child widgets,
// so lbCustomers outlives the data its delegate refers to.
TfmCustomersDlg::~TfmCustomersDlg()
{
    // The rows' delegate reads the working copy: no painting once it goes.
    lbCustomers->setItemDelegate(nullptr);
}

// Returns the dialog's result. The caller's list stays untouched until the dialog has closed, and
// altogether if it was cancelled, opened read-only or given no list.
int TfmCustomersDlg::Execute(TSelectCustomers &Customers, bool Net)
{
    Prepare(Customers, Net);
    const int result = exec();
    if (result == QDialog::Accepted && !FOnly && Customers.PartnerList)
        WriteBack(*Customers.PartnerList);
    return result;
}

// Copies the caller's settings and partners into the dialog. FOnly and FList must be set before
// SelectVariantList at the end, since the filling of the rows and the button states read them.
void TfmCustomersDlg::Prepare(const TSelectCustomers &Customers, bool Net)
{
    FPrjId = Customers.PrjId;
    FOrgId = Customers.OrgId;
    FOrgName = Customers.OrgName ? QString::fromUtf16(Customers.OrgName) : QString();
    FEntType = TCalcType(Customers.CalcType);
    // A project without an organisation offers no deletion. FOrgId stays negative, so OK is not
    // brought out below either.
    if (FPrjId >= 0 && FOrgId < 0) {
        buDelete->hide();
        FPrjId = -1;
    }
    if (FEntType == etTRADE) {
        lbCustomer->setText(u"- Покупатель"_s);
        lbSupplier->setText(u"- Поставщик товаров"_s);
    } else if (FEntType == etSERVICE) {
        lbCustomer->setText(u"- Потребитель услуг"_s);
    }

    FNet = Net;
    FOnly = Customers.ReadOnly;
    // Disabling them once is enough: UpdateButtons leaves the buttons alone while FOnly is set.
    if (FOnly)
        for (QPushButton *b : {buAdd, buSelect, buDelete, buChange, btImportFromFile})
            b->setEnabled(false);

    FList.Clear();
    // Sorting is off while the copies are added and is switched on once for the complete list.
    FList.SetSorted(false);
    if (Customers.PartnerList)
        for (int i = 0; i < Customers.PartnerList->Count(); ++i)
            FList.AddCopy(*Customers.PartnerList->GetItem(i));
    FList.SetSorted(true);
    // Only a starting point, as NewPartnerId also looks at the identifiers in the list: partners
    // 1, 2 and 9 give counter 2, yet the next identifier is 10.
    CustomersLibrary().PartnerIdCounter = FList.Count() - 1;

    // With OK on offer, the other button no longer just closes the dialog but drops the changes,
    // and its text says so.
    if (FOrgId > 0 && !FOnly) {
        buOk->setEnabled(true);
        buOk->show();
        buCancel->setText(u"Отмена"_s);
    }

    rbAll->hide();
    rbVariant->hide();
    rbVariant->setChecked(true);
    buSelect->setEnabled(false);
    buSelect->hide();
    SelectVariantList();
}

// Gives the tree its two-column form, name and status, and fills it. The third column is emptied
// and hidden.
void TfmCustomersDlg::SelectVariantList()
{
    QHeaderView *header = lbCustomers->header();
    lbCustomers->headerItem()->setText(1, u"Статус"_s);
    lbCustomers->headerItem()->setText(2, QString());
    header->resizeSection(2, 0);
    header->setSectionHidden(2, true);
    // The status column keeps its width at the right; the names take the
    // rest, whatever size the list is given once the dialog is laid out.
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, kStatusSectionWidth);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    btImportFromFile->setEnabled(false);
    btImportFromFile->hide();
    FillList(-1);
}

// Rebuilds the rows from FList and makes the partner SelectId current, or the first row when no
// row has that identifier; callers pass -1 for no preference.
void TfmCustomersDlg::FillList(qint32 SelectId)
{
    lbCustomers->clear();
    QTreeWidgetItem *select = nullptr;
    const auto addRow = [this](const QString &Text, qint32 Id) {
        auto *item = new QTreeWidgetItem(lbCustomers, {Text});
        item->setData(0, Qt::UserRole, Id);
        return item;
    };
    for (int i = 0; i < FList.Count(); ++i) {
        const TPartnerDef *def = FList.GetItem(i);
        // Deleted partners stay in FList but get no row, so row numbers and FList indexes can
        // differ; rows are therefore matched by identifier.
        if (def->PartnerId <= 0 || def->Flags.Contains(pfDeleted))
            continue;
        QTreeWidgetItem *item = addRow(def->Name, def->PartnerId);
        if (def->PartnerId == SelectId)
            select = item;
    }
    // This row is added last whatever FList holds, so the tree is not empty and topLevelItem(0)
    // below exists.
    addRow(OtherPartnersText(), kCatchAllPartnerId);
    lbCustomers->setCurrentItem(select ? select : lbCustomers->topLevelItem(0));
    // Called directly as well, because the button states depend on the data in FList and not just
    // on a change of the current row.
    UpdateButtons();
}

// Gives -1 without a current row, which the callers' id > 0 tests treat like a row that cannot be
// edited.
qint32 TfmCustomersDlg::CurrentId() const
{
    const QTreeWidgetItem *item = lbCustomers->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfmCustomersDlg::UpdateButtons()
{
    if (!FOnly) {
        const qint32 id = CurrentId();
        const TPartnerDef *def = id > 0 ? FList.FindByIdent(id) : nullptr;
        buChange->setEnabled(id > 0);
        // A partner can be deleted only while no plan rows are linked to it: counts of 0, 2 and 1
        // add up to 3 and keep the button disabled.
        buDelete->setEnabled(id > 0 && def && LinkedItemsCount(*def) == 0);
    }
    // While the user types in the search field, the name of the row found must not overwrite the
    // typed text.
    if (isVisible() && !edSearch->hasFocus()) {
        const QTreeWidgetItem *item = lbCustomers->currentItem();
        edSearch->setText(item ? item->text(0) : QString());
    }
}

void TfmCustomersDlg::buAddClick()
{
    TfmNewCustomer dialog(this, FEntType);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TCustomersLibrary &library = CustomersLibrary();
    const qint32 id = NewPartnerId(FList, library.PartnerIdCounter);
    // Kept for the next addition: after partners 1 to 3 the first new one gets 4 and the second 5.
    library.PartnerIdCounter = id;
    TPartnerDef def;
    InitPartnerDef(def);
    def.PartnerId = id;
    def.Name = dialog.FName;
    def.INN.Set(dialog.FINN);
    def.OKPO.Set(dialog.FOKPO);
    def.Flags = dialog.FStatus;
    def.Flags.Include(pfNew);
    FList.AddCopy(def);
    FillList(id);
}

// Edits the record in FList in place; a cancelled dialog sets no flag and leaves the row's text
// alone.
void TfmCustomersDlg::buChangeClick()
{
    QTreeWidgetItem *item = lbCustomers->currentItem();
    const qint32 id = CurrentId();
    TPartnerDef *def = id > 0 ? FList.FindByIdent(id) : nullptr;
    if (!item || !def)
        return;
    // The name may change while the dialog is open, so sorting stays off until the edit is over.
    FList.SetSorted(false);
    const QString oldName = def->Name;
    TfmChangeCustomerAlias dialog(this, FEntType);
    if (dialog.Execute(*def)) {
        // A confirmed dialog marks the partner modified even if its name stayed the same.
        SetPartnerDefFlag(*def, pfModified, true);
        if (def->Name != oldName) {
            item->setText(0, def->Name);
            // The current row does not change here, so UpdateButtons is not triggered and the
            // field is set by hand.
            edSearch->setText(def->Name);
        }
        // The pictures are painted from FList and not from the item's data, so the tree cannot
        // notice a changed status by itself.
        lbCustomers->viewport()->update();
    }
    FList.SetSorted(true);
}

void TfmCustomersDlg::buDeleteClick()
{
    const QTreeWidgetItem *item = lbCustomers->currentItem();
    const qint32 id = CurrentId();
    TPartnerDef *def = id > 0 ? FList.FindByIdent(id) : nullptr;
    // The button's state stands for the rules of UpdateButtons: no read-only list and no linked
    // rows.
    if (!item || !def || !buDelete->isEnabled())
        return;
    // Taken now, because FillList clears the tree and deletes the item.
    const int row = lbCustomers->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
    const QString text = u"Вы уверены, что хотите удалить \"%1\" из списка контрагентов%2?"_s.arg(item->text(0),
                                                                                                  u" варианта"_s);
    if (ConfirmYesNo(text) != mrYes)
        return;
    // The record keeps its identifier in FList, so NewPartnerId will not give it out again on top
    // of the highest one.
    SetPartnerDefFlag(*def, pfDeleted, true);
    FillList(-1);
    // Selects the row that moved up into the gap, or the last one: after row 3 of rows 0 to 3 is
    // gone, min(3, 2) gives 2.
    lbCustomers->setCurrentItem(lbCustomers->topLevelItem(std::min(row, lbCustomers->topLevelItemCount() - 1)));
}

// Merges the working copy into Target by identifier, not by position, as the two lists may be
// ordered differently.
void TfmCustomersDlg::WriteBack(TPartnersList &Target)
{
    for (int i = 0; i < FList.Count(); ++i) {
        const TPartnerDef &def = *FList.GetItem(i);
        // A known partner is overwritten whole, its deleted flag included, so Target keeps the
        // marked record. A partner both added and deleted in this dialog has no match in Target
        // and is left out.
        if (TPartnerDef *own = Target.FindByIdent(def.PartnerId))
            *own = def;
        else if (!def.Flags.Contains(pfDeleted))
            Target.AddCopy(def);
    }
    // A renamed partner may stand out of place in a sorted list: sort it again.
    if (Target.Sorted()) {
        Target.SetSorted(false);
        Target.SetSorted(true);
    }
}
