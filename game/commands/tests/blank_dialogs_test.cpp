// Every test of the program opens dialogs on blank templates.
#include "blank_dialogs.h"
