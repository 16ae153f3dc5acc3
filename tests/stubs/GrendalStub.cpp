// The stand-in customers directory library (see GrendalStub.h).
#include "stubs/GrendalStub.h"

#include <algorithm>
#include <iterator>

namespace {

// The single script shared by the exported functions: a test sets its answers through
// GrendalStubScript and reads back what the calls recorded.
TGrendalStub &Script()
{
    static TGrendalStub script;
    return script;
}

void Record(const TSelectCustomers *C)
{
    TGrendalStub &s = Script();
    // This copies the pointers in the record but not the texts behind them, so the names are
    // copied separately below, up to 127 characters with a terminator after them.
    s.Seen = *C;
    // -1 stands for no list at all, as distinct from 0 for an empty one.
    s.SeenPartnerCount = C->PartnerList ? C->PartnerList->Count() : -1;
    std::fill(std::begin(s.SeenOrgName), std::end(s.SeenOrgName), u'\0');
    for (int i = 0; i < 127 && C->OrgName && C->OrgName[i]; ++i)
        s.SeenOrgName[i] = C->OrgName[i];
    if (C->ItemInfo) {
        s.SeenItem = *C->ItemInfo;
        for (int i = 0; i < 127 && C->ItemInfo->Name && C->ItemInfo->Name[i]; ++i)
            s.SeenItemName[i] = C->ItemInfo->Name[i];
    }
}

} // namespace

extern "C" Q_DECL_EXPORT TGrendalStub *GrendalStubScript()
{
    return &Script();
}

extern "C" Q_DECL_EXPORT bool InitDLL(TZorvProjectInfoStruct *I)
{
    TGrendalStub &s = Script();
    ++s.InitCalls;
    if (!IsZorvProjectInfoStruct(I))
        return false;
    s.SeenInfo = *I;
    return s.InitAnswer;
}

extern "C" Q_DECL_EXPORT bool ChoiceCustomers(TSelectCustomers *C)
{
    TGrendalStub &s = Script();
    ++s.ChoiceCalls;
    if (!IsSelectCustomers(C))
        return false;
    Record(C);
    if (!s.Answer)
        return false;
    // An identifier missing from the list changes nothing, and the call still answers true.
    if (s.RenameId != 0 && C->PartnerList)
        if (TPartnerDef *def = C->PartnerList->FindByIdent(s.RenameId)) {
            def->Name = QString::fromUtf16(s.NewName);
            SetPartnerDefFlag(*def, pfModified, true);
        }
    return true;
}

extern "C" Q_DECL_EXPORT bool SelectCustomersToItem(TSelectCustomers *C, TSelectedPartnerList *List)
{
    TGrendalStub &s = Script();
    ++s.SelectCalls;
    if (!IsSelectCustomers(C) || !List)
        return false;
    Record(C);
    s.SeenBlocks = int(List->size());
    if (!s.Answer)
        return false;
    // Going backwards keeps the lower indexes valid after an erase: with three blocks, removing
    // index 1 leaves index 0 in place for the next step. An empty list skips the loop.
    for (size_t i = List->size(); i-- > 0;)
        if ((*List)[i]->PartnerId == s.Drop) {
            FreeSelectedPartner((*List)[i]);
            List->erase(List->begin() + qsizetype(i));
        }
    // Appending comes after the removal, so a block whose AddId equals Drop stays in the list.
    if (s.AddId != 0)
        List->push_back(NewSelectedPartner(-1, s.AddId, QStringView(s.AddName)));
    if (s.AddId2 != 0)
        List->push_back(NewSelectedPartner(-1, s.AddId2, QStringView(s.AddName2)));
    return true;
}
