// The program's entry point; what it does lies in PanelHost.cpp, which a host may also build as a
// static library of its own.
#include "PanelHost.h"

int main(int argc, char *argv[])
{
    return runPanelHost(argc, argv);
}
