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
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    std::unique_ptr<TProject> opened(ReopenEvaluated(Manager, path));
    EXPECT_EQ(RecalcChanges(opened.get()), QStringList()) << "opened";
    // A second recalculation leaves the first one's figures.
    EXPECT_EQ(RecalcChanges(opened.get()), QStringList()) << "recalculated";
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, RecalcOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
