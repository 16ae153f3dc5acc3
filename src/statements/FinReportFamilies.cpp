/*
 * Reads, converts, checks and joins the income statement of a variant. Loading takes the option
 * from the head and the lines from the tail: lines the family already has load themselves, user
 * lines are parked as records in FBindList, and older files then go through the 2000 and 2007
 * conversions in that order. JoinTo later turns the parked records into real lines, in a target
 * family or in this one, so it depends on the tail having been read. Evaluate lets the base class
 * work first and then compares figures, reporting differences as warnings.
 */
#include "statements/FinReportFamilies.h"

#include "core/AppConfig.h"
#include "core/CurrencyGuides.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/TextHelpers.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinInputChecks.h"

#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFinReportInputFamily, TFinLocalInFamily)

namespace {

// The user lines of the oldest files: 110..180 under 100, 210..280 under 200.
bool IsOldestUserIdent(qint32 Ident)
{
    // Both tests matter: 150 and 280 pass, 155 fails on the remainder, and the parents 100 and 200
    // themselves lie outside the two ranges.
    return Ident % 10 == 0 && ((Ident >= 110 && Ident <= 180) || (Ident >= 210 && Ident <= 280));
}

QString QuotedLineName(TFinLocalInpItem *Line, int Period)
{
    // The name is asked for by period, so the caption in a warning is the one that belongs to the
    // checked form; trimming keeps the quotes tight around it.
    return u"\""_s + Line->XGet_Name(Period).trimmed() + u"\""_s;
}

} // namespace

TFinReportInputFamily::TFinReportInputFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
{
    FIdentNo = 105;
    FPriority = 1;
    const qint16 group = ReportGroup();
    // The lines have to be created before the two lookups below, which search among them.
    // FProfitItem stays null in a ptFactMP project, and either pointer is null when its line is
    // not found, so ZeroGainValue tests both before use.
    CreateItems(u"TFinLocalInpItem"_s, kFinInputCatalogueNo, group);
    FGainItem = OwnLine(group, 100);
    if (GetProjectType() != ptFactMP)
        FProfitItem = OwnLine(1, 1400);
}

TFinReportInputFamily::~TFinReportInputFamily() = default;

// Null covers two cases, no such line and a line of another class. Callers must decide what
// absence means: ConvertToForm2000 asserts, ConvertToForm2007 gives up quietly.
TFinLocalInpItem *TFinReportInputFamily::OwnLine(qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalInpItem *>(TFamily::FindItemWord(Group, Ident));
}

quint16 TFinReportInputFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 401:
        if (I != 0)
            return 0;
        Dst.Ref<QString>("TFinReportInputFamily.GetInfo(401)") = FTotal2004AutoCalc ? u"1"_s : u"0"_s;
        return Code;
    case 662:
        // FBindList is tested before its count because it is null until a tail has been read, and
        // again after JoinTo has moved the records to a target.
        Dst.Ref<bool>("TFinReportInputFamily.GetInfo(662)") =
            GetToTime() >= KeyDate20000401 && GetIsFact() && FBindList && FBindList->Count() > 0;
        return Code;
    case 936:
        Dst.Ref<bool>("TFinReportInputFamily.GetInfo(936)") = GetDate(I) >= KeyDate20040101 && FTotal2004AutoCalc;
        return Code;
    default:
        return TFinLocalInFamily::GetInfo(Dst, Code, I, J);
    }
}

void TFinReportInputFamily::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code == 401 && I == 0) {
        const auto *text = static_cast<const QString *>(Param);
        KVOR_ASSERT(text != nullptr, "TFinReportInputFamily.SetInfo(401)");
        bool ok = false;
        // Text that is not a whole number leaves the option as it was, and the request still
        // counts as handled. Any number but 0 switches the option on, so "1" and "5" have the same
        // effect.
        const int value = text->trimmed().toInt(&ok);
        if (ok)
            FTotal2004AutoCalc = value != 0;
        return;
    }
    TFinLocalInFamily::SetInfo(Param, Code, I, J);
}

int TFinReportInputFamily::DoGetWarningCount()
{
    // 21011 is the code CheckItem gives to a mismatch with the figure of a year earlier; the two
    // places must keep the same number.
    return WarningCountLess(this, TFinLocalInFamily::DoGetWarningCount(), 21011, 0x02);
}

bool TFinReportInputFamily::ZeroGainValue(int Index, int Column)
{
    Index = std::min(Index, GetRange());
    if (GetProjectType() == ptFactMP) {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k)); line && !line->GetFinData(Index, Column).IsZero())
                return false;
        return true;
    }
    if (!FGainItem)
        return true;
    return FGainItem->GetFinData(Index, Column).IsZero() &&
           (!FProfitItem || FProfitItem->GetFinData(Index, Column).IsZero());
}

bool TFinReportInputFamily::HasData(int Index)
{
    // A fact period counts as filled by its reporting column alone. While the family is being
    // stored the base class decides instead, so a period with zero result lines but other amounts
    // is not judged by this shortcut.
    if (GetIsFact() && !GetStoring())
        return !ZeroGainValue(Index, 0);
    return TFinLocalInFamily::HasData(Index);
}

// ---- evaluation and checks ----

void TFinReportInputFamily::Evaluate(int FromIndex, int ToIndex)
{
    // The base class goes first so that the checks below work on the figures as it leaves them.
    TFinLocalInFamily::Evaluate(FromIndex, ToIndex);
    if (!GetIsFact()) {
        // In a plan only the opening report in period 0 is checked, so a range that starts later
        // has nothing to do here.
        if (FromIndex != 0 || GetDate(0) < KeyDate20040101)
            return;
        const qint16 totals[] = {290, 500, 1400, 1900};
        // Old findings are cleared before the test for data; otherwise a report that has been
        // emptied would keep its warnings.
        for (qint16 ident : totals)
            ClearWarningsIn(1, ident, 0, 0);
        if (DataExist(0))
            for (qint16 ident : totals)
                if (TFinLocalInpItem *line = OwnLine(1, ident))
                    CheckTotalLine(line, 0);
        return;
    }
    // The range is cut to the existing periods, so callers may pass bounds beyond either end.
    for (int p = std::max(0, FromIndex); p <= std::min(ToIndex, GetRange()); ++p) {
        const TDateTime date = GetDate(p);
        // These periods are left before the clearing below, so neither clearing nor checking
        // touches them.
        if (date < KeyDate19970201 || date == KeyDate20000401)
            continue;
        ClearWarningsIn(-1, -1, p, p);
        if (!DataExist(p))
            continue;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k)))
                CheckItem(line, p);
    }
}

// Reports a result line that differs from its formula, at most once for each of the two columns. A
// line without a check list for the period passes silently, as does one whose differences are both
// zero once DisplayAmount has converted them.
void TFinReportInputFamily::CheckTotalLine(TFinLocalInpItem *Line, int Period)
{
    KVOR_ASSERT(Line != nullptr, "TFinReportInputFamily.CheckTotalLine");
    const int r = Period;
    const TArgDefList *checks = Line->XGetCheckList(r);
    if (!checks || checks->empty())
        return;
    const Currency c0 = DisplayAmount(this, Line->Check(r, 0));
    const Currency c1 = DisplayAmount(this, Line->Check(r, 1));
    if (c0.IsZero() && c1.IsZero())
        return;
    const qint16 ident = Line->GetIdentNo();
    int code = 0;
    switch (ident) {
    case 290: code = 12221; break;
    case 500: code = 12225; break;
    case 1400: code = 12231; break;
    case 1900:
        code = GetDate(r) < KeyDate20110201 ? 12235 : Line->GetGroupNo() == 104 ? 12291 : 12265;
        break;
    default: return;
    }
    const QString caption = QuotedLineName(Line, r);
    const bool fact = GetIsFact();
    const QString dateText = KvorDateToStr(GetDate(r));
    for (const auto &[difference, word] : {std::pair{c0, u"отчетный"_s}, std::pair{c1, u"аналогичный"_s}}) {
        if (difference.IsZero())
            continue;
        if (fact)
            AddWarningDescription(code, r, Line->GetGroupNo(), ident, {caption, dateText, word});
        else
            AddWarningDescription(code + 20, r, Line->GetGroupNo(), ident, {caption, word});
    }
}

// Checks one line in one period, and may call itself once for the same line a year later. The
// order of the early exits matters: the line's warnings are cleared before the tests for name and
// flags, so a line that is no longer named or editable does not keep old findings.
void TFinReportInputFamily::CheckItem(TFinLocalInpItem *Line, int Period)
{
    KVOR_ASSERT(Line != nullptr, "TFinReportInputFamily.CheckItem");
    const int r = Period;
    const qint16 group = Line->GetGroupNo();
    const qint16 ident = Line->GetIdentNo();
    if (ident <= 99)
        return;
    ClearWarningsIn(group, ident, r, r);
    if (!LineNamedAt(Line, r))
        return;
    const TFinFlags flags = Line->XGetFlags(r);
    if (!flags.Contains(ffEdit) || flags.Contains(ffFourValues) || ident == 1440)
        return;
    const TDateTime date = GetDate(r);
    // From KeyDate20040101 on these four lines are held against their formulas only; the
    // comparisons with other periods below are skipped for them.
    if (date >= KeyDate20040101 && IsOneOf(ident, {290, 500, 1400, 1900})) {
        CheckTotalLine(Line, r);
        return;
    }
    const QString dateText = KvorDateToStr(date);
    if (GetIsFact() && ident <= 1900) {
        // n is the number of periods in a year. With n = 4 and r = 6, p is 2: column 1 of period 6
        // has to repeat column 0 of period 2.
        const int n = PeriodsPerYear(GetTimeType());
        const int p = r - n;
        if (n > 0 && p >= 0) {
            const TDateTime before = GetDate(p);
            // Two periods are compared only if both belong to the same side of KeyDate20070101,
            // since the conversion to the 2007 forms moves amounts between lines. A year that was
            // not filled in, on either side, is not a mismatch either, hence the two ZeroGainValue
            // tests.
            if (before >= KeyDate20040101 && !(date >= KeyDate20070101 && before < KeyDate20070101) &&
                Line->GetFinData(r, 1) != Line->GetFinData(p, 0) && !ZeroGainValue(p, 0) && !ZeroGainValue(r, 1))
                AddWarningDescription(21011, r, group, ident,
                                      {Line->XGet_Name(r).trimmed(), dateText, KvorDateToStr(before)});
        }
        // The next year's previous-year column repeats this period: it is checked once more.
        if (n > 0 && !FCheckItemTempFlag1 && r + n <= GetRange()) {
            // Evaluate may be asked for period r alone, and a change there can create or remove a
            // mismatch in r + n. The guard keeps the nested call from going on to r + 2n and
            // further.
            TFlagGuard nested(FCheckItemTempFlag1);
            CheckItem(Line, r + n);
        }
    }
    // The first reporting date of a year is left out because cumulative amounts start again there
    // and may well be lower than in the period before.
    if (r > 0 && (date <= KeyDate20000401 || !IsOneOf(ident, {290, 1600, 2050})) &&
        !IsFirstReportingDate(GetTimeType(), date)) {
        // A fall of up to 10 raw units is tolerated: a difference of -10 passes, -11 gives a
        // warning, 12201 for column 0 and 12211 for column 1.
        const Currency tolerance = Currency::FromRaw(-10);
        for (int c = 0; c < 2; ++c)
            if (DisplayAmount(this, Line->GetFinData(r, c) - Line->GetFinData(r - 1, c)) < tolerance)
                AddWarningDescription(c == 0 ? 12201 : 12211, r, group, ident, {QuotedLineName(Line, r), dateText});
    }
}

// ---- head and old files ----

void TFinReportInputFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TFinLocalInFamily::LoadHeadFromStream(Stream);
        // Older heads do not hold this number; reading it anyway would take bytes that belong to
        // what follows. The option then keeps its present value.
        if (ReadingFormatVersion() >= 19)
            FTotal2004AutoCalc = ReadInteger(Stream) != 0;
    });
}

void TFinReportInputFamily::SaveHeadToStream(TStream &Stream)
{
    TFinLocalInFamily::SaveHeadToStream(Stream);
    // The option goes after the inherited head, in the same order in which LoadHeadFromStream
    // reads it.
    WriteInteger(Stream, FTotal2004AutoCalc ? 1 : 0);
}

void TFinReportInputFamily::LoadTailFromStream(TStream &Stream)
{
    if (!NeedSaveDisk())
        return;
    const int columns = TailColumns();
    const int version = ReadingFormatVersion();
    const qint16 g = ReportGroup();
    FBindList = std::make_unique<TFinBindList>();
    // Each record holds one 8-byte raw amount for every period and column. With GetRange() at 7
    // and two columns that is 8 * 2 * 8 = 128 bytes.
    FBindList->SetDataSize((GetRange() + 1) * columns * 8);
    const bool withValues = TailHasValues(this);
    TScratchLine scratch(this);
    TKvorObject *project = GetProject();
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        // The list marks are read only when there are entries, so an empty list consists of its
        // count alone.
        if (count > 0) {
            ReadListBegin(Stream);
            for (qint32 k = 0; k < count; ++k) {
                const qint32 group = ReadInteger(Stream);
                const qint32 ident = ReadInteger(Stream);
                if (ident >= kFirstUserLineIdent) {
                    ReadBindRecord(Stream, *FBindList, group, ident, withValues);
                    // The record just read is the last one in the list, and its parent is
                    // corrected here to match the amounts that ConvertToForm2007 moves the same
                    // way.
                    PFinBindRecord record = FBindList->GetItems(FBindList->Count() - 1);
                    // The expenses of the older forms moved under cost of sales and other expenses.
                    if (g == 1 && record->ParentIdentNo == 1200)
                        record->ParentIdentNo = 900;
                    else if (g == 1 && record->ParentIdentNo == 1300)
                        record->ParentIdentNo = 1000;
                    continue;
                }
                if (TKvorItem *line = TFamily::FindItemWord(qint16(group), qint16(ident))) {
                    line->LoadFromStream(Stream);
                    continue;
                }
                // The family has no line for this entry, but its bytes must still be consumed or
                // the next entry would be read from the wrong place. The scratch line serves many
                // entries, so it is cleared first to keep amounts of the previous one out.
                TFinLocalInpItem *read = scratch.Keyed(qint16(group), qint16(ident));
                read->ClearAllData(0, GetRange());
                read->LoadFromStream(Stream);
                if (!IsOldestUserIdent(ident))
                    continue;
                PFinBindRecord record = FBindList->AddItem();
                record->GroupNo = group;
                // -1 marks a record that has no catalogue line yet; JoinUserLines creates one and
                // writes its number back, while the join into a target passes such records over.
                record->IdentNo = -1;
                record->OldIdent = ident;
                record->Flags = u"E"_s;
                record->ParentGroupNo = group;
                // Integer division finds the parent: 150 gives 100 and 230 gives 200.
                record->ParentIdentNo = ident / 100 * 100;
                auto *parent = dynamic_cast<TFinGlobalInpItem *>(
                    project ? project->SearchObject(kFinInputCatalogueNo, qint16(group), qint16(record->ParentIdentNo))
                            : nullptr);
                // The line sits one level below its parent as of the parent's last edition;
                // without a parent in the catalogue it gets level 1.
                record->Level = (parent ? parent->XGetLevel(parent->EditionCount() - 1) : 0) + 1;
                record->Order = -1;
                QByteArray &block = record->FinData;
                const int periods = GetRange() + 1;
                // Amounts are laid out column after column: with 8 periods, column 1 of period 2
                // begins at byte (1 * 8 + 2) * 8 = 80.
                for (int j = 0; j < columns; ++j)
                    for (int p = 0; p < periods; ++p)
                        qToLittleEndian(read->GetFinData(p, j).Raw(),
                                        block.data() + (qsizetype(j) * periods + p) * 8);
            }
            ReadListEnd(Stream);
        }
        // The names have to be read before unnamed records are dropped, or the oldest user lines,
        // created above without a name, would all go. Binding comes last and sees only the records
        // that remain.
        if (version >= 12 && version <= 15)
            ReadOldNames(Stream);
        DropUnnamedRecords();
        BindUserLines(this, *FBindList, g, columns);
    });
    int start = 0, stop = 0;
    // A file older than version 6 is also older than 24 and can go through both conversions, the
    // earlier form first.
    if (version < 6 && ConversionBounds(this, KeyDate20000401, false, start, stop))
        ConvertToForm2000(start, stop);
    if (version < 24 && ConversionBounds(this, KeyDate20070101, false, start, stop))
        ConvertToForm2007(start, stop);
}

void TFinReportInputFamily::ReadOldNames(TStream &Stream)
{
    const qint32 count = ReadInteger(Stream);
    for (qint32 k = 0; k < count; ++k) {
        QString name = ReadString(Stream);
        const qint32 ident = ReadInteger(Stream);
        // An empty name gets a substitute built from the number, such as "Статья 150", so that
        // DropUnnamedRecords does not remove the line together with its amounts.
        if (ident <= 200 && name.isEmpty())
            name = u"Статья %1"_s.arg(ident);
        for (int n = 0; n < FBindList->Count(); ++n) {
            PFinBindRecord record = FBindList->GetItems(n);
            if (record->OldIdent == ident) {
                record->Name = name;
                record->Order = k + 1;
            } else if (record->OldIdent == ident + 100) {
                record->Name = name;
                record->Order = k + 1;
                break;
            }
        }
    }
}

void TFinReportInputFamily::DropUnnamedRecords()
{
    // Going backwards keeps the remaining indexes valid, since a deletion shifts only the records
    // already visited.
    for (int n = FBindList->Count() - 1; n >= 0; --n) {
        PFinBindRecord record = FBindList->GetItems(n);
        if (!record->Name.trimmed().isEmpty())
            continue;
        // The program has no place for a line without a name; the log keeps
        // a note of what the file held.
        AppConfig::DiagLogOneLine(u"Отчет (форма №2)"_s, u"Вариант %1, строка %2"_s.arg(GetVarNum()).arg(record->OldIdent),
                                  u"статья без названия не перенесена"_s);
        FBindList->Delete(n);
    }
}

void TFinReportInputFamily::ConvertToForm2000(int StartIdx, int StopIdx)
{
    // Parse runs before the lines are looked up and changed. All three lines are required: 1600
    // and 1700 are emptied in both columns, while 1900 is only marked as modified.
    TFinLocalInFamily::Parse();
    TFinLocalInpItem *l1600 = OwnLine(1, 1600), *l1700 = OwnLine(1, 1700), *l1900 = OwnLine(1, 1900);
    KVOR_ASSERT(l1600 != nullptr && l1700 != nullptr && l1900 != nullptr, "TFinReportInputFamily.ConvertToForm2000");
    RunInUpdate([&] {
        for (int p = StartIdx; p <= StopIdx; ++p)
            for (int c = 0; c < 2; ++c) {
                l1600->SetFinData(p, c, Currency());
                l1700->SetFinData(p, c, Currency());
            }
        l1600->SetModify();
        l1700->SetModify();
        l1900->SetModify();
    });
}

void TFinReportInputFamily::ConvertToForm2007(int StartIdx, int StopIdx)
{
    TFinLocalInFamily::Parse();
    TFinLocalInpItem *l900 = OwnLine(1, 900), *l1200 = OwnLine(1, 1200);
    TFinLocalInpItem *l1000 = OwnLine(1, 1000), *l1300 = OwnLine(1, 1300);
    if (!l900 || !l1200 || !l1000 || !l1300)
        return;
    RunInUpdate([&] {
        for (int p = StartIdx; p <= StopIdx; ++p)
            for (int c = 0; c < 2; ++c) {
                l900->SetFinData(p, c, l900->GetFinData(p, c) + l1200->GetFinData(p, c));
                l1200->SetFinData(p, c, Currency());
                l1000->SetFinData(p, c, l1000->GetFinData(p, c) + l1300->GetFinData(p, c));
                l1300->SetFinData(p, c, Currency());
            }
        for (TFinLocalInpItem *line : {l900, l1200, l1000, l1300})
            line->SetModify();
    });
}

// ---- union ----

void TFinReportInputFamily::JoinTo(TJoinStruct *P)
{
    // Three cases: without parked records the inherited join does the work, if there is a target;
    // with records but no target the lines are created in this family; with both, missing lines
    // are first created in the target.
    KVOR_ASSERT(P != nullptr, "TFinReportInputFamily.JoinTo");
    auto *target = dynamic_cast<TFamily *>(P->Dest);
    if (!FBindList) {
        if (target)
            TFinLocalInFamily::JoinTo(P);
        return;
    }
    if (!target) {
        RunInUpdate([&] { JoinUserLines(); });
        return;
    }
    const qint16 g = ReportGroup();
    TKvorObject *project = GetProject();
    // Frees the parked records however this branch is left, including by an exception in the loop.
    struct TFreeBindList {
        std::unique_ptr<TFinBindList> &List;
        ~TFreeBindList() { List.reset(); }
    } freeList{FBindList};
    for (int k = 0; k < FBindList->Count(); ++k) {
        PFinBindRecord record = FBindList->GetItems(k);
        // Records without a catalogue number cannot be matched, and a line the target already has
        // must not be created twice.
        if (record->IdentNo < 0 || target->FindItemWord(g, qint16(record->IdentNo)))
            continue;
        TKvorObject *master = project ? project->SearchObject(kFinInputCatalogueNo, g, qint16(record->IdentNo)) : nullptr;
        if (!dynamic_cast<TKvorItem *>(master))
            continue;
        // Only the line with its master and parent is made here; the inherited join runs
        // afterwards, when the target already contains it.
        auto *line = dynamic_cast<TDataItem *>(target->CreateNewKvorObject(u"TFinLocalInpItem"_s));
        KVOR_ASSERT(line != nullptr, "TFinReportInputFamily.JoinTo");
        line->SetMaster(dynamic_cast<TKvorItem *>(master));
        TKvorItem *parent = target->FindItemWord(g, qint16(record->ParentIdentNo));
        KVOR_ASSERT(parent != nullptr, "TFinReportInputFamily.JoinTo");
        line->SetParent(parent);
    }
    FBindList.reset();
    TFinLocalInFamily::JoinTo(P);
}

// Works in two passes. The first, for group 1 only, makes sure that every income record has an
// expense partner; the second finds or creates the catalogue line of each record and builds the
// local line on it. The pairing must be finished first, because the second pass uses the links it
// sets.
void TFinReportInputFamily::JoinUserLines()
{
    const qint16 g = ReportGroup();
    TKvorObject *project = GetProject();
    KVOR_ASSERT(project != nullptr, "TFinReportInputFamily.JoinTo");
    auto catalogueLine = [&](qint32 Ident) {
        return dynamic_cast<TFinGlobalInpItem *>(project->SearchObject(kFinInputCatalogueNo, g, qint16(Ident)));
    };
    if (g == 1) {
        // Income and expense lines of the oldest forms come in pairs: the
        // line under 100 (income) and its twin under 200 (expenses).
        const int count = FBindList->Count();
        // The count is taken beforehand because the loop may append partners, which need no
        // partner of their own.
        for (int k = 0; k < count; ++k) {
            PFinBindRecord record = FBindList->GetItems(k);
            if (record->ParentIdentNo != 100)
                continue;
            PFinBindRecord partner = nullptr;
            for (int n = 0; n < FBindList->Count() && !partner; ++n) {
                PFinBindRecord other = FBindList->GetItems(n);
                // Numbers below 200 pair by distance, 130 with 230; those above 20000 carry no
                // such relation and pair by equal name.
                if (other->ParentIdentNo == 200 &&
                    ((record->OldIdent < 200 && other->OldIdent == record->OldIdent + 100) ||
                     (record->OldIdent > 20000 && other->Name == record->Name)))
                    partner = other;
            }
            if (!partner) {
                partner = FBindList->AddItem();
                // The partner keeps its own block of amounts; with the copied one, the income
                // would appear a second time as expenses.
                const QByteArray empty = partner->FinData;
                *partner = *record;
                partner->FinData = empty;
                partner->ParentIdentNo = 200;
                record = FBindList->GetItems(k);
            }
            // Neither record has a catalogue line so far; the second pass creates it.
            if (record->IdentNo < 0 && !record->LinkItem)
                continue;
            if (record->IdentNo < 1) {
                partner->LinkItem = record->LinkItem;
                continue;
            }
            TFinGlobalInpItem *line = catalogueLine(record->IdentNo);
            KVOR_ASSERT(line != nullptr, "TFinReportInputFamily.JoinTo");
            record->LinkItem = line;
            const QString name = line->XGetName(line->EditionCount() - 1);
            TKvorItem *twin = nullptr;
            // The expense twin is recognised by its parent 200 and by the same name in the last
            // edition, as the catalogue numbers of the two are not derived from each other.
            if (auto *catalogue = dynamic_cast<TFamily *>(line->GetFamily()))
                for (int n = 0; n < catalogue->GetCount() && !twin; ++n) {
                    auto *child = dynamic_cast<TFinGlobalInpItem *>(catalogue->GetItems(n));
                    if (child && child->GetGroupNo() == g && child->GetParentIdentNo() == 200 &&
                        child->XGetName(child->EditionCount() - 1) == name)
                        twin = child;
                }
            KVOR_ASSERT(twin != nullptr, "TFinReportInputFamily.JoinTo");
            partner->LinkItem = twin;
            partner->IdentNo = twin->GetIdentNo();
        }
    }
    // The count is read again on each step, so partners appended by the first pass are included.
    for (int k = 0; k < FBindList->Count(); ++k) {
        PFinBindRecord record = FBindList->GetItems(k);
        TKvorItem *master = nullptr;
        // A link set by the pairing takes precedence, then an existing catalogue number, and only
        // a record with neither gets a new user line. A record that fits no case is skipped.
        if (g == 1 && (record->ParentIdentNo == 100 || record->ParentIdentNo == 200) && record->LinkItem)
            master = record->LinkItem;
        else if (record->IdentNo > 0)
            master = catalogueLine(record->IdentNo);
        else if (record->IdentNo < 0 && !record->LinkItem) {
            TFinGlobalInpItem *parent = catalogueLine(record->ParentIdentNo);
            KVOR_ASSERT(parent != nullptr, "TFinReportInputFamily.JoinTo");
            master = GetNewGlobalUserInpItem(parent, record->Name);
            record->IdentNo = master->GetIdentNo();
        }
        if (!master)
            continue;
        TKvorItem *parent = TFamily::FindItemWord(g, qint16(record->ParentIdentNo));
        KVOR_ASSERT(parent != nullptr, "TFinReportInputFamily.JoinTo");
        auto *line = dynamic_cast<TFinLocalInpItem *>(CreateNewKvorObject(u"TFinLocalInpItem"_s));
        KVOR_ASSERT(line != nullptr, "TFinReportInputFamily.JoinTo");
        line->SetMaster(master);
        line->SetParent(parent);
        // The block is read with the same number of columns that sized it in LoadTailFromStream; a
        // different number would shift the amounts.
        TakeRecordValues(line, record->FinData, TailColumns());
    }
}
