#pragma once
// The window both start-up baselines show: a main window with a
// multi-document area, and nothing else, until the process is ended.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

inline int RunBareMainWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return QApplication::exec();
}
