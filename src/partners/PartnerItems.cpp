/*
 * Keeps the figures of one trading partner for each period in a matrix: turnover, the shares in
 * which it is settled, payments, VAT, excise and the balances still owed. TBasePartnerItem holds
 * the partner's identity, the raw rows and the stream format, and TPartnerItem adds the
 * arithmetic. Evaluate sums the partner's customer rows and passes the totals to SetData, which
 * stores a value and lets Consequences recompute what depends on it. Repayments go through
 * RepaymentPath and RecalcDebts, and a changed balance is carried into the next period by
 * SetDebtValue and BringInLine. Callers name values by kind, and from 32 up a kind number is in
 * general not the matrix row of the same number.
 */
#include "partners/PartnerItems.h"

#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"

#include <QScopeGuard>

#include <bit>
#include <cmath>

// ---- units ------------------------------------------------------------------------

namespace PartnerUnits {

// Every computed amount here is rounded by this function. Halves go away from zero, so 2.5 gives 3
// and -2.5 gives -3. An infinite or undefined quotient becomes zero instead of reaching llroundl,
// whose result would then be unspecified.
Currency RoundRaw(long double Raw)
{
    if (!std::isfinite(Raw))
        return Currency();
    return Currency::FromRaw(qint64(std::llroundl(Raw)));
}

// The factor is a plain ratio, not a percentage: a raw value of 1000 times 0.2 gives 200. Callers
// holding a percentage divide it by 100 first.
Currency PartnerTimes(Currency Value, long double Factor)
{
    if (Value.IsZero() || Factor == 0)
        return Currency();
    return RoundRaw(static_cast<long double>(Value.Raw()) * Factor);
}

// A share is a raw number measured against kFullShare, so a share equal to kFullShare returns the
// value whole and a quarter of it returns a quarter. The product is formed in long double because
// two raw 64-bit numbers multiplied as integers could overflow.
Currency PartOf(Currency Value, Currency Share)
{
    if (Share.IsZero())
        return Currency();
    return RoundRaw(static_cast<long double>(Value.Raw()) * Share.Raw() / kFullShare);
}

// A raw rate of 2000 gives 0.2, the form in which the rate row is stored and VatOf multiplies by
// it.
double NDSRateToFraction(long double RawPercentTimes100)
{
    return double(RawPercentTimes100 / 10000.0L);
}

} // namespace PartnerUnits

using namespace PartnerUnits;

namespace {

// These are matrix rows, not the kinds that GetData and SetData take: kind 33 is the percentage of
// share 1, while row 33 is the VAT rate. Row 33 holds the bits of a double and must go through
// RowD and PutRowD, as must rows 36 and 37, the repayment percentages reached as repayment row
// plus 30. Rows 34 and 35 hold ordinary amounts.
constexpr int kRateRow = 33;
constexpr int kShortBalanceRow = 34;
constexpr int kLongBalanceRow = 35;

Currency Sum(std::initializer_list<Currency> Values)
{
    Currency s;
    for (Currency v : Values)
        s += v;
    return s;
}

} // namespace

// ---- TBasePartnerItem -----------------------------------------------------------------

double TBasePartnerItem::RowD(int I, int R) const
{
    // The cell holds the 64 bits of a double in the raw field of a Currency. Reading such a row as
    // an amount, or adding it up, gives a meaningless number.
    return std::bit_cast<double>(MatrixValue(I, R).Raw());
}

void TBasePartnerItem::PutRowD(int I, int R, double V)
{
    PutRow(I, R, Currency::FromRaw(std::bit_cast<qint64>(V)));
}

// The list belongs to the family, which hands it out under code 655. The result is null when there
// is no family or it leaves the pointer unset, so callers must check it.
TPartnersList *TBasePartnerItem::PartnerList()
{
    TPartnersList *list = nullptr;
    if (TKvorHostObject *family = GetFamily())
        family->GetInfo(&list, 655, 0, 0);
    return list;
}

TPartnerDef &TBasePartnerItem::RequirePartnerDef()
{
    TPartnersList *list = PartnerList();
    TPartnerDef *def = list ? list->FindByIdent(FPartnerId) : nullptr;
    if (!def)
        throw EDataObjError(
            QStringLiteral("Контрагент \"%1\" (код %2) отсутствует в списке контрагентов варианта").arg(GetName()).arg(FPartnerId));
    return *def;
}

// Kinds wrap modulo 32 here, so 1, 33 and 65 all read row 1 without conversion. A period or kind
// out of range yields zero, not an error.
void TBasePartnerItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J < 0 || I < 0 || I > GetRange())
        return;
    AData = Row(I, J % 32);
}

// Stores a raw row without computing anything from it. While loading, the value is written but
// neither the parent's modified flag nor the message to the project follows.
void TBasePartnerItem::SetData(Currency AData, int I, int J)
{
    if (J < 0 || J >= MatrixFields() || I < 0 || I > GetRange())
        return;
    const Currency old = Row(I, J);
    if (old == AData)
        return;
    PutRow(I, J, AData);
    if (GetLoading())
        return;
    if (TKvorItem *parent = GetParent())
        parent->SetModified(true);
    // The first value of a partner's row tells the windows that the partner is in use now.
    if (FPartnerId >= 0 && !GetInUse() && !GetOnlyInput() && (J == 0 || (J >= 5 && J <= 7)) && !AData.IsZero() &&
        old.IsZero()) {
        // A value in any other period of the same row means the partner was already in use, so the
        // message is sent only for the very first one.
        for (int p = 0; p <= GetRange(); ++p)
            if (p != I && !Row(p, J).IsZero())
                return;
        if (TKvorObject *project = GetProject())
            project->Perform(VmPartnerChanged, 0, intptr_t(this));
    }
}

Currency TBasePartnerItem::GetSValue(int I)
{
    KVOR_ASSERT(HasMatrix(), "TBasePartnerItem.GetSValue");
    return I >= 1 && I <= GetRange() ? Row(I, 0) : Currency();
}

// Writes the turnover row directly, so nothing derived from it is recomputed and no message goes
// to the project. Period 0 can be written here, though GetSValue answers zero for it.
void TBasePartnerItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TBasePartnerItem.SetSValue");
    if (I < 0 || I > GetRange() || Row(I, 0) == Value)
        return;
    RunInUpdate([&] {
        PutRow(I, 0, Value);
        if (GetParent() && !GetLoading())
            SetModified(true);
    });
}

bool TBasePartnerItem::GetIsByPercentCalc()
{
    bool byPercent = false;
    if (TKvorHostObject *family = GetFamily())
        family->GetInfo(&byPercent, 192, GetGroupNo(), 0);
    return byPercent;
}

// The rows themselves are asked, and the first one with excise settles it. The returned code is
// compared too, so that a child which does not answer 181 is not counted.
bool TBasePartnerItem::GetHasExcise()
{
    for (int i = 0; i < GetCount(); ++i) {
        bool excise = false;
        if (TKvorObject *child = GetItems(i); child && child->GetInfo(&excise, 181, 0, 0) == 181 && excise)
            return true;
    }
    return false;
}

quint16 TBasePartnerItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 195:
        Dst.StoreInteger(FPartnerId, "TBasePartnerItem.GetInfo(195)");
        return Code;
    case 181:
        Dst.Ref<bool>("TBasePartnerItem.GetInfo(181)") = GetHasExcise();
        return Code;
    default:
        return TDescItem::GetInfo(Dst, Code, I, J);
    }
}

// Fills the identity from a creation record; AskParam writes the same record back. An unknown
// status becomes psCustomer, and the catch-all partner takes its name from its status and not from
// the record. KeyChanged comes last because the identity fields must be final by then.
void TBasePartnerItem::CreateParam(void *P)
{
    auto *record = CreateStructAs<TPartnerCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TBasePartnerItem.CreateParam");
    FGroupNo = record->ItemGroupNo;
    FIdentNo = record->ItemIdentNo;
    FPartnerId = record->ItemPartnerIdent;
    FStatus = IsPartnerStatus(record->ItemStatus) ? record->ItemStatus : psCustomer;
    FName = FPartnerId == kCatchAllPartnerId ? CatchAllPartnerName(FStatus, GetEntType() == etSERVICE)
                                              : record->ItemName;
    FFlags = record->ItemFlags;
    // The summary partner is flagged as a total and has no parent group, while other partners hang
    // under their own group number.
    if (FPartnerId == kSummaryPartnerId) {
        FFlags |= kFlagTotal;
        FParentGroupNo = 0;
    } else {
        FParentGroupNo = FGroupNo;
    }
    FParentIdentNo = 0;
    SetOptions(record->ItemOptions);
    // The catch-all partner's rows sort after every other partner's.
    FOrder = FPartnerId == kCatchAllPartnerId ? 16000 : FIdentNo;
    KeyChanged();
}

void TBasePartnerItem::AskParam(void *P)
{
    auto *record = CreateStructAs<TPartnerCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TBasePartnerItem.AskParam");
    record->ItemGroupNo = FGroupNo;
    record->ItemIdentNo = FIdentNo;
    record->ItemPartnerIdent = FPartnerId;
    record->ItemName = GetName();
    record->ItemFlags = FFlags;
    record->ItemStatus = FStatus;
    record->ItemOptions = GetOptions();
}

// A source of another class gives only what TDescItem can copy. The partner number, status and
// percentage mode are taken only from another partner item.
void TBasePartnerItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TBasePartnerItem *>(Source);
    if (!source) {
        TDescItem::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TDescItem::AssignHead(Source);
        FPartnerId = source->FPartnerId;
        FStatus = source->FStatus;
        SetIsByPercentCalc(source->GetIsByPercentCalc());
    });
}

// The head travels in a creation record, then the figures follow period by period. Periods are
// matched by date and not by index, so a destination whose period 1 is the source's period 3 still
// gets the right figures, and dates the source lacks are passed over.
void TBasePartnerItem::CloneItemTo(TKvorItem *Dest)
{
    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (auto *dest = dynamic_cast<TBasePartnerItem *>(Dest))
        dest->SetIsByPercentCalc(GetIsByPercentCalc());
    for (int p = 1; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= 1 && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

// Data records carry a date, not an index. A date outside periods 1 to GetRange throws, since
// writing it to some other period would spoil good figures; Place names the caller in the message.
int TBasePartnerItem::RecordPeriod(const TPartnerDataStruct &Record, const char *Place)
{
    const int i = IndexOfDate(Record.Date);
    if (i < 1 || i > GetRange())
        throw EAssertionFailed(QStringLiteral("Assertion failed: period of the record (%1)").arg(QLatin1StringView(Place)));
    return i;
}

// The record takes the rows as stored: row 0 is the turnover, 1 to 4 raw shares and not amounts, 5
// to 7 payments, 8 to 15 the adjusted VAT.
void TBasePartnerItem::AskRecordValues(TPartnerDataStruct &Record, int I)
{
    Record.S = Row(I, 0);
    for (int k = 0; k < 4; ++k)
        Record.Shares[k] = Row(I, 1 + k);
    for (int k = 0; k < 3; ++k)
        Record.Payments[k] = Row(I, 5 + k);
    for (int k = 0; k < 8; ++k)
        Record.NDS[k] = Row(I, 8 + k);
}

TBasePartnerItem::~TBasePartnerItem()
{
    // A summary row also counts customer rows: those of the summary partner.
    DetachCustomerRows();
}

// Goes from the end and checks the index again, so the loop stays within the list even if
// detaching one row removes several. Rows whose master is another item are left alone.
void TBasePartnerItem::DetachCustomerRows()
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (i < GetCount())
            if (auto *row = dynamic_cast<TCustomerItem *>(GetItems(i)); row && row->Master() == this)
                row->DetachFromMaster();
}

// Gives the number of matrix rows a stream of the given format holds. Formats 14 to 26 lack eight
// rows, which TPartnerItem::LoadHeadFromStream makes up for by moving the old rows after reading.
int TBasePartnerItem::StoredFieldsCount(qint32 Version)
{
    if (Version <= 10)
        return 8;
    if (Version <= 13)
        return GetOldFieldsCount();
    if (Version <= 26)
        return MatrixFields() - 8;
    return MatrixFields();
}

int TBasePartnerItem::GetDefaultFieldsCount()
{
    // The head reader takes the count of an older stream from here.
    return FReadingVersion > 0 ? StoredFieldsCount(FReadingVersion) : MatrixFields();
}

// The fields must be read in the order SaveHeadToStream writes them: partner number, status, then
// the percentage mode from format 14 and the options from format 27. A status outside the known
// values stops the load.
void TBasePartnerItem::LoadHeadFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    RunInUpdate([&] {
        // The version is set only while the base reads its head, because GetDefaultFieldsCount
        // answers with the old row count as long as it is set. It is cleared on failure too, or
        // the item would go on reporting that count.
        FReadingVersion = version;
        try {
            TDescItem::LoadHeadFromStream(Stream);
        } catch (...) {
            FReadingVersion = 0;
            throw;
        }
        FReadingVersion = 0;
        FPartnerId = ReadInteger(Stream);
        const qint32 status = ReadInteger(Stream);
        if (!IsPartnerStatus(status))
            RaiseInvalidValue();
        FStatus = TPartnerStatus(status);
        if (version >= 14)
            SetIsByPercentCalc(ReadBoolean(Stream));
        if (version >= 27)
            SetOptions(StrToItemFlags(ReadString(Stream)));
    });
}

// Always writes the newest layout. A field added here needs a version check in LoadHeadFromStream,
// or older streams would be read out of step.
void TBasePartnerItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, FPartnerId);
    WriteInteger(Stream, qint32(FStatus));
    WriteBoolean(Stream, GetIsByPercentCalc());
    WriteString(Stream, ItemFlagsToStr(GetOptions()));
}

// ---- TPartnerItem ---------------------------------------------------------------------

TPartnerItem::TPartnerItem(TKvorHostObject *AOwner) : TBasePartnerItem(AOwner, DefaultFieldsCount())
{
    // A new partner settles everything in the period.
    for (int p = 1; p < MatrixColumns(); ++p)
        PutRow(p, 1, Currency::FromRaw(kFullShare));
}

// Exceptions from the lookup are swallowed because one that leaves a destructor ends the program.
TPartnerItem::~TPartnerItem()
{
    // The partner's main row lists the row too: it must not keep it.
    try {
        if (TPartnersList *list = PartnerList())
            if (TPartnerDef *def = list->FindByIdent(FPartnerId); def && def->MainItem)
                def->MainItem->Remove(this);
    } catch (...) {
    }
    // Here rather than in the base: the partner's own Delete keeps its count of rows.
    DetachCustomerRows();
}

std::vector<TCustomerItem *> TPartnerItem::CustomerRows()
{
    // Asked for every period of the payments: the cast is kept per class.
    thread_local TClassCast<TCustomerItem> asCustomerRow;
    std::vector<TCustomerItem *> rows;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = asCustomerRow(GetItems(i)))
            rows.push_back(row);
    return rows;
}

// Groups from 28000 up are left out, so these are the rows whose figures make up the partner's
// totals.
std::vector<TCustomerItem *> TPartnerItem::CountedRows()
{
    std::vector<TCustomerItem *> rows;
    for (TCustomerItem *row : CustomerRows())
        if (row->GetGroupNo() < 28000)
            rows.push_back(row);
    return rows;
}

int TPartnerItem::GetChildrenCount()
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetGroupNo() < 28000)
            ++n;
    return n;
}

// Tells which payment rows repay an earlier balance. Group 12000 has two, 6 for the short-term and
// 7 for the long-term balance; groups 18000 and 24000 have only row 7. Elsewhere rows 6 and 7 are
// plain payments.
bool TPartnerItem::IsRepaymentRow(int R) const
{
    if (FGroupNo == 12000)
        return R == 6 || R == 7;
    if (FGroupNo == 18000 || FGroupNo == 24000)
        return R == 7;
    return false;
}

// Setting and clearing are not symmetrical. A partner in use can gain the option, but its rows are
// then left as they are; clearing is refused altogether while it is in use.
void TPartnerItem::SetTradeOption(TItemOption Option, bool Value)
{
    if (FOptions.Contains(Option) == Value)
        return;
    if (Value) {
        FOptions.Include(Option);
        if (GetInUse())
            return;
        for (TCustomerItem *row : CustomerRows()) {
            TItemOptions options = row->Options();
            options.Include(Option);
            row->SetOptions(options);
        }
        return;
    }
    if (GetInUse())
        return;
    FOptions.Exclude(Option);
    for (TCustomerItem *row : CustomerRows()) {
        TItemOptions options = row->Options();
        options.Exclude(Option);
        row->SetOptions(options);
    }
}

// Excise cannot be switched off while a row still reports it. Once off, rows 16 to 23 are zeroed
// in all periods within one update, so the later balances are brought into line once at its end.
void TPartnerItem::SetHasExcise(bool Value)
{
    if (FOptions.Contains(pioExcised) == Value)
        return;
    if (Value) {
        FOptions.Include(pioExcised);
        return;
    }
    if (TBasePartnerItem::GetHasExcise())
        return;
    FOptions.Exclude(pioExcised);
    RunInUpdate([&] {
        for (int p = 0; p <= GetRange(); ++p)
            for (int k = 16; k <= 23; ++k)
                SetData(Currency(), p, k);
    });
}

// The option is stored the other way round: pioExciseNoPrc present means the excise parts are
// entered by hand. Going back to percentages replaces those entries with parts computed from the
// shares.
void TPartnerItem::SetIsCalcExciseByPrc(bool Value)
{
    if (!GetHasExcise() || IsCalcExciseByPrc() == Value)
        return;
    if (!Value) {
        FOptions.Include(pioExciseNoPrc);
        return;
    }
    FOptions.Exclude(pioExciseNoPrc);
    RunInUpdate([&] {
        for (int p = 0; p <= GetRange(); ++p)
            RecalcExciseParts(p);
    });
}

// The adjusted VAT may differ from the computed one only when the counted rows carry different VAT
// rates; a single row, or two with the same rate, gives false. During Evaluate the answer is kept,
// since it is asked for nearly every value written.
bool TPartnerItem::CanAdjustNDS()
{
    if (FCanAdjustKnown)
        return FCanAdjust;
    if (FGroupNo == 24000 || IsForImport() || IsForExport())
        return false;
    const auto rows = CountedRows();
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i]->GetNDSRate() != rows[0]->GetNDSRate())
            return true;
    return false;
}

// Decides whether the rows' quantities can be added together. Fewer than two rows always can.
// Otherwise the nearest ancestor with identity number 0, searched from above the first row's
// parent, settles it if it carries the summable flag.
bool TPartnerItem::CanNatSum()
{
    constexpr quint32 kSummableGroup = 0x4000000;
    const auto rows = CountedRows();
    if (rows.size() < 2)
        return true;
    TKvorItem *first = rows[0]->GetParent();
    if (!first)
        return false;
    for (TKvorItem *a = first->GetParent(); a; a = a->GetParent())
        if (a->GetIdentNo() == 0) {
            if (a->FlagSet(kSummableGroup))
                return true;
            break;
        }
    // Without that flag, all the rows' parents must share one parent identity number, and the flag
    // on the parent of the second row's parent then decides.
    for (size_t i = 1; i < rows.size(); ++i) {
        TKvorItem *plan = rows[i]->GetParent();
        if (!plan || plan->GetParentIdentNo() != first->GetParentIdentNo())
            return false;
    }
    TKvorItem *second = rows[1]->GetParent();
    return second->GetParent() && second->GetParent()->FlagSet(kSummableGroup);
}

// Rebuilds the customs and excise options from the rows, so options left from before do not
// survive. If a single row is marked for export or import, the second loop marks all rows alike;
// export wins when both occur.
void TPartnerItem::Init(void *)
{
    if (FGroupNo >= 28000)
        return;
    // BringInLine reads this kept copy instead of asking the family for every period.
    FIsByPercentCalc = TBasePartnerItem::GetIsByPercentCalc();
    FCanImport = FGroupNo == 18000 || FGroupNo == 24000;
    FOptions.Exclude(pioCustoms);
    FOptions.Exclude(pioExpCustoms);
    FOptions.Exclude(pioExcised);
    for (TCustomerItem *row : CustomerRows()) {
        if (row->Options().Contains(pioExpCustoms))
            FOptions.Include(pioExpCustoms);
        else if (row->Options().Contains(pioCustoms))
            FOptions.Include(pioCustoms);
        bool excise = false;
        row->GetInfo(&excise, 181, 0, 0);
        if (excise)
            FOptions.Include(pioExcised);
    }
    const bool exported = IsForExport();
    const bool imported = IsForImport();
    if (!exported && !imported)
        return;
    for (TCustomerItem *row : CustomerRows()) {
        TItemOptions options = row->Options();
        options.Include(exported ? pioExpCustoms : pioCustoms);
        row->SetOptions(options);
    }
}

void TPartnerItem::Insert(int Idx, TKvorObject *AItem)
{
    // The record is looked up first: a row of a partner the variant does not
    // know is refused before anything changed.
    TPartnerDef &def = RequirePartnerDef();
    TBasePartnerItem::Insert(Idx, AItem);
    if (qint32 *count = def.ItemsCount.At(FStatus))
        ++*count;
}

// The partner list is fetched before the row goes, and not at all during destruction. Unlike
// Insert, a partner missing from the list is no error here.
void TPartnerItem::Delete(int Idx)
{
    TPartnersList *list = GetDestroying() ? nullptr : PartnerList();
    TBasePartnerItem::Delete(Idx);
    // A row leaves its partner also while a damaged variant is being taken
    // apart: a missing record then has no count to keep.
    if (TPartnerDef *def = list ? list->FindByIdent(FPartnerId) : nullptr)
        if (qint32 *count = def->ItemsCount.At(FStatus))
            --*count;
    if (GetDestroying())
        return;
    SetModified(true);
    // With the last counted row gone, the figures return to the state the constructor gives: all
    // zero, with the whole turnover in share 1.
    if (GetChildrenCount() == 0) {
        ClearFields();
        for (int p = 1; p <= GetRange(); ++p)
            PutRow(p, 1, Currency::FromRaw(kFullShare));
    }
}

// The value is read once, in the form the kind shows. For kinds 1 to 4 that is an amount, so each
// later period turns it into a share of its own turnover: 50 copied to a period with a turnover of
// 200 becomes a quarter there.
void TPartnerItem::CopyData(int J, int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        const Currency value = KindValue(FromIndex, J);
        for (int p = FromIndex + 1; p <= ToIndex; ++p)
            SetData(value, p, J);
    });
}

void TPartnerItem::ClearData(int J, int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        for (int p = FromIndex; p <= ToIndex; ++p)
            SetData(Currency(), p, J);
    });
}

double TPartnerItem::GetNDSRate(int I)
{
    if (I < 0 || I > GetRange() || IsForImport() || IsForExport())
        return 0.0;
    return RowD(I, kRateRow);
}

Currency TPartnerItem::AmountOfPart(int I, int K)
{
    return PartOf(Row(I, 0), Row(I, K));
}

Currency TPartnerItem::VatOf(int I, Currency Base)
{
    return PartnerTimes(Base, RowD(I, kRateRow));
}

// Translates a kind into a stored row or a computed value. The four shares can be read in three
// ways: 1 to 4 as amounts, 33 to 36 as percentages, 65 to 68 raw. Kinds from 200 are gathered from
// the customer rows, and only these may be asked beyond the last period.
void TPartnerItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || (I > GetRange() && J < 200) || J < 0)
        return;
    if (J == 0 || (J >= 5 && J <= 31)) {
        AData = Row(I, J);
    } else if (J >= 1 && J <= 4) {
        AData = AmountOfPart(I, J);
    } else if (J == 32) {
        AData = Currency::FromRaw(kFullPercent);
    } else if (J >= 33 && J <= 36) {
        // A raw share of 250000000 gives a raw 250000, which is 25 percent with the four decimals
        // of Currency. SetData multiplies by 1000 to go back.
        AData = RoundRaw(static_cast<long double>(Row(I, J - 32).Raw()) / 1000);
    } else if (J == 38 || J == 39) {
        // Kinds 38 and 39 read the doubles in rows 36 and 37; a percentage of 12.5 becomes a raw
        // 125000.
        AData = RoundRaw(static_cast<long double>(RowD(I, J - 2)) * 10000);
    } else if (J >= 65 && J <= 68) {
        AData = Row(I, J - 64);
    } else if (J == 73) {
        AData = GetLongDebtValue(I);
    } else if (J == 78) {
        AData = GetShortDebtValue(I);
    } else if (J == 83 || J == 88) {
        AData = GetNDSDebtValue(I, J == 83 ? 7 : 6);
    } else if (J == 84 || J == 89) {
        AData = GetExciseDebtValue(I, J == 84 ? 23 : 22);
    } else if (J == 90 || J == 91) {
        AData = GetAdvanceNDSValue(I, J);
    } else if ((J >= 150 && J <= 182) || (J >= 190 && J <= 195)) {
        AData = GetCashFlowValue(I, J);
    } else if (J >= 200) {
        const auto rows = CountedRows();
        if (rows.empty())
            return;
        const TTypeEcoData type = GetDataType(J, I);
        if (type == dtCost || (type == dtNat && CanNatSum())) {
            for (TCustomerItem *row : rows) {
                Currency v;
                row->GetData(v, I, J);
                AData += v;
            }
        } else if (type == dtPrice || type == dtCostOne) {
            // A price is the cost two kinds below divided by the quantity one kind below, so 202
            // comes from 200 and 201. A cost of 50 over a quantity of 4 gives 12.5, and a zero
            // quantity leaves the price at zero.
            const Currency a = KindValue(I, J - 2);
            const Currency b = KindValue(I, J - 1);
            if (!b.IsZero())
                AData = RoundRaw(static_cast<long double>(a.Raw()) / 10000 / b.Raw() * 1e8L);
        }
    }
}

TTypeEcoData TPartnerItem::GetDataType(int J, int)
{
    if ((J >= 0 && J <= 31) || J == 73 || J == 78 || J == 83 || J == 84 || J == 88 || J == 89 ||
        (J >= 150 && J <= 182) || J == 200 || J == 204)
        return dtCost;
    if (J == 201 || J == 205)
        return dtNat;
    if (J == 202 || J == 206)
        return dtPrice;
    if ((J >= 32 && J <= 36) || J == 38 || J == 39)
        return dtPercent;
    if ((J >= 65 && J <= 68) || J == 70 || J == 71)
        return dtIndex;
    return dtNone;
}

quint16 TPartnerItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 2) {
        Dst.Ref<QString>("TPartnerItem.GetInfo(2)") = GetName();
        return Code;
    }
    return TBasePartnerItem::GetInfo(Dst, Code, I, J);
}

// The entry point for changes to the partner's figures. It converts the value to its stored form,
// writes the row and then starts the recalculation, which calls back into this method for
// dependent rows. Loading stops after the write, because the stream brings the dependent values
// itself.
void TPartnerItem::SetData(Currency AData, int I, int J)
{
    const bool known = (J >= 0 && J <= 36) || J == 38 || J == 39 || (J >= 65 && J <= 68);
    if (!known || I < 0 || I > GetRange())
        return;
    // A short-term repayment percentage means nothing to a partner without a
    // short-term balance; stored as it stands it would land on its repayment row.
    if (J == 38 && !IsCustomer())
        return;
    const bool loading = GetLoading();
    // 1. An unchanged value changes nothing.
    const Currency old = KindValue(I, J);
    // A partner in use goes on even with an equal value, so that the values depending on it are
    // computed afresh.
    if ((!GetInUse() || loading) && old == AData)
        return;
    // 2. Amounts become shares, percentages raw shares; the row of a kind above 32 is the kind modulo 32.
    Currency value = AData;
    int row = J;
    if (J >= 1 && J <= 4) {
        // An amount can be kept only as a share of the turnover, so without a turnover it is
        // dropped. With a turnover of 200, an amount of 50 is stored as a quarter of kFullShare.
        const Currency s = Row(I, 0);
        if (s.IsZero())
            return;
        value = RoundRaw(static_cast<long double>(AData.Raw()) * kFullShare / s.Raw());
    } else if (J >= 33 && J <= 36) {
        value = Currency::FromRaw(AData.Raw() * 1000);
        row = J - 32;
    } else if (J >= 65 && J <= 68) {
        row = J - 64;
    } else if (J > 32) {
        row = J % 32;
    }
    // 3. Does the adjusted VAT follow a new computed VAT?
    bool follow = false;
    // Computed VAT in row r has its adjusted twin in row r - 16. They are compared before the
    // write, while the old computed value is still there: if both held 20, the twin follows to the
    // new value, but one adjusted to 18 by hand stays. Without a right to adjust, it always
    // follows.
    if (row >= 25 && row <= 31)
        follow = value.IsZero() || !CanAdjustNDS() || Row(I, row) == Row(I, row - 16);
    // 4. Repayments take their own path.
    if (J == 38 || J == 39 || IsRepaymentRow(J)) {
        // Kinds 38 and 39 are the percentages of repayment rows 6 and 7, so they are tested as
        // those rows.
        if (IsRepaymentRow(J == 38 ? 6 : J == 39 ? 7 : J)) {
            RepaymentPath(I, J, AData);
            return;
        }
    }
    TBasePartnerItem::SetData(value, I, row);
    if (loading)
        return;
    // 5. What follows from the stored value.
    Consequences(I, row, follow);
}

// Recomputes what depends on row R of period I. In general the parts and payments in rows 1 to 7
// have their adjusted VAT 8 rows further on, their excise 16 and their computed VAT 24. A new
// branch must not write back to a row that led to it, or the calls could go round in circles.
void TPartnerItem::Consequences(int I, int R, bool Follow)
{
    const int range = GetRange();
    if (R >= 25 && R <= 31) {
        if (Follow)
            SetData(Row(I, R), I, R - 16);
        return;
    }
    if (R >= 9 && R <= 12) {
        // Row 8 is the sum of the four adjusted parts only; the VAT of payments, rows 13 to 15,
        // stays out of it.
        TBasePartnerItem::SetData(Sum({Row(I, 9), Row(I, 10), Row(I, 11), Row(I, 12)}), I, 8);
        // Rows 11 and 12 are the VAT deferred short-term and long-term. A change raises or lowers
        // what is owed from then on, so the repaid VAT of all later periods is recomputed; -1 asks
        // for each period's own stored percentage.
        if (R == 12 || (R == 11 && IsCustomer()))
            for (int p = I + 1; p <= range; ++p)
                RecalcRepaymentNDS(p, R == 12 ? 7 : 6, -1);
        return;
    }
    if (R >= 17 && R <= 23) {
        const int e = R - 16;
        // When VAT can be adjusted, the VAT of a repayment is a percentage of the VAT still owed,
        // not the rate times the amount, as the debt may come from rows with different rates.
        if (IsRepaymentRow(e) && CanAdjustNDS()) {
            const double percent = RowD(I, e + 30);
            const Currency vat = I > 1 ? PartnerTimes(GetNDSDebtValue(I - 1, e), percent / 100) : Currency();
            SetData(vat, I, R + 8);
            if (vat.IsZero() || percent == 100)
                SetData(vat, I, R - 8);
        } else {
            SetData(VatOf(I, KindValue(I, e) + Row(I, R)), I, R + 8);
        }
        // Each later period's repaid excise follows, when the excise goes by
        // percentages (asked once here: it walks the partner's rows).
        if ((R == 20 || (R == 19 && IsCustomer())) && IsCalcExciseByPrc())
            for (int p = I + 1; p <= range; ++p)
                RecalcRepaymentExcise(p, R == 20 ? 7 : 6, -1);
        return;
    }
    if (R == 24) {
        const bool excise = GetHasExcise();
        for (int k = 1; k <= 4; ++k)
            SetData(VatOf(I, AmountOfPart(I, k) + (excise ? Row(I, 16 + k) : Currency())), I, 24 + k);
        return;
    }
    if (R == 16) {
        RecalcExciseParts(I);
        return;
    }
    if (R >= 5 && R <= 7) {
        if (!IsRepaymentRow(R))
            SetData(VatOf(I, Row(I, R) + Row(I, R + 16)), I, R + 24);
        return;
    }
    if (R >= 1 && R <= 4) {
        // Take a turnover of 200, a total excise of 20, a share of one quarter and a rate of 0.2.
        // The excise part becomes 5, the base 50 + 5 = 55 and the VAT 11. The excise is stored
        // through the base method, because the VAT line below already covers its effect.
        Currency excise = Row(I, R + 16);
        if (IsCalcExciseByPrc()) {
            excise = PartOf(Row(I, 16), Row(I, R));
            TBasePartnerItem::SetData(excise, I, R + 16);
        }
        SetData(VatOf(I, AmountOfPart(I, R) + excise), I, R + 24);
    }
}

// Spreads the total excise of row 16 over the four parts. A zero total clears them in either mode,
// while a nonzero total leaves parts entered by hand untouched.
void TPartnerItem::RecalcExciseParts(int I)
{
    const Currency turnover = Row(I, 16);
    const bool byShares = IsCalcExciseByPrc();
    for (int k = 1; k <= 4; ++k) {
        if (turnover.IsZero())
            SetData(Currency(), I, 16 + k);
        else if (byShares)
            SetData(PartOf(turnover, Row(I, k)), I, 16 + k);
    }
}

// Keeps a repayment and its percentage of the previous period's balance in agreement, whichever
// was given. Against a balance of 400, an amount of 100 stores 25 percent, and 25 percent stores
// 100. Period 1 has no earlier balance, so nothing can be repaid in it.
void TPartnerItem::RepaymentPath(int I, int J, Currency AData)
{
    if (I < 2 || I > GetRange())
        return;
    const int r = (J == 6 || J == 38) ? 6 : 7;
    const bool loading = GetLoading();
    double percent = 0;
    if (J == 6 || J == 7) {
        if (Row(I, r) == AData)
            return;
        TBasePartnerItem::SetData(AData, I, r);
        if (loading)
            return;
        const Currency b = BalanceOf(I - 1, r);
        // A zero balance would mean a division by zero, and a negative one a percentage without
        // sense, so these cases are fixed at 0 and 100.
        if (b.IsZero() || AData.IsZero())
            percent = 0;
        else if (b < Currency())
            percent = 100;
        else
            percent = double(static_cast<long double>(AData.Raw()) / b.Raw() * 100);
        PutRowD(I, r + 30, percent);
    } else {
        if (RoundRaw(static_cast<long double>(RowD(I, r + 30)) * 10000) == AData)
            return;
        percent = AData.ToDouble();
        PutRowD(I, r + 30, percent);
        if (loading)
            return;
        const Currency b = BalanceOf(I - 1, r);
        TBasePartnerItem::SetData(percent == 0 ? Currency() : PartnerTimes(b, percent / 100), I, r);
    }
    RepaymentConsequences(I, r, percent);
    RecalcDebts(r, I, I);
    SetModified(true);
}

void TPartnerItem::RepaymentConsequences(int I, int R, double Percent)
{
    // Excise goes first, because the VAT of a repayment is charged on the amount including the
    // repaid excise.
    RecalcRepaymentExcise(I, R, Percent);
    RecalcRepaymentNDS(I, R, Percent);
}

// The repaid excise is a percentage of the excise owed at the end of the previous period. A
// negative Percent means the one stored for period I.
void TPartnerItem::RecalcRepaymentExcise(int I, int R, double Percent)
{
    if (!IsCalcExciseByPrc() || I <= 1)
        return;
    const double p = Percent < 0 ? RowD(I, R + 30) : Percent;
    SetData(PartnerTimes(GetExciseDebtValue(I - 1, R + 16), p / 100), I, R + 16);
}

void TPartnerItem::RecalcRepaymentNDS(int I, int R, double Percent)
{
    const double p = Percent < 0 ? RowD(I, R + 30) : Percent;
    if (CanAdjustNDS()) {
        const Currency vat = I > 1 ? PartnerTimes(GetNDSDebtValue(I - 1, R), p / 100) : Currency();
        SetData(vat, I, R + 24);
        // The adjusted VAT is replaced only if it is empty or the whole balance is repaid; other
        // values entered by hand are kept.
        if (Row(I, R + 8).IsZero() || p == 100)
            SetData(vat, I, R + 8);
    } else {
        SetData(VatOf(I, Row(I, R) + Row(I, R + 16)), I, R + 24);
    }
}

// Rebuilds the balances from From to To. Each is the previous balance less the repayment plus the
// newly deferred part: 400 - 100 + 50 = 350. Row 6 goes with share 3 and row 7 with share 4;
// another RowNo, such as -1, handles all the balances the partner's group has.
void TPartnerItem::RecalcDebts(int RowNo, int From, int To)
{
    if (From <= 0)
        From = 1;
    // A partner not in use is always computed to its last period, whatever To says.
    if (!GetInUse())
        To = GetRange();
    if (RowNo == 6 || RowNo == 7) {
        Currency balance = From == 1 ? Currency() : BalanceOf(From - 1, RowNo);
        for (int p = From; p <= To; ++p) {
            balance = balance - Row(p, RowNo) + AmountOfPart(p, RowNo - 3);
            if (RowNo == 6)
                SetShortDebtValue(p, balance);
            else
                SetLongDebtValue(p, balance);
        }
        return;
    }
    if (IsCustomer()) {
        RecalcDebts(6, From, To);
        RecalcDebts(7, From, To);
    } else if (FGroupNo == 18000 || FGroupNo == 24000) {
        RecalcDebts(7, From, To);
    }
}

void TPartnerItem::SetDebtValue(int I, int BalanceRow, Currency Value)
{
    if (I < 0 || I > GetRange())
        return;
    if (Row(I, BalanceRow) != Value)
        PutRow(I, BalanceRow, Value);
    if (I >= GetRange())
        return;
    // Inside an update the later periods wait for its end, to be brought into line once.
    if (GetUpdating() && !GetLoading()) {
        // Only the earliest changed period is remembered, since Changed recomputes everything from
        // there to the end.
        if (FPendingFrom == 0 || I < FPendingFrom)
            FPendingFrom = I;
        return;
    }
    BringInLine(I + 1, BalanceRow, Value);
}

// Adapts the repayment of period J to a new balance before it. In percentage mode the percentage
// stands and the amount moves; a changed amount in a repayment row then goes through RepaymentPath
// and alters the balance of J in turn.
void TPartnerItem::BringInLine(int J, int BalanceRow, Currency Value)
{
    const int repayment = BalanceRow == kShortBalanceRow ? 6 : 7;
    if (FIsByPercentCalc && !GetLoading()) {
        const double percent = RowD(J, repayment + 30);
        SetData(Value.IsZero() ? Currency() : PartnerTimes(Value, percent / 100), J, repayment);
        return;
    }
    // Otherwise the amount stands and the percentage moves: a repayment of 100 is 25 percent of
    // 400, but 20 percent once the balance is 500. Excise and VAT then follow the new percentage.
    const Currency r = Row(J, repayment);
    double percent = 0;
    if (Value.IsZero())
        percent = 0;
    else if (Value < Currency() && r > Currency())
        percent = 100;
    else
        percent = double(static_cast<long double>(r.Raw()) / Value.Raw() * 100);
    PutRowD(J, repayment + 30, percent);
    RepaymentConsequences(J, repayment, percent);
}

// Runs the postponed recalculation when an update ends. The pending period is cleared first, and
// FFlushing keeps updates opened by the recalculation from starting another one inside it.
void TPartnerItem::Changed(bool Enter)
{
    TBasePartnerItem::Changed(Enter);
    if (Enter || FPendingFrom == 0 || FFlushing)
        return;
    const int from = FPendingFrom;
    FPendingFrom = 0;
    FFlushing = true;
    try {
        RecalcDebts(-1, from, GetRange());
    } catch (...) {
        FFlushing = false;
        throw;
    }
    FFlushing = false;
}

// Finds the running sums for a pair of rows, claiming the first free slot for a new pair. It
// returns null once all slots belong to other pairs, and OwedAfter then adds up from period 1
// without keeping anything.
TPartnerItem::TOwedRun *TPartnerItem::OwedRunOf(int DeferredRow, int RepaidRow)
{
    for (TOwedRun &run : FOwedRuns) {
        if (run.Deferred < 0) {
            run.Deferred = DeferredRow;
            run.Repaid = RepaidRow;
        }
        if (run.Deferred == DeferredRow && run.Repaid == RepaidRow)
            return &run;
    }
    return nullptr;
}

// Gives what is still owed after period I: all that was deferred up to then less all that was
// repaid. Sums[p - 1] holds the result for period p, so repeated questions do not add up from the
// start. With 30 deferred in period 1, then 20 deferred and 10 repaid in period 2, the sums are 30
// and 40.
Currency TPartnerItem::OwedAfter(int I, int DeferredRow, int RepaidRow)
{
    const int last = qMin(I, GetRange());
    if (last < 1)
        return Currency();
    // The sums of the periods written since they were formed are dropped.
    if (FFollowedVersion != MatrixVersion()) {
        for (TOwedRun &run : FOwedRuns)
            run.Sums.clear();
        FFollowedVersion = MatrixVersion();
        FWrittenFrom = INT_MAX;
    } else if (FWrittenFrom != INT_MAX) {
        // (A write in period 0 drops them all, as simplest.)
        const size_t kept = size_t(qMax(FWrittenFrom, 1) - 1);
        // Sums before the earliest written period still hold: after a write in period 3, those of
        // periods 1 and 2 are kept.
        for (TOwedRun &run : FOwedRuns)
            if (run.Sums.size() > kept)
                run.Sums.resize(kept);
        FWrittenFrom = INT_MAX;
    }
    TOwedRun *run = OwedRunOf(DeferredRow, RepaidRow);
    std::vector<Currency> *sums = run ? &run->Sums : nullptr;
    Currency sum = sums && !sums->empty() ? sums->back() : Currency();
    const int first = sums ? int(sums->size()) + 1 : 1;
    if (sums && first > last)
        return (*sums)[size_t(last) - 1];
    for (int p = first; p <= last; ++p) {
        sum += Row(p, DeferredRow);
        // Nothing is owed before the first period, so nothing is repaid in it.
        if (p >= 2)
            sum -= Row(p, RepaidRow);
        if (sums)
            sums->push_back(sum);
    }
    return sum;
}

// Works on the adjusted VAT, rows 11 and 12 less 14 and 15, so a correction by hand changes the
// debt. Import and export owe no VAT.
Currency TPartnerItem::GetNDSDebtValue(int I, int Kind)
{
    if (I <= 0 || IsForImport() || IsForExport())
        return Currency();
    return Kind == 6 ? OwedAfter(I, 11, 14) : OwedAfter(I, 12, 15);
}

// Kind is the repaid row: 22 is set against the deferred excise in row 19, 23 against row 20.
Currency TPartnerItem::GetExciseDebtValue(int I, int Kind)
{
    if (I <= 0 || IsForImport() || IsForExport() || FGroupNo == 24000)
        return Currency();
    return OwedAfter(I, Kind == 22 ? 19 : 20, Kind);
}

// Stores the rate and recomputes the VAT of all parts and payments with it. A partner in use is
// recomputed even when the rate is unchanged.
void TPartnerItem::SetNDSRate(int I, double Rate)
{
    if (I < 0 || I > GetRange())
        return;
    const bool inUse = GetInUse();
    if (RowD(I, kRateRow) == Rate && !inUse)
        return;
    PutRowD(I, kRateRow, Rate);
    const bool canAdjust = CanAdjustNDS();
    if (Rate != 0) {
        const bool excise = GetHasExcise();
        for (int k = 1; k <= 7; ++k) {
            // The VAT of such a repayment depends on the debt and not on the rate, so it is
            // recomputed from the debt, and only for a partner in use.
            if (IsRepaymentRow(k) && canAdjust) {
                if (inUse && I > 1)
                    SetData(PartnerTimes(GetNDSDebtValue(I - 1, k), RowD(I, k + 30) / 100), I, k + 24);
                continue;
            }
            const Currency amount = KindValue(I, k);
            const Currency base = amount + (!amount.IsZero() && excise ? Row(I, k + 16) : Currency());
            SetData(PartnerTimes(base, Rate), I, k + 24);
        }
        return;
    }
    // Without a rate there is no VAT, so computed and adjusted rows are both cleared. Adjustable
    // repayments keep theirs, since VAT from earlier periods may still be owed.
    for (int k = 0; k <= 7; ++k) {
        if (IsRepaymentRow(k) && canAdjust)
            continue;
        SetData(Currency(), I, k + 24);
        SetData(Currency(), I, k + 8);
    }
}

// Rebuilds the partner's figures from its customer rows, period by period, then the balances that
// result. Periods must go upward, because a period without a rate of its own takes the one before
// it.
void TPartnerItem::Evaluate(int FromIndex, int ToIndex)
{
    const bool canAdjust = CanAdjustNDS();
    FCanAdjust = canAdjust;
    FCanAdjustKnown = true;
    FHasExcise = TBasePartnerItem::GetHasExcise();
    FExciseKnown = true;
    // The kept answers hold only during this call. The guard drops them on an exception as well,
    // so later calls never work with outdated ones.
    const auto forget = qScopeGuard([this] {
        FCanAdjustKnown = false;
        FExciseKnown = false;
    });
    const auto rows = CountedRows();
    const bool traded = IsForImport() || IsForExport();
    const int from = qMax(FromIndex, 0);
    const int to = qMin(ToIndex, GetRange());
    // A row's rate and whether it has excise are asked in the first period
    // and kept for the others: neither changes while the partner evaluates.
    std::vector<qint64> rates(rows.size());
    std::vector<char> excised(rows.size());
    for (int p = from; p <= to; ++p) {
        Currency g, f, e, b;
        qint64 c = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            TCustomerItem *row = rows[i];
            Currency v;
            row->GetData(v, p, 70);
            g += v;
            row->GetData(v, p, 71);
            f += v;
            row->GetData(v, p, 72);
            e += v;
            if (p == from) {
                rates[i] = row->GetNDSRate().Raw();
                excised[i] = row->GetHasExcise();
            }
            c += rates[i];
            if (excised[i] && (IsCustomer() || FGroupNo == 18000)) {
                row->GetData(v, p, IsCustomer() ? 18 : 20);
                b += v;
            }
        }
        double rate = 0;
        if (!traded) {
            // The rate is the VAT total over its base: 20 on 100 gives 0.2. With a zero base, an
            // adjustable partner or one without rows keeps the previous period's rate. Others take
            // the average of their rows: two raw rates of 2000 average 2000, again 0.2.
            if (!e.IsZero())
                rate = double(static_cast<long double>(f.Raw()) / e.Raw());
            else if (canAdjust || rows.empty())
                rate = p > 1 ? RowD(p - 1, kRateRow) : 0.0;
            else
                rate = NDSRateToFraction(static_cast<long double>(c) / rows.size());
        }
        // The rate comes before the totals, and the turnover before kind 24, because writing kind
        // 24 computes the VAT of the four parts from both.
        SetNDSRate(p, rate);
        SetData(g, p, 0);
        SetData(e, p, 32);
        SetData(f, p, 24);
        SetData(b, p, 16);
        if (GetHasExcise() && !IsCalcExciseByPrc()) {
            // With excise entered by hand, a turnover settled wholly in share 1 takes the whole
            // excise there too. The check after it keeps that part from exceeding the total.
            if (b > Currency() && Row(p, 1).Raw() == kFullShare) {
                SetData(b, p, 17);
                for (int k = 18; k <= 20; ++k)
                    SetData(Currency(), p, k);
            }
            if (b < Row(p, 17))
                SetData(b, p, 17);
        }
    }
    if (FromIndex != GetRange())
        RecalcDebts(-1, FromIndex, ToIndex);
    CheckPeriods(from, to);
    // This must stay last, since the recalculation above can raise the flag itself, as
    // RepaymentPath does.
    SetModified(false);
}

void TPartnerItem::AskData(void *P)
{
    auto *record = CreateStructAs<TPartnerDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TPartnerItem.AskData");
    const int i = RecordPeriod(*record, "TPartnerItem.AskData");
    AskRecordValues(*record, i);
    record->Excise = Row(i, 16);
    for (int k = 0; k < 7; ++k)
        record->Excises[k] = Row(i, 17 + k);
    // The percentages are handed over only in percentage mode, and period 1 has none.
    if (i > 1 && GetIsByPercentCalc()) {
        record->LongPercent = RowD(i, 37);
        record->ShortPercent = RowD(i, 36);
    }
}

// Takes over the record of one period; shares come in raw, as AskData gives them, and so need no
// turnover.
void TPartnerItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TPartnerDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TPartnerItem.AssignData");
    const int i = RecordPeriod(*record, "TPartnerItem.AssignData");
    auto percent = [](double v) { return RoundRaw(static_cast<long double>(v) * 10000); };
    // The percentages go in before the payments, so the amounts have the last word: a repayment
    // that differs from the one just derived replaces it, and its percentage is computed again.
    if (!GetLoading() && i > 1) {
        SetData(percent(record->LongPercent), i, 39);
        if (IsCustomer())
            SetData(percent(record->ShortPercent), i, 38);
    }
    SetData(record->S, i, 0);
    for (int k = 0; k < 4; ++k)
        SetData(record->Shares[k], i, 65 + k);
    for (int k = 0; k < 3; ++k)
        SetData(record->Payments[k], i, 5 + k);
    for (int k = 0; k < 8; ++k)
        SetData(record->NDS[k], i, 8 + k);
    for (int k = 0; k < 7; ++k)
        SetData(record->Excises[k], i, 17 + k);
    if (i < GetRange())
        RecalcDebts(-1, i, i);
}

// Copies the period with the given date into Dest. On a change of currency only the amounts are
// converted; shares and percentages are ratios and stay the same.
void TPartnerItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TPartnerItem.ImproveData");
    TPartnerDataStruct record;
    KvorInitPartnerDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The exchange rate is rounded to four decimals before use, so 1.234567 converts as
        // 1.2346.
        const double rate =
            std::round(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate) * 10000.0) / 10000.0;
        record.S = PartnerTimes(record.S, rate);
        for (Currency &v : record.Payments)
            v = PartnerTimes(v, rate);
        for (Currency &v : record.NDS)
            v = PartnerTimes(v, rate);
        for (Currency &v : record.Excises)
            v = PartnerTimes(v, rate);
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TPartnerItem::LoadHeadFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    // For older formats, rows 16 to 23 move to 24 to 31 and are then cleared, in every column
    // including period 0. PutRow is used so that the move does not set off any recalculation.
    RunInUpdate([&] {
        TBasePartnerItem::LoadHeadFromStream(Stream);
        if (version >= 27)
            return;
        // The excise rows were put before the computed VAT rows in format 27.
        for (int p = 0; p < MatrixColumns(); ++p)
            for (int r = 16; r <= 23; ++r) {
                PutRow(p, r + 8, Row(p, r));
                PutRow(p, r, Currency());
            }
    });
}

KVOR_DEFINE_OBJECT_CLASS(TBasePartnerItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TPartnerItem, TBasePartnerItem)
