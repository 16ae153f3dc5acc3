/*
 * Sets up three small input families from one input catalogue and adds to the inherited handling
 * only what each of them needs. The first keeps a Boolean option next to its lines, streams both,
 * and marks lines before the inherited evaluation runs. The second merely selects its catalogue
 * group. The third evaluates its lines first and then compares some of them with families 104 and
 * 105, which it finds through the project. Findings are cleared before each comparison and filed
 * under the family's own line, or in family 104 for the deferred income.
 */
#include "statements/FinAddFamilies.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"
#include "statements/FinReportFamilies.h"

#include <algorithm>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFinReportAddInputFamily, TFinLocalInFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinStocksInputFamily, TFinLocalInFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinAddingInputFamily, TFinLocalInFamily)

namespace {

// The product input family whose lines the additional report data may name.
constexpr qint16 kProductInputFamilyNo = 60;

// Reads kind 0 of a line's data, the amount compared by the checks in this file. Line must not be
// null, so callers test or assert it first.
Currency Value0(TKvorItem *Line, int Period)
{
    Currency value;
    Line->GetData(value, Period, 0);
    return value;
}

} // namespace

// ---- TFinReportAddInputFamily -------------------------------------------------------------

TFinReportAddInputFamily::TFinReportAddInputFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
{
    FIdentNo = 106;
    FPriority = 130;
    // A union starts with the option off and any other variant with it on, replacing the member's
    // initial value.
    FImportDepreciation = !GetIsUnion();
    CreateItems(u"TFinLocalInpItem"_s, kFinInputCatalogueNo, 2);
}

// With the option off the answer is yes. With it on, a fact variant of entity type etNONE still
// says yes, and a fact variant of shorter periods says yes only when its first date is outside
// January: a start on 1 April gives true, on 1 January false.
bool TFinReportAddInputFamily::NeedSaveDisk()
{
    if (!FImportDepreciation || (GetIsFact() && GetEntType() == etNONE))
        return true;
    if (GetIsFact() && GetTimeType() != ttYEAR)
        return MonthOfDate(GetDate(0)) != 1;
    return false;
}

quint16 TFinReportAddInputFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 908:
        // Item index 0 reads as false whatever the option holds.
        Dst.Ref<bool>("TFinReportAddInputFamily.GetInfo(908)") = I != 0 && FImportDepreciation;
        return Code;
    case 401:
        if (I != 0 || GetIsPlan())
            return 0;
        // With the option on, only a union gets a text. Elsewhere 0 is returned and Dst stays
        // untouched.
        if (!FImportDepreciation)
            Dst.Ref<QString>("TFinReportAddInputFamily.GetInfo(401)") = u"NoImport"_s;
        else if (GetIsUnion())
            Dst.Ref<QString>("TFinReportAddInputFamily.GetInfo(401)") = u"Auto"_s;
        else
            return 0;
        return Code;
    default:
        return TFinLocalInFamily::GetInfo(Dst, Code, I, J);
    }
}

void TFinReportAddInputFamily::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code == 401) {
        const auto *text = static_cast<const QString *>(Param);
        KVOR_ASSERT(text != nullptr, "TFinReportAddInputFamily.SetInfo(401)");
        // Any other text leaves the option as it is. Unlike code 908 below, this path does not
        // mark the project as changed.
        if (*text == u"NoImport"_s)
            FImportDepreciation = false;
        else if (*text == u"Auto"_s)
            FImportDepreciation = true;
        return;
    }
    // With index 0 this code goes on to the inherited handler. An equal value is accepted without
    // making the project dirty.
    if (Code == 908 && I != 0) {
        const auto *value = static_cast<const bool *>(Param);
        KVOR_ASSERT(value != nullptr, "TFinReportAddInputFamily.SetInfo(908)");
        if (*value != FImportDepreciation) {
            FImportDepreciation = *value;
            if (TKvorObject *project = GetProject())
                project->SetDirty(true);
        }
        return;
    }
    TFinLocalInFamily::SetInfo(Param, Code, I, J);
}

void TFinReportAddInputFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TFinLocalInFamily::LoadHeadFromStream(Stream);
        // Formats before 22 have no such field: the option keeps its current value, and reading
        // one would swallow bytes of the data that follow.
        if (ReadingFormatVersion() >= 22)
            FImportDepreciation = ReadBoolean(Stream);
    });
}

void TFinReportAddInputFamily::SaveHeadToStream(TStream &Stream)
{
    TFinLocalInFamily::SaveHeadToStream(Stream);
    // Written without a condition directly after the inherited head, the order in which
    // LoadHeadFromStream reads it back.
    WriteBoolean(Stream, FImportDepreciation);
}

void TFinReportAddInputFamily::SaveTailToStream(TStream &Stream)
{
    TFamily::SaveTailToStream(Stream);
}

void TFinReportAddInputFamily::LoadTailFromStream(TStream &Stream)
{
    TScratchLine scratch(this);
    const bool keyed = ReadingFormatVersion() >= 4;
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        // An empty tail has no list marks, so nothing more may be read.
        if (count <= 0)
            return;
        ReadListBegin(Stream);
        for (qint32 k = 0; k < count; ++k) {
            if (keyed) {
                const qint16 group = qint16(ReadInteger(Stream));
                const qint16 ident = qint16(ReadInteger(Stream));
                // The lookup is qualified because this class's own FindItemWord sends groups 100
                // to 200 to another family, while a record belongs to a line of this one.
                if (TKvorItem *line = TFamily::FindItemWord(group, ident)) {
                    line->LoadFromStream(Stream);
                    continue;
                }
                // A record without a line is still read in full, into the scratch line, or the
                // next record would start at the wrong place.
                scratch.Keyed(group, ident)->LoadFromStream(Stream);
                continue;
            }
            // The oldest files name the line inside its own head only.
            TFinLocalInpItem *scratchItem = scratch.Line();
            scratchItem->LoadFromStream(Stream);
            auto *line = dynamic_cast<TFinLocalInpItem *>(
                TFamily::FindItemWord(scratchItem->IntGroupNo(), scratchItem->IntIdentNo()));
            if (!line)
                continue;
            // GetRange() is the last period's index, not a count, so the loop includes it.
            for (int p = 0; p <= GetRange(); ++p)
                for (int j = 0; j < 3; ++j)
                    line->SetFinData(p, j, scratchItem->GetFinData(p, j));
        }
        ReadListEnd(Stream);
    });
}

void TFinReportAddInputFamily::CloneTo(TKvorObject *Dest)
{
    auto *dest = dynamic_cast<TFinReportAddInputFamily *>(Dest);
    // Only a destination of exactly the same class is filled; for any other the call does nothing.
    if (!dest || dest->KvorClassType() != KvorClassType())
        return;
    dest->RunInUpdate([&] {
        dest->FImportDepreciation = FImportDepreciation;
        CloneItems(dest);
    });
}

bool TFinReportAddInputFamily::HandleMessage(TMessage &M)
{
    // The inherited handler runs first, so GetModified below is asked in the state it leaves, and
    // its answer is returned unchanged.
    const bool handled = TFinLocalInFamily::HandleMessage(M);
    if (M.Msg == VmFamilyModified && GetModified())
        for (int k = 0; k < GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalBaseItem *>(GetItems(k)))
                line->SetModify();
    return handled;
}

void TFinReportAddInputFamily::Evaluate(int FromIndex, int /*ToIndex*/)
{
    // A catalogue without these lines leaves nothing to mark.
    if (GetInUse() && GetCount() > 0) {
        auto *union8000 = dynamic_cast<TFinLocalBaseItem *>(TFamily::FindItemWord(2, 8000));
        KVOR_ASSERT(union8000 != nullptr, "TFinReportAddInputFamily.Evaluate");
        union8000->SetModify();
    }
    TFinLocalInFamily::Evaluate(FromIndex, GetRange());
}

bool TFinReportAddInputFamily::HasData(int Index)
{
    if (!GetIsFact())
        return TFinLocalInFamily::HasData(Index);
    // In a fact variant one non-zero amount in any line is enough.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(GetItems(k)); line && !Value0(line, Index).IsZero())
            return true;
    return false;
}

TFamilyNumbers TFinReportAddInputFamily::GetWatchedFamilies()
{
    // The union test comes first, so a union of fact variants watches family 60 and not families 1
    // and 2.
    if (GetIsUnion())
        return TFamilyNumbers{quint8(kProductInputFamilyNo)};
    if (GetIsFact())
        return TFamilyNumbers{quint8(1), quint8(2)};
    return TFamilyNumbers{quint8(21)};
}

TKvorItem *TFinReportAddInputFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo >= 100 && AGroupNo <= 200) {
        TKvorObject *project = GetProject();
        if (!project)
            return nullptr;
        const qint16 group = AGroupNo == 100 ? 4 : qint16(AGroupNo - 100);
        const qint16 ident = AGroupNo == 100 ? 33 : qint16(AIdentNo / 10);
        return dynamic_cast<TKvorItem *>(project->SearchObject(kProductInputFamilyNo, group, ident));
    }
    return TFinLocalInFamily::FindItemWord(AGroupNo, AIdentNo);
}

// ---- TFinStocksInputFamily ----------------------------------------------------------------

TFinStocksInputFamily::TFinStocksInputFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
{
    FIdentNo = 107;
    FPriority = 1;
    // The shares window shows the lines of catalogue group 5.
    CreateItems(u"TFinLocalInpItem"_s, kFinInputCatalogueNo, 5);
}

// ---- TFinAddingInputFamily ----------------------------------------------------------------

TFinAddingInputFamily::TFinAddingInputFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
{
    FIdentNo = 111;
    FPriority = 2;
    CreateItems(u"TFinLocalInpItem"_s, kFinInputCatalogueNo, 4);
}

void TFinAddingInputFamily::Evaluate(int FromIndex, int ToIndex)
{
    TFinLocalInFamily::Evaluate(FromIndex, ToIndex);
    // A catalogue without these lines leaves nothing to check.
    if (GetProjectType() == ptFactMP || GetCount() == 0)
        return;
    // The inherited evaluation got the range as passed; the checks need it inside 0 to GetRange()
    // and not empty, since they read the date of ToIndex before looping.
    FromIndex = std::max(0, FromIndex);
    ToIndex = std::min(ToIndex, GetRange());
    if (FromIndex > ToIndex)
        return;
    CheckNetProfit(FromIndex, ToIndex);
    CheckOverdueReceivables(FromIndex, ToIndex);
    CheckDeferredIncome(FromIndex, ToIndex);
}

void TFinAddingInputFamily::CheckNetProfit(int FromIndex, int ToIndex)
{
    TKvorItem *line = TFamily::FindItemWord(4, 9480);
    if (!line)
        return;
    TKvorObject *project = GetProject();
    auto *profit = dynamic_cast<TKvorItem *>(project ? project->SearchObject(105, 1, 1900) : nullptr);
    KVOR_ASSERT(profit != nullptr, "TFinAddingInputFamily.Evaluate");
    // Cleared for the whole range first, so a period that now agrees loses its old warning.
    ClearWarningsIn(4, 9480, FromIndex, ToIndex);
    for (int p = FromIndex; p <= ToIndex; ++p) {
        const TDateTime date = GetDate(p);
        const Currency value = Value0(line, p);
        if (date < KeyDate20000401 || value.IsZero())
            continue;
        int y = 0, m = 0, d = 0;
        DecodeDate(date, y, m, d);
        // A January date closes the previous year: 1 January 2003 leads to 1 January 2002, but 1
        // April 2003 to 1 January 2003.
        const TDateTime yearStart = EncodeDate(m == 1 ? y - 1 : y, 1, 1);
        const int j = IndexOfDate(yearStart);
        // Index 0 is not compared, nor is a year start before 1 April 2000.
        if (yearStart >= KeyDate20000401 && j > 0 && Value0(profit, j) != value)
            AddWarningDescription(11801, p, 4, 9480, {DateDigits(date)});
    }
}

void TFinAddingInputFamily::CheckOverdueReceivables(int FromIndex, int ToIndex)
{
    TKvorItem *line = TFamily::FindItemWord(4, 9650);
    if (!line)
        return;
    TKvorObject *project = GetProject();
    auto balanceLine = [&](qint16 Ident) {
        return dynamic_cast<TFinLocalInpItem *>(project ? project->SearchObject(104, 0, Ident) : nullptr);
    };
    TFinLocalInpItem *l2400 = balanceLine(2400);
    KVOR_ASSERT(l2400 != nullptr, "TFinAddingInputFamily.Evaluate");
    TFinLocalInpItem *l2300 = nullptr;
    TFinLocalInpItem *l2390 = nullptr;
    // The last date decides whether the two further lines are needed, which relies on dates rising
    // with the index.
    if (GetDate(ToIndex) >= KeyDate20110201) {
        l2300 = balanceLine(2300);
        l2390 = balanceLine(2390);
        KVOR_ASSERT(l2300 != nullptr && l2390 != nullptr, "TFinAddingInputFamily.Evaluate");
    }
    ClearErrorsIn(4, 9650, FromIndex, ToIndex);
    auto report = [&](int Period, TFinLocalInpItem *Named) {
        AddErrorDescription(12081, Period, 4, 9650,
                            {KvorDateToStr(GetDate(Period)), Named->CodeText(Period), Named->XGet_Name(Period).trimmed()});
    };
    for (int p = FromIndex; p <= ToIndex; ++p) {
        const TDateTime date = GetDate(p);
        const Currency overdue = Value0(line, p);
        if (date < KeyDate20000401 || overdue.IsZero())
            continue;
        const Currency receivables = Value0(l2400, p);
        if (date >= KeyDate20110201 && receivables.IsZero() && l2300 && Value0(l2300, p).IsZero()) {
            // Receivables not split by term: the total of line 2390 bounds them.
            const Currency total = Value0(l2390, p);
            if (!total.IsZero() && total < overdue)
                report(p, l2390);
            continue;
        }
        if (receivables < overdue)
            report(p, l2400);
    }
}

void TFinAddingInputFamily::CheckDeferredIncome(int FromIndex, int ToIndex)
{
    if (GetDate(ToIndex) <= KeyDate20141130)
        return;
    TKvorItem *line = TFamily::FindItemWord(4, 9680);
    TKvorObject *project = GetProject();
    auto *balance = dynamic_cast<TFamily *>(project ? project->SearchObject(104, 0, 0) : nullptr);
    TKvorItem *deferred = balance ? balance->FindItemWord(0, 6400) : nullptr;
    KVOR_ASSERT(line != nullptr && deferred != nullptr, "TFinAddingInputFamily.Evaluate");
    // The findings live in family 104, whose own evaluation also removes entries of its lines.
    // They last only when this check runs after that evaluation.
    balance->ClearErrorsIn(0, 6400, FromIndex, ToIndex);
    for (int p = FromIndex; p <= ToIndex; ++p) {
        const Currency value = Value0(line, p);
        if (GetDate(p) <= KeyDate20141130 || value.IsZero())
            continue;
        // Only a shortfall is reported; a larger balance amount may contain other items.
        if (Value0(deferred, p) < value)
            balance->AddErrorDescription(11811, p, 0, 6400, {KvorDateToStr(GetDate(p))});
    }
}
