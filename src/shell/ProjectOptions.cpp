/*
 * Holds the behaviour of one variant around its figures: answering numbered questions, switching
 * calculation options, copying and joining, shifting the time range and keeping display settings.
 * GetInfo answers from the variant's own fields, from the enterprise card, or by passing the
 * question to a family or to the owner. Most option setters first test whether the change is
 * allowed, then store it and, where needed, recalculate or mark data as modified, while the in-use
 * state suppresses much of that follow-up work. ChangedTimeRange depends on strict order: old date
 * positions are read first, then the dates move, the children follow, the forms are converted and
 * everything is evaluated. SaveSettings and ReadLookUpIni are a pair that stores only what differs
 * from the defaults.
 */
#include "shell/ProjectOptions.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "shell/ClassifierTables.h"
#include "shell/ProjectFiles.h"
#include "shell/Projects.h"

#include <limits>

using namespace ProjectOptions;

// The section depends on the variant number alone, so variant 7 uses "Project 7". Writer and
// reader both call this, which keeps them on the same section.
QString ProjectSettingsSection(int VarNum)
{
    return QStringLiteral("Project %1").arg(VarNum);
}

// ---- information codes ----------------------------------------------------------------------

static QString CardText(const TAdditionalOrgManagerInfo &Card, int Selector)
{
    switch (Selector) {
    case 1: return Card.szFullName.Get();
    case 2: return Card.szAddress.Get();
    case 3: return Card.szUrAddress.Get();
    case 4: return Card.szPAddress.Get();
    case 5: return Card.szBoss.Get();
    case 6: return Card.szPhoneBoss.Get();
    case 7: return Card.szBookKeeper.Get();
    case 8: return Card.szPhoneBK.Get();
    case 9: return Card.szEmail.Get();
    case 10: return Card.szOKATO.Get();
    case 11: return Card.szOKVED.Get();
    case 12: return Card.szWeb.Get();
    // An unknown selector gives an empty text here; GetInfo repeats the 1 to 12 range test to
    // decide whether that counts as an answer.
    default: return QString();
    }
}

// The value goes out through Dst and the result tells whether there was one: Code when answered, 0
// when not. Codes not handled here fall through to the project description.
quint16 TProject::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "Projects: TProject.GetInfo";
    const auto integer = [&](int value) -> quint16 {
        Dst.StoreInteger(value, kPlace);
        return Code;
    };
    const auto text = [&](const QString &value) -> quint16 {
        Dst.Ref<QString>(kPlace) = value;
        return Code;
    };
    const auto boolean = [&](bool value) -> quint16 {
        Dst.Ref<bool>(kPlace) = value;
        return Code;
    };
    // A code the variant routes to one of its families; no answer without it.
    // A family that does not answer passes the question to its owner, this
    // variant: that second asking gets no answer instead of going round.
    static thread_local int routing = 0;
    const auto family = [&](qint16 FamilyNo) -> quint16 {
        // The guard compares codes rather than counting depth, so a family may still ask the
        // variant a different routed code while it is answering this one.
        if (routing == Code)
            return 0;
        TKvorObject *f = SearchObject(FamilyNo, 0, 0);
        if (!f)
            return 0;
        // The outer code is kept because routed questions can nest; putting back 0 instead would
        // reopen the loop for the question still waiting outside.
        const int outer = routing;
        routing = Code;
        try {
            const quint16 answer = f->GetInfo(Dst, Code, I, J);
            routing = outer;
            return answer;
        } catch (...) {
            // The marker is shared by all variants on the thread. Left set after an exception, it
            // would make this code go unanswered for every one of them.
            routing = outer;
            throw;
        }
    };
    // The answer starts as false, so a code that nobody answers counts as not set.
    const auto flag = [&](quint16 AskCode) -> bool {
        bool answer = false;
        GetInfo(&answer, AskCode, I, J);
        return answer;
    };

    switch (Code) {
    case 601: return integer(FBaseFactProject);
    case 602: return integer(FVarNum);
    case 603: return integer(FEntNum);
    case 604: return integer(FBasisPlanVar);
    case 605: return integer(FBranchCodeId);
    case 606: return text(FNotes);
    // An index other than 0 or 1 is not answered, and Dst stays untouched.
    case 607: return J == 0 || J == 1 ? integer(FMaxProductLevels[J]) : quint16(0);
    case 608: return J == 0 || J == 1 ? integer(FMaxExpensesLevels[J]) : quint16(0);
    case 610: {
        // The card is fetched on first need. Even a failed refresh leaves an initialised card
        // behind, so the next question does not start another refresh; only a variant without an
        // enterprise number can still have none here.
        if (!FAddOrgInfo && FEntNum > 0)
            RefreshAddOrgInfo();
        if (!FAddOrgInfo)
            return 0;
        // A caller that asks for the record itself gets a pointer into the variant's own card. The
        // variant keeps ownership, and the pointer dies when a later refresh replaces the card.
        if (auto **record = Dst.As<TAdditionalOrgManagerInfo *>()) {
            *record = FAddOrgInfo.get();
            return Code;
        }
        // Callers pass the selector as the first integer; the description's
        // own code 631 passes it as the second, after a 0.
        const int selector = I != 0 ? I : J;
        // Both (11, 0) and (0, 11) select entry 11. For a selector outside 1 to 12 the destination
        // is still set to an empty text, although the result is 0.
        const QString value = CardText(*FAddOrgInfo, selector);
        text(value);
        return selector >= 1 && selector <= 12 ? Code : quint16(0);
    }
    case 611: return text(FWordDocumentName);
    case 612: return integer(FPatternProject);
    case 613: return FPatternProject > 0 ? boolean(FPatternIsFact) : quint16(0);
    case 614: return integer(FMaxLookUpIndex);
    case 615: {
        QString code;
        if (I == 0)
            GetInfo(&code, 610, 11, 0);
        else
            code = GetOKVEDCode();
        return text(code.isEmpty() ? QString() : GetOKVEDCodeWithTitle(code));
    }
    case 616: return text(FBranchCodeId > 0 ? GetOKONXCodeWithTitle(FBranchCode) : QString());
    case 617: return text(FOPFTitle);
    case 618: return text(FKFSTitle);
    case 619: return text(FKPPCode);
    case 620: return text(FOGRNCode);
    case 626: {
        // The relative-value options are bits 1 to 5 of the program's settings,
        // which the project manager keeps in 16 bits; the variant answers
        // their low byte, the option set its items ask for.
        quint16 settings = 0;
        // Without an owner, or when the owner does not answer, the question stays unanswered. The
        // 16-bit value is cut to its low byte, so 0x0123 is returned as 0x23.
        if (!FOwner || OwnerObject()->GetInfo(&settings, Code, I, J) == 0)
            return 0;
        Dst.StoreInteger(settings & 0xFF, kPlace);
        return Code;
    }
    case 655: return family(80);
    case 660:
        // A simple variant is judged by 665 alone. For the others the questions run in the order
        // 662, 661, 665 and stop at the first true one.
        if (FEntType == etSIMPLE)
            return boolean(flag(665));
        return boolean(flag(662) || flag(661) || flag(665));
    case 661:
    case 662:
    case 663:
    case 664:
    case 665: {
        // False is stored before the family is asked, and Code is returned whatever the family
        // does, so the caller always has a defined value. The table is indexed from 661: code 663
        // gives index 2, which is family 1.
        boolean(false);
        static constexpr qint16 kFamilies[] = {104, 105, 1, 8, 129};
        // This one item is answered as false without asking the family.
        if (Code == 663 && I == 8192)
            return Code;
        family(kFamilies[Code - 661]);
        return Code;
    }
    case 670: case 671: case 672: case 673: case 674: case 676:
        return family(42);
    case 675: case 688: case 2105: case 2106:
        return family(98);
    case 677: return text(QString());
    case 680: case 681: case 682: case 683:
        return family(46);
    case 689: return boolean(ZeroGainValue(I, J));
    case 690: return boolean(ZeroBalanceValue(I, J));
    case 2100: case 2101: case 2102: case 2103:
        return family(99);
    default:
        return TProjectDescription::GetInfo(Dst, Code, I, J);
    }
}

// Param is untyped, so the caller must match the code: a QString for 606 and 611, an int for 607
// and 608. Null, unknown codes and a J other than 0 or 1 change nothing.
void TProject::SetInfo(const void *Param, quint16 Code, int, int J)
{
    if (!Param)
        return;
    switch (Code) {
    case 606: FNotes = *static_cast<const QString *>(Param); break;
    case 607: if (J == 0 || J == 1) FMaxProductLevels[J] = *static_cast<const int *>(Param); break;
    case 608: if (J == 0 || J == 1) FMaxExpensesLevels[J] = *static_cast<const int *>(Param); break;
    case 611: FWordDocumentName = *static_cast<const QString *>(Param); break;
    default: break;
    }
}

// ---- the enterprise card --------------------------------------------------------------------------

void TProject::RefreshAddOrgInfo()
{
    // The card is filled into a fresh record and replaces the variant's only
    // when the organisation manager answered: a refresh that fails must not
    // wipe the card the variant already holds (it goes into every save).
    auto card = std::make_unique<TAdditionalOrgManagerInfo>();
    InitAdditionalOrgManagerInfo(*card);
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    record.PrjEntNum = FEntNum;
    // The record only borrows the card; the local pointer still owns it while the hook fills it
    // in.
    record.Reserved = card.get();
    const auto &refresh = ProjectFileHooks().RefreshEnterpriseCard;
    // A missing hook counts as a refusal. The blank card is then kept only if the variant had
    // none, and the codes and titles below keep their values.
    if (!refresh || !refresh(&record)) {
        if (!FAddOrgInfo)
            FAddOrgInfo = std::move(card);
        return;
    }
    // From here the refresh has succeeded, so the card and the separate codes are replaced
    // together and describe the same enterprise.
    FAddOrgInfo = std::move(card);
    FINNCode = record.PrjINN.Get();
    FOKPOCode = record.PrjOKPO.Get();
    FKPPCode = record.PrjKPP.Get();
    FOGRNCode = record.PrjOGRN.Get();
    FKFSCode = record.PrjKFSCode;
    FOPFCode = record.PrjOPFCode;
    FKFSTitle = record.PrjKFSTitle.Get();
    FOPFTitle = record.PrjOPFTitle.Get();
}

// ---- options -------------------------------------------------------------------------------------

bool TProject::ChangeOption(quint8 Element, bool Value)
{
    // The result tells whether the element really changed, which lets a caller mark the variant
    // dirty only when there is something to save.
    if (FFlags.Contains(Element) == Value)
        return false;
    if (Value)
        FFlags.Include(Element);
    else
        FFlags.Exclude(Element);
    return true;
}

bool TProject::GetAgroWithECXN() { return FFlags.Contains(AgroWithECXN); }

// For any kind but agricultural the value is turned into false, so passing true to a trade variant
// clears the option rather than leaving it alone.
void TProject::SetAgroWithECXN(bool Value)
{
    ChangeOption(AgroWithECXN, Value && FEntType == etAGRO);
}

bool TProject::GetNZPCalculation() { return FFlags.Contains(NZPCalculation); }
bool TProject::GetProductForOwnUse() { return FFlags.Contains(ProductForOwnUse); }
bool TProject::GetHasSemiFinishedProduct() { return FFlags.Contains(SemiFinishedProduct); }

namespace {

// The three plan production options share their rules; Reports asks the gain
// item whether its data still use the option.
bool SetPlanProductionOption(TProject *P, bool Value, bool Current, const std::function<bool(TKvorObject *)> &Reports)
{
    // This only decides whether the change may go ahead; the calling setter stores it. Only plan
    // variants of the production and agricultural kinds have these options, and setting the
    // present value again is refused, so no recalculation or message follows.
    const TCalcType kind = P->GetEntType();
    if (P->GetIsFact() || (kind != etPRODUCTION && kind != etAGRO) || Value == Current)
        return false;
    // Switching on needs no further question. Switching off is refused while the gain item still
    // reports use of the option, and also during destruction, before the gain item is looked up.
    if (!Value) {
        if (P->GetDestroying())
            return false;
        TKvorObject *gain = P->GetGainItem();
        KVOR_ASSERT(gain != nullptr, "Projects: TProject option setter");
        if (Reports(gain))
            return false;
    }
    return true;
}

} // namespace

void TProject::SetNZPCalculation(bool Value)
{
    if (!SetPlanProductionOption(this, Value, GetNZPCalculation(),
                                 [](TKvorObject *gain) { return gain->GetNZPCalculation(); }))
        return;
    // The option is stored before the recalculation and the message, so whoever asks the variant
    // during either sees the new value.
    ChangeOption(NZPCalculation, Value);
    // Only switching on recalculates, and not while the variant is in use. The owner is told
    // afterwards in both directions, with this variant in LParam.
    if (Value && !DoGetInUse())
        RecalcProject(21, 0, GetRange());
    if (FOwner)
        FOwner->Perform(VmNZPChanged, 0, intptr_t(this));
}

void TProject::SetProductForOwnUse(bool Value)
{
    if (!SetPlanProductionOption(this, Value, GetProductForOwnUse(),
                                 [](TKvorObject *gain) { return gain->GetProductForOwnUse(); }))
        return;
    ChangeOption(ProductForOwnUse, Value);
    if (FOwner)
        FOwner->Perform(VmOwnUseChanged, 0, intptr_t(this));
}

void TProject::SetHasSemiFinishedProduct(bool Value)
{
    if (!SetPlanProductionOption(this, Value, GetHasSemiFinishedProduct(),
                                 [](TKvorObject *gain) { return gain->GetHasSemiFinishedProduct(); }))
        return;
    // Unlike the two setters above, this one neither recalculates nor tells the owner.
    ChangeOption(SemiFinishedProduct, Value);
}

bool TProject::GetPropertyTaxInMainCost() { return FFlags.Contains(PropertyTaxInMainCost); }
bool TProject::GetLandTaxInMainCost() { return FFlags.Contains(LandTaxInMainCost); }

void TProject::SetPropertyTaxInMainCost(bool Value)
{
    if (Value == GetPropertyTaxInMainCost())
        return;
    // A fact variant passes the value to family 1, a plan variant to three families in turn. The
    // variant's own option changes last: if a family throws, the old value stays and a repeated
    // call is not stopped by the equality test.
    if (FIsFact) {
        RequireFamily(1, "Projects: TProject.SetPropertyTaxInMainCost")->SetPropertyTaxInMainCost(Value);
    } else {
        for (qint16 n : {qint16(23), GetCostPriceFamilyNo(), qint16(22)})
            RequireFamily(n, "Projects: TProject.SetPropertyTaxInMainCost")->SetPropertyTaxInMainCost(Value);
    }
    ChangeOption(PropertyTaxInMainCost, Value);
}

void TProject::SetLandTaxInMainCost(bool Value)
{
    if (Value == GetLandTaxInMainCost())
        return;
    // The order is the same as for the property tax: families first, own option last.
    if (FIsFact) {
        RequireFamily(1, "Projects: TProject.SetLandTaxInMainCost")->SetLandTaxInMainCost(Value);
    } else {
        for (qint16 n : {qint16(23), GetCostPriceFamilyNo(), qint16(22)})
            RequireFamily(n, "Projects: TProject.SetLandTaxInMainCost")->SetLandTaxInMainCost(Value);
    }
    ChangeOption(LandTaxInMainCost, Value);
}

TStrategicKPECalcMethod TProject::GetStrategicKPECalcMethod()
{
    // The method is kept as one element of the option set: present means scmCommandMinFin, absent
    // means scmSection3ofBalance.
    return FFlags.Contains(StrategicCommandMinFin) ? scmCommandMinFin : scmSection3ofBalance;
}

void TProject::SetStrategicKPECalcMethod(TStrategicKPECalcMethod Value)
{
    if (ChangeOption(StrategicCommandMinFin, Value == scmCommandMinFin))
        SetDirty(true);
}

void TProject::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    if (Value == GetIndirectCostByProduct())
        return;
    TProjectDescription::SetIndirectCostByProduct(Value);
    // While the variant is in use only the value is stored; neither the cost price item nor the
    // variant is marked as changed.
    if (DoGetInUse())
        return;
    RunInUpdate([&] {
        TKvorObject *item = DoGetCostPriceItem();
        KVOR_ASSERT(item != nullptr, "Projects: TProject.SetIndirectCostByProduct");
        // The item receives the value only for icpAllProducts; for any other value it is just
        // marked as modified.
        if (Value == icpAllProducts)
            item->SetIndirectCostByProduct(Value);
        item->SetModified(true);
        SetDirty(true);
    });
}

void TProject::SetCostSharing(TIndirectCostsMetod Value)
{
    if (Value == FCostSharing || FEntType == etTRADE || GetIsUnion())
        return;
    // The return inside the block leaves only the block, so the update bracket is closed properly
    // even when the variant is in use and just the value is stored.
    RunInUpdate([&] {
        TProjectDescription::SetCostSharing(Value);
        if (DoGetInUse())
            return;
        TKvorObject *item = DoGetCostPriceItem();
        KVOR_ASSERT(item != nullptr, "Projects: TProject.SetCostSharing");
        item->SetModified(true);
        RecalcProject(GetCostPriceFamilyNo(), 0, GetRange());
        SetDirty(true);
    });
}

namespace {

TKvorItem *RequireItem(TKvorObject *Found, const char *Place)
{
    // The cast gives null both for a missing object and for one of another class, so either case
    // raises the assertion and callers can use the result without a test.
    auto *item = dynamic_cast<TKvorItem *>(Found);
    if (!item)
        throw EAssertionFailed(QStringLiteral("Assertion failed (%1)").arg(QLatin1StringView(Place)));
    return item;
}

// A child of (2, 91) that is included and carries direct costs. Every child is
// walked: the count of live children would stop short once one was deleted.
bool HasDirectMaterialChild(TKvorItem *Materials)
{
    for (int i = 0; i < Materials->GetCount(); ++i)
        if (TKvorItem *child = Materials->GetChildren(i); child && !child->FlagSet(128) && child->GetHasDirectCost())
            return true;
    return false;
}

} // namespace

// Tells whether indirect costs can be shared out by the given base. The kind of activity is
// checked first, then whether the cost price family holds the data that base needs; bases without
// a case of their own are allowed.
bool TProject::CanCostSharing(TIndirectCostsMetod Value)
{
    static const char *const kPlace = "Projects: TProject.CanCostSharing";
    if (GetIsUnion() || (FEntType != etPRODUCTION && FEntType != etSERVICE && FEntType != etAGRO))
        return false;
    // The range test relies on the declared order of the enumeration, so inserting or moving a
    // value there changes what a service variant accepts.
    if (FEntType == etSERVICE && (Value < icmMATRES || Value > icmGAIN))
        return false;
    if (FIsFact && FEntType != etSERVICE && Value == icmPRICE)
        return false;
    const qint16 f = GetCostPriceFamilyNo();
    switch (Value) {
    case icmMATRES:
        return HasDirectMaterialChild(RequireItem(SearchObject(f, 2, 91), kPlace));
    case icmSALARY: {
        TKvorItem *salary = RequireItem(SearchObject(f, 2, 7), kPlace);
        // The salary item must be included and must not be of the meINTOTAL kind.
        return !salary->FlagSet(128) && salary->GetInTotal() != meINTOTAL;
    }
    case icmALLDIRECT: {
        // One suitable material child is enough. Failing that, item 7 or 51 directly under the
        // root must be included, have children and carry direct cost.
        if (HasDirectMaterialChild(RequireItem(SearchObject(f, 2, 91), kPlace)))
            return true;
        TKvorItem *root = RequireItem(SearchObject(f, 2, 0), kPlace);
        for (int i = 0; i < root->GetCount(); ++i) {
            TKvorItem *child = root->GetChildren(i);
            if (child && (child->GetIdentNo() == 7 || child->GetIdentNo() == 51) && !child->FlagSet(128) &&
                child->GetHasChildren() && child->GetHasDirectCost())
                return true;
        }
        return false;
    }
    case icmCOUNT:
        // A plan with semi-finished products cannot share by count. Otherwise the root of group 1
        // decides by its flag, in family 2 for a fact and family 20 for a plan.
        if (!FIsFact && GetHasSemiFinishedProduct())
            return false;
        return RequireItem(SearchObject(FIsFact ? 2 : 20, 1, 0), kPlace)->EcoFlagSet(TEcoFlag(36));
    default:
        return true;
    }
}

// ---- copy and join -------------------------------------------------------------------------------

void TProject::CloneTo(TKvorObject *Dest)
{
    // The classes must match exactly: a descendant would pass the cast but is still refused by the
    // second test.
    auto *dest = dynamic_cast<TProject *>(Dest);
    if (!dest || Dest->KvorClassType() != KvorClassType())
        InvalidCastError(Dest, this);
    dest->RunInUpdate([&] {
        dest->FVarNum = FVarNum;
        // Families are paired by number, not by position, and one that the destination lacks is
        // skipped.
        for (int i = 0; i < GetCount(); ++i)
            if (auto *family = dynamic_cast<TFamily *>(GetItems(i)))
                if (TFamily *target = dest->GetFamilies(family->GetIdentNo()))
                    family->CloneTo(target);
        dest->FInDynamics = FInDynamics;
        dest->FPerPeriod = FPerPeriod;
        dest->FNotes = FNotes;
        dest->SetOnlyInput(GetOnlyInput());
        for (int j = 0; j < 2; ++j) {
            dest->FMaxProductLevels[j] = FMaxProductLevels[j];
            dest->FMaxExpensesLevels[j] = FMaxExpensesLevels[j];
        }
    });
    // The mark goes on the source, not on the copy, and only once the copying has finished without
    // an exception.
    SetWasCopied(true);
}

void TProject::JoinTo(TJoinStruct *P)
{
    if (!P)
        return;
    // The in-use state covers the whole join. It is taken off afterwards, also on an exception,
    // but only if it was not already set on entry, so an outer user of the state is not disturbed.
    const bool wasInUse = DoGetInUse();
    FStates.Include(vstInUse);
    const auto restore = [&] {
        if (!wasInUse)
            FStates.Exclude(vstInUse);
    };
    try {
        for (int i = 0; i < GetCount(); ++i) {
            auto *family = dynamic_cast<TFamily *>(GetItems(i));
            if (!family)
                continue;
            const qint16 number = family->GetIdentNo();
            // Each family works on its own copy, so the Dest found for one family does not reach
            // the next and the caller's structure stays as it was.
            TJoinStruct copy = *P;
            if (P->DestProject) {
                copy.Dest = P->DestProject->SearchObject(number, 0, 0);
                KVOR_ASSERT(copy.Dest != nullptr, "Projects: TProject.JoinTo");
            } else if (number != 104 && number != 105 && number != 129) {
                // Without a destination variant only families 104, 105 and 129 join, using the
                // Dest the caller supplied.
                continue;
            }
            family->JoinTo(&copy);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TProject::CanJoinData(TKvorObject *P, bool Exactly)
{
    // A plan is always refused. For production, service and agricultural variants family 1 decides
    // if it exists; the remaining cases are accepted.
    if (!FIsFact)
        return false;
    if (FEntType == etPRODUCTION || FEntType == etSERVICE || FEntType == etAGRO)
        if (TFamily *family = GetFamilies(1))
            return family->CanJoinData(P, Exactly);
    return true;
}

// ---- shift of the time range ---------------------------------------------------------------------

void TProject::ChangedTimeRange(int nMonths)
{
    const TDateTime d2000 = EncodeDate(2000, 4, 1);
    const TDateTime d2004 = EncodeDate(2004, 1, 1);
    const TDateTime d2007 = EncodeDate(2007, 1, 1);
    const TDateTime d2011 = EncodeDate(2011, 2, 1);

    // A fact variant that starts in January is judged by its second date. With dates 1 January and
    // 1 April 2011 the first is taken as 1 April, so the variant does not count as starting before
    // 1 February 2011 and is not converted for that form.
    TDateTime first = DoGetDate(0);
    int y = 0, m = 0, d = 0;
    DecodeDate(first, y, m, d);
    if (FIsFact && m == 1)
        first = DoGetDate(1);
    // These positions belong to the old dates and must be read before the range moves; they mark
    // where the newer forms already began.
    const int old2000 = GetDateIndex(d2000);
    const int old2011 = GetDateIndex(d2011);

    // Both ends move by the same number of months. The cached dates are then reset, and
    // vstSecondary is set before Init so that Init runs with it.
    FFromTime = IncMonth(FFromTime, nMonths);
    FToTime = IncMonth(FToTime, nMonths);
    ResetDates();
    FStates.Include(vstSecondary);
    Init(nullptr);
    SetDirty(true);

    // The children follow only now, so the variant already shows them the new dates. Empty slots
    // and children that do not ask for the change are skipped.
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i); child && child->NeedTimeRangeChanged())
            child->ChangedTimeRange(nMonths);

    if (FEntType != etSIMPLE) {
        static const char *const kPlace = "Projects: TProject.ChangedTimeRange";
        const TDateTime newFirst = DoGetDate(0);
        const TDateTime newLast = DoGetToTime();
        const int range = GetRange();
        // A plan crosses D when its start does: from 1 January 2006, 12 months reach 1 January
        // 2007, but 6 months do not. A fact crosses when it moves forward and its end reaches D.
        // In both cases the old start must lie before D.
        const auto reaches = [&](TDateTime D) {
            return first < D && (FIsFact ? newLast >= D && nMonths > 0 : newFirst >= D);
        };
        // Gives the periods of a fact that newly fall under a form; a plan gets 0 and 0. If D
        // stood at index 5 before the shift and stands at 3 after it, the result is 3 to 4, since
        // periods from 5 on already used the form. If D had no old index above 0, the range runs
        // to the end.
        const auto bounds = [&](TDateTime D, int Lowest, int OldIndex, int &From, int &To) {
            From = 0;
            To = 0;
            if (!FIsFact)
                return;
            From = std::max(Lowest, GetDateIndex(D));
            To = OldIndex > 0 ? OldIndex - 1 : range;
        };
        bool converted2000 = false;
        int from = 0, to = 0;
        if (reaches(d2000)) {
            bounds(d2000, 1, old2000, from, to);
            RequireFamily(104, kPlace)->ConvertToForm2000(from, to);
            RequireFamily(105, kPlace)->ConvertToForm2000(from, to);
            converted2000 = true;
        } else if (!FIsFact && first < d2004 && newFirst >= d2004) {
            // Reached only when the 2000 form was not crossed. No conversion is run for this date;
            // the two balance items are just marked as modified, and both must exist.
            TFamily *balance = RequireFamily(104, kPlace);
            for (qint16 ident : {qint16(4900), qint16(7000)}) {
                TKvorObject *item = balance->FindItemWord(0, ident);
                if (!item)
                    throw EAssertionFailed(QStringLiteral("Assertion failed (%1)").arg(QLatin1StringView(kPlace)));
                item->SetModified(true);
            }
        }
        if (reaches(d2007)) {
            // The old index is passed as 0, so a fact is converted from the new position of D to
            // the end of the range.
            bounds(d2007, 0, 0, from, to);
            if (auto *income = dynamic_cast<TForm2007Convertible *>(RequireFamily(105, kPlace)))
                income->ConvertToForm2007(from, to);
        }
        if (reaches(d2011)) {
            bounds(d2011, 0, old2011, from, to);
            RequireFamily(104, kPlace)->ConvertToForm2011(from, to);
            RequireFamily(105, kPlace)->ConvertToForm2011(from, to);
            if (FIsFact)
                RequireFamily(8, kPlace)->ConvertToForm2011(from, to);
        }
        // Parsing comes after the 2007 and 2011 conversions, so it works on converted families. It
        // is left out when the 2000 conversion ran.
        if (!converted2000) {
            RequireFamily(104, kPlace)->Parse();
            RequireFamily(105, kPlace)->Parse();
        }
    }

    // Evaluation runs in the in-use state, in which setters such as SetCostSharing only store
    // their value instead of starting a recalculation of their own. The earlier state returns on
    // success and on failure.
    const bool wasInUse = DoGetInUse();
    FStates.Include(vstInUse);
    try {
        EvaluateAll();
    } catch (...) {
        if (!wasInUse)
            FStates.Exclude(vstInUse);
        throw;
    }
    if (!wasInUse)
        FStates.Exclude(vstInUse);
}

// ---- per-variant settings ------------------------------------------------------------------------

void TProject::SaveSettings()
{
    // A variant that still counts as new leaves no section behind.
    if (DoGetIsNewProject())
        return;
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    const QString section = ProjectSettingsSection(FVarNum);
    // A key exists only while its value differs from the default. Deleting it otherwise matters,
    // because an older value would come back at the next reading.
    const auto writeOrDelete = [&](const QString &key, bool write, const std::function<void()> &writer) {
        if (write)
            writer();
        else
            ini->DeleteKey(section, key);
    };
    ini->DeleteKey(section, QStringLiteral("LookUpStart"));
    ini->DeleteKey(section, QStringLiteral("LookUpStop"));
    // The two ends are written as a pair even if just one differs from the full range, and only
    // while the look-up period type equals the variant's own.
    if (DoGetLookUpTimeType() == GetTimeType() && (DoGetFromTime() != FStartLookUp || DoGetToTime() != FStopLookUp)) {
        ini->WriteFloat(section, QStringLiteral("LookUpStart"), FStartLookUp);
        ini->WriteFloat(section, QStringLiteral("LookUpStop"), FStopLookUp);
    }
    // The period is stored as a date, not as an index, so the reader finds the right position
    // again even if the indexes have moved.
    writeOrDelete(QStringLiteral("BasePeriod"), FBasePeriod != FLookUpStartIndex,
                  [&] { ini->WriteFloat(section, QStringLiteral("BasePeriod"), DoGetDate(FBasePeriod)); });
    writeOrDelete(QStringLiteral("LookUpScaleID"), FLookUpScaleID != FScaleID,
                  [&] { ini->WriteInteger(section, QStringLiteral("LookUpScaleID"), FLookUpScaleID); });
    const bool analysis = FAnalysisType.CalcType != atOriginal;
    writeOrDelete(QStringLiteral("AnlCalcType"), analysis,
                  [&] { ini->WriteInteger(section, QStringLiteral("AnlCalcType"), FAnalysisType.CalcType); });
    writeOrDelete(QStringLiteral("AnlBasic"), analysis,
                  [&] { ini->WriteInteger(section, QStringLiteral("AnlBasic"), FAnalysisType.Basic); });
    writeOrDelete(QStringLiteral("BasicIdx"), analysis,
                  [&] { ini->WriteInteger(section, QStringLiteral("BasicIdx"), FBasicDataIdx); });
    writeOrDelete(QStringLiteral("InDynamics"), DoGetInDynamics() != ficDYNAMIC,
                  [&] { ini->WriteInteger(section, QStringLiteral("InDynamics"), DoGetInDynamics()); });
    // The default differs between fact and plan, so the same kind may be stored for one and left
    // out for the other.
    const TFinValuesKind perPeriodDefault = FIsFact ? fvFORM2AVERAGE : fvPERPERIOD;
    writeOrDelete(QStringLiteral("PerPeriod"), DoGetPerPeriod() != perPeriodDefault,
                  [&] { ini->WriteInteger(section, QStringLiteral("PerPeriod"), DoGetPerPeriod()); });
    writeOrDelete(QStringLiteral("MaxProductLevels"), FMaxProductLevels[1] != -1,
                  [&] { ini->WriteInteger(section, QStringLiteral("MaxProductLevels"), FMaxProductLevels[1]); });
    writeOrDelete(QStringLiteral("MaxExpensesLevels"), FMaxExpensesLevels[0] != -1,
                  [&] { ini->WriteInteger(section, QStringLiteral("MaxExpensesLevels"), FMaxExpensesLevels[0]); });
    writeOrDelete(QStringLiteral("CanShowTotal"), FCanShowTotal,
                  [&] { ini->WriteBool(section, QStringLiteral("CanShowTotal"), true); });
    writeOrDelete(QStringLiteral("CanShowYearTotal"), FCanShowYearTotal,
                  [&] { ini->WriteBool(section, QStringLiteral("CanShowYearTotal"), true); });
    // A section left without keys is removed, which lets the reader stop at its first test.
    if (ini->ReadSection(section).isEmpty())
        ini->EraseSection(section);
}

void TProject::ReadLookUpIni()
{
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    const QString section = ProjectSettingsSection(FVarNum);
    if (!ini->SectionExists(section))
        return;
    // The smallest integer fails every "v >= 0" test below, so an absent key and an invalid value
    // both leave the field alone. Using -1 would not do, since it is a valid level.
    constexpr qint32 kAbsent = std::numeric_limits<qint32>::min();
    const auto integer = [&](const char *key) { return ini->ReadInteger(section, QLatin1StringView(key), kAbsent); };
    const int range = GetRange();

    if (FProjectType != ptStrategic) {
        const TDateTime from = DoGetFromTime();
        const TDateTime to = DoGetToTime();
        TDateTime start = ini->ReadFloat(section, QStringLiteral("LookUpStart"), from);
        // A start before the range is pulled up to its beginning. It is applied only at index 1 to
        // range: with a range of 8, index 0 or 9 leaves the look-up start as it was.
        if (start < from)
            start = from;
        if (const int idx = IndexOfDate(start); idx > 0 && idx <= range)
            SetStartLookUp(start);
        TDateTime stop = ini->ReadFloat(section, QStringLiteral("LookUpStop"), to);
        if (stop > to)
            stop = to;
        if (IndexOfDate(stop) > 0)
            SetStopLookUp(stop);
        // This must follow SetStartLookUp, because the look-up start is the default base period;
        // SaveSettings leaves the key out when the two are equal.
        FBasePeriod = quint16(FLookUpStartIndex);
        if (ini->ValueExists(section, QStringLiteral("BasePeriod"))) {
            const int idx = IndexOfDate(ini->ReadFloat(section, QStringLiteral("BasePeriod"), 0));
            if (idx > 0 && idx <= range)
                FBasePeriod = quint16(idx);
        }
    }
    if (const qint32 scale = integer("LookUpScaleID"); scale != kAbsent && scale != 0)
        DoSetLookUpScaleID(scale);
    if (const qint32 v = integer("InDynamics"); v >= 0 && v <= ficONDATE)
        FInDynamics = TFinImpactCase(v);
    if (const qint32 v = integer("PerPeriod"); v >= 0 && v <= fvALLWAYSGRANDTOTAL)
        FPerPeriod = TFinValuesKind(v);
    // SaveSettings does not write this key. A valid value is applied once and then deleted, and
    // the two analysis keys below are read after it, so they have the last word.
    if (const qint32 v = integer("FinAnalysisType"); v >= 0 && v <= faChainAbsDeviation) {
        DoSetFinAnalysisType(TFinAnalyzeType(v));
        ini->DeleteKey(section, QStringLiteral("FinAnalysisType"));
    }
    if (const qint32 v = integer("AnlCalcType"); v >= 0 && v <= atIndex)
        FAnalysisType.CalcType = TAnlCalcType(v);
    if (const qint32 v = integer("AnlBasic"); v >= 0 && v <= btArithMean)
        FAnalysisType.Basic = TAnlBasic(v);
    if (const qint32 v = integer("BasicIdx"); v != kAbsent)
        SetBasicDataIdx(v);
    // Only the listed levels are accepted; 0 or 3, for example, keeps the present value. The
    // expenses key below has its own, wider list.
    if (const qint32 v = integer("MaxProductLevels"); v == -1 || v == 1 || v == 2)
        FMaxProductLevels[1] = v;
    if (const qint32 v = integer("MaxExpensesLevels"); v == -1 || v == -2 || v == 1 || v == 2 || v == 3)
        FMaxExpensesLevels[0] = v;
    // A missing key means false, which matches SaveSettings: it writes these two only when they
    // are true.
    FCanShowYearTotal = ini->ReadBool(section, QStringLiteral("CanShowYearTotal"), false);
    FCanShowTotal = ini->ReadBool(section, QStringLiteral("CanShowTotal"), false);
}
