// The program Dravent: a thin main over the model and window libraries.
#include "core/DataPrecisions.h"
#include "views/MessageDialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

namespace {
// The product title; the main window shows it up to its first comma.
const char *const kApplicationTitle = "Дравент, финансовый анализ и бизнес-планирование";
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString title = QString::fromUtf8(kApplicationTitle);
    QApplication::setApplicationDisplayName(title.section(u',', 0, 0));

    // Messages of the model are shown in windows from here on.
    TQtMessageService messages;
    InstallMessageService(&messages);

    QMainWindow window;
    window.setWindowTitle(title.section(u',', 0, 0));
    auto *area = new QMdiArea(&window);
    area->setViewMode(QMdiArea::SubWindowView);
    window.setCentralWidget(area);
    window.resize(1024, 720);
    // Number precision is restored when the main window is built and kept at
    // every end of the program, changed or not.
    DataPrecision().LoadFromRegistry();
    window.show();
    const int exitCode = app.exec();
    DataPrecision().SaveToRegistry();
    InstallMessageService(nullptr);
    return exitCode;
}
