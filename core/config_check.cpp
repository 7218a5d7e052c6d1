#include "core/config_check.h"
