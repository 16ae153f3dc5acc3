/*
 * Holds the partner rows of a variant and keeps them tied to the partner records, the summary rows
 * and the forecast lines of the balance data. Loading fills the record list and the rows
 * separately. Parse then joins them by partner identity and group number, names the forecast lines
 * and converts old files. Evaluation relies on those links: the summaries are computed first, then
 * copied to the forecast lines, used to split revenue and checked for over-repaid receivables. The
 * record list owns the records, while a record only points at its main row, so rows and records
 * must be removed in a fixed order.
 */
#include "partners/PartnersFamilies.h"

#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CustomerItems.h"
#include "economics/OneDataItems.h"
#include "partners/MainPartnerItems.h"
#include "partners/PartnerItems.h"
#include "partners/SumPartnerItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The order matches StatusIndex, so a status and its catch-all ident share a position: psSupplier
// has index 1 and ident 12.
constexpr TPartnerStatus kStatuses[] = {psCustomer, psSupplier, psInvestor, psService, psDebts};
// The catch-all partner's row of each status.
constexpr qint16 kCatchAllIdents[] = {11, 12, 13, 14, 15};

using TTableRow = std::array<qint16, 3>; // Ident, Idx1, Idx2
using TTableRows = std::array<TTableRow, 10>;

// customers: production, trade, service; suppliers: production and service, trade; investors.
constexpr TTableRows kTables[6] = {
    {{{1000, 32, 0}, {1100, 33, 1}, {1200, 34, 2}, {1300, -1, -1}, {1310, 35, 3}, {1320, 36, 4}, {2000, -1, 5},
      {3000, -1, -1}, {3100, 38, 6}, {3200, 39, 7}}},
    {{{1050, 32, 0}, {1150, 33, 1}, {1250, 34, 2}, {1350, -1, -1}, {1360, 35, 3}, {1370, 36, 4}, {2050, -1, 5},
      {3050, -1, -1}, {3400, 38, 6}, {3500, 39, 7}}},
    {{{1060, 32, 0}, {1160, 33, 1}, {1260, 34, 2}, {1400, -1, -1}, {1410, 35, 3}, {1420, 36, 4}, {2060, -1, 5},
      {3060, -1, -1}, {3160, 38, 6}, {3260, 39, 7}}},
    {{{4000, 32, 0}, {4100, 33, 1}, {4200, -1, -1}, {4210, 34, 2}, {4220, 35, 3}, {4300, 36, 4}, {5000, -1, -1},
      {5100, -1, 5}, {5200, -1, 6}, {6000, 39, 7}}},
    {{{4050, 32, 0}, {4150, 33, 1}, {4250, -1, -1}, {4260, 34, 2}, {4270, 35, 3}, {4350, 36, 4}, {5050, -1, -1},
      {5400, -1, 5}, {5500, -1, 6}, {6050, 39, 7}}},
    {{{7000, 32, 0}, {7100, 33, 1}, {7200, -1, -1}, {7210, 34, 2}, {7220, 35, 3}, {7300, 36, 4}, {8000, -1, -1},
      {8100, -1, 5}, {8200, -1, 6}, {9000, 39, 7}}},
};

void RegisterReceivableMessages()
{
    // The static initialiser registers the messages once, on the first call, although
    // CheckReceivables calls this at every evaluation.
    static const bool registered = RegisterStringResources({
        {11191, u"Погашение долгосрочной дебиторской задолженности покупателями и заказчиками в %s превышает величину этой задолженности на %.3n %s (см. \"Условия оплаты\")."_s},
        {11211, u"Погашение краткосрочной дебиторской задолженности покупателями и заказчиками в %s превышает величину этой задолженности на %.3n %s (см. \"Условия оплаты\")."_s},
    });
    (void)registered;
}

int StatusIndex(TPartnerStatus Status)
{
    // Statuses count from 1 and the arrays from 0. A value outside the range is clamped to the
    // nearest end instead of indexing past the array: 0 gives 0 and 9 gives 4.
    return std::clamp(int(Status) - 1, 0, 4);
}

char PercentOptionOf(int GroupNo)
{
    // The letter is a member of the project's set of additional options. A group with no such
    // option gives 0, which callers must test before they use the letter.
    switch (GroupNo) {
    case 12000: return 'D';
    case 18000: return 'K';
    case 24000: return 'I';
    default: return 0;
    }
}

[[noreturn]] void RaiseDamaged(const QString &What)
{
    throw EDataObjError(u"Раздел \"Контрагенты\" варианта поврежден: %1"_s.arg(What));
}

} // namespace

TPrognosTable PrognosTableOf(int Which, TCalcType Activity)
{
    // Agriculture shares the tables of production. Which is 0 for customers and 1 for suppliers;
    // another value leaves index at 5, the investors' table, which does not depend on the
    // activity. For example, Which 1 with etTRADE takes table 4, whose first line is 4050.
    const bool production = Activity == etPRODUCTION || Activity == etAGRO;
    int index = 5;
    if (Which == 0)
        index = production ? 0 : Activity == etTRADE ? 1 : 2;
    else if (Which == 1)
        index = Activity == etTRADE ? 4 : 3;
    TPrognosTable table;
    // Only the numbers are filled in here. Names and levels come later from the balance data, in
    // NameForecastLines, and an empty name marks a table that is not linked yet.
    for (size_t k = 0; k < table.size(); ++k) {
        table[k].Ident = kTables[index][k][0];
        table[k].Idx1 = kTables[index][k][1];
        table[k].Idx2 = kTables[index][k][2];
    }
    return table;
}

// ---- creation and destruction ----------------------------------------------------------------

TPartnersFamily::TPartnersFamily(TKvorHostObject *AOwner)
    : TTreeFamily(AOwner), FPartnersList(std::make_unique<TPartnersList>())
{
    FIdentNo = 80;
    FPriority = kPartnersFamilyPriority;
    SetOnCompareFunc(CompareItemOrders);
    const bool service = GetEntType() == etSERVICE;
    // Names and tables are prepared before any row is made, because CreateItemsForNewProject below
    // reads PartnerNames.
    for (TPartnerStatus status : kStatuses)
        FPartnerNames[size_t(StatusIndex(status))] = CatchAllPartnerName(status, service);
    for (int which = 0; which < 3; ++which)
        FTables[size_t(which)] = PrognosTableOf(which, GetEntType());
    // While a file of version 1 to 8 is being read, the standard rows and the catch-all record are
    // made at once. Otherwise Parse makes them, and only when the family is still empty.
    const qint32 version = ReadingFormatVersion();
    if (version >= 1 && version <= 8)
        CreateItemsForNewProject();
}

TPartnersFamily::~TPartnersFamily()
{
    // The gain rows and the total row were taken out of the family's list and are owned here, so
    // they are released here.
    for (auto &row : FGains)
        row.reset();
    FTotalPartner.reset();
    // Main rows were initialised with records of the partner list, so they are deleted while those
    // records still exist. Going backwards keeps the remaining indexes valid, and the inner test
    // covers a deletion that shortens the list by more than one.
    for (int k = GetCount() - 1; k >= 0; --k)
        if (k < GetCount())
            delete dynamic_cast<TMainPartnerItem *>(GetItems(k));
    // The partner rows go with the family; they find no list any more.
    FPartnersList.reset();
}

const QString &TPartnersFamily::PartnerNames(TPartnerStatus Status) const
{
    return FPartnerNames[size_t(StatusIndex(Status))];
}

void TPartnersFamily::FreeMainRow(TPartnerDef *Def)
{
    // Does nothing for a null record or one without a main row. The pointer is cleared before the
    // row is deleted, so the record never points at a row that is being destroyed.
    if (!Def || !Def->MainItem)
        return;
    TKvorItem *row = Def->MainItem;
    Def->MainItem = nullptr;
    delete row;
}

TSumPartnerItem *TPartnersFamily::NewSumRow(TPartnerStatus Status, const QString &Name)
{
    // Group and ident both follow from the status, and the partner identity is the summary mark.
    // LinkRows later finds the row by the same group and ident.
    auto *row = new TSumPartnerItem(this);
    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    record.ItemGroupNo = PartnerGroupOf(Status);
    record.ItemIdentNo = SumPartnerIdentOf(Status);
    record.ItemPartnerIdent = kSummaryPartnerId;
    record.ItemName = Name;
    record.ItemStatus = Status;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

TPartnerItem *TPartnersFamily::NewPartnerRow(qint16 Ident, qint32 PartnerIdent, TPartnerStatus Status,
                                             const QString &Name)
{
    // The ident numbers the row within the variant, while PartnerIdent ties it to its record. One
    // partner can therefore have several rows, one for each status, with different idents.
    auto *row = new TPartnerItem(this);
    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    record.ItemGroupNo = PartnerGroupOf(Status);
    record.ItemIdentNo = Ident;
    record.ItemPartnerIdent = PartnerIdent;
    record.ItemName = Name;
    record.ItemStatus = Status;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

void TPartnersFamily::CreateItemsForNewProject()
{
    RunInUpdate([&] {
        const TCalcType activity = GetEntType();
        // psDebts gets no summary of its own: it has the same group, 28000, and the same summary
        // ident, 4, as psService.
        for (TPartnerStatus status : {psCustomer, psSupplier, psInvestor, psService})
            NewSumRow(status, PartnerSummaryTitle(status, activity));
        TPartnerDef others;
        InitPartnerDef(others);
        others.PartnerId = kCatchAllPartnerId;
        others.Name = u"Прочие контрагенты"_s;
        // The catch-all record carries all five statuses, matching the five rows made below.
        // Without a status flag RefreshPartners would delete the row of that status.
        for (TPartnerStatus status : kStatuses)
            others.Flags.Include(status);
        // The record has to be in the list by the time rows are linked, since LinkRows treats a
        // partner row without a record as damage.
        AddToPartnersList(others);
        for (TPartnerStatus status : kStatuses)
            NewPartnerRow(kCatchAllIdents[StatusIndex(status)], kCatchAllPartnerId, status, PartnerNames(status));
    });
}

TMainPartnerItem *TPartnersFamily::AddToPartnersList(const TPartnerDef &Def)
{
    // The copy drops the main row of the source, otherwise two records would point at one row.
    // AddCopy returns the sorted position, which is used at once because a later insertion may
    // shift it.
    TPartnerDef copy = Def;
    copy.MainItem = nullptr;
    TPartnerDef *def = FPartnersList->GetItem(FPartnersList->AddCopy(copy));
    auto *main = new TMainPartnerItem(this);
    main->Init(def);
    // Before Parse has run there is no total row yet; LinkRows then attaches the main rows to it.
    // Afterwards a new main row is attached here and the total is initialised again to take it in.
    if (FTotalPartner) {
        main->SetParent(FTotalPartner.get());
        FTotalPartner->Init(nullptr);
    }
    return main;
}

void TPartnersFamily::CreateParam(void *P)
{
    auto *r = CreateStructAs<TPartnerCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TPartnersFamily.CreateParam");
    // Summary rows and values that are no status have no partner behind them, so they add no
    // record.
    if (r->ItemPartnerIdent == kSummaryPartnerId || !IsPartnerStatus(r->ItemStatus))
        return;
    // Keeps one record per identity. If partner 7 is known as a customer and arrives as a
    // supplier, its record only gains the supplier flag; its name and codes stay as they were.
    if (TPartnerDef *known = FPartnersList->FindByIdent(r->ItemPartnerIdent)) {
        known->Flags.Include(r->ItemStatus);
        return;
    }
    TPartnerDef def;
    InitPartnerDef(def);
    def.PartnerId = r->ItemPartnerIdent;
    def.Name = r->ItemName;
    def.INN.Set(r->ItemINN.Get());
    def.OKPO.Set(r->ItemOKPO.Get());
    def.Flags.Include(r->ItemStatus);
    def.PersonId = r->ItemPersonId;
    AddToPartnersList(def);
}

// ---- finding rows ---------------------------------------------------------------------------

TKvorItem *TPartnersFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The gain rows are kept outside the family's list, so the inherited search is not used for
    // them. Idents 1 to 3 map to positions 0 to 2, and the result is null until Parse has made the
    // rows.
    if (AGroupNo == 1 && AIdentNo >= 1 && AIdentNo <= 3)
        return FGains[size_t(AIdentNo - 1)].get();
    if (AGroupNo == 0 && AIdentNo == -1)
        return FTotalPartner.get();
    // This method and FindItem call each other without looping: this one passes on only group 0,
    // and FindItem passes back only the other groups.
    if (AGroupNo != 0)
        return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
    return dynamic_cast<TKvorItem *>(FindItem(0, AIdentNo));
}

TKvorObject *TPartnersFamily::FindItem(qint16 AGroupNo, int AIdent)
{
    if (AGroupNo != 0)
        return FindItemWord(AGroupNo, qint16(AIdent));
    // In group 0 the ident is the full 32-bit partner identity, and -2 is accepted as another way
    // to ask for identity 0, the catch-all partner.
    const int ident = AIdent == -2 ? 0 : AIdent;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)); item && item->GetGroupNo() == 0 &&
                                                                   item->GetLIdent() == ident)
            return item;
    return nullptr;
}

TSumPartnerItem *TPartnersFamily::SumOfGroup(int GroupNo) const
{
    // The result is null until LinkRows has filled the summaries. Group 28000 serves both services
    // and debts, so rows of either status go under the service summary.
    switch (GroupNo) {
    case 12000: return FSums[0];
    case 18000: return FSums[1];
    case 24000: return FSums[2];
    case 28000: return FSums[3];
    default: return nullptr;
    }
}

TBasePartnerItem *TPartnersFamily::FindByPartnerIdent(qint32 APartnerIdent, TPartnerStatus AStatus)
{
    if (!IsPartnerStatus(AStatus))
        return nullptr;
    // The summary identity is shared by the summaries, so the row is found by its group and ident
    // instead. For psDebts this gives the same row as for psService.
    if (APartnerIdent == kSummaryPartnerId)
        return dynamic_cast<TBasePartnerItem *>(FindItemWord(PartnerGroupOf(AStatus), SumPartnerIdentOf(AStatus)));
    // The status must be compared as well as the identity, because a partner who both buys and
    // supplies has a row for each.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *row = dynamic_cast<TPartnerItem *>(GetItems(k));
            row && row->PartnerIdent() == APartnerIdent && row->PartnerStatus() == AStatus)
            return row;
    return nullptr;
}

qint16 TPartnersFamily::GetNextUserIdent(qint16)
{
    // Starting at 20 makes 21 the first ident given out, clear of the catch-all rows 11 to 15.
    // Rows of group 0 are not counted, and the numbering runs across the other groups together.
    int largest = 20;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)); item && item->GetGroupNo() != 0)
            largest = std::max(largest, int(item->GetIdentNo()));
    // Idents are 16-bit. At 32767 the next number would not fit, so creation fails instead of
    // wrapping to a negative ident.
    if (largest >= 32767)
        throw EDataObjError(u"Слишком много контрагентов в варианте"_s);
    return qint16(largest + 1);
}

TPartnerItem *TPartnersFamily::CreateNewPartnerItem(qint32 APartnerIdent, TPartnerStatus AStatus)
{
    // The record must exist already, as the row takes its name from it. The check comes before any
    // row is made, so a failure leaves the family unchanged.
    TPartnerDef *def = FPartnersList->FindByIdent(APartnerIdent);
    if (!def)
        throw EDataObjError(u"Контрагент с кодом %1 отсутствует в списке контрагентов варианта"_s.arg(APartnerIdent));
    TPartnerItem *row = nullptr;
    RunInUpdate([&] {
        TSumPartnerItem *sum = SumOfGroup(PartnerGroupOf(AStatus));
        const int before = sum ? sum->GetCount() : 0;
        row = NewPartnerRow(GetNextUserIdent(0), APartnerIdent, AStatus, def->Name);
        if (sum) {
            row->SetParent(sum);
            // The catch-all partner's row stays last.
            const int at = sum->IndexOf(row);
            // A row that landed at the end changes places with the one before it. With three rows
            // present the new one arrives at index 3 and moves to 2, so the former last row is
            // last again.
            if (before > 0 && at == before)
                sum->Move(before, before - 1);
        }
        // The test keeps the row from being added twice if it is already under the main row.
        if (def->MainItem && def->MainItem->IndexOf(row) < 0)
            def->MainItem->Add(row);
        row->Init(nullptr);
        SetDirty(true);
    });
    return row;
}

quint16 TPartnersFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 192: {
        const char letter = PercentOptionOf(I);
        // A group without an option answers false, and the set is not asked about letter 0.
        Dst.Ref<bool>("TPartnersFamily.GetInfo(192)") = letter != 0 && GetAddOptions().Contains(quint8(letter));
        return Code;
    }
    case 655:
        // Hands out a pointer to the family's own list, which stays owned here and lasts no longer
        // than the family.
        Dst.Ref<TPartnersList *>("TPartnersFamily.GetInfo(655)") = FPartnersList.get();
        return Code;
    case 656:
        Dst.Ref<TBasePartnerItem *>("TPartnersFamily.GetInfo(656)") = FindByPartnerIdent(I, TPartnerStatus(J));
        return Code;
    case 657:
        // The customers directory offers no way to link a list: the list stays as it is.
        Dst.Ref<bool>("TPartnersFamily.GetInfo(657)") = false;
        return Code;
    default: return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
}

// ---- linking --------------------------------------------------------------------------------

void TPartnersFamily::Parse()
{
    const qint32 version = ReadingFormatVersion();
    RunInUpdate([&] {
        if (GetCount() == 0)
            CreateItemsForNewProject();
        // The steps depend on each other: rows are sorted and initialised before linking, and
        // LinkRows either fills the summaries or raises, so the titles below can be set without a
        // null test.
        SortItems();
        for (int k = GetCount() - 1; k >= 0; --k)
            DoInitItem(GetItems(k), nullptr);
        LinkRows();
        NameForecastLines();
        const TCalcType activity = GetEntType();
        const bool production = activity == etPRODUCTION || activity == etAGRO;
        for (auto [sum, title] : {std::pair{FSums[0], production ? u"В целом по продукции"_s
                                                         : activity == etTRADE ? u"В целом по реализации товаров"_s
                                                                               : u"В целом по услугам"_s},
                                  std::pair{FSums[1], activity == etTRADE ? u"В целом по приобретению товаров"_s
                                                                          : u"В целом по ресурсам"_s},
                                  std::pair{FSums[2], u"В целом по ОС и НА"_s}})
            sum->SetName(title);
        // Conversion needs the linked tables and the forecast lines, so it comes after both. A
        // version below 1 is left alone, as are services and other activities.
        if ((production || activity == etTRADE) && version >= 1 && version <= 10)
            ConvertOldFiles(version);
        if (activity != etOTHER && !FGains[0])
            for (qint16 ident = 1; ident <= 3; ++ident) {
                auto row = std::make_unique<TStorageItem>(this);
                // The new row is taken out of the family's list at once because FGains owns it;
                // left there it would have two owners. The test on FGains[0] keeps a repeated
                // Parse from making the rows again.
                RemoveItemFromList(row.get());
                TDataItemCreateStruct record;
                record.GroupNo = 1;
                record.IdentNo = ident;
                row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
                FGains[size_t(ident - 1)] = std::move(row);
            }
    });
}

void TPartnersFamily::LinkRows()
{
    for (TPartnerStatus status : {psCustomer, psSupplier, psInvestor, psService}) {
        auto *sum = dynamic_cast<TSumPartnerItem *>(TTreeFamily::FindItemWord(PartnerGroupOf(status),
                                                                              SumPartnerIdentOf(status)));
        // Evaluation and the titles build on these four rows, so a variant without one of them is
        // refused, not patched up.
        if (!sum)
            RaiseDamaged(u"нет итоговой строки \"%1\""_s.arg(PartnerSummaryTitle(status, GetEntType())));
        FSums[size_t(StatusIndex(status))] = sum;
    }
    // The total is made once and kept out of the family's list, as it is owned by its own pointer.
    // It is initialised again at the end, when its children are attached.
    if (!FTotalPartner) {
        FTotalPartner = std::make_unique<TTotalPartnerItem>(this);
        RemoveItemFromList(FTotalPartner.get());
        FTotalPartner->Init(nullptr);
    }
    for (int k = 0; k < GetCount(); ++k) {
        auto *item = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!item)
            continue;
        // Group 0 holds the partners' main rows, which go under the total. The partner rows of the
        // other groups go under both their partner's main row and the summary of their group.
        if (item->GetGroupNo() == 0) {
            item->SetParent(FTotalPartner.get());
            continue;
        }
        auto *row = dynamic_cast<TPartnerItem *>(item);
        if (!row)
            continue;
        TPartnerDef *def = FPartnersList->FindByIdent(row->PartnerIdent());
        if (!def)
            RaiseDamaged(u"контрагент \"%1\" (код %2) отсутствует в списке контрагентов"_s.arg(row->GetName())
                             .arg(row->PartnerIdent()));
        if (def->MainItem && def->MainItem->IndexOf(row) < 0)
            def->MainItem->Add(row);
        if (TSumPartnerItem *sum = SumOfGroup(row->GetGroupNo()))
            row->SetParent(sum);
    }
    FTotalPartner->Init(nullptr);
}

TKvorItem *TPartnersFamily::ForecastLine(qint16 Ident)
{
    // Gives null when the balance data have no such line or the object found is no row; callers
    // treat that as absent or as damage.
    return dynamic_cast<TKvorItem *>(SearchObject(110, 6, Ident));
}

void TPartnersFamily::NameForecastLines()
{
    // Plans whose balance data hold no forecast lines at all (no catalogue) link none;
    // a catalogue that lacks some of them is damaged.
    int found = 0, wanted = 0;
    for (const TPrognosTable &table : FTables)
        for (const TPrognosDef &entry : table) {
            ++wanted;
            found += ForecastLine(entry.Ident) != nullptr;
        }
    // Leaves the names empty, which ExportForecastLines takes as the sign that there is nothing to
    // write to.
    if (found == 0)
        return;
    for (TPrognosTable &table : FTables)
        for (TPrognosDef &entry : table) {
            TKvorItem *line = ForecastLine(entry.Ident);
            if (!line)
                RaiseDamaged(u"нет строки прогноза %1 в данных баланса"_s.arg(entry.Ident));
            // The entry with Idx2 0 is the turnover line that opens each table, such as 1000 or
            // 4000, and its name gets a colon.
            entry.Name = line->GetName() + (entry.Idx2 == 0 ? u":"_s : QString());
            entry.Level = line->GetLevel();
        }
}

void TPartnersFamily::ConvertOldFiles(qint32 Version)
{
    // Files before version 9 kept the partners' terms in the forecast lines.
    if (Version < 9) {
        // These are the catch-all partner's rows: the loop visits groups 12000, 18000 and 24000
        // with idents 11, 12 and 13. The old terms belonged to no single partner, so they are put
        // there.
        const qint16 rows[] = {11, 12, 13};
        for (int which = 0; which < 3; ++which) {
            TKvorItem *row = TTreeFamily::FindItemWord(qint16(12000 + 6000 * which), rows[which]);
            if (!row)
                continue;
            // Starts at 1 to leave out the turnover line.
            for (size_t k = 1; k < FTables[size_t(which)].size(); ++k) {
                const TPrognosDef &entry = FTables[size_t(which)][k];
                TKvorItem *line = entry.Idx2 >= 0 ? ForecastLine(entry.Ident) : nullptr;
                if (!line)
                    continue;
                const int kind = entry.Idx1 > 0 ? entry.Idx1 + 32 : entry.Idx2;
                for (int p = 1; p <= GetRange(); ++p)
                    row->SetData(KindOf(line, p, 0), p, kind);
            }
        }
    }
    // Files up to version 10 kept payments with their VAT.
    auto *tax = dynamic_cast<TKvorObject *>(SearchObject(23, 0, 1));
    // Without the tax row the rate is 0, which leaves the payments whole and gives a VAT of zero.
    const long double rate = tax ? static_cast<long double>(KindOf(tax, 1, 95).Raw()) : 0.0L;
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TPartnerItem *>(GetItems(k));
        if (!row || row->GetGroupNo() > 24000 || row->GetIdentNo() < 11)
            continue;
        for (int p = 1; p <= GetRange(); ++p)
            for (int kind : {5, 6, 7}) {
                const Currency gross = KindOf(row, p, kind);
                if (gross.IsZero())
                    continue;
                // Takes the net part out of a gross sum, with 10000 standing for the whole. At a
                // raw rate of 2000, gross 120 gives 120 * 10000 / 12000 = 100 net and 20 VAT. The
                // VAT is the difference, so both parts add up to the gross exactly. Kind 5 is
                // overwritten by its net part, hence a second run over the same rows would take
                // VAT off twice.
                const Currency net = PartnerUnits::RoundRaw(static_cast<long double>(gross.Raw()) * 10000.0L /
                                                            (rate + 10000.0L));
                row->SetData(net, p, kind);
                row->SetData(gross - net, p, kind + 8);
                row->SetData(gross - net, p, kind + 24);
            }
    }
}

// ---- evaluation -----------------------------------------------------------------------------

void TPartnersFamily::Evaluate(int FromIndex, int ToIndex)
{
    // Periods count from 1. The summaries are evaluated first because the later steps read their
    // values.
    FromIndex = std::max(FromIndex, 1);
    RunInUpdate([&] {
        for (TSumPartnerItem *sum : {FSums[0], FSums[1], FSums[2]})
            if (sum)
                sum->Evaluate(FromIndex, ToIndex);
        ExportForecastLines(FromIndex, ToIndex);
        if (GetEntType() != etOTHER)
            SplitRevenue(FromIndex, ToIndex);
        // Takes no end period: a change in one period alters the debt carried into the later ones,
        // so the check runs to the end of the range.
        CheckReceivables(FromIndex);
        SetModified(false);
    });
}

void TPartnersFamily::ExportForecastLines(int FromIndex, int ToIndex)
{
    if (FTables[0][0].Name.isEmpty())
        return;
    for (int which = 0; which < 3; ++which) {
        TSumPartnerItem *sum = FSums[size_t(which)];
        if (!sum)
            continue;
        for (const TPrognosDef &entry : FTables[size_t(which)]) {
            // Entries with a negative Idx2 are headings without a value of their own.
            if (entry.Idx2 < 0)
                continue;
            TKvorItem *line = ForecastLine(entry.Ident);
            if (!line)
                RaiseDamaged(u"нет строки прогноза %1 в данных баланса"_s.arg(entry.Ident));
            for (int p = FromIndex; p <= std::min(ToIndex, GetRange()); ++p)
                line->SetData(KindOf(sum, p, entry.Idx2), p, 0);
        }
    }
}

void TPartnersFamily::SplitRevenue(int FromIndex, int ToIndex)
{
    if (!FGains[0])
        return;
    TKvorObject *revenue = GetGainItem();
    std::vector<TPartnerItem *> customers = FSums[0] ? FSums[0]->PartnerRows() : std::vector<TPartnerItem *>();
    for (int p = FromIndex; p <= std::min(ToIndex, GetRange()); ++p) {
        Currency r = revenue ? KindOf(revenue, p, 0) : Currency();
        Currency e, z;
        // With no revenue in the period the three parts are written as zero, which also overwrites
        // values left from an earlier evaluation.
        if (!r.IsZero()) {
            for (TPartnerItem *partner : customers) {
                const Currency turnover = KindOf(partner, p, 0);
                // An exporting customer's turnover goes to the export part whole, and its rows are
                // not looked at, so a zero-rated export is not subtracted twice.
                if (partner->IsForExport()) {
                    e += turnover;
                    continue;
                }
                if (turnover.IsZero())
                    continue;
                for (TCustomerItem *row : partner->CountedRows())
                    if (row->GetNDSRate().IsZero())
                        z += KindOf(row, p, 0);
            }
            // The rest is the taxed part. Revenue 100 with export 30 and zero-rated sales 10 gives
            // 60, 30 and 10 in the three gain rows.
            r -= e + z;
        }
        FGains[0]->SetData(r, p, 0);
        FGains[1]->SetData(e, p, 0);
        FGains[2]->SetData(z, p, 0);
    }
}

void TPartnersFamily::CheckReceivables(int FromIndex)
{
    RegisterReceivableMessages();
    // Old messages go first, so one whose cause has been corrected does not remain.
    ClearErrorsIn(0, 0, FromIndex, GetRange());
    TSumPartnerItem *sum = FSums[0];
    if (!sum)
        return;
    // The scale is a divisor below, so zero is replaced by 1.
    const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
    const QString currency = GetScaledCurrencyName().toLower();
    // Each entry pairs a message with the kinds it compares, the amounts and their VAT. Reported
    // limits a message to the first period where it applies, and the outer loop stops once both
    // are out.
    struct TCheck {
        int Code, Deferred, DeferredNDS, Repaid, RepaidNDS;
        bool Reported;
    } checks[] = {{11191, 4, 12, 7, 15, false}, {11211, 3, 11, 6, 14, false}};
    for (int p = FromIndex; p <= GetRange() && !(checks[0].Reported && checks[1].Reported); ++p)
        for (TCheck &check : checks) {
            if (check.Reported)
                continue;
            const Currency q = KindOf(sum, p, check.Repaid) + KindOf(sum, p, check.RepaidNDS);
            if (q.Raw() <= 0)
                continue;
            // Counts what was deferred less what was repaid in the periods before p, from the
            // first period even when FromIndex is later. With 100 deferred in period 1, 40 repaid
            // in 2 and 70 in 3, period 3 finds 60 owed and an excess of 10. In period 1 nothing is
            // owed yet, so a repayment there is all excess.
            Currency owed;
            for (int s = 1; s < p; ++s)
                owed += KindOf(sum, s, check.Deferred) + KindOf(sum, s, check.DeferredNDS) -
                        KindOf(sum, s, check.Repaid) - KindOf(sum, s, check.RepaidNDS);
            const Currency excess = (q - owed) / scale;
            // Differences below ten raw units, taken after scaling, are ignored as too small to
            // report.
            if (excess.Raw() < 10)
                continue;
            QString title;
            GetPeriodTitle(GetTimeType(), true, 1, title, GetDate(p));
            AddErrorDescription(check.Code, p, 0, 0, {title, excess, currency});
            check.Reported = true;
        }
}

// ---- commands --------------------------------------------------------------------------------

void TPartnersFamily::AutoPrognosis(int GroupNo)
{
    if (GroupNo == -1) {
        for (int group : {12000, 18000, 24000})
            AutoPrognosis(group);
        return;
    }
    TSumPartnerItem *sum = SumOfGroup(GroupNo);
    // Group 28000 does have a summary, so it has to be excluded by number.
    if (!sum || GroupNo == 28000)
        return;
    for (TPartnerItem *row : sum->PartnerRows()) {
        row->RunInUpdate([&] {
            for (int p = 1; p <= GetRange(); ++p) {
                for (int kind : {34, 35, 36})
                    row->SetData(Currency(), p, kind);
                // Kind 9 is cleared by this loop and then receives kind 17 below; the other way
                // round the copied value would be lost. Kind 8 is kept.
                for (int kind = 5; kind <= 15; ++kind)
                    if (kind != 8)
                        row->SetData(Currency(), p, kind);
                row->SetData(Currency::FromRaw(PartnerUnits::kFullPercent), p, 33);
                row->SetData(KindOf(row, p, 17), p, 9);
            }
        });
        // The row is evaluated after its update block has closed, when the new values of the whole
        // range are in place.
        row->Evaluate(1, GetRange());
    }
}

void TPartnersFamily::SetPercentPlanning(int GroupNo, bool Value)
{
    const char letter = PercentOptionOf(GroupNo);
    if (!letter)
        return;
    // Without a project the option is not stored, but the rows below still switch.
    if (TKvorObject *project = GetProject()) {
        TSysCharSet option;
        option.Include(quint8(letter));
        project->IncludeAddOption(option, Value);
    }
    for (int k = 0; k < GetCount(); ++k)
        if (auto *row = dynamic_cast<TBasePartnerItem *>(GetItems(k));
            row && row->GetGroupNo() == GroupNo && !row->FlagSet(kFlagTotal) && !row->FlagSet(2))
            row->SetIsByPercentCalc(Value);
    SetDirty(true);
}

void TPartnersFamily::RefreshPartners()
{
    bool changed = false;
    RunInUpdate([&] {
        // Runs backwards because deleting record k shifts the ones after it, which have been
        // handled already.
        for (int k = FPartnersList->Count() - 1; k >= 0; --k) {
            TPartnerDef *def = FPartnersList->GetItem(k);
            if (def->Flags.Contains(pfDeleted)) {
                // Rows go first, then the main row, and the record last, since the search needs
                // its identity and FreeMainRow its pointer. The record must not be touched after
                // Delete, hence the jump to the next one.
                for (TPartnerStatus status : kStatuses)
                    if (TBasePartnerItem *row = FindByPartnerIdent(def->PartnerId, status))
                        delete row;
                FreeMainRow(def);
                FPartnersList->Delete(k);
                changed = true;
                continue;
            }
            if (def->Flags.Contains(pfModified)) {
                // The new name goes to the partner's rows found by identity. The flag is then
                // cleared, so the next refresh does not rename them again.
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *item = dynamic_cast<TKvorItem *>(GetItems(i)); item && item->GetLIdent() == def->PartnerId)
                        item->SetName(def->Name);
                def->Flags.Exclude(pfModified);
                changed = true;
            }
            // The main row is made before the status rows, because CreateNewPartnerItem attaches a
            // new row to it.
            if (!def->MainItem) {
                auto *main = new TMainPartnerItem(this);
                main->Init(def);
                if (FTotalPartner)
                    main->SetParent(FTotalPartner.get());
                changed = true;
            }
            // The status flags decide which rows exist. A partner flagged as customer and supplier
            // that has only a customer row gains a supplier row; clearing the customer flag
            // removes the other.
            for (TPartnerStatus status : kStatuses) {
                TBasePartnerItem *row = FindByPartnerIdent(def->PartnerId, status);
                const bool wanted = def->Flags.Contains(status);
                if (wanted && !row) {
                    CreateNewPartnerItem(def->PartnerId, status);
                    changed = true;
                } else if (!wanted && row) {
                    // The row leaves its main row before it is deleted, so the main row keeps no
                    // pointer to it.
                    if (def->MainItem)
                        def->MainItem->Remove(row);
                    delete row;
                    changed = true;
                }
            }
        }
        if (FTotalPartner)
            FTotalPartner->Init(nullptr);
    });
    // A refresh that found nothing to do leaves the variant unmarked.
    if (changed)
        SetDirty(true);
}

bool TPartnersFamily::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmPartnersRefresh: RefreshPartners(); return true;
    // The low word is read as a signed 16-bit number, so 0xFFFF arrives as -1, the request for the
    // three groups together.
    case VmAutoPrognosis: AutoPrognosis(qint16(M.LParam & 0xFFFF)); return true;
    case VmSetPaymentPercent: SetPercentPlanning(int(M.LParam), M.WParam != 0); return true;
    default: return TTreeFamily::HandleMessage(M);
    }
}

// ---- the stream -----------------------------------------------------------------------------

void TPartnersFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        // The inherited head comes first and the partner list second. SaveHeadToStream writes in
        // the same order, and the two must change together.
        TTreeFamily::LoadHeadFromStream(Stream);
        FPartnersList->LoadFromStream(Stream);
    });
}

void TPartnersFamily::SaveHeadToStream(TStream &Stream)
{
    TTreeFamily::SaveHeadToStream(Stream);
    FPartnersList->SaveToStream(Stream);
}

void TPartnersFamily::LoadTailFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TTreeFamily::LoadTailFromStream(Stream);
        // Files before version 20 have no main rows.
        const qint32 version = ReadingFormatVersion();
        // The main rows are made after the inherited tail has been read, for records that have
        // none; LinkRows then puts them under the total. Version 0 or less is left alone.
        if (version > 0 && version < 20)
            for (int k = 0; k < FPartnersList->Count(); ++k)
                if (TPartnerDef *def = FPartnersList->GetItem(k); !def->MainItem)
                    (new TMainPartnerItem(this))->Init(def);
    });
}

KVOR_DEFINE_OBJECT_CLASS(TPartnersFamily, TTreeFamily)
