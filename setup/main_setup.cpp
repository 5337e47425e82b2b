/*
 * Hands the command line to setup_main; returning from it means status 0.
 */
#include "setup_main.h"

int main(int argc, char **argv)
{
    setup_main(argc, argv);
}
