/*
 * Exercises message dispatch, the data object's generic queries and the currency name tables. In
 * the dispatch tests a message goes to the most derived HandleMessage, which passes what it
 * doesn't know to its base, and one that no class answers ends in DefaultHandler. The data object
 * tests check first that the base class's operations raise, then that an overriding class is
 * reached through the generic GetInfo and that answers are stored only in destinations that can
 * hold them.
 */
#include "core/CmdTargets.h"
#include "core/Exceptions.h"
#include "core/StringLists.h"

#include <gtest/gtest.h>

#include <QRect>

#include <climits>
#include <functional>

namespace {

constexpr quint16 kBaseMsg = 0xB0C8;
constexpr quint16 kDerivedMsg = 0xB0C9;

class TBaseTarget : public TCmdTarget
{
public:
    std::vector<quint32> defaulted;
    void DefaultHandler(TMessage &M) override { defaulted.push_back(M.Msg); }

protected:
    bool HandleMessage(TMessage &M) override
    {
        switch (M.Msg) {
        case kBaseMsg:
            // The offset of 100 shows which handler answered, and the added WParam that the
            // parameter arrived: 5 gives 105.
            M.Result = 100 + intptr_t(M.WParam);
            return true;
        default:
            return TCmdTarget::HandleMessage(M);
        }
    }
};

class TDerivedTarget : public TBaseTarget
{
protected:
    bool HandleMessage(TMessage &M) override
    {
        switch (M.Msg) {
        case kDerivedMsg: // answers with the name of the object passed in LParam
            M.Result = reinterpret_cast<TDerivedTarget *>(M.LParam) == this ? 2 : -2;
            return true;
        default:
            return TBaseTarget::HandleMessage(M);
        }
    }
};

TEST(CmdTarget, PerformFindsTheNearestHandlerElseTheDefault)
{
    TDerivedTarget t;
    EXPECT_EQ(t.Perform(kDerivedMsg, 0, reinterpret_cast<intptr_t>(&t)), 2);
    EXPECT_EQ(t.Perform(kBaseMsg, 5, 0), 105); // falls back to the base class's handler
    EXPECT_EQ(t.Perform(0x0400, 0, 0), 0);
    EXPECT_EQ(t.defaulted, (std::vector<quint32>{0x0400}));

    // Numbers beyond 16 bits are cut to their low 16 bits.
    int wideMsg = 0x1B0C8, wideParam = 0x10007;
    // 0x1B0C8 is cut to 0xB0C8, which is kBaseMsg, and 0x10007 to 7, so the answer is 100 + 7.
    EXPECT_EQ(t.Perform(wideMsg, wideParam, 0), 107);

    TBaseTarget base;
    EXPECT_EQ(base.Perform(kDerivedMsg, 0, 0), 0);
    EXPECT_EQ(base.defaulted, (std::vector<quint32>{kDerivedMsg}));

    TCmdTarget plain;
    EXPECT_EQ(plain.Perform(kBaseMsg, 1, 1), 0);
    // The static form accepts a null target and answers 0; with an object it dispatches as the
    // method does.
    EXPECT_EQ(TCmdTarget::Perform(nullptr, kBaseMsg, 1, 1), 0);
    EXPECT_EQ(TCmdTarget::Perform(&t, kBaseMsg, 1, 1), 101);
}

TEST(CmdTarget, ClearEventZeroesTheRecordAndStoresTheObject)
{
    TCmdTarget t;
    // The fields start non-zero so that each cleared one shows.
    TMessage m{1, 2, 3, 4};
    t.ClearEvent(m);
    EXPECT_EQ(m.Msg, 0u);
    EXPECT_EQ(m.WParam, 0u);
    EXPECT_EQ(m.LParam, 0);
    EXPECT_EQ(m.Result, reinterpret_cast<intptr_t>(&t));
}

TEST(DataObject, UnimplementedOperationsNameTheClassAndMethod)
{
    TDataObject o;
    Currency c;
    QString s;
    int v = 0;
    const QRect r(0, 0, 10, 10);
    // The first column is the method the error must name, which may differ from the one called:
    // GetNameEx and GetInfo code 2 end in GetName, GetInfo code 3 in GetData, PaintEx in Paint.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"GetName", [&] { o.GetName(); }},
        {"GetName", [&] { o.GetNameEx(); }},
        {"GetName", [&] { o.GetInfo(&s, 2, 0, 0); }},
        {"SetName", [&] { o.SetName("x"); }},
        {"GetData", [&] { o.GetData(c, 1, 2); }},
        {"GetData", [&] { o.GetInfo(&c, 3, 1, 2); }},
        {"SetData", [&] { o.SetData(c, 1, 2); }},
        {"GetValue", [&] { o.GetValue(&v, 0, 0); }},
        {"SetValue", [&] { o.SetValue(&v, 0, 0); }},
        {"Paint", [&] { o.Paint(nullptr, r, 0, 0); }},
        {"Paint", [&] { o.PaintEx(nullptr, r, 0, 0, pmTotal); }},
        {"Print", [&] { o.Print(nullptr, r, 0, 0); }},
    };
    for (const auto &[method, call] : calls) {
        SCOPED_TRACE(method);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EDataObjError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("В классе TDataObject не реализован метод %1").arg(method));
        }
    }
    // A code the object doesn't know is answered with 0 and no error, even without a destination.
    EXPECT_EQ(o.GetInfo(&s, 7, 0, 0), 0);
    EXPECT_EQ(o.GetInfo(TInfoDst(), 7, 0, 0), 0);
}

class TCell : public TDataObject
{
public:
    const char *ClassName() const override { return "TCell"; }
    QString GetName() override { return "Выручка"; }
    // Both indices stay readable in the value: (4, 5) gives 45, so swapped ones would show as 54.
    void GetData(Currency &AData, int I, int J) override { AData = Currency::FromInt(I * 10 + J); }
    void Paint(QPainter *, const QRect &Rect, int I, int J) override { painted = {Rect, I, J}; }
    std::tuple<QRect, int, int> painted;
};

TEST(DataObject, GetInfoAnswersNameAndDataIntoTypedDestinations)
{
    TCell cell;
    QString name;
    Currency value;
    EXPECT_EQ(cell.GetInfo(&name, 2, 0, 0), 2);
    EXPECT_EQ(name, "Выручка");
    EXPECT_EQ(cell.NameEx(), "Выручка");
    EXPECT_EQ(cell.GetInfo(&value, 3, 4, 5), 3);
    EXPECT_EQ(value, Currency::FromInt(45));
    // A destination of the wrong type is a programming error, not a stray write.
    EXPECT_THROW(cell.GetInfo(&value, 2, 0, 0), EAssertionFailed);
    EXPECT_THROW(cell.GetInfo(TInfoDst(), 3, 0, 0), EAssertionFailed);

    // TCell doesn't override PaintEx, so the call reaches Paint with the rectangle and indices
    // unchanged; the mode is not passed on.
    cell.PaintEx(nullptr, QRect(1, 2, 3, 4), 6, 7, pmYearSum);
    EXPECT_EQ(cell.painted, std::make_tuple(QRect(1, 2, 3, 4), 6, 7));
}

// Askers and answerers of one code may differ in integer width (a one-byte
// option set answered from a 16-bit settings word): an answer that fits the
// destination is stored, one that does not is refused, never cut.
TEST(DataObject, IntegerAnswersFillDestinationsOfAnyWidthWhenTheyFit)
{
    quint8 u8 = 0;
    qint8 s8 = 0;
    quint16 u16 = 0;
    qint16 s16 = 0;
    int s32 = 0;
    quint32 u32 = 0;
    qint64 s64 = 0;
    quint64 u64 = 0;
    // True when the value was stored, false when it was refused; a refusal must also carry the
    // name given by the caller.
    const auto stored = [](TInfoDst Dst, qint64 Value) {
        try {
            Dst.StoreInteger(Value, "test");
            return true;
        } catch (const EAssertionFailed &e) {
            EXPECT_TRUE(e.Message().contains("test")) << e.Message().toStdString();
            return false;
        }
    };
    struct Case {
        TInfoDst Dst;
        qint64 Value;
        bool Fits;
    };
    // The cases share one variable per type and run in order. For u8, 0x3E and then 255 are
    // stored, 0x83E and -1 refused, so 255 must remain; cutting 0x83E would have left 0x3E.
    const Case cases[] = {
        {&u8, 0x3E, true},        {&u8, 255, true},         {&u8, 0x83E, false},     {&u8, -1, false},
        {&s8, -128, true},        {&s8, 128, false},        {&u16, 0x83E, true},     {&u16, 65536, false},
        {&s16, -32768, true},     {&s16, 32768, false},     {&s32, -5, true},        {&s32, 1LL << 31, false},
        {&u32, 0xFFFFFFFF, true}, {&u32, -1, false},        {&s64, INT64_MIN, true}, {&u64, INT64_MAX, true},
        {&u64, -1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stored(c.Dst, c.Value), c.Fits) << c.Value;
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(s8, -128);
    EXPECT_EQ(u16, 0x83E);
    EXPECT_EQ(s16, -32768);
    EXPECT_EQ(s32, -5);
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(s64, INT64_MIN);
    EXPECT_EQ(u64, quint64(INT64_MAX));

    // Only integers widen: a flag, a text or no destination is still a mismatch.
    bool flag = false;
    QString text;
    EXPECT_FALSE(stored(&flag, 1));
    EXPECT_FALSE(stored(&text, 1));
    EXPECT_THROW(TInfoDst().StoreInteger(1, "test"), EAssertionFailed);
}

TEST(CurrencyTable, NamesAndScaledCaptions)
{
    struct Case {
        int code;
        double scale;
        const char *caption;
    };
    // A scale with no match falls back to the plain unit without a prefix, and an unknown code
    // such as 999 to the rouble. The comparison is made at four decimals, hence the pair of values
    // just over 1000.
    const Case cases[] = {
        {810, 1000, "тыс. руб."},
        {810, 1000000, "млн.руб."},
        {810, 1e9, "млрд.руб."},
        {810, 1, "руб."},
        {840, 1000, "тыс. долл."},
        {978, 1, "ЕВРО"},
        {846, 1000, "тыс. ф.ст."},
        {392, 1, "йен"},
        {48, 1, "DEM"},
        {22, 1, "FRF"},
        {999, 1000, "тыс. руб."},
        {810, 1000.00004, "тыс. руб."},  // rounds to 1000.0000
        {810, 1000.0001, "руб."},        // a factor that is not exact
        {810, 0.5, "руб."},
        {810, std::nan(""), "руб."},
        {810, 1e300, "руб."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(GetScaledCurrencyNameByCode(c.code, c.scale), QString(c.caption));
    }
    EXPECT_EQ(GetCurrencyNameByCode(840), "Доллар США");
    EXPECT_EQ(GetCurrencyNameByCode(999), "Рубль");
    // Raw values count ten-thousandths: 10000 is 1, 10000000 is 1000 (index 1) and 10000000000000
    // is 1e9 (index 3). 10000001 is 1000.0001, which matches no scale and gives 0.
    EXPECT_EQ(ScaleIndexOfValue(Currency::FromRaw(10000)), 0);
    EXPECT_EQ(ScaleIndexOfValue(Currency::FromRaw(10000000)), 1);
    EXPECT_EQ(ScaleIndexOfValue(Currency::FromRaw(10000001)), 0);
    EXPECT_EQ(ScaleIndexOfValue(Currency::FromRaw(10000000000000)), 3);
}

TEST(CurrencyTable, SharedChoiceLists)
{
    const TStringList *currencies = GetCurrencyNameList();
    // The list is shared: both calls answer the same object, not a copy.
    ASSERT_EQ(currencies, GetCurrencyNameList());
    ASSERT_EQ(currencies->Count(), 7);
    EXPECT_EQ(currencies->Strings(0), "Рубль");
    // Each name carries its currency code as the attached object, so a choice leads back to the
    // code.
    EXPECT_EQ(currencies->Objects(0), 810);
    EXPECT_EQ(currencies->Strings(6), "Французский франк");
    EXPECT_EQ(currencies->Objects(6), 22);
    const TStringList *scales = GetScaleNameList();
    EXPECT_EQ(scales->ToStringList(), (QStringList{"Единицы", "Тысячи", "Миллионы", "Миллиарды"}));
    // The attached number is the power of 1000, 3 for 1e9, in line with ScaleIndexOfValue.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scales->Objects(i), i);
}

} // namespace
