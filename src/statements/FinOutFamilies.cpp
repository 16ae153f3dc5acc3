/*
 * Sets up the output families and bends the shared evaluation to what their lines read. A
 * constructor gives its family a number and a priority, then asks CreateItems for the lines of
 * chosen catalogue groups, so project type and fact or plan must already be known from the owner
 * at that point. Later Parse gathers the sections a plan's balance depends on, and the Evaluate
 * overrides mark lines as modified before handing over to the inherited evaluation. The ratio
 * family also filters user indicators as they are created and empties their cache when look-up
 * settings change.
 */
#include "statements/FinOutFamilies.h"

#include "core/PrivateMessages.h"

#include <algorithm>

KVOR_DEFINE_OBJECT_CLASS(TFinGlobalOutFactFamily, TGlbFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalOutPlanFamily, TGlbFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalBalanceFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalReportFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalAgrBalanceFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalRFBFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalStructureBalanceFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalTempFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalGAAPReportFactFamily, TFinLocalOutFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalKoeffsFactFamily, TFinLocalOutFamily)

namespace {

// The class name passed to CreateItems as text; it must stay in step with the class name itself.
const QString kOutLine = QStringLiteral("TFinLocalOutItem");

// Numbers a family, sets its priority and creates the lines of the groups of
// one catalogue.
void Fill(TFinLocalOutFamily *Family, qint16 Catalogue, std::initializer_list<qint16> Groups)
{
    // One CreateItems call per group, in list order; the calling constructor has already set the
    // number and priority.
    for (qint16 group : Groups)
        Family->CreateItems(kOutLine, Catalogue, group);
}

// Fact variants take 10107 and plans 10108. The balance and report families below do not use this:
// they read 10107 for plans too.
qint16 CatalogueOf(TKvorObject *Family)
{
    return Family->GetIsFact() ? kFinOutFactCatalogueNo : kFinOutPlanCatalogueNo;
}

// Marks every line of Family for evaluation while the variant is evaluated
// whole (in use).
void MarkEveryLineInAWholeEvaluation(TFinLocalOutFamily *Family)
{
    // Outside a whole evaluation the lines keep the marks they have.
    if (!Family->GetInUse())
        return;
    for (int k = 0; k < Family->GetCount(); ++k)
        if (auto *line = dynamic_cast<TFinLocalBaseItem *>(Family->GetItems(k)))
            line->SetModified(true);
}

} // namespace

// ---- catalogues ----------------------------------------------------------------------------

TFinGlobalOutFactFamily::TFinGlobalOutFactFamily(TKvorHostObject *AOwner) : TGlbFamily(AOwner)
{
    FIdentNo = kFinOutFactCatalogueNo;
    FDefaultRows = 2;
}

quint16 TFinGlobalOutFactFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 907) {
        // The new line gets this family as its owner and is handed out through Dst as a plain
        // TKvorObject pointer.
        Dst.Ref<TKvorObject *>("TFinGlobalOutFactFamily.GetInfo(907)") = new TFinGlobalOutItem(this);
        return Code;
    }
    return TGlbFamily::GetInfo(Dst, Code, I, J);
}

TFinGlobalOutPlanFamily::TFinGlobalOutPlanFamily(TKvorHostObject *AOwner) : TGlbFamily(AOwner)
{
    FIdentNo = kFinOutPlanCatalogueNo;
    FDefaultRows = 3;
}

// ---- output families ------------------------------------------------------------------------

TFinLocalBalanceFactFamily::TFinLocalBalanceFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 108;
    // Parse treats a lower priority as evaluated earlier, so 115 stands after family 109 (90) and
    // before the analyses (120) and the ratios (160).
    FPriority = 115;
    Fill(this, kFinOutFactCatalogueNo, {qint16(GetProjectType() == ptFactMP ? 110 : 10)});
}

bool TFinLocalBalanceFactFamily::ZeroBalanceValue(int Idx, int Column)
{
    // The order of the operands matters: a plan answers false before the inherited call is
    // reached.
    return GetIsFact() && TFinLocalOutFamily::ZeroBalanceValue(Idx, Column);
}

bool TFinLocalBalanceFactFamily::ZeroGainValue(int Idx, int Column)
{
    return GetIsFact() && TFinLocalOutFamily::ZeroGainValue(Idx, Column);
}

void TFinLocalBalanceFactFamily::Parse()
{
    TFinLocalOutFamily::Parse();
    // Emptied on each Parse so that sections from an earlier pass do not linger; in a fact variant
    // the set stays empty.
    FSources = TFamilyNumbers();
    if (!GetIsPlan())
        return;
    // The profit the lines read follows nearly every section of a plan: the
    // family watches every section evaluated before it.
    TKvorObject *project = GetProject();
    auto *host = dynamic_cast<TKvorHostObject *>(project);
    // The priority test is strict, so a section of equal priority is not watched. The ident range
    // matters because the set takes a quint8: without it 10107 would be cut to 123 and family 123
    // would be watched by mistake. Family 109, with priority 90, passes both tests.
    for (int k = 0; host && k < host->GetCount(); ++k)
        if (auto *family = dynamic_cast<TFamily *>(host->GetItems(k));
            family && family != this && family->GetPriority() < GetPriority() && family->GetIdentNo() >= 0 &&
            family->GetIdentNo() <= 255)
            FSources.Include(quint8(family->GetIdentNo()));
}

void TFinLocalBalanceFactFamily::Evaluate(int FromIndex, int ToIndex)
{
    // The marks must be set before the inherited call, which would otherwise see just the lines
    // already marked. A fact variant goes straight to that call.
    if (GetIsPlan() && (GetModified() || GetInUse()))
        for (int k = 0; k < GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalBaseItem *>(GetItems(k)))
                line->SetModified(true);
    TFinLocalOutFamily::Evaluate(FromIndex, ToIndex);
}

TFinLocalReportFactFamily::TFinLocalReportFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 109;
    FPriority = 90;
    Fill(this, kFinOutFactCatalogueNo, {qint16(GetProjectType() == ptFactMP ? 111 : 11)});
}

bool TFinLocalReportFactFamily::ZeroBalanceValue(int Idx, int Column)
{
    return GetIsFact() && TFinLocalOutFamily::ZeroBalanceValue(Idx, Column);
}

bool TFinLocalReportFactFamily::ZeroGainValue(int Idx, int Column)
{
    return GetIsFact() && TFinLocalOutFamily::ZeroGainValue(Idx, Column);
}

TKvorItem *TFinLocalReportFactFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    qint16 family = 0;
    if (AGroupNo == 1 || AGroupNo == 104)
        family = 105;
    else if (AGroupNo == 2)
        family = 106;
    // Groups without a redirection are looked up as in the base class.
    if (family == 0)
        return TFinLocalOutFamily::FindItemWord(AGroupNo, AIdentNo);
    TKvorObject *project = GetProject();
    // A redirected group has no fallback to the inherited search: a missing project or line gives
    // null.
    return project ? dynamic_cast<TKvorItem *>(project->SearchObject(family, AGroupNo, AIdentNo)) : nullptr;
}

TFinLocalAgrBalanceFactFamily::TFinLocalAgrBalanceFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 121;
    FPriority = 120;
    Fill(this, CatalogueOf(this), {14});
}

void TFinLocalAgrBalanceFactFamily::Evaluate(int FromIndex, int ToIndex)
{
    MarkEveryLineInAWholeEvaluation(this);
    TFinLocalOutFamily::Evaluate(FromIndex, ToIndex);
}

TFinLocalRFBFactFamily::TFinLocalRFBFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 122;
    FPriority = 120;
    // A ptFactMP variant leaves this family without lines.
    if (GetProjectType() != ptFactMP)
        Fill(this, CatalogueOf(this), {17, 18});
}

void TFinLocalRFBFactFamily::Evaluate(int FromIndex, int ToIndex)
{
    MarkEveryLineInAWholeEvaluation(this);
    TFinLocalOutFamily::Evaluate(FromIndex, ToIndex);
}

TFinLocalStructureBalanceFactFamily::TFinLocalStructureBalanceFactFamily(TKvorHostObject *AOwner)
    : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 123;
    FPriority = 120;
    // The project type is tested before fact or plan. Group 42 is taken just by the fact variants
    // that are not ptFactMP.
    if (GetProjectType() == ptFactMP)
        Fill(this, kFinOutFactCatalogueNo, {112, 113});
    else if (GetIsFact())
        Fill(this, kFinOutFactCatalogueNo, {30, 31, 42});
    else
        Fill(this, kFinOutPlanCatalogueNo, {30, 31});
}

TFinLocalTempFactFamily::TFinLocalTempFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 151;
    FPriority = 120;
    Fill(this, CatalogueOf(this), {50, 51});
}

TFinLocalGAAPReportFactFamily::TFinLocalGAAPReportFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 118;
    FPriority = 140;
}

// ---- ratios ---------------------------------------------------------------------------------

TFinLocalKoeffsFactFamily::TFinLocalKoeffsFactFamily(TKvorHostObject *AOwner) : TFinLocalOutFamily(AOwner)
{
    FIdentNo = 124;
    // The highest priority of the families here, since ratios read the results of the others.
    FPriority = 160;
    // The complex estimations (groups 35 and 56) are requested under their own class name.
    auto create = [this](qint16 Catalogue, std::initializer_list<qint16> Groups) {
        for (qint16 group : Groups)
            CreateItems(group == 35 || group == 56 ? QStringLiteral("TFinLocalComplexEstimationItem") : kOutLine,
                        Catalogue, group);
    };
    // ptFactMP is tested first, so such a variant takes its own groups whatever its enterprise
    // type. Groups 98 and 99 are requested in all four cases.
    if (GetProjectType() == ptFactMP) {
        create(kFinOutFactCatalogueNo, {114, 115, 116, 98, 99});
    } else if (GetIsFact() && GetEntType() == etSIMPLE) {
        create(kFinOutFactCatalogueNo, {55, 56, 98, 99});
    } else if (GetIsFact()) {
        create(kFinOutFactCatalogueNo,
               {21, 22, 23, 24, 25, 26, 27, 28, 57, 47, 48, 49, 32, 33, 34, 35, 36, 37, 58, 39, 53, 98, 99});
    } else {
        // A plan's ratios come from the plan catalogue, but groups 98 and 99 come from 10107;
        // DoCreateItem then drops the user indicators whose scope excludes plans.
        create(kFinOutPlanCatalogueNo, {21, 22, 23, 24, 25, 26, 27, 33, 34});
        create(kFinOutFactCatalogueNo, {98, 99});
    }
}

void TFinLocalKoeffsFactFamily::DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec)
{
    // The filter is for group 99 while that group is being requested; other lines go straight to
    // the inherited method.
    if (CatalogueLine->GetGroupNo() == 99 && CatalogueLine->GetGroupNo() == Rec.TestGroup) {
        auto *master = dynamic_cast<TFinGlobalOutItem *>(CatalogueLine);
        if (!master)
            return;
        const TFinItemScope scope = master->GetItemScope();
        const bool fact = GetIsFact();
        if ((scope == fisFactOnly && !fact) || (scope == fisPlanOnly && fact))
            return;
        const TFinFlags &flags = master->XGetFlags();
        const bool constant = flags.Contains(ffConstSt);
        // Outside ptFactMP the SMP flag bars a line; inside it a line needs that flag or must be
        // constant. The next test does the same with the USNO flag and etSIMPLE. So an unflagged
        // constant passes everywhere, while an SMP-flagged constant is refused outside ptFactMP.
        if (GetProjectType() != ptFactMP ? flags.Contains(ffSMPUserPok) : !(constant || flags.Contains(ffSMPUserPok)))
            return;
        if (GetEntType() != etSIMPLE ? flags.Contains(ffUSNOUserPok) : !(constant || flags.Contains(ffUSNOUserPok)))
            return;
    }
    TFinLocalOutFamily::DoCreateItem(CatalogueLine, Rec);
}

TKvorItem *TFinLocalKoeffsFactFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Idents 1230 and 1234 both lead to ident 123, as the division drops the last digit.
    if (GetIsPlan() && AGroupNo == 196) {
        TKvorObject *project = GetProject();
        return project ? dynamic_cast<TKvorItem *>(project->SearchObject(34, 96, qint16(AIdentNo / 10))) : nullptr;
    }
    return TFinLocalOutFamily::FindItemWord(AGroupNo, AIdentNo);
}

int TFinLocalKoeffsFactFamily::DoGetLookUpStartIndex()
{
    // A strategic variant's ratios cover the statements before its plan; a
    // plan that begins with its first period has one, the opening statement
    // of period 0, as its statement windows show.
    if (GetProjectType() == ptStrategic)
        return std::min(1, GetFirstPlanDateIndex() - 1);
    return TFinLocalOutFamily::DoGetLookUpStartIndex();
}

// With the first plan date at index 5 the ratios cover 1 to 4; with it at index 1 both ends are 0.
int TFinLocalKoeffsFactFamily::DoGetLookUpStopIndex()
{
    if (GetProjectType() == ptStrategic)
        return GetFirstPlanDateIndex() - 1;
    return TFinLocalOutFamily::DoGetLookUpStopIndex();
}

// Lines outside group 99 hold an empty cache, so clearing them changes nothing.
void TFinLocalKoeffsFactFamily::ClearCalced()
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TFinLocalOutItem *>(GetItems(k)))
            line->ClearCalced();
}

bool TFinLocalKoeffsFactFamily::HandleMessage(TMessage &M)
{
    // The cache is keyed by the end period alone, so a value worked out for another look-up step
    // would otherwise be returned. It is emptied before the inherited handler, which may read the
    // lines.
    if (M.Msg == VmRebuild || M.Msg == VmSecondLookUpChanged)
        ClearCalced();
    return TFinLocalOutFamily::HandleMessage(M);
}
