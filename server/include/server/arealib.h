// Area pools of the server, as the method library calls them.
//
// Stand-in behaviour: every block is its own heap allocation, so that the sanitizers see
// overruns; the pools count what is outstanding; freeing a block that was never handed out,
// or twice, or to the wrong pool, frees nothing and is recorded as misuse for the tests
// (standin::misuse). The per-site word is accepted and never touched.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// 0 and a block of size bytes in *block; nonzero (and *block untouched) when none is given:
// an armed allocation failure (standin::failAllocation), an unknown pool or a negative size.
int vql_GetArea(MethodContext *ctx, int pool, int32_t size, int32_t *siteWord, void **block);

// Returns a block to its pool; 0, or nonzero after misuse.
int vql_FreeArea(MethodContext *ctx, int pool, void *block);

#ifdef __cplusplus
}
#endif
