// The privilege list of a class or a family as a Bag of privilege-information tuples (224),
// shared by the class and the family forms of GETPRIVINFO (exported).
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The privileges of the class (cls given, with its family and class names) or of the family (cls
// null, className empty); flag 1 adds the family's to a class's. 0, the code this reports, or the
// status of the privilege query itself, unreported, which the callers hand to the security
// reporter.
int vql_RovINfGetPrivInfo(MethodContext *ctx, const ValueCell *cls, const char *family, const char *className,
                          char flag, ValueCell *result);

#ifdef __cplusplus
}

namespace kyt {
// vql_RovINfGetPrivInfo, telling its callers which failure is the query's: *queryFailed is set
// when the status is the privilege query's (unreported), left alone otherwise.
int getPrivInfo(MethodContext *ctx, const ValueCell *cls, const char *family, const char *className, char flag,
                ValueCell *result, bool *queryFailed);
}  // namespace kyt
#endif
