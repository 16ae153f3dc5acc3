// The program Dravent: a thin main over the model and window libraries.
#include "mainwindow/ui/ProgramStartUps.h"

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv);
}
