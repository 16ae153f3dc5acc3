// The export settings: header fields, their orders and the statutory export
// kinds in Settings.ini, and the document and spreadsheet keys.
#include "core/ExportSettings.h"

#include "common/FakeProject.h"
#include "core/Exceptions.h"
#include "core/IniFiles.h"
#include "core/OrgManagerRecords.h"
#include "core/StringLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own temporary directory, removed with the fixture, so no test sees a
// Settings.ini left by another.
class ExportSettingsTest : public ::testing::Test
{
protected:
    QString FileName() const { return m_dir.filePath(u"Settings.ini"_s); }
    // Opening for writing truncates, so each call replaces the whole file. A failed ASSERT here
    // only leaves this helper; the calling test goes on.
    void Write(const QString &text)
    {
        QFile f(FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The object slot of each entry carries the field number; the numbers come back in list order.
    static std::vector<intptr_t> Numbers(const TStringList &list)
    {
        std::vector<intptr_t> numbers;
        for (int i = 0; i < list.Count(); ++i)
            numbers.push_back(list.Objects(i));
        return numbers;
    }

    QTemporaryDir m_dir;
};

TEST_F(ExportSettingsTest, AFileWithoutHeaderFieldsGivesTheDefaults)
{
    Write(u"[Word Margins]\nAutoStart=0\n"_s);
    TExportSettings s;
    // Zero differs from the built-in mask, so finding zero after the load shows that a missing key
    // does not bring the default back.
    s.SelectedFields = 0;
    s.LoadHeaderFieldsSettings(FileName());
    ASSERT_NE(s.HeaderFieldList(), nullptr);
    // These are the bits of the built-in mask 0x1801E5: 0x1E5 gives 0, 2, 5, 6, 7 and 8, and
    // 0x180000 gives 19 and 20.
    EXPECT_EQ(Numbers(*s.HeaderFieldList()), (std::vector<intptr_t>{0, 2, 5, 6, 7, 8, 19, 20}));
    EXPECT_EQ(s.HeaderFieldList()->Strings(1), u"ИНН");
    // A missing mask keeps the one in memory.
    EXPECT_EQ(s.SelectedFields, 0u);
    EXPECT_EQ(s.EntFieldsOrder, u"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
    EXPECT_EQ(s.PrjFieldsOrder, u"19,20,21,22,23");
    EXPECT_TRUE(s.PrintHeader);
    EXPECT_FALSE(s.ColorPrinter);
    EXPECT_EQ(s.WordFinExportType, feByTuning);
    // Saved document flags hold from the start.
    EXPECT_FALSE(s.AutoStart);
    EXPECT_TRUE(s.TableNumbers);
    EXPECT_EQ(TExportSettings().SelectedFields, 0x1801E5u);
}

TEST_F(ExportSettingsTest, PageMarginsReadAtLoadAndUnusableValuesTakeTheirDefaults)
{
    // Missing, unreadable, negative and absurd values read as the defaults.
    Write(u"[Word Margins]\nLeft=abc\nRight=1e300\nTop=-1\nBottom=2,5\n"_s);
    TExportSettings s;
    s.LoadHeaderFieldsSettings(FileName());
    // Raw counts ten-thousandths, so the margins are 3, 1.5, 2 and 2.5, and the gutter, which has
    // no key, is 0.
    EXPECT_EQ(s.WordLeftMargin.Raw(), 30000);
    EXPECT_EQ(s.WordRightMargin.Raw(), 15000);
    EXPECT_EQ(s.WordTopMargin.Raw(), 20000);
    EXPECT_EQ(s.WordBottomMargin.Raw(), 25000);
    EXPECT_EQ(s.WordGutter.Raw(), 0);
}

TEST_F(ExportSettingsTest, OrdersItemsAndKindsAsRead)
{
    // The two orders stand or fall together. An entry that is no number, a project field outside
    // 19 to 23 or a blank order sends both back to their defaults, even when the other one, such
    // as "5,0", is usable.
    struct Case {
        const char *ent;
        const char *prj;
        const char *wantEnt;
        const char *wantPrj;
    } cases[] = {
        {"0,1,x", "19,20", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", "19,20,21,22,23"},
        {"5,0", " 23 , 19", "5,0", "23 , 19"},  // the file trims the value
        {"5,0", "18", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", "19,20,21,22,23"},
        {"5,0", "  ", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", "19,20,21,22,23"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ent);
        // Of the three items only 7 survives: 25 is beyond the last field, 23, and x is no number.
        // Bad items are dropped one by one, unlike the orders.
        Write(u"[Header Fields]\nItem_000=25\nItem_001=7\nItem_002=x\nSelected Fields=3\n"
              u"EntFieldsOrder=%1\nPrjFieldsOrder=%2\n[FIN_EXPORT]\nWord FinExport=2\nExcel FinExport=7\n"_s
                  .arg(QLatin1StringView(c.ent), QLatin1StringView(c.prj)));
        // A new object for each case keeps values of the previous one from passing as loaded.
        TExportSettings s;
        s.LoadHeaderFieldsSettings(FileName());
        EXPECT_EQ(s.EntFieldsOrder, QLatin1StringView(c.wantEnt));
        EXPECT_EQ(s.PrjFieldsOrder, QLatin1StringView(c.wantPrj));
        ASSERT_EQ(s.HeaderFieldList()->Count(), 1);
        EXPECT_EQ(s.HeaderFieldList()->Strings(0), u"Организационно-правовая форма");
        EXPECT_EQ(s.SelectedFields, 3u);
        EXPECT_EQ(s.WordFinExportType, feDynamic);
        EXPECT_EQ(s.ExcelFinExportType, feByTuning); // not a kind: the default
    }
}

TEST_F(ExportSettingsTest, ListsFollowTheOrdersAndSavingWritesThemBack)
{
    Write(u"[Other]\nKeep=1\n"_s);
    TExportSettings s;
    // Saving without a loaded list counts as success but leaves the file alone, so the section
    // must still be absent.
    EXPECT_TRUE(s.SaveHeaderFieldsSettings(FileName())); // nothing loaded: nothing written
    EXPECT_FALSE(TMemIniFile(FileName()).SectionExists(u"Header Fields"_s));

    s.LoadHeaderFieldsSettings(FileName());
    // Set in memory, an order is not rejected as a whole: filling skips x, and also 19, which is a
    // project field, and keeps 5 and 0.
    s.EntFieldsOrder = u"5, 0,x,19"_s;
    s.PrjFieldsOrder = u"23,19"_s;
    s.SelectedFields = (1u << 0) | (1u << 23);
    TStringList list;
    // The old entry shows that filling empties the list first.
    list.Add(u"old"_s);
    s.FillEnterpriseFieldList(list);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{5, 0}));
    EXPECT_EQ(list.Strings(0), u"ОКПО");
    // Storing rebuilds the order from the field numbers in the list, so the skipped entries are
    // gone from the text: "5,0".
    s.StoreEntFieldsOrder(list);
    EXPECT_EQ(s.EntFieldsOrder, u"5,0");
    // The orders hold 5, 0, 23 and 19; the mask has bits only for 0 and 23, and just these two are
    // listed.
    s.FillHeaderFieldList(list, hflClear | hflSelected);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{0, 23}));
    s.FillProjectFieldList(list);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{23, 19}));
    list.Delete(0);
    // Removing 23 leaves 19, and 21 is added behind it. The stored order comes from the number in
    // the object slot, not from the caption.
    list.AddObject(u"Вариант"_s, 21);
    s.StorePrjFieldsOrder(list);
    EXPECT_EQ(s.PrjFieldsOrder, u"19,21");

    s.OnlyMainData = true;
    s.UserRepFinExportType = fePeriod;
    ASSERT_TRUE(s.SaveHeaderFieldsSettings(FileName()));
    // Saving releases the header list while the orders and the mask stay. A pointer taken from
    // HeaderFieldList() must not be kept across a save.
    EXPECT_EQ(s.HeaderFieldList(), nullptr);
    // Reading through a new object shows that the save reached the disk.
    const TMemIniFile ini(FileName());
    // Keys come back in file order, so this pins the order of writing too. There are still eight
    // items: changing the mask and the orders did not touch the loaded list.
    EXPECT_EQ(ini.ReadSection(u"Header Fields"_s),
              (QStringList{u"Item_000"_s, u"Item_001"_s, u"Item_002"_s, u"Item_003"_s, u"Item_004"_s,
                           u"Item_005"_s, u"Item_006"_s, u"Item_007"_s, u"Selected Fields"_s, u"EntFieldsOrder"_s,
                           u"PrjFieldsOrder"_s, u"Print Footer"_s, u"Print Header"_s, u"Color Printer"_s}));
    EXPECT_EQ(ini.ReadString(u"Header Fields"_s, u"Item_007"_s, {}), u"20");
    // Bits 0 and 23 written in decimal: 1 + 8388608.
    EXPECT_EQ(ini.ReadString(u"Header Fields"_s, u"Selected Fields"_s, {}), u"8388609");
    EXPECT_EQ(ini.ReadString(u"FIN_EXPORT"_s, u"UserReport FinExport"_s, {}), u"1");
    EXPECT_EQ(ini.ReadString(u"FIN_EXPORT"_s, u"OnlyMainData"_s, {}), u"1");
    EXPECT_EQ(ini.ReadString(u"Other"_s, u"Keep"_s, {}), u"1");

    // A second object starts from the defaults, so values equal to the changed ones can only have
    // come from the file.
    TExportSettings again;
    again.LoadHeaderFieldsSettings(FileName());
    EXPECT_EQ(again.EntFieldsOrder, u"5,0");
    EXPECT_EQ(again.PrjFieldsOrder, u"19,21");
    EXPECT_EQ(again.SelectedFields, s.SelectedFields);
    EXPECT_EQ(again.UserRepFinExportType, fePeriod);
    EXPECT_TRUE(again.OnlyMainData);
    EXPECT_EQ(again.HeaderFieldList()->Count(), 8);
}

} // namespace

namespace {

TEST(HeaderFieldTextsTest, PeriodTextsEndTheDayBeforeTheDate)
{
    struct Case {
        TTimeType TimeType;
        int Form;
        TDateTime Date;
        const char16_t *Expected;
    };
    // The date is the first day after the period, so 1 April 2021 names March, and 1 January 2022
    // names the fourth quarter of 2021. Form 1 puts the month or quarter in the genitive, and a
    // calendar time type gives no text.
    const Case cases[] = {
        {ttMONTH, 0, EncodeDate(2021, 4, 1), u"март 2021 г."},
        {ttMONTH, 1, EncodeDate(2021, 4, 1), u"марта 2021 г."},
        {ttMONTH, 2, EncodeDate(2021, 1, 1), u"декабрь 2020 г."},
        {ttQUARTER, 0, EncodeDate(2021, 7, 1), u"2-й кв. 2021 г."},
        {ttQUARTER, 1, EncodeDate(2022, 1, 1), u"4-го кв. 2021 г."},
        {ttYEAR, 1, EncodeDate(2022, 1, 1), u"2021 г."},
        {ttCALENDAR, 0, EncodeDate(2022, 1, 1), u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPeriodText(c.TimeType, c.Form, c.Date), QStringView(c.Expected));
}

TEST(HeaderFieldTextsTest, SmallHelpers)
{
    quint32 mask = 0;
    // The last argument says whether the bit is to be clear, so false sets it: bits 3 and 5 make 8
    // + 32 = 0x28. Passing true for bit 3 later leaves only bit 5.
    SetBitClear(mask, 3, false);
    SetBitClear(mask, 5, false);
    EXPECT_EQ(mask, 0x28u);
    EXPECT_FALSE(IsBitClear(mask, 3));
    EXPECT_TRUE(IsBitClear(mask, 4));
    SetBitClear(mask, 3, true);
    EXPECT_EQ(CountBits(mask), 1);
    EXPECT_EQ(FormatPageBookmark(7), u"PAGE7");
    // A twip is 1/1440 of an inch, so 1417 twips come to about 2.499 cm.
    EXPECT_DOUBLE_EQ(TwipsToCentimeters(1417), 1417 * 254.0 / 144000.0);
    // Fields run 0 to 23. A number outside becomes field 0, not the nearest end, so 24 gives 0 and
    // not 23.
    EXPECT_EQ(ClampHeaderField(23), 23);
    EXPECT_EQ(ClampHeaderField(24), 0);
    EXPECT_EQ(ClampHeaderField(-1), 0);
}

// A variant with a card: form of ownership and legal form coded, texts by information code.
class CardProject : public FakeProject
{
public:
    quint16 GetCodeKFS() override { return KFS; }
    quint16 GetCodeOPF() override { return OPF; }
    // As gives null when the caller's destination is not a string. Such requests, and other codes,
    // go on to the base class. For code 610 the index is put into the text, which shows which one
    // was asked for.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (QString *text = Dst.As<QString>(); text && (Code == 617 || Code == 618 || Code == 610)) {
            *text = Code == 617 ? u"Общество"_s : Code == 618 ? u"Частная"_s : u"Карточка %1"_s.arg(I);
            return Code;
        }
        return FakeProject::GetInfo(Dst, Code, I, J);
    }
    // Not zero by default, so the form of ownership has a text; the test sets it to 0 later to see
    // the value come out empty.
    quint16 KFS = 16;
    quint16 OPF = 0;
};

TEST(HeaderFieldTextsTest, CollectedValuesFollowTheOrdersAndCarryTheCardsCodes)
{
    CardProject project;
    project.EntNum = 42;
    project.CodeINN = u"7701"_s;
    project.OPF = 65;
    TExportSettings s;
    // Field 0 is selected but missing from the order below. It is therefore left out of the
    // collected values, five in all, yet counted among the six selected fields at the end.
    s.SelectedFields = (1u << 0) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 10) | (1u << 19);
    s.EntFieldsOrder = u"10,7,6,2"_s;
    s.PrjFieldsOrder = u"19"_s;

    TStringList list;
    // This entry must survive each failed call, so the list may be emptied only once the card has
    // been obtained.
    list.Add(u"прежнее"_s);
    EXPECT_FALSE(s.CollectHeaderFieldValues(&project, list)) << "no card source";
    EXPECT_EQ(list.Count(), 1);

    TOrgManagerData seen{};
    TAdditionalOrgManagerInfo seenCard{};
    bool answer = false;
    // The records are copied before they are changed, so the checks see what the caller filled in.
    // The answer is captured by reference, which lets one source fail first and succeed later.
    SetEnterpriseInfoSource([&](TOrgManagerData &O) {
        seen = O;
        seenCard = *O.pReserved;
        O.nOKFS = 0;
        // The card's 12 differs from the project's own 65; the collected text starts with 12, so
        // the code is taken from the card.
        O.nOPF = 12;
        return answer;
    });
    EXPECT_FALSE(s.CollectHeaderFieldValues(&project, list));
    EXPECT_EQ(list.Count(), 1) << "a failed call leaves the list";
    EXPECT_EQ(seen.iOrgID, 42);
    EXPECT_EQ(seen.nSize, sizeof(TOrgManagerData));
    EXPECT_EQ(seenCard.nSize, 1416u);
    EXPECT_EQ(seenCard.nSignature, 1u);

    answer = true;
    ASSERT_TRUE(s.CollectHeaderFieldValues(&project, list));
    // The source outlives the call that sets it and refers to locals of this test, so it is taken
    // away before they go out of scope.
    SetEnterpriseInfoSource(nullptr);
    std::vector<std::pair<QString, intptr_t>> got;
    for (int i = 0; i < list.Count(); ++i)
        got.emplace_back(list.Strings(i), list.Objects(i));
    // Enterprise fields follow their order 10, 7, 6, 2, then come the project fields. A code of 0
    // on the card leaves the bare text, while 12 is put in front with a dash.
    const std::vector<std::pair<QString, intptr_t>> expected = {
        {u"Карточка 2"_s, 10},
        {u"12 — Общество"_s, 7},
        {u"Частная"_s, 6}, // no code on the card
        {u"7701"_s, 2},
        {project.GetPrjName(), 19},
    };
    EXPECT_EQ(got, expected);

    EXPECT_EQ(GetHeaderFieldValue(&project, 21), QString()) << "the manager's";
    project.KFS = 0;
    EXPECT_EQ(GetHeaderFieldValue(&project, 6), QString()) << "no form of ownership";
    EXPECT_THROW(GetHeaderFieldValue(nullptr, 0), EAssertionFailed);

    // Switching the header off for the current document makes the count 0 although the mask keeps
    // its six bits; switching it on brings them back.
    s.HeaderForCurrentDocument = false;
    EXPECT_FALSE(s.HeaderIsPrinted());
    EXPECT_EQ(s.SelectedHeaderFieldCount(), 0);
    s.HeaderForCurrentDocument = true;
    EXPECT_EQ(s.SelectedHeaderFieldCount(), 6);
}

TEST(ExcelBackEnd, TheExportFormatNamesTheBackEndLetterCaseAside)
{
    // There are two fallbacks: a missing key means OLE, while a name that is not recognised means
    // the file back end.
    const struct {
        const char16_t *stored;   // null: no key
        TExcelExportKind kind;
    } cases[] = {{nullptr, eekViaOLE}, {u"eekViaFile", eekViaFile}, {u"EEKVIAOLE", eekViaOLE},
                 {u"eekviafile", eekViaFile}, {u"Excel 2010", eekViaFile}};
    for (const auto &c : cases) {
        TMemIniFile ini;
        if (c.stored)
            ini.WriteString(u"Excel"_s, u"Export Format"_s, QString::fromUtf16(c.stored));
        TExportSettings settings;
        // Starts from the opposite kind, so the expected value can only come from the load.
        settings.ExcelBackEnd = c.kind == eekViaOLE ? eekViaFile : eekViaOLE;
        settings.LoadExcelExportFormat(ini);
        EXPECT_EQ(settings.ExcelBackEnd, c.kind) << (c.stored ? QString::fromUtf16(c.stored).toStdString() : "missing");
    }
    TMemIniFile ini;
    TExportSettings settings;
    settings.ExcelBackEnd = eekViaFile;
    ASSERT_TRUE(settings.SaveExcelExportFormat(ini));
    // The stored text is the name that loading recognises above, so a saved choice can be read
    // back.
    EXPECT_EQ(ini.ReadString(u"Excel"_s, u"Export Format"_s, QString()), u"eekViaFile");
}

} // namespace
