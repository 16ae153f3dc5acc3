/*
 * Carries the shared behaviour of windows that show one agreement at a time, picked in a combo box
 * above the grid. Each combo entry holds the agreement's address, so the current agreement is read
 * from the list rather than kept in a field. Buttons and menu entries go through RunCommand to the
 * add, edit and delete steps; adding and editing pass a creation record between dialog and
 * agreement, while editing and deleting end in a recalculation of the project. Exports to Word and
 * Excel read the same selection, moving it from entry to entry when they cover the whole list.
 */
#include "loans/ui/PrimLoansForms.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "loans/LoanExports.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "loans/ui/LoanDlgs.h"
#include "views/PanelStyles.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

QToolButton *HeaderButton(QWidget *Parent, const QString &Text, const QString &Hint)
{
    auto *b = new QToolButton(Parent);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    // Square, and never narrower than its sign needs.
    b->setFixedSize(b->minimumSizeHint().expandedTo(QSize(26, 26)));
    return b;
}

} // namespace

TfmPrimaryLoans::TfmPrimaryLoans(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOEcoForm(AViewLink, AViewType, DesignCaption, 1, 0)
{
    setMinimumSize(345, 319);
    // The agreement line and its description take the height they need.
    paAdditional->setMinimumHeight(0);
    paAdditional->setMaximumHeight(QWIDGETSIZE_MAX);
    paAdditional->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The window's buttons stand side by side from the left.
    if (!pnButtons->layout()) {
        auto *bar = new QHBoxLayout(pnButtons);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(2);
        bar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    auto *header = new QVBoxLayout(paAdditional);
    header->setContentsMargins(0, 0, 0, 0);
    paTop = new QFrame(paAdditional);
    auto *top = new QHBoxLayout(paTop);
    top->setContentsMargins(8, 4, 8, 4);
    laAgreements = new QLabel(u"Кредитное соглашение:"_s, paTop);
    cbAgreements = new QComboBox(paTop);
    cbAgreements->setEditable(false);
    laAgreements->setBuddy(cbAgreements);
    paButtons = new QFrame(paTop);
    auto *buttons = new QHBoxLayout(paButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buAdd = HeaderButton(paButtons, u"+"_s, u"Добавить кредитное соглашение"_s);
    buEdit = HeaderButton(paButtons, u"…"_s, u"Изменить кредитное соглашение"_s);
    buDelete = HeaderButton(paButtons, u"−"_s, u"Удалить кредитное соглашение"_s);
    buttons->addWidget(buAdd);
    buttons->addWidget(buEdit);
    buttons->addWidget(buDelete);
    top->addWidget(laAgreements);
    top->addWidget(cbAgreements, 1);
    top->addWidget(paButtons);
    paDescription = new QFrame(paAdditional);
    paDescription->setFrameShape(QFrame::StyledPanel);
    header->addWidget(paTop);
    header->addWidget(paDescription, 1);
    paAdditional->setVisible(true);

    actCopyStr = new QAction(u"Копирование данных по строке"_s, this);
    actCopyStr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Ctrl+K works only while the focus is in this window or its children, so several open windows
    // do not compete for it.
    actCopyStr->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actCopyStr);
    actDelStr = new QAction(u"Удаление данных по строке"_s, this);
    addAction(actDelStr);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Code
    // that moves the selection has to call cbAgreementsChange itself to refresh the window.
    connect(cbAgreements, &QComboBox::activated, this, [this] { RunCommand([this] { cbAgreementsChange(); }); });
    connect(buAdd, &QToolButton::clicked, this, [this] { RunCommand([this] { AddAgreement(); }); });
    connect(buEdit, &QToolButton::clicked, this, [this] { RunCommand([this] { EditAgreement(GetCurrentLoan()); }); });
    connect(buDelete, &QToolButton::clicked, this,
            [this] { RunCommand([this] { DeleteAgreement(GetCurrentLoan()); }); });
    grItems->OnRowCanBeMarked = [this](TQivCustomGrid *, int, bool &CanMark) { CanMark = GetCurrentLoan(); };
    grItems->viewport()->installEventFilter(this);
}

void TfmPrimaryLoans::AfterConstruction()
{
    TIOEcoForm::AfterConstruction();
    ApplyStyleToButtons();
}

void TfmPrimaryLoans::ApplyStyleToButtons()
{
    if (!StyleServicesEnabled)
        return;
    for (QToolButton *b : findChildren<QToolButton *>())
        b->setAutoRaise(false);
}

// Without a popup menu nothing is built. Hints are matched by position to add, edit and delete; a
// shorter list leaves the rest without a status tip, and entries past the third are ignored. The
// closing UpdateButtons gives the new entries the buttons' present state.
void TfmPrimaryLoans::BuildAgreementMenu(const QString &EditCaption, const QStringList &Hints)
{
    QMenu *menu = PopupMenu;
    if (!menu)
        return;
    miAdd = menu->addAction(u"&Добавить ..."_s, this, [this] { RunCommand([this] { AddAgreement(); }); });
    miEdit = menu->addAction(EditCaption, this, [this] { RunCommand([this] { EditAgreement(GetCurrentLoan()); }); });
    miDelete = menu->addAction(u"&Удалить ..."_s, this,
                               [this] { RunCommand([this] { DeleteAgreement(GetCurrentLoan()); }); });
    for (int i = 0; i < Hints.size() && i < 3; ++i)
        (i == 0 ? miAdd : i == 1 ? miEdit : miDelete)->setStatusTip(Hints[i]);
    menu->addSeparator();
    menu->addAction(actCopyStr);
    menu->addAction(actDelStr);
    menu->addSeparator();
    UpdateButtons();
}

// A right press first moves the grid's current cell to the editable cell under the mouse, so the
// popup menu's row commands, which judge the current cell, apply to the clicked one. The event is
// then passed on to the base in either case.
bool TfmPrimaryLoans::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == grItems->viewport() && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::RightButton) {
        const QPoint pos = static_cast<QMouseEvent *>(Event)->position().toPoint();
        int c = -1, r = -1;
        const TQivGridDrawState zone = grItems->MouseToCell(pos.x(), pos.y(), c, r);
        const bool dataCell = !zone.Contains(gdFixed) && r >= grItems->FixedRows() && r < grItems->RowCount() &&
                              c >= grItems->FixedCols() && c < grItems->ColCount();
        // A failure here must not keep the press from the grid.
        try {
            if (dataCell && DoEditCell(c, r)) {
                grItems->SetRow(r);
                grItems->SetCol(c);
            }
        } catch (const Exception &E) {
            qWarning("%s", qPrintable(E.Message()));
        }
    }
    return TIOEcoForm::eventFilter(Watched, Event);
}

TColor TfmPrimaryLoans::ReadOnlyCellTextColor()
{
    return clGrayText;
}

void TfmPrimaryLoans::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    TPrimaryGridForm::DrawFixedColText(ACol, ARow, ARect);
}

// True when the current cell lies in a data column of a row backed by a reflector and may be
// edited. The tests run in this order so that DoEditCell is asked only about a valid cell.
bool TfmPrimaryLoans::RowCommandsApply()
{
    const int col = grItems->Col();
    const int row = grItems->Row();
    return col >= grItems->FixedCols() && col < grItems->ColCount() && RowReflector(row) && DoEditCell(col, row);
}

void TfmPrimaryLoans::PreparePopupMenu()
{
    TIOEcoForm::PreparePopupMenu();
    bool on = false;
    try {
        on = RowCommandsApply();
    } catch (const Exception &) {
        on = false;
    }
    for (QAction *a : {actCopyStr, actDelStr}) {
        a->setEnabled(on);
        a->setVisible(on);
    }
}

void TfmPrimaryLoans::FormCreate()
{
    TIOEcoForm::FormCreate();
    SetFamilyNo(kLoansFamilyNo);
}

// Width the header still lacks: a hint of 600 in a panel of 520 asks for 80 more, unless the base
// asks for more than that.
int TfmPrimaryLoans::MissingOpeningWidth()
{
    return std::max(TIOEcoForm::MissingOpeningWidth(), paAdditional->sizeHint().width() - paAdditional->width());
}

void TfmPrimaryLoans::resizeEvent(QResizeEvent *Event)
{
    TIOEcoForm::resizeEvent(Event);
    ArrangeHeader();
}

TKvorItem *TfmPrimaryLoans::GetCurrentItem()
{
    TKvorItem *item = GetCurrentLoan();
    if (OnGetCurrentItemEvent)
        OnGetCurrentItemEvent(this, item);
    return item;
}

// Null while the window is closing, with no entry selected, or when the entry is no loan, so
// callers have to test it.
TLoanItem *TfmPrimaryLoans::GetCurrentLoan()
{
    if (StateSet({vsCLOSING}) || !cbAgreements)
        return nullptr;
    return LoanAt(cbAgreements->currentIndex());
}

TLoanItem *TfmPrimaryLoans::LoanAt(int Index)
{
    if (Index < 0 || Index >= cbAgreements->count())
        return nullptr;
    auto *object = reinterpret_cast<TKvorObject *>(cbAgreements->itemData(Index).value<quintptr>());
    if (!object)
        return nullptr;
    // The leasing window lists agreements of its own kind: they are no loans.
    return dynamic_cast<TLoanItem *>(object);
}

// A loan not in the list gives index -1 and clears the selection. The buttons and the rest of the
// window are not refreshed here; that is up to the caller.
void TfmPrimaryLoans::SetCurrentLoan(TLoanItem *Value)
{
    if (Value == GetCurrentLoan())
        return;
    const QSignalBlocker quiet(cbAgreements);
    cbAgreements->setCurrentIndex(cbAgreements->findData(QVariant::fromValue(quintptr(Value))));
}

QString TfmPrimaryLoans::AgreementsWord() const
{
    return m_eLoanViewKind == lvkLeasing ? u"лизинговые"_s : u"кредитные"_s;
}

void TfmPrimaryLoans::UpdateButtons()
{
    if (IsReadOnly()) {
        buAdd->setEnabled(false);
        buEdit->setEnabled(false);
        buDelete->setEnabled(false);
        SyncMenuWithButtons();
        return;
    }
    const bool any = cbAgreements->count() > 0;
    buEdit->setEnabled(any);
    buDelete->setEnabled(any);
    SyncMenuWithButtons();
}

void TfmPrimaryLoans::SyncMenuWithButtons()
{
    if (!miAdd)
        return;
    miAdd->setEnabled(buAdd->isEnabled());
    miEdit->setEnabled(buEdit->isEnabled());
    miDelete->setEnabled(buDelete->isEnabled());
}

void TfmPrimaryLoans::InitFooter()
{
    UpdateButtons();
    TIOEcoForm::InitFooter();
}

void TfmPrimaryLoans::SetReadOnly(bool Value)
{
    TIOEcoForm::SetReadOnly(Value);
    UpdateButtons();
}

void TfmPrimaryLoans::cbAgreementsChange()
{
    UpdateButtons();
    AgreementChanged();
}

// The order matters: the agreement is marked deleted, the windows are told while the object still
// exists, and only then is it destroyed. RefillAgreements skips entries marked deleted, so a
// refill in between already drops it.
void TfmPrimaryLoans::DeleteAgreement(TLoanItem *AItem)
{
    if (!AItem)
        return;
    if (ConfirmYesNoFmt(u"Удалить соглашение \"%s\" ?"_s, {AItem->GetName()}) != IDYES)
        return;
    AItem->SetDeleted(true);
    // Every other window showing the agreement rebuilds its rows before it goes.
    std::set<TPrimaryForm *> shown;
    // The forms are collected before any is told, since rebuilding rows can change the reflector
    // chain being walked. The set also makes a form with several reflectors get the message once.
    for (TReflectorLink *r = AItem->GetRootReflector(); r; r = r->Next())
        if (auto *reflector = dynamic_cast<TReflector *>(r))
            if (TPrimaryForm *form = reflector->Form(); form && form != this)
                shown.insert(form);
    for (TPrimaryForm *form : shown)
        form->Perform(VmUpdateOtherViews, 0, FormParam(this));
    Perform(VmUpdateOtherViews, 0, 0);
    // AItem is gone from here on; the recalculation needs only the project and covers all its
    // periods, from 1 to the range.
    delete AItem;
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project && ViewLink(), "TfmPrimaryLoans.DeleteAgreement");
    ViewLink()->RecalcProject(FamilyNo(), 1, project->GetRange());
}

TKvorHostObject *TfmPrimaryLoans::LoansFamily()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project != nullptr && ViewLink() != nullptr, "TfmPrimaryLoans.LoansFamily");
    auto *family = dynamic_cast<TKvorHostObject *>(project->SearchObject(kLoansFamilyNo, 0, 0));
    KVOR_ASSERT(family != nullptr, "TfmPrimaryLoans.LoansFamily: family 29");
    return family;
}

// Lists the family's loans that are not marked deleted and pass Shown, then selects the last one;
// an empty list gives index -1. The signals stay blocked during the refill, and one
// cbAgreementsChange at the end refreshes the window, also for an empty list.
void TfmPrimaryLoans::RefillAgreements(const std::function<bool(TLoanItem *)> &Shown)
{
    TKvorHostObject *family = LoansFamily();
    {
        const QSignalBlocker quiet(cbAgreements);
        cbAgreements->clear();
        for (int i = 0; i < family->GetCount(); ++i) {
            auto *loan = dynamic_cast<TLoanItem *>(family->GetItems(i));
            // The address is stored as a TKvorObject pointer because LoanAt casts it back to just
            // that type; the address of another base could differ.
            if (loan && !loan->GetDeleted() && Shown(loan))
                cbAgreements->addItem(loan->GetName(), QVariant::fromValue(quintptr(static_cast<TKvorObject *>(loan))));
        }
        cbAgreements->setCurrentIndex(cbAgreements->count() - 1);
    }
    cbAgreementsChange();
}

// The loan is created only after OK, so Cancel returns null and adds nothing to the family. The
// record is given to the loan before Init, in the same order as when editing. AGroupMask names the
// kinds whose numbers share one sequence.
TLoanItem *TfmPrimaryLoans::AddWithDialog(TfmBaseOneLoan &Dialog, quint32 AGroupMask, double AScaleValue,
                                          qint32 AScaleID)
{
    TKvorHostObject *family = LoansFamily();
    TLoanItemCreateStruct record;
    KvorInitLoanItemCreateStruct(&record);
    record.ItemScaleValue = AScaleValue;
    record.ItemScaleID = AScaleID;
    Dialog.SetProject(Project());
    Dialog.SetFirstNo(GetNextLoanNo(family, AGroupMask));
    Dialog.setWindowTitle(u"Добавление заемного соглашения"_s);
    if (!Dialog.ExecuteNew(&record))
        return nullptr;
    auto *loan = dynamic_cast<TLoanItem *>(family->CreateNewKvorObject(u"TLoanItem"_s));
    KVOR_ASSERT(loan != nullptr, "TfmPrimaryLoans.AddWithDialog: TLoanItem");
    loan->CreateParam(&record);
    loan->Init(nullptr);
    OnUpdate(this);
    return loan;
}

void TfmPrimaryLoans::EditWithDialog(TLoanItem *AItem, TfmBaseOneLoan &Dialog, bool ResetSchedule)
{
    KVOR_ASSERT(AItem != nullptr && Project() && ViewLink(), "TfmPrimaryLoans.EditWithDialog");
    const int selected = cbAgreements->currentIndex();
    TLoanItemCreateStruct record;
    KvorInitLoanItemCreateStruct(&record);
    // The record is filled from the agreement first, so fields the dialog does not touch return
    // unchanged through CreateParam.
    AItem->AskParam(&record);
    Dialog.SetProject(Project());
    Dialog.setWindowTitle(u"Корректировка заемного соглашения"_s);
    const bool ok = Dialog.ExecEdit(&record);
    if (ok) {
        AItem->CreateParam(&record);
        AItem->Init(nullptr);
        if (ResetSchedule)
            AItem->Reset();
        OnUpdate(this);
        AItem->SetModified(true);
    }
    cbAgreements->setCurrentIndex(selected);
    cbAgreementsChange();
    if (ok)
        RecalcAndNotify(1);
}

// Layout must already belong to a widget, which becomes the parent and owner of both labels. The
// value label is returned empty for the caller to fill.
QLabel *TfmPrimaryLoans::AddDescriptionLine(QGridLayout *Layout, int Row, const QString &Caption)
{
    QWidget *parent = Layout->parentWidget();
    // The caption stands whole; a long value wraps beside it.
    auto *caption = new QLabel(Caption, parent);
    caption->setMinimumWidth(caption->sizeHint().width());
    Layout->addWidget(caption, Row, 0);
    auto *value = new QLabel(parent);
    QFont font = value->font();
    font.setBold(true);
    value->setFont(font);
    value->setWordWrap(true);
    Layout->addWidget(value, Row, 1);
    return value;
}

bool TfmPrimaryLoans::DoEditCell(int ACol, int ARow)
{
    bool canEdit = true;
    if (grItems->OnEditCell)
        grItems->OnEditCell(grItems, ACol, ARow, canEdit);
    return canEdit;
}

// With two fixed columns, start index 1 and step 3, periods 1 to 3 fall in column 2 and period 4
// in column 3. A step of 0 counts as 1, which avoids dividing by zero.
int TfmPrimaryLoans::ColumnOfPeriod(int P)
{
    return grItems->FixedCols() + (P - LookUpStartIndex()) / std::max(1, LookUpStep());
}

void TfmPrimaryLoans::RecalcAndNotify(int AFrom)
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project && ViewLink(), "TfmPrimaryLoans.RecalcAndNotify");
    ViewLink()->RecalcProject(FamilyNo(), AFrom, project->GetRange());
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
}

// Copies the current period's value to the later ones: at period 5 of 12 it writes 6 to 12 and
// recalculates from 6. In the last period nothing follows, so the method returns.
void TfmPrimaryLoans::CopyStrExecute()
{
    const int row = grItems->Row();
    const int p = GetDateIndex(grItems->Col());
    TReflector *r = RowReflector(row);
    TLoanItem *loan = GetCurrentLoan();
    if (!r || !loan || p >= Range())
        return;
    Currency value;
    r->GetData(value, p, 0);
    for (int i = p + 1; i <= Range(); ++i) {
        // The first locked cell ends the copy rather than being skipped: with 9 locked, 9 to 12
        // keep their values.
        if (!DoEditCell(ColumnOfPeriod(i), row))
            break;
        r->SetData(value, i, 0);
    }
    loan->SetManuallyEdited(false);
    loan->SetModified(true);
    RecalcAndNotify(p + 1);
}

// Unlike copying, this starts with the current period itself, so the last period is allowed too:
// at 5 of 12 it writes a default Currency to 5 to 12 and recalculates from 5. A locked cell ends
// it early.
void TfmPrimaryLoans::DelStrExecute()
{
    const int row = grItems->Row();
    const int p = GetDateIndex(grItems->Col());
    TReflector *r = RowReflector(row);
    TLoanItem *loan = GetCurrentLoan();
    if (!r || !loan || p > Range())
        return;
    for (int i = p; i <= Range(); ++i) {
        if (!DoEditCell(ColumnOfPeriod(i), row))
            break;
        r->SetData(Currency(), i, 0);
    }
    loan->SetManuallyEdited(false);
    loan->SetModified(true);
    RecalcAndNotify(p);
}

// One more than the highest number among the kinds in the mask. With mask 48, which is bits 4 and
// 5, numbers 3 in kind 4, 7 in kind 5 and 9 in kind 6 give 8. Gaps are not reused, and an empty
// family gives 1.
int TfmPrimaryLoans::GetNextLoanNo(TKvorHostObject *AFamily, quint32 AGroupMask)
{
    KVOR_ASSERT(AFamily != nullptr, "TfmPrimaryLoans.GetNextLoanNo");
    int most = 0;
    for (int i = 0; i < AFamily->GetCount(); ++i) {
        TKvorObject *item = AFamily->GetItems(i);
        if (!item)
            continue;
        const int group = item->GetGroupNo();
        if (group >= 0 && group <= 7 && (AGroupMask & (1u << group)) != 0)
            most = std::max(most, int(item->GetIdentNo()));
    }
    return most + 1;
}

// ---- exports ---------------------------------------------------------------------------------

bool TfmPrimaryLoans::CanShowGraphics()
{
    return GetCurrentItem() != nullptr && TIOEcoForm::CanShowGraphics();
}

bool TfmPrimaryLoans::CanExportToExcel()
{
    return TIOEcoForm::CanExportToExcel() && cbAgreements->count() > 0;
}

std::unique_ptr<TExportManager> TfmPrimaryLoans::CreateExportManager(TKvorObject *)
{
    return std::make_unique<TLoanExportManager>(Project());
}

// Action may move the selection, so the entry chosen before is selected and refreshed again at the
// end, also when Action throws; the exception then goes on to the caller.
void TfmPrimaryLoans::ForEachEntry(const std::function<void(int Index)> &Action)
{
    const int selected = cbAgreements->currentIndex();
    const auto restore = [&] {
        cbAgreements->setCurrentIndex(selected);
        cbAgreementsChange();
    };
    try {
        for (int i = 0; i < cbAgreements->count(); ++i)
            Action(i);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// In report mode each agreement is exported in turn, selected first because ExportedAgreement
// reads the current entry; otherwise only the shown one goes out. An empty list still returns
// true, with a message only outside report mode.
bool TfmPrimaryLoans::ExportToWord(IRTFExport *Document)
{
    if (cbAgreements->count() == 0) {
        if (!UserReportMode())
            ShowInfo(u"Экспорт в MS Word невозможен, так как отсутствуют %1 соглашения"_s.arg(AgreementsWord()));
        return true;
    }
    if (UserReportMode())
        ForEachEntry([&](int I) {
            cbAgreements->setCurrentIndex(I);
            cbAgreementsChange();
            ExportLoanToWord(ExportedAgreement(), Document);
        });
    else
        ExportLoanToWord(ExportedAgreement(), Document);
    return true;
}

// A given exporter gets all agreements in one workbook. Without one, report mode exports them one
// by one, and otherwise only the shown agreement goes out.
bool TfmPrimaryLoans::ExportToExcel(TCustomExcelExporter *Exporter)
{
    if (cbAgreements->count() == 0) {
        if (!UserReportMode())
            ShowInfo(u"Экспорт в MS Excel невозможен, так как отсутствуют %1 соглашения"_s.arg(AgreementsWord()));
        return true;
    }
    if (Exporter)
        ExportAllToWorkbook(Exporter);
    else if (UserReportMode())
        ForEachEntry([&](int I) {
            cbAgreements->setCurrentIndex(I);
            cbAgreementsChange();
            ExportLoanToExcel(ExportedAgreement(), nullptr);
        });
    else
        ExportLoanToExcel(ExportedAgreement(), nullptr);
    return true;
}

TKvorItem *TfmPrimaryLoans::ExportedAgreement()
{
    return GetCurrentLoan();
}

// Reserved points at the caller's string, not at a copy, so Currency has to outlive the record.
std::unique_ptr<TKvorCreateStruct> TfmPrimaryLoans::AgreementRecord(TKvorItem *AItem, QString *Currency)
{
    auto record = std::make_unique<TLoanItemCreateStruct>();
    KvorInitLoanItemCreateStruct(record.get());
    AItem->AskParam(record.get());
    record->Reserved = Currency;
    return record;
}

std::unique_ptr<TExportManHolder> TfmPrimaryLoans::CreateWorkbookManager()
{
    auto holder = std::make_unique<TMainLoanExportManager>(Project());
    holder->SetShowProjectCurrencyUnit(m_eLoanViewKind == lvkOldLoans);
    return holder;
}

// Info receives only the raw address of the returned record, which in turn points at CurrencyName.
// The caller must keep both alive as long as the export uses Info.
std::unique_ptr<TKvorCreateStruct> TfmPrimaryLoans::PrepareLoanExport(TKvorItem *ALoan, TExportInfoStruct &Info,
                                                                      QString &CurrencyName, IRTFExport *ADoc,
                                                                      TCustomExcelExporter *AExporter)
{
    InitExportInfo(Info);
    FillExportInfo(Info, ADoc, AExporter);
    FillExportParams(Info);
    CurrencyName = ALoan->DoGetScaledCurrencyName();
    std::unique_ptr<TKvorCreateStruct> record = AgreementRecord(ALoan, &CurrencyName);
    SetLoanRecord(Info, record.get());
    return record;
}

void TfmPrimaryLoans::FocusGridIfActive()
{
    if (!mdiArea() || mdiArea()->activeSubWindow() == this)
        grItems->setFocus();
}

void TfmPrimaryLoans::ExportLoanToWord(TKvorItem *ALoan, IRTFExport *ADoc)
{
    if (!ALoan)
        return;
    TExportInfoStruct info;
    QString currency;
    // Locals are destroyed in reverse order, so the manager goes before the record and the
    // currency name it was given.
    const std::unique_ptr<TKvorCreateStruct> record = PrepareLoanExport(ALoan, info, currency, ADoc, nullptr);
    std::unique_ptr<TExportManager> manager = CreateExportManager(Project());
    manager->CreateParam(info);
    manager->Init(nullptr);
    manager->ExportToWord();
}

// The counter m_nExcelCount is raised for the length of the export and lowered on both ways out,
// so an exception cannot leave it too high.
void TfmPrimaryLoans::ExportLoanToExcel(TKvorItem *ALoan, TCustomExcelExporter *AExporter)
{
    if (!ALoan)
        return;
    TExportInfoStruct info;
    QString currency;
    ++m_nExcelCount;
    try {
        const std::unique_ptr<TKvorCreateStruct> record =
            PrepareLoanExport(ALoan, info, currency, nullptr, AExporter);
        // Released after use: without a spreadsheet exporter the manager
        // reports that none is there, and nothing else keeps it.
        std::unique_ptr<TExportManager> manager = CreateExportManager(Project());
        manager->CreateParam(info);
        manager->Init(nullptr);
        manager->ExportToExcel();
    } catch (...) {
        --m_nExcelCount;
        throw;
    }
    --m_nExcelCount;
}

// One holder collects a sub-manager per agreement and writes the workbook once at the end. An
// agreement for which AddSubManager returns null is left out.
void TfmPrimaryLoans::ExportAllToWorkbook(TCustomExcelExporter *AExporter)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    FillExportInfo(info, nullptr, AExporter);
    FillExportParams(info);
    info.EICaption = LimitExportText(StoredCaption(), 256);
    std::unique_ptr<TExportManHolder> holder = CreateWorkbookManager();
    holder->CreateParam(info);
    holder->Init(nullptr);
    ForEachEntry([&](int I) {
        if (TFrameExportManager *sub = holder->AddSubManager())
            FillLoanSubManager(I, AExporter, sub);
    });
    holder->ExportToExcel();
}

// Selects the agreement first, since ExportedAgreement reads the current entry. With several
// agreements the caption gets the entry's number, index 2 giving 3, so they can be told apart; a
// single one keeps its caption plain.
void TfmPrimaryLoans::FillLoanSubManager(int AIndex, TCustomExcelExporter *AExporter, TFrameExportManager *ASubManager)
{
    cbAgreements->setCurrentIndex(AIndex);
    cbAgreementsChange();
    TKvorItem *loan = ExportedAgreement();
    if (!loan)
        return;
    ++m_nExcelCount;
    try {
        TExportInfoStruct info;
        QString currency;
        const std::unique_ptr<TKvorCreateStruct> record = PrepareLoanExport(loan, info, currency, nullptr, AExporter);
        if (cbAgreements->count() > 1)
            info.EICaption = LimitExportText(u"%1 %2"_s.arg(info.EICaption).arg(AIndex + 1), 255);
        // The record and the currency name end with this block, so the sub-manager has to take
        // what it needs from them in these two calls.
        ASubManager->CreateParam(info);
        ASubManager->Init(nullptr);
    } catch (...) {
        --m_nExcelCount;
        throw;
    }
    --m_nExcelCount;
}
