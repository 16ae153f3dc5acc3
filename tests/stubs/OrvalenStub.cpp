// The stand-in organisation manager library (see StubLibraries.h).
#include "stubs/StubLibraries.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace {

// The single script behind both entry points; OrvalenStubScript hands it to the test, which resets
// and fills it.
TOrvalenStub &Script()
{
    static TOrvalenStub script;
    return script;
}

void CopyText(char *Target, std::size_t Size, const char *Text)
{
    std::memset(Target, 0, Size);
    if (Text)
        std::strncpy(Target, Text, Size - 1);
}

void Record(const TOrgManagerData *O)
{
    TOrvalenStub &s = Script();
    // The copied record still holds the caller's pointers, so the texts and the card behind them
    // are copied separately.
    s.Seen = *O;
    CopyText(s.SeenCaption, sizeof s.SeenCaption, O->lpszDlgCaption);
    CopyText(s.SeenRegKey, sizeof s.SeenRegKey, O->lpszRegKey);
    s.SeenCard = O->pReserved != nullptr;
    if (O->pReserved)
        s.SeenCardBytes = *O->pReserved;
}

// The card fields, from the name to the form-of-ownership titles.
void CopyCard(TOrgManagerData &Target, const TOrgManagerData &Source)
{
    // The range runs from szOrgName up to but not including szFlags, so it depends on the order of
    // the record's fields. OrgsManager writes iOrgID, Result and szFlags itself.
    constexpr std::size_t from = offsetof(TOrgManagerData, szOrgName);
    constexpr std::size_t to = offsetof(TOrgManagerData, szFlags);
    std::memcpy(reinterpret_cast<char *>(&Target) + from, reinterpret_cast<const char *>(&Source) + from, to - from);
}

bool CardQualifies(const TAdditionalOrgManagerInfo *Card)
{
    // A card is overwritten only when its size and signature match, so a block of another size is
    // never written past its end.
    return Card && Card->nSize == kAdditionalOrgManagerInfoSize && Card->nSignature == 1;
}

} // namespace

extern "C" Q_DECL_EXPORT TOrvalenStub *OrvalenStubScript()
{
    return &Script();
}

extern "C" Q_DECL_EXPORT qint32 OrgsManager(TOrgManagerData *O)
{
    TOrvalenStub &s = Script();
    ++s.OrgsManagerCalls;
    if (!IsOrgManagerData(O))
        return 0;
    Record(O);
    // Recording comes first, so a test can inspect the request even when the call throws; the
    // caller's record is then left unchanged.
    if (s.Raise[0])
        throw Exception(QString::fromUtf8(s.Raise));
    // The callback runs before any result is written to the caller's record.
    if (s.DuringDialog)
        s.DuringDialog();
    O->iOrgID = s.Choice.iOrgID;
    CopyCard(*O, s.Choice);
    O->Result = s.Choice.Result;
    O->szFlags = s.Choice.szFlags;
    if (CardQualifies(O->pReserved))
        *O->pReserved = s.ChoiceCard;
    return s.OrgsManagerAnswer;
}

#ifndef STUB_WITHOUT_GET_ENTERPRISE_INFO
extern "C" Q_DECL_EXPORT qint32 GetEnterpriseInfo(TOrgManagerData *O)
{
    TOrvalenStub &s = Script();
    ++s.GetEnterpriseInfoCalls;
    if (!IsOrgManagerData(O))
        return 0;
    Record(O);
    // The first matching iOrgID wins, and Cards runs parallel to Enterprises by index.
    // EnterpriseCount must not exceed the 4 entries of either array.
    for (int i = 0; i < s.EnterpriseCount; ++i)
        if (s.Enterprises[i].iOrgID == O->iOrgID) {
            CopyCard(*O, s.Enterprises[i]);
            if (CardQualifies(O->pReserved))
                *O->pReserved = s.Cards[i];
            return -1;
        }
    return 0;
}
#endif
