#pragma once
// A stand-in for the variant document in tests of the object model: it stores
// and answers what model objects ask of their variant (period grid, look-up
// window, scale and currency, state flags, searches, information codes) and
// relays the variant's private messages to its families. Everything it
// answers is a public field a test may set.
//
//   FakeProject project;                 // monthly, 12 periods from 1 Jan 2012
//   auto *family = new FakeFamily(&project, 21);
//   auto *item = new FakeItem(family, 1, 5);
//   EXPECT_EQ(item->GetTimeType(), ttMONTH);
//
// The project owns its families and a family its items (ShouldDelete), so
// destroying the project frees the tree.

#include "core/CoreClasses.h"
#include "core/DateSerials.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/PrivateMessages.h"
#include "core/ViewedProjects.h"

#include <QHash>

#include <cmath>
#include <vector>

// A family: a host with a number that owns its items.
class FakeFamily : public TLinkedHostObject
{
    KVOR_OBJECT_CLASS(FakeFamily)

public:
    explicit FakeFamily(TKvorHostObject *AOwner, qint16 Number = 0) : TLinkedHostObject(AOwner), FamilyNumber(Number) {}

    qint16 FamilyNumber;
    QString FamilyName;
    bool Modified = false;
    bool Dirty = false;
    // Messages received, and the answers to give per message number.
    std::vector<TMessage> Received;
    QHash<quint16, intptr_t> Answers;

    QString GetName() override { return FamilyName; }
    void SetName(const QString &Value) override { FamilyName = Value; }
    qint16 DoGetFamilyNo() override { return FamilyNumber; }
    qint16 GetGroupNo() override { return 0; }
    qint16 GetIdentNo() override { return FamilyNumber; }
    TKvorHostObject *DoGetFamily() override { return this; }
    bool DoGetModified() override { return Modified; }
    void DoSetModified(bool Value) override { Modified = Value; }
    bool DoGetDirty() override { return Dirty; }
    void DoSetDirty(bool Value) override { Dirty = Value; }
    void SaveHeadToStream(TStream &Stream) override
    {
        TLinkedHostObject::SaveHeadToStream(Stream);
        WriteInteger(Stream, FamilyNumber);
    }
    void LoadHeadFromStream(TStream &Stream) override
    {
        TLinkedHostObject::LoadHeadFromStream(Stream);
        FamilyNumber = qint16(ReadInteger(Stream));
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M);
        const auto it = Answers.constFind(quint16(M.Msg));
        if (it == Answers.constEnd())
            return TLinkedHostObject::HandleMessage(M);
        M.Result = *it;
        return true;
    }
};

// An item: a linked object with a (group, ident) key and a name.
class FakeItem : public TLinkedKvorObject
{
    KVOR_OBJECT_CLASS(FakeItem)

public:
    explicit FakeItem(TKvorHostObject *AOwner, qint16 Group = 0, qint16 Ident = 0)
        : TLinkedKvorObject(AOwner), Group(Group), Ident(Ident)
    {
    }

    qint16 Group;
    qint16 Ident;
    QString ItemName;
    bool Modified = false;

    QString GetName() override { return ItemName; }
    void SetName(const QString &Value) override { ItemName = Value; }
    qint16 DoGetFamilyNo() override { return RequireOwner()->GetFamilyNo(); }
    qint16 GetGroupNo() override { return Group; }
    qint16 GetIdentNo() override { return Ident; }
    bool DoGetModified() override { return Modified; }
    void DoSetModified(bool Value) override { Modified = Value; }
    void SaveHeadToStream(TStream &Stream) override
    {
        WriteInteger(Stream, Group);
        WriteInteger(Stream, Ident);
        WriteString(Stream, ItemName);
    }
    void LoadHeadFromStream(TStream &Stream) override
    {
        Group = qint16(ReadInteger(Stream));
        Ident = qint16(ReadInteger(Stream));
        ItemName = ReadString(Stream);
    }
    void SaveTailToStream(TStream &) override {}
    void LoadTailFromStream(TStream &) override {}
    void AssignHead(TKvorObject *Source) override
    {
        auto *src = dynamic_cast<FakeItem *>(Source);
        if (!src)
            InvalidCastError(Source, this);
        Group = src->Group;
        Ident = src->Ident;
        ItemName = src->ItemName;
    }
    void AssignTail(TKvorObject *) override {}
};

class FakeProject : public TKvorHostObject, public TViewedProject
{
    KVOR_OBJECT_CLASS(FakeProject)

public:
    // A variant under a project manager, or a free-standing one.
    explicit FakeProject(TKvorHostObject *AOwner = nullptr) : TKvorHostObject(AOwner) {}

    // ---- period grid: period i is named by the first day after it ----
    int Range = 12;
    TTimeType TimeType = ttMONTH;
    TDateTime FromTime = EncodeDate(2012, 1, 1);
    int FirstPlanDateIndex = 1;
    int BegEcoDateIndex = 1;
    // ---- look-up window of the current window ----
    TTimeType LookUpTimeType = ttMONTH;
    int LookUpStartIndex = 1;
    int LookUpStopIndex = 12;
    int LookUpStep = 1;
    int LookUpScaleID = 0;
    double LookUpScaleValue = 1.0;
    // ---- currency and scale ----
    double ScaleValue = 1.0;
    int ScaleID = 0;
    int CurrencyID = 0;
    int CurrencyCode = 810;
    // ---- state flags ----
    bool Loading = false;
    bool Storing = false;
    bool InUse = false;
    bool Destroying = false;
    bool ROnly = false;
    bool IsCreateNewProject = false;
    bool Modified = false;
    bool Dirty = false;
    bool CanClose = true;
    // ---- variant and enterprise ----
    int VarNum = 5;
    int EntNum = 1;
    TCalcType EntType = etPRODUCTION;
    bool IsFact = true;
    bool IsUnion = false;
    TProjectType ProjectType = ptFact;
    QString EntName = QStringLiteral("Предприятие");
    QString PrjName = QStringLiteral("Вариант");
    QString CodeINN;
    QString CodeOKPO;
    TVarExpenses InTotal = meFORUNIT;
    // ---- information codes 111 (unit short titles by code) and 626 ----
    QHash<int, QString> UnitShortTitles;
    quint8 RelativeValueOptions = 0;
    // ---- factors by family, RecalcProject calls, messages received ----
    QHash<int, int> ActiveFactors;
    struct TRecalc {
        qint16 FamilyNo;
        int From;
        int To;
    };
    std::vector<TRecalc> Recalcs;
    std::vector<TMessage> Received;

    // The period dates: index 0 is FromTime (the base period), each next one
    // a period later.
    TDateTime PeriodDate(int Idx) const
    {
        switch (TimeType) {
        case ttYEAR:
            return IncMonth(FromTime, 12 * Idx);
        case ttQUARTER:
            return IncMonth(FromTime, 3 * Idx);
        default:
            return IncMonth(FromTime, Idx);
        }
    }

    FakeFamily *GetFamilies(int Number)
    {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *f = dynamic_cast<FakeFamily *>(GetItems(i)); f && f->FamilyNumber == Number)
                return f;
        return nullptr;
    }
    int GetActiveFactors(int FamilyNo) override { return GetFamilyIndex(FamilyNo) < 0 ? -1 : ActiveFactors.value(FamilyNo); }
    void SetActiveFactors(int FamilyNo, int Value) override
    {
        if (GetFamilyIndex(FamilyNo) >= 0)
            ActiveFactors[FamilyNo] = Value;
    }

    QString GetName() override { return PrjName; }
    int GetRange() override { return Range; }
    int GetMinDateIndex() override { return 0; }
    int GetMaxDateIndex() override { return Range; }
    int GetFirstPlanDateIndex() override { return FirstPlanDateIndex; }
    TTimeType GetTimeType() override { return TimeType; }
    void SetTimeType(TTimeType Value) override { TimeType = Value; }
    TDateTime DoGetFromTime() override { return FromTime; }
    void DoSetFromTime(TDateTime Value) override { FromTime = Value; }
    TDateTime DoGetToTime() override { return PeriodDate(Range); }
    TTimeType DoGetLookUpTimeType() override { return LookUpTimeType; }
    int DoGetLookUpRange() override { return LookUpStopIndex - LookUpStartIndex + 1; }
    int DoGetLookUpStep() override { return LookUpStep; }
    int DoGetLookUpStartIndex() override { return LookUpStartIndex; }
    int DoGetLookUpStopIndex() override { return LookUpStopIndex; }
    int GetBegEcoDateIndex() override { return BegEcoDateIndex; }
    double DoGetCurrencyFactor(int) override
    {
        const double f = 1.0 / LookUpScaleValue;
        return std::isfinite(f) ? f : 1.0;
    }
    int DoGetLookUpScaleID() override { return LookUpScaleID; }
    double DoGetLookUpScaleValue() override { return LookUpScaleValue; }
    void DoSetLookUpScaleValue(double Value) override { LookUpScaleValue = Value; }
    bool DoGetModified() override { return Modified; }
    void DoSetModified(bool Value) override { Modified = Value; }
    bool DoGetDirty() override { return Dirty; }
    void DoSetDirty(bool Value) override { Dirty = Value; }
    QString DoGetEntName() override { return EntName; }
    QString DoGetPrjName() override { return PrjName; }
    TCalcType DoGetEntType() override { return EntType; }
    int DoGetEntNum() override { return EntNum; }
    int DoGetVarNum() override { return VarNum; }
    bool GetIsFact() override { return IsFact; }
    TProjectType GetProjectType() override { return ProjectType; }
    bool GetIsUnion() override { return IsUnion; }
    double DoGetScaleValue() override { return ScaleValue; }
    int DoGetScaleID() override { return ScaleID; }
    int DoGetCurrencyID() override { return CurrencyID; }
    int DoGetCurrencyCode() override { return CurrencyCode; }
    TVarExpenses DoGetInTotal() override { return InTotal; }
    int DoGetCurrentFactor() override { return -1; }
    bool GetCanClose() override { return CanClose; }
    TDateTime DoGetDate(int Idx) override { return PeriodDate(Idx); }
    QString DoGetCodeINN() override { return CodeINN; }
    QString DoGetCodeOKPO() override { return CodeOKPO; }
    bool DoGetROnly() override { return ROnly; }
    bool DoGetIsCreateNewProject() override { return IsCreateNewProject; }
    void DoSetIsCreateNewProject(bool Value) override { IsCreateNewProject = Value; }
    TKvorObject *GetProject() override { return this; }
    TKvorObject *DoGetCurrentProject() override { return this; }
    int IndexOfDate(TDateTime ADate) override
    {
        for (int i = 0; i <= Range; ++i)
            if (PeriodDate(i) == ADate)
                return i;
        return -1;
    }
    int GetDateIndex(TDateTime ADate) override { return IndexOfDate(ADate); }
    void RecalcProject(qint16 AFamilyNo, int FromIndex, int ToIndex) override
    {
        Recalcs.push_back({AFamilyNo, FromIndex, ToIndex});
    }
    // The state flags; setting Loading also sets InUse.
    bool DoGetLoading() override { return Loading; }
    void DoSetLoading(bool Value) override
    {
        Loading = Value;
        if (Value)
            InUse = true;
    }
    bool DoGetStoring() override { return Storing; }
    void DoSetStoring(bool Value) override { Storing = Value; }
    bool DoGetInUse() override { return InUse; }
    void DoSetInUse(bool Value) override { InUse = Value; }
    bool DoGetDestroying() override { return Destroying; }
    void DoSetDestroying(bool Value) override { Destroying = Value; }

    // Numbers below 10000 are the variant's own families (group 0 and ident 0:
    // the family itself); the others are global lists, asked of the owner.
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override
    {
        if (AFamilyNo >= 10000)
            return TKvorHostObject::SearchObject(AFamilyNo, AGroupNo, AIdentNo);
        if (FakeFamily *family = GetFamilies(AFamilyNo)) {
            if (AGroupNo == 0 && AIdentNo == 0)
                return family;
            return family->FindItem(AGroupNo, AIdentNo);
        }
        // The model's own families answer the same way.
        for (int i = 0; i < GetCount(); ++i)
            if (auto *f = dynamic_cast<TFamily *>(GetItems(i)); f && f->GetIdentNo() == AFamilyNo)
                return AGroupNo == 0 && AIdentNo == 0 ? f : f->FindItem(AGroupNo, AIdentNo);
        return nullptr;
    }

    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code == 111) {
            Dst.Ref<QString>("FakeProject.GetInfo(111)") = UnitShortTitles.value(J);
            return 111;
        }
        if (Code == 626) {
            Dst.StoreInteger(RelativeValueOptions, "FakeProject.GetInfo(626)");
            return 626;
        }
        return TKvorHostObject::GetInfo(Dst, Code, I, J);
    }

    // A message no handler takes goes to each family in order until one answers.
    void DefaultHandler(TMessage &M) override
    {
        for (int i = 0; i < GetCount() && M.Result == 0; ++i)
            if (auto *family = dynamic_cast<TCmdTarget *>(GetItems(i)))
                M.Result = family->Perform(quint16(M.Msg), quint16(M.WParam), M.LParam);
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M);
        if (M.Msg == VmFamilyModified) {
            // To every other family, WParam unchanged, LParam nil.
            ForEach(
                [&](TKvorObject *Child, void *) {
                    if (intptr_t(Child) != M.LParam)
                        Child->Perform(VmFamilyModified, quint16(M.WParam), 0);
                },
                nullptr);
            return true;
        }
        if (M.Msg == VmGetRangeInfo && M.WParam == 7) {
            M.Result = Range;
            return true;
        }
        return TKvorHostObject::HandleMessage(M);
    }

private:
    int GetFamilyIndex(int FamilyNo) const
    {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *f = dynamic_cast<FakeFamily *>(GetItems(i)); f && f->FamilyNumber == FamilyNo)
                return i;
        return -1;
    }
};

inline KVOR_DEFINE_OBJECT_CLASS(FakeFamily, TLinkedHostObject)
inline KVOR_DEFINE_OBJECT_CLASS(FakeItem, TLinkedKvorObject)
inline KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(FakeProject, TKvorHostObject)

// Registers the fake classes so that host tails can recreate them.
inline void RegisterFakeProjectClasses()
{
    RegisterCoreClasses();
    RegisterKvorClass(&FakeFamily::ClassInfo);
    RegisterKvorClass(&FakeItem::ClassInfo);
}
