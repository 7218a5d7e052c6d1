#include "core/file_routines.h"
