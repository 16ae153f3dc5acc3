/*
 * Shows labour costs as a grid of cost rows by periods, with three sub-columns per period:
 * payroll, average headcount and average wage. TSalaryReflector answers for one row's cells and
 * converts the wage between a period and a month, while the forms hold the row tree under FRootSt,
 * the menus, the charts and the export. TCanInsertThreeForm carries the insertion steps and leaves
 * the creation of a row and its flags to virtual methods of the derived forms. The checked state
 * of sbOnMonth is shared by grid, captions, chart and export, so they switch to monthly wages
 * together. A look-up start index of 0 adds a column for the start of planning, which drawing,
 * editing and export treat apart from the periods.
 */
#include "economics/ui/SalaryViews.h"

#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PeriodCaptions.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/EcoItems.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/ui/ExpenseDlgs.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "economics/ui/MatResourceDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/PostedMessages.h"
#include "views/Reflectors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The view number that sbTaxClick sends with VmOpenView.
constexpr quint16 kAddInsuranceView = 57;
// Serves both as the caption of the root reflector and as the name of group 0 rows during
// insertion, so the two stay alike.
const QString kSalaryTotal = u"Оплата труда, всего"_s;
const QString kStartOfPlanning = u"Данные на начало планирования"_s;
const QString kWageSinceYearStart = u"Суммарная ЗП с начала года"_s;

// These are the enterprise types for which the labour norms command is offered; FormCreate hides
// it for the others.
bool IsProductionServiceOrAgro(TCalcType Type)
{
    return Type == etPRODUCTION || Type == etSERVICE || Type == etAGRO;
}

// Both modes keep norms by product, so a row that changes mode or becomes a group may leave norm
// views to refresh or close.
bool IsPerProduct(TKvorItem *Item)
{
    const TVarExpenses mode = Item->GetInTotal();
    return mode == meFORUNIT || mode == meFOREACH;
}

// A null project gives etNONE, so the type checks of the callers simply fail and need no null test
// of their own.
TCalcType EntTypeOf(TKvorHostObject *Project)
{
    return Project ? Project->GetEntType() : etNONE;
}

// Value / Months to the nearest unit of the fixed-point value, halves to even.
Currency DivideHalfEven(Currency Value, int Months)
{
    // Works on the raw integer, so no floating point error creeps in. Months must be above zero.
    // With 12 months, raw 30 gives q = 2 and r = 6, an exact half, and stays at the even 2; raw 42
    // gives q = 3 and r = 6 and goes up to 4.
    const qint64 raw = Value.Raw();
    qint64 q = raw / Months;
    const qint64 r = raw % Months;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    // C++ division truncates toward zero, so the correction moves away from zero. Its sign comes
    // from raw because q may be 0 and have lost it: raw -7 over 12 gives q = 0, twice = 14, and
    // the result -1.
    if (twice > Months || (twice == Months && (q % 2) != 0))
        q += raw < 0 ? -1 : 1;
    return Currency::FromRaw(q);
}

} // namespace

// ---- TSalaryReflector ---------------------------------------------------------------------------------

int TSalaryReflector::GetLevel()
{
    // Counts the steps up to a top row. The climb ends at a row whose parent has identifier 0 or
    // at one flagged efSUBSUBTOTAL, so such a row is itself level 0 and its direct children are
    // level 1.
    TKvorItem *row = RequireItem("TSalaryReflector.GetLevel");
    int level = 0;
    while (row->GetParent() && row->GetParentIdentNo() != 0 && !row->EcoFlagSet(efSUBSUBTOTAL)) {
        ++level;
        row = row->GetParent();
    }
    return level;
}

// Index 0 is answered here without asking the base class; negative indexes (the name column) and
// real periods go to the base rules.
bool TSalaryReflector::GetCanEdit(int I, int J)
{
    // At the start of planning only the wage paid since the start of the year is known.
    if (I == 0)
        return J == 2;
    return TPlanEcoReflector::GetCanEdit(I, J);
}

// The group test comes first, so a row of group 6 with identifier 7 is navy, not green. Without an
// item the base colour applies.
TColor TSalaryReflector::GetColors(int I, int J)
{
    TKvorItem *row = GetItem();
    if (row && (row->GetGroupNo() == 0 || row->GetGroupNo() == 6))
        return clNavy;
    if (row && (row->GetIdentNo() == 7 || row->GetIdentNo() == 33))
        return clGreen;
    return TPlanEcoReflector::GetColors(I, J);
}

TFontStyles TSalaryReflector::GetStyles(int I, int J)
{
    TKvorItem *row = GetItem();
    // The name of a leaf with norms per product is underlined.
    if (I < 0 && row && row->GetGroupNo() == 2 && row->GetIdentNo() != 7 && row->GetIdentNo() != 33 &&
        row->GetCount() == 0 && IsPerProduct(row))
        return TFontStyles{fsUnderline};
    return TPlanEcoReflector::GetStyles(I, J);
}

// Returns the months by which the wage cell is scaled, or 0 when it is shown as stored. Both
// callers test for more than 1, so 0 and 1 have the same effect. Index 0 is excluded because its
// third sub-column holds a wage accumulated since the start of the year, not a period's average.
int TSalaryReflector::MonthlyDivisor(int I, int J)
{
    // The cast gives null when the reflector sits in a form of another kind, and then no scaling
    // takes place.
    auto *form = dynamic_cast<TIOSalaryForm *>(Form());
    TKvorItem *row = GetItem();
    if (I <= 0 || J != 2 || !form || !form->GetIsMonthSalary() || !row)
        return 0;
    // The size check keeps a time type without an entry in MonthsInPeriod from reading past the
    // table.
    const TTimeType type = row->GetTimeType();
    if (type == ttMONTH || size_t(type) >= MonthsInPeriod.size())
        return 0;
    return MonthsInPeriod[type];
}

void TSalaryReflector::GetData(Currency &AData, int I, int J)
{
    // Only the returned copy is divided; the item keeps the wage of the whole period. With a
    // divisor of 3 a stored raw value of 90000 is shown as 30000.
    TPlanEcoReflector::GetData(AData, I, J);
    if (const int months = MonthlyDivisor(I, J); months > 1)
        AData = DivideHalfEven(AData, months);
}

void TSalaryReflector::SetData(Currency AData, int I, int J)
{
    // Mirrors GetData and has to use the same divisor, otherwise an entered wage would change as
    // soon as it is redrawn. Raw 30001 entered for 3 months is stored as 90003 and reads back as
    // 30001.
    if (const int months = MonthlyDivisor(I, J); months > 1)
        AData = Currency::FromRaw(AData.Raw() * months);
    TPlanEcoReflector::SetData(AData, I, J);
}

// ---- TCanInsertThreeForm ------------------------------------------------------------------------------

TCanInsertThreeForm::TCanInsertThreeForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOThreeForm(AViewLink, AViewType, DesignCaption)
{
    // The handler is empty because the item only displays a state; CheckMenus sets its check mark
    // from the current row.
    miCanSum = AddMenuAction(u"Сложение по количественному показателю"_s, QKeySequence(), [] {});
    miCanSum->setCheckable(true);
    // Starts hidden with an empty handler. A derived form that supports norms puts in its own
    // handler and shows the item.
    miNorma = AddMenuAction(u"Нормы расхода ресурсов"_s, QKeySequence(Qt::CTRL | Qt::Key_Return), [] {});
    miNorma->setVisible(false);
    miNorma->setEnabled(false);
    miSub = AddMenuSeparator();
    miRename = AddMenuAction(u"Переименование статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { RenameCurrentItem(); });
    miInsert = AddMenuAction(u"Добавление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { miInsertClick(); });
    miDelete = AddMenuAction(u"Удаление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    miN2 = AddMenuSeparator();
    // The options are read, extended and written back so that the grid keeps those it already had.
    // Finished moves reach the derived form through OnRowMoved.
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
}

// Null when the selected grid row has no reflector, so callers must check the result before using
// it.
TKvorItem *TCanInsertThreeForm::CurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    return r ? r->Item() : nullptr;
}

// The base class runs first because the settings below override its choices. A row without an item
// returns early and keeps what the base has set.
void TCanInsertThreeForm::CheckMenus(int ACol, int ARow)
{
    TIOThreeForm::CheckMenus(ACol, ARow);
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // A group of variable costs may sum its rows' quantities; the flag is set elsewhere.
    const bool canSum = !IsReadOnly() && item->GetCount() > 0 && item->GetGroupNo() == 2 && !item->EcoFlagSet(efSALARY);
    miCanSum->setVisible(canSum);
    miCanSum->setEnabled(canSum);
    // The mark mirrors efHASNATDATA and is cleared whenever the item does not apply to the row.
    miCanSum->setChecked(canSum && item->EcoFlagSet(efHASNATDATA));
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
        return;
    }
    miRename->setEnabled(item->CanRename());
    // The last remaining row can't be deleted, even if its reflector would allow it.
    miDelete->setEnabled(ReflexCount() > 1 && r->CanBeDeleted());
}

// Proposes where a new row goes. A leaf below the top level yields its parent, so the new row
// becomes a sibling; a group or a top row yields itself. Rows flagged efNOEDIT or holding imported
// data take no children here, so their parent is proposed instead.
TKvorItem *TCanInsertThreeForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TCanInsertThreeForm.GetItemParent");
    TKvorItem *parent = AItem;
    if ((AItem->GetCount() == 0 && AItem->GetParentIdentNo() != 0) || AItem->EcoFlagSet(efNOEDIT) ||
        AItem->HasImport()) {
        parent = AItem->GetParent();
        KVOR_ASSERT(parent, "TCanInsertThreeForm.GetItemParent");
    }
    // The row 4/35 is never proposed as a parent: for a leaf directly under it the proposal moves
    // one level further up. This step may give null, which InsertNewItem asserts against.
    if (parent->GetGroupNo() == 4 && parent->GetIdentNo() == 35)
        parent = parent->GetParent();
    return parent;
}

// Runs an insertion from the proposed parent to the selected new row. The two callbacks supply the
// names and the parents offered to the user, and nothing changes if the choice is cancelled.
void TCanInsertThreeForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TCanInsertThreeForm.InsertNewItem");
    TKvorItem *proposed = GetItemParent(current);
    KVOR_ASSERT(proposed, "TCanInsertThreeForm.InsertNewItem");
    TKvorItem *parent = proposed;
    QString name;
    TKvorItem *row = current;
    // The parent, name and row go in as proposals and are read back as the user's choice. A row
    // that is still set means an existing one is brought back; null means a new one has to be
    // built under the given name.
    if (!KvorInsertItem(parent, name, row, AOnGetName, AOnGetParent))
        return;
    // Taken from the chosen parent, which may differ from the proposed one.
    auto *family = dynamic_cast<TFamily *>(parent->DoGetFamily());
    KVOR_ASSERT(family, "TCanInsertThreeForm.InsertNewItem");
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TCanInsertThreeForm.InsertNewItem");
    const int range = project->GetRange();
    if (row) {
        row->SetDeleted(false);
        // A restored row with imported data, or one of the rows 4/20 and 4/21, feeds its figures
        // back into the plan, so the family is recalculated from period 1 to the end.
        const bool imported = row->HasImport() || (row->GetGroupNo() == 4 && (row->GetIdentNo() == 20 || row->GetIdentNo() == 21));
        if (imported) {
            row->SetModified(true);
            ViewLink()->RecalcProject(family->GetFamilyNo(), 1, range);
        }
    } else {
        row = BuildNewItem(family, parent, nullptr);
        KVOR_ASSERT(row, "TCanInsertThreeForm.InsertNewItem");
        row->SetName(name);
        // The flags come from the virtual InitCreateStruct, so each form decides what kind of row
        // it creates.
        TEcoFlags flags;
        InitCreateStruct(parent, flags);
        row->SetEcoFlags(flags, true);
        // A row that just became a group sums its only child from now on.
        if (parent->GetCount() == 1 && parent->CanBeParent()) {
            // BuildNewItem is expected to have attached the row already, so a count of 1 means the
            // parent was a leaf until now. With two or more children it was already a group and
            // needs no new initialisation.
            parent->Init(nullptr);
            parent->SetModified(true);
            ViewLink()->RecalcProject(family->GetFamilyNo(), 1, range);
        }
    }
    // The new row is placed next to the current one only if both share the proposed parent. Under
    // any other parent the current row is no sibling and gives no position to follow.
    if (parent == proposed && parent == current->GetParent())
        PlaceAfter(parent, current, row);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(parent, row);
}

// The base class collects the series; the steps below adjust their values, units and title. An
// empty list is returned untouched, since there is nothing to title.
int TCanInsertThreeForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TCanInsertThreeForm.GetGraphicReflectors");
    const int result = TIOThreeForm::GetGraphicReflectors(AList);
    if (result <= 0 || AList->Count() == 0)
        return result;
    // A tax row keeps its rate x100000; charted as a price it reads as a fraction.
    if (GraphicIndex() == 2)
        for (int k = 0; k < AList->Count(); ++k)
            if (TGraphicReflector *g = AList->Items(k); g->Item() && g->Item()->EcoFlagSet(efTAX))
                g->OnGetData = [](TGraphicReflector *Sender, int I, int J, Currency &AData) {
                    // Only the plotted copy is scaled: a stored 22000 is drawn as 0.22.
                    Sender->GetItemData(AData, I, J);
                    AData = AData / 100000.0;
                };
    // Rows of different kinds on one chart share the widest kind they have in common.
    int kind = 0;
    // Each row is folded into kind in turn, so units and title are set only after the loop has
    // seen the whole list.
    for (int k = 0; k < AList->Count(); ++k)
        AddItemValueKind(AList->Items(k)->Item(), GraphicIndex(), kind);
    TKvorHostObject *project = Project();
    const bool money = kind == 1 || kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 9 || kind == 10 ||
                       kind == 11;
    // Without a money kind or a project the axis gets no unit text.
    AList->SetYUnits(money && project ? project->DoGetScaledCurrencyName().toLower() : QString());
    AList->SetState(TGraphicReflexListStates{gsMoneyType}, money);
    AList->SetMainName(GetValueKindTitle(kind));
    return result;
}

// ---- TIOSalaryForm ------------------------------------------------------------------------------------

TIOSalaryForm::TIOSalaryForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TCanInsertThreeForm(AViewLink, AViewType, DesignCaption)
{
    miRename->setText(u"Переименование  статьи ..."_s);
    // A layout is created only if the panel has none, because a Qt widget accepts a single layout.
    // The panel then owns it.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    // The buttons stand side by side from the left, however wide the panel.
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    sbOnMonth = AddPanelButton(pnButtons, "sbOnMonth", u"М"_s, u"Ввод среднемесячной заработной платы"_s);
    // The check mark is the only place where the monthly mode is stored.
    sbOnMonth->setCheckable(true);
    connect(sbOnMonth, &QToolButton::clicked, this, [this] { RunCommand([this] { sbOnMonthClick(); }); });
    // The inner lambda takes F and T by reference, so RunCommand has to call it before it returns.
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };
}

// Read anew on each call by MonthlyDivisor, the captions, the chart and the export, so there is no
// second copy to keep in step.
bool TIOSalaryForm::GetIsMonthSalary() const
{
    return sbOnMonth->isChecked();
}

// Creating a TSalaryReflector here gives each added row the wage scaling, colours and editing
// rules defined above.
int TIOSalaryForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOSalaryForm.AddItem");
    return AddReflector(new TSalaryReflector(AItem, this));
}

// The third caption follows the monthly mode. An unknown index clears S, so no text from an
// earlier call remains.
void TIOSalaryForm::GetFixedRowCaption(int Index, QString &S)
{
    switch (Index) {
    case 0: S = u"Фонд оплаты труда"_s; break;
    case 1: S = u"Средняя численность"_s; break;
    case 2: S = GetIsMonthSalary() ? u"Среднемесячная зарплата"_s : u"Средняя зарплата"_s; break;
    default: S.clear(); break;
    }
}

// The height matches the word wrapping in DrawFixedRow, whose longest captions don't fit on one
// line.
void TIOSalaryForm::CalcFixedRowHeights()
{
    // Two lines of caption text.
    grItems->SetRowHeights(0, 2 * grItems->fontMetrics().height() + GridMargins());
}

// Tells how far a change in period AFrom must be recalculated. If periods 1 to 3 are dated 1 July
// 2020, 1 October 2020 and 1 January 2021, a change in period 1 stops at 3, the first date not
// before the year's end. A change in period 3 stops at itself because its month is January.
int TIOSalaryForm::GetRecalcStopIndex(int AFrom)
{
    TKvorHostObject *project = Project();
    if (!project || project->GetIsFact() || project->GetTimeType() == ttYEAR)
        return AFrom;
    const TDateTime date = project->GetDate(AFrom);
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    if (date <= EncodeDate(2010, 1, 1) || m == 1)
        return AFrom;
    // The wage paid since the start of the year carries to the year's end.
    const TDateTime yearEnd = EncodeDate(y + 1, 1, 1);
    const int range = project->GetRange();
    for (int p = AFrom; p <= range; ++p)
        if (project->GetDate(p) >= yearEnd)
            return p;
    // The plan ends before the year does, so the last period is the limit.
    return range;
}

// Replaces the wider rules of the base form: a row able to hold children takes the new one, and
// any other row passes it to its parent. A row without a parent may yield null, which
// InsertNewItem asserts against.
TKvorItem *TIOSalaryForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOSalaryForm.GetItemParent");
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

// The parent is ignored, so each new wage row starts with the same flags. efSALARY is also what
// TIOPromSalaryForm::CheckMenus looks for before it enables renaming.
void TIOSalaryForm::InitCreateStruct(TKvorItem *, TEcoFlags &Flags)
{
    Flags = TEcoFlags{efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA};
}

void TIOSalaryForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    if (ARow != 0) {
        TCanInsertThreeForm::DrawFixedRow(ACol, ARow, ARect);
        return;
    }
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    // The font is copied from the canvas and may still be bold from an earlier cell, so bold is
    // cleared before it is set for the current factor alone.
    QFont font = canvas->font();
    font.setBold(false);
    QString text;
    if (ACol < grItems->FixedCols()) {
        GetFirstColCaption(text);
    } else {
        const int s = GetSubColumn(ACol);
        // In the column for the start of planning the third sub-column holds the accumulated wage,
        // so the usual caption would be wrong there.
        if (GetDateIndex(ACol) == 0 && s == 2)
            text = kWageSinceYearStart;
        else
            GetFixedRowCaption(s, text);
        font.setBold(s == CurrentFactor());
    }
    canvas->setFont(font);
    canvas->drawText(ARect.adjusted(2, 0, 0, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The first scrolling column gets its own title only while the column for the start of planning
// exists. Other columns keep the period titles of the base class.
void TIOSalaryForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (canvas && ACol == grItems->FixedCols() && DoGetLookUpStartIndex() == 0) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, kStartOfPlanning);
        return;
    }
    TCanInsertThreeForm::DrawFixedColText(ACol, ARow, ARect);
}

// Decides whether the column for the start of planning exists. Drawing and export compare the
// result with 0, so a changed rule here changes them too. Reported projects and user reports keep
// the base index.
int TIOSalaryForm::DoGetLookUpStartIndex()
{
    const int start = TCanInsertThreeForm::DoGetLookUpStartIndex();
    TKvorHostObject *project = Project();
    if (!project || project->GetIsFact() || UserReportMode())
        return start;
    const TDateTime from = project->GetFromTime();
    int y = 0, m = 0, d = 0;
    DecodeDate(from, y, m, d);
    // The month that begins the second period of a year.
    const TTimeType type = project->GetTimeType();
    // For quarters second is 4, so a plan whose from-time lies in April keeps the base index,
    // while one in July starts one index earlier.
    const int second = type == ttYEAR ? 1 : (type == ttQUARTER ? 4 : 2);
    // A plan that starts inside a year shows the data at the start of planning.
    if (from > EncodeDate(2010, 1, 1) && m != second)
        return start - 1;
    return start;
}

// Counts from this form's own start index, so the extra column is included: a stop index of 8
// gives 8 columns from index 1 and 9 from index 0.
int TIOSalaryForm::DoGetRange()
{
    return DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 1;
}

void TIOSalaryForm::FillExportParams(TExportInfoStruct &Info)
{
    TCanInsertThreeForm::FillExportParams(Info);
    TKvorHostObject *project = Project();
    QString caption = project && project->GetIsPlan() ? u"План по трудовым ресурсам"_s : Info.EICaption;
    Info.EICaption = caption + u" (ФОТ, численность, зарплата)"_s;
    const QStringList names{u"Фонд оплаты труда"_s, u"Средняя численность"_s,
                            GetIsMonthSalary() ? u"Среднемесячная зарплата"_s : u"Средняя зарплата"_s};
    // The names are captured by value: the callback may run after this method has returned, and it
    // keeps the wage mode that was set when the export was prepared.
    Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
    if (DoGetLookUpStartIndex() == 0) {
        // At the start of planning the third sub-column holds the wage since the year began.
        Info.EIOnGetGroupSubName = [](int Group, int Sub, QString &Text) {
            // False leaves Text untouched for all cells but the third sub-column of group 0.
            if (Group != 0 || Sub != 2)
                return false;
            Text = kWageSinceYearStart;
            return true;
        };
        // The callback holds a bare project pointer, so the project must outlive the export. Group
        // 0 takes the title of the start of planning, and later groups take the caption of their
        // period.
        Info.EIOnGetGroupName = [project](TExportManager *, int Col, QString &Text) {
            if (Col == 0)
                Text = kStartOfPlanning;
            else if (project)
                Text = GetPeriodCaption(project->GetTimeType(), false, project->GetDate(Col));
        };
    }
    Info.EIBodyDelta1 = 2;
    Info.EIBodyDelta2 = 1;
}

// Adapts the chart only for the wage factor in monthly mode; payroll and headcount stay as the
// base form prepared them.
int TIOSalaryForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int result = TCanInsertThreeForm::GetGraphicReflectors(AList);
    if (result <= 0 || GraphicIndex() != 2 || !GetIsMonthSalary())
        return result;
    AList->SetMainName(u"Среднемесячная зарплата"_s);
    // The series read the scaled wage of a period; shown per month as in the grid.
    TKvorHostObject *project = Project();
    // A missing project counts as monthly, which leaves the series undivided.
    const TTimeType type = project ? project->GetTimeType() : ttMONTH;
    if (type == ttMONTH || size_t(type) >= MonthsInPeriod.size())
        return result;
    const int months = MonthsInPeriod[type];
    for (int k = 0; k < AList->Count(); ++k) {
        TGraphicReflector *g = AList->Items(k);
        // The earlier handler is copied into the lambda before it is replaced, so a tax row is
        // still scaled down first and divided afterwards. A series without a handler reads its
        // item directly.
        g->OnGetData = [own = g->OnGetData, months](TGraphicReflector *Sender, int I, int J, Currency &AData) {
            if (own)
                own(Sender, I, J, AData);
            else
                Sender->GetItemData(AData, I, J);
            AData = DivideHalfEven(AData, months);
        };
    }
    return result;
}

// Repainting is enough for the grid, because the wage is converted when a cell is read and no
// stored value changes with the mode. The main window is notified so that it can follow the
// switch.
void TIOSalaryForm::sbOnMonthClick()
{
    grItems->viewport()->update();
    if (QWidget *main = MainForm())
        PostMessageTo(main, VmPeriodChanged, 0, 0);
}

void TIOSalaryForm::miInsertClick()
{
    // Top rows are offered the root when it keeps deleted rows to bring back.
    TKvorItem *root = nullptr;
    // Only direct children of the root are examined. If none of them is deleted, root stays null
    // and the root is not offered.
    for (int i = 0; FRootSt && i < FRootSt->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(FRootSt->GetItems(i)); child && child->EcoFlagSet(efDELETED))
            root = FRootSt;
    InsertNewItem(
        [](TKvorItem *Item, bool) { return Item && Item->GetGroupNo() != 0 ? Item->GetName() : kSalaryTotal; },
        [root](TKvorItem *Item) -> TKvorItem * {
            KVOR_ASSERT(Item, "GetParentFunc");
            // Null ends the chain of offered parents. It is returned at once for rows whose parent
            // is in group 0 and for rows of group 6.
            if (Item->GetParentGroupNo() == 0 || Item->GetGroupNo() == 6)
                return nullptr;
            // Top rows and rows flagged efSUBSUBTOTAL lead to the root if it was found above,
            // otherwise to null. The remaining rows climb one level at a time.
            if (Item->GetParentIdentNo() == 0 || Item->EcoFlagSet(efSUBSUBTOTAL))
                return root;
            return Item->GetParent();
        });
}

// Applies a finished drag in the grid to the tree of items. Rows may only move within their own
// group number; any other drop is ignored.
void TIOSalaryForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    TReflector *fromR = RowReflector(FromIndex);
    TReflector *toR = RowReflector(ToIndex);
    TKvorItem *row = fromR ? fromR->Item() : nullptr;
    TKvorItem *onto = toR ? toR->Item() : nullptr;
    if (!row || !onto || row->GetGroupNo() != onto->GetGroupNo())
        return;
    const bool down = ToIndex > FromIndex;
    TKvorItem *target = onto;
    TKvorItem *parent = onto->GetParent();
    bool intoGroup = false;
    // Dropped downward onto an expanded group, the row appears right below the group's heading,
    // which is the place of its first child. The group therefore becomes the parent and its first
    // child the target.
    if (down && onto->GetCount() > 0 && onto->GetExpandedIn(ViewType())) {
        parent = onto;
        target = dynamic_cast<TKvorItem *>(onto->GetItems(0));
        intoGroup = true;
    }
    if (!parent || !target)
        return;
    TKvorItem *oldParent = row->GetParent();
    // Reordering under the same parent leaves its sum unchanged, so no recalculation follows.
    if (oldParent == parent) {
        const int from = parent->IndexOf(row);
        const int to = std::clamp(int(parent->IndexOf(target)), 0, parent->GetCount() - 1);
        if (from >= 0 && from != to)
            parent->Move(from, to);
    } else {
        // A move to another parent is refused if it would leave the old group empty. Rows with
        // children are refused as well, which also keeps a group from ending up beneath itself.
        if (!oldParent || oldParent->GetCount() < 2 || row->GetCount() > 0)
            return;
        oldParent->SetModified(true);
        row->SetParent(parent);
        // The row already belongs to the new parent here, so both positions are read after
        // SetParent, not before.
        const int at = parent->IndexOf(row);
        int to = parent->IndexOf(target);
        // A downward move places the row after its target: a target at position 1 gives 2. Dropped
        // into a group it takes the first child's place instead, and the clamp below keeps the
        // position within the list.
        if (down && !intoGroup)
            ++to;
        to = std::clamp(to, 0, parent->GetCount() - 1);
        if (at >= 0 && at != to)
            parent->Move(at, to);
        parent->SetModified(true);
        // Two groups have changed their sums, so the family is recalculated over all periods.
        ViewLink()->RecalcProject(FamilyNo(), 1, Project()->GetRange());
    }
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

// ---- TIOPromSalaryForm --------------------------------------------------------------------------------

TIOPromSalaryForm::TIOPromSalaryForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOSalaryForm(AViewLink, AViewType, DesignCaption)
{
    actNormative = new QAction(u"Расход трудовых ресурсов"_s, this);
    actNormative->setObjectName(u"actNormative"_s);
    connect(actNormative, &QAction::triggered, this, [this] { RunCommand([this] { miNormaClick(); }); });
    miNorma->setText(u"Расход трудовых ресурсов по видам продукции"_s);
    // Removes the empty handler set by the base form before the real one is connected.
    disconnect(miNorma, &QAction::triggered, nullptr, nullptr);
    connect(miNorma, &QAction::triggered, this, [this] { RunCommand([this] { miNormaClick(); }); });
    actIndirectCosts = AddMenuAction(u"Настройка распределения косвенных затрат..."_s, QKeySequence(),
                                     [this] { actIndirectCostsExecute(); });
    actIndirectCosts->setObjectName(u"actIndirectCosts"_s);
    actIndirectCosts->setToolTip(u"Настройка распределения косвенных затрат"_s);
    miGroupRename = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                  [this] { miGroupRenameClick(); });
    // Stays hidden until CheckMenus meets the row 2/7, the only one it applies to.
    miGroupRename->setVisible(false);
    miGroupRename->setEnabled(false);
    miRename->setText(u"Изменение характеристик статьи ..."_s);
    miCanSum->setVisible(false);
    miCanSum->setEnabled(false);

    sbNormative = AddPanelButton(pnButtons, "sbNormative", u"Н"_s, QString());
    SetPanelButtonAction(sbNormative, actNormative);
    sbIndirectCostsTuning = AddPanelButton(pnButtons, "sbIndirectCostsTuning", u"К"_s, QString());
    SetPanelButtonAction(sbIndirectCostsTuning, actIndirectCosts);
    sbTax = AddPanelButton(pnButtons, "sbTax", u"%"_s, u"Дополнительные тарифы страховых взносов"_s);
    connect(sbTax, &QToolButton::clicked, this, [this] { RunCommand([this] { sbTaxClick(); }); });
}

void TIOPromSalaryForm::FormCreate()
{
    TIOSalaryForm::FormCreate();
    // Looked up on first use in actIndirectCostsExecute.
    FGainSt = nullptr;
    TKvorHostObject *project = Project();
    const TCalcType type = EntTypeOf(project);
    if (type == etSERVICE) {
        miNorma->setText(u"Расход трудовых ресурсов по видам услуг"_s);
        actNormative->setToolTip(miNorma->text());
    } else if (!IsProductionServiceOrAgro(type)) {
        // actNormativeUpdate returns early for these types, so nothing there enables the action
        // again.
        for (QAction *a : {miNorma, actNormative}) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    }
    actIndirectCosts->setVisible(!IsReadOnly() && (type == etPRODUCTION || type == etAGRO));
    // A service enterprise shares no indirect costs: with the tuning button
    // hidden, the insurance rates button stands in its place.
    sbTax->setVisible(project && project->GetIsPlan() && project->GetToTime() > EncodeDate(2013, 1, 1));
    // The rates matter only if some row is subject to them, and RenameCurrentItem repeats this
    // test after a row has been edited.
    sbTax->setEnabled(AnyAdditionalInsurance());
}

// Searches the tree depth first and stops at the first hit. Only the flags of leaves count; a flag
// on a group is ignored. A missing root or one without children gives false.
bool TIOPromSalaryForm::AnyAdditionalInsurance()
{
    std::function<bool(TKvorItem *)> any = [&](TKvorItem *Row) {
        if (Row->GetCount() == 0)
            return Row->EcoFlagSet(efADDINSURANCECOSTS);
        for (int i = 0; i < Row->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && any(child))
                return true;
        return false;
    };
    return FRootSt && FRootSt->GetCount() > 0 && any(FRootSt);
}

void TIOPromSalaryForm::CreateRootReflector()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOPromSalaryForm.CreateRootReflector");
    // The family number must be set before SearchObject, which looks the family up by it; later
    // recalculations use it too. Reported projects take family 1 and plans take 21.
    SetFamilyNo(project->GetIsFact() ? 1 : 21);
    auto *family = dynamic_cast<TFamily *>(project->SearchObject(qint16(FamilyNo()), 0, 0));
    auto *root = family ? dynamic_cast<TCustomEcoItem *>(family->FindItemWord(0, 2)) : nullptr;
    KVOR_ASSERT(root, "TIOPromSalaryForm.CreateRootReflector");
    FRootSt = root;
    // A repeated call refreshes FRootSt but keeps the existing reflector.
    if (!FRootReflector)
        FRootReflector = new TSalaryReflector(FRootSt, this, kSalaryTotal);
}

// Creates a row of the class that suits its parent and attaches it. InsertNewItem sets the name
// afterwards.
TKvorItem *TIOPromSalaryForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    auto *family = dynamic_cast<TFamily *>(AFamily);
    KVOR_ASSERT(family && parent, "TIOPromSalaryForm.BuildNewItem");
    QString className;
    GetItemClassName(parent, className);
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(className));
    KVOR_ASSERT(row, "TIOPromSalaryForm.BuildNewItem");
    row->SetParentGroupNo(parent->GetGroupNo());
    row->SetParentIdentNo(parent->GetIdentNo());
    row->SetGroupNo(parent->GetGroupNo());
    // A child gets its parent's help number plus 10, so 100 becomes 110; under the row with
    // identifier 33 it keeps the parent's number.
    row->SetHelpContext(parent->GetHelpContext() + (parent->GetIdentNo() == 33 ? 0 : 10));
    // The group number must already be set, because the free identifier is sought within it.
    row->SetIdentNo(family->GetNextUserIdent(row->GetGroupNo()));
    TEcoFlags flags;
    InitCreateStruct(parent, flags);
    row->SetEcoFlags(flags, true);
    row->SetParent(parent);
    // Init comes last so that it finds the keys, flags and parent in place.
    row->Init(nullptr);
    // Norms per product of the former leaf no longer apply to a group.
    if (parent->GetGroupNo() == 2 && parent->GetIdentNo() != 7 && parent->GetCount() == 1 && IsPerProduct(parent))
        ViewLink()->DeleteZoomViews(parent, 0);
    return row;
}

// In a plan this edits the characteristics of the row as well as its name, so it may alter the
// figures. Reported projects use the plain renaming of the base form.
void TIOPromSalaryForm::RenameCurrentItem()
{
    TKvorHostObject *project = Project();
    if (!project || project->GetIsFact()) {
        TIOSalaryForm::RenameCurrentItem();
        return;
    }
    TReflector *r = RowReflector(grItems->Row());
    if (!r)
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "TIOPromSalaryForm.RenameCurrentItem");
    if (!RenameLabourExpensesItem(item))
        return;
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // Recalculation is skipped if the item is not marked as modified.
    if (item->GetModified())
        ViewLink()->RecalcProject(FamilyNo(), 1, project->GetRange());
    if (!sbTax->isVisible())
        return;
    // If the edit took the additional insurance from the last row that had it, the button goes
    // dark and the views that show the root are refreshed.
    const bool was = sbTax->isEnabled();
    sbTax->setEnabled(AnyAdditionalInsurance());
    if (was && !sbTax->isEnabled())
        UpdateViewsWithItem(FRootSt);
}

void TIOPromSalaryForm::CheckMenus(int ACol, int ARow)
{
    TIOSalaryForm::CheckMenus(ACol, ARow);
    // The actions are updated before the read-only exit, so the panel buttons follow the row in
    // that mode too.
    actNormativeUpdate();
    actIndirectCostsUpdate();
    miPlanIndex->setVisible(false);
    miPlanIndex->setEnabled(false);
    miM21->setVisible(false);
    miM21->setEnabled(false);
    if (IsReadOnly()) {
        miGroupRename->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // The menu entry copies the state of the action, so both ways to the norms open and close
    // together.
    miNorma->setEnabled(actNormative->isEnabled());
    miNorma->setVisible(actNormative->isEnabled());
    const TCalcType type = EntTypeOf(Project());
    const bool group7 = item->GetGroupNo() == 2 && item->GetIdentNo() == 7 && IsProductionServiceOrAgro(type);
    miGroupRename->setVisible(group7);
    miGroupRename->setEnabled(group7);
    // Overrides the base form's CanRename test: labour rows may always have their characteristics
    // edited here, even if their name is fixed.
    if (item->EcoFlagSet(efSALARY))
        miRename->setEnabled(true);
}

void TIOPromSalaryForm::actNormativeUpdate()
{
    if (!IsProductionServiceOrAgro(EntTypeOf(Project())))
        return;
    TKvorItem *item = CurrentItem();
    // Norms belong to leaves of group 2 other than identifier 7, and only if the cost is not given
    // as a total.
    actNormative->setEnabled(item && item->GetInTotal() != meINTOTAL && item->GetGroupNo() == 2 &&
                             item->GetIdentNo() != 7 && item->GetCount() == 0);
}

void TIOPromSalaryForm::miNormaClick()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOPromSalaryForm.miNormaClick");
    // The pointer is cast to TKvorObject before it becomes an integer, because the receiver can
    // only restore the type that was packed. With several base classes the address of another type
    // could differ.
    ViewLink()->Perform(VmOpenZoomView, VkVarExpensesNormatives, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(item)));
}

void TIOPromSalaryForm::sbTaxClick()
{
    ViewLink()->Perform(VmOpenView, kAddInsuranceView, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(Project())));
}

void TIOPromSalaryForm::miGroupRenameClick()
{
    TKvorItem *group = CurrentItem();
    KVOR_ASSERT(group, "TIOPromSalaryForm.miGroupRenameClick");
    // The mode is remembered because the dialog changes the item in place. Open norm views are
    // refreshed only if the group had norms per product and its mode has changed.
    const TVarExpenses before = group->GetInTotal();
    if (!EditExpensesGroupParams(group))
        return;
    if ((before == meFORUNIT || before == meFOREACH) && group->GetInTotal() != before)
        UpdateItemZoomViews(group, VkVarExpensesNormatives);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

// Tuning makes sense only if indirect costs are spread over some of the products and the row is an
// indirect cost; rows of other classes give null in the cast and disable the action.
void TIOPromSalaryForm::actIndirectCostsUpdate()
{
    TKvorHostObject *project = Project();
    auto *row = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    actIndirectCosts->setEnabled(project && project->GetIndirectCostByProduct() == icpSomeProducts && row &&
                                 !row->GetIsDirectCost());
}

void TIOPromSalaryForm::actIndirectCostsExecute()
{
    auto *row = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    if (!row)
        return;
    // Found once and kept for later calls.
    if (!FGainSt)
        FGainSt = dynamic_cast<TKvorItem *>(Project()->GetGainItem());
    KVOR_ASSERT(FGainSt, "TIOPromSalaryForm.actIndirectCostsExecute");
    // A confirmed change evaluates the top row below the group over all periods; a cancelled one
    // leaves the figures alone.
    if (TuneIndirectCosts(FGainSt, row))
        TopRowBelowGroup(FRootSt)->Evaluate(1, Project()->GetRange());
}

// ---- TOtherPlanSalaryForm -----------------------------------------------------------------------------

TOtherPlanSalaryForm::TOtherPlanSalaryForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOSalaryForm(AViewLink, AViewType, DesignCaption)
{
}

// Uses the family number the form already has, so that must be set beforehand. A missing project
// or family ends in the assertion below.
void TOtherPlanSalaryForm::CreateRootReflector()
{
    auto *family = dynamic_cast<TFamily *>(Project() ? Project()->SearchObject(qint16(FamilyNo()), 0, 0) : nullptr);
    auto *root = family ? dynamic_cast<TCustomEcoItem *>(family->FindItemWord(0, 2)) : nullptr;
    KVOR_ASSERT(root, "TOtherPlanSalaryForm.CreateRootReflector");
    FRootSt = root;
    if (!FRootReflector)
        FRootReflector = new TSalaryReflector(FRootSt, this, kSalaryTotal);
}

// Creates a TCostItem whatever the parent's class. As in the sibling form, the group number
// precedes the search for a free identifier and Init runs last.
TKvorItem *TOtherPlanSalaryForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    auto *family = dynamic_cast<TFamily *>(AFamily);
    KVOR_ASSERT(family && parent, "TOtherPlanSalaryForm.BuildNewItem");
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TCostItem"_s));
    KVOR_ASSERT(row, "TOtherPlanSalaryForm.BuildNewItem");
    row->SetParentGroupNo(parent->GetGroupNo());
    row->SetParentIdentNo(parent->GetIdentNo());
    row->SetGroupNo(parent->GetGroupNo());
    row->SetIdentNo(family->GetNextUserIdent(row->GetGroupNo()));
    row->SetParent(parent);
    // A labour row made without its flags and initialisation would keep no
    // payroll data, and its contributions would silently stay at zero.
    TEcoFlags flags;
    InitCreateStruct(parent, flags);
    row->SetEcoFlags(flags, true);
    row->Init(nullptr);
    return row;
}

// The entries are hidden again on each check, after the base class has had its turn to set them.
void TOtherPlanSalaryForm::CheckMenus(int ACol, int ARow)
{
    TIOSalaryForm::CheckMenus(ACol, ARow);
    miPlanIndex->setVisible(false);
    miPlanIndex->setEnabled(false);
    miM21->setVisible(false);
    miM21->setEnabled(false);
}
