#pragma once
// The family sets: for each kind of variant, the class names of the families
// it must hold, in the order they are created. A variant gets its families by
// creating every listed class it lacks; when a variant file is opened, the
// families its list does not name are dropped.
//
// The sets are one table in FamilySets.cpp (FamilySetTable): one row per
// family class with the sets it belongs to. The unit of each family adds its
// row there. The lists are filled from the table at start (InitFamilySets)
// and only read afterwards; tests may replace a list through FamilySet.
//
// Beside them stands the creation registry of per-class load and store
// procedures; nothing registers in it in this program, so every look-up
// answers none.

#include "core/Exceptions.h"
#include "core/KvorObjects.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TProject;
class TFamily;

enum TFamilySetKind : quint8 {
    fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther, fsSimple,
    fsPlanProduction, fsPlanTrade, fsPlanService, fsPlanAgro, fsPlanOther,
    fsUnionFact, fsUnionPlan
};
inline constexpr int kFamilySetCount = fsUnionPlan + 1;

// The list of one kind, modifiable (configuration).
QStringList &FamilySet(TFamilySetKind Kind);
// Fills every list from the table; may be called more than once.
void InitFamilySets();

// The list a variant's families are created from: simplified fact variants
// get the simplified list (unions too), other unions their union list, the
// others the list of fact or plan and their kind of activity.
TFamilySetKind CreationSetOf(TProject *V);
// The list extra families are dropped by: fact or plan and the kind only.
TFamilySetKind DropSetOf(TProject *V);

// Creates the families of V's list that V lacks, in list order. An entry that
// names no registered family class raises EAssertionFailed "FamNames[%d] = \"%s\"".
void KvorCreateFamilies(TProject *V);
// Frees V's families whose class is not in its list (letter case ignored).
// An empty list drops nothing and says so in the log.
void KvorDropExtraFamilies(TProject *V);
// The first child of V of exactly the class registered as ClassName; null
// for an empty or unknown name.
TFamily *FindFamilyByClassName(TProject *V, const QString &ClassName);
// Whether an entry of List equals ClassName, both trimmed, letter case ignored.
bool ClassNameInList(const QString &ClassName, const QStringList &List);

// ---- the creation registry ----

KVOR_DECLARE_EXCEPTION(ETransferRegisterError, Exception)

struct TInitFamilyStruct {
    QString Name;
    qint32 ID = 0;
    TActionProcEx LoadNewProc;
    TActionProcEx LoadProc;
    TActionProcEx StoreProc;
};

class TRegisterList
{
public:
    TRegisterList() = default;
    ~TRegisterList() { Clear(); }
    TRegisterList(const TRegisterList &) = delete;
    TRegisterList &operator=(const TRegisterList &) = delete;

    void Clear();
    void Delete(int Index);
    // The index of the new entry at the end, or -1.
    int Add(const TInitFamilyStruct *Cfs);
    // An empty name raises "Ошибка регистрации процедур обмена: Не задано имя
    // класса"; a name already registered "... Класс %s уже зарегистрирован".
    bool Insert(int Index, const TInitFamilyStruct *Cfs);
    // Exact comparison (letter case counts).
    bool Find(const QString &ClsName, int &Index) const;
    int Count() const { return int(FList.size()); }
    const TInitFamilyStruct &Entry(int Index) const { return FList.at(size_t(Index)); }

private:
    std::vector<TInitFamilyStruct> FList;
};

// The process-wide registry, created on first use.
TRegisterList &CreationRegistry();
TActionProcEx KvorGetLoadProcToClassName(const QString &ClassName);
TActionProcEx KvorGetStoreProcToClassName(const QString &ClassName);
TActionProcEx KvorGetLoadProcToObject(TKvorObject *Obj);
TActionProcEx KvorGetStoreProcToObject(TKvorObject *Obj);
