// The program Dravent: a thin main over the model and window libraries.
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

    QMainWindow window;
    window.setWindowTitle(title.section(u',', 0, 0));
    auto *area = new QMdiArea(&window);
    area->setViewMode(QMdiArea::SubWindowView);
    window.setCentralWidget(area);
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
