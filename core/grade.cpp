#include "core/grade.h"
