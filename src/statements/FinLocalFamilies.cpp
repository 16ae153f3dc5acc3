/*
 * Builds the lines of a statement section from a catalogue family, then links, evaluates, clears,
 * copies, clones and stores them as one list. CreateItems passes the catalogue lines to
 * DoCreateItem, which filters them and ties a new line to its catalogue line as master; the master
 * gives the line its key. The column operations run through ForEachLineMarked, so that lines
 * reading a changed value are marked too. In the tail a key precedes a line's own stream, and
 * loading uses that key to find the line or to read the entry into a scratch line. Input families
 * add searches over the same list, and output families evaluate it under one set of period sums.
 */
#include "statements/FinLocalFamilies.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/PeriodSums.h"

#include <QLocale>

#include <functional>

KVOR_DEFINE_OBJECT_CLASS(TFinLocalBaseFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalInFamily, TFinLocalBaseFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalOutFamily, TFinLocalBaseFamily)

namespace {

// Upper case without blanks: how names are compared by the name search.
QString SearchForm(const QString &Text)
{
    // Only the plain blank is removed, other white space stays: "Запасы и затраты" becomes
    // "ЗАПАСЫИЗАТРАТЫ".
    QString result = QLocale(QLocale::Russian).toUpper(Text);
    result.remove(u' ');
    return result;
}

} // namespace

// ---- TFinLocalBaseFamily ------------------------------------------------------------------

TFinLocalBaseFamily::TFinLocalBaseFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = 102;
}

// The mark follows the operation on the same line. Statement lines go through SetModify, which
// passes the mark on to the lines that read them; other lines only get their own flag.
void TFinLocalBaseFamily::ForEachLineMarked(const std::function<void(TKvorItem *)> &Operation)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(GetItems(k))) {
            Operation(line);
            if (auto *fin = dynamic_cast<TFinLocalBaseItem *>(line))
                fin->SetModify();
            else
                line->SetModified(true);
        }
}

// The catalogue is found through the project, so a family outside a project fails the assertion
// instead of staying empty. Group, class name and fact mark travel in one record, because
// DoCreateItem is virtual and sees nothing else of the request.
void TFinLocalBaseFamily::CreateItems(const QString &ClsName, qint16 AIdent, qint16 AGroup)
{
    TKvorObject *project = GetProject();
    auto *catalogue = dynamic_cast<TFamily *>(project ? project->SearchObject(AIdent, 0, 0) : nullptr);
    KVOR_ASSERT(catalogue != nullptr, "TLocalFinInFamily.CreateItems");
    TCrtRec rec;
    rec.LocalFamily = this;
    rec.TestGroup = AGroup;
    rec.CName = ClsName;
    rec.IsFact = GetIsFact();
    thread_local TClassCast<TKvorItem> asLine;
    RunInUpdate([&] {
        for (int k = 0; k < catalogue->GetCount(); ++k)
            if (TKvorItem *line = asLine(catalogue->GetItems(k)))
                DoCreateItem(line, rec);
    });
}

void TFinLocalBaseFamily::DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec)
{
    if (CatalogueLine->GetGroupNo() != Rec.TestGroup)
        return;
    QString className = Rec.CName;
    const TCalcType kind = GetEntType();
    if (auto *out = dynamic_cast<TFinGlobalOutItem *>(CatalogueLine)) {
        if (!FinFlagsFitCalcType(kind, out->XGetFlags()))
            return;
        // In a plan, an output line with the economy flag gets this class whatever class the
        // caller asked for.
        if (!Rec.IsFact && out->XGetFlags().Contains(ffEconomy))
            className = QStringLiteral("TFinPrognosItem");
    } else {
        if (auto *input = dynamic_cast<TFinGlobalInpItem *>(CatalogueLine)) {
            // The fit is judged by the flags of the first edition, the permanent user mark by
            // those of the last.
            if (!FinFlagsFitCalcType(kind, input->XGetFlags(0)) ||
                input->XGetFlags(input->EditionCount() - 1).Contains(ffPermanentUserSt))
                return;
        }
        // User lines come from the files that use them, not from the catalogue.
        if (CatalogueLine->GetIdentNo() > 20000)
            return;
    }
    // The new line has no key of its own yet; SetMaster below gives it the group and ident of the
    // catalogue line.
    auto *line = dynamic_cast<TDataItem *>(Rec.LocalFamily->CreateNewKvorObject(className));
    KVOR_ASSERT(line != nullptr, "DoCreateItem");
    line->SetMaster(CatalogueLine);
}

// The group number decides which family is asked. The own list is searched through the inherited
// method; going through the project for it would lead back here.
TKvorItem *TFinLocalBaseFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    const quint16 familyNo = FamilyNoOfFinGroup(quint16(AGroupNo), GetProjectType());
    // Groups that no input family holds (the calculated statements, the
    // ratios) are the family's own.
    if (familyNo == quint16(FIdentNo) || familyNo == kNoFamilyNo)
        return TFamily::FindItemWord(AGroupNo, AIdentNo);
    TKvorObject *project = GetProject();
    if (!project)
        return nullptr;
    return dynamic_cast<TKvorItem *>(project->SearchObject(qint16(familyNo), AGroupNo, AIdentNo));
}

// Linking is a pass of its own after creation, since a line finds its arguments by key and a line
// not yet in the list would be left out of them.
void TFinLocalBaseFamily::Parse()
{
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k)
            DoInitItem(GetItems(k), nullptr);
    });
}

// The order of the list need not follow the dependencies, because a statement line evaluates its
// arguments before itself.
void TFinLocalBaseFamily::Evaluate(int FromIndex, int ToIndex)
{
    for (int k = 0; k < GetCount(); ++k)
        if (TKvorObject *line = GetItems(k))
            line->Evaluate(FromIndex, ToIndex);
    SetModified(false);
}

void TFinLocalBaseFamily::ClearAllData(int FromIndex, int ToIndex)
{
    ForEachLineMarked([&](TKvorItem *line) { line->ClearAllData(FromIndex, ToIndex); });
}

void TFinLocalBaseFamily::ClearData(int Idx, int FromIndex, int ToIndex)
{
    ForEachLineMarked([&](TKvorItem *line) { line->ClearData(Idx, FromIndex, ToIndex); });
}

void TFinLocalBaseFamily::CopyData(int Idx, int FromIndex, int ToIndex)
{
    ForEachLineMarked([&](TKvorItem *line) { line->CopyData(Idx, FromIndex, ToIndex); });
}

void TFinLocalBaseFamily::CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    ForEachLineMarked([&](TKvorItem *line) { line->CopyColToCol(JFrom, JTo, FromIndex, ToIndex); });
}

void TFinLocalBaseFamily::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    ForEachLineMarked([&](TKvorItem *line) { line->CopyAnyColToAnyCol(JFrom, JTo, FromIndex, ToIndex); });
}

// Lines are matched by key, not by position. A catalogue line the destination lacks is skipped;
// only a line whose master is a user line is created there.
void TFinLocalBaseFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalBaseFamily.CloneItems");
    for (int k = 0; k < GetCount(); ++k) {
        auto *line = dynamic_cast<TDataItem *>(GetItems(k));
        if (!line)
            continue;
        TKvorItem *dest = Dest->FindItemWord(line->GetGroupNo(), line->GetIdentNo());
        TKvorItem *master = line->GetMaster();
        if (!dest && dynamic_cast<TFinGlobalUserInpItem *>(master)) {
            auto *created = dynamic_cast<TDataItem *>(Dest->CreateNewKvorObject(QString::fromLatin1(line->ClassName())));
            KVOR_ASSERT(created != nullptr, "TFinLocalBaseFamily.CloneItems");
            // Both variants' lines share this catalogue line as master. It is set before the
            // values are cloned, since an input line asks its master for editions and flags.
            created->SetMaster(master);
            // The parent is searched by the key in the catalogue line, so the new line hangs under
            // the destination's own parent line and not under the source's.
            if (TKvorItem *parent = Dest->FindItemWord(master->GetParentGroupNo(), master->GetParentIdentNo()))
                created->SetParent(parent);
            dest = created;
        }
        if (dest)
            line->CloneTo(dest);
    }
}

// The key must come first: LoadTailFromStream reads it to decide which line takes the rest of the
// entry.
void TFinLocalBaseFamily::SaveOneChild(TKvorObject *Item, TStream &Stream)
{
    WriteInteger(Stream, Item->GetGroupNo());
    WriteInteger(Stream, Item->GetIdentNo());
    Item->SaveToStream(Stream);
}

// Saving and loading ask the same NeedSaveDisk, so a family that writes no tail does not try to
// read one either.
void TFinLocalBaseFamily::SaveTailToStream(TStream &Stream)
{
    if (NeedSaveDisk())
        TFamily::SaveTailToStream(Stream);
}

void TFinLocalBaseFamily::LoadTailFromStream(TStream &Stream)
{
    if (!NeedSaveDisk())
        return;
    // One scratch line serves all the unknown entries of the tail and is destroyed on return, also
    // when reading throws.
    TScratchLine scratch(this);
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        // A count of zero or less returns before the list mark is read, so nothing after the count
        // is taken from the stream.
        if (count <= 0)
            return;
        ReadListBegin(Stream);
        for (qint32 k = 0; k < count; ++k) {
            const qint16 group = qint16(ReadInteger(Stream));
            const qint16 ident = qint16(ReadInteger(Stream));
            // Only this family's own lines take values from its tail.
            if (TKvorItem *line = TFamily::FindItemWord(group, ident)) {
                line->LoadFromStream(Stream);
                continue;
            }
            // The entry carries no length here to skip by, so it is read in full to bring the
            // stream to the next key. Its key must be set first, as IsUserHeadLine picks the head
            // form from it.
            scratch.Keyed(group, ident)->LoadFromStream(Stream);
        }
        ReadListEnd(Stream);
    });
}

TScratchLine::~TScratchLine()
{
    if (FLine) {
        // The owner is taken away before the delete, so the line is destroyed without a family.
        FLine->SetOwner(nullptr);
        delete FLine;
    }
}

// The line is made with the family as owner and at once taken off its list, so the family's loops
// and searches do not meet it.
TFinLocalInpItem *TScratchLine::Line()
{
    if (!FLine) {
        FLine = new TFinLocalInpItem(FFamily);
        FFamily->RemoveItemFromList(FLine);
    }
    return FLine;
}

// The numbers can be set again for the next entry because the scratch line has no master; with
// one, SetGroupNo would throw.
TFinLocalInpItem *TScratchLine::Keyed(qint16 Group, qint16 Ident)
{
    TFinLocalInpItem *line = Line();
    line->SetGroupNo(Group);
    line->SetIdentNo(Ident);
    return line;
}

// ---- TFinLocalInFamily --------------------------------------------------------------------

TFinLocalInFamily::TFinLocalInFamily(TKvorHostObject *AOwner) : TFinLocalBaseFamily(AOwner)
{
    FIdentNo = 103;
    FPriority = 1;
}

// Column 2 is not asked, so a period with a value only there counts as empty.
bool TFinLocalInFamily::DataExist(int Index)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(GetItems(k))) {
            Currency v0, v1;
            line->GetData(v0, Index, 0);
            line->GetData(v1, Index, 1);
            if (!v0.IsZero() || !v1.IsZero())
                return true;
        }
    return false;
}

TKvorObject *TFinLocalInFamily::FirstLineOf(qint16 AGroupNo, const std::function<bool(TFinLocalInpItem *)> &Test)
{
    for (int k = 0; k < GetCount(); ++k) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(GetItems(k));
        if (line && line->GetGroupNo() == AGroupNo && Test(line))
            return line;
    }
    return nullptr;
}

TKvorObject *TFinLocalInFamily::SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    if (AFamilyNo != 0 && AFamilyNo != FIdentNo)
        return TKvorObject::SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex);
    // A line without a name at the period is passed over even when its code fits, so a line the
    // form does not show then cannot hide a later one.
    return FirstLineOf(AGroupNo, [&](TFinLocalInpItem *line) {
        return !line->XGet_Name(ADataIndex).isEmpty() && line->XGetCode(ADataIndex) == ACode;
    });
}

TKvorObject *TFinLocalInFamily::SearchObjectBy2007Code(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    if (AFamilyNo != 0 && AFamilyNo != FIdentNo)
        return TKvorObject::SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex);
    // This code belongs to the line and not to an edition, so the period plays no part in the
    // test.
    return FirstLineOf(AGroupNo, [&](TFinLocalInpItem *line) { return line->XGetCode2007() == ACode; });
}

TKvorObject *TFinLocalInFamily::SearchObjectByNamePart(qint16 AFamilyNo, qint16 AGroupNo, const QString &NamePart,
                                                        int ADataIndex)
{
    if (AFamilyNo != 0 && AFamilyNo != FIdentNo)
        return nullptr;
    const QString pattern = SearchForm(NamePart);
    // Every string contains an empty one, so without this test a part made of blanks would find
    // the first named line of the group.
    if (pattern.isEmpty())
        return nullptr;
    return FirstLineOf(AGroupNo, [&](TFinLocalInpItem *line) {
        const QString name = line->XGet_Name(ADataIndex);
        return !name.isEmpty() && SearchForm(name).contains(pattern);
    });
}

// ---- TFinLocalOutFamily -------------------------------------------------------------------

void TFinLocalOutFamily::Evaluate(int FromIndex, int ToIndex)
{
    // The caller's end is replaced, not just raised: a non-strategic plan asked for periods 1 to 3
    // of 12 is evaluated from 1 to 12.
    if (GetIsPlan() && GetProjectType() != ptStrategic)
        ToIndex = GetRange();
    // The lines read the rows of the sections evaluated before the family,
    // which stay as they are while it evaluates: a line that adds up a row
    // from the start of the plan goes on from where the last one stopped.
    const TPeriodSums sums;
    TFinLocalBaseFamily::Evaluate(FromIndex, ToIndex);
}

// ---- pair map and binding list ------------------------------------------------------------

bool SearchInList(const std::vector<TTwoItemStruct> *List, qint16 ASrcGroupNo, qint16 ASrcIdentNo,
                  qint16 &ADstGroupNo, qint16 &ADstIdentNo)
{
    // The outputs are set before the list is looked at, so a caller never reads old numbers after
    // a failed search.
    ADstGroupNo = -1;
    ADstIdentNo = -1;
    KVOR_ASSERT(List != nullptr, "SearchInList");
    for (const TTwoItemStruct &entry : *List)
        if (entry.SrcGroupNo == ASrcGroupNo && entry.SrcIdentNo == ASrcIdentNo) {
            ADstGroupNo = entry.DstGroupNo;
            ADstIdentNo = entry.DstIdentNo;
            // The first matching entry ends the search even when it maps to nothing: a destination
            // of (-1, 5) answers false and leaves -1 and 5 in the outputs.
            return ADstGroupNo >= 0 && ADstIdentNo >= 0;
        }
    return false;
}

// The list owns the record. Records are allocated one by one, so the returned pointer stays valid
// while the list grows, until the record is deleted or the list cleared.
PFinBindRecord TFinBindList::AddItem()
{
    auto record = std::make_unique<TFinBindRecord>();
    if (FDataSize > 0)
        record->FinData = QByteArray(FDataSize, '\0');
    FList.push_back(std::move(record));
    return FList.back().get();
}

// Deleting destroys the record and moves the later ones down by one, so a loop that deletes while
// it walks should run from the end.
void TFinBindList::Delete(int I)
{
    if (I < 0 || I >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
    FList.erase(FList.begin() + I);
}

PFinBindRecord TFinBindList::GetItems(int I) const
{
    if (I < 0 || I >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
    return FList[size_t(I)].get();
}
