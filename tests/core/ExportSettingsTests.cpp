// The export settings: header fields, their orders and the statutory export
// kinds in Settings.ini, and the document and spreadsheet keys.
#include "core/ExportSettings.h"

#include "core/IniFiles.h"
#include "core/StringLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExportSettingsTest : public ::testing::Test
{
protected:
    QString FileName() const { return m_dir.filePath(u"Settings.ini"_s); }
    void Write(const QString &text)
    {
        QFile f(FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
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
    s.SelectedFields = 0;
    s.LoadHeaderFieldsSettings(FileName());
    ASSERT_NE(s.HeaderFieldList(), nullptr);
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

TEST_F(ExportSettingsTest, OrdersItemsAndKindsAsRead)
{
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
        Write(u"[Header Fields]\nItem_000=25\nItem_001=7\nItem_002=x\nSelected Fields=3\n"
              u"EntFieldsOrder=%1\nPrjFieldsOrder=%2\n[FIN_EXPORT]\nWord FinExport=2\nExcel FinExport=7\n"_s
                  .arg(QLatin1StringView(c.ent), QLatin1StringView(c.prj)));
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
    EXPECT_TRUE(s.SaveHeaderFieldsSettings(FileName())); // nothing loaded: nothing written
    EXPECT_FALSE(TMemIniFile(FileName()).SectionExists(u"Header Fields"_s));

    s.LoadHeaderFieldsSettings(FileName());
    s.EntFieldsOrder = u"5, 0,x,19"_s;
    s.PrjFieldsOrder = u"23,19"_s;
    s.SelectedFields = (1u << 0) | (1u << 23);
    TStringList list;
    list.Add(u"old"_s);
    s.FillEnterpriseFieldList(list);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{5, 0}));
    EXPECT_EQ(list.Strings(0), u"ОКПО");
    s.StoreEntFieldsOrder(list);
    EXPECT_EQ(s.EntFieldsOrder, u"5,0");
    s.FillHeaderFieldList(list, hflClear | hflSelected);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{0, 23}));
    s.FillProjectFieldList(list);
    EXPECT_EQ(Numbers(list), (std::vector<intptr_t>{23, 19}));
    list.Delete(0);
    list.AddObject(u"Вариант"_s, 21);
    s.StorePrjFieldsOrder(list);
    EXPECT_EQ(s.PrjFieldsOrder, u"19,21");

    s.OnlyMainData = true;
    s.UserRepFinExportType = fePeriod;
    ASSERT_TRUE(s.SaveHeaderFieldsSettings(FileName()));
    EXPECT_EQ(s.HeaderFieldList(), nullptr);
    const TMemIniFile ini(FileName());
    EXPECT_EQ(ini.ReadSection(u"Header Fields"_s),
              (QStringList{u"Item_000"_s, u"Item_001"_s, u"Item_002"_s, u"Item_003"_s, u"Item_004"_s,
                           u"Item_005"_s, u"Item_006"_s, u"Item_007"_s, u"Selected Fields"_s, u"EntFieldsOrder"_s,
                           u"PrjFieldsOrder"_s, u"Print Footer"_s, u"Print Header"_s, u"Color Printer"_s}));
    EXPECT_EQ(ini.ReadString(u"Header Fields"_s, u"Item_007"_s, {}), u"20");
    EXPECT_EQ(ini.ReadString(u"Header Fields"_s, u"Selected Fields"_s, {}), u"8388609");
    EXPECT_EQ(ini.ReadString(u"FIN_EXPORT"_s, u"UserReport FinExport"_s, {}), u"1");
    EXPECT_EQ(ini.ReadString(u"FIN_EXPORT"_s, u"OnlyMainData"_s, {}), u"1");
    EXPECT_EQ(ini.ReadString(u"Other"_s, u"Keep"_s, {}), u"1");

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
