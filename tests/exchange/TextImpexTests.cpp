// The text forms: the code block with the variant's requisites, the main
// table in 80 columns, the signature block, and the 2011 layouts.
#include "TextFormFixtures.h"

#include "common/FailingDisks.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both sides of a comparison must have LF line ends, so CR LF becomes LF here after the bytes are
// decoded from Windows-1251. A file that can't be opened gives a text with its path instead, so
// the comparison fails and shows which file was looked for.
QString Golden(const QString &Name)
{
    QFile f(QStringLiteral(DRAVENT_TEST_DATA "/textforms/") + Name);
    if (!f.open(QIODevice::ReadOnly))
        return u"(no golden file %1)"_s.arg(f.fileName());
    return Cp1251::Decode(f.readAll()).replace(u"\r\n"_s, u"\n"_s);
}

// Shows the whole text on a difference, so a changed form reads as a diff.
void ExpectGolden(const TextFormFixture &F, const QString &Name)
{
    const QString actual = F.Text();
    EXPECT_EQ(actual.toStdString(), Golden(Name).toStdString()) << "written to " << F.File().toStdString();
}

// The border columns of the table rule under the column titles.
std::vector<int> Borders(const QString &Rule)
{
    // Columns count from 1: a "+" at index 0 gives 1, and the last "+" of an 80-character rule
    // gives 80. The text between two borders is therefore their difference less one, for example
    // 10 characters between 58 and 69.
    std::vector<int> borders;
    for (int i = 0; i < Rule.size(); ++i)
        if (Rule[i] == u'+')
            borders.push_back(i + 1);
    return borders;
}

// The first table rule: the line of "-" and "+" across all 80 columns.
QString FirstTableRule(const QStringList &Lines)
{
    for (const QString &l : Lines)
        if (l.startsWith(u'+') && l.size() == 80)
            return l;
    // No rule found means an empty string, which Borders turns into an empty list, so the caller's
    // comparison fails instead of reading past the end.
    return {};
}

// These rows are part of what balance2004.txt holds, so a change here needs a new golden file. The
// failing-disk test also uses them, as a form long enough to be cut part of the way.
void StandardRows(TextFormFixture &F)
{
    F.AddRow({u"I. Внеоборотные активы"_s, {}, 100, 0, 0, 0, false});
    F.AddRow({u"Нематериальные активы"_s, u"110"_s, 110, 1500, 2500, 1});
    // This name has 80 characters, while form 1 leaves 51 between the borders at columns 1 and 53,
    // so it can't stand on one line of the table.
    F.AddRow({u"в том числе патенты и лицензии на программы для электронных вычислительных машин"_s, u"110.1"_s,
              20001, 100, 0, 2});
    // A negative value beside a positive one of the same size, so the golden file also fixes how
    // the sign is printed.
    F.AddRow({u"Расходы будущих периодов"_s, u"216"_s, 216, -1500, 1500, 1, true, true});
    F.AddRow({u"   "_s, {}, 0, 0, 0, 0, false});
    F.AddRow({u"  "_s, {}, 0, 0, 0, 1, false});
}

} // namespace

TEST(TextImpex, TheBalanceSheetOf2004PrintsRequisitesCodesAndSignedValues)
{
    TextFormFixture f;
    StandardRows(f);
    TTextFormExportManager m(f.File());
    f.Prepare(m);
    m.SetOnGetTitle([] { return u"Бухгалтерский баланс"_s; });
    m.SetOnGetDate([] { return u"на 01 января 2004 г."_s; });
    m.SetOnGetFormNo([] { return 1; });
    // The titles are divided by ";", and the one at the end adds no empty fifth title: these are
    // four titles for the four columns.
    m.SetOnGetMainTableTitles([](int) { return u"АКТИВ;Код|стр.;На начало|отчетного|периода;На конец|отчетного|периода;"_s; });
    m.SetOnGetFooterTail([] { return u"(квалификационный аттестат профессионального; бухгалтера от \"___\" г.)"_s; });
    m.ExportToText();
    EXPECT_EQ(m.FormDateType(), fdt2004);
    ExpectGolden(f, u"balance2004.txt"_s);
    // Every line ends in CR LF; every line of the code block and the table has 80 characters.
    const QByteArray bytes = f.Bytes();
    // The two counts are equal only when each LF has a CR before it, so a single bare LF anywhere
    // in the file fails this.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    // A line that starts with 12 blanks and "(" is left out of the width check even when it holds
    // a "|".
    for (const QString &line : f.Lines())
        if (line.contains(u'|') && !line.startsWith(u' ' + QString(11, u' ') + u'('))
            EXPECT_EQ(line.size(), 80) << line.toStdString();
}

TEST(TextImpex, TheFormNumberGivesTheFormCodeAndTheDefaultBorders)
{
    struct Case {
        int FormNo;
        QString Code;
        std::vector<int> Borders;
    };
    // Numbers 0 and 2 share their borders and differ in the code's last digit. Form 1 gives its
    // name column 51 characters instead of 47 and makes its two value columns equally wide, 10
    // characters each.
    for (const Case &c : {Case{0, u"0710000"_s, {1, 49, 54, 66, 80}}, Case{1, u"0710001"_s, {1, 53, 58, 69, 80}},
                          Case{2, u"0710002"_s, {1, 49, 54, 66, 80}}}) {
        TextFormFixture f;
        f.AddRow({u"Строка"_s, u"010"_s, 10, 1, 2});
        TTextFormExportManager m(f.File());
        f.Prepare(m);
        m.SetFormNo(c.FormNo);
        m.ExportToText();
        EXPECT_EQ(m.GetFormCode(), c.Code);
        EXPECT_TRUE(f.Text().contains(c.Code)) << c.FormNo;
        EXPECT_EQ(Borders(FirstTableRule(f.Lines())), c.Borders) << c.FormNo;
    }
}

TEST(TextImpex, TheFormDateChoosesTheFormDateType)
{
    struct Case {
        TDateTime From;
        TFormDateType Type;
        QString DateCell;
        QString ActivityLabel;
    };
    // The first two dates are neighbours, so they fix the change of type exactly: 31 March 2000 is
    // still fdt1996 and 1 April 2000 is already fdt2000. The label of the activity changes only
    // with fdt2004. The date cell has year, month and day, the last two padded to two digits.
    for (const Case &c : {Case{EncodeDate(2000, 3, 31), fdt1996, u"2000|03|31"_s, u"Отрасль:"_s},
                          Case{EncodeDate(2000, 4, 1), fdt2000, u"2000|04|01"_s, u"Отрасль:"_s},
                          Case{EncodeDate(2004, 1, 1), fdt2004, u"2004|01|01"_s, u"Вид деятельности:"_s}}) {
        TextFormFixture f;
        f.Project.FromTime = c.From;
        TTextFormExportManager m(f.File());
        f.Prepare(m, 0);
        m.ExportToText();
        EXPECT_EQ(m.FormDateType(), c.Type) << c.DateCell.toStdString();
        EXPECT_TRUE(f.Text().contains(c.DateCell)) << c.DateCell.toStdString();
        EXPECT_TRUE(f.Text().contains(c.ActivityLabel)) << c.DateCell.toStdString();
    }
}

TEST(TextImpex, TheBalanceSheetOf2011PrintsItsOwnLayout)
{
    TextFormFixture f;
    f.Project.FromTime = EncodeDate(2011, 1, 1);
    f.Info.EIFixedCols = 3;
    f.Info.EIPeriod = 3;
    f.Info.EIStdInvisible = 1u << 1;
    f.AddRow({u"Нематериальные активы"_s, u"1110"_s, 1110, 1500, 2500, 1});
    f.AddRow({u"Патенты"_s, u"11101"_s, 20001, 100, 200, 2});
    TTextBalanceExportManager2011 m(f.File());
    f.Prepare(m);
    m.SetOnGetTitle([] { return u"Бухгалтерский баланс"_s; });
    m.SetOnGetFormNo([] { return 1; });
    m.SetOnGetMainTableTitles([](int) {
        return u"Наименование|показателя;Код;На 31|декабря|2011 г.;На 31|декабря|2010 г.;На 31|декабря|2009 г.;"_s;
    });
    m.ExportToText();
    // The golden file covers the whole layout. The two checks after it name details that are easy
    // to lose in a long difference.
    ExpectGolden(f, u"balance2011.txt"_s);
    const QString text = f.Text();
    // The project starts on 1 January 2011, yet this layout prints 31 December, with the year in
    // two digits; the older layouts print the start date itself with a four-digit year.
    EXPECT_TRUE(text.contains(u"  11|12|31"_s));
    // The row was added with the code "11101"; the form sets its fifth digit apart with a point.
    EXPECT_TRUE(text.contains(u"1110.1"_s));
}

TEST(TextImpex, TheBalanceSheetOf2011WidensItsValueColumnsForTheWidestValue)
{
    struct Case {
        qint64 Value;
        std::vector<int> Borders;
    };
    // With three decimals 12345678 is 12 characters wide, 123456 10.
    for (const Case &c : {Case{12345678, {1, 34, 41, 54, 67, 80}}, Case{123456, {1, 40, 47, 58, 69, 80}}}) {
        TextFormFixture f;
        f.Project.FromTime = EncodeDate(2011, 1, 1);
        f.Info.EIFixedCols = 3;
        f.AddRow({u"Запасы"_s, u"1210"_s, 1210, c.Value, 1});
        TTextBalanceExportManager2011 m(f.File());
        f.Prepare(m);
        m.ExportToText();
        EXPECT_EQ(Borders(FirstTableRule(f.Lines())), c.Borders) << c.Value;
    }
}

TEST(TextImpex, TheIncomeStatementOf2011IndentsItsTotalsAndWidensForWideValues)
{
    TextFormFixture f;
    f.Project.FromTime = EncodeDate(2011, 1, 1);
    f.Info.EIFixedCols = 3;
    // With three decimals this value takes 13 characters, exactly the room between the borders at
    // 52 and 66. The second value column gets the same width although its own values are short.
    f.AddRow({u"Выручка"_s, u"2110"_s, 2110, 123456789, 1});
    f.AddRow({u"Чистая прибыль"_s, u"2400"_s, 1400, 5, 6});
    TTextReportExportManager2011 m(f.File());
    f.Prepare(m);
    m.SetOnGetMainTableTitles([](int) { return u"Показатель;Код;За 2011 г.;За 2010 г.;"_s; });
    m.ExportToText();
    const QStringList lines = f.Lines();
    EXPECT_EQ(Borders(FirstTableRule(lines)), (std::vector<int>{1, 45, 52, 66, 80}));
    // Ident 1400 is indented by three levels; the values keep their columns.
    EXPECT_TRUE(lines.contains(u"|       Чистая прибыль                      | 2400 |        5.000|        6.000|"_s))
        << f.Text().toStdString();
}

TEST(TextImpex, AWrongNumberOfColumnTitlesStopsTheExportAndLeavesTheTarget)
{
    TextFormFixture f;
    f.AddRow({u"Строка"_s, u"010"_s, 10, 1, 2});
    {
        // The block closes the file before the export starts, so the earlier form is wholly on
        // disk when the manager meets it.
        QFile old(f.File());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old form\r\n");
    }
    TTextFormExportManager m(f.File());
    f.Prepare(m);
    // Three titles against the four columns of the table. The export must find this out before it
    // touches the target, or the earlier form would be lost.
    m.SetOnGetMainTableTitles([](int) { return u"Показатель;Код;Значение"_s; });
    try {
        m.ExportToText();
        // This records the failure without leaving the test, so the target is still compared
        // below.
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Текстовая форма не выведена: 3 заголовков столбцов для 4 столбцов таблицы"_s);
    }
    EXPECT_EQ(f.Bytes(), QByteArray("old form\r\n"));
}

// A disk that takes part of the form or the whole of it and then refuses to
// put it in place of the one written before: that one stays as it was and
// the error names the file and the reason.
TEST(TextImpex, AFailingDiskKeepsTheEarlierFormAndNamesTheReason)
{
    TextFormFixture f;
    StandardRows(f);
    {
        QFile old(f.File());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old form\r\n");
    }
    // One file serves all the cases: the check at the end of each pass also makes sure that the
    // next pass starts with the earlier form in place.
    for (const DiskFailure &c : DiskFailures({100})) {
        SCOPED_TRACE(c);
        TTextFormExportManager m(f.File());
        f.Prepare(m);
        // Only the export runs on the failing disk; the manager is prepared before it and the file
        // is read back after it.
        OnFailingDisk(c, [&] {
            try {
                m.ExportToText();
                ADD_FAILURE() << "written";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), u"Файл \"%1\" не записан: %2. Прежнее содержимое файла не изменено."_s.arg(
                                           QDir::toNativeSeparators(f.File()), c.Reason));
            }
        });
        EXPECT_EQ(f.Bytes(), QByteArray("old form\r\n"));
    }
}

TEST(TextImpex, CellsBeyondTheTextColumnsAreLeftOut)
{
    TextFormFixture f;
    f.Info.EIPeriod = 3;
    // The row has more cells than the form has text columns. The surplus must neither widen the
    // line past 80 characters nor take away its closing border.
    f.Info.EIColCount = 5;
    f.AddRow({u"Строка"_s, u"010"_s, 10, 1, 2});
    TTextFormExportManager m(f.File());
    f.Prepare(m);
    m.ExportToText();
    const QStringList lines = f.Lines();
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(u"Строка"_s); });
    // The iterator is dereferenced below, which is undefined at the end of the list, so a missing
    // row has to stop the test here.
    ASSERT_NE(row, lines.end());
    EXPECT_EQ(row->size(), 80);
    EXPECT_TRUE(row->endsWith(u"|"_s));
}

TEST(TextImpex, ABlankFileNameWritesNothing)
{
    TextFormFixture f;
    TTextFormExportManager m(u"  "_s);
    f.Prepare(m);
    m.ExportToText();
    // The name is relative, so this looks in the current directory for a file whose name is two
    // blanks.
    EXPECT_FALSE(QFile::exists(u"  "_s));
}

TEST(TextImpex, TheServicesNameTheStatementManagers)
{
    // The temporary manager lives until the end of the full expression, long enough for the cast.
    // A null manager also casts to null, so this fails both for an unknown name and for a manager
    // of another type.
    EXPECT_NE(dynamic_cast<TTextBalanceExportManager2011 *>(
                  CreateTextFormManager(u"TTextBalanceExportManager2011"_s, u"a.txt"_s).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TTextReportExportManager2011 *>(
                  CreateTextFormManager(u"TTextReportExportManager2011"_s, u"a.txt"_s).get()),
              nullptr);
    EXPECT_EQ(CreateTextFormManager(u"TTextUnknown"_s, u"a.txt"_s), nullptr);
}
