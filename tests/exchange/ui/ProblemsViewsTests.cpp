// The problems window on a small fact variant with chosen errors and
// warnings: the user narrows the period with the keys and the whole-period
// button, the range is kept in Projects.ini, and the window exports itself
// to a recording document.
#include "common/LayoutFaults.h"
#include "common/ProblemFixtures.h"
#include "common/ProjectFixtures.h"
#include "common/RecordingDocuments.h"
#include "common/SyntheticExports.h"
#include "core/CurrencyGuides.h"
#include "core/IniFiles.h"
#include "core/PeriodCaptions.h"
#include "exchange/ui/ExchangeSubsystem.h"
#include "exchange/ui/ProblemsViews.h"
#include "shell/ProjectOptions.h"
#include "views/IDComboBoxes.h"
#include "views/ViewTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Opens the problems window over a variant with one error and one warning and checks what it shows
// as its two period boxes change. SetUp builds the variant, then the view manager, then the window
// through VmOpenView, and the tests share that window through m_form. A choice in a box goes both
// to the text of the memo and to the stored range that Projects() reads. The window is later
// driven by messages too: update, changed checks and export.
class ProblemsWindowTest : public ViewFixture
{
protected:
    // The views are registered before anything asks the manager for one, and both problems are
    // added before the window opens, so its first text already holds them. The false flag makes
    // the error and the true flag the warning.
    void SetUp() override
    {
        RegisterExchangeViews();
        ViewFixture::SetUp();
        m_variant = std::make_unique<TestVariant>();
        AddProblem(m_variant->Input(), false, u"Нет выручки"_s, 1);
        AddProblem(m_variant->Input(), true, u"Запасы не сходятся"_s, 6);
        m_manager.reset(CreateViewManager(m_variant->Project));
        m_form = dynamic_cast<TfmProblems *>(FormFromParam(m_manager->Perform(VmOpenView, 401, 0)));
        ASSERT_NE(m_form, nullptr);
    }
    // The manager goes first, with the windows it opened. The project pointer is then cleared, so
    // that the variant's own destruction does not touch the project again. Flush runs on both
    // sides to work off what is still pending.
    void TearDown() override
    {
        Flush();
        m_manager.reset();
        m_variant->Project = nullptr;
        m_variant.reset();
        Flush();
        ViewFixture::TearDown();
    }
    QString Text() const { return m_form->mmText->toPlainText(); }
    TIniFile &Projects() { return *GetConfigIniFile(kProjectsIni); }
    // The box needs the focus before the keys, as they are sent to it one by one and each press
    // may move the other box as well.
    void Press(QWidget *Combo, Qt::Key Key, int Times = 1)
    {
        Combo->setFocus();
        for (int i = 0; i < Times; ++i)
            QTest::keyClick(Combo, Key);
    }

    TestFamilySets m_sets;
    std::unique_ptr<TestVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    TfmProblems *m_form = nullptr;
};

TEST_F(ProblemsWindowTest, PickingAStartPeriodWithTheKeysNarrowsTheListAndKeepsTheRange)
{
    EXPECT_EQ(m_form->windowTitle().contains(u"Проблемы"_s), true);
    EXPECT_TRUE(Text().contains(u"1. Нет выручки"_s));
    EXPECT_TRUE(Text().contains(u"1. Запасы не сходятся"_s));

    // The error lies in the first period of the list, the warning in the sixth.
    Press(m_form->cbStartLookUp, Qt::Key_Down, 2);
    // The range is now the indexes 2 to 11. The error at index 0 falls out, the warning at index 5
    // stays and keeps the number 1, since errors and warnings are numbered apart.
    EXPECT_EQ(m_form->cbStartLookUp->currentIndex(), 2);
    EXPECT_FALSE(Text().contains(u"Нет выручки"_s));
    EXPECT_TRUE(Text().contains(u"1. Запасы не сходятся"_s));
    const QString section = ProjectSettingsSection(12);
    // The range is stored as the IDs of the chosen periods and not as list indexes.
    EXPECT_EQ(Projects().ReadFloat(section, u"ProblemsFrom"_s, 0), m_form->cbStartLookUp->GetID(2));
    EXPECT_EQ(Projects().ReadFloat(section, u"ProblemsTo"_s, 0), m_form->cbStopLookUp->GetID(11));

    // A stop before the start moves the start to it.
    Press(m_form->cbStopLookUp, Qt::Key_Home);
    EXPECT_EQ(m_form->cbStartLookUp->currentIndex(), 0);
    EXPECT_EQ(m_form->cbStopLookUp->currentIndex(), 0);
    EXPECT_EQ(Text(), u"      ОШИБКИ:\n\n     1. Нет выручки"_s);

    // The opposite case: the start jumps to 11 past a stop at 0 and takes the stop along. The
    // range is then the last period alone, which holds neither problem.
    Press(m_form->cbStartLookUp, Qt::Key_End);
    EXPECT_EQ(m_form->cbStopLookUp->currentIndex(), 11);
    EXPECT_EQ(Text(), u"За выбранный период ошибки и недочеты отсутствуют"_s);

    QTest::mouseClick(m_form->SpeedButton, Qt::LeftButton);
    EXPECT_EQ(m_form->cbStartLookUp->currentIndex(), 0);
    // The whole period is kept as the absence of both keys, not as a range from the first period
    // to the last.
    EXPECT_FALSE(Projects().ValueExists(section, u"ProblemsFrom"_s));
    EXPECT_FALSE(Projects().ValueExists(section, u"ProblemsTo"_s));

    // A window opened again restores a stored range.
    Press(m_form->cbStartLookUp, Qt::Key_Down, 3);
    m_form->Perform(VmUpdateView, 0, 0);
    EXPECT_EQ(m_form->cbStartLookUp->currentIndex(), 3);
}

TEST_F(ProblemsWindowTest, ThePeriodBoxesShowEveryPeriodWhole)
{
    // Quarters: the names of the periods are the longest the boxes show.
    TestVariant quarters({.TimeType = ttQUARTER, .From = EncodeDate(2026, 4, 1), .To = EncodeDate(2027, 1, 1)});
    std::unique_ptr<TViewManager> manager(CreateViewManager(quarters.Project));
    auto *form = dynamic_cast<TfmProblems *>(FormFromParam(manager->Perform(VmOpenView, 401, 0)));
    ASSERT_NE(form, nullptr);
    for (TIDComboBox *box : {form->cbStartLookUp, form->cbStopLookUp}) {
        Press(box, Qt::Key_Home);
        // The key press is part of the loop step, so every entry is checked while it is the
        // current one. The last press finds no further entry and leaves the box on the final
        // period, which is checked after the loop.
        for (int i = 0; i < box->count(); ++i, Press(box, Qt::Key_Down)) {
            const QStringList faults = LayoutFaults(box);
            EXPECT_TRUE(faults.isEmpty()) << box->currentText().toStdString() << ": " << faults.join(u'\n').toStdString();
        }
        EXPECT_TRUE(box->currentText().contains(u"4-й кв. 2026"_s)) << box->currentText().toStdString();
    }
    // The row of the boxes still shows its labels whole and apart.
    QWidget *client = form->widget() ? form->widget() : form;
    EXPECT_TRUE(LayoutFaults(client).isEmpty()) << LayoutFaults(client).join(u'\n').toStdString();
    // The same order as in TearDown, needed here because this variant and manager are local to the
    // test.
    manager.reset();
    quarters.Project = nullptr;
    Flush();
}

TEST_F(ProblemsWindowTest, TheFormsOfAFactVariantFollowTheSwitchedOffChecks)
{
    EXPECT_TRUE(m_form->F1->isVisibleTo(m_form));
    EXPECT_FALSE(m_form->PropertyLabel->isVisibleTo(m_form));
    // The hidden families are shared by the whole program, so they are saved and put back. The
    // checks between are EXPECT and not ASSERT, which lets a failing one still reach the line that
    // restores them.
    const TFamilyNumbers saved = ProblemsHiddenFamilies;
    ProblemsHiddenFamilies.Include(105);
    // The window learns of the change through this message; family 105 switched off disables F2
    // and leaves F1 as it was.
    m_form->Perform(VmProblemsChanged, 0, 0);
    EXPECT_FALSE(m_form->F2->isEnabled());
    EXPECT_TRUE(m_form->F1->isEnabled());
    ProblemsHiddenFamilies = saved;
}

TEST_F(ProblemsWindowTest, ExportsItselfToTheDocumentItIsGiven)
{
    HeaderSettingsGuard settings(0, 0);
    // Two steps up from index 11 put the stop at index 9. The title must name the periods 0 and 9,
    // and the problems at 0 and 5 both remain in the export.
    Press(m_form->cbStopLookUp, Qt::Key_Up, 2);
    RecExporter exporter;
    // The message carries the exporter as an integer, so the pointer is first turned into the
    // IRTFExport base that the number stands for.
    EXPECT_EQ(m_form->Perform(VmExportToWord, 1, reinterpret_cast<intptr_t>(static_cast<IRTFExport *>(&exporter))), 0);
    EXPECT_TRUE(m_form->RestartExport());
    ASSERT_EQ(exporter.Docs.size(), 1u);
    const QStringList outline = exporter.Doc(0)->Outline();
    const QString title = u"Ошибки за период с %1 по %2"_s.arg(
        GetPeriodCaption(ttMONTH, false, m_form->cbStartLookUp->GetID(0)),
        GetPeriodCaption(ttMONTH, false, m_form->cbStopLookUp->GetID(9)));
    EXPECT_TRUE(outline.contains(title)) << outline.join(u'|').toStdString();
    EXPECT_TRUE(outline.contains(u"1. Нет выручки"_s));
    EXPECT_TRUE(outline.contains(u"1. Запасы не сходятся"_s));
}

}  // namespace
