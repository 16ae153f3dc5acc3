/*
 * Turns stored class names back into objects and uses that to load and copy arrays of optional
 * values. Loading and copying both look up a constructor, let a fresh object fill itself through
 * its own LoadFromStream or Assign, and collect the results in a separate vector that replaces
 * FData at the end. A class therefore has to be registered before its values can be read or
 * copied. The string, integer and flags holders are such values; they change through SetTheValue,
 * so taking over an equal value fires no notification.
 */
#include "core/SomeDatas.h"

#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"

#include <QHash>

#include <string>
#include <vector>

// ---- constructors of streamable classes by name -------------------------------------

namespace {

// By the upper-case name, and by every spelling registered (a look-up by the
// spelling a file holds needs no case folding).
struct TFactories {
    QHash<QString, TStreamableFactory> ByUpper;
    QHash<QString, TStreamableFactory> BySpelling;
};

// The tables are built on the first call, so a registration made while static objects are still
// being initialised finds them ready. Look-ups take no lock; registration has to be finished
// before several threads look names up.
TFactories &StreamableFactories()
{
    static TFactories factories;
    return factories;
}

} // namespace

void RegisterStreamableFactory(const QString &Name, TStreamableFactory Factory)
{
    KVOR_ASSERT(!Name.trimmed().isEmpty() && Factory != nullptr, "RegisterStreamableFactory");
    TFactories &factories = StreamableFactories();
    const QString key = Name.toUpper();
    // After "TAbc", registering "TABC" with the same constructor finds the key "TABC" and adds
    // only the second spelling, without calling RegisterStreamableClass again.
    const auto it = factories.ByUpper.constFind(key);
    if (it != factories.ByUpper.constEnd()) {
        KVOR_ASSERT(*it == Factory, "RegisterStreamableFactory: name registered for another class");
        factories.BySpelling.insert(Name, Factory);
        return;
    }
    RegisterStreamableClass(Name);
    factories.ByUpper.insert(key, Factory);
    factories.BySpelling.insert(Name, Factory);
}

TStreamableFactory FindStreamableFactory(const QString &Name)
{
    const TFactories &factories = StreamableFactories();
    // The exact spelling is tried first; the upper-case copy of the name is made only when that
    // misses.
    const auto spelled = factories.BySpelling.constFind(Name);
    if (spelled != factories.BySpelling.constEnd())
        return *spelled;
    return factories.ByUpper.value(Name.toUpper(), nullptr);
}

// ---- TSomeData ------------------------------------------------------------------------

TSomeData::TSomeData(quint16 RangeBase) : FData(RangeBase)
{
}

TStreamable *TSomeData::GetFixData(int I) const
{
    if (I < 0 || I >= RangeBase())
        return nullptr;
    return FData[size_t(I)].get();
}

TStreamable *TSomeData::GetData(int I) const
{
    if (I < 0 || I >= RangeBase())
        return nullptr;
    // With slots 0 and 3 filled, index 5 walks down 5, 4, 3 and answers slot 3, while index 2
    // answers slot 0. With only slot 3 filled, index 2 passes 0 and gives null.
    for (int k = I; k >= 0; --k)
        if (TStreamable *value = FData[size_t(k)].get())
            return value;
    return nullptr;
}

// Opens no update batch, so filling a slot fires no notification by itself; a caller who wants one
// wraps its calls in RunInUpdate.
bool TSomeData::Add(int I, std::unique_ptr<TStreamable> Value)
{
    if (I < 0 || I >= RangeBase())
        return false;
    FData[size_t(I)] = std::move(Value);
    return true;
}

void TSomeData::Assign(TStreamable *Source)
{
    auto *source = dynamic_cast<TSomeData *>(Source);
    if (source == nullptr) {
        TStreamable::Assign(Source);
        return;
    }
    if (source == this)
        return;
    RunInUpdate([&] {
        std::vector<std::unique_ptr<TStreamable>> copy(source->FData.size());
        for (size_t i = 0; i < copy.size(); ++i) {
            TStreamable *value = source->FData[i].get();
            if (value == nullptr)
                continue;
            // The try block covers a single value, so one failing Assign does not stop the rest
            // from being copied. GetData at such a slot then answers the nearest filled slot below
            // it.
            try {
                const TStreamableFactory factory = FindStreamableFactory(QLatin1StringView(value->ClassName()));
                if (factory == nullptr)
                    continue;
                std::unique_ptr<TStreamable> item(factory());
                item->Assign(value);
                copy[i] = std::move(item);
            } catch (const std::exception &) {
                // A value that cannot be copied leaves its slot empty.
            }
        }
        FData = std::move(copy);
    });
}

namespace {
int g_loadNesting = 0;

// The check comes before the increment because a throwing constructor gets no destructor call; the
// counter stays balanced. Sixteen loads may be open inside one another, and the seventeenth
// raises.
struct TNestingGuard {
    TNestingGuard()
    {
        if (g_loadNesting >= TSomeData::kMaxNesting)
            TStreamable::RaiseInvalidValue();
        ++g_loadNesting;
    }
    ~TNestingGuard() { --g_loadNesting; }
    TNestingGuard(const TNestingGuard &) = delete;
    TNestingGuard &operator=(const TNestingGuard &) = delete;
};
// The values of all data are of a few classes: a name stored as one found
// before was is neither decoded nor looked up again. A name once registered
// keeps its class.
TStreamableFactory ReadValueFactory(TStream &Stream)
{
    struct TFound {
        std::string Stored;
        TStreamableFactory Factory;
    };
    // Kept between calls to reuse its memory. Nested loads can share it, since this function has
    // returned before the value's own LoadFromStream runs.
    thread_local std::string stored;
    // The stored tag is part of the comparison, so one name written as a short ANSI string and as
    // a UTF-16 string takes two entries.
    thread_local std::vector<TFound> found;
    TStreamable::ReadStoredString(Stream, stored);
    for (const TFound &f : found)
        if (f.Stored == stored)
            return f.Factory;
    const QString name = TStreamable::StoredString(stored);
    const TStreamableFactory factory = FindStreamableFactory(name);
    if (factory == nullptr)
        throw EReadError(QStringLiteral("Не зарегистрирован класс \"%1\"").arg(name));
    // A few spellings of a few classes; a file of many more is read all the same.
    if (found.size() < 16)
        found.push_back({stored, factory});
    return factory;
}
} // namespace

void TSomeData::LoadFromStream(TStream &Stream)
{
    // Taken before the batch opens, so a load refused for its depth fires no change events on this
    // object.
    const TNestingGuard nesting;
    RunInUpdate([&] {
        // The count is kept in 16 bits, so at most 65535 slots are ever allocated.
        const quint16 count = quint16(ReadInteger(Stream));
        std::vector<std::unique_ptr<TStreamable>> loaded(count);
        ReadListBegin(Stream);
        while (!EndOfList(Stream)) {
            // Indexes may come in any order; a repeated one replaces the value loaded for it
            // earlier.
            const qint32 index = ReadInteger(Stream);
            if (index < 0 || index >= int(count))
                RaiseInvalidValue();
            const TStreamableFactory factory = ReadValueFactory(Stream);
            std::unique_ptr<TStreamable> value(factory());
            value->LoadFromStream(Stream);
            loaded[size_t(index)] = std::move(value);
        }
        ReadListEnd(Stream);
        // Reached only after the end tag was read, so an exception before this point leaves the
        // old slots in place. The batch is still closed then, and OnChange can fire although
        // nothing changed.
        FData = std::move(loaded);
    });
}

void TSomeData::SaveToStream(TStream &Stream)
{
    // Three slots with only slot 1 filled are written as 3, list begin, 1, the class name, the
    // value's own content, list end. The leading count is what preserves empty slots at the end.
    WriteInteger(Stream, RangeBase());
    WriteListBegin(Stream);
    for (size_t i = 0; i < FData.size(); ++i) {
        TStreamable *value = FData[i].get();
        if (value == nullptr)
            continue;
        WriteInteger(Stream, qint32(i));
        WriteString(Stream, QString::fromLatin1(value->ClassName()));
        value->SaveToStream(Stream);
    }
    WriteListEnd(Stream);
}

// ---- scalar holders -----------------------------------------------------------------

void TStreamableString::SetTheValue(const QString &Value)
{
    if (Value == FValue)
        return;
    RunInUpdate([&] { FValue = Value; });
}

void TStreamableString::Assign(TStreamable *Source)
{
    // A source of another class goes to the base, which calls that source's AssignTo; a null
    // source ends there in EConvertError.
    if (auto *source = dynamic_cast<TStreamableString *>(Source))
        SetTheValue(source->FValue);
    else
        TStreamable::Assign(Source);
}

void TStreamableString::LoadFromStream(TStream &Stream)
{
    // The read is finished before the setter runs, so a failing read keeps the old value and fires
    // nothing.
    SetTheValue(ReadString(Stream));
}

void TStreamableString::SaveToStream(TStream &Stream)
{
    WriteString(Stream, FValue);
}

void TStreamableInteger::SetTheValue(qint32 Value)
{
    if (Value == FValue)
        return;
    RunInUpdate([&] { FValue = Value; });
}

void TStreamableInteger::Assign(TStreamable *Source)
{
    if (auto *source = dynamic_cast<TStreamableInteger *>(Source))
        SetTheValue(source->FValue);
    else
        TStreamable::Assign(Source);
}

void TStreamableInteger::LoadFromStream(TStream &Stream)
{
    SetTheValue(ReadInteger(Stream));
}

void TStreamableInteger::SaveToStream(TStream &Stream)
{
    WriteInteger(Stream, FValue);
}

void TStreamableFlags::SetTheValue(const TFinFlags &Value)
{
    if (Value == FValue)
        return;
    RunInUpdate([&] { FValue = Value; });
}

void TStreamableFlags::Assign(TStreamable *Source)
{
    if (auto *source = dynamic_cast<TStreamableFlags *>(Source))
        SetTheValue(source->FValue);
    else
        TStreamable::Assign(Source);
}

void TStreamableFlags::LoadFromStream(TStream &Stream)
{
    TFinFlags flags;
    // Parsed into a local set so that SetTheValue can compare it with the current flags before
    // opening a batch.
    StrToFinFlagsSet(ReadString(Stream), flags);
    SetTheValue(flags);
}

void TStreamableFlags::SaveToStream(TStream &Stream)
{
    WriteString(Stream, FinFlagsSetToStr(FValue));
}
