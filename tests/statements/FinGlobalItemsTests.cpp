/*
 * Tests the catalogue side of the statements: input lines with attributes stored per edition,
 * output lines with formulas and scopes, and the family that owns them. Each test builds its own
 * StatementWorld, changes lines through setters, creation records or formula texts, and reads them
 * back by edition index, by numeric information query or from a stream. A name is read for the
 * very edition it was stored in, while code, level, flags, order and formula number carry forward
 * to later editions. The stream test writes the whole catalogue through the project manager and
 * loads it into a second one.
 */
#include "StatementFixtures.h"

#include "core/Exceptions.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

namespace {

TEST(FinGlobalInpItem, NamesAreReadExactlyAndTheOtherAttributesInForce)
{
    StatementWorld world;
    // The name stands in the 2004 edition alone, while code 240 and the flags E and H stay in
    // force after it, so one line shows both ways of reading.
    auto *line = world.AddLine({0, 1230, u"Дебиторская задолженность", "EH", 240, e2004, e2004});
    line->XSetLevel(e2004, 3);

    EXPECT_TRUE(line->XGetName(e2000).isEmpty());
    EXPECT_EQ(line->XGetName(e2004), u"Дебиторская задолженность");
    EXPECT_TRUE(line->XGetName(e2011).isEmpty()) << "the line is not in the 2011 form";
    EXPECT_EQ(line->XGetCode(e2011), 240);
    EXPECT_EQ(line->XGetLevel(e2011), 3);
    EXPECT_TRUE(line->XGetFlags(e2011).Contains(ffEdit));
    EXPECT_TRUE(line->XGetFlags(e2011).Contains(ffHide));
    EXPECT_EQ(line->XGetCode(e2000), 0) << "nothing in force before the first value";

    // Beyond the editions nothing is read, not the last value.
    for (int outside : {-1, kEditionCount, 40}) {
        EXPECT_TRUE(line->XGetName(outside).isEmpty()) << outside;
        EXPECT_EQ(line->XGetCode(outside), 0) << outside;
        EXPECT_EQ(line->XGetLevel(outside), 0) << outside;
        EXPECT_TRUE(line->XGetFlags(outside).IsEmpty()) << outside;
    }
    // Storing outside the editions does nothing.
    line->XSetName(kEditionCount, QStringLiteral("лишнее"));
    // kEditionCount is one past the last index, so this read would be empty in any case; what
    // counts is that the store before it returned without an exception.
    EXPECT_TRUE(line->XGetName(kEditionCount).isEmpty());
}

TEST(FinGlobalInpItem, InformationQueriesByEdition)
{
    StatementWorld world;
    auto *only2011 = world.AddLine({0, 1170, u"Финансовые вложения", "E", 1170, e2011});
    auto *both = world.AddLine({1, 2200, u"Прибыль от продаж", "C", 2200, e2007});
    both->XSetName(e2011, QStringLiteral("Прибыль (убыток) от продаж"));
    // Names do not carry forward, so the wording introduced in 2011 has to be stored again for
    // 2013.
    both->XSetName(e2013, QStringLiteral("Прибыль (убыток) от продаж"));
    both->SetParentIdentNo(2100);

    QString name;
    // Query 903 with edition 0 gives the first name the line has: the one of 2011 here, and for
    // the other line the one of 2007, not its later wording. GetInfo returns the code it answered.
    EXPECT_EQ(only2011->GetInfo(&name, 903, 0, 0), 903);
    EXPECT_EQ(name, u"Финансовые вложения");
    both->GetInfo(&name, 903, 0, 0);
    EXPECT_EQ(name, u"Прибыль от продаж");
    both->GetInfo(&name, 2, kLastEditionIndex, 0);
    EXPECT_EQ(name, u"Прибыль (убыток) от продаж") << "-100 reads the last edition";
    // Query 2 reads the name of exactly the edition asked for, so an edition before the first name
    // clears the text left by the previous query.
    both->GetInfo(&name, 2, e2000, 0);
    EXPECT_TRUE(name.isEmpty());

    // The type of the target goes with the query code: flags for 902, an int for the parent's
    // ident in 904. A caller has to pair them correctly.
    TFinFlags flags;
    EXPECT_EQ(both->GetInfo(&flags, 902, e2013, 0), 902);
    EXPECT_TRUE(flags.Contains(ffCalc));
    int number = 0;
    both->GetInfo(&number, 904, 0, 0);
    EXPECT_EQ(number, 2100);
    both->GetInfo(&number, 906, e2013, 0);
    EXPECT_EQ(number, 2200);
}

TEST(FinGlobalInpItem, RecordsOfTheWrongKindAreProgrammingErrors)
{
    StatementWorld world;
    // The new line has no key yet; CreateParam takes group, ident and the edition's attributes
    // from the record.
    auto *line = new TFinGlobalInpItem(world.Catalogue);
    TFinGlobalItemCreateStruct record;
    record.EditionIndex = e2011;
    record.GroupNo = 0;
    record.IdentNo = 1180;
    record.Name = QStringLiteral("Отложенные налоговые активы");
    StrToFinFlagsSet(QStringLiteral("E"), record.Flags);
    record.Level = 2;
    record.Order = 18;
    line->CreateParam(&record);
    EXPECT_EQ(line->GetIdentNo(), 1180);
    EXPECT_EQ(line->XGetName(e2011), u"Отложенные налоговые активы");
    // The order was stored for 2011 and is still in force in 2013.
    EXPECT_EQ(line->XGetOrder(e2013), 18);

    TFinGlobalItemCreateStruct asked;
    // EditionIndex is an input of AskParam: it picks the edition whose attributes fill the rest of
    // the record, so it is set before the call.
    asked.EditionIndex = e2011;
    line->AskParam(&asked);
    EXPECT_EQ(asked.Name, record.Name);
    EXPECT_EQ(asked.Level, 2);

    TFinFormulaCreateStruct formula;
    // The records reach these methods through one parameter and are told apart by their type. A
    // formula record is refused both when storing and when asking.
    EXPECT_THROW(line->CreateParam(&formula), EAssertionFailed);
    EXPECT_THROW(line->AskParam(&formula), EAssertionFailed);
}

TEST(GetNewGlobalUserInpItem, FindsByExactNameOrCreatesAtTheFirstFreeIdent)
{
    StatementWorld world;
    TFinGlobalInpItem *parent = world.Line(0, 1150);
    parent->XSetLevel(e2004, 2);
    // An older user line under the parent holds 20001 and order 7.
    TFinGlobalInpItem *old = world.AddLine({0, 20001, u"Здания", "E", 0, e2000});
    old->XSetOrder(e2000, 7);
    old->SetParentGroupNo(0);
    old->SetParentIdentNo(1150);

    // The new line continues from its older sibling and its parent: ident 20001 is taken, so
    // 20002; order 7 + 1 = 8; level 2 + 1 = 3.
    TFinGlobalInpItem *first = GetNewGlobalUserInpItem(parent, QStringLiteral("Машины и оборудование"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<TFinGlobalUserInpItem *>(first), nullptr);
    EXPECT_EQ(first->GetGroupNo(), 0);
    EXPECT_EQ(first->GetIdentNo(), 20002);
    EXPECT_EQ(first->GetParent(), parent);
    EXPECT_EQ(first->GetParentIdentNo(), 1150);
    EXPECT_EQ(first->XGetOrder(e2000), 8);
    EXPECT_EQ(first->XGetLevel(e2004), 3);
    EXPECT_EQ(first->XGetName(e2004), u"Машины и оборудование");
    // A user line is named in the older editions but not in 2011, although its flags remain in
    // force up to 2013.
    EXPECT_TRUE(first->XGetName(e2011).isEmpty());
    EXPECT_TRUE(first->XGetFlags(e2013).Contains(ffEdit));

    // Asking again for the same name gives the same object, so repeated calls do not pile up
    // duplicates.
    EXPECT_EQ(GetNewGlobalUserInpItem(parent, QStringLiteral("Машины и оборудование")), first);
    EXPECT_EQ(GetNewGlobalUserInpItem(parent, QStringLiteral("Здания")), old) << "a line read from the file counts";

    // The comparison is case-sensitive: a name differing in capitals makes another line, with the
    // next ident 20003 and order 9.
    TFinGlobalInpItem *other = GetNewGlobalUserInpItem(parent, QStringLiteral("МАШИНЫ и оборудование"));
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetIdentNo(), 20003);
    EXPECT_EQ(other->XGetOrder(e2000), 9);
}

TEST(FinGlobalOutItem, FormulaFiftyEightStoresItsConstant)
{
    StatementWorld world;
    auto *out = new TFinGlobalOutItem(world.Catalogue);
    struct Case {
        const char16_t *Text;
        qint64 Raw;
    };
    // Raw() counts ten-thousandths: 12.5 gives 125000 and 0.0001 gives 1. Comma and point both
    // work as the decimal sign, a leading space is skipped, and text that is no number gives 0.
    for (const Case &c : {Case{u"12,5", 125000}, Case{u"12.5", 125000}, Case{u" 0,0001", 1}, Case{u"нет", 0}}) {
        out->SetFormula(Edition(e2011), 0, QString::fromUtf16(c.Text), 58, QString(), QString());
        EXPECT_EQ(out->ConstValue().Raw(), c.Raw) << QString::fromUtf16(c.Text).toStdString();
        // The list exists because a formula is stored for the edition, yet it is empty because the
        // text went into the constant and not into arguments.
        ASSERT_NE(out->XGetImportList(e2011), nullptr);
        EXPECT_EQ(out->XGetImportList(e2011)->Count(), 0);
        EXPECT_EQ(out->XGetCalcFormula(e2013), 58);
    }
    // Formulas of other numbers keep their arguments; an unknown type stores nothing.
    out->SetFormula(Edition(e2013), 1, QStringLiteral("10_100 10_200"), 3, QString(), QString());
    EXPECT_EQ(out->XGetCheckList(e2013)->Count(), 2);
    out->SetFormula(Edition(e2013), 2, QStringLiteral("10_300"), 4, QString(), QString());
    // Type 0 is the calculation and type 1 the check. Had type 2 been taken for a check, formula 4
    // would be read here.
    EXPECT_EQ(out->XGetCheckFormula(e2013), 3);
    EXPECT_THROW(out->SetFormula(EncodeDate(1995, 1, 1), 0, QString(), 1, QString(), QString()), EAssertionFailed);
}

TEST(FinGlobalOutItem, ScopeByGroup)
{
    StatementWorld world;
    auto *out = new TFinGlobalOutItem(world.Catalogue);
    struct Case {
        qint16 Group, Ident;
        const char *Flags;
        TFinItemScope Scope;
    };
    // Group 99 is decided by the C flag, groups 11 and 21 by the ident: 190 and 191 differ, as do
    // 1130 and 1140.
    const Case cases[] = {
        {99, 1, "", fisFactPlan},       {99, 1, "C", fisFactOnly},    {10, 5, "C", fisPlanOnly},
        {11, 190, "", fisFactPlan},     {11, 191, "", fisFactOnly},   {21, 1130, "", fisFactOnly},
        {21, 1140, "", fisFactPlan},    {22, 6000, "", fisFactOnly},  {30, 2100, "", fisFactOnly},
        {44, 1, "", fisFactPlan},       {12, 1, "", fisFactOnly},
    };
    for (const Case &c : cases) {
        // One line object serves all the cases, so group, ident and flags are all set anew before
        // the scope is read.
        out->SetGroupNo(c.Group);
        out->SetIdentNo(c.Ident);
        out->LoadFlags(QString::fromLatin1(c.Flags));
        EXPECT_EQ(out->GetItemScope(), c.Scope) << c.Group << ' ' << c.Ident;
        quint8 answered = 0xFF;
        // Starts from a value that no case expects, so a query that writes nothing cannot pass.
        TFinItemScope scope = fisNotDefined;
        out->GetInfo(&scope, 922, 0, 0);
        answered = quint8(scope);
        EXPECT_EQ(answered, quint8(c.Scope));
    }
}

TEST(FinGlobalInFamily, CreationQueriesMakeLinesOfTheFamily)
{
    StatementWorld world;
    EXPECT_EQ(world.Catalogue->GetIdentNo(), kFinInputCatalogueNo);
    TKvorObject *made = nullptr;
    EXPECT_EQ(world.Catalogue->GetInfo(&made, 907, 0, 0), 907);
    EXPECT_NE(dynamic_cast<TFinGlobalUserInpItem *>(made), nullptr);
    // The answer is a new object already owned by the catalogue; the test merely borrows the
    // pointer.
    EXPECT_EQ(made->Owner(), world.Catalogue);
    world.Catalogue->GetInfo(&made, 916, 0, 0);
    EXPECT_NE(dynamic_cast<TFinGlobalInMonoItem *>(made), nullptr);
}

// The catalogue goes through the global information file: lines are
// recreated by class name; constants of argument lists are not written.
TEST(FinGlobalInFamily, StreamKeepsFormulasAndReferencesButNotConstants)
{
    StatementWorld world;
    // The argument text shows three forms: group_ident, family_group_ident_column and a plain
    // number. Spaces and commas both separate them.
    world.Formula(0, 1600, 1, 1, u"0_1100 10103_0_1150_2,-5.5", e2011);
    auto *out = new TFinGlobalOutItem(world.Catalogue);
    out->SetGroupNo(99);
    out->SetIdentNo(4);
    out->XSetName(QStringLiteral("Коэффициент"));
    out->SetEnglishName(QStringLiteral("Ratio"));
    out->LoadFlags(QStringLiteral("CF"));
    out->SetFormula(Edition(e2011), 0, QStringLiteral("0,25"), 58, QString(), QString());
    auto *mono = new TFinGlobalInMonoItem(world.Catalogue);
    // The ident is left unset, and the line is looked up after loading by the key (9, 0).
    mono->SetGroupNo(9);
    mono->XSetName(QStringLiteral("Доходы"));
    mono->XSetLevel(2);

    // The global information file: the global families, then the calendar.
    TMemoryStream stream;
    world.Manager->SaveToStream(stream);
    TProjectManager other;
    stream.SetPosition(0);
    other.LoadFromStream(stream);
    // Ending exactly at the end shows that the reader takes as many bytes as the writer produced,
    // for every family in the file.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(other.GetRange(), kEditionCount);

    auto *family = dynamic_cast<TFinGlobalInFamily *>(other.SearchObject(10103, 0, 0));
    ASSERT_NE(family, nullptr);
    auto *balance = dynamic_cast<TFinGlobalInpItem *>(family->FindItemWord(0, 1600));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->XGetName(e2013), u"БАЛАНС");
    EXPECT_EQ(balance->XGetCheckFormula(e2013), 1);
    TItemIdentsList *checks = balance->XGetCheckList(e2011);
    ASSERT_NE(checks, nullptr);
    // The place of the lost constant is kept, so the list still has three entries.
    ASSERT_EQ(checks->Count(), 3);
    EXPECT_EQ(checks->Items(1)->FamilyNo, 10103);
    EXPECT_EQ(checks->Items(1)->IdentNo, 1150);
    EXPECT_EQ(checks->Items(1)->IdxNo, 2);
    EXPECT_FALSE(checks->Items(2)->IsFixedValue) << "the constant comes back as an empty reference";
    // The source line still holds -5.5 as -55000, so the constant was parsed correctly and is lost
    // only on the way through the stream.
    EXPECT_EQ(world.Line(0, 1600)->XGetCheckList(e2011)->Items(2)->FixedValue.Raw(), -55000);

    auto *readOut = dynamic_cast<TFinGlobalOutItem *>(family->FindItemWord(99, 4));
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->XGetName(), u"Коэффициент");
    EXPECT_EQ(readOut->GetEnglishName(), u"Ratio");
    EXPECT_TRUE(readOut->XGetFlags().Contains(ffKoeff));
    // Unlike a constant in an argument list, the constant of formula 58 belongs to the output line
    // and is written with it: 0.25 comes back as 2500.
    EXPECT_EQ(readOut->ConstValue().Raw(), 2500);
    EXPECT_EQ(readOut->XGetCalcFormula(e2013), 58);
    auto *readMono = dynamic_cast<TFinGlobalInMonoItem *>(family->FindItemWord(9, 0));
    ASSERT_NE(readMono, nullptr);
    EXPECT_EQ(readMono->XGetLevel(), 2);
}

} // namespace
