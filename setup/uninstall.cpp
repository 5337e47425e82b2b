#include "uninstall.h"

int uninstall_main(int, char **)
{
    return 1;
}
