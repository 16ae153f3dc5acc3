/*
 * Fills a table of service callbacks with lambdas that write to one shared Log, so the order of
 * entries shows the order in which the code under test asked for things. Constructing the services
 * object installs the table; the managers it creates report back through a reference to it, adding
 * to the same Log, counting themselves in ManagersAlive and leaving their last record there.
 * Managers and wait dialogs hold plain references, so they must be gone before the services
 * object, which puts the earlier services back when it is destroyed.
 */
#pragma once
// Recording stand-ins for the export subsystem: a manager, a document, a
// document table, a spreadsheet exporter and the wait dialog, with services
// that hand them out and log every call. Install them for a test:
//
//   RecordingExportServices exports;        // installs itself, restores on exit
//   exports.DocumentToReturn = &exports.Document;
//   manager->ExportCurrentViewToMSWord();
//   EXPECT_EQ(exports.Log, (QStringList{"dialog", "manager.create", ...}));

#include "common/NullRTFObjects.h"
#include "core/ExportSettings.h"
#include "core/TextHelpers.h"
#include "views/ViewExports.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class RecordingExportServices;

// Counts its references and never frees itself: a test owns it.
class RecordingTable final : public NullRTFTable
{
public:
    // Starts at 1 for the test's own reference, so balanced AddRef and Release calls end at 1
    // again; a lower value tells of one Release too many.
    int Refs = 1;
    std::vector<std::pair<int, int>> Widths;
    void AddRef() override { ++Refs; }
    void Release() override { --Refs; }
    void SetFixedColWidth(qint32 Col, qint32 Width) override { Widths.emplace_back(Col, Width); }
};

class RecordingDocument final : public NullRTFExport
{
public:
    int Refs = 1;
    void AddRef() override { ++Refs; }
    void Release() override { --Refs; }
};

class RecordingExporter final : public TCustomExcelExporter
{
};

class RecordingExportManager final : public TExportManager
{
public:
    explicit RecordingExportManager(RecordingExportServices &Owner) : m_owner(Owner) {}
    ~RecordingExportManager() override;
    void CreateParam(const TExportInfoStruct &Info) override;
    void Init(const TExportInfoStruct *) override;
    void ExportToWord() override;
    void ExportToExcel() override;
    // The handler stays in the manager until CreateParam copies it to the owner, so one set after
    // CreateParam does not show up in LastBeforeFillTable.
    void SetBeforeFillTable(TBeforeFillTableEvent Handler) override { BeforeFillTable = std::move(Handler); }

    TBeforeFillTableEvent BeforeFillTable;

private:
    RecordingExportServices &m_owner;
};

class RecordingWaitDialog final : public TXLWaitDialog
{
public:
    explicit RecordingWaitDialog(QStringList &Log) : m_log(Log) {}
    void SetLimit(int N) override { m_log << QStringLiteral("wait.limit %1").arg(N); }
    void SetFormName(const QString &Text) override { m_log << QStringLiteral("wait.form ") + Text; }
    void StepGauge() override { m_log << QStringLiteral("wait.step"); }
    void Show() override { m_log << QStringLiteral("wait.show"); }
    void Hide() override { m_log << QStringLiteral("wait.hide"); }

private:
    QStringList &m_log;
};

class RecordingExportServices
{
public:
    RecordingExportServices()
    {
        Services.CreateExportManager = [this](TKvorObject *) -> std::unique_ptr<TExportManager> {
            Log << QStringLiteral("manager.create");
            ++ManagersAlive;
            return std::make_unique<RecordingExportManager>(*this);
        };
        Services.CreateStatementExportManager = [this](const QString &Name, TKvorObject *, TDateTime Date,
                                                       std::optional<bool> UserReportMode)
            -> std::unique_ptr<TExportManager> {
            // The entry carries the day after Date, so a Date of 31 December is logged as 1
            // January.
            QString entry = QStringLiteral("statement.create %1 %2").arg(Name, KvorDateToStr(Date + 1));
            // An unset mode adds nothing, which keeps it apart in the log from an explicit false.
            if (UserReportMode)
                entry += QStringLiteral(" report=%1").arg(*UserReportMode);
            Log << entry;
            ++ManagersAlive;
            return std::make_unique<RecordingExportManager>(*this);
        };
        Services.CreateRTFExportByDialog = [this](bool IsGraphic, TPrimaryForm *) -> IRTFExport * {
            Log << QStringLiteral("dialog graphic=%1").arg(IsGraphic);
            return DocumentToReturn;
        };
        Services.FinishWordExport = [this](IRTFExport *) { Log << QStringLiteral("finish"); };
        Services.ReleaseExportManager = [this] { Log << QStringLiteral("release"); };
        Services.ChooseExcelExportList = [this](const std::vector<TPrimaryForm *> &Source,
                                                std::vector<TPrimaryForm *> &Chosen) {
            Chosen = Source;
            return true;
        };
        Services.ShowXLExceedDlg = [this](const QStringList &Windows, int Limit) {
            Log << QStringLiteral("exceed %1: ").arg(Limit) + Windows.join(QLatin1Char(','));
        };
        Services.CreateExcelExporter = [this]() -> TCustomExcelExporter * {
            Log << QStringLiteral("exporter.create");
            return new RecordingExporter;
        };
        // Takes the caller's pointer by reference and nulls it after the delete, so the caller is
        // not left with a dangling exporter.
        Services.FreeExcelExporter = [this](TCustomExcelExporter *&Exporter) {
            Log << QStringLiteral("exporter.free");
            delete Exporter;
            Exporter = nullptr;
        };
        Services.CreateXLWaitDialog = [this] { return std::make_unique<RecordingWaitDialog>(Log); };
        Services.ExcelVersion = [this] { return ExcelVersion; };
        // The table is installed by address and the earlier one remembered, so nested instances
        // must be destroyed in reverse order of creation for the restore to end at the first one.
        m_previous = InstallExportServices(&Services);
        // The current window alone, unless a test chooses the list of windows.
        m_previousKind = std::exchange(ExportSettings().ExcelExportKind, 0);
    }
    ~RecordingExportServices()
    {
        InstallExportServices(m_previous);
        ExportSettings().ExcelExportKind = m_previousKind;
    }
    // A copy would carry lambdas that still capture the first object's this, and its destructor
    // would restore the services a second time.
    RecordingExportServices(const RecordingExportServices &) = delete;
    RecordingExportServices &operator=(const RecordingExportServices &) = delete;

    TExportServices Services;
    QStringList Log;
    RecordingDocument Document;
    // Null by default, so the dialog service answers without a document until a test sets one.
    IRTFExport *DocumentToReturn = nullptr;
    int ExcelVersion = 0;
    // Raised before a manager is built and lowered in its destructor; 0 at the end of a test means
    // that each one handed out was freed.
    int ManagersAlive = 0;
    // The last record a manager was given, and the table handler it was given.
    TExportInfoStruct LastInfo;
    TBeforeFillTableEvent LastBeforeFillTable;
    // Raised by the next export of a manager when set.
    std::function<void()> FailExport;

private:
    TExportServices *m_previous = nullptr;
    int m_previousKind = 1;
};

inline RecordingExportManager::~RecordingExportManager()
{
    --m_owner.ManagersAlive;
    m_owner.Log << QStringLiteral("manager.free");
}

inline void RecordingExportManager::CreateParam(const TExportInfoStruct &Info)
{
    m_owner.LastInfo = Info;
    m_owner.LastBeforeFillTable = BeforeFillTable;
    m_owner.Log << QStringLiteral("manager.param");
}

inline void RecordingExportManager::Init(const TExportInfoStruct *)
{
    m_owner.Log << QStringLiteral("manager.init");
}

inline void RecordingExportManager::ExportToWord()
{
    m_owner.Log << QStringLiteral("manager.word");
    // The entry is logged before the hook runs, so it is there even if FailExport throws; the hook
    // is not cleared here and runs again on the next export.
    if (m_owner.FailExport)
        m_owner.FailExport();
}

inline void RecordingExportManager::ExportToExcel()
{
    m_owner.Log << QStringLiteral("manager.excel");
    if (m_owner.FailExport)
        m_owner.FailExport();
}
