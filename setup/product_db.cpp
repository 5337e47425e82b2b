#include "product_db.h"
