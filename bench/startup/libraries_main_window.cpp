// The program's libraries without the program's start-up: the bare main
// window of bare_main_window.cpp in a process that loads kvor_core,
// kvor_views, dravent_model and dravent_ui (and the libraries they need) as
// the program does. Between the bare window and this one lies what loading
// and relocating the libraries costs; between this one and the program lies
// the program's own start-up (splash, main window, global information).
#include "BareMainWindows.h"
#include "mainwindow/ui/ProgramStartUps.h"

int main(int argc, char **argv)
{
    // One reference into the window library, so that it stays a needed
    // library of this process; nothing of it runs.
    auto *volatile keep = &ProgramProductTitle;
    (void)keep;
    return RunBareMainWindow(argc, argv);
}
