/*
 * A dialog that runs in one of two modes, chosen by the entry point. Execute inserts: cbMasters
 * lists possible parents, and cbItemName offers the deleted children of the chosen one or takes a
 * new name. RenameExecute edits: cbMasters lists analysis lines instead, and the fields are filled
 * from the create record. FEditMode separates the two in SetMaster, InitLists, GetResult and
 * CheckCode, so it has to be set before any of them runs. OK passes through OkClicked, which
 * accepts only a named line whose code CheckCode approves; GetResult then writes the record.
 */
#include "reported/ui/InsertFlowItemForms.h"

#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/GuardedHandlers.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "reported/FactFlowFamilies.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The analysis forms keep the cash-flow lines of the statement in family 44.
constexpr qint16 kAnalysisFlowFamily = 44;
constexpr int kClientHeight = 203;

// A null line gives an empty string, which toInt refuses, so CheckCode rejects a typed code when
// the parent has none.
QString CodeOf(TKvorItem *Line)
{
    QString code;
    if (Line)
        Line->GetInfo(TInfoDst(&code), 187, 0, 0);
    return code;
}

bool HasEcoFlag(TKvorItem *Item, TEcoFlag Flag)
{
    return Item && Item->EcoFlagSet(Flag);
}

// Any other kind of create record, or null, fails the assertion here instead of being written to
// as a flow record.
TFlowItemCreateStruct *FlowRecord(TKvorCreateStruct *P)
{
    auto *record = dynamic_cast<TFlowItemCreateStruct *>(P);
    KVOR_ASSERT(record, "TInsertFlowItemForm: the line's create record");
    return record;
}

} // namespace

TInsertFlowItemForm::TInsertFlowItemForm(QWidget *parent) : TInsertItemForm(parent)
{
    setObjectName(u"InsertFlowItemForm"_s);
    auto *codeRow = new QHBoxLayout;
    lbCode = new QLabel(u"&Код статьи:"_s, this);
    edCode = new QLineEdit(this);
    edCode->setObjectName(u"edCode"_s);
    edCode->setAlignment(Qt::AlignRight);
    edCode->setMaxLength(4);
    edCode->setFixedWidth(60);
    lbCode->setBuddy(edCode);
    codeRow->addWidget(lbCode);
    codeRow->addWidget(edCode);
    codeRow->addStretch(1);

    // The direction panel starts hidden and disabled; only SetMaster shows it, for a parent in the
    // 2000 layout.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(u"Panel2"_s);
    auto *directions = new QHBoxLayout(Panel2);
    directions->setContentsMargins(0, 0, 0, 0);
    rbIncome = new QRadioButton(u" &Притоки средств"_s, Panel2);
    rbExpenses = new QRadioButton(u" &Оттоки средств"_s, Panel2);
    rbIncome->setChecked(true);
    directions->addWidget(rbIncome);
    directions->addWidget(rbExpenses);
    directions->addStretch(1);
    Panel2->setVisible(false);
    Panel2->setEnabled(false);

    // Above the stretch before the buttons.
    const int at = FLayout->count() - 2;
    FLayout->insertLayout(at, codeRow);
    // One position further, because the code row has just taken position at.
    FLayout->insertWidget(at + 1, Panel2);
    setTabOrder(cbItemName, edCode);
    setTabOrder(edCode, cbMasters);

    // The code is checked before the dialog closes.
    disconnect(buOK, &QPushButton::clicked, this, nullptr);
    // With the earlier connections to this dialog removed, OkClicked is the only handler here that
    // accepts, so a wrong code keeps the dialog open.
    connect(buOK, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { OkClicked(); }); });
    connect(cbItemName, &QComboBox::currentIndexChanged, this, [this] { RunShowingErrors([this] { cbItemNameChange(); }); });
    connect(cbItemName, &QComboBox::editTextChanged, this,
            [this] { buOK->setEnabled(!NewItemName().isEmpty()); });
    setFixedSize(width(), kClientHeight + 40);
}

TInsertFlowItemForm::~TInsertFlowItemForm() = default;

bool TInsertFlowItemForm::IsCostsItem() const
{
    return rbExpenses->isChecked();
}

// Both buttons share Panel2 as their parent, so Qt unchecks the other one by itself.
void TInsertFlowItemForm::SetIsCostsItem(bool Value)
{
    (Value ? rbExpenses : rbIncome)->setChecked(true);
}

bool TInsertFlowItemForm::Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem)
{
    return TInsertItemForm::Execute(AMaster, P, AItem);
}

bool TInsertFlowItemForm::RenameExecute(TKvorItem *&AItem, TKvorCreateStruct *P, TKvorItem *AParent)
{
    // Set first, because SetMaster and InitLists both branch on it: SetMaster then leaves the code
    // box alone and InitLists fills it from the record.
    FEditMode = true;
    SetMaster(AParent);
    InitLists(P);
    if (exec() != QDialog::Accepted)
        return false;
    GetResult(P, AItem);
    return true;
}

void TInsertFlowItemForm::SetMaster(TKvorItem *Value)
{
    if (Value == FMaster)
        return;
    TInsertItemForm::SetMaster(Value);
    if (!Value)
        return;
    // This layout has no code entry: the box is hidden, and the direction is preset from the
    // parent's efNEGATIVE flag.
    if (Value->GetGroupNo() == kFlowLayout2000) {
        Panel2->setVisible(true);
        Panel2->setEnabled(HasEcoFlag(Value, efSUBTOTAL));
        edCode->setEnabled(false);
        edCode->setVisible(false);
        lbCode->setVisible(false);
        SetIsCostsItem(HasEcoFlag(Value, efNEGATIVE));
        return;
    }
    if (FEditMode)
        return;
    if (HasEcoFlag(Value, efSUBSUBTOTAL)) {
        edCode->setEnabled(true);
        // The parent is asked for a proposal only while sCode is empty. A proposal of 0 means
        // there is none and leaves the box empty.
        if (sCode.isEmpty()) {
            int proposal = 0;
            Value->GetInfo(TInfoDst(&proposal), 185, 0, 0);
            if (proposal != 0)
                sCode = QString::number(proposal);
        }
        edCode->setText(sCode);
    } else {
        edCode->setEnabled(false);
        edCode->clear();
    }
}

void TInsertFlowItemForm::InitLists(TKvorCreateStruct *P)
{
    setFixedSize(width(), kClientHeight + 40);
    if (FEditMode) {
        TFlowItemCreateStruct *record = FlowRecord(P);
        // In this mode the combo holds analysis lines, so a choice in it must not be handled as a
        // change of parent.
        disconnect(cbMasters, &QComboBox::currentIndexChanged, this, nullptr);
        SetPrompt(u"Измените название статьи и/или ее код и определите соответствующую статью в аналитической форме."_s);
        {
            const QSignalBlocker blocker(cbItemName);
            cbItemName->clear();
            cbItemName->setEditable(true);
            cbItemName->setEnabled(true);
            cbItemName->setEditText(record->ItemName);
        }
        SetMasterItemLabelCaption(u"Относится на:"_s);
        // A code of 0 leaves the box empty; CheckCode accepts that, and GetResult then leaves
        // ItemCode as it was.
        if (record->ItemCode != 0)
            edCode->setText(QString::number(record->ItemCode));
        FillAnalysisList(record);
        buOK->setEnabled(!NewItemName().isEmpty());
        return;
    }
    KVOR_ASSERT(FMaster, "TInsertFlowItemForm.InitLists");
    // Counts the lines FillParentList may offer: a subtotal offers only itself, any other line
    // itself and its parent.
    FParentLevels = HasEcoFlag(FMaster, efSUBTOTAL) ? 1 : 2;
    FillParentList();
    if (FMaster && FMaster->GetGroupNo() > kFlowLayout2000)
        SetPrompt(u"Введите название новой статьи и ее код или выберите статью из выпадающего списка. Определите ее принадлежность"_s);
}

void TInsertFlowItemForm::FillParentList()
{
    KVOR_ASSERT(FMaster, "TInsertFlowItemForm.FillParentList");
    {
        const QSignalBlocker blocker(cbMasters);
        cbMasters->clear();
        TKvorItem *line = FMaster;
        for (int n = 0; line && n < FParentLevels; ++n) {
            TKvorItem *parent = line->GetParent();
            // An invisible line appears under its parent's name, but the entry still carries the
            // line itself.
            const QString name = HasEcoFlag(line, efINVISIBLE) && parent ? parent->GetName() : line->GetName();
            cbMasters->addItem(name, ItemData(line));
            if (!parent || !parent->CanBeParent())
                break;
            line = parent;
        }
        cbMasters->setCurrentIndex(cbMasters->count() > 0 ? 0 : -1);
    }
    // Signals were blocked while filling, so the change is handled once here, after the list is
    // complete.
    if (cbMasters->count() > 0)
        cbMastersChange();
}

void TInsertFlowItemForm::FillItemsList()
{
    KVOR_ASSERT(FMaster, "TInsertFlowItemForm.FillItemsList");
    const QString typed = cbItemName->currentText();
    // The text counts as typed unless it is the current entry's own text and that entry carries an
    // item. It is remembered so that a change of parent does not lose the name.
    if (cbItemName->currentIndex() < 0 || cbItemName->itemText(cbItemName->currentIndex()) != typed
        || !ItemOf(cbItemName->itemData(cbItemName->currentIndex()))) {
        if (!typed.isEmpty())
            FTypedName = typed;
    }
    {
        const QSignalBlocker blocker(cbItemName);
        cbItemName->clear();
        cbItemName->setEditable(true);
        cbItemName->setEnabled(true);
        for (int k = 0; k < FMaster->GetCount(); ++k) {
            auto *child = dynamic_cast<TKvorItem *>(FMaster->GetItems(k));
            if (child && HasEcoFlag(child, efDELETED))
                cbItemName->addItem(child->GetName(), ItemData(child));
        }
        // Without deleted children, the remembered name becomes the sole entry, with a null item
        // that marks a new line.
        if (cbItemName->count() == 0)
            cbItemName->addItem(FTypedName, ItemData(nullptr));
        cbItemName->setCurrentIndex(0);
    }
    buOK->setEnabled(!NewItemName().isEmpty());
}

// Maps the line's parent to an analysis line and lists that line's children. For ident 16000 under
// parent 4800 it searches family 44, the record's analysis group and ident 120. An ident up to
// 15999 or an unlisted parent finds no host, so the list ends up empty and disabled.
void TInsertFlowItemForm::FillAnalysisList(TFlowItemCreateStruct *P)
{
    KVOR_ASSERT(P, "TInsertFlowItemForm.FillAnalysisList");
    const QSignalBlocker blocker(cbMasters);
    cbMasters->clear();
    cbMasters->setEnabled(true);
    qint16 analysis = 0;
    if (P->ItemIdentNo > 15999) {
        switch (P->ItemParentIdentNo) {
        case 1200:
        case 1400:
            analysis = 100;
            break;
        case 2700:
        case 3300:
            analysis = 110;
            break;
        case 4600:
        case 4800:
            analysis = 120;
            break;
        default:
            break;
        }
    }
    TKvorItem *host = nullptr;
    if (analysis != 0 && FMaster)
        host = dynamic_cast<TKvorItem *>(FMaster->SearchObject(kAnalysisFlowFamily, P->ItemAnlGroupNo, analysis));
    int chosen = -1;
    for (int k = 0; host && k < host->GetCount(); ++k) {
        auto *child = dynamic_cast<TKvorItem *>(host->GetItems(k));
        if (!child)
            continue;
        cbMasters->addItem(child->GetName(), ItemData(child));
        if (child->GetIdentNo() == P->ItemAnlIdentNo)
            chosen = cbMasters->count() - 1;
    }
    if (cbMasters->count() == 0) {
        // No analysis line to choose: the list stays empty and closed.
        cbMasters->setEnabled(false);
        return;
    }
    // The last entry stands for no assignment. With five children and a match on the second, index
    // 1 is selected; without a match, index 4, which GetResult stores as -1.
    cbMasters->setCurrentIndex(chosen >= 0 ? chosen : cbMasters->count() - 1);
}

void TInsertFlowItemForm::GetResult(TKvorCreateStruct *P, TKvorItem *&AItem)
{
    TFlowItemCreateStruct *record = FlowRecord(P);
    AItem = ItemHandle();
    // When a deleted line is being restored, the record keeps its name and code; the caller gets
    // the line through AItem.
    if (FEditMode || !AItem) {
        record->ItemName = NewItemName();
        // An empty box keeps the line's code.
        if (!edCode->text().trimmed().isEmpty())
            record->ItemCode = edCode->text().trimmed().toInt();
    }
    if (FEditMode) {
        const int index = cbMasters->currentIndex();
        // An empty list, no selection and the last entry all store -1; any other entry stores the
        // ident of its line.
        if (cbMasters->count() == 0 || index < 0 || index == cbMasters->count() - 1)
            record->ItemAnlIdentNo = -1;
        else if (TKvorItem *line = ItemOf(cbMasters->itemData(index)))
            record->ItemAnlIdentNo = line->GetIdentNo();
    }
}

bool TInsertFlowItemForm::CheckCode()
{
    const QString text = edCode->text().trimmed();
    if (text.isEmpty())
        return true;
    bool valueOk = false;
    bool codeOk = false;
    const int value = text.toInt(&valueOk);
    const int parentCode = CodeOf(FMaster).toInt(&codeOk);
    // Only the last digit may differ from the parent's code: under 1200 the code 1203 passes, as
    // 1203 / 10 * 10 is 1200, while 1213 gives 1210 and is refused.
    if (!valueOk || !codeOk || (value / 10) * 10 != parentCode) {
        ShowErrorFmt(u"Некорректное значение кода - %s."_s, {text});
        return false;
    }
    // Skipped when editing, since the line being edited may itself be among the children and would
    // match its own code. When inserting, deleted children count as taken too.
    if (!FEditMode && FMaster) {
        for (int k = 0; k < FMaster->GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(FMaster->GetItems(k)); child && CodeOf(child) == text) {
                ShowError(u"Статья с таким кодом уже существует."_s);
                return false;
            }
    }
    // The accepted code is kept, so SetMaster shows it again instead of asking for a proposal.
    sCode = text;
    return true;
}

void TInsertFlowItemForm::OkClicked()
{
    if (NewItemName().isEmpty()) {
        ShowError(ItemNameRequiredText());
        cbItemName->setFocus();
        return;
    }
    if (!CheckCode()) {
        edCode->setFocus();
        return;
    }
    accept();
}

void TInsertFlowItemForm::cbItemNameChange()
{
    const int index = cbItemName->currentIndex();
    if (index > 0)
        if (TKvorItem *line = ItemOf(cbItemName->itemData(index)))
            SetIsCostsItem(HasEcoFlag(line, efNEGATIVE));
    buOK->setEnabled(!NewItemName().isEmpty());
}
