/*
 * Families whose rows mirror a global list: family N draws on family N + 10000 and gets one row
 * for each global item that suits the project's activity and ECXN mode. The constructor builds the
 * rows, so loading fills existing rows, matched by group and ident number, and creates no lasting
 * ones. Saving writes that pair ahead of each row's data, and the loader expects it from format
 * version 3 on.
 */
#include "assets/GlobalListFamilies.h"

#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <memory>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TByGlbFamily, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TOutByGlbFamily, TByGlbFamily)

namespace {

constexpr qint16 kGlobalFamilyOffset = 10000;

} // namespace

TByGlbFamily::TByGlbFamily(TKvorHostObject *AOwner, qint16 Number, quint16 Priority, const char *RowClass)
    : TTreeFamily(AOwner), FRowClass(RowClass)
{
    FIdentNo = Number;
    FPriority = Priority;
    // Number 0 leaves the family empty. Otherwise the global family must already exist, and Number
    // may not exceed 22767, or the sum no longer fits qint16.
    if (Number != 0)
        TByGlbFamily::CreateItems(qint16(Number + kGlobalFamilyOffset));
}

bool TByGlbFamily::Suits(TKvorItem *GlobalItem)
{
    // An item with none of these flags suits every project; each test can only exclude.
    const TCalcType activity = GetEntType();
    const bool ecxn = GetAgroWithECXN();
    if (activity == etTRADE && GlobalItem->EcoFlagSet(efONLYPRODUCTION))
        return false;
    if ((activity == etPRODUCTION || activity == etAGRO) && GlobalItem->EcoFlagSet(efONLYTRADE))
        return false;
    if (!ecxn && GlobalItem->EcoFlagSet(efONLYAGROECXN))
        return false;
    if (ecxn && GlobalItem->EcoFlagSet(efNOECXN))
        return false;
    return true;
}

void TByGlbFamily::CreateItems(qint16 GlbFamilyNo)
{
    auto *global = dynamic_cast<TFamily *>(SearchObject(GlbFamilyNo, 0, 0));
    KVOR_ASSERT(global != nullptr, "TByGlbFamily.CreateItems");
    for (int k = 0; k < global->GetCount(); ++k) {
        auto *item = dynamic_cast<TKvorItem *>(global->GetItems(k));
        KVOR_ASSERT(item != nullptr, "TByGlbFamily.CreateItems");
        if (!Suits(item))
            continue;
        TKvorObject *created = CreateNewKvorObject(QString::fromLatin1(FRowClass));
        auto *row = dynamic_cast<TDataItem *>(created);
        if (!row) {
            // Freed before the assertion, since no row pointer is left to reach the object by.
            delete created;
            KVOR_ASSERT(row != nullptr, "TByGlbFamily.CreateItems");
        }
        row->SetOrder(item->GetOrder());
        row->SetMaster(item);
    }
}

void TByGlbFamily::LoadHeadFromStream(TStream &Stream)
{
    TTreeFamily::LoadHeadFromStream(Stream);
    // The rows keep the order of the global list.
    SetSorted(false);
}

void TByGlbFamily::LoadTailFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        // The count serves only as a check; the loop below runs to the list's end mark.
        const qint32 count = ReadInteger(Stream);
        if (count <= 0)
            return;
        // Every stored row takes several bytes: a count beyond what is left is a damaged file.
        if (count > Stream.Remaining())
            throw EReadError(u"Недопустимое число строк раздела %1 в файле: %2"_s.arg(FIdentNo).arg(count));
        // Values of rows the global list no longer has are read into a row of
        // nobody's and dropped.
        std::unique_ptr<TKvorItem> scratch(dynamic_cast<TKvorItem *>(CreateNewKvorObject(QString::fromLatin1(FRowClass))));
        KVOR_ASSERT(scratch != nullptr, "TByGlbFamily.LoadTailFromStream");
        // Taken out of the family so that it is not counted or saved as a real row; the unique_ptr
        // still owns it.
        RemoveItemFromList(scratch.get());
        const bool keyed = ReadingFormatVersion() >= 3;
        ReadListBegin(Stream);
        while (!EndOfList(Stream)) {
            if (!keyed) {
                // The oldest files stored the rows without their key: the row's own head names it.
                scratch->LoadFromStream(Stream);
                if (TKvorItem *row = FindItemWord(scratch->GetGroupNo(), scratch->GetIdentNo()))
                    row->Assign(scratch.get());
                continue;
            }
            const qint16 group = qint16(ReadInteger(Stream));
            const qint16 ident = qint16(ReadInteger(Stream));
            // An unmatched row must still be read in full, or the next key would be taken from the
            // middle of its data.
            TKvorItem *row = StoredRow(group, ident);
            (row ? row : scratch.get())->LoadFromStream(Stream);
        }
        ReadListEnd(Stream);
    });
}

void TByGlbFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TByGlbFamily.CloneItems");
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!row)
            continue;
        // Rows missing from Dest are skipped, not created.
        if (TKvorItem *counterpart = Dest->FindItemWord(row->GetGroupNo(), row->GetIdentNo()))
            row->CloneTo(counterpart);
    }
}

void TByGlbFamily::SaveOneChild(TKvorObject *Item, TStream &Stream)
{
    // A skipped row writes no key either, so every key in the stream is followed by its row's
    // data.
    if (!NeedStoreChild(Item))
        return;
    WriteInteger(Stream, Item->GetGroupNo());
    WriteInteger(Stream, Item->GetIdentNo());
    Item->SaveToStream(Stream);
}
