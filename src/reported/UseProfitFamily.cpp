/*
 * Reads the use-of-profit rows of old variant files and answers whether a branch holds rows added
 * by the user. Loading is gated by the format version, and the tail step then removes one row from
 * the oldest files. Idents above 255 mark user rows, a boundary shared by the search for such rows
 * and the choice of the next ident.
 */
#include "reported/UseProfitFamily.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TUseProfitFamily, TTreeFamily)

namespace {

constexpr qint16 kUseProfitFamily = 11;
constexpr quint16 kInfoUserRowsPresent = 663;
constexpr qint32 kLastVersionWithUseOfProfit = 34;

// A row with children of its own does not count itself: only leaves are tested, and the first
// match ends the search.
bool HasUserLeaf(TKvorItem *Row)
{
    bool leaf = true;
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row) {
            leaf = false;
            if (HasUserLeaf(child))
                return true;
        }
    return leaf && Row->GetIdentNo() > 255;
}

} // namespace

TUseProfitFamily::TUseProfitFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kUseProfitFamily;
    FPriority = 107;
}

void TUseProfitFamily::LoadFromStream(TStream &Stream)
{
    if (ReadingFormatVersion() > kLastVersionWithUseOfProfit)
        return;
    TTreeFamily::LoadFromStream(Stream);
}

void TUseProfitFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    // Deleting a null result does nothing, so a file without this row needs no test.
    if (ReadingFormatVersion() <= 10)
        delete FindItemWord(8192, 50);
}

quint16 TUseProfitFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != kInfoUserRowsPresent)
        return TTreeFamily::GetInfo(Dst, Code, I, J);
    TKvorItem *row = FindItemWord(qint16(I), qint16(J));
    // Zero means no answer and leaves Dst untouched.
    if (!row)
        return 0;
    Dst.Ref<bool>("TUseProfitFamily.GetInfo") = HasUserLeaf(row);
    return Code;
}

qint16 TUseProfitFamily::GetNextUserIdent(qint16)
{
    // An empty family gives 256; with 300 as the largest ident the next is 301.
    qint16 largest = 255;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)))
            largest = std::max(largest, row->GetIdentNo());
    return qint16(largest + 1);
}

void TUseProfitFamily::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TUseProfitFamily.JoinTo");
    auto *dest = dynamic_cast<TFamily *>(P->Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        throw EDataObjError(u"Не совпадают типы семейства источника и приемника"_s);
    // The union keeps no use of profit: nothing of the rows is copied.
}
