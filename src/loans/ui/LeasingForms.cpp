/*
 * Shows one leasing agreement as a grid of lines by periods, with a total column and two footer
 * rows, and carries out the commands on agreements and lines. Choosing an agreement leads to
 * SetCurrentLeasing, which sets FCurrentLeasing, rebuilds the rows and resizes the columns. Each
 * row is a reflector that converts between a line's stored amount and the figure shown in the
 * agreement's scale. Edits and commands write to the lines, evaluate the agreement and then
 * recalculate the project. Reflectors point at the lines, so they have to be cleared before a line
 * or an agreement is deleted.
 */
#include "loans/ui/LeasingForms.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "loans/LeasingExports.h"
#include "loans/LeasingFamilies.h"
#include "loans/ui/LeasingDlgs.h"
#include "views/QivNavigators.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Lines whose total column shows the sum over the term.
bool SummedInTotal(qint16 Ident)
{
    // For an ident outside this list the total column shows the line's own value at the index
    // after the term, as TLeasingReflector::GetData falls through to it.
    return Ident == 0 || Ident == 1 || Ident == 2 || (Ident >= 4 && Ident <= 10) || Ident == 20 || Ident == 25 ||
           Ident == 81;
}

// Shown instead of the grid while there is no agreement: a gradient from the
// button shadow to the button highlight.
class TLeasingPaintBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0, palette().color(QPalette::Dark));
        gradient.setColorAt(1, palette().color(QPalette::Light));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// ---- the reflectors ----------------------------------------------------------------------------

TLeasingReflector::TLeasingReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias)
    : TReflector(AItem, AForm, AnAlias)
{
}

// Gives null when the row's item is not a leasing line, so callers check the result first.
TCustomLeasingItem *TLeasingReflector::Line()
{
    return dynamic_cast<TCustomLeasingItem *>(GetItem());
}

// GetData divides by this figure, so zero, infinity and NaN are replaced with 1.
double TLeasingReflector::Scale()
{
    TCustomLeasingItem *line = Line();
    const double scale = line ? line->GetScaleValue() : 1.0;
    return scale != 0 && std::isfinite(scale) ? scale : 1.0;
}

// Lines with children and those flagged as main lines stand at the outer level; a line with
// neither is indented by one.
int TLeasingReflector::GetLevel()
{
    TCustomLeasingItem *line = Line();
    if (!line || line->LineCount() > 0)
        return 0;
    return line->FlagSet(kLeasingMainLine) ? 0 : 1;
}

// Stored amounts are in full units and are divided by the scale for display, while percent lines
// are shown as they are. A missing line reads as zero.
void TLeasingReflector::GetData(Currency &AData, int I, int)
{
    AData = Currency();
    TCustomLeasingItem *line = Line();
    if (!line)
        return;
    const bool percent = line->FlagSet(kLeasingPercent);
    const long double scale = percent ? 1.0L : static_cast<long double>(Scale());
    // An index past the end of the term stands for the total column: with the last period at 5,
    // index 6 asks for the sum.
    if (I > line->EndDateIndex() && SummedInTotal(line->GetIdentNo())) {
        Currency sum;
        for (int p = 1; p <= line->EndDateIndex(); ++p)
            sum += line->Value(p);
        // The sum is scaled once, after adding. At scale 1000 three raw values of 400 give 1200 /
        // 1000, rounded to 1, whereas rounding each one first would give 0.
        AData = Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(sum.Raw()) / scale));
        return;
    }
    AData = Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(line->Value(I).Raw()) / scale));
}

void TLeasingReflector::SetData(Currency AData, int I, int J)
{
    TCustomLeasingItem *line = Line();
    if (!line)
        return;
    Currency shown;
    GetData(shown, I, J);
    // Confirming a cell without changing it must not write the rounded figure back. At scale 1000
    // a stored raw 12345678 is shown as 12346, and storing that would turn it into 12346000.
    if (shown == AData)
        return;
    const long double scale = line->FlagSet(kLeasingPercent) ? 1.0L : static_cast<long double>(Scale());
    // Reverses the scaling of GetData, so the typed figure becomes an amount in full units again.
    line->SetValue(I, Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(AData.Raw()) * scale)));
}

bool TLeasingReflector::GetNoEdit()
{
    TCustomLeasingItem *line = Line();
    return !line || line->GetNoEdit();
}

TTypeEcoData TLeasingReflector::DataType(int)
{
    TCustomLeasingItem *line = Line();
    // Unlike the other methods this one insists on a line, and both format methods that call it
    // inherit the requirement.
    KVOR_ASSERT(line != nullptr, "TLeasingReflector.DataType");
    return line->FlagSet(kLeasingPercent) ? dtPercent : dtCost;
}

QString TLeasingReflector::FormatData(Currency C, int, int J)
{
    return KvorGetFormatStringSigned(DataType(J), 1, true, false, C);
}

QString TLeasingReflector::FormatDataForEditor(Currency C, int, int J)
{
    // A zero opens an empty editor, so that the user can type without deleting it first.
    if (C.IsZero())
        return QString();
    if (DataType(J) == dtPercent)
        return Format(u"%4.2f"_s, {C});
    // Scaled amounts get a third decimal: in thousands, 12.345 still shows the single units of
    // 12345.
    return Format(std::fabs(Scale()) >= 10 ? u"%5.3f"_s : u"%4.2f"_s, {C});
}

// Gives the running total from period 1 to I. Indexes outside the term give zero, which covers the
// total column.
void TFooterReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    TCustomLeasingItem *line = Line();
    if (!line || I < 1 || I > line->EndDateIndex())
        return;
    for (int p = 1; p <= I; ++p) {
        Currency shown;
        // Adds the figures already scaled and rounded for display, so the running total agrees
        // with the row of period payments above it.
        TLeasingReflector::GetData(shown, p, J);
        AData += shown;
    }
}

// ---- the window -------------------------------------------------------------------------------

TfmLeasings::TfmLeasings(TViewLink *AViewLink, quint16 AViewType)
    : TfmPrimaryLoans(AViewLink, AViewType, u"Лизинговое соглашение"_s)
{
    m_eLoanViewKind = lvkLeasing;
    laAgreements->setText(u"Лизинговое соглашение:"_s);
    buAdd->setToolTip(u"Добавить лизинговое соглашение"_s);
    buEdit->setToolTip(u"Изменить лизинговое соглашение"_s);
    buDelete->setToolTip(u"Удалить лизинговое соглашение"_s);
    paDescription->setVisible(false);

    PaintBox = new TLeasingPaintBox(ClientArea());
    PaintBox->setVisible(false);
    btnCopy = new QToolButton(pnButtons);
    btnCopy->setText(u"Платежи"_s);
    btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    auto *copyMenu = new QMenu(btnCopy);
    copyMenu->addAction(u"Копировать в Лизинговые платежи к выплате"_s, this,
                        [this] { RunCommand([this] { CopyAccrued(); }); });
    copyMenu->addAction(u"Равномерно распределить данные в строку Лизинговые платежи к выплате"_s, this,
                        [this] { RunCommand([this] { SpreadAccrued(); }); });
    btnCopy->setMenu(copyMenu);
    btnNDS = new QToolButton(pnButtons);
    btnNDS->setText(u"НДС"_s);
    btnNDS->setToolTip(u"Данные из строки \"Начисленный НДС\" - в строку \"НДС к выплате\""_s);
    sbRevert = new QToolButton(pnButtons);
    sbRevert->setText(u"↺"_s);
    sbRevert->setToolTip(u"Норма амортизационных отчислений была изменена ручным вводом.\nВосстановить исходное значение ?"_s);
    // The extra buttons join the button row only if the panel is laid out by a box layout.
    if (auto *bar = qobject_cast<QBoxLayout *>(pnButtons->layout())) {
        bar->addWidget(btnCopy);
        bar->addWidget(btnNDS);
        bar->addWidget(sbRevert);
    }
    pnButtons->setVisible(true);
    connect(btnCopy, &QToolButton::clicked, this, [this] { RunCommand([this] { CopyAccrued(); }); });
    connect(btnNDS, &QToolButton::clicked, this, [this] { RunCommand([this] { CopyVAT(); }); });
    connect(sbRevert, &QToolButton::clicked, this, [this] { RunCommand([this] { RestoreNorm(); }); });

    LeasingStatus = new QStatusBar(ClientArea());
    LeasingStatus->addWidget(new QLabel(u"  Валюта:"_s, LeasingStatus));
    laCurrency = new QLabel(LeasingStatus);
    LeasingStatus->addWidget(laCurrency, 1);
    if (ClientArea()->layout()) {
        ClientArea()->layout()->addWidget(PaintBox);
        ClientArea()->layout()->addWidget(LeasingStatus);
    }

    GridMenu = new QMenu(this);
    miCopyLine = GridMenu->addAction(actCopyStr->text(), this, [this] { RunCommand([this] { CopyLine(); }); });
    pmiAddItem = GridMenu->addAction(u"Добавление статьи ..."_s, this, [this] { RunCommand([this] { AddUserLine(); }); });
    pmiEditItem = GridMenu->addAction(u"Переименование статьи ..."_s, this,
                                      [this] { RunCommand([this] { RenameUserLine(); }); });
    pmiDeleteItem = GridMenu->addAction(u"Удаление статьи ..."_s, this,
                                        [this] { RunCommand([this] { DeleteUserLine(); }); });
    GridMenu->addSeparator();
    miRevertBis = GridMenu->addAction(u"Восстановить норму амортизации"_s, this,
                                      [this] { RunCommand([this] { RestoreNorm(); }); });
    miCopyFrom = GridMenu->addAction(u"Копировать в Лизинговые платежи к выплате"_s, this,
                                     [this] { RunCommand([this] { CopyAccrued(); }); });
    miUniformly = GridMenu->addAction(u"Равномерно распределить данные в строку Лизинговые платежи к выплате"_s, this,
                                      [this] { RunCommand([this] { SpreadAccrued(); }); });
    miCopyNDS = GridMenu->addAction(u"Перенести данные в строку НДС к выплате"_s, this,
                                    [this] { RunCommand([this] { CopyVAT(); }); });
    // The keys of the line commands work in the grid as in the menu.
    for (auto [action, key] : {std::pair{pmiAddItem, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                               std::pair{pmiEditItem, QKeySequence(Qt::CTRL | Qt::Key_E)},
                               std::pair{pmiDeleteItem, QKeySequence(Qt::CTRL | Qt::Key_Delete)}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context is judged by the widgets an action belongs to; adding it to the
        // form makes the keys work while the form or a child of it has the focus.
        addAction(action);
    }
    connect(actCopyStr, &QAction::triggered, this, [this] { RunCommand([this] { CopyLine(); }); });

    grItems->OnRowCanBeMarked = [this](TQivCustomGrid *, int, bool &CanMark) { CanMark = FCurrentLeasing; };
    grItems->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        // The lambda borrows the arguments by reference, so RunCommand has to run it before
        // returning.
        RunCommand([&] { EditFinished(S, C, R, V, Ok); });
    };
    OnGetCurrentItemEvent = [this](QObject *, TKvorItem *&Item) { Item = FCurrentLeasing; };
    grItems->OnRowMoved = [this](TQivCustomGrid *, int From, int To) { RunCommand([&] { MoveUserLine(From, To); }); };
}

TfmLeasings::~TfmLeasings() = default;

void TfmLeasings::FormCreate()
{
    TfmPrimaryLoans::FormCreate();
    SetFamilyNo(kLeasingFamilyNo);
    // The names wrap within 260 pixels, leaving the width to the periods.
    SetTestString(u"000000000.000"_s);
    SetLimit(260);
    resize(990, 485);
    BuildAgreementMenu(u"&Изменить лизинговое соглашение"_s);
    // The agreement menu items may not have been created, hence the check before renaming them.
    if (miAdd) {
        miAdd->setText(u"&Добавить лизинговое соглашение ..."_s);
        miDelete->setText(u"&Удалить лизинговое соглашение"_s);
    }
    if (PopupMenu) {
        miCopy = PopupMenu->addAction(u"Копирование данных по статье \"Начисленные платежи\""_s, this,
                                      [this] { RunCommand([this] { CopyAccrued(); }); });
        miCopy->setVisible(false);
        miRevert = PopupMenu->addAction(u"Восстановить норму амортизации"_s, this,
                                        [this] { RunCommand([this] { RestoreNorm(); }); });
    }
}

// The restore item follows the visibility of sbRevert, which UpdateButtons decides.
// m_bCopyZEnabled serves one opening of the menu: the right click sets it and it is cleared here.
void TfmLeasings::PreparePopupMenu()
{
    TfmPrimaryLoans::PreparePopupMenu();
    if (miCopy) {
        miCopy->setEnabled(m_bCopyZEnabled);
        miCopy->setVisible(false);
        miRevert->setEnabled(sbRevert->isVisible());
    }
    m_bCopyZEnabled = false;
}

void TfmLeasings::AfterConstruction()
{
    OnUpdate = [this](TPrimaryForm *) { RebuildRows(); };
    TfmPrimaryLoans::AfterConstruction();
    RefillList();
    SelectRemembered();
    // Set last on purpose. Until then SetCurrentLeasing carries out even a change from null to
    // null, which sets up the empty view, and does not report the first selection to the family.
    FStarted = true;
}

// Asserts on a missing project or family instead of returning null, so callers use the result
// without a check.
TKvorHostObject *TfmLeasings::LeasingFamily()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project != nullptr, "TfmLeasings.LeasingFamily");
    auto *family = dynamic_cast<TLeasingFamily *>(project->SearchObject(kLeasingFamilyNo, 0, 0));
    KVOR_ASSERT(family != nullptr, "TfmLeasings.LeasingFamily: family 38");
    return family;
}

void TfmLeasings::RefillList()
{
    TKvorHostObject *family = LeasingFamily();
    // Refilling must not count as a choice by the user. Callers select an entry afterwards and
    // call cbAgreementsChange themselves.
    const QSignalBlocker quiet(cbAgreements);
    cbAgreements->clear();
    for (int i = 0; i < family->GetCount(); ++i)
        if (auto *a = dynamic_cast<TLeasingItem *>(family->GetItems(i)); a && !a->GetDeleted())
            cbAgreements->addItem(a->GetName(), QVariant::fromValue(quintptr(static_cast<TKvorObject *>(a))));
}

TLeasingItem *TfmLeasings::CurrentLeasing() const
{
    return FCurrentLeasing;
}

TLeasingItem *TfmLeasings::ListedAgreement(int At)
{
    if (At < 0 || At >= cbAgreements->count())
        return nullptr;
    // The list was filled before another window may have deleted the
    // agreement: only one the family still holds is taken.
    const quintptr listed = cbAgreements->itemData(At).value<quintptr>();
    TKvorHostObject *family = LeasingFamily();
    // The listed address is only compared, never followed, so a stale entry does no harm and
    // yields null.
    for (int i = 0; i < family->GetCount(); ++i)
        if (quintptr(family->GetItems(i)) == listed)
            return dynamic_cast<TLeasingItem *>(family->GetItems(i));
    return nullptr;
}

void TfmLeasings::SelectRemembered()
{
    // The value -1 stands for nothing remembered. If no listed agreement has the remembered group
    // number, the first one is taken, and an empty list gives no selection.
    qint16 remembered = -1;
    LeasingFamily()->GetInfo(&remembered, 702, 0, 0);
    int at = cbAgreements->count() > 0 ? 0 : -1;
    for (int i = 0; i < cbAgreements->count(); ++i) {
        TLeasingItem *a = ListedAgreement(i);
        if (a && a->GetGroupNo() == remembered)
            at = i;
    }
    {
        const QSignalBlocker quiet(cbAgreements);
        cbAgreements->setCurrentIndex(at);
    }
    // Called directly because the signal was blocked, and needed even when the index is the same,
    // as the agreement behind it may be another.
    cbAgreementsChange();
}

void TfmLeasings::AgreementChanged()
{
    SetCurrentLeasing(ListedAgreement(cbAgreements->currentIndex()));
    UpdateButtons();
    if (FCurrentLeasing && isEnabled())
        FocusGridIfActive();
}

void TfmLeasings::SetCurrentLeasing(TLeasingItem *Value)
{
    // Once the window has started, choosing the agreement already shown does nothing, which keeps
    // the current cell in place.
    if (Value == FCurrentLeasing && FStarted)
        return;
    FCurrentLeasing = Value;
    FCurrLeasingNum = Value ? Value->GetGroupNo() : qint16(-1);
    // The grid and the gradient box take turns, depending on whether there is an agreement.
    grItems->setVisible(Value != nullptr);
    PaintBox->setVisible(Value == nullptr);
    RebuildRows();
    laCurrency->setText(Value ? GetScaledCurrencyNameByCode(Value->GetCurrencyIDValue(), Value->GetLeasingScaleValue())
                              : QString());
    // The column count comes from the term of the new agreement and must be right before the
    // search below walks the columns.
    InitColCount();
    InitGrid();
    if (Value) {
        // The first cell that can be edited becomes current.
        for (int r = grItems->FixedRows(); r < grItems->RowCount(); ++r) {
            int c = grItems->FixedCols();
            for (; c < grItems->ColCount(); ++c) {
                bool can = false;
                grItemsEditCell(grItems, c, r, can);
                if (can)
                    break;
            }
            // The column stopped short of the end only if an editable cell was found. With none in
            // the whole grid the current cell stays where it was.
            if (c < grItems->ColCount()) {
                grItems->SetRow(r);
                grItems->SetCol(c);
                break;
            }
        }
    }
    // Hands the choice to the family, from which SelectRemembered later asks for it; -1 is passed
    // when no agreement is shown.
    if (FStarted) {
        qint16 group = FCurrLeasingNum;
        LeasingFamily()->GetInfo(&group, 703, 0, 0);
    }
}

void TfmLeasings::CreateReflectors()
{
    RebuildRows();
}

void TfmLeasings::FreeRootReflector()
{
    if (FFooterReflector) {
        TReflector *footer = FFooterReflector;
        // The field is cleared before the deletion, so a VmReflectorFreed message arriving
        // meanwhile finds no match in HandleMessage.
        FFooterReflector = nullptr;
        delete footer;
    }
    TfmPrimaryLoans::FreeRootReflector();
}

// Adds the rows by walking the line tree. A line that sums its children comes after them, giving
// A, B, S; any other parent comes first, giving P, A, B. A skipped line takes its whole subtree
// with it.
void TfmLeasings::ListLines(TCustomLeasingItem *Line)
{
    constexpr quint32 hidden = kLeasingTotalLine | 0x20000 | kLeasingHidden;
    for (int i = 0; i < Line->LineCount(); ++i) {
        TCustomLeasingItem *child = Line->Line(i);
        if (!child || child->FlagSet(kLeasingDeleted) || (child->GetFlags() & hidden))
            continue;
        if (child->FlagSet(kLeasingSumsChildren)) {
            ListLines(child);
            AddReflector(new TLeasingReflector(child, this));
        } else {
            AddReflector(new TLeasingReflector(child, this));
            ListLines(child);
        }
    }
}

void TfmLeasings::RebuildRows()
{
    // A closing window no longer builds rows.
    if (StateSet({vsCLOSING}))
        return;
    // The old reflectors go first, including the footer pair, since they may refer to lines that
    // are no longer shown.
    ClearReflectors();
    FreeRootReflector();
    if (FCurrentLeasing) {
        // The property tax is kept right after the accrued payments and shown above them.
        TCustomLeasingItem *counted = FCurrentLeasing->Locate(llCountedPayments);
        TCustomLeasingItem *tax = FCurrentLeasing->Locate(llUseTax);
        KVOR_ASSERT(counted && tax, "TfmLeasings.ItemsToList");
        FCurrentLeasing->Move(FCurrentLeasing->IndexOf(tax), FCurrentLeasing->IndexOf(counted) + 1);
        ListLines(FCurrentLeasing);
        int a = -1, b = -1;
        for (int i = 0; i < ReflexCount(); ++i) {
            if (Reflectors(i)->Item() == counted)
                a = i;
            if (Reflectors(i)->Item() == tax)
                b = i;
        }
        // Only the displayed rows trade places; the lines keep their order in the agreement. If
        // either row is hidden there is nothing to swap.
        if (a >= 0 && b >= 0) {
            TReflector *accruedRow = Reflectors(a);
            SetReflectors(a, Reflectors(b));
            SetReflectors(b, accruedRow);
        }
        // Both footer rows read the agreement itself: the root reflector gives the payments of
        // each period, the other their running total.
        FRootReflector = new TLeasingReflector(FCurrentLeasing, this, u"Лизинговые платежи с учетом НДС"_s);
        FFooterReflector = new TFooterReflector(FCurrentLeasing, this, u"Платежи нарастающим итогом"_s);
    }
    // The two footer rows remain without an agreement; DrawFooterCell then finds no reflector and
    // leaves them blank.
    grItems->SetFooterRowCount(2);
    UpdateRowCount();
}

// For changes in the set, names or order of lines. The message carries this form, by which
// HandleMessage recognises and skips the window's own broadcast.
void TfmLeasings::RowsChanged()
{
    RebuildRows();
    InitGrid();
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
}

int TfmLeasings::DoGetLookUpStartIndex()
{
    // Period indexes start at 1, so a smaller start index is raised to it.
    return FCurrentLeasing ? std::max(1, FCurrentLeasing->BeginDateIndex()) : 1;
}

int TfmLeasings::DoGetLookUpStopIndex()
{
    // The end is never before the start, which leaves at least one period column.
    return FCurrentLeasing ? std::max(DoGetLookUpStartIndex(), FCurrentLeasing->EndDateIndex()) : 1;
}

void TfmLeasings::InitColCount()
{
    if (!ViewLink())
        return;
    // Both ends count and the total adds one more: periods 3 to 6 give 6 - 3 + 2 = 5 columns.
    // Without an agreement a single column remains.
    const int periods = FCurrentLeasing ? DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 2 : 1;
    grItems->SetColCount(grItems->FixedCols() + periods);
    // The period buttons walk the agreement's columns, its total the last.
    Navigator->InitDates(0, periods - 1, 1);
}

int TfmLeasings::ColumnOfLeasingPeriod(int P)
{
    // With one fixed column and a term starting at period 3, period 5 is in column 1 + 5 - 3 = 3.
    // The period after the term lands on the total column.
    return grItems->FixedCols() + P - DoGetLookUpStartIndex();
}

void TfmLeasings::GetColumnCaption(int ACol, QString &S)
{
    if (FCurrentLeasing && ACol == grItems->ColCount() - 1) {
        S = u"Итого"_s;
        return;
    }
    TfmPrimaryLoans::GetColumnCaption(ACol, S);
}

// The window rules out read-only mode, a missing agreement and the fixed columns; beyond that the
// line decides for the given period. CopyLine, the grid menu and the search for the first editable
// cell use the same test.
void TfmLeasings::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    if (IsReadOnly() || !FCurrentLeasing || ACol < grItems->FixedCols())
        return;
    TReflector *r = RowReflector(ARow);
    auto *line = r ? dynamic_cast<TCustomLeasingItem *>(r->Item()) : nullptr;
    CanEdit = line && line->GetCanEdit(GetDateIndex(ACol), 0);
}

TCustomLeasingItem *TfmLeasings::CurrentLine()
{
    return LineOfRow(grItems->Row());
}

// Accepts any row number and gives null outside the data rows. The mouse handling and the
// neighbour scan in MoveUserLine rely on this.
TCustomLeasingItem *TfmLeasings::LineOfRow(int ARow)
{
    TReflector *r = ARow >= grItems->FixedRows() && ARow < grItems->RowCount() ? RowReflector(ARow) : nullptr;
    return r ? dynamic_cast<TCustomLeasingItem *>(r->Item()) : nullptr;
}

void TfmLeasings::EditFinished(TQivCustomGrid *, int ACol, int ARow, const QString &Value, bool Ok)
{
    TReflector *r = RowReflector(ARow);
    if (!Ok || !r || !FCurrentLeasing)
        return;
    QString text = Value;
    text.remove(u' ').remove(QChar(0xA0));
    Currency value;
    // Text that is no number leaves the line as it was and returns the focus to the grid.
    if (TextToCurrency(value, text) != 0) {
        grItems->setFocus();
        return;
    }
    // The sign is dropped, so -150 is entered as 150.
    if (value < Currency())
        value = -value;
    // Has to be read before the value is written, because Recalculate compares it with the state
    // after the change.
    const bool wasEmpty = ExpenseRowEmpty();
    FCurrentLeasing->SetModified(false);
    const int p = GetDateIndex(ACol);
    r->SetData(value, p, 0);
    auto *line = dynamic_cast<TCustomLeasingItem *>(r->Item());
    // A norm typed by hand sets the agreement's manual mark, which makes the restore button appear
    // and moves the start of the recalculation below.
    if (line && line->GetIdentNo() == llNorm)
        FCurrentLeasing->SetManuallyEdited(true);
    grItems->update();
    // The mark singles out the edited line while the agreement is evaluated and is taken off right
    // after.
    if (line)
        line->SetModified(true);
    // With a manual norm the calculation starts at the edited period, leaving the earlier ones
    // alone; otherwise it covers the term from its first period.
    Recalculate(FCurrentLeasing->GetManuallyEdited() ? p : FCurrentLeasing->BeginDateIndex(), wasEmpty);
    if (line)
        line->SetModified(false);
    UpdateButtons();
    GoToEditCell(ACol, ARow);
}

TKvorItem *TfmLeasings::ExpenseRow()
{
    TKvorHostObject *project = Project();
    // The family of the expense row depends on the entity type of the project. Null means there is
    // no project or no such row.
    return project ? dynamic_cast<TKvorItem *>(
                         project->SearchObject(qint16(GetExpensesFamilyNo(project->GetEntType())), 4, 55))
                   : nullptr;
}

bool TfmLeasings::ExpenseRowEmpty()
{
    TKvorItem *expense = ExpenseRow();
    // Flag 128 is taken as the sign of an empty row. A missing row counts as not empty.
    return expense && expense->FlagSet(128);
}

// WasEmpty is the answer of ExpenseRowEmpty from before the change. The agreement is evaluated
// first, as the project calculation builds on its figures, and the expense row is compared only
// after both.
void TfmLeasings::Recalculate(int Start, bool WasEmpty)
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project && ViewLink() && FCurrentLeasing, "TfmLeasings.Recalculate");
    FCurrentLeasing->Evaluate(Start, project->GetRange());
    TKvorItem *expense = ExpenseRow();
    ViewLink()->RecalcProject(kLeasingFamilyNo, Start, project->GetRange());
    // The expense windows show the leasing row only while it holds payments.
    if (expense && expense->FlagSet(128) != WasEmpty)
        ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
    grItems->update();
}

// Line commands may touch the whole term, so the calculation starts from period 1 instead of an
// edited cell.
void TfmLeasings::AfterLineCommand(bool WasEmpty)
{
    if (!FCurrentLeasing)
        return;
    FCurrentLeasing->Evaluate(1, Range());
    Recalculate(1, WasEmpty);
}

void TfmLeasings::UpdateButtons()
{
    TfmPrimaryLoans::UpdateButtons();
    // Restoring makes sense only while the agreement carries the manual mark. The visibility set
    // here is also what the two context menus read.
    const bool revert = cbAgreements->count() > 0 && !IsReadOnly() && FCurrentLeasing &&
                        FCurrentLeasing->GetManuallyEdited();
    sbRevert->setVisible(revert);
    sbRevert->setEnabled(revert);
    btnCopy->setEnabled(FCurrentLeasing && !IsReadOnly());
    btnNDS->setEnabled(FCurrentLeasing && !IsReadOnly());
}

// ---- agreements ----------------------------------------------------------------------------------

void TfmLeasings::AddAgreement()
{
    TKvorHostObject *family = LeasingFamily();
    TLeasingItemCreateStruct record;
    KvorInitLeasingItemCreateStruct(&record);
    // Reserved lends the project to the dialog as its variant and is cleared again before the
    // record is used to create the agreement.
    record.Reserved = Project();
    // Presetting the project's currency keeps it in the dialog's list even if it is one of those
    // offered only to their own agreements.
    record.ItemCurrencyID = Project()->GetCurrencyCode();
    TfmAddOneLeasing dialog(this);
    if (!dialog.Execute(&record))
        return;
    qint16 most = 0;
    family->GetInfo(&most, 701, 0, 0);
    // The new agreement takes the number after the one returned by request 701: 4 gives 5.
    record.ItemGroupNo = qint16(most + 1);
    record.Reserved = nullptr;
    auto *agreement = dynamic_cast<TLeasingItem *>(family->CreateNewKvorObject(u"TLeasingItem"_s));
    KVOR_ASSERT(agreement != nullptr, "TfmLeasings.miAddClick");
    agreement->CreateParam(&record);
    agreement->Init(nullptr);
    static_cast<TLeasingFamily *>(family)->LeasingListChanged();
    RefillList();
    {
        const QSignalBlocker quiet(cbAgreements);
        cbAgreements->setCurrentIndex(cbAgreements->findData(QVariant::fromValue(quintptr(static_cast<TKvorObject *>(agreement)))));
    }
    // The signal was blocked during the selection, so the switch to the new agreement is made
    // here.
    cbAgreementsChange();
    agreement->GetInfo(TInfoDst(), 709, 0, 0);
    family->SetModified(true);
    ViewLink()->RecalcProject(kLeasingFamilyNo, 1, Project()->GetRange());
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
    grItems->update();
}

void TfmLeasings::EditAgreement(TLoanItem *)
{
    TLeasingItem *old = FCurrentLeasing;
    KVOR_ASSERT(old != nullptr, "TfmLeasings.miEditClick");
    TLeasingItemCreateStruct record, before;
    KvorInitLeasingItemCreateStruct(&record);
    KvorInitLeasingItemCreateStruct(&before);
    old->AskParam(&record);
    // The second copy stays untouched by the dialog and serves for the comparison that decides how
    // much has to be redone.
    old->AskParam(&before);
    record.Reserved = Project();
    const int selected = cbAgreements->currentIndex();
    TfmEditOneLeasing dialog(this);
    const bool ok = dialog.Execute(&record);
    laCurrency->setText(GetScaledCurrencyNameByCode(old->GetCurrencyIDValue(), old->GetLeasingScaleValue()));
    if (!ok)
        return;
    record.Reserved = nullptr;
    // Each bit marks a changed term that affects the calculation. The name, creditor, object and
    // scale have no bit, so changing them alone leaves the mask at 0.
    quint32 mask = 0;
    if (record.ItemBeginDate != before.ItemBeginDate)
        mask |= 2;
    if (record.ItemEndDate != before.ItemEndDate)
        mask |= 4;
    if (record.ItemValue != before.ItemValue)
        mask |= 8;
    if (record.ItemCurrencyID != before.ItemCurrencyID)
        mask |= 16;
    if (record.ItemPayment != before.ItemPayment)
        mask |= 32;
    if (record.ItemFlags != before.ItemFlags)
        mask |= 64;
    if (record.ItemCreditMethod != before.ItemCreditMethod)
        mask |= 128;
    if (record.ItemCreditValue != before.ItemCreditValue)
        mask |= 256;
    if (mask == 0) {
        // Only the texts or the scale: nothing to recalculate.
        old->SetName(record.ItemName);
        old->SetCreditor(record.ItemCreditor);
        old->SetLeasingObject(record.ItemObject);
        old->SetScaleID(record.ItemScaleID);
        old->SetDirty(true);
        if (cbAgreements->itemText(selected) != record.ItemName) {
            // Renaming the entry must not be taken for the choice of another agreement.
            const QSignalBlocker quiet(cbAgreements);
            cbAgreements->setItemText(selected, record.ItemName);
            cbAgreements->setCurrentIndex(selected);
        }
        return;
    }
    TLeasingItem *current = old;
    // A change of the cost alone keeps the agreement and its lines. Cost together with another
    // term goes the longer way below.
    if (mask == 8) {
        // Currency counts in ten-thousandths, so 12500.5 becomes the raw value 125005000.
        const Currency cost = Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(record.ItemValue) * 10000));
        // The amount passed through a division, text and a multiplication, so the doubles may
        // differ where the money does not. Comparing the rounded values keeps the payments in that
        // case.
        if (old->GetLeasingValue() != cost) {
            old->ZeroPayments();
            old->SetLeasingValue(cost);
        }
    } else {
        // A new agreement takes the old one's entries by date.
        TKvorHostObject *family = LeasingFamily();
        auto *renewed = dynamic_cast<TLeasingItem *>(family->CreateNewKvorObject(u"TLeasingItem"_s));
        KVOR_ASSERT(renewed != nullptr, "TfmLeasings.miEditClick");
        renewed->CreateParam(&record);
        // Init reads from the old agreement, which therefore has to live until this is done.
        renewed->Init(old);
        int counter = 0;
        renewed->Reorder(counter);
        // The window lets go of the old agreement and its rows before the deletion, as they would
        // point at freed lines. Clearing the field also makes SetCurrentLeasing accept the new one
        // as a change.
        FCurrentLeasing = nullptr;
        ClearReflectors();
        FreeRootReflector();
        delete old;
        static_cast<TLeasingFamily *>(family)->LeasingListChanged();
        RefillList();
        {
            const QSignalBlocker quiet(cbAgreements);
            cbAgreements->setCurrentIndex(
                cbAgreements->findData(QVariant::fromValue(quintptr(static_cast<TKvorObject *>(renewed)))));
        }
        cbAgreementsChange();
        RowsChanged();
        current = renewed;
    }
    current->GetInfo(TInfoDst(), 709, 0, 0);
    current->Evaluate(1, Project()->GetRange());
    ViewLink()->RecalcProject(kLeasingFamilyNo, 1, Project()->GetRange());
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
    grItems->update();
}

void TfmLeasings::DeleteAgreement(TLoanItem *)
{
    TLeasingItem *agreement = FCurrentLeasing;
    if (!agreement)
        return;
    if (ConfirmYesNoFmt(u"Удалить соглашение \"%s\" ?"_s, {agreement->GetName()}) != IDYES)
        return;
    int next = -1;
    const int at = cbAgreements->currentIndex();
    if (cbAgreements->count() >= 2)
        next = at + 1 < cbAgreements->count() ? at + 1 : at - 1;
    // Held as a pointer because the row numbers shift once the list is refilled.
    TKvorObject *neighbour = ListedAgreement(next);
    TKvorHostObject *family = LeasingFamily();
    // The rows and the footer refer to the agreement, so they are dropped before it is deleted.
    FCurrentLeasing = nullptr;
    ClearReflectors();
    FreeRootReflector();
    agreement->SetDeleted(true);
    delete agreement;
    RefillList();
    {
        const QSignalBlocker quiet(cbAgreements);
        cbAgreements->setCurrentIndex(neighbour ? cbAgreements->findData(QVariant::fromValue(quintptr(neighbour))) : -1);
    }
    cbAgreementsChange();
    family->SetModified(true);
    ViewLink()->RecalcProject(kLeasingFamilyNo, 1, Project()->GetRange());
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
}

// ---- line commands ---------------------------------------------------------------------------------

void TfmLeasings::CopyAccrued()
{
    // Taken before the payments change, for the comparison in Recalculate.
    const bool wasEmpty = ExpenseRowEmpty();
    if (!FCurrentLeasing)
        return;
    TCustomLeasingItem *accrued = FCurrentLeasing->FindSubItem(llCountedPayments);
    TCustomLeasingItem *pay = FCurrentLeasing->FindSubItem(llPaymentsToPay);
    KVOR_ASSERT(accrued && pay, "TfmLeasings.btnCopyClick");
    // Overwrites the payments to pay within the term, including amounts typed by hand; periods
    // outside it are not touched.
    for (int p = FCurrentLeasing->BeginDateIndex(); p <= FCurrentLeasing->EndDateIndex(); ++p)
        pay->SetValue(p, accrued->Value(p));
    pay->SetModified(true);
    AfterLineCommand(wasEmpty);
}

void TfmLeasings::SpreadAccrued()
{
    const bool wasEmpty = ExpenseRowEmpty();
    if (!FCurrentLeasing)
        return;
    TCustomLeasingItem *accrued = FCurrentLeasing->FindSubItem(llCountedPayments);
    TCustomLeasingItem *pay = FCurrentLeasing->FindSubItem(llPaymentsToPay);
    KVOR_ASSERT(accrued && pay, "TfmLeasings.pmiUniformlyClick");
    const int b = FCurrentLeasing->BeginDateIndex();
    const int e = FCurrentLeasing->EndDateIndex();
    // Guarantees at least one period, so the division by n below is defined.
    if (b < 1 || e < b)
        return;
    Currency sum;
    for (int p = b; p <= e; ++p)
        sum += accrued->Value(p);
    // Each period takes its share of the running total, so that what the
    // rounding leaves over is carried on and the periods add up to the sum.
    const int n = e - b + 1;
    // Gives the rounded total due after k periods. A raw sum of 100 over three periods gives 33,
    // 67 and 100, so the periods receive 33, 34 and 33.
    const auto upTo = [&](int k) {
        return RoundHalfEvenToInt64(static_cast<long double>(sum.Raw()) * k / n);
    };
    for (int p = b; p <= e; ++p)
        pay->SetValue(p, Currency::FromRaw(upTo(p - b + 1) - upTo(p - b)));
    pay->SetModified(true);
    AfterLineCommand(wasEmpty);
}

void TfmLeasings::CopyVAT()
{
    const bool wasEmpty = ExpenseRowEmpty();
    if (!FCurrentLeasing)
        return;
    // Works like CopyAccrued on the two VAT lines: the accrued tax replaces the tax to pay in each
    // period of the term.
    TCustomLeasingItem *vat = FCurrentLeasing->FindSubItem(llTaxValue);
    TCustomLeasingItem *pay = FCurrentLeasing->FindSubItem(llPayValue);
    KVOR_ASSERT(vat && pay, "TfmLeasings.btnNDSClick");
    for (int p = FCurrentLeasing->BeginDateIndex(); p <= FCurrentLeasing->EndDateIndex(); ++p)
        pay->SetValue(p, vat->Value(p));
    pay->SetModified(true);
    AfterLineCommand(wasEmpty);
}

void TfmLeasings::RestoreNorm()
{
    const bool wasEmpty = ExpenseRowEmpty();
    if (!FCurrentLeasing)
        return;
    // No figure is written here. Dropping the manual mark and flagging the norm line leaves it to
    // the evaluation to supply the norm again.
    FCurrentLeasing->SetManuallyEdited(false);
    if (TCustomLeasingItem *norm = FCurrentLeasing->FindSubItem(llNorm))
        norm->SetModified(true);
    AfterLineCommand(wasEmpty);
    // With the mark gone the restore button has to disappear.
    UpdateButtons();
}

void TfmLeasings::CopyLine()
{
    TCustomLeasingItem *line = CurrentLine();
    bool can = false;
    // The copy starts from the current cell, so that cell must be open to editing.
    grItemsEditCell(grItems, grItems->Col(), grItems->Row(), can);
    if (!line || !can)
        return;
    line->SetModified(false);
    line->CopyData(0, GetDateIndex(grItems->Col()), Range());
    if (FCurrentLeasing)
        FCurrentLeasing->Evaluate(1, Range());
    ViewLink()->RecalcProject(kLeasingFamilyNo, 1, Range());
    grItems->update();
}

void TfmLeasings::AddUserLine()
{
    TCustomLeasingItem *line = CurrentLine();
    if (!line || !FCurrentLeasing)
        return;
    // The current line is either the additional services line itself or a user line under it; in
    // the second case its owner becomes the host and the new line goes right below it.
    TCustomLeasingItem *host = line;
    TCustomLeasingItem *after = nullptr;
    if (line->GetIdentNo() >= llFirstUserLine) {
        host = dynamic_cast<TCustomLeasingItem *>(line->Owner());
        after = line;
    }
    if (!host || (host->GetIdentNo() != llAdditional))
        return;
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // The record starts with the host's parameters; the name and the ident are replaced before the
    // new line takes it.
    host->AskParam(static_cast<TKvorCreateStruct *>(&record));
    const QString base = u"Дополнительные услуги"_s;
    int most = 0;
    const QRegularExpression numbered(u"^"_s + QRegularExpression::escape(base) + u" (\\d+)"_s);
    // Proposes the number after the highest one in use: with lines numbered 1 and 4 the new one is
    // 5, and gaps are not filled.
    for (int i = 0; i < host->LineCount(); ++i)
        if (const auto m = numbered.match(host->Line(i)->GetName()); m.hasMatch())
            most = std::max(most, m.captured(1).toInt());
    // Staying above llSecondUserLine matters, since RenameUserLine and DeleteUserLine refuse
    // idents up to that value.
    const qint16 ident = qint16(std::max(FCurrentLeasing->GetMaxIdentNo(), int(llSecondUserLine)) + 1);
    TdlgLeasingItem dialog(this);
    dialog.SetItemName(u"%1 %2"_s.arg(base).arg(most + 1));
    TLeasingItemDlgArg arg{ldkAdd, ident};
    if (!dialog.Execute(&record, &arg))
        return;
    TCustomLeasingItem *added = CreateLeasingLine(host, ident);
    // The place after the chosen line is capped at the last index: with five lines and the chosen
    // one at 4, min(5, 4) gives 4.
    if (after)
        host->Move(host->IndexOf(added), std::min(host->IndexOf(after) + 1, host->GetCount() - 1));
    record.ItemIdentNo = ident;
    added->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    RowsChanged();
}

void TfmLeasings::RenameUserLine()
{
    TCustomLeasingItem *line = CurrentLine();
    // Lines up to llSecondUserLine keep their names; only those added by the user can be renamed.
    if (!line || line->GetIdentNo() <= llSecondUserLine)
        return;
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    TdlgLeasingItem dialog(this);
    dialog.SetItemName(line->GetName());
    TLeasingItemDlgArg arg{ldkEdit, line->GetIdentNo()};
    if (!dialog.Execute(&record, &arg))
        return;
    // An unchanged name saves the rebuild and the message to the other windows.
    if (record.ItemName != line->GetName()) {
        line->SetName(record.ItemName);
        RowsChanged();
    }
}

void TfmLeasings::DeleteUserLine()
{
    TCustomLeasingItem *line = CurrentLine();
    if (!line || line->GetIdentNo() <= llSecondUserLine || !line->Owner())
        return;
    if (ConfirmYesNoFmt(u"Удалить статью \"%s\" ?"_s, {line->GetName()}) != IDYES)
        return;
    // The owner is marked first because it can no longer be reached through the line after the
    // deletion.
    line->Owner()->SetModified(true);
    // A row still refers to the line, so the rows are cleared before it is deleted and built anew
    // by RowsChanged.
    ClearReflectors();
    delete line;
    ViewLink()->RecalcProject(kLeasingFamilyNo, 1, Range());
    RowsChanged();
}

void TfmLeasings::MoveUserLine(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    TCustomLeasingItem *line = LineOfRow(FromIndex);
    TKvorHostObject *host = line ? line->Owner() : nullptr;
    int target = -1;
    if (host && line->GetIdentNo() >= llFirstUserLine) {
        // The rows of the lines that share the host: the move stays among them.
        const auto sameHost = [&](int Row) {
            TCustomLeasingItem *other = LineOfRow(Row);
            return other && other->Owner() == host;
        };
        // Widens the range in both directions while the neighbouring rows have the same owner.
        // LineOfRow gives null beyond the data rows, which ends both loops.
        int first = FromIndex, last = FromIndex;
        while (sameHost(first - 1))
            --first;
        while (sameHost(last + 1))
            ++last;
        // A drop outside the group stops at its edge: if rows 12 to 15 share the host, dropping at
        // 20 moves the line to 15.
        target = std::clamp(ToIndex, first, last);
        if (target != FromIndex) {
            // Grid rows and positions in the host differ when lines are hidden, so both ends are
            // translated through the lines.
            host->Move(host->IndexOf(line), host->IndexOf(LineOfRow(target)));
            host->SetDirty(true);
        }
    }
    // Done even when the move was refused, so that the grid returns to the order of the agreement.
    // The row is selected afterwards, because rebuilding may shift the selection.
    RowsChanged();
    if (target >= 0)
        grItems->SetRow(target);
}

void TfmLeasings::ShowGridMenu(const QPoint &At)
{
    TCustomLeasingItem *line = CurrentLine();
    if (!line)
        return;
    const qint16 ident = line->GetIdentNo();
    bool editable = false;
    grItemsEditCell(grItems, grItems->Col(), grItems->Row(), editable);
    const bool ro = IsReadOnly();
    // Lines closed to editing have no menu, apart from the accrued payments, the accrued tax and
    // the additional services, which are sources or hosts of commands. The object price has none
    // in any case.
    if ((line->GetNoEdit() && ident != llCountedPayments && ident != llTaxValue && ident != llAdditional) ||
        ident == llObjPrice)
        return;
    const auto show = [](QAction *A, bool On) {
        A->setVisible(On);
        A->setEnabled(On);
    };
    show(miRevertBis, ident == llNorm && sbRevert->isVisible() && !ro);
    // The copy commands are offered on the source line as well as on the target line, and do the
    // same from either.
    show(miCopyFrom, (ident == llCountedPayments || ident == llPaymentsToPay) && !ro);
    show(miUniformly, (ident == llCountedPayments || ident == llPaymentsToPay) && !ro);
    show(miCopyNDS, (ident == llTaxValue || ident == llPayValue) && !ro);
    show(miCopyLine, editable);
    show(pmiAddItem, ident == llAdditional || ident > 255);
    show(pmiEditItem, ident > llSecondUserLine);
    show(pmiDeleteItem, ident > llSecondUserLine);
    GridMenu->popup(At);
}

bool TfmLeasings::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == grItems->viewport() && Event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(Event);
        const QPoint pos = mouse->position().toPoint();
        int c = -1, r = -1;
        grItems->MouseToCell(pos.x(), pos.y(), c, r);
        TCustomLeasingItem *line = LineOfRow(r);
        if (mouse->button() == Qt::LeftButton && r >= grItems->FixedRows()) {
            // Only the user lines can be dragged.
            TQivGridOptions options = grItems->Options();
            if (line && line->GetIdentNo() >= llFirstUserLine)
                options.Include(goRowMoving);
            else
                options.Exclude(goRowMoving);
            grItems->SetOptions(options);
        }
        if (mouse->button() == Qt::RightButton) {
            // Remembered for PreparePopupMenu, which reads and clears it.
            m_bCopyZEnabled = line && line->GetIdentNo() == llCountedPayments;
            if (line) {
                // The menu works on the current line, so the clicked cell is made current first. A
                // click in the fixed columns changes just the row.
                grItems->SetRow(r);
                if (c >= grItems->FixedCols())
                    grItems->SetCol(c);
                ShowGridMenu(grItems->viewport()->mapToGlobal(pos));
                // The press is consumed, so the base window and the grid do not react to it as
                // well.
                return true;
            }
        }
    }
    return TfmPrimaryLoans::eventFilter(Watched, Event);
}

bool TfmLeasings::HandleMessage(TMessage &M)
{
    // The footer row goes with the agreement it reads: the window forgets it
    // (the base forgets the root row).
    if (M.Msg == VmReflectorFreed && FFooterReflector && reinterpret_cast<TReflector *>(M.LParam) == FFooterReflector) {
        FFooterReflector = nullptr;
        return true;
    }
    // Another window changed the agreements: the list and the rows follow.
    if (M.Msg == VmUpdateOtherViews && !StateSet({vsCLOSING}) && FormFromParam(M.LParam) != this) {
        // The order matters: the refilled list holds valid addresses again, and the choice is then
        // restored by group number, not by the old entry.
        RefillList();
        SelectRemembered();
    }
    return TfmPrimaryLoans::HandleMessage(M);
}

void TfmLeasings::DrawFooterCell(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    // Footer row 0 shows the payments of the period and row 1 the running total; either may be
    // null when there is no agreement.
    TReflector *r = ARow == 0 ? FRootReflector : FFooterReflector;
    if (!canvas || !r)
        return;
    const int margin = 2 * grItems->Margins();
    const QRect inner = ARect.adjusted(margin, 0, -margin, 0);
    if (ACol < grItems->FixedCols()) {
        canvas->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, r->Alias());
        return;
    }
    Currency value;
    r->GetData(value, GetDateIndex(ACol), 0);
    if (ARow == 1 && ACol == grItems->ColCount() - 1)
        value = Currency();
    // Zero is drawn as an empty cell.
    canvas->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, value.IsZero() ? QString() : r->FormatData(value, 0, 0));
}

// ---- exports -----------------------------------------------------------------------------------

TKvorItem *TfmLeasings::ExportedAgreement()
{
    return FCurrentLeasing;
}

std::unique_ptr<TKvorCreateStruct> TfmLeasings::AgreementRecord(TKvorItem *AItem, QString *Currency)
{
    auto record = std::make_unique<TLeasingItemCreateStruct>();
    KvorInitLeasingItemCreateStruct(record.get());
    AItem->AskParam(record.get());
    // The record borrows the caller's string without owning it, so the string has to outlive the
    // record.
    record->Reserved = Currency;
    return record;
}

std::unique_ptr<TExportManHolder> TfmLeasings::CreateWorkbookManager()
{
    return std::make_unique<TMainLeasingExportManager>(Project());
}

std::unique_ptr<TExportManager> TfmLeasings::CreateExportManager(TKvorObject *)
{
    return std::make_unique<TLeasingExportManager>(Project());
}

void TfmLeasings::FillExportParams(TExportInfoStruct &Info)
{
    TfmPrimaryLoans::FillExportParams(Info);
    Info.EIOnGetGroupName = [this](TExportManager *, int Col, QString &Text) {
        // Export columns are counted from 0 after the fixed ones and stretched by the header
        // period: with a period of 3, column 2 takes the caption six columns on. The lower bound
        // of 1 keeps a zero period from giving each column the first caption. The handler refers
        // to this window, which must outlive the export.
        GetColumnCaption(grItems->FixedCols() + Col * std::max(1, grItems->HeaderPeriod()), Text);
    };
}
