// The baseline of the program's start-up: a bare Qt Widgets process showing a
// main window with a multi-document area, and nothing else, until it is ended.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return QApplication::exec();
}
