/*
 * Turns the creation record of a loan agreement into the descriptive text of its exports.
 * TLoanDescriptor checks the record's kind, copies the terms and words them; both exporters take
 * their captions from it. The document exporter builds its lines in CreateParam as caption, tabs
 * and value, and ExportInfoToRTF later splits them at the first tab into two table cells. The
 * workbook exporter writes its lines straight into the sheet and returns the next free row.
 * CreateParam therefore has to run before any output. Groups 1 to 3 are agreements already in
 * force and show a debt, groups 4 to 6 are new ones and show lender, currency and interest terms.
 */
#include "loans/LoanExports.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/RowValues.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A programming error of the caller, raised with its own text.
const char16_t *const kNoRecord = u"TLoanExportManager.CreateParam: Не задана информационная структура";
const char16_t *const kWrongRecord = u"TLoanExportManager.CreateParam: Неверная информационная структура";

const TLoanItemCreateStruct *CheckedLoanRecord(const TKvorCreateStruct *P)
{
    // Two separate checks, so that a missing record and a record of another kind are reported with
    // different texts. Callers dereference the result without a test of their own.
    Require(P != nullptr, kNoRecord);
    const auto *record = CreateStructAs<TLoanItemCreateStruct>(P);
    Require(record != nullptr, kWrongRecord);
    return record;
}

QString ScaledCurrencyOf(const TLoanItemCreateStruct &P)
{
    // The cast is unchecked: whoever fills the record must store a QString here and keep it alive
    // until this copy is taken. Null gives an empty name.
    const auto *name = static_cast<const QString *>(P.Reserved);
    return name ? *name : QString();
}

bool IsNewGroup(qint16 Group)
{
    // Groups 4, 5 and 6 repeat the kinds of 1, 2 and 3 for new agreements.
    return Group > 3 && Group < 7;
}

// The debt of an agreement in force at the start, in its own scale, as money.
QString ArrearsText(Currency Arrears, double Scale)
{
    // A zero scale leaves the amount unscaled instead of dividing by it. A debt of 5000 at scale
    // 1000 is shown as 5.
    const Currency shown = Scale != 0 ? Arrears / Scale : Arrears;
    return KvorGetFormatStringSigned(dtCost, 1, true, true, shown);
}

QString ArrearsCaptionOf(qint16 Group)
{
    switch (Group) {
    case 1: return u"Задолженность по кредиту"_s;
    case 2: return u"Задолженность по займу"_s;
    case 3: return u"Задолженность по ссуде"_s;
    default: return u"Задолженность"_s;
    }
}

QString InterestModeText(bool Complex)
{
    return Complex ? u"сложные проценты"_s : u"простые проценты"_s;
}

} // namespace

// The record is not copied, so it must outlive the reading of Info by the managers.
void SetLoanRecord(TExportInfoStruct &Info, TKvorCreateStruct *Record)
{
    // Only ever read back as the record it was made from.
    Info.Reserved = reinterpret_cast<TExportManager *>(Record);
}

const TKvorCreateStruct *LoanRecord(const TExportInfoStruct &Info)
{
    // Valid only for an Info filled by SetLoanRecord: the declared type of the field is a manager,
    // and the cast cannot tell the two apart.
    return reinterpret_cast<const TKvorCreateStruct *>(Info.Reserved);
}

// ---- TLoanDescriptor --------------------------------------------------------------------------

void TLoanDescriptor::CreateParam(const TKvorCreateStruct *Record)
{
    // The terms are copied out by value, so the descriptor does not need the record after this
    // call.
    const TLoanItemCreateStruct *P = CheckedLoanRecord(Record);
    FCreditName = P->ItemName;
    FCreditor = P->ItemCreditor;
    FCurrencyScale = ScaledCurrencyOf(*P);
    // Dates are day serials with the time as a fraction; only the whole day is kept, so 45000.75
    // becomes 45000.
    FBeginDate = qint32(std::trunc(P->ItemBeginDate));
    FEndDate = qint32(std::trunc(P->ItemEndDate));
    FStartPayDate = qint32(std::trunc(P->ItemStartPayDate));
    FFlags = P->ItemFlags;
    FYearPercRate = Currency::FromDouble(P->ItemPercentage);
    FScaleValue = Currency::FromDouble(P->ItemScaleValue);
    FLoanUsage = P->ItemUsage == 0;
    FComlexPercents = P->ItemCalcPercentMode == 1;
    FGroupNo = P->ItemGroupNo;
    // Letters other than L and R mean the federal budget, including the blank that
    // TLoanItem::AskParam writes when neither budget flag is set.
    if (P->ItemBudgetKind == u'L')
        FBudgetKind = u"Отчисления направляются в местный бюджет"_s;
    else if (P->ItemBudgetKind == u'R')
        FBudgetKind = u"Отчисления направляются в региональный бюджет"_s;
    else
        FBudgetKind = u"Отчисления направляются в федеральный бюджет"_s;
    FArrears = P->ItemArrears;
}

TLoanType TLoanDescriptor::LoanType() const
{
    switch (FGroupNo) {
    case 1:
    case 4: return ltCREDIT;
    case 2:
    case 5: return ltLOAN;
    case 3:
    case 6: return ltBUDGET;
    default: return ltUNKNOWN;
    }
}

QString TLoanDescriptor::LoanTypeName() const
{
    switch (LoanType()) {
    case ltLOAN: return u"Заем"_s;
    case ltCREDIT: return u"Кредит"_s;
    case ltBUDGET: return u"Бюджетная ссуда"_s;
    default: return QString();
    }
}

QString TLoanDescriptor::PeriodCaption(TDateTime Date) const
{
    // The date is first mapped to a period index of the manager, so the wording depends on that
    // manager's periods and not on the date alone.
    return FManager ? FManager->FormattedDate(FManager->IndexOfDate(Date)) : QString();
}

QString TLoanDescriptor::Duration() const
{
    // An agreement already in force is described only by its long-term flag; its begin and end
    // dates are not written.
    if (OldLoan())
        return OfLongDuration() ? u"долгосрочное"_s : u"краткосрочное"_s;
    return PeriodCaption(FBeginDate) + u" - "_s + PeriodCaption(FEndDate);
}

QString TLoanDescriptor::ArrearsCaption() const
{
    return ArrearsCaptionOf(FGroupNo);
}

// ---- TLoanExportManager -----------------------------------------------------------------------

void TLoanExportManager::CreateParam(const TExportInfoStruct &Info)
{
    // The base goes first because the descriptor below calls back into this manager for the
    // captions of dates.
    TSheetExportManager::CreateParam(Info);
    const TLoanItemCreateStruct &p = *CheckedLoanRecord(LoanRecord(Info));
    const TLoanDescriptor terms = [&] {
        TLoanDescriptor d(this);
        d.CreateParam(&p);
        return d;
    }();
    const qint16 a = p.ItemGroupNo;
    m_bNew = IsNewGroup(a);
    // Without this a second call would append to the lines of the first.
    FLoanList.clear();
    // The tabs are more than padding: ExportInfoToRTF cuts the line at the first one and drops the
    // rest, so a captioned line needs at least one and their number does not matter there.
    FLoanList << u"Название:\t\t\t\t"_s + p.ItemName;
    if (a >= 1 && a <= 6) {
        static const QString kinds[] = {u"кредит"_s, u"займ"_s, u"бюджетная ссуда"_s};
        // Both halves of the group range share the three names: group 5 gives (5 - 1) % 3 = 1, the
        // same as group 2.
        FLoanList << u"Тип заемных средств:\t\t\t"_s + kinds[(a - 1) % 3];
    }
    if (m_bNew)
        FLoanList << u"Название кредитующей организации:\t"_s + p.ItemCreditor;
    FLoanList << u"Срок соглашения:\t\t\t"_s + terms.Duration();
    FLoanList << u"Назначение заемных средств:\t\t"_s + (p.ItemUsage == 0 ? u"на инвестиции"_s : u"на другие цели"_s);
    if (m_bNew) {
        FLoanList << u"Валюта соглашения:\t\t\t"_s + terms.CurrencyScale();
        // A heading without a tab, so it fills only the caption cell; the leading blanks are
        // trimmed there.
        FLoanList << u"     --- Условия соглашения ---"_s;
        FLoanList << u"Начало выплаты процентов:\t\t"_s + terms.PeriodCaption(p.ItemStartPayDate);
        FLoanList << u"Режим начисления процентов:\t\t"_s + InterestModeText(p.ItemCalcPercentMode != 0);
        FLoanList << u"Годовая процентная ставка:\t\t"_s + Format(u"%4.2n"_s, {p.ItemPercentage});
    }
    if (a == 3 || a == 6) {
        // With RTFMan() the line gets a tab and is split into caption and value; otherwise the
        // descriptor's ready sentence goes in whole.
        if (RTFMan()) {
            const QString level = p.ItemBudgetKind == u'L'   ? u"местный бюджет"_s
                                  : p.ItemBudgetKind == u'R' ? u"региональный бюджет"_s
                                                             : u"федеральный бюджет"_s;
            FLoanList << u"Отчисления направляются в\t"_s + level;
        } else {
            FLoanList << terms.BudgetKind();
        }
    }
    // The caption follows the kind of the agreement, as the workbook's does.
    if (!m_bNew)
        FLoanList << ArrearsCaptionOf(a) + u":\t\t\t\t"_s + ArrearsText(p.ItemArrears, p.ItemScaleValue);
}

void TLoanExportManager::ExportInfoToRTF(IRTFDocument *Document)
{
    TSheetExportManager::ExportInfoToRTF(Document);
    KVOR_ASSERT(Document != nullptr, "TLoanExportManager.ExportInfoToRTF");
    TRTFPtr<IRTFTable> table = Document->AddTable();
    KVOR_ASSERT(table, "TLoanExportManager.ExportInfoToRTF: AddTable");
    table->SetTableKind(tkHelper);
    table->SetFixedCols(1);
    table->SetStdCols(1);
    table->SetColsPerPeriod(1);
    table->SetFixedRows(0);
    // One row per line, with a fixed column for the caption and a single standard column for the
    // value.
    table->SetBodyRows(AnlCount());
    table->SetFixedColWidth(0, m_bNew ? 80 : 60);
    table->SetStdColWidth(0, 100);
    table->SetAutoAllignCells(false);
    for (int i = 0; i < AnlCount(); ++i) {
        // Trimming comes before the search for a tab, so a caption with an empty value loses its
        // trailing tabs and is written as a plain line.
        const QString line = AnlNames(i).trimmed();
        const qsizetype tab = line.indexOf(u'\t');
        TRTFPtr<IRTFCell> caption = table->GetCells(i, 0);
        // A cell that cannot be had skips its own row only.
        if (!caption)
            continue;
        caption->SetHorzAlignment(rhaLeft);
        if (tab < 0) {
            caption->AddText()->SetText(line);
            continue;
        }
        caption->AddText()->SetText(line.left(tab));
        if (TRTFPtr<IRTFCell> value = table->GetCells(i, 1)) {
            value->SetHorzAlignment(rhaLeft);
            TRTFPtr<IRTFText> text = value->AddText();
            // The rest of the line still begins with the padding tabs; removing them leaves the
            // bare value. Tabs inside the value would go too.
            text->SetText(line.mid(tab).remove(u'\t'));
            text->SetBold(true);
        }
    }
}

// ---- TMainLoanExportManager -------------------------------------------------------------------

TMainLoanExportManager::TMainLoanExportManager(TKvorObject *AOwner) : TExportManHolder(AOwner)
{
    OnGetSubmanagerClass = [](TExportManHolder *, int, TExportManagerClass &Ref) {
        // The handler returns a factory, not an object: the holder calls it for a frame and
        // receives the ownership. The frame's owner is the holder's owner, not the holder itself.
        Ref = [](TExportManHolder *Owner) -> std::unique_ptr<TFrameExportManager> {
            return std::make_unique<TOneLoanExportManager>(Owner ? Owner->Owner() : nullptr);
        };
    };
}

int TMainLoanExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    // Row ARow itself is left unwritten, and the result is the row after the last line. Without a
    // sheet ARow comes back unchanged.
    int row = ARow + 1;
    const auto put = [&](const QString &Text) {
        // The row advances only when the text was put, so a refused line leaves no gap.
        if (PutText(Sheet, row, 1, Text))
            ++row;
    };
    put(u"Предприятие: %1"_s.arg(EntName()));
    put(u"Вариант: %1"_s.arg(PrjName()));
    if (m_bShowProjectCurrencyUnit)
        put(u"Денежная единица: %1"_s.arg(CurrencyName()));
    return row;
}

void TMainLoanExportManager::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    // The base tunes the widths first; the widening below measures what it leaves.
    TExportManHolder::XLFinalTuneColumns(Sheet);
    WidenAgreementColumns(Sheet);
}

void WidenAgreementColumns(TCustomSheet *Sheet)
{
    if (!Sheet || Sheet->ClientWidth() < 2)
        return;
    const int last = Sheet->ClientWidth();
    // Widths of 10, 14 and 12 from the second column on all become 14; the first column, with the
    // captions, keeps its own.
    const int width = Sheet->GetMaxColWidth(2, last);
    for (int c = 2; c <= last; ++c)
        Sheet->InternalSetColWidth(c, width);
}

// ---- TOneLoanExportManager --------------------------------------------------------------------

TOneLoanExportManager::TOneLoanExportManager(TKvorObject *AOwner)
    : TFrameExportManager(AOwner), m_pLoan(std::make_unique<TLoanDescriptor>(this))
{
}

void TOneLoanExportManager::CreateParam(const TExportInfoStruct &Info)
{
    TFrameExportManager::CreateParam(Info);
    Require(m_pLoan != nullptr, u"Не задан описатель заемного соглашения");
    // Reads the caller's Info; the descriptor then answers XLFillCommonInfo, which makes no check
    // that it has been filled.
    m_pLoan->CreateParam(LoanRecord(Info));
}

int TOneLoanExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    const TLoanDescriptor &loan = *m_pLoan;
    const bool old = loan.OldLoan();
    int row = ARow + 1;
    const auto put = [&](const QString &Text) {
        if (PutText(Sheet, row, 1, Text))
            ++row;
    };
    put(u"Таблица: %1"_s.arg(Caption()));
    put(u" Название: %1"_s.arg(loan.CreditName()));
    put(u" Тип заемных средств: %1"_s.arg(loan.LoanTypeName()));
    if (!old)
        put(u" Название кредитующей организации: %1"_s.arg(loan.Creditor()));
    put(u" Срок соглашения: %1"_s.arg(loan.Duration()));
    put(u" Назначение заемных средств: %1"_s.arg(loan.LoanUsage()));
    if (!old) {
        put(u" Валюта соглашения: %1"_s.arg(loan.CurrencyScale()));
        // Leaves an empty row before the heading of the terms.
        ++row;
        put(u"--- Условия соглашения ---"_s);
        put(u" Начало выплаты процентов: %1"_s.arg(loan.PeriodCaption(loan.StartPayDate())));
        put(u" Режим начисления процентов: %1"_s.arg(InterestModeText(loan.ComlexPercents())));
        put(Format(u" Годовая процентная ставка: %4.2n"_s, {loan.YearPercRate()}));
    }
    put(u" %1"_s.arg(loan.BudgetKind()));
    // The debt is divided by the agreement's own scale, and is written only for groups 1 to 3.
    if (old)
        put(u" %1: %2"_s.arg(loan.ArrearsCaption(), ArrearsText(loan.Arrears(), loan.ScaleValue().ToDouble())));
    return row;
}

void RegisterLoanExportManagers()
{
    // The names repeat what the classes return from ClassName.
    RegisterExportManagerClasses({u"TLoanExportManager"_s, u"TMainLoanExportManager"_s, u"TOneLoanExportManager"_s});
}
