// The server's toolkit library, as the method library calls it. Filled function by function as
// the methods that call it are built.
#pragma once

#include <kytmethod/records.h>
