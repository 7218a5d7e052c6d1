#include "core/rtf.h"
