// Appending to an existing RTF file: the new sections stand before the
// file's final brace, the fonts and colours the file lacks join its own
// tables and the new text takes the file's numbers, an empty file gets a
// whole document, and a file that is no RTF is refused and left alone.
#include "SorvaneTestSupport.h"

#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the append tests. Each test gets its own temporary folder and a message service that
// keeps what the export reports, so a refusal can be read back from Messages. Write, Export and
// Read meet only in the file at Target.
struct RtfAppendTest : ::testing::Test {
    ScriptedMessageService Messages;
    QTemporaryDir Dir;
    // Declared after Dir, because members are initialised in the order of declaration and this
    // path is built from Dir.
    QString Target = Dir.filePath(u"report.rtf"_s);

    // Opening with WriteOnly truncates, so a second call in one test replaces the file of the
    // first. The function returns void because ASSERT_TRUE needs that; a failed assertion leaves
    // only this helper and the calling test goes on.
    void Write(const QByteArray &Data) const
    {
        QFile file(Target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Data);
    }
    // The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
    // fails with a readable value.
    QByteArray Read() const
    {
        QFile file(Target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // One document with a run per text, each in its font and colour.
    qint32 Export(TPermissionType Permission, const std::vector<std::tuple<QString, QString, qint32>> &Runs)
    {
        // A new exporter for each call: when appending, what stood there before can be learned
        // only from the file, not from an earlier model.
        TRTFPtr<TRtfExport> exporter = NewExport();
        exporter->SetFileName(Target);
        exporter->SetPermission(Permission);
        exporter->SetAutoShowWord(false);
        // Colours are off by default. Without this switch the runs would carry no \cf words, and
        // the colour checks would have nothing to find.
        exporter->SetColorPrinter(true);
        TRTFPtr<IRTFParagraph> para = exporter->AddDocument()->AddParagraph();
        for (const auto &[text, font, color] : Runs) {
            TRTFPtr<IRTFText> run = AddRun(*para.Get(), text);
            run->SetFontName(font);
            // The low byte is red: 0x0000FF comes out as \red255\green0\blue0 and 0xFF0000 as
            // \blue255.
            run->SetTextColor(color);
        }
        return exporter->Execute();
    }
};

} // namespace

TEST_F(RtfAppendTest, TheNewSectionsStandBetweenTheLastSectionAndTheFinalBrace)
{
    ASSERT_EQ(Export(ptOverWrite, {{u"Первый"_s, u"Arial"_s, 0}}), 0);
    const QByteArray first = Read();
    // The first closing brace ends the section group, the second ends the file. The positions
    // below rely on this ending.
    ASSERT_TRUE(first.endsWith("\\sect \r\n}\r\n}\r\n"));
    ASSERT_EQ(Export(ptAppend, {{u"Второй"_s, u"Arial"_s, 0}}), 0) << Messages.Last().Text.toStdString();
    const QByteArray both = Read();
    // Position of the file's final brace. Everything before it must survive byte for byte, and the
    // appended section must begin exactly where that brace stood, so the same index splits the new
    // file into old and added parts.
    const qsizetype close = first.lastIndexOf('}');
    EXPECT_TRUE(both.startsWith(first.left(close)));
    const QByteArray added = both.mid(close);
    EXPECT_TRUE(added.startsWith("{\r\n\\sectd ")) << added.left(40).toStdString();
    EXPECT_TRUE(added.endsWith("\\sect \r\n}\r\n}\r\n"));
    // The added part may bring neither a header nor a font table of its own; Arial is already
    // listed, so the one table stays single.
    EXPECT_EQ(both.count("{\\rtf1"), 1);
    EXPECT_EQ(both.count("{\\fonttbl"), 1);

    // A brace followed by line ends takes the new sections all the same.
    Write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\r\n{\\sectd old\\sect }\r\n}\r\n\r\n");
    ASSERT_EQ(Export(ptAppend, {{u"Новый"_s, u"Arial"_s, 0}}), 0);
    EXPECT_TRUE(Read().contains("{\\sectd old\\sect }\r\n{\r\n\\sectd "));
}

TEST_F(RtfAppendTest, FontsAndColoursTakeTheFilesNumbersAndTheMissingOnesJoinItsTables)
{
    // The common rest of each input file. The empty entry before the first semicolon is colour 0,
    // which makes red colour 1.
    const QByteArray tail = "{\\colortbl;\\red255\\green0\\blue0;}\r\n{\\sectd old\\sect }\r\n}\r\n";
    struct Case {
        const char *Name;
        QByteArray Fonts;
        QByteArray ExpectedFonts;
        // The font word that must stand before the Arial text. A font the file lacks is numbered
        // after the ones it has: with only \f0 present Arial becomes \f1, and with only \f3
        // present Times New Roman becomes \f4, not \f1.
        QByteArray ArialNumber;
    } cases[] = {
        {"Arial listed as font 1", "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}",
         "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}", "\\f1"},
        {"Arial missing", "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}",
         "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}", "\\f1"},
        {"a destination inside an entry", "{\\fonttbl{\\f3\\fswiss\\fcharset204{\\*\\panose 0}Arial;}}",
         "{\\fonttbl{\\f3\\fswiss\\fcharset204{\\*\\panose 0}Arial;}{\\f4\\froman\\fcharset204 Times New Roman;}}", "\\f3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Write("{\\rtf1\\ansi\\deff0" + c.Fonts + tail);
        ASSERT_EQ(Export(ptAppend, {{u"Arial text"_s, u"Arial"_s, 0x0000FF}, {u"Blue"_s, u"Times New Roman"_s, 0xFF0000}}), 0)
            << Messages.Last().Text.toStdString();
        const QByteArray result = Read();
        EXPECT_TRUE(result.startsWith("{\\rtf1\\ansi\\deff0" + c.ExpectedFonts)) << result.left(200).toStdString();
        // Red is the file's colour 1; the export's header colour and blue follow it.
        EXPECT_TRUE(result.contains("{\\colortbl;\\red255\\green0\\blue0;\\red102\\green102\\blue153;"
                                    "\\red0\\green0\\blue255;}"))
            << result.left(300).toStdString();
        // The search starts at the old section, past the font and colour tables. Otherwise the \f1
        // of a table entry would satisfy the check on the text.
        const QByteArray added = result.mid(result.indexOf("old\\sect }"));
        const qsizetype arial = added.indexOf("Arial text");
        const qsizetype blue = added.indexOf("Blue");
        ASSERT_GT(arial, 0);
        // The character after the number is checked too, so that \f1 is not found inside a longer
        // number such as \f10.
        EXPECT_TRUE(added.left(arial).contains(c.ArialNumber + "\\")  || added.left(arial).contains(c.ArialNumber + " "));
        EXPECT_TRUE(added.left(arial).contains("\\cf1"));
        // Only the stretch between the two texts is searched. Blue is 3 because red holds 1 and
        // the header colour took 2.
        EXPECT_TRUE(added.mid(arial, blue - arial).contains("\\cf3"));
    }
}

TEST_F(RtfAppendTest, AnEmptyFileGetsAWholeDocumentWithItsColourTable)
{
    // The file exists but has no bytes, so there is no final brace to insert before and no table
    // to extend.
    Write(QByteArray());
    ASSERT_EQ(Export(ptAppend, {{u"Текст"_s, u"Arial"_s, 0x0000FF}}), 0);
    const QByteArray result = Read();
    EXPECT_TRUE(result.startsWith("{\\rtf1"));
    EXPECT_TRUE(result.contains("{\\colortbl ;"));
    EXPECT_TRUE(result.endsWith("}\r\n"));
}

TEST_F(RtfAppendTest, AFileThatIsNoRtfIsRefusedAndLeftAsItWas)
{
    // The first has braces but no \rtf word, the second lacks the final brace, and the third has
    // neither. The fourth opens and closes properly but has a letter where the red value belongs,
    // so the refusal has to come from reading the colour table.
    const QByteArray cases[] = {
        "{ a text file with braces }",
        "{\\rtf1 no closing brace",
        "plain text",
        "{\\rtf1{\\colortbl;\\redx\\green0\\blue0;}\\sect }",
    };
    for (const QByteArray &data : cases) {
        SCOPED_TRACE(data.toStdString());
        Write(data);
        // Emptied for each case, so that the count of one below belongs to this refusal alone.
        Messages.Clear();
        EXPECT_EQ(Export(ptAppend, {{u"Текст"_s, u"Arial"_s, 0}}), 1);
        ASSERT_EQ(Messages.Count(), 1);
        EXPECT_TRUE(Messages.Last().Text.endsWith(u"Дозапись невозможна"_s)) << Messages.Last().Text.toStdString();
        EXPECT_EQ(Read(), data);
    }
    // The loop checks just the ending of the message; here the whole text is compared, with the
    // path in native separators.
    Write("{ a text file with braces }");
    Export(ptAppend, {{u"Текст"_s, u"Arial"_s, 0}});
    EXPECT_EQ(Messages.Last().Text,
              u"Файл \"%1\" имеет неправильный формат. Дозапись невозможна"_s.arg(QDir::toNativeSeparators(Target)));
}

// Not a check: writes a file of this library and the files appending
// refuses as seeds of the RTF table reader's fuzz target into the folder
// named by DRAVENT_SEED_DIR (run with --gtest_also_run_disabled_tests).
TEST_F(RtfAppendTest, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Stops before anything is written: with an empty folder name the paths below would start at
    // the root, as in "/own_file.bin".
    ASSERT_FALSE(dir.isEmpty());
    ASSERT_EQ(Export(ptOverWrite, {{u"Текст"_s, u"Times New Roman"_s, 0x0000FF}}), 0);
    // The export above must come first, since the first seed is the file it has just written. The
    // others are a file with both tables and an escaped font name, and three kinds of input that
    // appending refuses.
    const std::pair<const char *, QByteArray> seeds[] = {
        {"own_file", Read()},
        {"tables", "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\'c0rial;}}"
                   "{\\colortbl;\\red255\\green0\\blue0;}\r\n{\\sectd old\\sect }\r\n}\r\n"},
        {"no_rtf", "{ a text file with braces }"},
        {"no_closing_brace", "{\\rtf1 no closing brace"},
        {"bad_colour", "{\\rtf1{\\colortbl;\\redx\\green0\\blue0;}\\sect }"},
    };
    for (const auto &[name, bytes] : seeds) {
        QFile f(dir + u'/' + QLatin1StringView(name) + u".bin"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}
