/*
 * Exercises collections of named, typed view parameters and the ways they are stored. The
 * fixture's tests go through a settings file in a temporary directory, the others work in memory
 * or on a QSettings file of their own. The view type gives the section name. Loading fills the
 * parameters that already exist, matching names without regard to case, and creates new ones for
 * the remaining keys, so types and defaults have to be in place before it. Saving to the settings
 * file leaves out values equal to their default.
 */
#include "core/AppConfig.h"
#include "core/ViewParams.h"
#include "common/QtPrinters.h"

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ViewParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // own directory.
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
    }
    void TearDown() override
    {
        // The default locale is global to the process; without this reset the Russian one set by a
        // test would leak into the tests after it.
        QLocale::setDefault(QLocale::c());
        AppConfig::Finalize(0);
    }
    // Returns the raw bytes, so the comparisons also cover key order, spacing and line ends. A
    // file that cannot be opened reads as empty.
    static QByteArray SettingsBytes()
    {
        QFile f(GetConfigFileName(kSettingsIni));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void PutSettings(const QByteArray &bytes)
    {
        QFile f(GetConfigFileName(kSettingsIni));
        // A failure leaves only this helper; the calling test goes on with whatever the file held
        // before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A window's collection as a data window prepares it: standard parameters,
    // loaded, with their defaults.
    static std::unique_ptr<TVWParams> WindowParams(quint16 kind)
    {
        auto params = CreateViewParamsForKind(nullptr, kind);
        params->ParamByName(VWParamLandscape()).SetDefAsBoolean(false);
        params->ParamByName(VWParamColumnsPerPage()).SetDefAsInteger(4);
        return params;
    }
    // Destroyed with the fixture object, after TearDown has finished with the configuration.
    QTemporaryDir m_dir;
};

TEST_F(ViewParamsTest, SectionRoundTripsThroughSettingsWithOnlyNonDefaultKeys)
{
    auto params = WindowParams(7);
    EXPECT_EQ(params->SectionName(), u"View00007"_s);
    // Equal to its default and therefore absent from the file below, while 5 columns differ from
    // the default of 4 and are written.
    params->ParamByName(u"Landscape"_s).SetAsBoolean(false);
    params->ParamByName(u"Columns Per Page"_s).SetAsInteger(5);
    params->CreateParam(vwArray, u"PAGE0"_s)->SetAsArray({1, 2, 3});
    TVWParam *ratio = params->CreateParam(vwFloat, u"Ratio"_s);
    ratio->SetDefAsFloat(0.5);
    ratio->SetAsFloat(0.5);
    SaveVWParamsToSettings(params.get());
    EXPECT_EQ(SettingsBytes(), "[View00007]\nColumns Per Page=5\nPAGE0=1, 2, 3\n");

    // Keys no parameter claims become parameters typed by their text.
    TIniFile(GetConfigFileName(kSettingsIni)).WriteString(u"view00007"_s, u"X"_s, u"12"_s);
    TIniFile(GetConfigFileName(kSettingsIni)).WriteString(u"View00007"_s, u"Y"_s, u"1.5"_s);
    TIniFile(GetConfigFileName(kSettingsIni)).WriteString(u"View00007"_s, u"Z"_s, u"Отчёт 2018"_s);

    auto loaded = WindowParams(7);
    // Created before loading so that the key is read as an array. The name differs in case from
    // the stored PAGE0 and still claims it.
    loaded->CreateParam(vwArray, u"page0"_s);
    LoadVWParamsFromSettings(loaded.get());
    EXPECT_EQ(loaded->ParamByName(u"columns per page"_s).AsInteger(), 5);
    EXPECT_FALSE(loaded->ParamByName(u"Landscape"_s).AsBoolean());
    // The key is missing from the file, yet loading the default also counts as binding the
    // parameter.
    EXPECT_TRUE(loaded->ParamByName(u"Landscape"_s).Bound());
    EXPECT_EQ(loaded->ParamByName(u"PAGE0"_s).AsArray(), TVWIntegerArray({1, 2, 3}));
    // Two standard parameters, the array, and X, Y and Z made from unclaimed keys. Ratio was never
    // written, so it does not come back.
    ASSERT_EQ(loaded->Count(), 6);
    EXPECT_EQ(loaded->ParamByName(u"X"_s).DataType(), vwInteger);
    EXPECT_EQ(loaded->ParamByName(u"X"_s).AsInteger(), 12);
    EXPECT_EQ(loaded->ParamByName(u"Y"_s).DataType(), vwFloat);
    EXPECT_EQ(loaded->ParamByName(u"Y"_s).AsFloat(), 1.5);
    EXPECT_EQ(loaded->ParamByName(u"Z"_s).DataType(), vwString);
    EXPECT_EQ(loaded->ParamByName(u"Z"_s).AsString(), u"Отчёт 2018"_s);

    // Saved again, every value still differing from its default comes back.
    SaveVWParamsToSettings(loaded.get());
    // Keys follow the order of the collection and take its spelling, so PAGE0 has become page0.
    EXPECT_EQ(SettingsBytes(),
              u"[View00007]\nColumns Per Page=5\npage0=1, 2, 3\nX=12\nY=1.5\nZ=Отчёт 2018\n"_s.toUtf8());
}

TEST_F(ViewParamsTest, AllDefaultsLeaveNoSection)
{
    PutSettings("[View00007]\nColumns Per Page=5\nOld=1\n[View00008]\nLandscape=1\n");
    auto params = WindowParams(7);
    params->ParamByName(VWParamLandscape()).SetAsBoolean(false);
    params->ParamByName(VWParamColumnsPerPage()).SetAsInteger(4);
    // Saving replaces the section as a whole: Old=1, which no parameter holds, goes too. With
    // nothing left to write the section header disappears, and the section of the other view
    // stays.
    SaveVWParamsToSettings(params.get());
    EXPECT_EQ(SettingsBytes(), "[View00008]\nLandscape=1\n");
    // A missing key loads the default.
    auto loaded = WindowParams(7);
    LoadVWParamsFromSettings(loaded.get());
    EXPECT_EQ(loaded->ParamByName(VWParamColumnsPerPage()).AsInteger(), 4);
    SaveVWParamsToSettings(nullptr);   // nothing for no collection
    LoadVWParamsFromSettings(nullptr);
}

TEST_F(ViewParamsTest, UnknownKeysInACommaLocale)
{
    // "1,5" is a number only where the comma is the decimal sign, while "1.5" is one in both
    // locales. "$10" is hexadecimal and gives 16, blanks around 7 are ignored, and "12abc" stays a
    // string.
    PutSettings("[View00001]\nA=1,5\nB=1.5\nC=12abc\nD=$10\nE= 7 \n");
    const struct {
        QLocale locale;
        TVWDataType a;
    } cases[] = {{QLocale::c(), vwString}, {QLocale(QLocale::Russian, QLocale::Russia), vwFloat}};
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        // A new, empty collection for each locale, so that no key is claimed and each one gets its
        // type from its text.
        TVWParams params;
        params.SetViewType(1);
        LoadVWParamsFromSettings(&params);
        EXPECT_EQ(params.ParamByName(u"A"_s).DataType(), c.a);
        if (c.a == vwFloat) {
            EXPECT_EQ(params.ParamByName(u"A"_s).AsFloat(), 1.5);
        }
        EXPECT_EQ(params.ParamByName(u"B"_s).DataType(), vwFloat);
        EXPECT_EQ(params.ParamByName(u"C"_s).DataType(), vwString);
        EXPECT_EQ(params.ParamByName(u"D"_s).AsInteger(), 16);
        EXPECT_EQ(params.ParamByName(u"E"_s).AsInteger(), 7);
    }
}

TEST_F(ViewParamsTest, TypedValuesRoundTripThroughTheFile)
{
    const TDateTime day = QDateToDateTime(QDate(2018, 6, 21));
    TVWParams params;
    params.SetViewType(12);
    params.CreateParam(vwString, u"S"_s)->SetAsString(u"Текст"_s);
    params.CreateParam(vwSmallint, u"I16"_s)->SetAsSmallInt(70000);   // no 16-bit cut
    params.CreateParam(vwCurrency, u"M"_s)->SetAsCurrency(Currency::FromRaw(12345));
    params.CreateParam(vwDate, u"D"_s)->SetAsDate(day);
    // Times are fractions of a day: 0.75 is 18:00, and day + 0.5 below is noon.
    params.CreateParam(vwTime, u"T"_s)->SetAsTime(0.75);
    params.CreateParam(vwDateTime, u"DT"_s)->SetAsDateTime(day + 0.5);
    params.CreateParam(vwBoolean, u"B"_s)->SetAsBoolean(true);
    SaveVWParamsToSettings(&params);

    TVWParams loaded;
    loaded.SetViewType(12);
    // The types are set up again before loading; otherwise they would be guessed from the text,
    // and I16 would come back as vwInteger.
    for (const char *name : {"S", "I16", "M", "D", "T", "DT", "B"})
        loaded.CreateParam(params.ParamByName(QString::fromLatin1(name)).DataType(), QString::fromLatin1(name));
    LoadVWParamsFromSettings(&loaded);
    EXPECT_TRUE(loaded.IsEqual(params));
    EXPECT_EQ(loaded.ParamByName(u"I16"_s).AsSmallInt(), 70000);
    EXPECT_EQ(loaded.ParamByName(u"M"_s).AsCurrency(), Currency::FromRaw(12345));
    EXPECT_EQ(loaded.ParamByName(u"DT"_s).AsDateTime(), day + 0.5);
    EXPECT_EQ(loaded.ParamByName(u"B"_s).AsString(), u"True"_s);
    EXPECT_EQ(loaded.ParamByName(u"B"_s).GetDataSize(), 2);
    // Five letters plus one, so characters are counted and not UTF-8 bytes.
    EXPECT_EQ(loaded.ParamByName(u"S"_s).GetDataSize(), 6);
}

TEST(ViewParams, ArrayText)
{
    EXPECT_EQ(VWIntegerArrayToText({1, 2, 3}), u"1, 2, 3"_s);
    EXPECT_EQ(VWIntegerArrayToText({}), QString());
    EXPECT_EQ(VWTextToIntegerArray(u"1; 2|3"_s), TVWIntegerArray({1, 2, 3}));
    // Colons, tabs and line ends separate as well, and a run of separators yields no empty
    // element.
    EXPECT_EQ(VWTextToIntegerArray(u" -4:\t5\r\n"_s), TVWIntegerArray({-4, 5}));
    try {
        // The error lists every bad character and not just the first, with its place in the word
        // and the number of the word, both counted from 1.
        VWTextToIntegerArray(u"1a 2 b3"_s);
        FAIL() << "no error";
    } catch (const EVWParamError &e) {
        EXPECT_EQ(e.Message(),
                  u"Ошибка при преобразовании строки \"1a 2 b3\" в массив целых чисел.\r\n"
                  u"Строка содержит недопустимые символы:\r\n"
                  u"символ 'a' в 2-й позиции 1-го слова \"1a\",\n"
                  u"символ 'b' в 1-й позиции 3-го слова \"b3\",\n"_s);
    }
}

TEST(ViewParams, ArrayElements)
{
    TVWParams params;
    TVWParam *page = params.CreateParam(vwArray, u"PAGE0"_s);
    page->SetAsArray({7, 8, 9});
    EXPECT_EQ(page->Counter(), 3);
    EXPECT_EQ(page->GetCells(2), 9);
    // Indexes start at 0. Reading outside the array gives 0 and does not throw, and writing there
    // does not make it grow; only SetCounter does, filling with zeros.
    EXPECT_EQ(page->GetCells(3), 0);
    EXPECT_EQ(page->GetCells(-1), 0);
    page->SetCells(3, 1);   // outside: nothing
    page->SetCounter(5);
    EXPECT_EQ(page->AsArray(), TVWIntegerArray({7, 8, 9, 0, 0}));
    page->SetCells(4, 6);
    EXPECT_EQ(page->AsString(), u"7, 8, 9, 0, 6"_s);
    // Five elements of four bytes each.
    EXPECT_EQ(page->GetDataSize(), 20);
    page->SetAsInteger(3);   // another type drops the elements
    EXPECT_EQ(page->Counter(), 0);
}

TEST(ViewParams, NamesAndReferences)
{
    auto params = CreateViewParams(nullptr);
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ(params->GetItem(0)->Name(), u"Landscape"_s);
    EXPECT_EQ(params->GetItem(1)->DataType(), vwInteger);
    // The standard parameters come with a type but no value, and stay null and unbound until
    // something is assigned.
    EXPECT_TRUE(params->GetItem(0)->IsNull());
    EXPECT_FALSE(params->GetItem(0)->Bound());
    EXPECT_EQ(params->FindParam(u"landscape"_s), params->GetItem(0));
    EXPECT_EQ(params->FindParam(u"Portrait"_s), nullptr);
    // A bad index throws, as does ParamByName for an unknown name; FindParam answers nullptr
    // instead.
    EXPECT_THROW(params->GetItem(2), EListError);
    try {
        params->ParamByName(u"Portrait"_s);
        FAIL() << "no error";
    } catch (const EVWParamError &e) {
        EXPECT_EQ(e.Message(), u"Параметр 'Portrait' не найден"_s);
    }
    QList<TVWParam *> list;
    // Names are separated by semicolons, trimmed and matched without regard to case. The trailing
    // semicolon adds no entry.
    params->GetParamList(list, u" Landscape ; columns per page;"_s);
    EXPECT_EQ(list, QList<TVWParam *>({params->GetItem(0), params->GetItem(1)}));

    // A second parameter of the same name shares the first one's value.
    TVWParam *twin = params->CreateParam(vwUnknown, u"LANDSCAPE"_s);
    twin->SetAsBoolean(true);
    EXPECT_TRUE(params->GetItem(0)->AsBoolean());
    // Asking for the twin's position gives the parameter it refers to, not the twin itself.
    EXPECT_EQ(params->GetItem(2), params->GetItem(0));
    // Removing the first leaves the twin with a value of its own, never a
    // reference to a parameter that is gone.
    std::unique_ptr<TVWParam> first = params->RemoveParam(params->FindParam(u"Landscape"_s));
    // RemoveParam hands ownership to the caller and clears the link to the collection.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Collection(), nullptr);
    EXPECT_FALSE(twin->AsBoolean());
    // Destroyed before the twin is used again, so the next write would show a reference still held
    // to it.
    first.reset();
    twin->SetAsInteger(4);
    EXPECT_EQ(params->FindParam(u"landscape"_s)->AsInteger(), 4);

    TVWParams other;
    // Ownership moves straight from one collection to the other. Of the three parameters in the
    // first, only the column count remains.
    other.AddParam(params->RemoveParam(twin));
    EXPECT_EQ(params->Count(), 1);
    EXPECT_EQ(other.FindParam(u"Landscape"_s)->Collection(), &other);
}

TEST(ViewParams, TypesFromValuesAndDefaults)
{
    TVWParams params;
    // Each row creates a parameter of the first type, applies one setter and names the type
    // expected afterwards. The outcome depends on the type before: a date default keeps vwDate but
    // turns vwTime into vwDateTime. SetDefAsString resets vwInteger to vwUnknown, while SetDefText
    // leaves vwFloat alone.
    struct Case {
        TVWDataType before;
        void (*write)(TVWParam &);
        TVWDataType after;
    } cases[] = {
        {vwUnknown, [](TVWParam &p) { p.SetDefAsBoolean(true); }, vwBoolean},
        {vwInteger, [](TVWParam &p) { p.SetDefAsBoolean(true); }, vwBoolean},
        {vwUnknown, [](TVWParam &p) { p.SetDefAsSmallInt(1); }, vwSmallint},
        {vwWord, [](TVWParam &p) { p.SetDefAsSmallInt(1); }, vwInteger},
        {vwDate, [](TVWParam &p) { p.SetDefAsDate(1); }, vwDate},
        {vwTime, [](TVWParam &p) { p.SetDefAsDate(1); }, vwDateTime},
        {vwCurrency, [](TVWParam &p) { p.SetDefAsCurrency(Currency()); }, vwCurrency},
        {vwInteger, [](TVWParam &p) { p.SetDefAsCurrency(Currency()); }, vwUnknown},
        {vwInteger, [](TVWParam &p) { p.SetDefAsString(u"x"_s); }, vwUnknown},
        {vwFloat, [](TVWParam &p) { p.SetDefText(u"x"_s); }, vwFloat},
        {vwUnknown, [](TVWParam &p) { p.SetDefValue(2.5); }, vwFloat},
        {vwUnknown, [](TVWParam &p) { p.SetValue(qint32(3)); }, vwInteger},
        {vwUnknown, [](TVWParam &p) { p.SetValue(QVariant::fromValue<qint16>(3)); }, vwSmallint},
        // Texts and money values do not say their type.
        {vwUnknown, [](TVWParam &p) { p.SetText(u"x"_s); }, vwUnknown},
        {vwInteger, [](TVWParam &p) { p.SetAsFloat(2.5); }, vwFloat},
    };
    int row = 0;
    for (const Case &c : cases) {
        // Each name must be new, since a repeated one would share the value of an earlier row. The
        // counter has already moved on when a failure prints it, so rows are reported from 1.
        TVWParam *p = params.CreateParam(c.before, QStringLiteral("P%1").arg(row++));
        c.write(*p);
        EXPECT_EQ(int(p->DataType()), int(c.after)) << row;
    }
}

TEST(ViewParams, ReadersConvertAndUntypedParametersCannotBeStored)
{
    TVWParams params;
    TVWParam *p = params.CreateParam(vwFloat, u"F"_s);
    p->SetAsFloat(2.5);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(p->AsInteger(), 2);   // half to even
    p->SetAsFloat(3.5);
    EXPECT_EQ(p->AsInteger(), 4);
    EXPECT_EQ(p->AsCurrency(), Currency::FromRaw(35000));
    p->SetAsString(u"abc"_s);
    EXPECT_THROW(p->AsInteger(), EConvertError);

    TVWParam *untyped = params.CreateParam(vwUnknown, u"U"_s);
    // SetText sets no type, so the parameter is still vwUnknown when it is saved, and saving
    // refuses it by name.
    untyped->SetText(u"x"_s);
    TMemIniFile ini;
    try {
        untyped->SaveToIniFile(ini, u"S"_s);
        FAIL() << "no error";
    } catch (const EVWParamError &e) {
        EXPECT_EQ(e.Message(), u"Поле 'U' имеет неизвестный тип"_s);
    }
    TVWParam *variant = params.CreateParam(vwVariant, u"V"_s);
    try {
        // The type alone is refused, as the file object is empty and holds no such key.
        variant->LoadFromIniFile(ini, u"S"_s);
        FAIL() << "no error";
    } catch (const EVWParamError &e) {
        EXPECT_EQ(e.Message(), u"Поле 'V' имеет тип, который не поддерживается"_s);
    }
    EXPECT_THROW(params.CreateParam(vwLargeint, u"L"_s)->GetDataSize(), EVWParamError);
}

TEST(ViewParams, RegistryFormDeletesValuesEqualToTheirDefault)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"registry.ini"_s), QSettings::IniFormat);
    // The caller's group stays open throughout; the view's values go into a subgroup, and both
    // saving and loading must return to Root, as checked below.
    settings.beginGroup(u"Root"_s);
    auto params = CreateViewParamsForKind(nullptr, 7);
    params->ParamByName(VWParamColumnsPerPage()).SetDefAsInteger(4);
    params->ParamByName(VWParamColumnsPerPage()).SetAsInteger(6);
    params->ParamByName(VWParamLandscape()).SetAsBoolean(true);
    params->SaveToRegistry(settings);
    EXPECT_EQ(settings.value(u"View00007/Columns Per Page"_s).toInt(), 6);

    params->ParamByName(VWParamLandscape()).SetAsBoolean(false);
    // Landscape has no default set, and false counts as equal to it, so the value stored by the
    // first save is deleted.
    params->SaveToRegistry(settings);
    EXPECT_FALSE(settings.contains(u"View00007/Landscape"_s));
    settings.setValue(u"View00007/Note"_s, u"текст"_s);

    auto loaded = CreateViewParamsForKind(nullptr, 7);
    // Set before loading to show the difference from the settings file, where a missing key brings
    // back the default.
    loaded->ParamByName(VWParamLandscape()).SetAsBoolean(true);
    loaded->LoadFromRegistry(settings);
    // A missing value keeps the current one.
    EXPECT_TRUE(loaded->ParamByName(VWParamLandscape()).AsBoolean());
    EXPECT_EQ(loaded->ParamByName(VWParamColumnsPerPage()).AsInteger(), 6);
    EXPECT_EQ(loaded->ParamByName(u"Note"_s).AsString(), u"текст"_s);
    EXPECT_EQ(settings.group(), u"Root"_s);

    auto absent = CreateViewParamsForKind(nullptr, 8);
    // There is no group for this view, so loading adds nothing to the two standard parameters.
    absent->LoadFromRegistry(settings);
    EXPECT_EQ(absent->Count(), 2);
}

} // namespace
