#include "core/paging.h"
