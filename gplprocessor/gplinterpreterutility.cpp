#include "gplinterpreterutility.h"

int32_t GplInterpreterUtility::classLineNumber = 0;
