// The String class's shared operations: its text form, pattern matching, the result buffer of
// the editing methods and their error router.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The String text form: format 1 quoted with backslash escapes, any other value the raw text.
// append 0 makes a String result (in area, or a new block; a text cut at 65,535 characters
// carries warning 1205256); append 1 adds the text to dst (a buffer of at least 65,536 bytes)
// when the whole of it fits, else answers -1 with dst unchanged. 0, -1, or the area failure code.
int vql_RovINfPrintToStringString(MethodContext *ctx, const ValueCell *value, int format,
                                  ResultArea *area, ValueCell *result, char *dst, int append);

// One unit of a pattern or subject: {0, byte} for a one-byte character, {lead, second} for a
// two-byte character, {92, 42} the many wildcard, {92, 63} the one wildcard; {0, 0} ends a
// sequence.
typedef struct StringUnit {
  uint8_t first;
  uint8_t second;
} StringUnit;

// Anchored match of subject against pattern with an optional escape and the two wildcard
// texts: 1 match, 0 no match, -1 an escape followed by none of escape, many and one, -2 more
// than 127 many wildcards pending on one path, or the area failure code. ByChar reads a byte
// of 128 or more and the byte after it as one character; ByByte reads byte by byte, and never
// takes the byte after one of 128 or more for an escape or a wildcard.
int vql_RovINfStringMatchByChar(MethodContext *ctx, const char *subject, const char *pattern,
                                const char *escape, const char *many, const char *one);
int vql_RovINfStringMatchByByte(MethodContext *ctx, const char *subject, const char *pattern,
                                const char *escape, const char *many, const char *one);
// The matcher of the two readers: 1, 0 or -2. Linear in each operand's length for a fixed
// other one, allocating nothing.
int vql_RovINfStringMatch(MethodContext *ctx, const StringUnit *subject, const StringUnit *pattern);

// The buffer of a String result of *len bytes (plus its terminator): the area's buffer, with
// *len lowered to capacity - 1 and warning 1205169 when it does not fit; or a new block, *len
// lowered to 65,535 with warning 1205003. An area of capacity 0 or less gives *len 0, warning
// 1205169 and a read-only empty text of the library's own, which the caller leaves as it is.
// 0, or the area failure code.
int vql_RovINfstringGetArea(MethodContext *ctx, const char *methodName, char **out,
                            ResultArea *area, int *len);

// Reports code 1204503, 1204504, 1204505, 1204508 or 1204509 under methodName with
// argumentName as its insert; any other code is not reported.
void vql_RovINfStringError(MethodContext *ctx, const char *methodName, int code,
                           const char *argumentName);

#ifdef __cplusplus
}  // extern "C"

namespace kyt::msg {

inline constexpr int32_t EmptyPadString = 1204505;       // LEFTPAD, RIGHTPAD: empty pad text
inline constexpr int32_t FormatIntegerOverflow = 1204999; // FORMAT: a value overflows an Integer
inline constexpr int32_t NotConvertible = 1205000;       // FORMAT: a value cannot be converted
inline constexpr int32_t ConversionRange = 1205001;      // text overflows or underflows its class
inline constexpr int32_t NotANumberText = 1205002;       // text is no number of the target class
inline constexpr int32_t BadDirective = 1205004;         // FORMAT: a bad directive
inline constexpr int32_t DirectiveClass = 1205005;       // FORMAT: a value the directive refuses
inline constexpr int32_t BadEscapeLength = 1205142;      // LIKE: an escape of other than 1 byte
inline constexpr int32_t BadEscapeSequence = 1205143;    // LIKE: an escape before no wildcard
inline constexpr int32_t TooManyPending = 1205144;       // LIKE: more than 127 wildcards pending
inline constexpr int32_t TooManyDirectives = 1205431;    // FORMAT: more than ten value directives

}  // namespace kyt::msg

namespace kyt::file {
inline constexpr int StringText = 18;   // text, conversions, FORMAT, LIKE
inline constexpr int OdbcLike = 26;     // ODBC_LIKE
inline constexpr int StringEdit = 42;   // editing and the date conversions
}  // namespace kyt::file
#endif
