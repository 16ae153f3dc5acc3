// Feeds arbitrary bytes to the tagged-stream readers. Besides "no crash, no
// leak, no huge allocation" it checks that every value read survives a write
// and a second read unchanged, that skipping a value moves exactly as far as
// reading it, and that an integer list saved and loaded again is the same list.
// The first byte picks the mode; the rest is the stream.

#include "FuzzCheck.h"

#include "core/Exceptions.h"
#include "core/IntegerLists.h"
#include "core/Streamables.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using S = TStreamable;


// Skipping from `start` must end where the reader ended.
void CheckSkipMatches(TMemoryStream &s, qint64 start)
{
    const qint64 end = s.Position();
    s.SetPosition(start);
    S::SkipValue(s);
    Check(s.Position() == end);
}

void ReadByTags(TMemoryStream &s, bool preferFloat)
{
    TMemoryStream echo;
    while (s.Remaining() > 0) {
        const qint64 start = s.Position();
        const quint8 tag = s.PeekByte();
        switch (tag) {
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaExtended:
            if (preferFloat || tag == vaExtended) {
                const double v = S::ReadFloat(s);
                CheckSkipMatches(s, start);
                echo.SetSize(0);
                S::WriteFloat(echo, v);
                echo.SetPosition(0);
                const double w = S::ReadFloat(echo);
                Check(std::isnan(v) ? std::isnan(w) : std::bit_cast<quint64>(v) == std::bit_cast<quint64>(w));
            } else {
                const qint32 v = S::ReadInteger(s);
                CheckSkipMatches(s, start);
                echo.SetSize(0);
                S::WriteInteger(echo, v);
                echo.SetPosition(0);
                Check(S::ReadInteger(echo) == v);
            }
            break;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String: {
            const QString v = S::ReadString(s);
            CheckSkipMatches(s, start);
            echo.SetSize(0);
            S::WriteString(echo, v);
            echo.SetPosition(0);
            Check(S::ReadString(echo) == v);
            break;
        }
        case vaFalse:
        case vaTrue:
            Check(S::ReadBoolean(s) == (tag == vaTrue));
            break;
        case vaList:
            S::ReadListBegin(s);
            break;
        case vaNull:
            Check(S::EndOfList(s));
            S::ReadListEnd(s);
            break;
        default: {
            // Tags no reader accepts: the readers refuse them without moving
            // further than the tag, and skipping gets past them.
            bool refused = false;
            try {
                S::ReadString(s);
            } catch (const EReadError &) {
                refused = true;
            }
            Check(refused);
            s.SetPosition(start);
            S::SkipValue(s);
            break;
        }
        }
    }
}

void LoadIntegerList(TMemoryStream &s)
{
    TIntegerList a;
    a.LoadFromStream(s);
    TMemoryStream saved;
    a.SaveToStream(saved);
    saved.SetPosition(0);
    TIntegerList b;
    b.LoadFromStream(saved);
    Check(b.Equals(&a) && b.Duplicates() == a.Duplicates() && b.Min() == a.Min() && b.Max() == a.Max()
          && b.Sorted() == a.Sorted());
    TMemoryStream again;
    b.SaveToStream(again);
    Check(again.Size() == saved.Size() && std::memcmp(again.Memory(), saved.Memory(), size_t(saved.Size())) == 0);
}

// A list whose items are strings, with nil for empty ones.
class TTextList : public TStreamableList
{
public:
    ~TTextList() override
    {
        for (void *p : FList)
            delete static_cast<QString *>(p);
    }
    void LoadOneItemFromStream(void *&Item, TStream &s) override
    {
        QString text = ReadString(s);
        if (!text.isEmpty())
            Item = new QString(std::move(text));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TMemoryStream s(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    try {
        switch (data[0] % 5) {
        case 0:
            ReadByTags(s, false);
            break;
        case 1:
            ReadByTags(s, true);
            break;
        case 2:
            LoadIntegerList(s);
            break;
        case 3: {
            TTextList list;
            list.LoadFromStream(s);
            break;
        }
        default:
            while (s.Remaining() > 0)
                S::SkipValue(s);
            break;
        }
    } catch (const Exception &) {
        // Damaged input ends in one of the program's own errors; anything else
        // (bad_alloc, a foreign exception) escapes and is reported.
    }
    return 0;
}
