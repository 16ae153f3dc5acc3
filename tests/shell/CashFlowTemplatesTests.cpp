// The reported cash-flow statement of variants made from the shipped
// templates over the shipped global line list: which kinds hold it, its
// lines of both forms, an evaluation and a save and reopen.
#include "ShippedTemplateFixtures.h"

#include "core/StreamFormat.h"
#include "reported/FactFlowFamilies.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs once for each entry of kTemplateKinds, over periods that span the change of form. Groups 16
// and 35 hold the lines of the two forms, while the figures are typed into rows of group 0. A
// deliberate mismatch in one period must put a problem on the family's error list, and the
// figures, the data type and that problem must all be there again after a save and reopen.
class CashFlowOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

bool HoldsCashFlow(const TemplateKind &K)
{
    return K.IsFact && K.Kind != etSIMPLE;
}

} // namespace

TEST_P(CashFlowOfEveryTemplate, HoldsTheLinesOfBothFormsEvaluatesAndReopensWithThem)
{
    const TemplateKind &k = GetParam();
    TProjectCreateStruct record = NewVariantRecord(k);
    // The quarters of 2010 and 2011: the form of 2000, then that of 2011.
    record.PrjFromTime = EncodeDate(2010, 4, 1);
    record.PrjToTime = EncodeDate(2012, 1, 1);
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TFactInputFlowFamily *>(v->GetFamilies(kFactFlowFamilyNo));
    if (!HoldsCashFlow(k)) {
        EXPECT_EQ(family, nullptr);
        return;
    }
    ASSERT_NE(family, nullptr);
    ASSERT_NE(family->RootSt(), nullptr);
    // The qualified call uses the lookup of TFamily itself, whatever the derived family declares
    // under that name. A missing row and a row of another type both give null.
    auto line = [](TFamily *F, qint16 Group, qint16 Ident) {
        return dynamic_cast<TCustomFactFlowItem *>(F->TFamily::FindItemWord(Group, Ident));
    };
    for (auto [group, ident, code] : {std::tuple{16, 100, 10}, std::tuple{16, 4200, 440}, std::tuple{16, 4300, 450},
                                      std::tuple{35, 1200, 4110}, std::tuple{35, 4200, 4400}, std::tuple{35, 4300, 4500}})
        ASSERT_NE(line(family, qint16(group), qint16(ident)), nullptr) << group << "_" << ident;
    EXPECT_EQ(line(family, 35, 1200)->Code(), 4110);
    EXPECT_EQ(line(family, 16, 200)->DataMaster(), line(family, 35, 200)->DataMaster());
    int proposal = 0;
    line(family, 35, 1200)->GetInfo(&proposal, 185, 0, 0);
    // 4111, 4112, 4113, 4115 and 4119 are lines of the form: 4114 is free.
    EXPECT_EQ(proposal, 4114);

    // The second quarter of 2011: closing 1 thousand roubles short of the computed one.
    const int p = v->IndexOfDate(EncodeDate(2011, 7, 1));
    ASSERT_GT(p, 0);
    // Looks in group 0, where values are typed, unlike the helper above that finds the lines of a
    // form.
    auto row = [&](TFamily *F, qint16 Ident) { return dynamic_cast<TDataFactFlowItem *>(F->TFamily::FindItemWord(0, Ident)); };
    const QString perPeriod = u"P"_s;
    // Sets the data type to per-period figures; after reopening it is read back as fdtPERIOD.
    family->SetInfo(&perPeriod, 401, 0, 0);
    row(family, 100)->SetOneValue(p, 0, Currency::FromInt(50'000));
    row(family, 200)->SetOneValue(p, 0, Currency::FromInt(20'000));
    row(family, 4200)->SetOneValue(p, 0, Currency::FromInt(20'000));
    // The opening 50 000 and the 20 000 of the period make 70 000, so a closing figure of 69 000
    // is 1 000 short. Rows 200 and 4200 agree with each other.
    row(family, 4300)->SetOneValue(p, 0, Currency::FromInt(69'000));
    v->SetInUse(true);
    family->SetModified(true);
    family->Evaluate(1, v->GetRange());
    v->SetInUse(false);
    // Counts only problems numbered 11725 in this period, so others on the list do not affect the
    // check.
    EXPECT_EQ(ProblemsAt(family->ErrorList(), p, 11725).size(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    auto *reopened = ReopenSavedVariant(Manager, path);
    auto *again = dynamic_cast<TFactInputFlowFamily *>(reopened->GetFamilies(kFactFlowFamilyNo));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFlowDataType(), fdtPERIOD);
    EXPECT_EQ(row(again, 200)->GetOneValue(p, 0), Currency::FromInt(20'000));
    EXPECT_NE(line(again, 16, 4200), nullptr);
    EXPECT_NE(line(again, 35, 4200), nullptr);
    EXPECT_EQ(ProblemsAt(again->ErrorList(), p, 11725).size(), 1u);
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, CashFlowOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
