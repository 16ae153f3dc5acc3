// A variant of every shipped template, opened as the program opens one, is
// what a whole recalculation makes of it: the recalculation changes no
// stored figure, neither of the new variant nor of the same saved and opened.
#include "ShippedTemplateFixtures.h"

#include "common/VariantFingerprints.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class RecalcOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    static QStringList RecalcChanges(TProject *V)
    {
        const VariantFingerprint before = FingerprintOf(V);
        V->RecalcProject(-1, 0, V->GetRange());
        return Differences(before, FingerprintOf(V));
    }
};

} // namespace

TEST_P(RecalcOfEveryTemplate, ChangesNoFigureOfTheNewOrTheOpenedVariant)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    std::unique_ptr<TProject> opened = SavedAndReopened(Manager, v);
    EXPECT_EQ(RecalcChanges(opened.get()), QStringList()) << "opened";
    // A second recalculation leaves the first one's figures.
    EXPECT_EQ(RecalcChanges(opened.get()), QStringList()) << "recalculated";
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, RecalcOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);

// ---- the same with figures typed ----

namespace {

// A figure typed into every plan period of a row: the row of the key, or its
// first row without children when the key names a group.
struct TypedFigure {
    qint16 Family, Group, Ident;
    int Kind;
    double Value;
};

struct FilledTemplate {
    TemplateKind Kind;
    std::vector<TypedFigure> Figures;
};

std::string FilledTemplateName(const ::testing::TestParamInfo<FilledTemplate> &Info)
{
    return TemplateTestName(::testing::TestParamInfo<TemplateKind>(Info.param.Kind, Info.index));
}

// A few rows of each section a plan of the kind fills, in the kinds its
// windows write: what it makes or buys and sells to its customers at a
// price, a headcount and its wage, the rates of the income tax and of the
// contributions.
const FilledTemplate kFilledTemplates[] = {
    {kTemplateKinds[11],
     {{20, 1, 0, 3, 100}, {20, 1, 0, 41, 90}, {20, 1, 0, 42, 25000}, {21, 6, 2, 1, 10}, {21, 6, 2, 2, 30000},
      {23, 0, 15, 2, 13000}, {23, 6, 105, 2, 22000}, {23, 6, 102, 2, 2900}, {23, 6, 103, 2, 5100}}},
    {kTemplateKinds[12],
     {{35, 1, 0, 45, 40}, {35, 1, 0, 41, 30}, {35, 1, 0, 42, 2000}, {36, 6, 2, 1, 4}, {36, 6, 2, 2, 20000},
      {23, 0, 15, 2, 13000}, {23, 6, 105, 2, 22000}, {23, 6, 102, 2, 2900}, {23, 6, 103, 2, 5100}}},
};

class RecalcOfAFilledTemplate : public ShippedTemplates, public ::testing::WithParamInterface<FilledTemplate>
{
};

} // namespace

TEST_P(RecalcOfAFilledTemplate, ChangesNoFigureOfTheVariantReopened)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam().Kind));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    // Each figure typed as a window stores it: the row takes it, then the
    // variant is evaluated from the row's section on.
    for (const TypedFigure &f : GetParam().Figures) {
        auto *row = dynamic_cast<TKvorItem *>(v->SearchObject(f.Family, f.Group, f.Ident));
        ASSERT_NE(row, nullptr) << f.Family << ";" << f.Group << "," << f.Ident;
        while (row->GetCount() > 0)
            row = dynamic_cast<TKvorItem *>(row->GetItems(0));
        ASSERT_NE(row, nullptr);
        for (int t = 1; t <= v->GetRange(); ++t) {
            row->SetData(Currency::FromDouble(f.Value), t, f.Kind);
            v->RecalcProject(f.Family, t, v->GetRange());
        }
        Currency stored;
        row->GetData(stored, 1, f.Kind);
        EXPECT_EQ(stored.ToDouble(), f.Value) << f.Family << ";" << f.Group << "," << f.Ident << " kind " << f.Kind
                                              << " row " << row->GetName().toStdString() << " " << row->ClassName()
                                              << " " << row->GetGroupNo() << "," << row->GetIdentNo();
    }
    std::unique_ptr<TProject> opened = SavedAndReopened(Manager, v);
    // The figures the plan computes from them are there: revenue and contributions.
    for (auto [family, group, ident] : {std::tuple<qint16, qint16, qint16>{23, 0, 15}, {23, 6, 9}}) {
        Currency amount;
        opened->SearchObject(family, group, ident)->GetData(amount, 1, 0);
        EXPECT_GT(amount.ToDouble(), 0.0) << family << ";" << group << "," << ident;
    }
    const VariantFingerprint before = FingerprintOf(opened.get());
    opened->RecalcProject(-1, 0, opened->GetRange());
    const QStringList changed = Differences(before, FingerprintOf(opened.get()));
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, RecalcOfAFilledTemplate, ::testing::ValuesIn(kFilledTemplates),
                         FilledTemplateName);
