/*
 * Runs uninstall_main on the command line; its result becomes the exit status.
 */
#include "uninstall.h"

int main(int argc, char **argv)
{
    return uninstall_main(argc, argv);
}
