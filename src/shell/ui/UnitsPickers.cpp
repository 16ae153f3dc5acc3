/*
 * Shows the units dictionary as a tree, for choosing one unit or just for looking units up, and
 * searches it by title, code or short title. PrepareExecute fills the tree and the search box, the
 * dialog runs, and FinishExecute copies the checked unit out. The check boxes behave like radio
 * buttons: the current row and the check mark follow each other, with FSyncing keeping the two
 * handlers from triggering one another. Search texts are kept as a separate history for each
 * search type and saved to the settings when the dialog is destroyed.
 */
#include "shell/ui/UnitsPickers.h"

#include "core/AppConfig.h"
#include "core/HelpContexts.h"
#include "core/IniFiles.h"
#include "core/MessageService.h"
#include "shell/UnitsDictionaries.h"
#include "views/PostedMessages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both roles are stored on column 0: the address of the row's dictionary entry, and whether the
// row is a unit rather than a group.
constexpr int kUnitRole = Qt::UserRole;
constexpr int kRadioRole = Qt::UserRole + 1;

// Null when no settings file name is configured; the search history is then neither loaded nor
// saved.
TIniFile *SettingsIni()
{
    return GetConfigFileName(kSettingsIni).isEmpty() ? nullptr : GetConfigIniFile(kSettingsIni);
}

} // namespace

void InstallUnitsPicker()
{
    // The main window is asked for when a picker is made, not at installation, and the caller owns
    // the picker it receives.
    SetUnitsPickerFactory([](const TUnitsDictionary &dictionary) -> std::unique_ptr<IUnitsPicker> {
        return std::make_unique<TfmOKEI>(dictionary, MainForm());
    });
}

TfmOKEI::TfmOKEI(const TUnitsDictionary &dictionary, QWidget *parent)
    : QDialog(parent), FDictionary(dictionary)
{
    setWindowTitle(u"Справочник единиц измерения"_s);

    cbSearchType = new QComboBox(this);
    // The index of an item is cast straight to TSearchType and back, so the order here must follow
    // the values of that enumeration.
    cbSearchType->addItems({u"название"_s, u"код"_s, u"условное обозначение"_s});
    lbSearch = new QLabel(u"содержит"_s, this);
    cbSearch = new QComboBox(this);
    cbSearch->setEditable(true);
    // Search maintains the list itself, so pressing Enter must not add an entry on its own.
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    cbSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sbSearch = new QToolButton(this);
    sbSearch->setText(u"Поиск"_s);
    sbSearch->setToolTip(u"Поиск"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Поиск :"_s, this));
    top->addWidget(cbSearchType);
    top->addWidget(lbSearch);
    top->addWidget(cbSearch, 1);
    top->addWidget(sbSearch);

    vtUnits = new QTreeWidget(this);
    vtUnits->setColumnCount(3);
    vtUnits->setHeaderLabels({u"Наименование единиц измерения"_s, u"Код"_s, u"Условное обозначение"_s});
    vtUnits->setColumnWidth(0, 292);
    vtUnits->setColumnWidth(1, 60);
    vtUnits->setColumnWidth(2, 170);
    vtUnits->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    vtUnits->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    vtUnits->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtUnits->setSelectionMode(QAbstractItemView::SingleSelection);
    vtUnits->setAllColumnsShowFocus(true);

    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnHelp = new QPushButton(u"Помощь"_s, this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vtUnits, 1);
    layout->addLayout(bottom);
    setFixedSize(560, 328);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kUnitsPickerHelpContext); });
    connect(sbSearch, &QToolButton::clicked, this, &TfmOKEI::Search);
    connect(cbSearch, &QComboBox::editTextChanged, this, &TfmOKEI::UpdateSearchButton);
    // The activated signal comes from user action alone, so the setCurrentIndex call in
    // SetSearchType does not lead back here.
    connect(cbSearchType, &QComboBox::activated, this,
            [this](int index) { SetSearchType(TSearchType(index)); });
    connect(vtUnits, &QTreeWidget::itemChanged, this, &TfmOKEI::OnItemChanged);
    connect(vtUnits, &QTreeWidget::currentItemChanged, this, &TfmOKEI::OnCurrentItemChanged);

    if (TIniFile *ini = SettingsIni())
        FSearch.Load(*ini);
    const TSearchType stored = FSearch.SearchType;
    FSearch.SearchType = stByTitle;
    if (stored != stByTitle)
        SetSearchType(stored);
    UpdateSearchButton();
}

TfmOKEI::~TfmOKEI()
{
    if (TIniFile *ini = SettingsIni())
        FSearch.Save(*ini);
}

// Call it before Execute: FillTree reads the flag to decide on check boxes, the "no unit" row and
// expanded groups, and rows already built do not change.
void TfmOKEI::SetOnlyLookup(bool value)
{
    FOnlyLookup = value;
    btnOK->setVisible(!value);
    btnOK->setEnabled(!value);
    btnCancel->setText(value ? u"Закрыть"_s : u"Отмена"_s);
}

void TfmOKEI::SetSearchType(TSearchType type)
{
    // The box still lists the texts of the old type, so they must be stored before the type
    // changes; otherwise they would land in the new type's history.
    StoreBoxIntoHistory();
    FSearch.SearchType = type;
    cbSearchType->setCurrentIndex(int(type));
    lbSearch->setText(type == stByCode ? u"равен"_s : u"содержит"_s);
    LoadHistoryIntoBox();
    if (isVisible())
        cbSearch->setFocus();
}

void TfmOKEI::LoadHistoryIntoBox()
{
    cbSearch->clear();
    cbSearch->addItems(FSearch.History[FSearch.SearchType]);
    // Adding items to an empty box selects the first one. Clearing the index and the text leaves
    // the edit line blank with the history in the drop-down list.
    cbSearch->setCurrentIndex(-1);
    cbSearch->setEditText(QString());
    UpdateSearchButton();
}

// Replaces the history of the current search type with the box's list; text typed but not yet
// searched for is not part of it.
void TfmOKEI::StoreBoxIntoHistory()
{
    QStringList items;
    for (int i = 0; i < cbSearch->count(); ++i)
        items.append(cbSearch->itemText(i));
    FSearch.History[FSearch.SearchType] = items;
}

void TfmOKEI::UpdateSearchButton()
{
    sbSearch->setEnabled(!cbSearch->currentText().trimmed().isEmpty());
}

// Rows hold just the address, so the dictionary entries must stay in place as long as the tree
// shows them.
const TCustomUnitInfo *TfmOKEI::UnitOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    return reinterpret_cast<const TCustomUnitInfo *>(item->data(0, kUnitRole).value<quintptr>());
}

bool TfmOKEI::IsRadio(const QTreeWidgetItem *item) const
{
    return item && item->data(0, kRadioRole).toBool();
}

QTreeWidgetItem *TfmOKEI::AddRow(QTreeWidgetItem *parent, const TCustomUnitInfo &unit, bool radio)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vtUnits);
    item->setText(0, unit.Title);
    const qint32 code = unit.GetCode();
    // Codes are padded to three digits, so 6 is shown as 006 and 1234 stays as it is. Zero or a
    // negative code leaves the cell blank.
    item->setText(1, code > 0 ? u"%1"_s.arg(code, 3, 10, QLatin1Char('0')) : QString());
    item->setText(2, radio ? unit.GetShortTitle() : QString());
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setData(0, kUnitRole, QVariant::fromValue(reinterpret_cast<quintptr>(&unit)));
    item->setData(0, kRadioRole, radio);
    // Only unit rows of a choice carry a check box; groups never do.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (radio && !FOnlyLookup) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

// Fills the tree and makes the row of aUnitDef's code current. A nonzero allowedChangingUnit
// limits the choice to that unit besides "no unit"; if the dictionary lacks the code, no unit row
// is added for it.
void TfmOKEI::FillTree(const TUnitDef *aUnitDef, qint32 allowedChangingUnit)
{
    // Adding rows and setting their check state raises change signals, which the handlers must
    // ignore until the tree is complete.
    FSyncing = true;
    vtUnits->setUpdatesEnabled(false);
    vtUnits->clear();
    QTreeWidgetItem *focus = nullptr;
    if (!FOnlyLookup)
        AddRow(nullptr, FDictionary.NoUnit(), true);
    if (allowedChangingUnit != 0) {
        if (const TCustomUnitInfo *unit = FDictionary.FindByCode(allowedChangingUnit)) {
            QTreeWidgetItem *item = AddRow(nullptr, *unit, true);
            if (aUnitDef && aUnitDef->Code == unit->GetCode())
                focus = item;
        }
    } else {
        // Units are shown under the group they name, wherever they stand in
        // the file.
        for (const TCustomUnitInfo *group : FDictionary.Groups()) {
            QTreeWidgetItem *groupItem = AddRow(nullptr, *group, false);
            for (const TCustomUnitInfo *unit : FDictionary.UnitsOfGroup(group->IdentNo)) {
                QTreeWidgetItem *item = AddRow(groupItem, *unit, true);
                // The first match wins if a code occurs twice, and its group is opened so that the
                // row can be seen.
                if (!focus && aUnitDef && aUnitDef->Code == unit->GetCode()) {
                    groupItem->setExpanded(true);
                    focus = item;
                }
            }
            if (FOnlyLookup)
                groupItem->setExpanded(true);
        }
    }
    // With no matching unit the first row is taken: "no unit" in a choice, the first group in a
    // full lookup. An empty tree leaves focus null.
    if (!focus)
        focus = vtUnits->topLevelItem(0);
    // Has to be reset before setCurrentItem, because OnCurrentItemChanged then puts the check mark
    // on the initial row.
    FSyncing = false;
    if (focus) {
        vtUnits->setCurrentItem(focus);
        vtUnits->scrollToItem(focus);
    }
    vtUnits->setUpdatesEnabled(true);
}

// Moves the check mark along with the current row. Stepping onto a group clears the old mark and
// sets none, so OK then yields no choice.
void TfmOKEI::OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (FSyncing || FOnlyLookup)
        return;
    FSyncing = true;
    if (IsRadio(previous))
        previous->setCheckState(0, Qt::Unchecked);
    if (IsRadio(current))
        current->setCheckState(0, Qt::Checked);
    FSyncing = false;
}

void TfmOKEI::OnItemChanged(QTreeWidgetItem *item, int column)
{
    // Only a box that has become checked is acted on; clearing a box changes nothing else.
    if (FSyncing || FOnlyLookup || column != 0 || !IsRadio(item) || item->checkState(0) != Qt::Checked)
        return;
    FSyncing = true;
    vtUnits->setCurrentItem(item);
    // OnCurrentItemChanged is silenced here, so the earlier mark has to be removed by hand. One
    // other mark at most is expected, hence the break.
    for (QTreeWidgetItemIterator it(vtUnits); *it; ++it)
        if (*it != item && IsRadio(*it) && (*it)->checkState(0) == Qt::Checked) {
            (*it)->setCheckState(0, Qt::Unchecked);
            break;
        }
    FSyncing = false;
}

// Text is compared without regard to case and may stand anywhere in the title, while a code must
// be equal. Groups carry a dictionary entry too, so a search can stop on a group row.
bool TfmOKEI::RowMatches(const QTreeWidgetItem *item, const QString &text, qint32 code) const
{
    const TCustomUnitInfo *unit = UnitOf(item);
    if (!unit)
        return false;
    switch (FSearch.SearchType) {
    case stByTitle:
        return unit->Title.toUpper().contains(text.toUpper());
    case stByCode:
        return unit->GetCode() == code;
    case stByShortTitle:
        return unit->GetShortTitle().toUpper().contains(text.toUpper());
    }
    return false;
}

// New text is searched from the first row, repeated text from the row after the current one,
// without wrapping round. With matches in rows 4 and 9, the first search stops at 4, the second
// begins at 5 and finds 9, and the third begins at 10 and ends in the warning.
void TfmOKEI::Search()
{
    const QString text = cbSearch->currentText().trimmed();
    if (text.isEmpty())
        return;
    qint32 code = 0;
    QTreeWidgetItem *start = nullptr;
    QTreeWidgetItemIterator it(vtUnits);
    if (text != FSearchString) {
        // A code that is not a number is refused before the history is touched, so it never enters
        // the list.
        if (FSearch.SearchType == stByCode && !TryParseInt32(text, code)) {
            ShowError(u"Недопустимая строка поиска"_s);
            sbSearch->setEnabled(false);
            return;
        }
        // The box is saved first so that the new text joins the full list. Reloading blanks the
        // edit line, and selecting entry 0 fills it again, which also enables the button.
        StoreBoxIntoHistory();
        TUnitsSearchSettings::PushToTop(FSearch.History[FSearch.SearchType], text);
        LoadHistoryIntoBox();
        cbSearch->setCurrentIndex(0);
        FSearchString = text;
        start = *it;
    } else {
        // The code is a local value, so a repeated search has to parse it again.
        TryParseInt32(text, code);
        QTreeWidgetItem *current = vtUnits->currentItem();
        while (*it && current && *it != current)
            ++it;
        if (*it)
            ++it;
        start = *it;
    }
    for (QTreeWidgetItemIterator walk = it; start && *walk; ++walk) {
        if (!RowMatches(*walk, text, code))
            continue;
        QTreeWidgetItem *found = *walk;
        // In a choice this also checks the found unit through OnCurrentItemChanged, so a
        // successful search changes what OK will return.
        vtUnits->setCurrentItem(found);
        if (found->parent())
            found->parent()->setExpanded(true);
        vtUnits->scrollToItem(found);
        vtUnits->setFocus();
        return;
    }
    QString message;
    switch (FSearch.SearchType) {
    case stByTitle:
        message = u"Единица измерения, содержащая в названии текст \"%1\", не найдена."_s;
        break;
    case stByCode:
        message = u"Единица измерения с кодом \"%1\" не найдена."_s;
        break;
    case stByShortTitle:
        message = u"Единица измерения, содержащая в условном обозначении текст \"%1\", не найдена."_s;
        break;
    }
    ShowWarning(message.arg(FSearchString));
    // Stays disabled until the edit line changes or the history is reloaded, as both go through
    // UpdateSearchButton.
    sbSearch->setEnabled(false);
}

void TfmOKEI::PrepareExecute(const TUnitDef *aUnitDef, qint32 allowedChangingUnit)
{
    FillTree(aUnitDef, allowedChangingUnit);
    // Forgetting the last text makes the first search of each run start from the top, even for the
    // same words.
    FSearchString.clear();
    LoadHistoryIntoBox();
}

// Tries the current row first, then any other checked unit. Null when nothing is checked, as in
// lookup mode, where rows have no check boxes.
QTreeWidgetItem *TfmOKEI::ChosenRow() const
{
    QTreeWidgetItem *current = vtUnits->currentItem();
    if (IsRadio(current) && current->checkState(0) == Qt::Checked)
        return current;
    for (QTreeWidgetItemIterator it(vtUnits); *it; ++it)
        if (IsRadio(*it) && (*it)->checkState(0) == Qt::Checked)
            return *it;
    return nullptr;
}

// True only when the dialog was accepted with a checked row; "no unit" counts as such a choice.
// Otherwise aUnitDef is left untouched, and it may be null if the caller needs just the answer.
bool TfmOKEI::FinishExecute(bool accepted, TUnitDef *aUnitDef)
{
    bool result = false;
    if (accepted && !FOnlyLookup) {
        const TCustomUnitInfo *unit = UnitOf(ChosenRow());
        if (unit) {
            if (aUnitDef)
                CopyUnitToDef(*unit, *aUnitDef);
            result = true;
        }
    }
    // Done after a cancel as well, so the searches made are kept for the destructor to save.
    StoreBoxIntoHistory();
    return result;
}

bool TfmOKEI::Execute(TUnitDef *aUnitDef, qint32 allowedChangingUnit)
{
    PrepareExecute(aUnitDef, allowedChangingUnit);
    const bool accepted = exec() == QDialog::Accepted;
    return FinishExecute(accepted, aUnitDef);
}

bool TfmOKEI::GetUnitInfo(TUnitDef &aUnitDef) const
{
    return FDictionary.GetUnitInfo(aUnitDef);
}
