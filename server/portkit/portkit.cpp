#include <server/portkit.h>

#include "../standin/internal.h"
