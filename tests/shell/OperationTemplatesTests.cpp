// Other operations, other cash flows and opening debts of plans made from
// the shipped templates: every plan holds the three sections with their
// standard rows, evaluates them, is saved and reopens with a typed value;
// a file whose section lost a row it needs does not open.
#include "ShippedTemplateFixtures.h"

#include "assets/OperationFamilies.h"
#include "core/Exceptions.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs each test once per entry of kTemplateKinds, fact templates included, so a test that
// concerns plans has to leave early for the others.
class OperationsOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    // Serves both the fresh and the reopened variant. The checks don't stop at the first miss, so
    // one run lists every absent row as family;group,ident.
    static void ExpectSections(TProject *V)
    {
        for (const auto &[family, group, ident] :
             {std::tuple<qint16, qint16, qint16>{22, 48, 0}, {22, 16, 0}, {22, 32, 0}, {22, 16, 26}, {22, 32, 27},
              {22, 32, 20}, {22, 16, 32}, {22, 32, 34}, {31, 16, 0}, {31, 32, 0}, {32, 48, 0}, {32, 48, 10},
              {32, 24, 100}, {32, 24, 200}, {32, 24, 310}, {32, 48, 91}})
            EXPECT_NE(V->SearchObject(family, group, ident), nullptr) << family << ";" << group << "," << ident;
    }
};

// Gives null when the row is absent or of another class. The callers use the result unchecked, so
// ask only for rows that the templates hold.
TKvorItem *VariantRow(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

} // namespace

TEST_P(OperationsOfEveryTemplate, PlansHoldTheSectionsThroughSaveAndReopen)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *ops = dynamic_cast<TOperationFamily *>(v->GetFamilies(kOperationFamilyNo));
    // A plan must have the family and a fact variant must not; for the latter this check is the
    // whole test.
    ASSERT_EQ(ops != nullptr, !k.IsFact);
    if (!ops)
        return;
    ExpectSections(v);
    EXPECT_NE(dynamic_cast<TOtherOperationFamily *>(v->GetFamilies(kOtherOperationFamilyNo)), nullptr);
    EXPECT_NE(dynamic_cast<TCrdReturnFamily *>(v->GetFamilies(kCrdReturnFamilyNo)), nullptr);

    // One value goes into each of the three families. The 25 entered here is an outflow for the
    // section: with nothing else filled in, the total in row 22;48,0 becomes 0 - 25 = -25.
    VariantRow(v, 22, 32, 19)->SetSValue(1, Currency::FromInt(25));
    VariantRow(v, 31, 16, 3)->SetSValue(1, Currency::FromInt(7));
    VariantRow(v, 32, 48, 2)->SetSValue(1, Currency::FromInt(4));
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    EXPECT_EQ(VariantRow(v, 22, 48, 0)->GetSValue(1), Currency::FromInt(-25));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    ExpectSections(reopened);
    // Nothing is evaluated again in this test after the reopening, and both the typed 25 and the
    // calculated -25 must be there.
    EXPECT_EQ(VariantRow(reopened, 22, 32, 19)->GetSValue(1), Currency::FromInt(25));
    EXPECT_EQ(VariantRow(reopened, 22, 48, 0)->GetSValue(1), Currency::FromInt(-25));
    EXPECT_EQ(VariantRow(reopened, 31, 16, 3)->GetSValue(1), Currency::FromInt(7));
    EXPECT_EQ(VariantRow(reopened, 32, 48, 2)->GetSValue(1), Currency::FromInt(4));
    delete reopened;
}

TEST_P(OperationsOfEveryTemplate, AFileWhoseSectionLostARowItNeedsDoesNotOpen)
{
    const TemplateKind &k = GetParam();
    if (k.IsFact)
        return;
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr);
    // The row goes from the plan in memory, so the file is written without it. Saving is expected
    // to succeed; the refusal comes on opening.
    delete VariantRow(v, 22, 32, 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    try {
        delete ReopenSavedVariant(Manager, path);
        ADD_FAILURE() << "the variant opened";
    } catch (const Exception &e) {
        // The message has to name the family's class, otherwise a failure to open for some
        // unrelated reason would pass as the expected one.
        EXPECT_TRUE(e.Message().contains(u"TOperationFamily"_s)) << qPrintable(e.Message());
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, OperationsOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
