#include "core/marking.h"
