// The program Dravent: a thin main over the model and window libraries.
#include "core/AppConfig.h"
#include "core/CoreClasses.h"
#include "core/DataPrecisions.h"
#include "core/Editions.h"
#include "shell/VariantLists.h"
#include "statements/StatementClasses.h"
#include "statements/ui/StatementViews.h"
#include "views/MessageDialogs.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>

namespace {

// The product title; the main window shows it up to its first comma.
const char *const kApplicationTitle = "Дравент, финансовый анализ и бизнес-планирование";

// The main window until the shell's own one: a caption and an empty
// multi-document area. It tells the application services when it is first shown.
class MainWindow : public QMainWindow
{
public:
    explicit MainWindow(const QString &caption)
    {
        setWindowTitle(caption);
        auto *area = new QMdiArea(this);
        area->setViewMode(QMdiArea::SubWindowView);
        setCentralWidget(area);
        resize(1024, 720);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        AppConfig::SetMainFormShown();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString title = QString::fromUtf8(kApplicationTitle);
    const QString caption = title.section(u',', 0, 0);
    QApplication::setApplicationDisplayName(caption);

    RegisterCoreClasses();
    RegisterStatementClasses();
    RegisterStatementViews();
    AppConfig::InitApplicationData();
    StampProgramVersion();

    // Messages of the model are shown in windows from here on.
    TQtMessageService messages;
    InstallMessageService(&messages);
    InstallWindowServices();
    // The organisation manager keeps the enterprise list; a first start makes
    // it from the variant files.
    CreatePersonListIfMissing();

    int exitCode = 0;
    {
        MainWindow window(caption);
        // Number precision is restored when the main window is built and kept
        // at every end of the program, changed or not.
        DataPrecision().LoadFromRegistry();
        window.show();
        exitCode = app.exec();
        DataPrecision().SaveToRegistry();
    }
    AppConfig::Finalize(exitCode);
    InstallMessageService(nullptr);
    return exitCode;
}
