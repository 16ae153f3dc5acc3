// The statement windows over the catalogue the program ships: every form
// date lays out its lines.
#include "common/ProjectFixtures.h"
#include "common/ScriptedMessageService.h"
#include "shell/ProjectCommands.h"
#include "shell/ReferenceFolders.h"
#include "statements/StatementClasses.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/ReportForms.h"
#include "statements/ui/StatementViews.h"
#include "views/ViewTestSupport.h"

#include <QTabBar>

using namespace Qt::StringLiterals;

namespace {

class ShippedStatementWindows : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterStatementViews();
        ViewFixture::SetUp();
        RegisterStatementClasses();
        RegisterProjectManagerClasses();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
    }
    void TearDown() override
    {
        m_views.reset();
        Flush();
        SetTemplatesFolder(QString());
        ViewFixture::TearDown();
    }
    // A fact variant of years whose first period is dated From, with the two statements.
    void Open(TDateTime From)
    {
        m_views.reset();
        Flush();
        auto *project = new TProject(&Manager);
        TProjectCreateStruct record = MakeCreateRecord({.IsFact = true, .TimeType = ttYEAR, .From = From, .To = From + 800});
        project->CreateParam(&record);
        project->Init(nullptr);
        for (const char *name : {"TFinBalanceInputFamily", "TFinReportInputFamily"})
            project->CreateNewKvorObject(QString::fromLatin1(name));
        project->SortFamilies();
        project->ParseFamilies();
        m_views.reset(CreateViewManager(project));
    }
    template <class Form>
    Form *OpenView(quint16 Kind)
    {
        return dynamic_cast<Form *>(FormFromParam(m_views->Perform(VmOpenView, Kind, 0)));
    }
    static QStringList Captions(TFinInputForm *Form)
    {
        QStringList captions;
        for (int c = Form->grItems->FixedCols(); c < Form->grItems->ColCount(); ++c) {
            QString s;
            Form->GetColCaption(c, s);
            captions << s;
        }
        return captions;
    }

    TProjectManager Manager;
    std::unique_ptr<TViewManager> m_views;
};

TEST_F(ShippedStatementWindows, EveryFormDateLaysOutItsStatements)
{
    for (const TDateTime from : {EncodeDate(1999, 1, 1), EncodeDate(2001, 1, 1), EncodeDate(2005, 1, 1),
                                 EncodeDate(2008, 1, 1), EncodeDate(2012, 1, 1), EncodeDate(2015, 1, 1)}) {
        const QString when = KvorDateToStr(from);
        Open(from);
        auto *balance = OpenView<TBalanceForm>(VkBalance);
        ASSERT_NE(balance, nullptr) << qPrintable(when);
        EXPECT_GT(balance->ReflexCount(), 10) << qPrintable(when);
        auto *report = OpenView<TReportForm>(VkReport);
        ASSERT_NE(report, nullptr) << qPrintable(when);
        EXPECT_GT(report->ReflexCount(), 5) << qPrintable(when);
        // The 2011 forms name the columns by the period; the older forms by
        // column-name lines of the catalogue.
        if (from >= EncodeDate(2011, 2, 1)) {
            EXPECT_EQ(Captions(report).size(), 2) << qPrintable(when);
            EXPECT_EQ(Captions(balance).size(), 3) << qPrintable(when);
        }
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
