#include "core/ErrorLists.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

TErrorList::~TErrorList()
{
    // Freed without notifications: nobody should hear from a dying list.
    FList.clear();
}

// Adding

int TErrorList::Add(const QString &S)
{
    const int result = Count();
    Insert(result, S);
    return result;
}

void TErrorList::Insert(int Index, const QString &S)
{
    CheckListIndex(Index, Count());
    auto item = std::make_unique<TErrorItem>();
    item->FString = S;
    item->FOrder = Index + 1;
    FList.insert(FList.begin() + Index, std::move(item));
}

int TErrorList::AddDate(const QString &S, TDateTime ADate)
{
    const int result = Count();
    InsertDate(result, S, ADate);
    return result;
}

void TErrorList::InsertDate(int Index, const QString &S, TDateTime ADate)
{
    InsertDateIndex(Index, S, TruncDays(ADate));
}

int TErrorList::AddDateIndex(const QString &S, int ADateIndex)
{
    const int result = Count();
    InsertDateIndex(result, S, ADateIndex);
    return result;
}

void TErrorList::InsertDateIndex(int Index, const QString &S, int ADateIndex)
{
    Insert(Index, S);
    FList[Index]->FDate = ADateIndex;
}

int TErrorList::AddDescription(const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo, int AIdentNo)
{
    return AddIndexedDescription(S, TruncDays(ADate), AErrorCode, AGroupNo, AIdentNo);
}

void TErrorList::InsertDescription(int Index, const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo,
                                   int AIdentNo)
{
    InsertIndexedDescription(Index, S, TruncDays(ADate), AErrorCode, AGroupNo, AIdentNo);
}

int TErrorList::AddIndexedDescription(const QString &S, int ADate, int AErrorCode, int AGroupNo, int AIdentNo)
{
    int found = -1;
    if (Find(S, found))
        return found; // the text is listed already: answer where
    const int result = Count();
    InsertIndexedDescription(result, S, ADate, AErrorCode, AGroupNo, AIdentNo);
    return result;
}

void TErrorList::InsertIndexedDescription(int Index, const QString &S, int ADate, int AErrorCode, int AGroupNo,
                                          int AIdentNo)
{
    CheckListIndex(Index, Count());
    int found = -1;
    if (Find(S, found))
        return;
    Insert(Index, S);
    TErrorItem &item = *FList[Index];
    item.FDate = ADate;
    item.FErrorCode = AErrorCode;
    item.FGroupNo = qint16(AGroupNo);
    item.FIdentNo = qint16(AIdentNo);
}

int TErrorList::AddFmtResourse(int ResID, int ADateIndex, const TFormatArgs &Args)
{
    const int result = Count();
    InsertFmtResourse(result, ResID, ADateIndex, Args);
    return result;
}

void TErrorList::InsertFmtResourse(int Index, int ResID, int ADateIndex, const TFormatArgs &Args)
{
    CheckListIndex(Index, Count()); // before the message is assembled
    InsertDateIndex(Index, ResourceMessage(ResID, Args), ADateIndex);
}

int TErrorList::AddFmtDescription(int ResID, int ADateIndex, int AGroupNo, int AIdentNo, const TFormatArgs &Args)
{
    return AddIndexedDescription(ResourceMessage(ResID, Args), ADateIndex, ResID, AGroupNo, AIdentNo);
}

void TErrorList::InsertFmtDescription(int Index, int ResID, int ADateIndex, int AGroupNo, int AIdentNo,
                                      const TFormatArgs &Args)
{
    CheckListIndex(Index, Count());
    InsertIndexedDescription(Index, ResourceMessage(ResID, Args), ADateIndex, ResID, AGroupNo, AIdentNo);
}

namespace {

// A text put in before a full stop may end with one of its own (a currency
// "тыс. руб.", an abbreviated name): the sentence keeps one stop. An
// ellipsis stays as it is.
QString SingleStops(QString Text)
{
    for (qsizetype i = Text.indexOf(u".."); i >= 0; i = Text.indexOf(u"..", i + 1)) {
        const bool ellipsis = (i > 0 && Text[i - 1] == u'.') || (i + 2 < Text.size() && Text[i + 2] == u'.');
        if (!ellipsis)
            Text.remove(i, 1);
    }
    return Text;
}

} // namespace

QString TErrorList::ResourceMessage(int ResID, const TFormatArgs &Args)
{
    // The last identifier of ResID's block of ten (floor division, so that a
    // negative identifier stays in its own block).
    const qint64 blockEnd = qint64(ResID) - ((qint64(ResID) % 10 + 10) % 10) + 9;
    QString text;
    for (qint64 id = ResID; id <= blockEnd; ++id) {
        const QString part = LoadResString(int(id));
        if (part.isEmpty())
            break;
        text += part;
    }
    return SingleStops(Format(text, Args));
}

// Indexed access

TErrorItem *TErrorList::CheckedItem(int Index, const char *place) const
{
    if (Index < 0 || Index >= Count())
        throw EAssertionFailed(QStringLiteral("Assertion failed: index %1 out of range 0..%2 (TErrorList.%3)")
                                   .arg(Index)
                                   .arg(Count() - 1)
                                   .arg(QLatin1String(place)));
    return FList[Index].get();
}

void TErrorList::CheckListIndex(int Index, int limit) const
{
    if (Index < 0 || Index > limit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

QString TErrorList::GetStrings(int Index) const { return CheckedItem(Index, "GetStrings")->FString; }

void TErrorList::SetStrings(int Index, const QString &Value)
{
    TErrorItem *item = CheckedItem(Index, "SetStrings");
    if (item->FString != Value)
        item->FString = Value;
}

TDateTime TErrorList::GetDates(int Index) const { return CheckedItem(Index, "GetDates")->FDate; }
void TErrorList::SetDates(int Index, TDateTime Value) { CheckedItem(Index, "SetDates")->FDate = TruncDays(Value); }
int TErrorList::GetDateIndices(int Index) const { return CheckedItem(Index, "GetDateIndices")->FDate; }
void TErrorList::SetDateIndices(int Index, int Value) { CheckedItem(Index, "SetDateIndices")->FDate = Value; }
int TErrorList::GetGroupNos(int Index) const { return CheckedItem(Index, "GetGroupNos")->FGroupNo; }
void TErrorList::SetGroupNos(int Index, int Value) { CheckedItem(Index, "SetGroupNos")->FGroupNo = qint16(Value); }
int TErrorList::GetIdentNos(int Index) const { return CheckedItem(Index, "GetIdentNos")->FIdentNo; }
void TErrorList::SetIdentNos(int Index, int Value) { CheckedItem(Index, "SetIdentNos")->FIdentNo = qint16(Value); }
int TErrorList::GetErrorCode(int Index) const { return CheckedItem(Index, "GetErrorCode")->FErrorCode; }
void TErrorList::SetErrorCode(int Index, int Value) { CheckedItem(Index, "SetErrorCode")->FErrorCode = Value; }
const TErrorItem &TErrorList::Items(int Index) const { return *CheckedItem(Index, "Items"); }

void TErrorList::Delete(int I)
{
    CheckListIndex(I, Count() - 1);
    FList.erase(FList.begin() + I);
}

void TErrorList::Clear()
{
    while (!FList.empty())
        FList.pop_back();
}

// Searching

int TErrorList::Compare(const TErrorItem *A, const TErrorItem *B) const
{
    if (FOnCompare)
        return FOnCompare(A, B);
    return CompareRussianText(A->FString, B->FString);
}

bool TErrorList::Find(const QString &S, int &Index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareRussianText(FList[mid]->FString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                lo = mid;
            }
        }
    }
    if (found)
        Index = lo;
    return found;
}

int TErrorList::IndexOf(const QString &S) const
{
    for (int i = 0; i < Count(); ++i) {
        if (QString::compare(FList[i]->FString, S, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TErrorList::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &text = FList[i]->FString;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && QStringView(text).left(eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TErrorList::IndexOfDate(TDateTime ADate) const
{
    return IndexOfDateIndex(TruncDays(ADate));
}

int TErrorList::IndexOfDateIndex(int Index) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FList[i]->FDate == Index)
            return i;
    }
    return -1;
}

int TErrorList::AppendDescription(int Index, int ResID, const TFormatArgs &Args)
{
    if (Index < 0 || Index >= Count())
        return -1;
    const QString tail = ResID == -1 ? Format(QStringLiteral("%s"), Args) : ResourceMessage(ResID, Args);
    FList[Index]->FString += tail;
    return Index;
}

int TErrorList::MinErrorDateIndex() const
{
    if (FList.empty())
        return -1;
    int result = FList.front()->FDate;
    for (const auto &item : FList)
        result = std::min(result, item->FDate);
    return result;
}

// Notifications

void TErrorList::Changed()
{
    if (FUpdateCount == 0 && FOnChange)
        FOnChange(this);
}

void TErrorList::Changing()
{
    if (FUpdateCount == 0 && FOnChanging)
        FOnChanging(this);
}

void TErrorList::BeginUpdate()
{
    if (FUpdateCount == 0)
        Changing();
    ++FUpdateCount;
}

void TErrorList::EndUpdate()
{
    KVOR_ASSERT(FUpdateCount > 0, "TErrorList.EndUpdate");
    --FUpdateCount;
    if (FUpdateCount == 0)
        Changed();
}

void TErrorList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckListIndex(CurIndex, Count() - 1);
    CheckListIndex(NewIndex, Count() - 1);
    BeginUpdate();
    std::unique_ptr<TErrorItem> item = std::move(FList[CurIndex]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(item));
    EndUpdate();
}

// Sorting

void TErrorList::Exchange(int I, int J)
{
    BeginUpdate();
    std::swap(FList[I], FList[J]);
    EndUpdate();
}

void TErrorList::QuickSort(int lo, int hi)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        const TErrorItem *pivot = FList[lo + (hi - lo) / 2].get();
        do {
            // The bounds only matter to a comparison that contradicts itself;
            // a consistent one stops at the pivot.
            while (i <= hi && Compare(FList[i].get(), pivot) < 0)
                ++i;
            while (j >= lo && Compare(FList[j].get(), pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // With a consistent comparison both sides are smaller than the range;
        // force it for any other so that the sort always ends.
        j = std::min(j, hi - 1);
        i = std::max(i, lo + 1);
        // Recurse into the smaller side and loop on the larger one, which keeps
        // the depth logarithmic.
        if (j - lo < hi - i) {
            QuickSort(lo, j);
            lo = i;
        } else {
            QuickSort(i, hi);
            hi = j;
        }
    }
}

void TErrorList::Sort()
{
    if (FSorted || Count() < 2)
        return;
    Changing();
    QuickSort(0, Count() - 1);
    Changed();
}

void TErrorList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

// Copying

void TErrorList::AssignTo(TErrorList *Dest) const
{
    if (!Dest)
        RaiseAssignError(QStringLiteral("nil"));
    if (typeid(*Dest) != typeid(TErrorList))
        RaiseAssignError(QString::fromLatin1(Dest->ClassName()));
    if (Dest == this)
        return; // clearing the destination would lose the source
    Dest->BeginUpdate();
    try {
        Dest->Clear();
        for (const auto &item : FList)
            Dest->AddDateIndex(item->FString, item->FDate);
    } catch (...) {
        Dest->EndUpdate();
        throw;
    }
    Dest->EndUpdate();
}

void TErrorList::AssignTo(TStringList *Dest) const
{
    if (!Dest)
        RaiseAssignError(QStringLiteral("nil"));
    Dest->BeginUpdate();
    try {
        Dest->Clear();
        for (const auto &item : FList)
            Dest->Add(item->FString);
    } catch (...) {
        Dest->EndUpdate();
        throw;
    }
    Dest->EndUpdate();
}

void TErrorList::AssignTo(std::nullptr_t) const
{
    RaiseAssignError(QStringLiteral("nil"));
}

void TErrorList::RaiseAssignError(const QString &destClassName) const
{
    throw EConvertError(QStringLiteral("Невозможно присвоить объект класса %1 объекту класса %2")
                            .arg(QString::fromLatin1(ClassName()), destClassName));
}

QString TErrorList::DemangledName(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    std::free(name);
    return result;
}
