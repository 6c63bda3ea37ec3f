#include <server/valuelib.h>

#include "../standin/internal.h"
