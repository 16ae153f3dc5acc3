/*
 * Runs the dialogs that set how an expense group or a material row keeps its costs, and the entry
 * routines that open them. An entry routine fills a creation record from the row; the dialog's
 * AssignParams loads the controls and keeps the starting values, btnOkClick may ask about data
 * loss, and AskParams carries the answer out. The two group dialogs write straight to the row held
 * by Master(), while the dialogs for a single material fill the record, which
 * KvorRenameMatResource then gives back to the row. The project has to be set before AssignParams,
 * because captions and plan controls depend on it.
 */
#include "economics/ui/MatResourceDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "economics/CostItems.h"
#include "economics/MaterialExpenseItems.h"
#include "shell/UnitsGuideDrvs.h"
#include "views/ItemEntryRoutines.h"
#include "views/RadioGroups.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QLocale>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both warnings are shown only when ValueSum finds a non-zero total, so an empty row changes its
// settings without a question.
const QString kWayLoss = u"Изменение способа занесения затрат может привести к потере ранее введенных данных.\n"
                         u"Вы уверены, что хотите изменить способ занесения затрат?"_s;
const QString kNormLoss = u"Изменение единиц занесения затрат может привести к потере ранее введенных данных. Изменить?"_s;
const QString kNoResourceUnit = u" --- не определена ---"_s;

// This number is compared with two different fields: the group dialog tests the row's own ident,
// while KvorRenameMatResource tests the ident of the row's parent.
constexpr qint16 kOwnMaterialIdent = 6;
constexpr qint16 kEnergyIdent = 5;
// A parent with this ident or with ident 0 is treated as not real when a row is inserted: it lends
// no unit, rate or excise.
constexpr qint16 kRootIdent = 91;

// The fields both creation records of expense and material rows carry.
struct RecordView {
    QString Name;
    qint16 Ident = 0;
    TVarExpenses InTotal = meFORUNIT;
    TItemOptions Options;
    TEcoFlags Flags;
};

// Brings either record type to one set of fields, so the group dialogs can be opened with a
// material record or with a plain economic one. Any other record type trips the assertion.
RecordView ViewOf(TKvorCreateStruct *P)
{
    RecordView v;
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(P)) {
        v = {r->ItemName, r->ItemIdentNo, r->ItemInTotal, r->ItemOptions, r->ItemFlags};
    } else if (auto *e = CreateStructAs<TEcoItemCreateStruct>(P)) {
        v = {e->ItemName, e->ItemIdentNo, e->ItemInTotal, e->ItemOptions, e->ItemEcoFlags};
    } else {
        KVOR_ASSERT(false, "TCustomExpensesDlg.PreProcess");
    }
    return v;
}

// The creation record of a material row as the row fills it; a row of
// another kind (a total) gives the fields of its economic record.
TMatResourceItemCreateStruct RecordOf(TKvorItem *Item)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // The row's class decides which record it is asked to fill. For a row that is not a material
    // expense, only the five fields copied below come from the row; the others, such as the VAT
    // rate, keep what the init routine put there.
    if (dynamic_cast<TCustomMatExpensesItem *>(Item)) {
        Item->AskParam(&record);
        return record;
    }
    TEcoItemCreateStruct eco;
    KvorInitEcoItemCreateStruct(&eco);
    Item->AskParam(&eco);
    record.ItemName = eco.ItemName;
    record.ItemIdentNo = eco.ItemIdentNo;
    record.ItemFlags = eco.ItemEcoFlags;
    record.ItemOptions = eco.ItemOptions;
    record.ItemInTotal = eco.ItemInTotal;
    return record;
}

// One sign is enough, so a total without child rows still counts as a group, and so does an
// unflagged row as soon as it has a child.
bool IsGroupRow(TKvorItem *Item)
{
    return Item->GetCount() > 0 || Item->FlagSet(4) || Item->EcoFlagSet(efTOTAL) || Item->EcoFlagSet(efSUBTOTAL);
}

// The way's numeric value doubles as the button index, and AskParams casts the index back, so the
// buttons must stay in the order of the enum. A value outside the range gives -1, which means no
// button is chosen.
int WayIndex(TVarExpenses Way)
{
    return Way >= meFORUNIT && Way <= meINTOTAL ? int(Way) : -1;
}

} // namespace

// ---- TCustomExpensesDlg --------------------------------------------------------------------------------

TCustomExpensesDlg::TCustomExpensesDlg(QWidget *parent) : TCustomChangedDialog(parent)
{
    cbName = new QComboBox(pnMain);
    cbName->setObjectName(u"cbName"_s);
    cbName->setEditable(true);
    // Without this policy, pressing Enter in the editable box would add the typed text to the
    // list.
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbName->lineEdit()->setMaxLength(72);
    lbName->setBuddy(cbName);

    pnExpensesMethod = new QFrame(pnMain);
    pnExpensesMethod->setObjectName(u"pnExpensesMethod"_s);
    rgVarExpenses = new TRadioGroup(u" &Способ занесения затрат "_s,
                                    {u"- На &единицу каждого вида продукции"_s,
                                     u"- На &весь объем каждого вида продукции"_s,
                                     u"- По номенклатуре продукции в &целом"_s},
                                    pnExpensesMethod);
    rgVarExpenses->setObjectName(u"rgVarExpenses"_s);
    auto *method = new QHBoxLayout(pnExpensesMethod);
    method->setContentsMargins(0, 0, 0, 0);
    method->addWidget(rgVarExpenses, 1);
    for (int i = 0; i < rgVarExpenses->Count(); ++i)
        connect(rgVarExpenses->Buttons(i), &QRadioButton::clicked, this, [this] { UpdateControls(); });

    auto *layout = new QVBoxLayout(pnMain);
    layout->setContentsMargins(8, 8, 8, 4);
    // The order matters to descendants, which insert by position: the name label is 0, the name
    // box 1 and the method frame 2. TCustomMatResDlg puts the unit label, unit field and plan
    // frame at 2, 3 and 4, which moves the method frame to 5.
    layout->addWidget(lbName);
    layout->addWidget(cbName);
    layout->addWidget(pnExpensesMethod);

    // OK runs the dialog's own checks; a refused question keeps it open.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    setFixedSize(448, 250);
}

// OK stays off until the chosen way differs from the one loaded into FVarExpenses. The material
// dialogs have their own version, which leaves OK to the name field instead.
void TCustomExpensesDlg::UpdateControls()
{
    btnOk->setEnabled(rgVarExpenses->ItemIndex() != FVarExpenses);
}

// Only the wording changes. Both lists keep the order unit, whole volume, total, because the index
// is what gets stored.
void TCustomExpensesDlg::SetWayCaptions(bool Services)
{
    const QStringList captions = Services ? QStringList{u"- На &единицу каждого вида работ, услуг"_s,
                                                        u"- На &весь объем каждого вида работ, услуг"_s,
                                                        u"- По номенклатуре работ, услуг в &целом"_s}
                                          : QStringList{u"- На &единицу каждого вида продукции"_s,
                                                        u"- На &весь объем каждого вида продукции"_s,
                                                        u"- По номенклатуре продукции в &целом"_s};
    for (int i = 0; i < rgVarExpenses->Count(); ++i)
        rgVarExpenses->Buttons(i)->setText(captions[i]);
}

// Adds up sub-column J over periods 1 to GetRange(), both ends included; a range of 12 reads
// twelve values. Callers pass 0 for the cost and 1 for the quantity. A null row gives zero.
Currency TCustomExpensesDlg::ValueSum(TKvorItem *Item, int J)
{
    Currency sum;
    for (int t = 1; Item && t <= Item->GetRange(); ++t) {
        Currency v;
        Item->GetData(v, t, J);
        sum += v;
    }
    return sum;
}

bool TCustomExpensesDlg::ConfirmLoss(const QString &Text)
{
    return AskWarningOkCancel(Text) == mrOk;
}

// ---- TRenameExpensesGroupDlg ----------------------------------------------------------------------------

TRenameExpensesGroupDlg::TRenameExpensesGroupDlg(QWidget *parent) : TCustomExpensesDlg(parent)
{
    setWindowTitle(u"Изменение характеристик группы статей"_s);
    lbName->setText(u"&Название группы статей :"_s);
    // The name is for display here: AskParams never reads it, and the tooltip background marks the
    // field as not editable.
    cbName->setEnabled(false);
    QPalette palette = cbName->palette();
    palette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    cbName->setPalette(palette);
}

void TRenameExpensesGroupDlg::SetProject(TKvorObject *Value)
{
    TCustomExpensesDlg::SetProject(Value);
    // A null project falls back to the product wording.
    SetWayCaptions(Value && Value->GetEntType() == etSERVICE);
}

void TRenameExpensesGroupDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    KVOR_ASSERT(item != nullptr, "TRenameExpensesGroupDlg.PreProcess");
    const RecordView record = ViewOf(P);
    SetMaster(item);
    // The leading space is only for looks. It cannot reach the row, since the group dialogs do not
    // write the name back.
    cbName->setEditText(u' ' + record.Name);
    // Keeps the starting way, against which UpdateControls and btnOkClick measure the user's
    // choice.
    FVarExpenses = WayIndex(record.InTotal);
    rgVarExpenses->SetItemIndex(FVarExpenses);
    btnOk->setEnabled(false);
    SetHelpContext(99357);
}

void TRenameExpensesGroupDlg::btnOkClick()
{
    // Going from the whole volume of each product to the total is accepted at once. Any other
    // change asks first if the group's costs do not add up to zero: from per unit to total with a
    // sum of 500 brings up the warning. A refusal puts the old way back, which also turns OK off
    // again.
    const int way = rgVarExpenses->ItemIndex();
    const bool harmless = FVarExpenses == meFOREACH && way == meINTOTAL;
    if (!harmless && !ValueSum(Master(), 0).IsZero() && !ConfirmLoss(kWayLoss)) {
        rgVarExpenses->SetItemIndex(FVarExpenses);
        UpdateControls();
        return;
    }
    accept();
}

// The record parameter is ignored: the new way goes directly to the group, so the caller has
// nothing to write back.
void TRenameExpensesGroupDlg::AskParams(TKvorCreateStruct *)
{
    KVOR_ASSERT(Master() != nullptr, "TRenameExpensesGroupDlg.AskParams");
    Master()->SetInTotal(TVarExpenses(rgVarExpenses->ItemIndex()));
}

// ---- TMatResGroupParamsDlg ------------------------------------------------------------------------------

TMatResGroupParamsDlg::TMatResGroupParamsDlg(QWidget *parent) : TRenameExpensesGroupDlg(parent)
{
    setWindowTitle(u"Изменение характеристик группы материальных ресурсов"_s);
    rgNormType = new TRadioGroup(u" У&чет затрат "_s, {u"- Н&атуральных и стоимостных"_s, u"- Только с&тоимостных"_s},
                                 pnExpensesMethod);
    rgNormType->setObjectName(u"rgNormType"_s);
    // Position 0 places the accounting choice to the left of the ways, in the row layout the base
    // constructor made.
    static_cast<QHBoxLayout *>(pnExpensesMethod->layout())->insertWidget(0, rgNormType);
    cbCanSum = new QCheckBox(u" &Сложение по количественному показателю"_s, pnMain);
    cbCanSum->setObjectName(u"cbCanSum"_s);
    pnMain->layout()->addWidget(cbCanSum);
    for (int i = 0; i < rgNormType->Count(); ++i)
        connect(rgNormType->Buttons(i), &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(cbCanSum, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    setFixedSize(520, 290);
}

// Asks isHidden and not isVisible, because a child is not visible before its dialog is shown,
// whereas isHidden reports just the explicit hide made in AssignParams. The answer is thus right
// during loading as well.
bool TMatResGroupParamsDlg::BothNormTypes() const
{
    return !rgNormType->Buttons(1)->isHidden();
}

// The base call comes first because it sets Master(), which the CanNatSum test below needs.
void TMatResGroupParamsDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    TRenameExpensesGroupDlg::AssignParams(P, Arg);
    const RecordView record = ViewOf(P);
    FNormType = 0;
    // For this ident the total way and cost-only accounting are taken off the screen, and
    // FNormType stays 0 whatever the record's options say.
    if (record.Ident == kOwnMaterialIdent) {
        rgVarExpenses->Buttons(2)->hide();
        rgNormType->Buttons(1)->hide();
        rgNormType->setEnabled(false);
    } else if (record.Options.Contains(pioNormCost)) {
        FNormType = 1;
    }
    rgNormType->SetItemIndex(FNormType);
    FCanSum = record.Flags.Contains(efHASNATDATA);
    cbCanSum->setChecked(FCanSum);
    // This state lasts only where the cost-only button is hidden. Elsewhere UpdateControls works
    // it out anew from CanNatSum() alone.
    cbCanSum->setEnabled(FCanSum || Master()->CanNatSum());
    UpdateControls();
    SetHelpContext(10080);
}

void TMatResGroupParamsDlg::UpdateControls()
{
    if (BothNormTypes()) {
        if (rgNormType->isEnabled() && rgNormType->ItemIndex() < 0)
            rgNormType->SetItemIndex(FNormType);
        // Whether quantities can be added is asked of the group each time, and the tick is dropped
        // when they cannot. A group loaded with FCanSum true whose CanNatSum() is false therefore
        // opens with the box cleared and OK already on, since the box now differs from its
        // starting value.
        const bool canSum = Master() && Master()->CanNatSum();
        cbCanSum->setEnabled(canSum);
        if (!canSum)
            cbCanSum->setChecked(false);
    }
    const int normType = rgNormType->ItemIndex();
    // Any one of three differences is enough for OK. An accounting index of -1 is not counted as a
    // change.
    btnOk->setEnabled(rgVarExpenses->ItemIndex() != FVarExpenses || (normType >= 0 && normType != FNormType) ||
                      cbCanSum->isChecked() != FCanSum);
}

// Leaving a way for anything but the total brings the way question; otherwise a move from
// cost-only to quantities and costs brings the units question. If both apply, only the first is
// asked.
void TMatResGroupParamsDlg::btnOkClick()
{
    const int way = rgVarExpenses->ItemIndex();
    const int normType = rgNormType->ItemIndex();
    QString question;
    if (way != FVarExpenses && way != meINTOTAL)
        question = kWayLoss;
    else if (FNormType == 1 && normType == 0)
        question = kNormLoss;
    if (!question.isEmpty()) {
        // Chooses the sub-column that shows whether there is data to lose. The quantity is read
        // only if the group adds quantities and was kept in total or with quantities: FCanSum with
        // FNormType 0 reads column 1, while FNormType 1 with a per-unit way reads column 0.
        const bool quantities = FCanSum && (FVarExpenses == meINTOTAL || FNormType == 0);
        if (!ValueSum(Master(), quantities ? 1 : 0).IsZero() && !ConfirmLoss(question)) {
            rgVarExpenses->SetItemIndex(FVarExpenses);
            rgNormType->SetItemIndex(FNormType);
            UpdateControls();
            return;
        }
    }
    accept();
}

void TMatResGroupParamsDlg::AskParams(TKvorCreateStruct *)
{
    TKvorItem *group = Master();
    KVOR_ASSERT(group != nullptr, "TMatResGroupParamsDlg.AskParams");
    // Each setting is written only if it changed, so confirming one change does not call the
    // setters of the others.
    if (rgVarExpenses->ItemIndex() != FVarExpenses)
        group->SetInTotal(TVarExpenses(rgVarExpenses->ItemIndex()));
    const int normType = rgNormType->ItemIndex();
    if (normType >= 0 && normType != FNormType)
        if (auto *material = dynamic_cast<TCustomMatExpensesItem *>(group))
            material->SetIsNormByCost(normType == 1);
    if (cbCanSum->isChecked() != FCanSum)
        group->SetEcoFlags(TEcoFlags{efHASNATDATA}, cbCanSum->isChecked());
}

// ---- TCustomMatResDlg ----------------------------------------------------------------------------------

TCustomMatResDlg::TCustomMatResDlg(QWidget *parent) : TCustomExpensesDlg(parent)
{
    lbName->setText(u"&Название вида материальных ресурсов :"_s);
    auto *layout = static_cast<QVBoxLayout *>(pnMain->layout());

    lbUnit = new QLabel(u"Единица &измерения :"_s, pnMain);
    ceUnit = new QLineEdit(u" --- не определена --- "_s, pnMain);
    ceUnit->setObjectName(u"ceUnit"_s);
    // The text cannot be typed. A unit comes only through the button or from code by way of
    // ShowUnit, which keeps the text and FUnitTag in step.
    ceUnit->setReadOnly(true);
    FUnitAction = ceUnit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    FUnitAction->setObjectName(u"ceUnitButton"_s);
    FUnitAction->setText(u"..."_s);
    FUnitAction->setToolTip(u"Выбор единицы измерения"_s);
    connect(FUnitAction, &QAction::triggered, this, [this] { ceUnitButtonClick(); });
    lbUnit->setBuddy(ceUnit);
    layout->insertWidget(2, lbUnit);
    layout->insertWidget(3, ceUnit);

    pnPlan = new QFrame(pnMain);
    pnPlan->setObjectName(u"pnPlan"_s);
    auto *plan = new QHBoxLayout(pnPlan);
    plan->setContentsMargins(0, 0, 0, 0);
    auto *lbNDS = new QLabel(u"Ставка Н&ДС, % :"_s, pnPlan);
    seNDS = new QDoubleSpinBox(pnPlan);
    seNDS->setObjectName(u"seNDS"_s);
    seNDS->setDecimals(1);
    // Decimals with a comma, as the grids show them.
    seNDS->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    seNDS->setRange(0, 100);
    lbNDS->setBuddy(seNDS);
    gbExcise = new QGroupBox(u" Акцизы "_s, pnPlan);
    rbNoExcise = new QRadioButton(u"Акцизами не &облагается"_s, gbExcise);
    rbNoExcise->setObjectName(u"rbNoExcise"_s);
    rbExcise = new QRadioButton(u"Акцизы к &зачету"_s, gbExcise);
    rbExcise->setObjectName(u"rbExcise"_s);
    rbExciseToCost = new QRadioButton(u"Акцизы на се&бестоимость"_s, gbExcise);
    rbExciseToCost->setObjectName(u"rbExciseToCost"_s);
    rbNoExcise->setChecked(true);
    auto *excise = new QHBoxLayout(gbExcise);
    excise->addWidget(rbNoExcise);
    excise->addWidget(rbExcise);
    excise->addWidget(rbExciseToCost);
    plan->addWidget(lbNDS);
    plan->addWidget(seNDS);
    plan->addWidget(gbExcise, 1);
    layout->insertWidget(4, pnPlan);

    rgVarExpenses->setTitle(u" Способ занесения затрат "_s);
    rgNormType = new TRadioGroup(u" Учет затрат "_s, {u"- Н&атуральных и стоимостных"_s, u"- Только с&тоимостных"_s},
                                 pnExpensesMethod);
    rgNormType->setObjectName(u"rgNormType"_s);
    static_cast<QHBoxLayout *>(pnExpensesMethod->layout())->insertWidget(0, rgNormType);
    cbParentTune = new QCheckBox(u"Использование &родительских настроек способа занесения затрат"_s, pnMain);
    cbParentTune->setObjectName(u"cbParentTune"_s);
    cbParentTune->setChecked(true);
    connect(cbParentTune, &QCheckBox::clicked, this, [this] { cbParentTuneClick(); });
    layout->addWidget(cbParentTune);
    // An empty frame for descendants: the insert dialog puts its parent list here, and the rename
    // dialogs hide it.
    pnInsert = new QFrame(pnMain);
    pnInsert->setObjectName(u"pnInsert"_s);
    layout->addWidget(pnInsert);
    SetHelpContext(10080);
    setFixedSize(560, 420);
}

// The plain material dialog does not edit an existing row. The rename dialogs replace this answer,
// and KvorRenameMatResource calls it through the base pointer.
bool TCustomMatResDlg::UpdateExecute(TKvorCreateStruct *, TKvorItem *)
{
    return false;
}

bool TCustomMatResDlg::InPlan()
{
    return Project() && Project()->GetIsPlan();
}

// Climbs from the row itself to its ancestors and stops before the first total or subtotal. A row
// two levels below the energy row gives true if no total stands between them; a total gives false
// without its ident being looked at.
bool TCustomMatResDlg::IsEnergyItem(TKvorItem *Item)
{
    for (TKvorItem *row = Item; row && !row->EcoFlagSet(efSUBTOTAL) && !row->EcoFlagSet(efTOTAL);
         row = row->GetParent())
        if (row->GetIdentNo() == kEnergyIdent)
            return true;
    return false;
}

// Excise to cost wins if both options are present. AskParams sets at most one of the two, so what
// it stores reads back as the same button.
void TCustomMatResDlg::CheckExcise(const TItemOptions &Options)
{
    if (Options.Contains(pioExciseToCost))
        rbExciseToCost->setChecked(true);
    else if (Options.Contains(pioExcised))
        rbExcise->setChecked(true);
    else
        rbNoExcise->setChecked(true);
}

void TCustomMatResDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    KVOR_ASSERT(P != nullptr && item != nullptr, "TCustomMatResDlg.PreProcess");
    auto *record = CreateStructAs<TMatResourceItemCreateStruct>(P);
    KVOR_ASSERT(record != nullptr, "TCustomMatResDlg.PreProcess");
    SetHelpContext(10080);
    // Clears what an earlier loading may have left. FUnitCode is the unit the row started with and
    // FUnitTag the one now shown; ChangeUnit compares the two.
    FIsEnergyItem = false;
    FMasterOptions = TItemOptions();
    FUnitCode = -1;
    FChangingUnitCode = 0;
    SetMaster(item);
    TKvorObject *project = Project() ? Project() : item->GetProject();
    // Project types 1 to 3 keep the VAT and excise frame; a missing project counts as 0 and loses
    // it.
    const int type = project ? int(project->GetProjectType()) : 0;
    if (type <= 0 || type >= 4) {
        pnPlan->setEnabled(false);
        pnPlan->hide();
        // The height is reduced from its present value, from 420 to 380 for a frame 40 high, so a
        // second loading of the same dialog would shrink it again. The entry routine for renaming
        // makes a new dialog for each call.
        setFixedSize(width(), height() - pnPlan->sizeHint().height());
    }
    FIsEnergyItem = IsEnergyItem(item);
    if (InPlan()) {
        if (Project()->GetAgroWithECXN())
            rbExcise->hide();
        if (FIsEnergyItem)
            for (QRadioButton *button : {rbNoExcise, rbExcise, rbExciseToCost})
                button->setEnabled(false);
        // FIsUpdating must be set before this method is called, or the row's own rate and unit are
        // not loaded. The insert dialog takes both from the parent in MasterChanged.
        if (FIsUpdating)
            seNDS->setValue(record->ItemNDSRate.ToDouble());
    }
    if (FIsUpdating)
        FUnitCode = qint16(item->GetUnitCode());
    ShowUnit(FUnitCode);
}

// FUnitTag receives the code only if the units guide knows it. A code of zero or below, an unknown
// code or a missing guide shows the "not defined" text and gives -1.
void TCustomMatResDlg::ShowUnit(int Code)
{
    TUnitDef unit;
    unit.Code = Code;
    TUnitsGuideDrv *units = CurrentUnitsDriver();
    if (Code > 0 && units && units->GetInfoForUnit(unit)) {
        ceUnit->setText(u"%1 (%2)"_s.arg(unit.Title, unit.ShortTitle));
        FUnitTag = Code;
    } else {
        ceUnit->setText(kNoResourceUnit);
        FUnitTag = -1;
    }
}

void TCustomMatResDlg::ceUnitButtonClick()
{
    TUnitsGuideDrv *units = CurrentUnitsDriver();
    if (!units || !ceUnit->isEnabled())
        return;
    TUnitDef unit;
    // The choice opens on the unit now shown, and picking the same one again changes nothing.
    unit.Code = FUnitTag;
    if (units->SelectUnitData(unit, FChangingUnitCode) && unit.Code != FUnitTag) {
        ShowUnit(unit.Code);
        UpdateControls();
    }
}

void TCustomMatResDlg::UpdateControls()
{
    // With the parent's settings in use the two groups are locked but keep their selection, which
    // AskParams still reads and stores.
    const bool own = !cbParentTune->isChecked();
    rgVarExpenses->setEnabled(own);
    rgNormType->setEnabled(own);
    if (rgNormType->ItemIndex() < 0)
        rgNormType->SetItemIndex(FMasterOptions.Contains(pioNormCost) ? 1 : 0);
}

void TCustomMatResDlg::cbParentTuneClick()
{
    UpdateControls();
}

void TCustomMatResDlg::AskParams(TKvorCreateStruct *P)
{
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(P);
    KVOR_ASSERT(r != nullptr, "TCustomMatResDlg.AskParams");
    // The options are built from empty, so they hold only what the controls say. The flags are
    // kept, and just efLOCALTUNING is switched.
    r->ItemOptions = TItemOptions();
    // With no way chosen the index is -1, which is raised to 0, the per-unit way.
    r->ItemInTotal = TVarExpenses(std::max(0, rgVarExpenses->ItemIndex()));
    if (rgNormType->ItemIndex() == 1)
        r->ItemOptions.Include(pioNormCost);
    if (cbParentTune->isChecked())
        r->ItemFlags.Exclude(efLOCALTUNING);
    else
        r->ItemFlags.Include(efLOCALTUNING);
    if (InPlan()) {
        if (rbExciseToCost->isChecked())
            r->ItemOptions.Include(pioExciseToCost);
        else if (rbExcise->isChecked())
            r->ItemOptions.Include(pioExcised);
        // The raw value counts ten-thousandths, so 20.0 becomes 200000. Rounding instead of
        // cutting keeps a product that lands just below a whole number from losing one.
        r->ItemNDSRate = Currency::FromRaw(std::llround(seNDS->value() * 10000.0));
    }
    // A locked unit field leaves the record's unit code as the caller filled it.
    if (ceUnit->isEnabled())
        r->ItemUnitCode = qint16(FUnitTag);
}

// ---- TInsertMatResourceDlg -----------------------------------------------------------------------------

TInsertMatResourceDlg::TInsertMatResourceDlg(QWidget *parent) : TCustomMatResDlg(parent)
{
    setWindowTitle(u"Добавление нового вида материальных ресурсов"_s);
    auto *lbMasters = new QLabel(u"&Вставить в статью :"_s, pnInsert);
    cbMasters = new QComboBox(pnInsert);
    cbMasters->setObjectName(u"cbMasters"_s);
    lbMasters->setBuddy(cbMasters);
    auto *layout = new QVBoxLayout(pnInsert);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbMasters);
    layout->addWidget(cbMasters);
    // Qt sends activated only for a choice made by the user, so filling the list in code does not
    // switch the parent; AssignParams sets it explicitly. The list holds plain pointers and does
    // not own the rows.
    connect(cbMasters, &QComboBox::activated, this, [this](int Index) {
        SetMaster(static_cast<TKvorItem *>(cbMasters->itemData(Index).value<void *>()));
    });
    connect(cbName, &QComboBox::editTextChanged, this,
            [this](const QString &Text) { btnOk->setEnabled(!Text.trimmed().isEmpty()); });
    // Text signals come only from an editable box. Under a total the names are a fixed list, and
    // this index signal keeps OK up to date there.
    connect(cbName, &QComboBox::currentIndexChanged, this,
            [this] { btnOk->setEnabled(!cbName->currentText().trimmed().isEmpty()); });
}

void TInsertMatResourceDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    TCustomMatResDlg::AssignParams(P, Arg);
    auto *item = static_cast<TKvorItem *>(Arg);
    cbMasters->clear();
    TKvorItem *entry = item;
    // Offers at most two places, the row itself and its parent. The caller's FOnGetParent, if
    // given, decides what the parent is, and a null answer ends the list.
    for (int i = 0; i < 2 && entry; ++i) {
        cbMasters->addItem(entry->GetName(), QVariant::fromValue(static_cast<void *>(entry)));
        entry = FOnGetParent ? FOnGetParent(entry) : entry->GetParent();
    }
    cbMasters->setCurrentIndex(0);
    SetMaster(item);
    if (InPlan())
        SetHelpContext(91652);
}

// Needs a non-null Master(), which both callers make sure of. MasterChanged sets FMasterOptions
// before it calls this, so the options belong to the same parent.
void TInsertMatResourceDlg::TakeParentWay()
{
    TKvorItem *parent = Master();
    const TMatResourceItemCreateStruct record = RecordOf(parent);
    rgVarExpenses->SetItemIndex(WayIndex(parent->GetInTotal()));
    rgNormType->SetItemIndex(record.ItemOptions.Contains(pioNormCost) || FMasterOptions.Contains(pioNormCost) ? 1 : 0);
}

void TInsertMatResourceDlg::MasterChanged()
{
    TKvorItem *parent = Master();
    if (!parent)
        return;
    // 1. The names: deleted standard rows under a total, else one proposal.
    cbName->clear();
    FRestorable.clear();
    // A total accepts no new names: it offers only its deleted, not invisible rows, to be
    // restored. With none of them the list is empty and OK goes off.
    if (parent->EcoFlagSet(efTOTAL) || parent->EcoFlagSet(efSUBTOTAL)) {
        cbName->setEditable(false);
        for (int i = 0; i < parent->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(parent->GetItems(i));
                child && child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efINVISIBLE)) {
                cbName->addItem(child->GetName());
                // Kept in the same order as the names in the list, since AskParams uses the list
                // index to find the row.
                FRestorable.push_back(child);
            }
    } else {
        cbName->setEditable(true);
        cbName->setInsertPolicy(QComboBox::NoInsert);
        cbName->lineEdit()->setMaxLength(72);
        const QString base = FOnGetName ? FOnGetName(parent, true) : parent->GetName();
        // Deleted rows count too: a restored row must not meet its own name.
        int n = parent->GetCount() + 1;
        const auto taken = [&](const QString &Name) {
            for (int i = 0; i < parent->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(parent->GetItems(i)); child && child->GetName() == Name)
                    return true;
            return false;
        };
        // Starts one above the number of children and counts up to the first free name. With three
        // children of which one already ends in 4, the proposal ends in 5.
        while (taken(u"%1 %2"_s.arg(base).arg(n)))
            ++n;
        cbName->addItem(u"%1 %2"_s.arg(base).arg(n));
    }
    if (cbName->count() > 0)
        cbName->setCurrentIndex(0);
    btnOk->setEnabled(cbName->count() > 0 && !cbName->currentText().trimmed().isEmpty());

    // 2. Only a real parent (not a total) lends a unit, a VAT rate and excise.
    const qint16 ident = parent->GetIdentNo();
    const bool real = ident != 0 && ident != kRootIdent;
    FIsEnergyItem = IsEnergyItem(parent);
    seNDS->setEnabled(real);
    ceUnit->setEnabled(real);
    FUnitAction->setEnabled(real);
    for (QRadioButton *button : {rbNoExcise, rbExcise, rbExciseToCost})
        button->setEnabled(real && !FIsEnergyItem);

    // 3. The parent's settings.
    const TMatResourceItemCreateStruct record = RecordOf(parent);
    FMasterOptions = record.ItemOptions;
    const bool group = IsGroupRow(parent);
    if (real) {
        // A parent without children passes on its unit and excise choice. A group passes on
        // neither and starts the new row without excise. The VAT rate is taken from both.
        if (!group) {
            FUnitCode = qint16(parent->GetUnitCode());
            ShowUnit(FUnitCode);
            CheckExcise(record.ItemOptions);
        } else {
            if (FUnitTag == 0)
                ShowUnit(FUnitCode);
            rbNoExcise->setChecked(true);
        }
        seNDS->setValue(record.ItemNDSRate.ToDouble());
    } else {
        // The shown unit is copied first, because ShowUnit(-1) overwrites FUnitTag.
        FUnitCode = qint16(FUnitTag);
        ShowUnit(-1);
    }

    // 4. The way of the parent, or the row's own.
    cbParentTune->setEnabled(group);
    // Only a group can lend its way, and the root starts with the box unticked although it stays
    // enabled. Without the tick the row begins per unit, with quantities and costs.
    cbParentTune->setChecked(group && ident != kRootIdent);
    if (cbParentTune->isChecked()) {
        TakeParentWay();
    } else {
        rgVarExpenses->SetItemIndex(0);
        rgNormType->SetItemIndex(0);
    }
    UpdateControls();
    if (isVisible())
        cbName->setFocus();
}

void TInsertMatResourceDlg::cbParentTuneClick()
{
    // The base call locks or frees the groups first; the parent's values are then filled in. For
    // the root, ticking the box leaves the selection as it is.
    TCustomMatResDlg::cbParentTuneClick();
    if (cbParentTune->isChecked() && Master() && Master()->GetIdentNo() != kRootIdent)
        TakeParentWay();
}

void TInsertMatResourceDlg::AskParams(TKvorCreateStruct *P)
{
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(P);
    KVOR_ASSERT(r != nullptr, "TInsertMatResourceDlg.AskParams");
    const int entry = cbName->currentIndex();
    if (!cbName->isEditable() && entry >= 0 && size_t(entry) < FRestorable.size()) {
        // Restoring takes the name, unit, rate and flags from the deleted row itself and only the
        // way and accounting type from the dialog. Reserved carries the row to the caller, and the
        // early return keeps the base method from overwriting these fields with the controls.
        TKvorItem *restored = FRestorable[size_t(entry)];
        restored->AskParam(r);
        r->Reserved = restored;
        r->ItemInTotal = TVarExpenses(std::max(0, rgVarExpenses->ItemIndex()));
        r->ItemOptions = TItemOptions();
        if (rgNormType->isEnabled() && rgNormType->ItemIndex() == 1)
            r->ItemOptions.Include(pioNormCost);
        return;
    }
    r->ItemName = cbName->currentText();
    TCustomMatResDlg::AskParams(P);
}

// ---- TRenameMatResDlg -----------------------------------------------------------------------------------

TRenameMatResDlg::TRenameMatResDlg(QWidget *parent) : TCustomMatResDlg(parent)
{
    setWindowTitle(u"Изменение характеристик вида материальных ресурсов"_s);
    pnInsert->hide();
    connect(cbName, &QComboBox::editTextChanged, this,
            [this](const QString &Text) { btnOk->setEnabled(!Text.trimmed().isEmpty()); });
}

void TRenameMatResDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    TCustomMatResDlg::AssignParams(P, Arg);
    auto *item = static_cast<TKvorItem *>(Arg);
    // The caller's record is kept by pointer, not copied, so it must outlive the dialog's use of
    // it. The base call above has already checked its type.
    MRCS = CreateStructAs<TMatResourceItemCreateStruct>(P);
    FMasterOptions = MRCS->ItemOptions;
    cbName->setEditText(MRCS->ItemName);
    TKvorItem *parent = item->GetParent();
    cbParentTune->setEnabled(parent && IsGroupRow(parent));
    cbParentTune->setChecked(!item->EcoFlagSet(efLOCALTUNING));
    rgVarExpenses->SetItemIndex(WayIndex(item->GetInTotal()));
    // An expense row is asked directly how it is kept; for another kind of row the record's option
    // decides.
    auto *expense = dynamic_cast<TExpensesItem *>(item);
    FWasNormByCost = expense ? expense->GetIsNormByCost() : MRCS->ItemOptions.Contains(pioNormCost);
    rgNormType->SetItemIndex(FWasNormByCost ? 1 : 0);
    FVarExpenses = rgVarExpenses->ItemIndex();
    UpdateControls();
    if (!InPlan())
        return;
    const auto exciseOf = [](const TItemOptions &Options) {
        return Options.Contains(pioExciseToCost) ? 2 : Options.Contains(pioExcised) ? 1 : 0;
    };
    bool same = true;
    // A row with children cannot change its excise here. The children are compared by kind, 2 for
    // to cost, 1 for offset and 0 for none: a parent of 2 with a child of 1 makes them differ.
    if (item->GetCount() > 0) {
        for (QRadioButton *button : {rbNoExcise, rbExcise, rbExciseToCost})
            button->setEnabled(false);
        for (int i = 0; i < item->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(item->GetItems(i));
                child && exciseOf(child->GetItemOptions()) != exciseOf(MRCS->ItemOptions))
                same = false;
    }
    // Qt does not let the checked button of an exclusive set be unchecked, so for differing
    // children exclusivity is lifted around the call and then restored.
    if (same) {
        CheckExcise(MRCS->ItemOptions);
    } else {
        // Children that differ leave no button checked.
        for (QRadioButton *button : {rbNoExcise, rbExcise, rbExciseToCost})
            button->setAutoExclusive(false), button->setChecked(false), button->setAutoExclusive(true);
    }
}

void TRenameMatResDlg::cbParentTuneClick()
{
    // Ticking the box copies the parent's way and accounting type before the base call locks the
    // groups. Unticking keeps the values now shown as a starting point.
    if (cbParentTune->isChecked() && Master() && Master()->GetParent()) {
        TKvorItem *parent = Master()->GetParent();
        rgVarExpenses->SetItemIndex(WayIndex(parent->GetInTotal()));
        auto *expense = dynamic_cast<TExpensesItem *>(parent);
        rgNormType->SetItemIndex(expense && expense->GetIsNormByCost() ? 1 : 0);
    }
    TCustomMatResDlg::cbParentTuneClick();
}

void TRenameMatResDlg::btnOkClick()
{
    const int way = rgVarExpenses->ItemIndex();
    const int normType = rgNormType->ItemIndex();
    QString question;
    if (way != FVarExpenses && way != meINTOTAL)
        question = kWayLoss;
    else if (FWasNormByCost && normType == 0)
        question = kNormLoss;
    if (!question.isEmpty()) {
        // Quantities are the test unless the row was kept by cost and not in total: by cost and
        // per unit reads column 0, by cost and in total reads column 1. A refusal only returns to
        // the dialog, and the new selection stays.
        const bool quantities = !FWasNormByCost || FVarExpenses == meINTOTAL;
        if (!ValueSum(Master(), quantities ? 1 : 0).IsZero() && !ConfirmLoss(question))
            return;
    }
    accept();
}

void TRenameMatResDlg::AskParams(TKvorCreateStruct *P)
{
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(P);
    KVOR_ASSERT(r != nullptr, "TRenameMatResDlg.AskParams");
    r->ItemName = cbName->currentText();
    TCustomMatResDlg::AskParams(P);
}

// Settles a changed unit and returns false if the user backs out. Setting a first unit or clearing
// one asks nothing, because there is no pair of units to convert between.
bool TRenameMatResDlg::ChangeUnit(TKvorItem *Item)
{
    const int newCode = FUnitTag;
    const int oldCode = FUnitCode;
    if (newCode == oldCode)
        return true;
    const QString name = cbName->currentText().trimmed();
    const bool children = Item->GetCount() > 0;
    double rate = 0;
    TUnitsGuideDrv *units = CurrentUnitsDriver();
    if (newCode >= 1 && oldCode >= 1 && units)
        rate = units->GetUnitRate(oldCode, newCode);
    // A known rate gives three answers: Yes recalculates, No changes the unit but leaves the
    // figures, and Cancel leaves the row alone. A rate of 0, also the result when there is no
    // units guide, leads to the plain warning below.
    if (rate != 0) {
        const QString text =
            (children ? u"Единица измерения статьи \"%1\" изменена. Единица измерения будет также изменена для всех "
                        u"дочерних статей. Осуществить пересчет количественных и ценовых данных для данной статьи и "
                        u"ее подстатей? \n%2"_s
                      : u"Единица измерения для статьи \"%1\" изменена, осуществить пересчет количественных и ценовых "
                        u"данных? \n%2"_s)
                .arg(name, u"Если Вы ответите \"Нет\", это может привести к некорректности значений этих показателей."_s);
        const int answer = ConfirmYesNoCancel(text);
        if (answer == mrCancel)
            return false;
        if (answer == mrNo)
            rate = 0;
    } else if (newCode >= 1 && oldCode >= 1) {
        const QString text = u"Изменение единицы измерения может привести к некорректности количественных и ценовых "
                             u"показателей %1. Продолжить?"_s
                                 .arg(children ? u"для данной статьи и ее подстатей"_s : u"для данной статьи"_s);
        if (ConfirmOkCancel(text) != mrOk)
            return false;
    }
    // The unit goes straight to the row, before the record is filled. The second argument is 1
    // only when figures are to be recalculated, so No passes 0 with a zero rate.
    Item->SetNewUnitValue(newCode, rate != 0 ? 1 : 0, rate);
    FUnitCode = qint16(newCode);
    return true;
}

bool TRenameMatResDlg::UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item)
{
    KVOR_ASSERT(P != nullptr && Item != nullptr, "TRenameMatResDlg.UpdateExecute");
    SetProject(Item->GetProject());
    // Project and flag come before AssignParams, which reads both.
    FIsUpdating = true;
    AssignParams(P, Item);
    // Read after AssignParams, since that method resets the field to 0. A negative value locks the
    // unit field and its button.
    FChangingUnitCode = Item->GetAllowedChangingUnit();
    ceUnit->setEnabled(FChangingUnitCode >= 0);
    FUnitAction->setEnabled(FChangingUnitCode >= 0);
    while (exec() == QDialog::Accepted) {
        // A cancelled unit question shows the dialog again, the new unit still chosen.
        if (!ChangeUnit(Item))
            continue;
        AskParams(P);
        return true;
    }
    return false;
}

// ---- TRenameOwnMatResDlg --------------------------------------------------------------------------------

TRenameOwnMatResDlg::TRenameOwnMatResDlg(QWidget *parent) : TCustomMatResDlg(parent)
{
    setWindowTitle(u"Изменение характеристик вида материальных ресурсов"_s);
    ceUnit->setEnabled(false);
    FUnitAction->setVisible(false);
    cbParentTune->setChecked(false);
    cbParentTune->setEnabled(false);
    pnPlan->hide();
    pnInsert->hide();
    connect(cbName, &QComboBox::editTextChanged, this,
            [this](const QString &Text) { btnOk->setEnabled(!Text.trimmed().isEmpty()); });
}

// Loads the controls without the base method, so the VAT rate, excise and project type play no
// part. The total way and cost-only accounting are hidden.
void TRenameOwnMatResDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    auto *record = P ? CreateStructAs<TMatResourceItemCreateStruct>(P) : nullptr;
    KVOR_ASSERT(record != nullptr && item != nullptr, "TRenameOwnMatResDlg.PreProcess");
    SetProject(item->GetProject());
    rgVarExpenses->Buttons(2)->hide();
    rgNormType->Buttons(1)->hide();
    rgNormType->setEnabled(false);
    SetMaster(item);
    FMasterOptions = record->ItemOptions;
    cbName->setEditText(record->ItemName);
    rgVarExpenses->SetItemIndex(WayIndex(item->GetInTotal()));
    rgNormType->SetItemIndex(0);
    FUnitCode = qint16(item->GetUnitCode());
    ShowUnit(FUnitCode);
    SetHelpContext(100852);
}

void TRenameOwnMatResDlg::AskParams(TKvorCreateStruct *P)
{
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(P);
    KVOR_ASSERT(r != nullptr, "TRenameOwnMatResDlg.AskParams");
    // Only the name and the way are written. Unit, options, flags and rate stay as the row put
    // them into the record, which is why the base method is not called.
    r->ItemName = cbName->currentText();
    r->ItemInTotal = TVarExpenses(std::max(0, rgVarExpenses->ItemIndex()));
}

bool TRenameOwnMatResDlg::UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item)
{
    AssignParams(P, Item);
    if (exec() != QDialog::Accepted)
        return false;
    AskParams(P);
    return true;
}

// ---- entry routines -------------------------------------------------------------------------------------

bool KvorInsertMatResource(TMatResourceItemCreateStruct *P, TKvorItem *&Parent, TGetNameProc OnGetName,
                           TGetParentFunc OnGetParent)
{
    KVOR_ASSERT(P != nullptr && Parent != nullptr, "KvorInsertMatResource");
    return RunParentedInsertDialog<TInsertMatResourceDlg>(P, Parent, std::move(OnGetName), std::move(OnGetParent));
}

bool KvorRenameMatResource(TKvorItem *Item)
{
    KVOR_ASSERT(Item != nullptr, "KvorRenameMatResource");
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    Item->AskParam(&record);
    // The parent's ident, not the row's, selects the shorter dialog.
    const bool own = record.ItemParentIdentNo == kOwnMaterialIdent;
    std::unique_ptr<TCustomMatResDlg> dialog;
    if (own)
        dialog = std::make_unique<TRenameOwnMatResDlg>(QApplication::activeWindow());
    else
        dialog = std::make_unique<TRenameMatResDlg>(QApplication::activeWindow());
    if (!dialog->UpdateExecute(&record, Item))
        return false;
    // The local tuning flag is set on the row separately, and only after the full dialog, because
    // the shorter one does not change the flags. If the dialog is cancelled, neither this nor
    // CreateParam is reached.
    if (!own)
        Item->SetEcoFlags(TEcoFlags{efLOCALTUNING}, record.ItemFlags.Contains(efLOCALTUNING));
    Item->CreateParam(&record);
    return true;
}

bool EditMatResGroupParams(TKvorItem *Item)
{
    KVOR_ASSERT(Item != nullptr, "EditMatResGroupParams");
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    Item->AskParam(&record);
    TMatResGroupParamsDlg dialog(QApplication::activeWindow());
    // Set before Execute, so the captions match the kind of project. The record serves only to
    // load the dialog: its AskParams writes to the row, and nothing is given back here.
    dialog.SetProject(Item->GetProject());
    return dialog.Execute(&record, Item);
}

bool EditExpensesGroupParams(TKvorItem *Item)
{
    KVOR_ASSERT(Item != nullptr, "EditExpensesGroupParams");
    // A plain economic record is enough for this dialog, since ViewOf reads either kind and only
    // the name and the way are used.
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    Item->AskParam(&record);
    TRenameExpensesGroupDlg dialog(QApplication::activeWindow());
    dialog.SetProject(Item->GetProject());
    return dialog.Execute(&record, Item);
}
