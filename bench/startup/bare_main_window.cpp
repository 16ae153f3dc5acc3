// The baseline of the program's start-up: a bare Qt Widgets process showing a
// main window with a multi-document area, and nothing else, until it is ended.
#include "BareMainWindows.h"

int main(int argc, char **argv)
{
    return RunBareMainWindow(argc, argv);
}
