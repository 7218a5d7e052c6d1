#include "platform/richtext.h"
