#include "shell/FamilySets.h"

#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "shell/Projects.h"

#include <array>
#include <initializer_list>

namespace {

// One row per family class: the class name and the sets that list it, in the
// order the families are created. The unit of each family adds its row.
struct TFamilySetRow {
    const char *ClassName;
    quint16 Sets; // one bit per TFamilySetKind
};

constexpr quint16 In(std::initializer_list<TFamilySetKind> Kinds)
{
    quint16 mask = 0;
    for (TFamilySetKind kind : Kinds)
        mask |= quint16(1u << kind);
    return mask;
}

const std::vector<TFamilySetRow> &FamilySetTable()
{
    // Each family of the statements and the plan adds its row here.
    constexpr quint16 every = quint16((1u << kFamilySetCount) - 1);
    constexpr quint16 agro = In({fsFactAgro, fsPlanAgro});
    constexpr quint16 fact = In({fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther, fsSimple,
                                 fsUnionFact});
    constexpr quint16 plan = In({fsPlanProduction, fsPlanTrade, fsPlanService, fsPlanAgro, fsPlanOther, fsUnionPlan});
    constexpr quint16 planKinds = In({fsPlanProduction, fsPlanTrade, fsPlanService, fsPlanAgro, fsPlanOther});
    static const std::vector<TFamilySetRow> table = {
        // The input statements: balance sheet, income statement, additional data.
        {"TFinBalanceInputFamily", fact},
        {"TFinPlanBalanceInputFamily", plan},
        {"TFinReportInputFamily", every},
        {"TFinReportAddInputFamily", every},
        {"TFinStocksInputFamily", fact},
        {"TFinAddingInputFamily", fact},
        {"TFinLocalIncomeAndExpensesInFamily", In({fsSimple})},
        {"TFinLocalPropertyInFamily", In({fsSimple})},
        {"TFinLocalBalanceDataFamily", plan},
        // The calculated statements and the ratios.
        {"TFinLocalReportFactFamily", every},
        {"TFinLocalBalanceFactFamily", every},
        {"TFinLocalAgrBalanceFactFamily", agro},
        {"TFinLocalRFBFactFamily", every},
        {"TFinLocalStructureBalanceFactFamily", every},
        {"TFinLocalTempFactFamily", every},
        {"TFinLocalGAAPReportFactFamily", every},
        {"TFinLocalKoeffsFactFamily", every},
        // The reported cash-flow statement (form No. 4); the simplified accounts have none.
        {"TFactInputFlowFamily", In({fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther})},
        {"TInpBudgetFamily", In({fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther})},
        // The reported sections: revenue (goods in trade), costs (costing the
        // products in production and agriculture), profit and the use of
        // profit read from older files.
        {"TFactGainFamily", In({fsFactProduction, fsFactService, fsFactAgro, fsFactOther})},
        {"TFactGoodsFamily", In({fsFactTrade})},
        {"TFactExpensesFamily", In({fsFactService, fsFactOther})},
        {"TFactTradeFamily", In({fsFactTrade})},
        {"TFactEcoFamily", In({fsFactProduction, fsFactAgro})},
        {"TFactProfitFamily", In({fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther})},
        {"TUseProfitFamily", In({fsFactProduction, fsFactTrade, fsFactService, fsFactAgro, fsFactOther})},
        // The products of a plan of production or agriculture and the cost
        // price that costs them.
        {"TProductFamily", In({fsPlanProduction, fsPlanAgro})},
        {"TCostPriceFamily", In({fsPlanProduction, fsPlanAgro})},
        // The kinds of services of a service plan, in the products' place.
        {"TPlanServiceFamily", In({fsPlanService})},
        // The revenue of the other plans, planned as a tree of revenue rows,
        // and the tree of expenses that costs the service and other plans.
        {"TPlanGainFamily", In({fsPlanOther})},
        {"TPlanExpensesFamily", In({fsPlanService, fsPlanOther})},
        // The directory of economic rows, in every variant.
        {"TAnlEcoFamily", every},
        // The rates and indices, in every variant but the unions.
        {"TServiceFamily", quint16(fact & ~In({fsUnionFact})) | planKinds},
        // The loan agreements of the plans and their servicing.
        {"TLoansFamily", planKinds},
        {"TSubLoansFamily", planKinds},
        // The partners of the plans: customers, suppliers, investors and debtors.
        {"TPartnersFamily", planKinds},
        // The goods and the distribution costs of a trade plan.
        {"TGoodsFamily", In({fsPlanTrade})},
        {"TExpensesFamily", In({fsPlanTrade})},
        // The fixed assets and investments, written off into the depreciation
        // row of the plan's expense family, and the taxes, which link its
        // cost price and sales rows. They join every plan together: each
        // one's linking reads the others' rows.
        {"TFundsFamily", planKinds},
        {"TInvestFamily", planKinds},
        {"TSubInvestFamily", planKinds},
        {"TTaxFamily", planKinds},
        // The payment terms of the salary and of every tax row.
        {"TPaymentFamily", planKinds},
        // The leasing agreements, whose payments go to the leasing-payments
        // row of the plan's expense family.
        {"TLeasingFamily", planKinds},
        // The profit and the use of profit of every plan, mirrored from their
        // global lists.
        {"TPlanUseProfitFamily", planKinds},
        {"TProfitFamily", planKinds},
        // Revenue and VAT on payment, in the plans whose products section
        // holds the revenue total (1, 0) and whose cost price the cost (6, 0).
        {"TOnPayFamily", In({fsPlanProduction, fsPlanAgro})},
        // The opening debts, the other cash flows and the other income and
        // expenses of every plan.
        {"TCrdReturnFamily", planKinds},
        {"TOtherOperationFamily", planKinds},
        {"TOperationFamily", planKinds},
    };
    return table;
}

std::array<QStringList, kFamilySetCount> &Sets()
{
    static std::array<QStringList, kFamilySetCount> sets;
    return sets;
}

} // namespace

QStringList &FamilySet(TFamilySetKind Kind)
{
    return Sets()[size_t(Kind)];
}

void InitFamilySets()
{
    for (QStringList &list : Sets())
        list.clear();
    for (const TFamilySetRow &row : FamilySetTable())
        for (int kind = 0; kind < kFamilySetCount; ++kind)
            if (row.Sets & (1u << kind))
                FamilySet(TFamilySetKind(kind)).append(QString::fromLatin1(row.ClassName));
}

static TFamilySetKind KindSet(TProject *V, bool fact)
{
    switch (V->GetEntType()) {
    case etPRODUCTION: return fact ? fsFactProduction : fsPlanProduction;
    case etTRADE: return fact ? fsFactTrade : fsPlanTrade;
    case etSERVICE: return fact ? fsFactService : fsPlanService;
    case etAGRO: return fact ? fsFactAgro : fsPlanAgro;
    case etSIMPLE: return fact ? fsSimple : fsPlanOther;
    default: return fact ? fsFactOther : fsPlanOther;
    }
}

TFamilySetKind CreationSetOf(TProject *V)
{
    // A simplified fact variant is built by the simplified list even when it
    // is a union.
    if (V->GetIsFact() && V->GetEntType() == etSIMPLE)
        return fsSimple;
    if (V->GetIsUnion())
        return V->GetIsFact() ? fsUnionFact : fsUnionPlan;
    return KindSet(V, V->GetIsFact());
}

TFamilySetKind DropSetOf(TProject *V)
{
    return KindSet(V, V->GetIsFact());
}

TFamily *FindFamilyByClassName(TProject *V, const QString &ClassName)
{
    const QString name = ClassName.trimmed();
    if (name.isEmpty() || !FindKvorClass(name))
        return nullptr;
    for (int i = 0; i < V->GetCount(); ++i) {
        TKvorObject *child = V->GetItems(i);
        if (child && name.compare(QLatin1StringView(child->ClassName()), Qt::CaseInsensitive) == 0)
            return dynamic_cast<TFamily *>(child);
    }
    return nullptr;
}

bool ClassNameInList(const QString &ClassName, const QStringList &List)
{
    const QString name = ClassName.trimmed();
    for (const QString &entry : List)
        if (entry.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void KvorCreateFamilies(TProject *V)
{
    if (!V)
        throw EAssertionFailed(QStringLiteral("KvorCrt00:  KvorCreateFamilies"));
    const QStringList list = FamilySet(CreationSetOf(V));
    for (int i = 0; i < list.size(); ++i) {
        if (FindFamilyByClassName(V, list[i]))
            continue;
        TKvorObject *created = V->CreateNewKvorObject(list[i].trimmed());
        if (!dynamic_cast<TFamily *>(created)) {
            delete created;
            throw EAssertionFailed(QStringLiteral("FamNames[%1] = \"%2\"").arg(i).arg(list[i]));
        }
    }
}

void KvorDropExtraFamilies(TProject *V)
{
    if (!V)
        throw EAssertionFailed(QStringLiteral("KvorCrt00:  KvorDropExtraFamilies"));
    const TFamilySetKind kind = DropSetOf(V);
    const QStringList &list = FamilySet(kind);
    // A list that names nothing is a list not filled in yet, not the wish for
    // a variant without families: dropping by it would lose every family of
    // the file at its next save.
    if (list.isEmpty()) {
        if (V->GetCount() > 0)
            qWarning("The family set %d is empty: the %d families of variant %d are kept", int(kind),
                     V->GetCount(), V->GetVarNum());
        return;
    }
    for (int i = V->GetCount() - 1; i >= 0; --i) {
        TKvorObject *child = V->GetItems(i);
        if (child && !ClassNameInList(QLatin1StringView(child->ClassName()), list))
            delete child;
    }
}

// ---- the creation registry ------------------------------------------------------------

static QString RegisterErrorText(const QString &Reason)
{
    return QStringLiteral("Ошибка регистрации процедур обмена: %1").arg(Reason);
}

void TRegisterList::Clear()
{
    while (!FList.empty())
        FList.pop_back();
}

void TRegisterList::Delete(int Index)
{
    KVOR_ASSERT(Index >= 0 && Index < Count(), "CreationRegs: TRegisterList.Delete");
    FList.erase(FList.begin() + Index);
}

int TRegisterList::Add(const TInitFamilyStruct *Cfs)
{
    const int index = Count();
    return Insert(index, Cfs) ? index : -1;
}

bool TRegisterList::Insert(int Index, const TInitFamilyStruct *Cfs)
{
    KVOR_ASSERT(Index >= 0 && Index <= Count(), "CreationRegs: TRegisterList.Insert");
    KVOR_ASSERT(Cfs != nullptr, "CreationRegs: TRegisterList.Insert");
    if (Cfs->Name.isEmpty())
        throw ETransferRegisterError(RegisterErrorText(QStringLiteral("Не задано имя класса")));
    int found = -1;
    if (Find(Cfs->Name, found))
        throw ETransferRegisterError(
            RegisterErrorText(QStringLiteral("Класс %1 уже зарегистрирован").arg(Cfs->Name)));
    FList.insert(FList.begin() + Index, *Cfs);
    return true;
}

bool TRegisterList::Find(const QString &ClsName, int &Index) const
{
    Index = -1;
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)].Name == ClsName) {
            Index = i;
            return true;
        }
    return false;
}

TRegisterList &CreationRegistry()
{
    static TRegisterList registry;
    return registry;
}

TActionProcEx KvorGetLoadProcToClassName(const QString &ClassName)
{
    int index = -1;
    return CreationRegistry().Find(ClassName, index) ? CreationRegistry().Entry(index).LoadProc : TActionProcEx();
}

TActionProcEx KvorGetStoreProcToClassName(const QString &ClassName)
{
    int index = -1;
    return CreationRegistry().Find(ClassName, index) ? CreationRegistry().Entry(index).StoreProc : TActionProcEx();
}

TActionProcEx KvorGetLoadProcToObject(TKvorObject *Obj)
{
    if (!Obj)
        throw EAssertionFailed(QStringLiteral("CreationRegs:  KvorGetLoadProcToObject"));
    return KvorGetLoadProcToClassName(QLatin1StringView(Obj->ClassName()));
}

TActionProcEx KvorGetStoreProcToObject(TKvorObject *Obj)
{
    if (!Obj)
        throw EAssertionFailed(QStringLiteral("CreationRegs:  KvorGetStoreProcToObject"));
    return KvorGetStoreProcToClassName(QLatin1StringView(Obj->ClassName()));
}
