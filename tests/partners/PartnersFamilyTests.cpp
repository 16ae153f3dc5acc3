// The partners family: the rows of a new variant, partners added by status,
// main partner rows and their total, the revenue split, the receivable checks,
// the automatic forecast, repayments by percentages, the synchronisation with
// the partner list after the directory was used, files that lack what the
// family needs or hold rows it does not take, and sections of older files.
#include "partners/PartnerFixtures.h"
#include "common/HandMadeItems.h"

#include "common/ItemFixtures.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "partners/MainPartnerItems.h"
#include "partners/PartnersFamilies.h"
#include "partners/SumPartnerItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the partners family inside a whole plan variant, from its standard rows to reading old
// files. FamilyVariant supplies the setting: it finds or creates the family, and its helpers add
// partners and hang customer rows of plan rows on them. Amounts go into those rows first, and an
// evaluation then carries them to the partner rows, main rows and revenue split that the tests
// read. Tests of stored forms save and reopen a variant, or feed hand-made streams to a family
// under a version guard.
TVariantRecipe FamilyRecipe(TCalcType Kind)
{
    TVariantRecipe recipe = EcoRecipe(Plan, Kind);
    recipe.ScaleValue = 1;
    return recipe;
}

// A plan variant with the partners family of the program.
struct FamilyVariant : EcoVariant {
    explicit FamilyVariant(TCalcType Kind = etPRODUCTION) : EcoVariant(FamilyRecipe(Kind)) { Take(); }
    explicit FamilyVariant(const QString &FileName) : EcoVariant(FileName) { Take(); }
    // Needs Project, so it runs after the base constructor. A variant opened from a file can bring
    // its family 80 along; when the cast yields null, a new family is made and linked.
    void Take()
    {
        Family = dynamic_cast<TPartnersFamily *>(Project->GetFamilies(80));
        if (!Family) {
            Family = new TPartnersFamily(Project);
            Link();
        }
    }
    // A partner of the directory with its row of the status.
    TPartnerItem *Partner(TPartnerStatus Status, qint32 Id, const QString &Name)
    {
        TPartnerCreateStruct record;
        // Must come before the assignments, since it prepares the whole record; after it only
        // identity, name and status are filled in.
        KvorInitPartnerCreateStruct(&record);
        record.ItemPartnerIdent = Id;
        record.ItemName = Name;
        record.ItemStatus = Status;
        // CreateParam comes first because it carries the name; CreateNewPartnerItem then receives
        // nothing but the identity and the status.
        Family->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        return Family->CreateNewPartnerItem(Id, Status);
    }
    // Hangs a customer row under a plan row and points it at a partner row through the group and
    // identity numbers in the record.
    TestCustomerRow *Customer(TKvorItem *Plan, TBasePartnerItem *Partner)
    {
        auto *row = new TestCustomerRow(Plan->Owner());
        row->Group = Partner->GetGroupNo();
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        // The partner's group is the base and the plan row's identity is added: group 12000 and
        // plan row 301 give 12301. The sum must fit in qint16, so with base 28000 the identity may
        // reach 4767.
        record.ItemGroupNo = qint16(Partner->GetGroupNo() + Plan->GetIdentNo());
        record.ItemIdentNo = Partner->GetIdentNo();
        record.ItemCScaleId = Project->GetCurrencyCode();
        record.ItemCScaleValue = 1;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Plan);
        row->Init(nullptr);
        return row;
    }
    TSumPartnerItem *Sum(qint16 Group, qint16 Ident) { return Find<TSumPartnerItem>(80, Group, Ident); }
    TPartnerItem *Row(qint16 Group, qint16 Ident) { return Find<TPartnerItem>(80, Group, Ident); }
    // Recalculates from period 1 to the project's range. Tests call it between putting amounts
    // into rows and reading the results.
    void Evaluate() { Family->Evaluate(1, Project->GetRange()); }

    // Partner and Evaluate go through this pointer. Tests that delete the family and build another
    // keep the new one in a local variable and must not call these helpers afterwards.
    TPartnersFamily *Family = nullptr;
};

TEST(PartnersFamily, ANewProductionVariantHasItsStandardRows)
{
    FamilyVariant v;
    const struct {
        qint16 Group, Ident;
        const char16_t *Name;
    } sums[] = {{12000, 1, u"В целом по продукции"}, {18000, 2, u"В целом по ресурсам"},
                {24000, 3, u"В целом по ОС и НА"},   {28000, 4, u""}};
    for (const auto &s : sums) {
        TSumPartnerItem *sum = v.Sum(s.Group, s.Ident);
        ASSERT_NE(sum, nullptr) << s.Group;
        // Summary rows carry partner identity -1 and catch-all rows 0, which sets both apart from
        // the partners the tests add with positive identities.
        EXPECT_EQ(sum->PartnerIdent(), -1);
        EXPECT_EQ(sum->GetName(), QString::fromUtf16(s.Name));
    }
    const struct {
        qint16 Group, Ident;
        const char16_t *Name;
    } others[] = {{12000, 11, u"Прочие покупатели"},
                  {18000, 12, u"Прочие поставщики"},
                  {24000, 13, u"Прочие поставщики"},
                  {28000, 14, u"Прочие поставщики и подрядчики"},
                  {28000, 15, u"Прочие дебиторы"}};
    for (const auto &o : others) {
        TPartnerItem *row = v.Row(o.Group, o.Ident);
        ASSERT_NE(row, nullptr) << o.Ident;
        EXPECT_EQ(row->PartnerIdent(), 0);
        EXPECT_EQ(row->GetName(), QString::fromUtf16(o.Name));
    }
    // The five catch-all rows share partner 0, so the directory has a single record, and its main
    // row counts five children.
    ASSERT_EQ(v.Family->PartnersList()->Count(), 1);
    TPartnerDef *def = v.Family->PartnersList()->GetItem(0);
    EXPECT_EQ(def->Name, u"Прочие контрагенты"_s);
    // The catch-all partner's main row is found under -2 although its partner identity is 0; main
    // rows of other partners are found under the partner identity itself.
    auto *main = dynamic_cast<TMainPartnerItem *>(v.Family->FindItem(0, -2));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(def->MainItem, main);
    EXPECT_EQ(main->GetIdentNo(), -2);
    EXPECT_EQ(main->GetLIdent(), 0);
    EXPECT_EQ(main->GetCount(), 5);
    EXPECT_EQ(v.Family->FindItemWord(0, -1), v.Family->TotalPartner());
    EXPECT_EQ(main->GetParent(), v.Family->TotalPartner());
    // The standard rows use identities up to 15; rows for added partners start at 21.
    EXPECT_EQ(v.Family->GetNextUserIdent(0), 21);
    ASSERT_NE(v.Family->FindItemWord(1, 1), nullptr);

    // The catch-all partner's main row sorts after every partner of the directory.
    v.Partner(psCustomer, 7, u"Альфа"_s);
    TTotalPartnerItem *total = v.Family->TotalPartner();
    ASSERT_EQ(total->GetCount(), 2);
    EXPECT_EQ(total->GetItems(1), main);
}

TEST(PartnersFamily, ANewPartnerGoesBeforeTheCatchAllRow)
{
    FamilyVariant v;
    v.Partner(psSupplier, 31, u"Альфа"_s);
    v.Partner(psSupplier, 32, u"Бета"_s);
    TSumPartnerItem *sum = v.Sum(18000, 2);
    // Two added suppliers and the catch-all row, which stays last as more are added.
    ASSERT_EQ(sum->GetCount(), 3);
    TPartnerItem *gamma = v.Partner(psSupplier, 33, u"Гамма"_s);
    ASSERT_EQ(sum->GetCount(), 4);
    EXPECT_EQ(sum->GetItems(2), gamma);
    EXPECT_EQ(sum->GetItems(3), v.Row(18000, 12));
    // Row identities are handed out in turn and do not follow the partner identity: partners 31,
    // 32 and 33 get rows 21, 22 and 23.
    EXPECT_EQ(gamma->GetIdentNo(), 23);
    EXPECT_EQ(v.Family->FindByPartnerIdent(33, psSupplier), gamma);
    // Identity -1 asks for the summary row of the status. The status is part of the search, so
    // partner 33 is not found as a customer.
    EXPECT_EQ(v.Family->FindByPartnerIdent(-1, psSupplier), sum);
    EXPECT_EQ(v.Family->FindByPartnerIdent(33, psCustomer), nullptr);
}

TEST(PartnersFamily, MainRowsAnswerThePartnersBalance)
{
    FamilyVariant v;
    TPartnerItem *asCustomer = v.Partner(psCustomer, 5, u"Альфа"_s);
    TPartnerItem *asSupplier = v.Partner(psSupplier, 5, u"Альфа"_s);
    // Row must be qualified here: the member Row of FamilyVariant hides the template of the base.
    auto *product = v.EcoVariant::Row<TestPlanRow>(20, 1, 301);
    auto *resource = v.EcoVariant::Row<TestPlanRow>(20, 1, 302);
    v.Customer(product, asCustomer)->Put(1, 500, 0, 0);
    TestCustomerRow *bought = v.Customer(resource, asSupplier);
    bought->Group = 18000;
    bought->Put(1, 200, 0, 0);
    v.Evaluate();

    // Partner 5 has a customer row and a supplier row, and one main row that answers for both.
    auto *main = dynamic_cast<TMainPartnerItem *>(v.Family->FindItem(0, 5));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(KindOf(main, 1, 150), KindOf(asCustomer, 1, 150));
    EXPECT_EQ(KindOf(main, 1, 170), KindOf(asSupplier, 1, 170));
    EXPECT_EQ(KindOf(main, 1, 150), Cur(500));
    EXPECT_EQ(KindOf(main, 1, 170), Cur(200));
    // The balance of the two sides: 500 from the customer row less 200 from the supplier row gives
    // 300.
    EXPECT_EQ(KindOf(main, 1, 185), Cur(300));
    EXPECT_EQ(KindOf(main, 1, 0), Cur(200));
}

// The variant frees its families one after another: customer rows and the
// rows of the partners family they count in (a partner's row or the summary
// row of all customers) must let go of each other whichever family goes first.
TEST(PartnersFamily, TheVariantIsFreedInEitherOrderOfItsFamilies)
{
    for (const bool partnersFirst : {true, false}) {
        SCOPED_TRACE(partnersFirst ? "partners family first" : "plan family first");
        // Held by pointer so that the reset at the end of the pass destroys the variant there.
        // That destruction is the actual test and has no expectation after it.
        auto v = std::make_unique<FamilyVariant>();
        TPartnerItem *alpha = v->Partner(psCustomer, 21, u"Альфа"_s);
        TPartnerItem *beta = v->Partner(psSupplier, 21, u"Альфа"_s);
        TSumPartnerItem *all = v->Sum(12000, SumPartnerIdentOf(psCustomer));
        ASSERT_NE(all, nullptr);
        auto *product = v->EcoVariant::Row<TestPlanRow>(20, 1, 301);
        v->Customer(product, alpha)->Put(1, 500, 0, 0);
        v->Customer(product, beta);
        auto *other = v->EcoVariant::Row<TestPlanRow>(20, 1, 302);
        // Covers the case where the customer row counts in the summary row instead of in a single
        // partner's row.
        ASSERT_EQ(v->Customer(other, all)->Master(), all);
        v->Evaluate();
        TProject *project = v->Project;
        // A variant frees its families from the last one in its list.
        const int partners = project->IndexOf(v->Family);
        const int plan = project->IndexOf(v->EcoVariant::Family(20));
        ASSERT_GE(partners, 0);
        ASSERT_GE(plan, 0);
        // The higher index is freed first. The two families are exchanged only when their present
        // order is not the one this pass wants.
        if ((partners > plan) != partnersFirst)
            project->Exchange(partners, plan);
        v.reset();
    }
}

TEST(PartnersFamily, RevenueIsSplitIntoTaxedExportAndZeroRate)
{
    FamilyVariant v;
    auto *revenue = v.EcoVariant::Row<TPlanEcoItem>(60, 1, 0);
    // Total revenue of period 1, which the three rows of group 1 must share out between them.
    revenue->SetSValue(1, Cur(1000));
    TPartnerItem *exporter = v.Partner(psCustomer, 21, u"Экспорт"_s);
    TPartnerItem *local = v.Partner(psCustomer, 22, u"Местный"_s);
    auto *product = v.EcoVariant::Row<TestPlanRow>(20, 1, 301);
    v.Customer(product, exporter)->Put(1, 200, 0, 0);
    exporter->SetIsForExport(true);
    TestCustomerRow *zero = v.Customer(product, local);
    // A zero VAT rate puts this sale of 100 in the zero-rate part, while the exporter's 200 goes
    // to export by the partner's own mark.
    zero->Rate = Currency();
    zero->Put(1, 100, 0, 0);
    zero->SetSValue(1, Cur(100));
    auto *other = v.EcoVariant::Row<TestPlanRow>(20, 1, 302);
    v.Customer(other, local)->Put(1, 700, 140, 700);
    v.Evaluate();

    // What remains for the taxed part: 1000 - 200 - 100 = 700.
    EXPECT_EQ(KindOf(v.Family->FindItemWord(1, 1), 1, 0), Cur(700));
    EXPECT_EQ(KindOf(v.Family->FindItemWord(1, 2), 1, 0), Cur(200));
    EXPECT_EQ(KindOf(v.Family->FindItemWord(1, 3), 1, 0), Cur(100));
    EXPECT_EQ(KindOf(v.Family->FindItemWord(1, 1), 2, 0), Currency());

    // A variant of this other activity has no rows for the revenue split.
    FamilyVariant otherActivity(etOTHER);
    EXPECT_EQ(otherActivity.Family->FindItemWord(1, 1), nullptr);
    // The directory of economic rows lends its rows; this one is the test's.
    delete revenue;
}

TEST(PartnersFamily, ARepaymentBeyondTheReceivableIsReportedOnce)
{
    FamilyVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    auto *product = v.EcoVariant::Row<TestPlanRow>(20, 1, 301);
    TestCustomerRow *sale = v.Customer(product, alpha);
    sale->Rate = Currency(); // no VAT: the receivable is the deferred sale alone
    sale->Put(1, 60, 0, 0);
    v.Evaluate();
    // All of period 1 on long-term terms; 100 repaid in period 2, and again in period 3.
    alpha->SetData(Currency(), 1, 33);
    alpha->SetData(Cur(100), 1, 36);
    alpha->SetData(Cur(100), 2, 7);
    alpha->SetData(Cur(100), 3, 7);
    v.Evaluate();

    // The receivable is 60 and 100 is repaid in period 2, so 60 - 100 leaves 40 too much. The
    // further 100 in period 3 overdraws again but adds no second entry.
    const auto problems = EcoProblems(v.Family->ErrorList(), 11191);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Period, 2);
    EXPECT_TRUE(problems[0].Text.contains(u"40,000"_s)) << problems[0].Text.toStdString();
    EXPECT_TRUE(problems[0].Text.startsWith(u"Погашение долгосрочной дебиторской задолженности"_s));
    EXPECT_TRUE(EcoProblems(v.Family->ErrorList(), 11211).empty());
}

TEST(PartnersFamily, AutomaticForecastLeavesServiceAndDebtRowsAlone)
{
    FamilyVariant v;
    TPartnerItem *customers = v.Row(12000, 11), *service = v.Row(28000, 14), *debts = v.Row(28000, 15);
    // The three rows start with the same amounts, so any difference afterwards comes from how the
    // forecast treats the row.
    for (TPartnerItem *row : {customers, service, debts}) {
        row->SetData(Cur(30), 2, 5);
        row->SetData(Cur(50), 2, 34);
    }
    v.Project->Perform(VmAutoPrognosis, 0, intptr_t(0xFFFF));
    EXPECT_EQ(KindOf(customers, 2, 5), Currency());
    // The customers' row loses both entered amounts, and kind 33 takes the full percentage in
    // their place.
    EXPECT_EQ(KindOf(customers, 2, 33), Raw(PartnerUnits::kFullPercent));
    EXPECT_EQ(KindOf(customers, 2, 34), Currency());
    for (TPartnerItem *row : {service, debts}) {
        EXPECT_EQ(KindOf(row, 2, 5), Cur(30));
        EXPECT_EQ(KindOf(row, 2, 34), Cur(50));
    }
}

TEST(PartnersFamily, RepaymentsByPercentagesFollowTheOptionLetters)
{
    FamilyVariant v;
    TPartnerItem *alpha = v.Partner(psSupplier, 21, u"Альфа"_s);
    // Starts as the opposite of the expected answer, so the check fails if GetInfo leaves it
    // untouched.
    bool byPercent = true;
    v.Family->GetInfo(&byPercent, 192, 18000, 0);
    EXPECT_FALSE(byPercent);
    v.Family->Perform(VmSetPaymentPercent, 1, 18000);
    EXPECT_TRUE(v.Project->GetAddOptions().Contains(quint8('K')));
    v.Family->GetInfo(&byPercent, 192, 18000, 0);
    EXPECT_TRUE(byPercent);
    EXPECT_TRUE(alpha->GetIsByPercentCalc());
    // The switch works on the whole group 18000, the catch-all row included, and leaves the
    // customers in group 12000 as they were.
    EXPECT_TRUE(v.Row(18000, 12)->GetIsByPercentCalc());
    EXPECT_FALSE(v.Row(12000, 11)->GetIsByPercentCalc());
    v.Family->Perform(VmSetPaymentPercent, 0, 18000);
    EXPECT_FALSE(v.Project->GetAddOptions().Contains(quint8('K')));
    EXPECT_FALSE(alpha->GetIsByPercentCalc());

    // Linking the list to the directory is not offered: no answer, and the list stays.
    bool linked = true;
    v.Family->GetInfo(&linked, 657, 0, 0);
    EXPECT_FALSE(linked);
    // The catch-all partner and Alpha.
    EXPECT_EQ(v.Family->PartnersList()->Count(), 2);
}

TEST(PartnersFamily, TheDirectorysChangesReachTheRows)
{
    FamilyVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    v.Partner(psCustomer, 22, u"Бета"_s);
    TPartnersList *list = v.Family->PartnersList();
    // Alpha renamed and now a supplier as well; Beta deleted; Gamma new.
    TPartnerDef *a = list->FindByIdent(21);
    a->Name = u"Альфа-М"_s;
    a->Flags.Include(pfModified);
    a->Flags.Include(psSupplier);
    // Deletion is only a mark at this point. The refresh removes the partner's rows, its main row
    // and finally the record itself from the list.
    list->FindByIdent(22)->Flags.Include(pfDeleted);
    TPartnerDef gamma;
    InitPartnerDef(gamma);
    gamma.PartnerId = 23;
    gamma.Name = u"Гамма"_s;
    gamma.Flags.Include(psInvestor);
    list->AddCopy(gamma);

    v.Family->Perform(VmPartnersRefresh, 0, 0);
    EXPECT_EQ(alpha->GetName(), u"Альфа-М"_s);
    // The refresh clears the mark once the new name has reached the rows.
    EXPECT_FALSE(a->Flags.Contains(pfModified));
    ASSERT_NE(v.Family->FindByPartnerIdent(21, psSupplier), nullptr);
    EXPECT_EQ(v.Family->FindByPartnerIdent(22, psCustomer), nullptr);
    EXPECT_EQ(list->FindByIdent(22), nullptr);
    EXPECT_EQ(v.Family->FindItem(0, 22), nullptr);
    ASSERT_NE(v.Family->FindByPartnerIdent(23, psInvestor), nullptr);
    auto *gammaMain = dynamic_cast<TMainPartnerItem *>(v.Family->FindItem(0, 23));
    ASSERT_NE(gammaMain, nullptr);
    // Gamma has the investor status alone, so its main row has one child.
    EXPECT_EQ(gammaMain->GetCount(), 1);
    EXPECT_TRUE(v.Project->GetDirty());

    // Alpha no longer a customer: its customer row goes, and its main row lets it go.
    a->Flags.Exclude(psCustomer);
    v.Family->Perform(VmPartnersRefresh, 0, 0);
    EXPECT_EQ(v.Family->FindByPartnerIdent(21, psCustomer), nullptr);
    // Before this refresh the main row held a customer and a supplier row; the supplier row is
    // left.
    EXPECT_EQ(dynamic_cast<TKvorItem *>(v.Family->FindItem(0, 21))->GetCount(), 1);
}

TEST(PartnersFamily, ASavedVariantReopensWithItsPartners)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"partners.var"_s);
    {
        // This variant lives only in the inner block, so the file is written and the writer gone
        // before it is opened again.
        FamilyVariant v;
        TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
        alpha->SetData(Cur(25), 3, 34);
        v.Project->SaveToFile(file);
    }
    FamilyVariant v(file);
    // The catch-all partner and Alpha: reopening must not add a second catch-all record to the
    // stored one.
    ASSERT_EQ(v.Family->PartnersList()->Count(), 2);
    TPartnerItem *alpha = v.Row(12000, 21);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetName(), u"Альфа"_s);
    EXPECT_EQ(KindOf(alpha, 3, 34), Cur(25));
    auto *main = dynamic_cast<TMainPartnerItem *>(v.Family->FindItem(0, 21));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetCount(), 1);
    EXPECT_EQ(main->GetParent(), v.Family->TotalPartner());
}

TEST(PartnersFamily, AFileWithoutWhatTheFamilyNeedsDoesNotOpen)
{
    QTemporaryDir dir;
    const struct {
        const char *Name;
        // A plain function pointer is enough because the lambdas capture nothing and work on the
        // variant passed in.
        void (*Damage)(FamilyVariant &);
        const char16_t *Message;
    } cases[] = {
        {"no summary of customers", [](FamilyVariant &v) { delete v.Sum(12000, 1); }, u"нет итоговой строки"},
        {"a partner row without its record",
         [](FamilyVariant &v) {
             TPartnersList *list = v.Family->PartnersList();
             // The main row goes before the record it refers to. What remains is the customer row,
             // which still names partner 21.
             delete v.Family->FindItem(0, 21);
             list->Delete(list->IndexOf(list->FindByIdent(21)));
         },
         u"отсутствует в списке контрагентов"},
        {"a partner's main row twice",
         [](FamilyVariant &v) {
             TPartnerDef *def = v.Family->PartnersList()->FindByIdent(21);
             // Init ties the record to the second main row. The first is put back afterwards, so
             // the variant is saved with two main rows for partner 21 and a record that still
             // points to the original.
             auto *first = def->MainItem;
             (new TMainPartnerItem(v.Family))->Init(def);
             def->MainItem = first;
         },
         u"указан в варианте дважды"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromLatin1(c.Name) + u".var"_s);
        {
            FamilyVariant v;
            // The second and third cases look up partner 21, so it must exist before the damage is
            // done.
            v.Partner(psCustomer, 21, u"Альфа"_s);
            c.Damage(v);
            v.Project->SaveToFile(file);
        }
        try {
            // The file is read in the constructor, so the refusal arrives as an exception from
            // this line and no variant comes into being.
            FamilyVariant reopened(file);
            ADD_FAILURE() << "the damaged variant opened";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf16(c.Message))) << e.Message().toStdString();
        }
    }
}

TEST(PartnersFamily, ASectionOfVersions1To8IsReadOverItsStandardRows)
{
    // Those files stored the section without its standard rows: the section
    // made for them has the totals and the catch-all partner before its
    // stream is read, the catch-all partner gets its main row, and the
    // customers' terms come from the forecast lines.
    for (qint32 version : {1, 8, 9}) {
        // Versions 8 and 9 lie on either side of the change. A new variant is made on each pass
        // because its own family 80 is deleted to make room for the one read from the stream.
        FamilyVariant v;
        delete v.Family;
        HandMadeFile f;
        FamilyHead(f, 80);
        f.Int(0); // no partners in the list
        f.Int(0); // no rows
        TMemoryStream stream;
        FillStream(stream, f.Result());
        // Stays in force to the end of the pass, so Parse below runs under the same version as the
        // load.
        TStreamFormatVersionGuard guard(version);
        auto *family = new TPartnersFamily(v.Project);
        family->LoadFromStream(stream);
        // Up to version 8 the family already has rows after loading an empty section; from version
        // 9 it has none until Parse.
        const bool standard = version <= 8;
        EXPECT_EQ(family->GetCount() > 0, standard) << version;
        TPartnerDef *others = family->PartnersList()->FindByIdent(kCatchAllPartnerId);
        ASSERT_EQ(others != nullptr, standard) << version;
        if (others) {
            EXPECT_EQ(others->Name, u"Прочие контрагенты"_s);
            EXPECT_NE(others->MainItem, nullptr) << version;
        }
        // The terms of those files stood in the forecast lines of the statements.
        for (qint16 line : {1000, 1100, 1200, 1300, 1310, 1320, 2000, 3000, 3100, 3200, 4000, 4100, 4200, 4210, 4220,
                            4300, 5000, 5100, 5200, 6000, 7000, 7100, 7200, 7210, 7220, 7300, 8000, 8100, 8200, 9000})
            v.EcoVariant::Row(110, 6, line);
        v.Find(110, 6, 1100)->SetSValue(2, Cur(40));
        family->Parse();
        // Holds for version 9 too: Parse supplies the summary row and the catch-all partner that
        // the load did not.
        EXPECT_NE(family->SumCustomer(), nullptr) << version;
        EXPECT_NE(family->PartnersList()->FindByIdent(kCatchAllPartnerId), nullptr) << version;
        TKvorObject *customers = family->FindItem(12000, 11);
        ASSERT_NE(customers, nullptr) << version;
        EXPECT_EQ(KindOf(customers, 2, 65) == Cur(40), standard) << version;
    }
}

TEST(PartnersFamily, AStoredRowOfAnotherSectionIsARefusedChild)
{
    // A partner's debt or customer row belongs to the sections that use the partner.
    for (const char16_t *foreign : {u"TPartnerDebtItem", u"TCustomerItem", u"TPlanEcoItem", u"TTotalPartnerItem"}) {
        FamilyVariant v;
        delete v.Family;
        HandMadeFile f;
        FamilyHead(f, 80);
        f.Int(0); // no partners in the list
        BeginList(f, 1);
        // The list announces one row and holds its type name without any data. The row must
        // therefore be refused by its name, before its contents are read.
        f.Str(QString::fromUtf16(foreign));
        TMemoryStream stream;
        FillStream(stream, f.Result());
        auto *family = new TPartnersFamily(v.Project);
        try {
            family->LoadFromStream(stream);
            ADD_FAILURE() << "read";
        } catch (const EReadError &e) {
            // The same message for each of the four types, the total row included, although the
            // family has such a row of its own.
            EXPECT_EQ(e.Message(), u"Раздел 80 содержит строку недопустимого вида."_s);
        }
    }
}

TEST(PartnersFamily, FilesBeforeVersion20GetAMainRowForEveryPartner)
{
    for (int version : {19, 20}) {
        FamilyVariant v;
        v.Partner(psCustomer, 21, u"Альфа"_s);
        // Deleting the main row also clears MainItem in the partner's record, which the next line
        // makes sure of. The record and the customer row stay, as in a variant without main rows.
        delete v.Family->FindItem(0, 21);
        ASSERT_EQ(v.Family->PartnersList()->FindByIdent(21)->MainItem, nullptr);
        TBytes b;
        b.Int(0);                                  // a tail of no rows
        TMemoryStream stream(b.Bytes());
        {
            // The version applies to the tail alone. Reading it is the step that adds missing main
            // rows, for 19 but not for 20.
            TStreamFormatVersionGuard guard(version);
            v.Family->LoadTailFromStream(stream);
        }
        auto *main = dynamic_cast<TMainPartnerItem *>(v.Family->FindItem(0, 21));
        EXPECT_EQ(main != nullptr, version < 20) << version;
        if (main) {
            EXPECT_EQ(main->GetName(), u"Альфа"_s);
            EXPECT_EQ(v.Family->PartnersList()->FindByIdent(21)->MainItem, main);
        }
    }
}

TEST(PartnersFamily, PaymentsOfFilesUpToVersion10AreSplitIntoNetAndVat)
{
    for (int version : {10, 11}) {
        FamilyVariant v;
        // The split takes its rate from this row, so it must be there before Parse.
        auto *vat = v.EcoVariant::Row<TestVatRateRow>(23, 0, 1);
        vat->Rate = Currency::FromRaw(1800);      // 18 %
        TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
        alpha->RunInUpdate([&] { alpha->SetData(Cur(118), 2, 5); });
        {
            TStreamFormatVersionGuard guard(version);
            v.Family->Parse();
        }
        const bool split = version <= 10;
        // With a rate of 18 %, the 118 of version 10 is taken as a gross amount: 118 / 1.18 = 100
        // net and 18 VAT, which goes to kinds 13 and 29. From version 11 the stored 118 is already
        // final and stays whole.
        EXPECT_EQ(KindOf(alpha, 2, 5), Cur(split ? 100 : 118)) << version;
        EXPECT_EQ(KindOf(alpha, 2, 13), Cur(split ? 18 : 0)) << version;
        EXPECT_EQ(KindOf(alpha, 2, 29), Cur(split ? 18 : 0)) << version;
    }
}

TEST(PartnersFamily, AMainRowCopiedIntoAnotherVariantBringsItsPartner)
{
    FamilyVariant from;
    from.Partner(psCustomer, 21, u"Альфа"_s);
    auto *source = dynamic_cast<TMainPartnerItem *>(from.Family->FindItem(0, 21));
    ASSERT_NE(source, nullptr);
    for (bool known : {false, true}) {
        FamilyVariant into;
        // In the second pass the target variant already knows partner 21, as a supplier, so
        // copying must use that record and not add another.
        if (known)
            into.Partner(psSupplier, 21, u"Альфа"_s);
        const int records = into.Family->PartnersList()->Count();
        TPartnerDef *own = into.Family->PartnersList()->FindByIdent(21);
        // Remembered because the clone may tie the record to the copy.
        TKvorItem *ownMain = own ? own->MainItem : nullptr;
        auto *copy = new TMainPartnerItem(into.Family);
        source->CloneItemTo(copy);
        EXPECT_EQ(into.Family->PartnersList()->Count(), records + (known ? 0 : 1)) << known;
        ASSERT_NE(copy->PartnerDef(), nullptr);
        // The copy must refer to the record of its own variant, not to that of the source, which
        // belongs to the other list.
        EXPECT_EQ(copy->PartnerDef(), into.Family->PartnersList()->FindByIdent(21));
        EXPECT_EQ(copy->GetName(), u"Альфа"_s);
        EXPECT_EQ(copy->GetIdentNo(), 21);
        if (known) {
            delete copy;                           // the variant keeps its own main row
            // The record must point at the main row that remains, whatever the clone and its
            // deletion left there.
            own->MainItem = ownMain;
        }
    }
}

// Not a check: writes a plan variant whose partners family holds partners of
// every status, main rows and payment terms, as a seed of the variant reader's
// fuzzer (set DRAVENT_SEED_DIR and run with --gtest_also_run_disabled_tests).
// The first byte of a seed picks the reader.
TEST(PartnersFamily, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Without the variable there is nowhere to write, so the run stops before building anything.
    ASSERT_FALSE(dir.isEmpty());
    FamilyVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    // Alpha is given two statuses, so that the seed has a main row with more than one child.
    v.Partner(psSupplier, 21, u"Альфа"_s);
    v.Partner(psInvestor, 22, u"Бета"_s);
    v.Partner(psDebts, 23, u"Гамма"_s);
    alpha->SetData(Cur(30), 2, 35);
    alpha->SetData(Cur(10), 3, 38);
    // Switches the customers to repayments by percentages, so that the saved options hold this
    // setting as well.
    v.Family->Perform(VmSetPaymentPercent, 1, 12000);
    v.Evaluate();
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    QFile file(dir + u"/partners_plan.bin"_s);
    // The directory must exist already: opening the file does not create it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
