/*
 * Hands the command line to desktopMain and returns its exit code.
 */
#include "desktop/DesktopMain.h"

int main(int argc, char** argv) {
    return ck::desktopMain(argc, argv);
}
