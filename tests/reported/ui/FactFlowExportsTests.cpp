// The cash-flow window written to a workbook: the statutory form of the
// layout in force when the export offers one, else the grid itself.
#include "FlowWindowFixtures.h"

#include "common/WindowXlsxExports.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The period decides which statutory exporter is asked for: period 1 falls on 01.04.2010 and
// period 5, four quarters later, on 01.04.2011, where the 2011 form takes over. In dynamics both
// calls log the grid's own exporter.
TEST_F(FlowWindowTest, OnePeriodAsksForTheStatutoryFormOfItsLayoutAndDynamicsForTheGrid)
{
    struct Case {
        bool Dynamics;
        int Period;
        QString Created;
    };
    const Case cases[] = {
        {false, 1, u"statement.create TIOFactMoneyFlowExportManager 01.04.2010"_s},
        {false, 5, u"statement.create TIOFactMoneyFlowExportManager2011 01.04.2011"_s},
        {true, 5, u"manager.create"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Period);
        m_world->Manager->SetFinByDynamic(c.Dynamics);
        OpenVariant({.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 7, 1)});
        TIOFactMoneyFlowForm *form = OpenFlow();
        ASSERT_NE(form, nullptr);
        // Period 1 needs no step; period 5 is reached through the navigator, as a user would.
        while (form->CurrentPeriod() < c.Period)
            NextPeriod(form);
        RecordingExportServices exports;
        auto manager = form->CreateExportManager(m_variant->Project);
        ASSERT_NE(manager, nullptr);
        // front() must not be called on an empty list, so the log is checked first; value(0)
        // further down gives an empty string instead and needs no such check.
        ASSERT_FALSE(exports.Log.isEmpty());
        EXPECT_EQ(exports.Log.front(), c.Created) << qPrintable(exports.Log.front());
        // While the export offers no statutory form, the grid is written.
        exports.Services.CreateStatementExportManager = nullptr;
        exports.Log.clear();
        manager = form->CreateExportManager(m_variant->Project);
        EXPECT_EQ(exports.Log.value(0), u"manager.create"_s);
    }
    m_world->Manager->SetFinByDynamic(false);
}

// A user report writes the statement once per period, or once per run of a
// layout when the variant shows its statements in dynamics.
TEST_F(FlowWindowTest, AUserReportWritesEveryPeriodOrEveryRunOfALayout)
{
    struct Case {
        bool Dynamics;
        QStringList Created;
    };
    // Six quarterly dates run from 01.04.2010 to 01.07.2011, both ends included. Periods 1 to 4
    // share one layout and 5 to 6 the next, so dynamics leaves two runs and two exporters.
    const Case cases[] = {
        {false,
         {u"statement.create TIOFactMoneyFlowExportManager 01.04.2010"_s,
          u"statement.create TIOFactMoneyFlowExportManager 01.07.2010"_s,
          u"statement.create TIOFactMoneyFlowExportManager 01.10.2010"_s,
          u"statement.create TIOFactMoneyFlowExportManager 01.01.2011"_s,
          u"statement.create TIOFactMoneyFlowExportManager2011 01.04.2011"_s,
          u"statement.create TIOFactMoneyFlowExportManager2011 01.07.2011"_s}},
        {true, {u"manager.create"_s, u"manager.create"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Dynamics);
        m_world->Manager->SetFinByDynamic(c.Dynamics);
        OpenVariant({.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 7, 1)});
        m_manager->SetUserReportMode(true);
        TIOFactMoneyFlowForm *form = OpenFlow();
        ASSERT_NE(form, nullptr);
        RecordingExportServices exports;
        EXPECT_TRUE(form->ExportToWord(&exports.Document));
        QStringList created;
        // The log also holds other entries, such as manager.word. Both kinds of .create entry are
        // kept, so a grid written where a statutory form is due would show in the comparison.
        for (const QString &entry : exports.Log)
            if (entry.contains(u".create"_s))
                created << entry;
        EXPECT_EQ(created, c.Created) << qPrintable(exports.Log.join(u'|'));
        EXPECT_EQ(exports.Log.count(u"manager.word"_s), c.Created.size());
        m_manager->SetUserReportMode(false);
    }
    m_world->Manager->SetFinByDynamic(false);
}

TEST_F(FlowWindowTest, TheWindowIsWrittenToAnXlsxFileWithItsNameAndCodeColumns)
{
    OpenVariant({.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"flow.xlsx"_s);
    ASSERT_EQ(ExportWindowToXlsxFile(*m_manager, form, target), QStringList{target});
    QProcess unzip;
    // An .xlsx file is a zip archive, and -p sends the named member to standard output. Text cells
    // keep their strings in xl/sharedStrings.xml while plain numbers stay in the sheet, so finding
    // 4121 here means the code was written as text.
    unzip.start(u"unzip"_s, {u"-p"_s, target, u"xl/sharedStrings.xml"_s});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const QString &text : {u"Наименование"_s, u"Код"_s, u"поставщикам"_s, u"4121"_s})
        EXPECT_TRUE(strings.contains(text)) << qPrintable(text);
}

} // namespace
