/*
 * Checks the tagged binary format that TStreamable reads and writes, then the objects, streams and
 * lists built on it. Most format tests feed bytes written as hex text into a memory stream, call
 * one static reader and compare the value, the error message or the position left behind. Later
 * tests derive small classes from TStreamable and its lists to observe batching, file saving and
 * item storage. Event counts matter throughout: changes made between BeginUpdate and the matching
 * EndUpdate are announced once, at the outermost end. Each test creates its own streams and
 * objects, so none depends on another having run.
 */
#include "core/Exceptions.h"
#include "core/Streamables.h"
#include "core/StringLists.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace {

// Spaces in the text are harmless, because fromHex skips characters that are not hex digits. The
// tables use them to set tags apart from payloads.
QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// Gives the callback a fresh stream and returns all that it wrote as lower-case hex, one space
// between bytes, so a failed comparison prints a readable dump.
QByteArray Written(const std::function<void(TStream &)> &write)
{
    TMemoryStream s;
    write(s);
    return s.Bytes().toHex(' ');
}

// ---- writers ---------------------------------------------------------------------

TEST(TaggedStream, WritersProduceExactBytesAndReadersGetTheValuesBack)
{
    using S = TStreamable;
    // A tag byte comes first, then the payload with its low byte first: 7 becomes 07 00 00 00
    // after tag 04, and -2 in two's complement becomes fe ff ff ff.
    EXPECT_EQ(Written([](TStream &s) { S::WriteInteger(s, 7); }), "04 07 00 00 00");
    EXPECT_EQ(Written([](TStream &s) { S::WriteInteger(s, -2); }), "04 fe ff ff ff");
    // The count after tag 12 is in bytes, not characters: three UTF-16 units give 06 00 00 00.
    EXPECT_EQ(Written([](TStream &s) { S::WriteString(s, "abc"); }), "12 06 00 00 00 61 00 62 00 63 00");
    EXPECT_EQ(Written([](TStream &s) { S::WriteString(s, ""); }), "12 00 00 00 00");
    EXPECT_EQ(Written([](TStream &s) { S::WriteString(s, QString("Ы")); }), "12 02 00 00 00 2b 04");
    // The float is stored as a ten-byte extended value: eight bytes of mantissa whose top bit is
    // the explicit leading 1, then sign and exponent. For 1.0 the exponent is the bias itself,
    // 3fff, stored as ff 3f.
    EXPECT_EQ(Written([](TStream &s) { S::WriteFloat(s, 1.0); }), "05 00 00 00 00 00 00 00 80 ff 3f");
    // A boolean has no payload; the tag itself is the value.
    EXPECT_EQ(Written([](TStream &s) { S::WriteBoolean(s, true); S::WriteBoolean(s, false); }), "09 08");
    EXPECT_EQ(Written([](TStream &s) { S::WriteListBegin(s); S::WriteListEnd(s); S::WriteValue(s, 0x2a); }),
              "01 00 2a");

    TMemoryStream s;
    // The emoji lies outside the 16-bit range and takes two UTF-16 units, so this text also proves
    // that surrogate pairs survive.
    const QString text = QString::fromUtf8("Выручка, тыс. руб. 😀");
    S::WriteInteger(s, INT32_MIN);
    S::WriteString(s, text);
    // 41000.25 has an exact binary form, which is why the reader's result can be compared with
    // plain equality.
    S::WriteFloat(s, 41000.25);
    S::WriteBoolean(s, true);
    // Writing left the position at the end; without going back the first read would find nothing.
    s.SetPosition(0);
    EXPECT_EQ(S::ReadInteger(s), INT32_MIN);
    EXPECT_EQ(S::ReadString(s), text);
    EXPECT_EQ(S::ReadFloat(s), 41000.25);
    EXPECT_TRUE(S::ReadBoolean(s));
    // Nothing left over means that each reader took precisely the bytes its writer produced.
    EXPECT_EQ(s.Remaining(), 0);
}

// ---- readers: what each accepts ------------------------------------------------------

enum class Reader { Integer, Float, String, Boolean };
using Value = std::variant<qint32, double, QString, bool>;

// One row of the table below: the bytes to feed, the reader to call and what should come of it.
struct ReadCase {
    const char *name;
    Reader reader;
    const char *bytes;
    std::optional<Value> expected; // empty: EReadError "Invalid property value"
    int consumed = -1;             // -1: everything
};

// Brings the four readers to one return type so that a single test body can serve them all.
// Comparing variants compares the held type before the value, so a float reader returning 7.0 does
// not match an expected integer 7.
Value ReadWith(Reader r, TStream &s)
{
    switch (r) {
    case Reader::Integer: return TStreamable::ReadInteger(s);
    case Reader::Float: return TStreamable::ReadFloat(s);
    case Reader::String: return TStreamable::ReadString(s);
    case Reader::Boolean: return TStreamable::ReadBoolean(s);
    }
    // Each enumerator returns inside the switch; this line only gives the function a result on the
    // remaining path.
    return false;
}

class ReaderTolerance : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTolerance, AcceptsItsTagsAndRefusesTheRest)
{
    const ReadCase &c = GetParam();
    TMemoryStream s(Hex(c.bytes));
    // A refusal is checked by its message as well as its type, since damaged streams raise the
    // same EReadError with another text. Where the position ends up after a refusal is not
    // checked.
    if (!c.expected) {
        try {
            ReadWith(c.reader, s);
            FAIL() << "no error";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), "Invalid property value");
        }
        return;
    }
    EXPECT_EQ(ReadWith(c.reader, s), *c.expected);
    // The position catches a reader that returns the right value but takes too few or too many
    // bytes.
    EXPECT_EQ(s.Position(), c.consumed < 0 ? s.Size() : c.consumed);
}

// Stands for an expected empty string. Writing {} in its place would leave the optional empty, and
// the row would then expect an error.
const QString kEmpty;

// Integers widen by tag: 03 e8 03 is a 16-bit 0x03e8, so the float reader gives 1000.0. In the row
// for -2.5 the last two bytes form c000, a set sign bit with exponent 1, and the mantissa top byte
// a0 means 1.25, hence -1.25 * 2. In the odd-count row three bytes are consumed, but only 41 00
// makes a character. Row names become test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, ReaderTolerance,
    ::testing::Values(
        ReadCase{"Int8Negative", Reader::Integer, "02 80", qint32(-128)},
        ReadCase{"Int8MinusOne", Reader::Integer, "02 ff", qint32(-1)},
        ReadCase{"Int16Negative", Reader::Integer, "03 00 80", qint32(-32768)},
        ReadCase{"Int32", Reader::Integer, "04 07 00 00 00", qint32(7)},
        ReadCase{"IntegerRefusesFloat", Reader::Integer, "05 00 00 00 00 00 00 00 80 ff 3f", {}},
        ReadCase{"IntegerRefusesString", Reader::Integer, "12 00 00 00 00", {}},
        ReadCase{"IntegerRefusesBoolean", Reader::Integer, "09", {}},
        ReadCase{"IntegerRefusesInt64", Reader::Integer, "13 01 00 00 00 00 00 00 00", {}},
        ReadCase{"FloatFromInt32", Reader::Float, "04 07 00 00 00", 7.0},
        ReadCase{"FloatFromInt8", Reader::Float, "02 fe", -2.0},
        ReadCase{"FloatFromInt16", Reader::Float, "03 e8 03", 1000.0},
        ReadCase{"Float", Reader::Float, "05 00 00 00 00 00 00 00 a0 00 c0", -2.5},
        ReadCase{"FloatRefusesString", Reader::Float, "12 00 00 00 00", {}},
        ReadCase{"FloatRefusesListBegin", Reader::Float, "01", {}},
        ReadCase{"ShortAnsiEmpty", Reader::String, "06 00", kEmpty},
        ReadCase{"LongAnsiEmpty", Reader::String, "0c 00 00 00 00", kEmpty},
        ReadCase{"Utf16Empty", Reader::String, "12 00 00 00 00", kEmpty},
        ReadCase{"Utf8Empty", Reader::String, "14 00 00 00 00", kEmpty},
        ReadCase{"ShortAnsi", Reader::String, "06 02 c0 db", QString("АЫ")},
        ReadCase{"LongAnsi", Reader::String, "0c 03 00 00 00 b9 a8 41", QString("№ЁA")},
        ReadCase{"Utf16", Reader::String, "12 04 00 00 00 2b 04 41 00", QString("ЫA")},
        ReadCase{"Utf16OddCountDropsHalfUnit", Reader::String, "12 03 00 00 00 41 00 42", QString("A")},
        ReadCase{"Utf8", Reader::String, "14 03 00 00 00 d0 ab 41", QString("ЫA")},
        ReadCase{"StringRefusesIdent", Reader::String, "07 01 41", {}},
        ReadCase{"StringRefusesInteger", Reader::String, "04 07 00 00 00", {}},
        ReadCase{"StringRefusesUnknownTag", Reader::String, "0d", {}},
        ReadCase{"StringRefusesTag21", Reader::String, "15 00 00 00 00", {}},
        ReadCase{"BooleanTrue", Reader::Boolean, "09", true},
        ReadCase{"BooleanFalse", Reader::Boolean, "08", false},
        ReadCase{"BooleanOnIntegerReadsFalseLeavingPayload", Reader::Boolean, "04 01 00 00 00", false, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- damaged streams ----------------------------------------------------------------

// A stream without the direct window that remembers the largest read asked of
// it: a length taken from a damaged stream must not size a buffer and a read
// before it is checked against what the stream holds.
class TProbeStream : public TStream
{
public:
    explicit TProbeStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 largestRead = 0;
    qint64 Size() const override { return m_bytes.size(); }
    qint64 Position() const override { return m_pos; }
    void SetPosition(qint64 pos) override { m_pos = pos; }
    qint64 Read(void *buffer, qint64 count) override
    {
        // Records the count as requested, before it is cut to what remains; otherwise an oversized
        // request on a short stream would look small.
        largestRead = std::max(largestRead, count);
        // Near the end this gives a short read, and 0 at the end itself, leaving it to the caller
        // to notice the missing bytes.
        const qint64 n = std::min(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 Write(const void *, qint64) override { return 0; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

// Each row runs on a memory stream and again on the probe, so the length checks are exercised with
// and without direct access to the bytes. String rows also go through ReadStoredString, which must
// refuse the same damage.
TEST(TaggedStream, DamagedLengthsAndTruncatedValuesEndInTheReadError)
{
    struct Case {
        const char *name;
        const char *bytes;
        bool skip; // SkipValue instead of ReadString
    };
    // The counts are signed 32-bit values, low byte first: ff ff ff 7f is 2147483647 and fe ff ff
    // ff is -2. In the last row two lists open, the four zeros after 04 are the integer's payload,
    // and the fifth closes only the inner list.
    const Case cases[] = {
        {"empty stream", "", false},
        {"huge UTF-16 count", "12 ff ff ff 7f 41 00", false},
        {"negative UTF-16 count", "12 fe ff ff ff", false},
        {"UTF-16 count beyond the end", "12 04 00 00 00 41 00", false},
        {"truncated count", "12 04 00", false},
        {"huge UTF-8 length", "14 00 00 00 40", false},
        {"huge ANSI length", "0c ff ff ff ff", false},
        {"short ANSI beyond the end", "06 05 41", false},
        {"skip: huge block", "0a ff ff ff 7f", true},
        {"skip: negative block", "0a 00 00 00 80 00", true},
        {"skip: truncated float", "05 00 00", true},
        {"skip: truncated 64-bit", "13 00", true},
        {"skip: set without its end", "0b 01 41 02 42", true},
        {"skip: list without its end", "01 01 04 00 00 00 00 00", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s(Hex(c.bytes));
        try {
            if (c.skip)
                TStreamable::SkipValue(s);
            else
                TStreamable::ReadString(s);
            // Non-fatal on purpose, so the remaining rows still run after one fails.
            ADD_FAILURE() << "no error";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        if (!c.skip) {
            // The first attempt may have moved the position of s, so this reader gets an untouched
            // copy of the bytes.
            TMemoryStream again(Hex(c.bytes));
            std::string stored;
            EXPECT_THROW(TStreamable::ReadStoredString(again, stored), EReadError);
        }
        TProbeStream probe(Hex(c.bytes));
        // Both branches of the conditional must have one type; the cast drops the string so that
        // it matches SkipValue, which returns nothing.
        EXPECT_THROW(c.skip ? TStreamable::SkipValue(probe) : (void)TStreamable::ReadString(probe), EReadError);
        EXPECT_LE(probe.largestRead, 256); // fixed-size reads only, never a length from the stream
    }
    // Here the tag is complete and accepted but the payload is cut: two of four bytes for the
    // integer, three of ten for the float.
    TMemoryStream s(Hex("04 07 00"));
    EXPECT_THROW(TStreamable::ReadInteger(s), EReadError);
    TMemoryStream f(Hex("05 00 00 00"));
    EXPECT_THROW(TStreamable::ReadFloat(f), EReadError);
}

// A string kept in its stored form reads as far as ReadString reads and
// decodes to the same text; a value of another kind is refused alike.
TEST(TaggedStream, AStringKeptAsStoredReadsAndDecodesAsReadString)
{
    const char *values[] = {
        "06 00",                         // empty short ANSI
        "06 03 c0 e1 e2",                // short ANSI, code page 1251
        "0c 02 00 00 00 41 42",          // long ANSI
        "12 04 00 00 00 1f 04 40 04",    // UTF-16 (the count is of bytes)
        "12 03 00 00 00 41 00 42",       // UTF-16 with half a code unit
        "14 04 00 00 00 d0 9f 41 42",    // UTF-8
        "12 00 00 00 00",                // empty UTF-16
    };
    for (const char *bytes : values) {
        SCOPED_TRACE(bytes);
        // The integer 7 appended to each string acts as a marker: a reader that stops early or
        // late cannot read it back.
        const QByteArray data = Hex(bytes) + Hex("04 07 00 00 00");
        TMemoryStream plain(data), kept(data);
        const QString text = TStreamable::ReadString(plain);
        std::string stored;
        TStreamable::ReadStoredString(kept, stored);
        EXPECT_EQ(kept.Position(), plain.Position());
        // Only the decoded text is compared; the layout of the stored bytes is not fixed by this
        // test.
        EXPECT_EQ(TStreamable::StoredString(stored), text);
        EXPECT_EQ(TStreamable::ReadInteger(kept), 7) << "the next value follows";
    }
    TMemoryStream foreign(Hex("04 07 00 00 00"));
    std::string stored;
    try {
        TStreamable::ReadStoredString(foreign, stored);
        ADD_FAILURE() << "no error";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), "Invalid property value");
    }
}

TEST(TaggedStream, SkipMovesOverExactlyOneValue)
{
    struct Case {
        const char *bytes;
        int length; // bytes of the first value; the rest is left
    };
    // Each row ends in ff, which belongs to no value and must stay unread. For the set, 0b is
    // followed by strings with a one-byte length until a zero length: 1 + 2 + 3 + 1 = 7. The
    // nested list takes 1 for its tag, 5 for the integer, 1 + 5 + 1 for the inner list with an
    // empty string, and 1 to close: 14.
    const Case cases[] = {
        {"00 ff", 1},
        {"08 ff", 1},
        {"02 80 ff", 2},
        {"03 00 80 ff", 3},
        {"84 01 02 03 04 ff", 5}, // tags count modulo 128
        {"05 00 00 00 00 00 00 00 80 ff 3f ff", 11},
        {"13 01 02 03 04 05 06 07 08 ff", 9},
        {"06 02 41 42 ff", 4},
        {"07 01 41 ff", 3},
        {"0a 02 00 00 00 41 42 ff", 7},
        {"0c 01 00 00 00 41 ff", 6},
        {"12 02 00 00 00 41 00 ff", 7},
        {"14 01 00 00 00 41 ff", 6},
        {"0b 01 41 02 42 43 00 ff", 7},
        {"0d ff", 1},
        {"01 04 01 00 00 00 01 12 00 00 00 00 00 00 ff", 14},
        {"01 80 00 ff", 3}, // inside a list only the raw byte 0 ends it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        TMemoryStream s(Hex(c.bytes));
        TStreamable::SkipValue(s);
        EXPECT_EQ(s.Position(), c.length);
    }
}

// With one call per level, this depth could exhaust the stack. The nesting therefore has to be
// tracked without the call stack, or a small file could end the program.
TEST(TaggedStream, DeeplyNestedListsAreSkippedWithoutRecursion)
{
    const int depth = 200000;
    QByteArray bytes(depth, '\x01');
    // One end byte for every list opened; a single one fewer would leave the outermost list open
    // and raise a read error.
    bytes.append(QByteArray(depth, '\0'));
    TMemoryStream s(bytes);
    TStreamable::SkipValue(s);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(TaggedStream, ListMarkers)
{
    TMemoryStream s(Hex("01 04 05 00 00 00 00"));
    TStreamable::ReadListBegin(s);
    // EndOfList only looks ahead: the position stays at 1, just after the list tag, so the
    // integer's tag is still there for ReadInteger.
    EXPECT_FALSE(TStreamable::EndOfList(s));
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(TStreamable::ReadInteger(s), 5);
    EXPECT_TRUE(TStreamable::EndOfList(s));
    // EndOfList has left the closing byte in place, so ReadListEnd must still be called to move
    // past it.
    TStreamable::ReadListEnd(s);
    // At the end of the stream there is no byte to look at; an error keeps a loop over a cut list
    // from running on.
    EXPECT_THROW(TStreamable::EndOfList(s), EReadError);

    // A missing marker skips the value found in its place, then fails.
    TMemoryStream m(Hex("12 02 00 00 00 41 00 01"));
    EXPECT_THROW(TStreamable::ReadListBegin(m), EReadError);
    // The misplaced string takes 1 + 4 + 2 = 7 bytes, which leaves the position on the 01 that
    // follows it.
    EXPECT_EQ(m.Position(), 7);
    TMemoryStream e(Hex("09"));
    EXPECT_THROW(TStreamable::ReadListEnd(e), EReadError);
}

// ---- objects: batches, errors, files ------------------------------------------------------

struct Events {
    int changing = 0;
    int change = 0;
    // Replaces both handlers of the object. They capture this, so the Events object must stay
    // where it is for as long as the watched object can fire.
    void Watch(TStreamable &o)
    {
        o.SetOnChanging([this](TStreamable *) { ++changing; });
        o.SetOnChange([this](TStreamable *) { ++change; });
    }
};

TEST(Streamable, NestedBatchesFireOnceAtTheOutermostEnds)
{
    TStreamable o;
    Events ev;
    std::vector<bool> updatingSeen;
    // Records Updating() from inside the handlers, to show in which state of the batch they are
    // called.
    o.SetOnChanging([&](TStreamable *s) { ++ev.changing; updatingSeen.push_back(s->Updating()); });
    o.SetOnChange([&](TStreamable *s) { ++ev.change; updatingSeen.push_back(s->Updating()); });
    EXPECT_FALSE(o.Updating());
    o.BeginUpdate();
    o.BeginUpdate();
    EXPECT_TRUE(o.Updating());
    o.DoChange(); // inside a batch a direct call fires nothing
    o.DoChanging();
    // Closes only the inner batch, so the change event still has to wait for the second EndUpdate.
    o.EndUpdate();
    EXPECT_EQ(ev.change, 0);
    o.EndUpdate();
    EXPECT_FALSE(o.Updating());
    EXPECT_EQ(ev.changing, 1);
    EXPECT_EQ(ev.change, 1);
    EXPECT_EQ(updatingSeen, (std::vector<bool>{false, false})); // fired while the counter is 0
}

TEST(Streamable, AHandlerSetAndClearedFiresOnlyWhileSet)
{
    TStreamable o;
    Events ev;
    // No handler: nothing fires, and each reads as empty.
    o.DoChange();
    o.DoChanging();
    EXPECT_FALSE(o.OnChange());
    EXPECT_FALSE(o.OnChanging());
    o.SetOnChange(nullptr); // clearing what was never set is allowed
    ev.Watch(o);
    o.DoChange();
    o.DoChanging();
    EXPECT_EQ(ev.change, 1);
    EXPECT_EQ(ev.changing, 1);
    // Clearing one leaves the other.
    o.SetOnChange(nullptr);
    EXPECT_FALSE(o.OnChange());
    EXPECT_TRUE(o.OnChanging());
    o.DoChange();
    o.DoChanging();
    EXPECT_EQ(ev.change, 1);
    EXPECT_EQ(ev.changing, 2);
}

TEST(Streamable, AFailureInsideABatchStillClosesItOnce)
{
    TStreamable o;
    Events ev;
    ev.Watch(o);
    // The exception reaches the caller, yet the batch is closed on the way out and the change is
    // still announced. Otherwise the object would stay in its updating state and hold back later
    // events.
    EXPECT_THROW(o.RunInUpdate([] { throw EReadError("x"); }), EReadError);
    EXPECT_FALSE(o.Updating());
    EXPECT_EQ(ev.changing, 1);
    EXPECT_EQ(ev.change, 1);
}

TEST(Streamable, DefaultsAndNotImplementedOperations)
{
    TStreamable o;
    TMemoryStream s;
    EXPECT_EQ(o.GetTableName(), QString());
    // Pairs each call with the method name expected in its message, so one loop can check the
    // error text for them all.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"LoadFromStream", [&] { o.LoadFromStream(s); }},
        {"SaveToStream", [&] { o.SaveToStream(s); }},
        {"GetDisplayName", [&] { o.GetDisplayName(); }},
        {"LoadFromDB", [&] { o.LoadFromDB("db"); }},
    };
    for (const auto &[method, call] : calls) {
        try {
            call();
            ADD_FAILURE() << method;
        } catch (const EStreamError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("В классе TStreamable не реализован метод %1").arg(method));
        }
    }
    // No batch is open here, so an unmatched EndUpdate fails an assertion instead of taking the
    // counter below zero.
    EXPECT_THROW(o.EndUpdate(), EAssertionFailed);
    TStreamable other;
    // The base class knows no way to copy from another object; a class that wants Assign to work
    // has to supply the copying.
    EXPECT_THROW(o.Assign(&other), EConvertError);
}

// An object holding one string; it can be told to fail halfway through saving.
class TNote : public TStreamable
{
public:
    const char *ClassName() const override { return "TNote"; }
    QString Text;
    bool FailWhileSaving = false;
    void LoadFromStream(TStream &s) override
    {
        // The batch makes one load count as one change, which the file test below checks after
        // LoadFromFile.
        RunInUpdate([&] { Text = ReadString(s); });
    }
    void SaveToStream(TStream &s) override
    {
        // The text is written before the failure is raised, so a failing save has already produced
        // output that must not replace the old file.
        WriteString(s, Text);
        if (FailWhileSaving)
            throw EWriteError("disk full");
    }
};

// Saves a good file, lets a second save to the same path fail, and checks with a fresh object that
// the first content is intact.
TEST(Streamable, FilesRoundTripAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("note.bin");
    TNote a;
    a.Text = QString("Баланс");
    a.SaveToFile(path);

    TNote b;
    Events ev;
    ev.Watch(b);
    b.LoadFromFile(path);
    EXPECT_EQ(b.Text, a.Text);
    EXPECT_EQ(ev.change, 1);

    a.Text = "new text that never lands";
    a.FailWhileSaving = true;
    EXPECT_THROW(a.SaveToFile(path), EWriteError);
    TNote c;
    c.LoadFromFile(path);
    EXPECT_EQ(c.Text, QString("Баланс"));
    // Listing the folder shows that the failed save also removed whatever else it may have created
    // there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"note.bin"}); // no temporary left behind

    try {
        c.LoadFromFile(dir.filePath("missing.bin"));
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().contains("missing.bin"));
    }
    a.FailWhileSaving = false;
    // Saving is allowed to succeed again, so the error can come only from the folder that does not
    // exist.
    EXPECT_THROW(a.SaveToFile(dir.filePath("no/such/folder/x.bin")), EFCreateError);

    // A truncated file ends in the read error.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The full file is 1 + 4 + 12 = 17 bytes for six Cyrillic letters. Seven bytes keep the tag,
    // the count of 12 and one letter, so the count promises more than the file holds.
    f.resize(7);
    f.close();
    EXPECT_THROW(c.LoadFromFile(path), EReadError);
}

TEST(Streams, FileStreamReadsTaggedValuesLikeTheMemoryStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.bin");
    {
        // The inner scope destroys the writer, and so closes the file, before it is opened for
        // reading.
        TFileStream w(path, TFileStream::fmCreate);
        TStreamable::WriteInteger(w, 5);
        TStreamable::WriteListBegin(w);
        TStreamable::WriteString(w, "x");
        TStreamable::WriteListEnd(w);
    }
    TFileStream r(path, TFileStream::fmOpenRead);
    // 5 for the integer, 1 to open the list, 1 + 4 + 2 for the string and 1 to close: 14.
    EXPECT_EQ(r.Size(), 14);
    EXPECT_EQ(TStreamable::ReadInteger(r), 5);
    TStreamable::ReadListBegin(r);
    EXPECT_FALSE(TStreamable::EndOfList(r));
    EXPECT_EQ(TStreamable::ReadString(r), "x");
    EXPECT_TRUE(TStreamable::EndOfList(r));
    TStreamable::ReadListEnd(r);
    EXPECT_THROW(TStreamable::ReadValue(r), EReadError);
}

TEST(Streams, MemoryStreamPositionsAndSize)
{
    TMemoryStream s;
    for (int i = 0; i < 1000; ++i)
        TStreamable::WriteInteger(s, i);
    EXPECT_EQ(s.Size(), 5000);
    // Every integer takes five bytes, so the last of the thousand starts at 5000 - 5 = 4995.
    s.SetPosition(4995);
    EXPECT_EQ(TStreamable::ReadInteger(s), 999);
    s.SetPosition(10);
    TStreamable::WriteInteger(s, -1); // overwrites in place
    EXPECT_EQ(s.Size(), 5000);
    s.SetPosition(10);
    EXPECT_EQ(TStreamable::ReadInteger(s), -1);
    EXPECT_THROW(s.SetPosition(5001), EStreamError);
    // Shrinking the stream pulls a position beyond the new end back to it, so later reads start
    // from a valid place.
    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
    char buf[4];
    // Read reports how much it got, here 0 at the end. ReadBuffer must fill the whole request, so
    // asking for 4 of the 3 bytes is an error.
    EXPECT_EQ(s.Read(buf, 4), 0);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
}

// ---- lists -----------------------------------------------------------------------------

// Items are small integers stored in the references; an item read as 0 stays nil.
class TNumberList : public TStreamableList
{
public:
    const char *ClassName() const override { return "TNumberList"; }
    std::vector<int> deleted;
    void LoadOneItemFromStream(void *&Item, TStream &s) override
    {
        const qint32 v = ReadInteger(s);
        // For 0 the reference is left as the caller passed it, which is how a nil item arises.
        if (v != 0)
            Item = reinterpret_cast<void *>(intptr_t(v));
    }
    void SaveOneItemToStream(int Index, TStream &s) override
    {
        // Reverses the cast made on loading. Values are limited to 32 bits because that is what
        // WriteInteger stores.
        WriteInteger(s, qint32(reinterpret_cast<intptr_t>(GetItem(Index))));
    }
    void Delete(int Index) override
    {
        // Notes the index before the base class removes the item, so the order of deletions made
        // by Clear can be checked.
        deleted.push_back(Index);
        TStreamableList::Delete(Index);
    }
    std::vector<intptr_t> Values() const
    {
        std::vector<intptr_t> v;
        for (int i = 0; i < Count(); ++i)
            v.push_back(reinterpret_cast<intptr_t>(GetItem(i)));
        return v;
    }
};

// Wraps a number as a list reference; it is never a real address and must not be dereferenced.
void *Item(intptr_t v) { return reinterpret_cast<void *>(v); }

TEST(StreamableList, LoadingAppendsAndNilItemsCountButAreNotAdded)
{
    TNumberList list;
    list.Add(Item(1));
    list.Add(Item(2));
    Events ev;
    ev.Watch(list);
    // The count 4 covers 10, 0, 11 and 12. The 0 is read and counted but not added, so the two
    // items already present become five. The items also mix 32-bit and 8-bit integers, which
    // ReadInteger accepts alike.
    TMemoryStream s(Hex("04 04 00 00 00  04 0a 00 00 00  04 00 00 00 00  02 0b  02 0c  04 63 00 00 00"));
    list.LoadFromStream(s);
    EXPECT_EQ(list.Values(), (std::vector<intptr_t>{1, 2, 10, 11, 12}));
    EXPECT_EQ(TStreamable::ReadInteger(s), 99); // the fifth value was not part of the list
    EXPECT_EQ(ev.change, 1);

    TMemoryStream out;
    list.SaveToStream(out);
    // The saved count is 5, the items really held, not the 4 that was loaded. With the count, six
    // integers of five bytes make 30.
    EXPECT_EQ(out.Bytes().left(10).toHex(' '), "04 05 00 00 00 04 01 00 00 00");
    EXPECT_EQ(out.Size(), 30);

    // A count that the rest of the stream cannot hold is damage, not a long loop.
    TMemoryStream bad(Hex("04 ff ff ff 7f 04 01 00 00 00"));
    EXPECT_THROW(list.LoadFromStream(bad), EReadError);
    // The failed load must also have closed its batch, or the list would stay silent afterwards.
    EXPECT_FALSE(list.Updating());
}

TEST(StreamableList, ClearDeletesFromTheEndAndMovesAreBatched)
{
    TNumberList list;
    for (intptr_t v : {1, 2, 3})
        list.Add(Item(v));
    Events ev;
    ev.Watch(list);
    // 1 2 3 becomes 3 2 1 by the exchange, and moving the first item to index 1 gives 2 3 1. Each
    // call is one change.
    list.Exchange(0, 2);
    list.Move(0, 1);
    EXPECT_EQ(list.Values(), (std::vector<intptr_t>{2, 3, 1}));
    EXPECT_EQ(ev.change, 2);
    EXPECT_THROW(list.Exchange(0, 3), EListError);
    EXPECT_THROW(list.GetItem(-1), EListError);
    EXPECT_FALSE(list.Updating());
    list.Clear();
    // Going from the last index down means that no remaining item has to shift. Clear reaches the
    // override, so derived classes see each deletion.
    EXPECT_EQ(list.deleted, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(list.Count(), 0);
    TStringList strings;
    EXPECT_THROW(list.AssignToStrings(&strings), EStreamError);
}

class TNamed : public TStreamable
{
public:
    explicit TNamed(QString name) : m_name(std::move(name)) {}
    // Supplies the name that the base class refuses to give; the list test below needs it to fill
    // its strings.
    QString GetDisplayName() override { return m_name; }

private:
    QString m_name;
};

TEST(StreammedList, AssignToStringsGivesNamesWithIndexes)
{
    // The objects live on the stack and are declared before the list, so they outlive the pointers
    // it holds.
    TNamed a("Январь"), b("Февраль"), c("Март");
    TStreammedList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    TStringList strings;
    strings.Add("old");
    int changes = 0;
    strings.OnChange = [&](TStringList *) { ++changes; };
    list.AssignToStrings(&strings);
    ASSERT_EQ(strings.Count(), 3);
    EXPECT_EQ(strings.ToStringList(), (QStringList{"Январь", "Февраль", "Март"}));
    // Each string carries the index of its item as its object value, so a chosen string can be
    // traced back to the list.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strings.Objects(i), i);
    // Dropping the old entry and adding three new ones is announced as a single change.
    EXPECT_EQ(changes, 1);
    // A null target is accepted and must simply do nothing harmful.
    list.AssignToStrings(nullptr);
}

} // namespace
