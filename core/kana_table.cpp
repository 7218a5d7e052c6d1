#include "core/kana_table.h"
