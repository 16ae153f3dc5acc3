// The statutory forms written into a document: the code block with the
// variant's requisites, the template rows with their codes and values, the
// title, confirmation and signature blocks, and the cash-flow form.
#include "StdFormFixtures.h"

#include "common/FakeProject.h"
#include "common/RecordingSheets.h"
#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "exchange/FinRequisites.h"
#include "exchange/FinStdFormsExport2011.h"
#include "exchange/IOFactFlowViewsExport.h"
#include "shell/ProjectFiles.h"

#include <QFile>

#include <map>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the statutory form managers over a small fixture project and compares what they write into
// a recording document or sheet with literal texts. A typical test adds catalogue lines, opens the
// project for a span of dates, shows lines in the window, writes the template rows and exports
// under a manager's name; the outline then gives the order of the blocks, and the tables are
// addressed by index. Values go in through SetValue in thousands and are expected through Plain,
// which formats the printed number, so the same figure stands on both sides.
QString Plain(TTypeEcoData Type, qint64 Units)
{
    // The raw integer carries four decimals: 1500 units are raw 15000000. Trimmed, because the
    // cells are compared without padding.
    return KvorGetFormatStringByType(Type, true, false, Currency::FromRaw(Units * 10000)).trimmed();
}

// A value in thousands of the period dated Date.
void SetValue(StdFormFixture &F, qint16 Family, qint16 Group, qint16 Ident, TDateTime Date, int Column, qint64 Thousands)
{
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the value.
    TFinLocalInpItem *line = F.Variant->Line(Family, Group, Ident);
    ASSERT_NE(line, nullptr) << Ident;
    // 1500 thousands become raw 15000000000, that is 1500000 units, which the forms print as 1500.
    line->SetData(Currency::FromRaw(Thousands * 1000 * 10000), F.Variant->Project->IndexOfDate(Date), Column);
}

} // namespace

TEST(StdForms, TheBalanceSheetOf2004PrintsItsCodeBlockTitleAndConfirmation)
{
    StdFormFixture f;
    // The line gets the printed code 123, different from its ident 1230, so that the code cell
    // shows which of the two was used.
    f.World.AddLine({0, 1230, u"Расходы на ремонт", "E-", 123, e2004});
    f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2009, 1, 1)});
    f.Show(104, 0, 1, u"Актив"_s);
    f.Show(104, 0, 1150, u"Основные средства"_s);
    f.Show(104, 0, 1230, u"Расходы на ремонт"_s);
    f.WriteTemplate(u"B2004A"_s, {{u"Актив"_s, u"B"_s, 104, 0, 1}, {u"Основные средства"_s, u""_s, 104, 0, 1150},
                                  {u"Расходы на ремонт"_s, u"s"_s, 104, 0, 1230}, {u"Скрытая"_s, u""_s, 104, 0, 1110}});
    f.WriteTemplate(u"B2004B"_s, {{u"Арендованные основные средства"_s, u""_s, 111, 4, 9100}});
    // Sign mode 2: zero in parentheses, a negative value without sign, a positive one in parentheses.
    SetValue(f, 104, 0, 1230, EncodeDate(2008, 1, 1), 0, 1500);
    // The two data columns carry opposite signs, so a swap of the printed columns would show: data
    // column 1 is printed in table column 2, data column 0 in table column 3.
    SetValue(f, 104, 0, 1230, EncodeDate(2008, 1, 1), 1, -1500);
    RecDocument *doc = f.Export(u"TFactBalanceExportManager_2004"_s, EncodeDate(2008, 1, 1));

    // Title, code block, confirmation block, main table, page break, then the appendix with its
    // own table and the signature block. The table indices below follow this order, so the main
    // table is number 2.
    EXPECT_EQ(doc->Outline(), (QStringList{u"Бухгалтерский баланс\nна 01 января 2008 г."_s, u"[helper]"_s,
                                           u"[helper]"_s, u"[table]"_s, u"\f"_s,
                                           u"СПРАВКА О НАЛИЧИИ ЦЕННОСТЕЙ, УЧИТЫВАЕМЫХ НА ЗАБАЛАНСОВЫХ СЧЕТАХ"_s,
                                           u"[table]"_s, u"[helper]"_s}));
    const std::vector<RecTable *> tables = Tables(doc);
    const RecTable *codes = tables[0];
    EXPECT_EQ(codes->CellText(1, 8), u"0710001"_s);
    // The code block of 2004 puts the two-digit year first; the form of 2011 ends with it.
    EXPECT_EQ(codes->CellText(2, 4), u"08"_s);
    EXPECT_EQ(codes->CellText(2, 6), u"01"_s);
    EXPECT_EQ(codes->CellText(2, 8), u"01"_s);
    EXPECT_EQ(codes->CellText(3, 1), u"Организация:  ООО \"Ромашка\""_s);
    EXPECT_EQ(codes->CellText(5, 2), u"по ОКВЭД"_s);
    EXPECT_EQ(tables[1]->CellText(0, 1), u"\nДата утверждения\n"_s);

    // The hidden line is left out; the code of the second line comes from the catalogue.
    const RecTable *main = tables[2];
    // Four template rows less the hidden one. Two heading rows stand above the body, so its rows
    // are numbered 2 to 4.
    EXPECT_EQ(main->BodyRowCount, 3);
    EXPECT_EQ(main->RowText(2), u"АКТИВ|||"_s);
    EXPECT_EQ(main->CellText(3, 0), u"Основные средства"_s);
    EXPECT_EQ(main->CellText(3, 1), u"1150"_s);
    EXPECT_EQ(main->CellText(4, 0), u"      Расходы на ремонт"_s);
    EXPECT_EQ(main->CellText(4, 1), u"123"_s);
    // Column 2 is the comparative value, column 3 the value of the date.
    EXPECT_EQ(main->CellText(4, 2), Plain(dtCost, 1500));
    // The stored value is positive, and this line's sign mode puts it in parentheses; the negative
    // one beside it is printed bare.
    EXPECT_EQ(main->CellText(4, 3), u'(' + Plain(dtCost, 1500) + u')');
    // Zero does not occur in the exported table, so the formatter is asked directly.
    EXPECT_EQ(FormatInvertedValue(dtCost, Currency()), u"( )"_s);
}

TEST(StdForms, TheIncomeStatementOf2004HasNoConfirmationTable)
{
    StdFormFixture f;
    f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2009, 1, 1)});
    f.Show(105, 1, 2110);
    f.WriteTemplate(u"R2004A"_s, {{u"Выручка"_s, u""_s, 105, 1, 2110}});
    f.WriteTemplate(u"R2004B"_s, {{u"Штрафы"_s, u""_s, 105, 1, 3010}});
    RecDocument *doc = f.Export(u"TFactReportManager_2004"_s, EncodeDate(2008, 1, 1));
    // Only one helper table stands before the main table, where the balance sheet of 2004 has two.
    // The date 1 January 2008 closes the period, hence the title names 2007.
    EXPECT_EQ(doc->Outline().mid(0, 3),
              (QStringList{u"Отчёт о прибылях и убытках\nза 2007 г."_s, u"[helper]"_s, u"[table]"_s}));
    EXPECT_EQ(Tables(doc)[0]->CellText(1, 8), u"0710002"_s);
}

TEST(StdForms, TheIncomeStatementOf2000CodesTensAndDropsAnEmptyBreakdownRow)
{
    StdFormFixture f;
    // The catalogue code is the ident divided by ten: 110 gives 11 and 1230 gives 123. The
    // division drops the remainder, so 1235 also gets 123, yet its row must be printed without a
    // code.
    for (qint16 ident : {110, 1230, 1235})
        f.World.AddLine({1, ident, u"Строка", "E", ident / 10, e2000});
    f.Open({.From = EncodeDate(2001, 1, 1), .To = EncodeDate(2003, 1, 1)});
    f.Show(105, 1, 1230);
    f.Show(105, 1, 1235);
    f.WriteTemplate(u"R2000A"_s, {{u"в том числе"_s, u""_s, 105, 1, 105},
                                  {u"Прочие доходы"_s, u""_s, 105, 1, 1230},
                                  {u"Прочие расходы"_s, u""_s, 105, 1, 1235}});
    f.WriteTemplate(u"R2000B"_s, {});
    // The line holds a value on purpose: its blank cells then come from the ident and not from
    // missing data.
    SetValue(f, 105, 1, 1235, EncodeDate(2002, 1, 1), 0, 7);
    RecDocument *doc = f.Export(u"TFactReportManager"_s, EncodeDate(2002, 1, 1));
    const RecTable *main = Tables(doc)[1];
    EXPECT_EQ(main->BodyRowCount, 2);
    EXPECT_EQ(main->CellText(2, 0), u"Прочие доходы"_s);
    EXPECT_EQ(main->CellText(2, 1), u"123"_s);
    // Ident 1235 is no multiple of ten: no code and no values.
    EXPECT_EQ(main->RowText(3), u"Прочие расходы|||"_s);

    // Shown, line 110 keeps row 105 and follows it.
    StdFormFixture g;
    for (qint16 ident : {110, 1230})
        g.World.AddLine({1, ident, u"Строка", "E", ident / 10, e2000});
    g.Open({.From = EncodeDate(2001, 1, 1), .To = EncodeDate(2003, 1, 1)});
    g.Show(105, 1, 110, u"от продажи"_s);
    g.WriteTemplate(u"R2000A"_s, {{u"в том числе"_s, u""_s, 105, 1, 105}});
    g.WriteTemplate(u"R2000B"_s, {});
    // The tables belong to the document, so the pointer stays good after the temporary vector is
    // gone.
    const RecTable *kept = Tables(g.Export(u"TFactReportManager"_s, EncodeDate(2002, 1, 1)))[1];
    EXPECT_EQ(kept->BodyRowCount, 2);
    EXPECT_EQ(kept->CellText(3, 0), u"   от продажи"_s);
    EXPECT_EQ(kept->CellText(3, 1), u"011"_s);
}

TEST(StdForms, TheBalanceSheetOf2011PrintsTheLastDayOfThePeriodAndFourDigitCodes)
{
    StdFormFixture f;
    // Three code shapes: 5 is padded to "0005", 22001 is split into "2200.1", and 1500 has its
    // four digits already.
    f.World.AddLine({0, 1300, u"Строка пять", "E", 5, e2011});
    f.World.AddLine({0, 1400, u"Строка 2200.1", "E", 22001, e2011});
    f.World.AddLine({0, 1500, u"Полная", "E", 1500, e2011});
    f.Open({.From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1)});
    for (qint16 ident : {1300, 1400, 1500})
        f.Show(104, 0, ident);
    // The flags name the views a row belongs to. "x" and "xyz" both contain the x that view type 0
    // asks for, "y z" does not.
    f.WriteTemplate(u"B2011Y"_s, {{u"Строка пять"_s, u"x"_s, 104, 0, 1300},
                                  {u"Строка 2200.1"_s, u"xyz"_s, 104, 0, 1400},
                                  {u"Полная"_s, u"y z"_s, 104, 0, 1500}});
    SetValue(f, 104, 0, 1300, EncodeDate(2012, 1, 1), 0, 12);
    RecDocument *doc = f.Export(u"TFactBalanceExportManager_2011Y"_s, EncodeDate(2012, 1, 1));
    // The export date is the first day after the period, so 1 January 2012 is printed as 31
    // December 2011, in the title and in the date cells alike. There is no confirmation block
    // here, which makes the main table number 1.
    EXPECT_EQ(doc->Outline(), (QStringList{u"Бухгалтерский баланс\nна 31 декабря 2011 г."_s, u"[helper]"_s,
                                           u"[table]"_s, u"[helper]"_s}));
    const std::vector<RecTable *> tables = Tables(doc);
    EXPECT_EQ(tables[0]->CellText(2, 5), u"31"_s);
    EXPECT_EQ(tables[0]->CellText(2, 7), u"12"_s);
    EXPECT_EQ(tables[0]->CellText(2, 9), u"11"_s);
    EXPECT_EQ(tables[0]->CellText(1, 9), u"0710001"_s);
    EXPECT_TRUE(tables[0]->CellText(8, 3).startsWith(u"Местонахождение (адрес):   ____"_s));
    // View type 0: the row flagged only "y" and "z" is left out.
    const RecTable *main = tables[1];
    EXPECT_EQ(main->BodyRowCount, 2);
    // The main table of 2011 has one heading row and a column before the captions: the caption is
    // in column 1, the code in 2 and the value of the date in 3.
    EXPECT_EQ(main->CellText(1, 2), u"0005"_s);
    EXPECT_EQ(main->CellText(1, 3), Plain(dtCost, 12));
    EXPECT_EQ(main->CellText(2, 2), u"2200.1"_s);
}

TEST(StdForms, TheIncomeStatementOf2011IsTitledByItsDate)
{
    struct Case {
        TDateTime Date;
        QString Title;
    };
    // The new name starts with 31 December 2012 itself; one day earlier the old one still holds.
    // The period counts finished months: on 31 December eleven are complete, and on 1 January 2013
    // the whole of 2012 is.
    for (const Case &c : {Case{EncodeDate(2012, 12, 31), u"Отчёт о финансовых результатах\nза 11 месяцев 2012 г."_s},
                          Case{EncodeDate(2012, 12, 30), u"Отчёт о прибылях и убытках\nза 11 месяцев 2012 г."_s},
                          Case{EncodeDate(2013, 1, 1), u"Отчёт о финансовых результатах\nза 2012 г."_s}}) {
        // The title depends on the date alone, so no project is needed.
        TFactReportManager_2011 m(nullptr);
        m.SetExportDate(c.Date);
        EXPECT_EQ(m.GetFormTitle(), c.Title);
    }
}

TEST(StdForms, TheSignatureBlockHasOneColumnAfterTheFirstOfJanuary2015)
{
    struct Case {
        TDateTime Date;
        int Columns;
        int Rows;
    };
    // The two sides of the boundary: 1 January 2015 still has two columns and four rows, the next
    // day one column and three rows.
    for (const Case &c : {Case{EncodeDate(2015, 1, 1), 2, 4}, Case{EncodeDate(2015, 1, 2), 1, 3}}) {
        StdFormFixture f;
        f.Open({.From = EncodeDate(2014, 1, 1), .To = EncodeDate(2016, 1, 1)});
        f.WriteTemplate(u"R2011A"_s, {});
        RecDocument *doc = f.Export(u"TFactReportManager_2011"_s, c.Date);
        // The signature block is the last table of the document, so it is found without counting
        // the ones before it.
        const RecTable *signature = Tables(doc).back();
        EXPECT_EQ(signature->PerPeriod, c.Columns);
        EXPECT_EQ(signature->BodyRowCount, c.Rows);
        EXPECT_TRUE(signature->CellText(0, 0).startsWith(u"Руководитель"_s));
    }
}

// A signature carries the surname alone, whether the initials stand before
// or after it.
TEST(StdForms, ASignatureKeepsTheSurnameAlone)
{
    // Initials without a surname are kept as they are, since there is nothing to reduce them to,
    // and a card of blanks gives an empty text.
    const struct {
        QString Card, Signed;
    } cases[] = {
        {u"Иванов И.И."_s, u"Иванов"_s}, {u"И.И. Иванов"_s, u"Иванов"_s}, {u" Иванов И. И. "_s, u"Иванов"_s},
        {u" Иванов "_s, u"Иванов"_s},     {u"И. И."_s, u"И. И."_s},        {u"  "_s, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImproveSubscription(c.Card), c.Signed) << c.Card.toStdString();
}

// The line of the legal form and the form of ownership stays blank for the
// pen while their codes stand in their cells; the signature lines carry the
// surnames of the card's names, and stay blank without them.
TEST(StdForms, TheFormsLeaveTheLegalFormLineBlankAndSignWithSurnames)
{
    const QString nbsp(QChar(0x00A0));
    // Without a name the line has two blanks for the pen: 8 underscores for the signature and 13
    // for the surname, joined by a no-break space.
    const QString blankSignature = QString(8, u'_') + nbsp + QString(13, u'_');
    const struct {
        QString Manager;
        QStringList Templates;
        TDateTime Date;
        int Row, Column;
        QString FormLine;
        // Two forms pass false. The cash-flow form overrides this with an empty optional, as its
        // other export test does.
        std::optional<bool> ReportMode = false;
    } forms[] = {
        {u"TFactBalanceExportManager_2004"_s, {u"B2004A"_s, u"B2004B"_s}, EncodeDate(2008, 1, 1), 6, 2,
         QString(52, u'_') + nbsp + u"по ОКОПФ/ОКФС"_s},
        {u"TFactBalanceExportManager_2011Y"_s, {u"B2011Y"_s}, EncodeDate(2012, 1, 1), 6, 3,
         QString(60, u'_') + u"   по ОКОПФ/ОКФС"_s},
        {u"TIOFactMoneyFlowExportManager2011"_s, {}, EncodeDate(2012, 1, 1), 6, 3,
         QString(52, u'_') + nbsp + u"по ОКОПФ/ОКФС"_s, std::nullopt},
    };
    const struct {
        QString Boss, BookKeeper, HeadLine, AccountantLine;
    } people[] = {
        {u"Иванов И. И."_s, u" А. Б. Петрова "_s, QString(8, u'_') + nbsp + u"Иванов"_s,
         QString(8, u'_') + nbsp + u"Петрова"_s},
        {u"  "_s, QString(), blankSignature, blankSignature},
    };
    // Each person is combined with each form, six exports in all, since the signature block must
    // behave alike in the three managers.
    for (const auto &who : people)
        for (const auto &c : forms) {
            SCOPED_TRACE(c.Manager.toStdString() + " / " + who.Boss.toStdString());
            // Stands in for the enterprise card, and is set before the project is opened and its
            // organisation data refreshed. It holds a reference to the loop's person, so it must
            // not outlive this pass.
            ProjectFileHooks().RefreshEnterpriseCard = [&who](TProjectCreateStruct *P) {
                P->PrjOPFCode = 12300;
                P->PrjOPFTitle.Set(u"Общества с ограниченной ответственностью");
                P->PrjKFSCode = 16;
                P->PrjKFSTitle.Set(u"Частная собственность");
                // The names for the signatures travel behind the untyped Reserved pointer, so the
                // cast has to match the type the project puts there.
                auto *card = static_cast<TAdditionalOrgManagerInfo *>(P->Reserved);
                card->szBoss.Set(who.Boss);
                card->szBookKeeper.Set(who.BookKeeper);
                return true;
            };
            StdFormFixture f;
            f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2013, 1, 1)});
            f.Variant->Project->RefreshAddOrgInfo();
            for (const QString &name : c.Templates)
                f.WriteTemplate(name, {});
            RecDocument *doc = f.Export(c.Manager, c.Date, c.ReportMode);
            // The hook is global. It is cleared right after the export and ahead of the ASSERT
            // below, which may leave the test early.
            ProjectFileHooks().RefreshEnterpriseCard = nullptr;
            const std::vector<RecTable *> tables = Tables(doc);
            ASSERT_FALSE(tables.empty());
            EXPECT_EQ(tables[0]->CellText(c.Row, c.Column),
                      u"Организационно-правовая форма / форма собственности\n"_s + c.FormLine);
            // Each code follows a line break in its cell, so the search for "\n16" cannot match
            // digits inside another number.
            const QString row = tables[0]->RowText(c.Row);
            EXPECT_TRUE(row.contains(u"\n12300"_s) && row.contains(u"\n16"_s)) << row.toStdString();
            const RecTable *signature = tables.back();
            // The shorter title is padded with five blanks to the 17 characters of the
            // accountant's title, which lines up the two signature lines.
            EXPECT_EQ(signature->CellText(0, 0), u"Руководитель     "_s + nbsp + who.HeadLine);
            EXPECT_EQ(signature->CellText(0, 1), u"Главный бухгалтер"_s + nbsp + who.AccountantLine);
        }
}

TEST(StdForms, TheSmallEnterpriseIncomeStatementHasNoAddressRow)
{
    StdFormFixture f;
    f.Open({.From = EncodeDate(2013, 1, 1), .To = EncodeDate(2014, 1, 1), .ProjectType = ptFactMP});
    RecDocument *doc = f.Export(u"TFinSMPReportExportManager"_s, EncodeDate(2014, 1, 1));
    // No template is written for this form, and the export still produces its code block.
    const RecTable *codes = Tables(doc)[0];
    EXPECT_EQ(codes->CellText(1, 9), u"0710000"_s);
    // The cell that holds the address line in the balance sheet of 2011 is empty here.
    EXPECT_EQ(codes->CellText(8, 3), QString());
    EXPECT_EQ(doc->Outline().first(), u"Отчёт о финансовых результатах\nза 2013 г."_s);
}

TEST(StdForms, AMissingTemplateStopsTheExportBeforeAnythingIsWritten)
{
    StdFormFixture f;
    f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2009, 1, 1)});
    // The main template is there, the appendix template is not.
    f.WriteTemplate(u"B2004A"_s, {});
    // Other exception types are not caught, so an error of the wrong class fails the test as well.
    try {
        f.Export(u"TFactBalanceExportManager_2004"_s, EncodeDate(2008, 1, 1));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Ошибка открытия файла: "_s + f.Folder() + u"/B2004B.DBT"_s);
    }
    // The document has been created by then but holds no items: both templates must be read before
    // the first block is written, or half a form would be left behind.
    EXPECT_TRUE(f.Exporter.Docs.back()->Items.empty());
}

TEST(StdForms, TheFormManagersAreKnownByName)
{
    for (const char *name : {"TFinAncientExportManager", "TFactBalanceExportManager", "TFactReportManager",
                             "TFactBalanceExportManager_2004", "TFactReportManager_2004", "TFactReportManager_2007",
                             "TFactBalanceExportManager_2011", "TFactBalanceExportManager_2011Y",
                             "TFactBalanceExportManager_2012", "TFactReportManager_2011", "TFinSMPBalanceExportManager",
                             "TFinSMPReportExportManager", "TIOFactMoneyFlowExportManager",
                             "TIOFactMoneyFlowExportManager2011"}) {
        // The managers can be created without a project, so this checks the name lookup alone.
        const auto m = CreateStdFormManager(QString::fromLatin1(name), nullptr, EncodeDate(2012, 1, 1), true);
        ASSERT_NE(m, nullptr) << name;
        // The class name must equal the requested one, which catches an entry that creates a
        // related form by mistake. The cast is needed because the factory returns the general
        // manager type.
        EXPECT_STREQ(dynamic_cast<TSheetExportManager *>(m.get())->ClassName(), name);
    }
    // An unknown name is answered with null and not with an exception, so callers have to check
    // the result.
    EXPECT_EQ(CreateStdFormManager(u"TUnknown"_s, nullptr, 0, std::nullopt), nullptr);
}

TEST(StdForms, TheCashFlowFormNamesItsPeriod)
{
    struct Case {
        TTimeType Type;
        bool YearTotal;
        TDateTime Date;
        QString Title;
    };
    // The date is the first day after the period: 1 October 2012 with a year total gives 9 months,
    // 1 July the second quarter, 1 March February, and 1 January 2013 the year 2012.
    for (const Case &c : {Case{ttMONTH, true, EncodeDate(2012, 10, 1), u"за 9 месяцев 2012 г."_s},
                          Case{ttQUARTER, false, EncodeDate(2012, 7, 1), u"2-й квартал 2012"_s},
                          Case{ttMONTH, false, EncodeDate(2012, 3, 1), u"Февраль 2012"_s},
                          Case{ttYEAR, false, EncodeDate(2013, 1, 1), u"2012"_s}}) {
        FakeProject project;
        project.TimeType = c.Type;
        TExportInfoStruct info;
        InitExportInfo(info);
        info.EIProject = &project;
        TIOFactMoneyFlowExportManager m(&project);
        m.CreateParam(info);
        m.SetExportDate(c.Date);
        m.SetYearTotal(c.YearTotal);
        EXPECT_EQ(m.GetFormTitle(), u"Отчёт о движении денежных средств\n"_s + c.Title);
    }
}

TEST(StdForms, TheCashFlowFormOf2011WritesTheWindowRows)
{
    StdFormFixture f;
    f.Open({.From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1)});
    // Four window columns: the name, the code and the two sub-columns of one period. The mask 1
    // hides the first sub-column.
    f.Info.EIPeriod = 2;
    f.Info.EIStdInvisible = 1;
    f.Info.EIColCount = 4;
    f.Info.EIOnFillBody = [](TExportMaster *M) {
        TExportReflector *r = M->AddExport();
        r->SetName(u"  Поступления"_s);
        r->SetNames(1, u"4110"_s);
        r->SetHasData(true);
        for (int sub = 0; sub < 2; ++sub) {
            // The type is set at index 0 and the value at index 1 for the same cell: values count
            // the fixed column, types do not.
            r->SetDataType(dtCost, 0, sub);
            // The sub-columns get different amounts, raw -15000000 for -1500 and raw -30000000 for
            // -3000, so the printed figure tells which of them was written.
            r->SetData(Currency::FromRaw((sub + 1) * -15000000LL), 1, sub);
        }
    };
    RecDocument *doc = f.Export(u"TIOFactMoneyFlowExportManager2011"_s, EncodeDate(2012, 1, 1), std::nullopt);
    const std::vector<RecTable *> tables = Tables(doc);
    EXPECT_EQ(tables[0]->CellText(1, 9), u"0710004"_s);
    EXPECT_EQ(tables[0]->CellText(2, 5), u"31"_s);
    EXPECT_EQ(tables[0]->CellText(2, 9), u"11"_s);
    const RecTable *main = tables[1];
    EXPECT_EQ(main->FixedRowCount, 1);
    EXPECT_EQ(main->RowText(0), u"Наименование показателя|Код||"_s);
    // The hidden sub-column takes no column; the names are trimmed and the code centred.
    EXPECT_EQ(main->CellText(1, 0), u"Поступления"_s);
    EXPECT_EQ(main->CellObject(1, 1)->Align, rhaCentered);
    // The expected amount is -3000, from the second sub-column, which has moved into the first
    // value column. The sign mode is taken from the cell itself: 1 if it opens with a parenthesis,
    // else 0.
    EXPECT_EQ(main->CellText(1, 2),
              KvorGetFormatStringSigned(dtCost, main->CellText(1, 2).startsWith(u'(') ? 1 : 0, true, true,
                                        Currency::FromRaw(-3000 * 10000)).trimmed());
    EXPECT_EQ(main->CellText(1, 3), QString());
}

// The templates that ship: each reads, and each of its lines is a line of
// the statement catalogue in the family that holds its group.
TEST(StdForms, TheShippedTemplatesNameCatalogueLines)
{
    // The statement family fixes the group: 104 goes with group 0, 105 with 1 and 111 with 4. A
    // template row that pairs them otherwise fails.
    const std::map<qint16, qint16> groupOfFamily = {{104, 0}, {105, 1}, {111, 4}};
    // The folder is a global setting, so it is put back to empty at the end of the test.
    SetStdFormTemplatesFolder(QStringLiteral(DRAVENT_RTF_TEMPLATES_DIR));
    for (const char *name : {"B2000A", "B2000B", "R2000A", "R2000B", "B2004A", "B2004B", "R2004A", "R2004B", "R2007A",
                             "B2011A", "B2011Y", "B2012A", "R2011A"}) {
        const TStdFormTemplate rows = ReadStdFormTemplate(QString::fromLatin1(name));
        EXPECT_FALSE(rows.empty()) << name;
        for (const TStdFormRow &row : rows) {
            // Rows with family 0 refer to no catalogue line, so there is nothing to look up.
            if (row.FamilyNo == 0)
                continue;
            ASSERT_TRUE(groupOfFamily.contains(row.FamilyNo)) << name << " " << row.FamilyNo;
            EXPECT_EQ(row.GroupNo, groupOfFamily.at(row.FamilyNo)) << name;
            // The group number is padded to three digits: group 4 is read from group-004.tsv.
            QFile source(QString::asprintf(DRAVENT_CATALOGUE_SOURCES "/10103/group-%.3d.tsv", row.GroupNo));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
            bool found = false;
            // The ident is compared as text with the first tab-separated field, so a match must be
            // exact: 115 does not match 1150.
            for (const QByteArray &line : source.readAll().split('\n'))
                found = found || line.split('\t').value(0) == QByteArray::number(row.IdentNo);
            EXPECT_TRUE(found) << name << " " << row.IdentNo;
        }
    }
    // The cash-flow templates are never read and do not ship.
    EXPECT_FALSE(QFile::exists(GetStdFormTemplatePath(u"MF2004A"_s)));
    SetStdFormTemplatesFolder(QString());
}

// The balance sheets of 2011 and 2012 as shipped, rendered over catalogue
// lines named and coded as their templates name them, in the basic and the
// extended view: the captions of the main table, bold ones upper-cased,
// against the golden files of tests/data/statutory.
TEST(StdForms, TheShippedBalanceSheetsOf2011And2012RenderAsTheirGoldenFiles)
{
    const std::pair<const char *, const char *> forms[] = {{"B2011A", "TFactBalanceExportManager_2011"},
                                                           {"B2011Y", "TFactBalanceExportManager_2011Y"},
                                                           {"B2012A", "TFactBalanceExportManager_2012"}};
    for (const auto &[form, manager] : forms) {
        // Two views of three forms make six documents, each from a fresh fixture, so lines added
        // for one form do not reach the next.
        for (const TBalanceViewType view : {balStdOnly, balFull}) {
            StdFormFixture f;
            SetStdFormTemplatesFolder(QStringLiteral(DRAVENT_RTF_TEMPLATES_DIR));
            const TStdFormTemplate rows = ReadStdFormTemplate(QString::fromLatin1(form));
            std::vector<QString> names;
            // The catalogue lines below receive raw pointers into these strings, so the vector has
            // to keep them for the whole pass. At most one name is added per row, and with the
            // space reserved the strings are never moved.
            names.reserve(rows.size());
            for (const TStdFormRow &r : rows) {
                // Other families are not part of the main table, and a line that the fixture's
                // catalogue holds already is not added again.
                if (r.FamilyNo != 104 || f.World.Line(r.GroupNo, r.IdentNo))
                    continue;
                names.push_back(r.Name);
                f.World.AddLine({r.GroupNo, r.IdentNo, reinterpret_cast<const char16_t *>(names.back().utf16()), "E",
                                 r.IdentNo, e2011});
            }
            f.Open({.From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1)});
            // Set before the export, since the view decides which template rows are written.
            f.Variant->Project->SetBalanceViewType(view);
            for (const TStdFormRow &r : rows)
                if (r.FamilyNo == 104)
                    f.Show(r.FamilyNo, r.GroupNo, r.IdentNo, r.Name);
            RecDocument *doc = f.Export(QString::fromLatin1(manager), EncodeDate(2012, 1, 1));
            const std::vector<RecTable *> tables = Tables(doc);
            ASSERT_GE(tables.size(), 2u) << form;
            QString rendered;
            // Row 0 is the heading, so the body runs from 1 up to and including the row count.
            // Column 1 holds the captions.
            for (int row = 1; row <= tables[1]->BodyRowCount; ++row)
                rendered += tables[1]->CellText(row, 1) + u'\n';
            // Gives names such as B2011A-full.txt and B2011A-basic.txt.
            const QString golden = QStringLiteral(DRAVENT_TEST_DATA "/statutory/%1-%2.txt")
                                       .arg(QString::fromLatin1(form), view == balFull ? u"full"_s : u"basic"_s);
            QFile expected(golden);
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
            // Each caption ends with a line break, the last one too, so a golden file must also
            // end with one.
            EXPECT_EQ(rendered, QString::fromUtf8(expected.readAll())) << form;
            SetStdFormTemplatesFolder(QString());
        }
    }
}

// In a sheet, the window's names stand with the form's line codes beside them.
TEST(StdForms, TheSpreadsheetRoutePutsTheFormsCodesBesideTheNames)
{
    StdFormFixture f;
    f.World.AddLine({0, 1230, u"Расходы на ремонт", "E", 123, e2004});
    f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2009, 1, 1)});
    f.Show(104, 0, 1, u"АКТИВ"_s);
    f.Show(104, 0, 1230, u"Расходы на ремонт"_s);
    auto manager = CreateStdFormManager(u"TFactBalanceExportManager_2004"_s, f.Variant->Project, EncodeDate(2008, 1, 1),
                                        false);
    auto *form = dynamic_cast<TFinStdExportManager *>(manager.get());
    form->CreateParam(f.Info);
    form->Init(nullptr);
    RecordingSheet sheet;
    TxlCellRect rect;
    // The target is two columns wide, for name and code, and rows 4 to 5 give one row to each of
    // the two shown lines.
    rect.Left = 1;
    rect.Top = 4;
    rect.Right = 2;
    rect.Bottom = 5;
    // The result is the next free row, one below the bottom row 5.
    EXPECT_EQ(form->XLFillFixedColumns(&sheet, rect), 6);
    EXPECT_EQ(sheet.Text(4, 1), u"АКТИВ"_s);
    // The heading line has no code, so its cell stays empty.
    EXPECT_EQ(sheet.Text(4, 2), QString());
    EXPECT_EQ(sheet.Text(5, 1), u"Расходы на ремонт"_s);
    // In the sheet the code is set off by a leading blank, unlike the bare "123" of the document.
    EXPECT_EQ(sheet.Text(5, 2), u" 123"_s);
    EXPECT_EQ(sheet.Cell(5, 2)->Alignment, xlhaCentered);
}
