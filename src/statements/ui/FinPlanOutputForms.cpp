/*
 * Presents calculated lines as grid rows and builds the forecast balance window on them.
 * UpdateItemList turns the children of family 108 into row reflectors, which fetch amounts from
 * their lines and choose colour, weight and indent. A grid column becomes a period through
 * GetDateIndex and a second index through GetSubColumn; the export hands this pair to the same
 * reflectors. The opening balance button is shared state: DoGetLookUpStartIndex reads it and
 * DoGetRange counts columns from the start index, so a change of the button must be followed by
 * Reinit.
 */
#include "statements/ui/FinPlanOutputForms.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/ExportReflectors.h"
#include "core/PrivateMessages.h"
#include "statements/FinOutItems.h"
#include "statements/ui/FinInputForms.h"
#include "views/GraphicReflectors.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <climits>

namespace {


// The lines the section buttons lead to (group 10 of the family), sections 1..8.
constexpr qint16 kSectionIdents[] = {1900, 2800, 4870, 5900, 6800, 6800, 2960, 7000};

} // namespace

// ---- TFinPlanOutReflector -----------------------------------------------------------------

TFinPlanOutReflector::TFinPlanOutReflector(TFinLocalOutItem *ALine, TPrimaryForm *AForm) : TReflector(ALine, AForm) {}

TFinLocalOutItem *TFinPlanOutReflector::Line()
{
    // Null when the row's item is of another type, so callers test the result before use.
    return dynamic_cast<TFinLocalOutItem *>(GetItem());
}

int TFinPlanOutReflector::GetLevel()
{
    TFinLocalOutItem *line = Line();
    if (!line)
        return 0;
    const int level = line->XLevel();
    if (level < 2)
        return level - 1;
    // From XLevel 2 on, a number ending in 5 is pushed two levels deeper: XLevel 2 gives 1 for
    // number 1910 but 3 for 1915. XLevel 1 has already returned 0, whatever its number.
    return level - 1 + (line->GetIdentNo() % 10 == 5 ? 2 : 0);
}

TColor TFinPlanOutReflector::GetColors(int, int)
{
    TFinLocalOutItem *line = Line();
    if (!line)
        return 0;
    const qint16 ident = line->GetIdentNo();
    // Tested before the level, so a calculated top line of group 10 is blue, not navy. The three
    // excepted numbers fall through to the level rule.
    if (line->HasFlag(ffCalc) && line->GetGroupNo() == 10 && ident != 4650 && ident != 4000 && ident != 4750)
        return clBlue;
    return GetLevel() == 0 ? clNavy : 0;
}

TFontStyles TFinPlanOutReflector::GetStyles(int, int)
{
    TFontStyles styles;
    TFinLocalOutItem *line = Line();
    // UpdateItemList drops ffHide lines only in a plan; in a fact project they are listed, but
    // never bold.
    if (line && GetLevel() == 0 && line->GetGroupNo() == 10 && !line->HasFlag(ffHide))
        styles.Include(fsBold);
    return styles;
}

void TFinPlanOutReflector::GetData(Currency &AData, int I, int J)
{
    // Cleared first, so a row without a line yields zero and not the caller's old value.
    AData = Currency();
    TFinLocalOutItem *line = Line();
    if (!line)
        return;
    line->GetData(AData, I, J);
    // Amounts are shown in the units of the look-up window; the line's own
    // display scale is not applied on top of it, which would show roubles in
    // a variant kept in thousands.
    if (!line->HasFlag(ffKoeff))
        AData = AData * line->GetCurrencyFactor(I);
}

void TFinPlanOutReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    // The base call comes first because the pen and font set below must replace whatever it chose.
    // Without a canvas only S and F are prepared.
    TReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (!Canvas)
        return;
    Canvas->setPen(ColorToQColor(GetColors(I, J)));
    QFont font = Canvas->font();
    font.setBold(GetNeedShowBold());
    Canvas->setFont(font);
}

// ---- TFinPlanBalanceReflector -------------------------------------------------------------

TColor TFinPlanBalanceReflector::GetColors(int I, int J)
{
    if (I >= 0) {
        Currency value;
        GetData(value, I, J);
        if (value < Currency())
            return clRed;
    }
    return TFinPlanOutReflector::GetColors(I, J);
}

bool TFinPlanBalanceReflector::KeepsColorOnHighlight(int I, int J)
{
    // Red can only come from the negative amount test, since the inherited colours are blue, navy
    // or 0. Comparing the colour therefore repeats that test.
    return GetColors(I, J) == clRed;
}

// ---- TFinPlanOutputForm -------------------------------------------------------------------

TFinPlanOutputForm::TFinPlanOutputForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TPrimaryGridForm(AViewLink, AViewType, DesignCaption)
{
    TQivGridOptions options = grItems->Options();
    options.Include(goColSizing);
    grItems->SetOptions(options);
    grItems->SetShowIndicator(true);
    grItems->SetFixedRows(0);
    grItems->SetHeaderHeight(23);
}

void TFinPlanOutputForm::FormCreate()
{
    TPrimaryGridForm::FormCreate();
    SetTestString(QStringLiteral("001234567890.0000"));
}

int TFinPlanOutputForm::GetSubColumn(int ACol)
{
    // The second index is itself a period, one step before the column's own: with step 3, period 6
    // gives 3. Period 0 has no predecessor and gives 0.
    return std::max(0, GetDateIndex(ACol) - LookUpStep());
}

int TFinPlanOutputForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int count = TPrimaryGridForm::GetGraphicReflectors(AList);
    if (count > 0 && AList) {
        TKvorHostObject *project = Project();
        AList->SetYUnits(project ? project->GetLookUpScaledCurrencyName().toLower() : QString());
        AList->SetStateIs(gsShowCompleteYears, true);
    }
    return count;
}

// ---- TBalancePlanForm ---------------------------------------------------------------------

TBalancePlanForm::TBalancePlanForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinPlanOutputForm(AViewLink, AViewType, QStringLiteral("Прогнозный баланс"))
{
    SetFamilyNo(108);
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(0);
    auto tool = [this](const QString &Text, const QString &Hint) { return AddPanelButton(pnButtons, Text, Hint); };
    ShowSBalanceButton = tool(QStringLiteral("Исх."), QStringLiteral("Отобразить/скрыть колонку с исходным балансом"));
    ShowSBalanceButton->setCheckable(true);
    QFont bold = ShowSBalanceButton->font();
    bold.setBold(true);
    ShowSBalanceButton->setFont(bold);
    connect(ShowSBalanceButton, &QToolButton::clicked, this,
            [this] { RunCommand([this] { ShowSBalanceButtonClick(); }); });
    QToolButton **sections[] = {&buA1, &buA2, &buA3, &buP1, &buP2, &buP3, &buAT, &buPT};
    for (int n = 0; n < 8; ++n) {
        // Copied for the lambda to capture by value, as the click comes long after the loop has
        // ended. Sections count from 1, the arrays from 0.
        const int section = n + 1;
        *sections[n] = n < 6 ? tool(QString::fromUtf16(kSectionButtonTexts[n].Text),
                                    QString::fromUtf16(kSectionButtonTexts[n].Hint))
                             : tool(n == 6 ? QStringLiteral("АИ") : QStringLiteral("ПИ"), QString());
        connect(*sections[n], &QToolButton::clicked, this, [this, section] { RunCommand([=, this] { GoToSection(section); }); });
    }
    // Section 6 stays reachable by Alt+6 and leads to the same line, 6800, as section 5.
    buP3->hide();
    buP3->setEnabled(false);
    buAT->hide();
    buPT->hide();
    buttons->addStretch(1);
    // Alt+1 .. Alt+6: the sections from the keyboard.
    for (int k = 1; k <= 6; ++k) {
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + k)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, k] { RunCommand([=, this] { GoToSection(k); }); });
        // The shortcut works only once the action belongs to the window; its context then covers
        // focus in any child, the grid included.
        addAction(action);
    }
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

TBalancePlanForm::~TBalancePlanForm()
{
    // The handler captures this and calls UpdateItemList, so it is dropped before the base
    // destructor runs.
    OnUpdate = nullptr;
}

void TBalancePlanForm::FormCreate()
{
    TFinPlanOutputForm::FormCreate();
    SetFamilyNo(108);
    if (Project() && Project()->GetIsUnion()) {
        ShowSBalanceButton->hide();
        ShowSBalanceButton->setEnabled(false);
    }
}

void TBalancePlanForm::UpdateItemList()
{
    TKvorHostObject *project = Project();
    auto *family = project ? dynamic_cast<TFamily *>(project->SearchObject(FamilyNo(), 0, 0)) : nullptr;
    KVOR_ASSERT(family, "TBalancePlanForm.UpdateItemList");
    const bool plan = !project->GetIsFact();
    // The update must be closed on every path: a failed check in the loop goes through the catch,
    // which calls EndUpdate before passing the exception on.
    BeginUpdate();
    try {
        ClearReflectors();
        for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
            auto *line = dynamic_cast<TFinLocalOutItem *>(item);
            KVOR_ASSERT(line, "TBalancePlanForm.UpdateItemList");
            if (line->HasFlag(ffMainName) || line->HasFlag(ffNameTable) || (plan && line->HasFlag(ffHide)))
                continue;
            AddReflector(new TFinPlanBalanceReflector(line, this));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TBalancePlanForm::DoGetLookUpStartIndex()
{
    if (UserReportMode())
        return 0;
    const int start = TFinPlanOutputForm::DoGetLookUpStartIndex();
    // The opening column lies one step before the first period: start 3 with step 3 becomes 0.
    // From start 0 it would be negative, so the start stays put.
    if (ShowSBalanceButton && ShowSBalanceButton->isChecked() && start - LookUpStep() >= 0)
        return start - LookUpStep();
    return start;
}

int TBalancePlanForm::DoGetRange()
{
    // Both ends count: periods 3 to 12 with step 3 give 9 / 3 + 1 = 4 columns, and 5 if the start
    // moves back to 0. The lower bound of 1 prevents division by zero.
    return (LookUpStopIndex() - LookUpStartIndex()) / std::max(1, LookUpStep()) + 1;
}

void TBalancePlanForm::GoToSection(int N)
{
    TKvorHostObject *project = Project();
    auto *family = project ? dynamic_cast<TFamily *>(project->SearchObject(FamilyNo(), 0, 0)) : nullptr;
    static const char *const places[] = {"TBalancePlanForm.buA1Click", "TBalancePlanForm.buA2Click",
                                         "TBalancePlanForm.buA3Click", "TBalancePlanForm.buP1Click",
                                         "TBalancePlanForm.buP2Click", "TBalancePlanForm.buP3Click",
                                         "TBalancePlanForm.buATClick", "TBalancePlanForm.buPTClick"};
    // Must precede the lookups, since N - 1 indexes both arrays.
    KVOR_ASSERT(N >= 1 && N <= 8, "TBalancePlanForm.GoToSection");
    TKvorItem *line = family ? family->FindItemWord(10, kSectionIdents[N - 1]) : nullptr;
    TReflector *row = line ? FindItemReflector(line) : nullptr;
    // Covers a missing family, a missing line and a line that UpdateItemList left out of the rows;
    // the message names the section's button.
    if (!row)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromLatin1(places[N - 1])));
    grItems->SetRow(grItems->FixedRows() + IndexOfReflector(row));
}

void TBalancePlanForm::InitFooter()
{
    TFinPlanOutputForm::InitFooter();
    TKvorHostObject *project = Project();
    if (!project || !ShowSBalanceButton)
        return;
    if (project->GetTimeType() != LookUpTimeType()) {
        // setChecked does not emit clicked, so no new layout follows from here; the caller has to
        // run Reinit, as HandleMessage does.
        ShowSBalanceButton->setChecked(false);
        ShowSBalanceButton->setEnabled(false);
    } else {
        // A button hidden for a union project stays disabled.
        ShowSBalanceButton->setEnabled(!ShowSBalanceButton->isHidden());
    }
}

void TBalancePlanForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinPlanOutputForm::FillExportParams(Info);
    // The callback holds this, so Info must not be used for dates after the window is gone.
    Info.EIOnGetFmtDate = [this](TExportManager *, TDateTime Date, QString &Text) { Text = FormatLookUpDate(Date, false); };
}

void TBalancePlanForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    ER->SetName(R->GetName());
    int n = 0;
    int lastPeriod = INT_MIN;
    for (int c = grItems->FixedCols(); c < grItems->ColCount(); ++c) {
        const int i = GetDateIndex(c);
        const int j = GetSubColumn(c);
        // n advances only when the period grows, so columns of one period share a number. Periods
        // 0, 3, 6 give n = 1, 2, 3; INT_MIN lets period 0 count as the first.
        if (i > lastPeriod) {
            ++n;
            lastPeriod = i;
        }
        Currency value;
        R->GetData(value, i, j);
        ER->SetData(value, n, 0);
        ER->SetDataTextColors(n, 0, R->GetColors(i, j));
        // Data types are numbered from 0, unlike values and colours, and FormatDataType takes the
        // second index before the period.
        ER->SetDataType(R->FormatDataType(j, i, pmNormal), n - 1, 0);
    }
    // Index -1 skips the amount test, so the row's text colour is never red because of a negative
    // value.
    ER->SetTextColor(R->GetColors(-1, 0));
}

// A checkable button has already toggled when clicked arrives, so the new layout reads the new
// state.
void TBalancePlanForm::ShowSBalanceButtonClick()
{
    // The start index follows the button: the columns are laid out again.
    Reinit();
}

bool TBalancePlanForm::HandleMessage(TMessage &M)
{
    // The base handles the message first and its answer is returned unchanged. InitFooter must
    // then run before Reinit, or the columns would be laid out from the old button state.
    const bool handled = TFinPlanOutputForm::HandleMessage(M);
    if (M.Msg == VmRebuild) {
        // Another look-up window: the button may have to let go of its column.
        InitFooter();
        Reinit();
    }
    return handled;
}
