/*
 * Evaluates the two trees of profit use and, after an old file is loaded, rebuilds their stored
 * total from balance data. Loading notes the format version, and Parse uses it once, when the
 * other families can be searched.
 */
#include "assets/PlanUseProfitFamily.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"

KVOR_DEFINE_OBJECT_CLASS(TGlbUseProfitFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TPlanUseProfitFamily, TByGlbFamily)

namespace {

constexpr qint16 kUseGroup = 96;
constexpr qint16 kBalanceDataFamily = 110;

} // namespace

TGlbUseProfitFamily::TGlbUseProfitFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = qint16(kPlanUseProfitFamilyNo + 10000);
}

TPlanUseProfitFamily::TPlanUseProfitFamily(TKvorHostObject *AOwner)
    : TByGlbFamily(AOwner, kPlanUseProfitFamilyNo, 56)
{
}

void TPlanUseProfitFamily::LoadTailFromStream(TStream &Stream)
{
    TByGlbFamily::LoadTailFromStream(Stream);
    FReadVersion = StreamFormatVersion;
}

void TPlanUseProfitFamily::Parse()
{
    TByGlbFamily::Parse();
    const qint32 version = FReadVersion;
    // Cleared before the conversion, so a later Parse does not overwrite the total with old
    // balance figures again. A plan that was not loaded has 0 here and is left as it is.
    FReadVersion = 0;
    if (version < 1 || version > 10)
        return;
    // Up to version 10 the plan's balance data held the uses of profit.
    TKvorItem *total = nullptr;
    AssignStdItem(kUseGroup, 1, total);
    RunInUpdate([&] {
        // A balance line that is not found adds nothing: 500 and 200 with the third absent give
        // 700.
        for (int i = 1; i <= GetRange(); ++i) {
            Currency sum;
            for (qint16 ident : {qint16(10100), qint16(10200), qint16(10300)})
                if (auto *line = dynamic_cast<TKvorItem *>(SearchObject(kBalanceDataFamily, 6, ident)))
                    sum += line->GetSValue(i);
            total->SetSValue(i, sum);
        }
    });
}

void TPlanUseProfitFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    TKvorItem *distribution = nullptr;
    TKvorItem *financing = nullptr;
    AssignStdItem(kUseGroup, 20, distribution);
    AssignStdItem(kUseGroup, 30, financing);
    RunInUpdate([&] {
        distribution->Evaluate(FromIndex, ToIndex);
        financing->Evaluate(FromIndex, ToIndex);
    });
}
