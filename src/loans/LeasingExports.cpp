/*
 * Writes the terms of leasing agreements around their exported tables, in a document or in a
 * worksheet. The two managers of a single agreement each own a TLeasingDescriptor: CreateParam
 * fills it from the creation record, and the title code reads it later, so CreateParam has to run
 * first. The holder for several agreements has no descriptor; it writes the common heading and
 * supplies a frame manager for each agreement. All three managers install the same reflector,
 * which makes room for the total after the term.
 */
#include "loans/LeasingExports.h"

#include "core/DataPrecisions.h"
#include "core/DocumentLibraries.h"
#include "core/Exceptions.h"
#include "core/RowValues.h"
#include "loans/LoanExports.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Passes the object through, so a creation call can be checked inside the expression that uses it.
// A null object throws EAssertionFailed with Place in the message.
template <class T>
TRTFPtr<T> NeedObject(TRTFPtr<T> Object, const char *Place)
{
    if (!Object)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QLatin1StringView(Place)));
    return Object;
}

// Refuses a null record and a record of another kind with separate messages, so the caller may use
// the result without a check.
const TLeasingItemCreateStruct *CheckedLeasingRecord(const TKvorCreateStruct *P)
{
    Require(P != nullptr, u"Не задана информационная структура");
    const auto *record = CreateStructAs<TLeasingItemCreateStruct>(P);
    Require(record != nullptr, u"Неверная информационная структура");
    return record;
}

// Codes 0 to 2 choose the base the lessor's fee is reckoned from; another code leaves the lead
// alone and raises no error.
QString RewardText(qint16 Payment)
{
    const QString lead = u"Комиссионное вознаграждение лизингодателю рассчитывается от "_s;
    switch (Payment) {
    case 0: return lead + u"балансовой стоимости имущества."_s;
    case 1: return lead + u"среднегодовой остаточной стоимости имущества."_s;
    case 2: return lead + u"остаточной стоимости имущества."_s;
    default: return lead;
    }
}

// The rows of the three masters of a manager carry the total after the term.
void UseLeasingRows(TSheetExportManager *Manager)
{
    // A manager may lack one of its masters, and a null one is skipped. The lambda captures
    // nothing and builds a new reflector for whichever master asks.
    for (TExportMaster *master : {Manager->FixedRowsMaster(), Manager->BodyMaster(), Manager->FooterMaster()})
        if (master)
            master->SetReflectorClass([](TExportMaster *Owner) -> std::unique_ptr<TExportReflector> {
                return std::make_unique<TLeasingExportReflector>(Owner);
            });
}

} // namespace

// ---- TLeasingDescriptor -----------------------------------------------------------------------

void TLeasingDescriptor::CreateParam(const TKvorCreateStruct *Record)
{
    const TLeasingItemCreateStruct *P = CheckedLeasingRecord(Record);
    FLeasingName = P->ItemName;
    FCreditor = P->ItemCreditor;
    FLeasingObject = P->ItemObject;
    // Reserved carries no type, so the caller must pass a QString or null here. The text is
    // copied, and the pointer need not outlive this call.
    const auto *currency = static_cast<const QString *>(P->Reserved);
    FCurrencyScale = currency ? *currency : QString();
    FRewardDescript = RewardText(P->ItemPayment);
    // A scale of 0 counts as 1 so that the division is defined. A value of 1500000 at scale 1000
    // gives a price of 1500, while FScaleValue below keeps the scale as it was stored.
    const double scale = P->ItemScaleValue != 0 ? P->ItemScaleValue : 1.0;
    FPrice = Currency::FromDouble(P->ItemValue / scale);
    FScaleValue = Currency::FromDouble(P->ItemScaleValue);
    // Only the whole day is kept: 45000.75 becomes 45000.
    FBeginDate = qint32(std::trunc(P->ItemBeginDate));
    FEndDate = qint32(std::trunc(P->ItemEndDate));
}

QString TLeasingDescriptor::PriceText() const
{
    return KvorGetFormatStringSigned(dtCost, 1, true, true, FPrice);
}

QString TLeasingDescriptor::PeriodCaption(TDateTime Date) const
{
    // The manager is asked when the text is written, not in CreateParam, so its periods must be
    // set up by then.
    return FManager ? FManager->FormattedDate(FManager->IndexOfDate(Date)) : QString();
}

QString TLeasingDescriptor::TermText() const
{
    // One call fills both places, so a percent sign in the first caption cannot be taken for the
    // second marker.
    return u"с %1 по %2"_s.arg(PeriodCaption(FBeginDate), PeriodCaption(FEndDate));
}

// ---- TLeasingExportReflector ------------------------------------------------------------------

void TLeasingExportReflector::CalcStdColsLimit(int &CellCount, int &Limit) const
{
    // The base class counts the term alone, and the total is added as one more period. If it
    // answers 24 cells and a limit of 12 with two columns per period, the results are 26 and 13. A
    // negative column count adds no cells.
    TExportReflector::CalcStdColsLimit(CellCount, Limit);
    Limit += 1;
    CellCount += std::max(0, ColsInPeriod());
}

// ---- TLeasingExportManager --------------------------------------------------------------------

TLeasingExportManager::TLeasingExportManager(TKvorObject *AOwner)
    : TSheetExportManager(AOwner), FLeasing(std::make_unique<TLeasingDescriptor>(this))
{
    UseLeasingRows(this);
    // Sets the width of the description column before the table is filled; a null table is
    // ignored.
    BeforeFillTable = [](TExportManager *, IRTFTable *Table) {
        if (Table)
            Table->SetFixedColWidth(0, 60);
    };
}

// The base class takes the export info first, then the descriptor reads the agreement's record
// that LoanRecord finds in the same info. A missing or foreign record throws here, before anything
// is written.
void TLeasingExportManager::CreateParam(const TExportInfoStruct &Info)
{
    TSheetExportManager::CreateParam(Info);
    Require(FLeasing != nullptr, u"Не задан описатель лизингового соглашения");
    FLeasing->CreateParam(LoanRecord(Info));
}

void TLeasingExportManager::ExportTitleToRTF(IRTFDocument *Document)
{
    const char *place = "TLeasingExportManager.ExportTitleToRTF";
    KVOR_ASSERT(Document, "TLeasingExportManager.ExportTitleToRTF");
    // Hiding the title drops only this paragraph; the terms, the fee sentence and the table number
    // are still written.
    if (!HideTitle()) {
        TRTFPtr<IRTFParagraph> title = NeedObject(Document->AddParagraph(), place);
        title->SetHorzAlignment(rhaCentered);
        title->SetSpaceBefore(IsDocEmpty(Document) ? 0.5 : 0);
        TRTFPtr<IRTFText> text = NeedObject(title->AddText(), place);
        text->SetFontName(u"Arial"_s);
        text->SetFontSize(14);
        text->SetBold(true);
        SetRTFText(text.Get(), Caption());
        text->AddLineBreak();
        if (ShowTitleInTOC())
            title->SetIsHeader(true);
    }
    if (FLeasing) {
        const TLeasingDescriptor &d = *FLeasing;
        TRTFPtr<IRTFTable> table = NeedObject(Document->AddTable(), place);
        table->SetTableKind(tkHelper);
        table->SetFixedCols(1);
        table->SetStdCols(1);
        table->SetColsPerPeriod(1);
        table->SetFixedRows(0);
        // The 6 must match the rows array and the loop bound below, so a new term means changing
        // all three. With no fixed rows, body row 0 is the first line, and the two columns are one
        // fixed and one standard.
        table->SetBodyRows(6);
        table->SetFixedColWidth(0, 50);
        table->SetStdColWidth(0, 100);
        table->SetAutoAllignCells(false);
        const std::pair<QString, QString> rows[] = {
            {u"Название:"_s, d.LeasingName()},
            {u"Организация-лизингодатель:"_s, d.Creditor()},
            {u"Объект лизинга:"_s, d.LeasingObject()},
            {u"Стоимость объекта лизинга:"_s, d.PriceText()},
            {u"Срок соглашения:"_s, d.TermText()},
            {u"Денежная единица:"_s, d.CurrencyScale()},
        };
        for (int i = 0; i < 6; ++i) {
            // A cell the table does not give is passed over, but a cell that cannot make its text
            // object throws.
            if (TRTFPtr<IRTFCell> caption = table->GetCells(i, 0))
                SetRTFText(NeedObject(caption->AddText(), place).Get(), rows[i].first);
            if (TRTFPtr<IRTFCell> value = table->GetCells(i, 1)) {
                value->SetHorzAlignment(rhaLeft);
                TRTFPtr<IRTFText> text = NeedObject(value->AddText(), place);
                SetRTFText(text.Get(), rows[i].second);
                text->SetBold(true);
            }
        }
        TRTFPtr<IRTFParagraph> reward = NeedObject(Document->AddParagraph(), place);
        SetRTFText(NeedObject(reward->AddText(), place).Get(), d.RewardDescript());
    }
    // An empty paragraph parts the terms from the table number.
    NeedObject(Document->AddParagraph(), place);
    ExportTableNo(Document);
}

// ---- TMainLeasingExportManager ----------------------------------------------------------------

TMainLeasingExportManager::TMainLeasingExportManager(TKvorObject *AOwner) : TExportManHolder(AOwner)
{
    UseLeasingRows(this);
    // The index is ignored, so every agreement gets the same frame class. The frame receives the
    // holder's own owner, not the holder, and null if there is no holder.
    OnGetSubmanagerClass = [](TExportManHolder *, int, TExportManagerClass &Ref) {
        Ref = [](TExportManHolder *Owner) -> std::unique_ptr<TFrameExportManager> {
            return std::make_unique<TOneLeasingExportManager>(Owner ? Owner->Owner() : nullptr);
        };
    };
}

int TMainLeasingExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    // Writing starts one row below ARow, and the next free row is returned: with ARow 3 the texts
    // go to rows 4 and 5 and the result is 6. The first text that cannot be put ends the loop.
    int row = ARow + 1;
    for (const QString &text : {u"Предприятие: %1"_s.arg(EntName()), u"Вариант: %1"_s.arg(PrjName())}) {
        if (!PutText(Sheet, row, 1, text))
            break;
        ++row;
    }
    return row;
}

void TMainLeasingExportManager::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    // The base class tunes the widths first, because the widening works on the widths it leaves.
    TExportManHolder::XLFinalTuneColumns(Sheet);
    WidenAgreementColumns(Sheet);
}

// ---- TOneLeasingExportManager -----------------------------------------------------------------

TOneLeasingExportManager::TOneLeasingExportManager(TKvorObject *AOwner)
    : TFrameExportManager(AOwner), FLeasing(std::make_unique<TLeasingDescriptor>(this))
{
    UseLeasingRows(this);
    // The description's column is wide and wraps its texts.
    OnXLAfterDrawFixed = [](TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *Rect) {
        // An inverted rectangle is not used as a range.
        if (!Sheet || !Rect || Rect->Inverted())
            return;
        Sheet->InternalSetColWidth(Rect->Left, 5 * Sheet->DefaultColWidth());
        // The range takes Left for both sides, so only the first column wraps, over the full
        // height of the rectangle.
        if (auto cells = Sheet->GetRangeObject(TxlCellRect{Rect->Left, Rect->Top, Rect->Left, Rect->Bottom}))
            cells->SetWordWrap(true);
    };
}

void TOneLeasingExportManager::CreateParam(const TExportInfoStruct &Info)
{
    TFrameExportManager::CreateParam(Info);
    Require(FLeasing != nullptr, u"Не задан описатель лизингового соглашения");
    FLeasing->CreateParam(LoanRecord(Info));
}

// Writes the seven lines of terms above the agreement's table and returns the next free row. With
// ARow 3 and every line written, they fill rows 4 to 10 and the result is 11.
int TOneLeasingExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    const TLeasingDescriptor &d = *FLeasing;
    int row = ARow + 1;
    const auto put = [&](const QString &Text) {
        // A line that cannot be put leaves its row to the next one, and the remaining lines are
        // still tried.
        if (PutText(Sheet, row, 1, Text))
            ++row;
    };
    put(u"Таблица: %1"_s.arg(Caption()));
    put(u" Название: %1"_s.arg(d.LeasingName()));
    put(u" Организация-лизингодатель: %1"_s.arg(d.Creditor()));
    put(u" Объект лизинга: %1"_s.arg(d.LeasingObject()));
    put(u" Стоимость объекта лизинга: %1"_s.arg(d.PriceText()));
    put(u" Срок соглашения: %1"_s.arg(d.TermText()));
    put(u" Денежная единица: %1"_s.arg(d.CurrencyScale()));
    return row;
}

void RegisterLeasingExportManagers()
{
    // These names are the same strings that the classes answer from ClassName, so a renamed class
    // has to be changed in both places.
    RegisterExportManagerClasses(
        {u"TLeasingExportManager"_s, u"TMainLeasingExportManager"_s, u"TOneLeasingExportManager"_s});
}
