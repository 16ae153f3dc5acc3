/*
 * Runs a dialog that names a new item, or picks a deleted one to bring back, under a parent chosen
 * in a second box. Execute sets the master and InitLists fills the parent box; from then on each
 * choice of parent goes through cbMastersChange, which moves FMaster and refills the name box.
 * FMaster is therefore both the starting point and the result, read back through ParentHandle. The
 * boxes store bare item pointers, so the items must outlive the lists. An error during filling is
 * held until the boxes are in a consistent state and then thrown again.
 */
#include "views/InsertItemForms.h"

#include "core/Exceptions.h"
#include "core/GuardedHandlers.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "views/PanelStyles.h"
#include "views/WindowServices.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QValidator>
#include <QVBoxLayout>

#include <exception>

namespace {

// Names are limited to what the item records store.
constexpr int kItemNameMaxLength = 79;
// The callers' name buffers: 256 UTF-16 units for a display name, 81 for a
// stem, each holding its terminating zero.
constexpr int kDisplayNameMaxChars = 255;
constexpr int kStemMaxChars = 80;

// Masters under which the program makes no sub-items of its own accord: the
// user picks a deleted item there or types nothing.
bool OffersNoDefaultName(TKvorItem *master)
{
    // One matching case is enough. FillItemsList then leaves FOnlySelect true, so the name box is
    // a plain list without typing.
    const qint16 group = master->GetGroupNo();
    const qint16 ident = master->GetIdentNo();
    if (group == 2 && ident == 0)
        return true;
    if ((group == 0 || group == 6) && ident == 2)
        return true;
    if (group == 8192 && ident == 0 && master->GetIsFact())
        return true;
    return (ident == 11 || ident == 14) && master->GetFamilyNo() == 22;
}

TKvorItem *ChildItem(TKvorItem *master, int index)
{
    // The list hands out a more general type; the assertion stops a child of another kind before
    // the callers use the pointer.
    auto *child = dynamic_cast<TKvorItem *>(master->GetItems(index));
    KVOR_ASSERT(child, "TInsertItemForm.FillItemsList");
    return child;
}

// Limits typed names to the length of a name while leaving the offered
// entries whole: a longer name read from a file is still shown, and picked,
// as it is (a cut text would no longer name its item).
class TItemNameValidator final : public QValidator
{
public:
    // The box is the parent and so owns the validator, which lets FillItemsList find it again on
    // the next fill.
    explicit TItemNameValidator(QComboBox *box) : QValidator(box), m_box(box) {}
    State validate(QString &input, int &) const override
    {
        // Length counts UTF-16 units: 79 pass, and 80 pass only if the text equals an offered
        // entry exactly, case included. Invalid makes the line edit refuse the change, so no
        // overlong text gets in by typing.
        if (input.size() <= kItemNameMaxLength)
            return Acceptable;
        return m_box->findText(input, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0 ? Acceptable : Invalid;
    }

private:
    QComboBox *m_box;
};

} // namespace

QVariant TInsertItemForm::ItemData(TKvorItem *item)
{
    // Stored as a number, the pointer needs no registered meta type, but the entry does not keep
    // the item alive.
    return QVariant::fromValue(quintptr(item));
}

TKvorItem *TInsertItemForm::ItemOf(const QVariant &data)
{
    // An entry without data gives 0 and thus nullptr, which is how a default name is told from a
    // deleted item.
    return reinterpret_cast<TKvorItem *>(data.value<quintptr>());
}

QString TrimItemName(const QString &s)
{
    // Cuts every character up to U+0020 at both ends, tabs and line breaks included, but keeps a
    // non-breaking space, which QString::trimmed would remove. A text of blanks alone ends with
    // first equal to last and gives an empty string.
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

QString ItemNameRequiredText()
{
    return QStringLiteral("Название статьи обязательно должно быть задано!");
}

TInsertItemForm::TInsertItemForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InsertItemForm"));
    setWindowTitle(QStringLiteral("Добавление статьи"));
    // A dialog frame with the system menu as the only border icon. The
    // platform's dialog font replaces the fixed bitmap font of the layout.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(8, 8, 8, 0);
    FLayout->setSpacing(2);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(38);
    PromptLabel = new QLabel(QStringLiteral("Введите название новой статьи или выберите статью из выпадающего списка."),
                             Panel1);
    PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    PromptLabel->setAlignment(Qt::AlignCenter);
    PromptLabel->setWordWrap(true);
    auto *promptLayout = new QHBoxLayout(Panel1);
    promptLayout->setContentsMargins(4, 2, 4, 2);
    promptLayout->addWidget(PromptLabel);
    FLayout->addWidget(Panel1);
    FLayout->addSpacing(6);

    NewItemLabel = new QLabel(QStringLiteral("&Название статьи:"), this);
    NewItemLabel->setObjectName(QStringLiteral("NewItemLabel"));
    cbItemName = new QComboBox(this);
    cbItemName->setObjectName(QStringLiteral("cbItemName"));
    NewItemLabel->setBuddy(cbItemName);
    FLayout->addWidget(NewItemLabel);
    FLayout->addWidget(cbItemName);
    FLayout->addSpacing(6);

    MasterItemLabel = new QLabel(QStringLiteral("&Вставить в статью:"), this);
    MasterItemLabel->setObjectName(QStringLiteral("MasterItemLabel"));
    cbMasters = new QComboBox(this);
    cbMasters->setObjectName(QStringLiteral("cbMasters"));
    MasterItemLabel->setBuddy(cbMasters);
    FLayout->addWidget(MasterItemLabel);
    FLayout->addWidget(cbMasters);
    FLayout->addStretch(1);

    paBottom = new QFrame(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paBottom->setFrameShape(QFrame::NoFrame);
    paBottom->setFixedHeight(34);
    buOK = new QPushButton(QStringLiteral("OK"), paBottom);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Отмена"), paBottom);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    auto *buttons = new QHBoxLayout(paBottom);
    buttons->setContentsMargins(0, 4, 0, 5);
    buttons->addStretch(1);
    buttons->addWidget(buOK);
    buttons->addWidget(buCancel);
    FLayout->addWidget(paBottom);

    setTabOrder(cbItemName, cbMasters);
    setTabOrder(cbMasters, buOK);
    setTabOrder(buOK, buCancel);

    // Exceptions must not leave a Qt slot, so both handlers that can throw run inside
    // RunShowingErrors.
    connect(buOK, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { buOKClick(); }); });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbMasters, &QComboBox::currentIndexChanged, this, [this] { RunShowingErrors([this] { cbMastersChange(); }); });

    setFixedSize(409, 174);
    // Comes after the fixed size, as centring depends on the final width and height.
    CentreOnScreen(this);
    FormCreate();
}

TInsertItemForm::~TInsertItemForm() = default;

void TInsertItemForm::FormCreate()
{
    // Set during construction, so a caller's SetParentLevels before Execute takes precedence.
    FParentLevels = 2;
    // With themed styles the prompt panel takes the tooltip colours; otherwise it keeps the sunken
    // frame set in the constructor.
    if (StyleServicesEnabled) {
        QPalette palette = Panel1->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        Panel1->setPalette(palette);
        ApplyThemedPanelStyle(Panel1, true);
    }
}

QString TInsertItemForm::ItemText(TKvorItem *Item, bool Sub, int MaxChars) const
{
    // Without a callback Sub and MaxChars have no effect: the item's full name serves both as
    // display name and as stem.
    if (!FOnGetName)
        return Item->GetName();
    QString text = FOnGetName(Item, Sub);
    // The callback's answer ends at its first zero, as a zero-terminated buffer would.
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
    text.truncate(MaxChars);
    return text;
}

void TInsertItemForm::FillParentList()
{
    KVOR_ASSERT(FMaster, "TInsertItemForm.FillParentList");
    std::exception_ptr failure;
    {
        // Clearing and adding entries would otherwise fire currentIndexChanged and run
        // cbMastersChange on a half-filled box, or with index -1, which it rejects.
        const QSignalBlocker blocker(cbMasters);
        try {
            cbMasters->clear();
            TKvorItem *item = FMaster;
            // Counts down to 0 inclusive, so the list holds the master plus up to FParentLevels
            // ancestors: 2 gives at most three entries, 1 at most two. It ends sooner where an
            // item has no parent.
            for (int levels = FParentLevels; item && levels >= 0; --levels) {
                cbMasters->addItem(ItemText(item, false, kDisplayNameMaxChars), ItemData(item));
                item = FOnGetParent ? FOnGetParent(item) : item->GetParent();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        cbMasters->setCurrentIndex(cbMasters->count() > 0 ? 0 : -1);
    }
    // Fills the name box for the selected parent, also after a failure above.
    cbMastersChange();
    if (failure)
        std::rethrow_exception(failure);
}

void TInsertItemForm::FillItemsList()
{
    KVOR_ASSERT(FMaster, "TInsertItemForm.FillItemsList");
    // Cleared only after a default name has been added, so a failure on the way leaves the box
    // without typing.
    FOnlySelect = true;
    std::exception_ptr failure;
    {
        const QSignalBlocker blocker(cbItemName);
        try {
            cbItemName->clear();
            const int count = FMaster->GetCount();
            // Deleted children the user may bring back.
            for (int i = 0; i < count; ++i) {
                TKvorItem *child = ChildItem(FMaster, i);
                const quint32 flags = child->GetFlags();
                // Offers a child only if it is marked deleted, its top flag bit is clear and it
                // does not carry efNODELETE.
                if (!(flags & 0x80000000u) && (flags & kFlagDeleted) && !child->GetEcoFlags().Contains(efNODELETE))
                    cbItemName->addItem(child->GetName(), ItemData(child));
            }
            if (!OffersNoDefaultName(FMaster)) {
                const QString stem = ItemText(FMaster, true, kStemMaxChars);
                if (!stem.isEmpty()) {
                    // The first "<stem> <n>" from the number of live children
                    // on that no child, deleted or not, bears already.
                    QSet<QString> taken;
                    for (int i = 0; i < count; ++i)
                        taken.insert(ChildItem(FMaster, i)->GetName());
                    // With the stem "Rent", three live children and a deleted "Rent 4", n starts
                    // at 4, finds that name taken and settles on "Rent 5". The comparison is
                    // exact, so "rent 4" would not block "Rent 4".
                    int n = FMaster->GetChildrenCount() + 1;
                    QString candidate = stem + u' ' + QString::number(n);
                    while (taken.contains(candidate))
                        candidate = stem + u' ' + QString::number(++n);
                    // Goes in front of the deleted items and so becomes the selected entry. It
                    // carries no item data, which marks it as a new name.
                    cbItemName->insertItem(0, candidate);
                    FOnlySelect = false;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs after a failure too, so whatever entries were added remain usable. An empty box is
        // disabled, which also keeps OK disabled below.
        cbItemName->setCurrentIndex(cbItemName->count() > 0 ? 0 : -1);
        cbItemName->setEnabled(cbItemName->count() > 0);
    }
    // An override can still change FOnlySelect, which the next line reads; the enabled state of
    // the box has been set by now.
    ItemsListFilled();
    cbItemName->setEditable(!FOnlySelect);
    // There is a line edit only while the box is editable, and Qt makes a new one when it becomes
    // editable again, so the validator and completer settings are applied on each fill.
    if (QLineEdit *edit = cbItemName->lineEdit()) {
        auto *validator = cbItemName->findChild<TItemNameValidator *>();
        edit->setValidator(validator ? validator : new TItemNameValidator(cbItemName));
        // Enter would otherwise add the typed text to the list as an entry of its own.
        cbItemName->setInsertPolicy(QComboBox::NoInsert);
        // Completion may fill in an offered name but never changes the case of typed text.
        if (QCompleter *completer = cbItemName->completer())
            completer->setCaseSensitivity(Qt::CaseSensitive);
    }
    // Decided once per fill and not while the user types, so buOKClick checks the name again.
    buOK->setEnabled(cbItemName->isEnabled() && !NewItemName().isEmpty());
    if (failure)
        std::rethrow_exception(failure);
}

void TInsertItemForm::InitLists(TKvorCreateStruct *)
{
    FillParentList();
}

void TInsertItemForm::GetResult(TKvorCreateStruct *, TKvorItem *&AItem)
{
    // A nullptr tells the caller to create an item with NewItemName; anything else is the deleted
    // item to bring back.
    AItem = ItemHandle();
}

void TInsertItemForm::SetMaster(TKvorItem *Value)
{
    FMaster = Value;
}

bool TInsertItemForm::Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem)
{
    KVOR_ASSERT(AMaster, "TInsertItemForm.Execute");
    SetMaster(AMaster);
    InitLists(P);
    // On Cancel the caller's AMaster and AItem stay as they were, although FMaster may have moved
    // to another parent.
    if (exec() != QDialog::Accepted)
        return false;
    AMaster = ParentHandle();
    GetResult(P, AItem);
    return true;
}

bool TInsertItemForm::ExecuteUI(TKvorItem *AMaster)
{
    SetMaster(AMaster);
    InitLists(nullptr);
    // Nothing is copied out here, so the caller must read NewItemName, ItemHandle and ParentHandle
    // while the dialog object lives.
    return exec() == QDialog::Accepted;
}

QString TInsertItemForm::NewItemName() const
{
    return TrimItemName(cbItemName->currentText());
}

TKvorItem *TInsertItemForm::ItemHandle() const
{
    const QString text = cbItemName->currentText();
    int index = cbItemName->currentIndex();
    // A typed text that is no longer the selected entry names that entry only
    // when it equals it exactly; any other text is a new name.
    if (index >= 0 && cbItemName->itemText(index) != text)
        index = cbItemName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? ItemOf(cbItemName->itemData(index)) : nullptr;
}

void TInsertItemForm::cbMastersChange()
{
    const int index = cbMasters->currentIndex();
    KVOR_ASSERT(index >= 0, "TInsertItemForm.cbMastersChange");
    TKvorItem *item = ItemOf(cbMasters->itemData(index));
    KVOR_ASSERT(item, "TInsertItemForm.cbMastersChange");
    // Must precede FillItemsList, which lists the children of FMaster.
    SetMaster(item);
    FillItemsList();
    // False during the first fill, when the dialog is not yet shown; later a new choice of parent
    // takes the user straight to the name.
    if (cbItemName->isVisible() && cbItemName->isEnabled())
        cbItemName->setFocus();
}

void TInsertItemForm::buOKClick()
{
    // A name of blanks alone counts as empty. The dialog stays open with the cursor in the name
    // box.
    if (NewItemName().isEmpty()) {
        ShowError(ItemNameRequiredText());
        cbItemName->setFocus();
        return;
    }
    accept();
}

QString TInsertItemForm::NewItemLabelCaption() const
{
    return NewItemLabel->text();
}

// An ampersand in the caption marks the access key that leads to the name box, the label's buddy,
// and the getter returns it as part of the text.
void TInsertItemForm::SetNewItemLabelCaption(const QString &Value)
{
    NewItemLabel->setText(Value);
}

QString TInsertItemForm::MasterItemLabelCaption() const
{
    return MasterItemLabel->text();
}

void TInsertItemForm::SetMasterItemLabelCaption(const QString &Value)
{
    MasterItemLabel->setText(Value);
}

QString TInsertItemForm::Prompt() const
{
    return PromptLabel->text();
}

// This label has no buddy, so an ampersand is shown as it is. The panel keeps its fixed height
// whatever the length of the text.
void TInsertItemForm::SetPrompt(const QString &Value)
{
    PromptLabel->setText(Value);
}
