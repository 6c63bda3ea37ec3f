// The system classes' shared operations: long-transaction information and the store name check.
#pragma once

#include <kytmethod/messages.h>
#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The long transaction named by name (NIL: the current one), longTransaction 1, as one
// LongTransactionInfo; or, longTransaction 0, the chain of the long transactions of the workspace
// so named. A NIL name first asks vql_RvbLTIOCheck, whose refusal is answered unreported. 0, the
// mapped 1204684 (unknown or none current), or another status of the runtime, reported.
int vql_RovINfGetLTInfo(MethodContext *ctx, const ValueCell *name, int longTransaction, void **out);

// The verdict on a store name: 0 valid, 1 bad characters or form, 2 bad length, 3 a reserved word.
// Reports nothing.
int vql_RovINfCheckStoreName(MethodContext *ctx, const char *name);

// The Locale objects of class (and, withWorkFamily 1, of the work-family Locale class too) whose
// String property propertyName equals value, or all of them for a null value: a new Set in out,
// from one query of the server's retrieval. 0 or the reported code.
int vql_RovINfGetIns(MethodContext *ctx, const ValueCell *cls, const char *propertyName, const char *value,
                     int withWorkFamily, ValueCell *out);

// A Version's text on standard output (file null) or a File: the full form, or the short one
// (id, name, target object), each line after indent and ending with a newline; "NIL" for NIL.
// 0 or the reported code.
int vql_RovINfPrintVersion(MethodContext *ctx, const ValueCell *version, const ValueCell *file, int full,
                           const char *indent);
// The same text: without a destination the String result, its last line end left out; with one
// appended to it, -1 when it does not fit. 0, -1 or the code reported as vql_RovINfPrintVersion.
int vql_RovINfPrintToStringVersion(MethodContext *ctx, const ValueCell *version, ResultArea *area,
                                   ValueCell *result, int full, const char *indent, char *destination);
// A new Set of Integer of the ids of a collection of Versions (read through selectors, the
// Version class's instance data items, when given); an empty Set for NIL or EMPTY.
int vql_RovINfSetVerToSetInt(MethodContext *ctx, const ValueCell *collection, ValueCell *out,
                             const SelectorInfo *selectors);
// A collection of Versions as a String result, each element in the short form. 0 or the code.
int vql_RovINfPrintToStringVersionSet(MethodContext *ctx, ValueCell *collection, ResultArea *area,
                                      ValueCell *result, const char *kindWord);

#ifdef __cplusplus
}  // extern "C"

namespace kyt::msg {

inline constexpr int32_t NotALocale = 1204651;           // SETLOCALE: not a Locale reference
inline constexpr int32_t UnknownLongTransaction = 1204684;  // long transaction or workspace unknown
inline constexpr int32_t UnknownWorkspace = 1204694;     // workspace unknown
inline constexpr int32_t NoSessionSettings = 1205052;    // object table 1184296
inline constexpr int32_t BadMessageLevel = 1205053;      // message level neither 0 nor 1
inline constexpr int32_t ModeInTransaction = 1205145;    // constraint mode refused: 1183839
inline constexpr int32_t ModeRefused = 1205146;          // constraint mode refused: 1183896
inline constexpr int32_t StoreNameReserved = 1205412;    // "system", "SYSTEM" or a reserved word
inline constexpr int32_t StoreFailed = 1205413;          // a store operation failed
inline constexpr int32_t NoJournalReply = 1205415;       // the journal gave no reply
inline constexpr int32_t FamilyInStore = 1205416;        // a class family still lies in the store
inline constexpr int32_t StoreNameForm = 1205418;        // store name: characters or form
inline constexpr int32_t StoreNameLength = 1205419;      // store name: length
inline constexpr int32_t ClearInQuery = 1205447;         // CLEAR inside a query
inline constexpr int32_t NoBufferStatistics = 1224904;   // buffer statistics unavailable
inline constexpr int32_t NoSystemLocaleRight = 1204586;  // the session may not touch system locales
inline constexpr int32_t LocaleFailed = 1204937;         // creating a locale failed
inline constexpr int32_t LocaleExists = ModeRefused;     // a locale of that name exists (Session's text)
inline constexpr int32_t DefaultLocale = 1205417;        // the default locale cannot be deleted
inline constexpr int32_t BadLocaleName = 1205442;        // locale name: characters or form
inline constexpr int32_t BadLocaleNameLength = 1205443;  // locale name: length
inline constexpr int32_t ReservedLocaleName = 1205444;   // locale name: a reserved word
inline constexpr int32_t ObjectLocked = 1204683;         // recall: the object is locked elsewhere
inline constexpr int32_t VersionNotDeleted = 1204691;    // the version manager keeps the Version
inline constexpr int32_t RecallInQuery = 1204704;        // no recall while a query runs

}  // namespace kyt::msg

namespace kyt::file {
inline constexpr int Session = 16;
inline constexpr int Transaction = 19;
inline constexpr int LongTransaction = 53;
inline constexpr int Workspace = 54;
inline constexpr int Store = 64;
inline constexpr int Locale = 36;
// The session's format and zone setters share number 59 with the collection helpers.
inline constexpr int SessionFormats = SortHelpers;
inline constexpr int Journal = 65;
inline constexpr int SystemStats = 66;
// The File class shares number 10 with the file error reports, the older file entry points
// number 22 with the stubs.
inline constexpr int File = FileErrors;
inline constexpr int OldFile = Stubs;
}  // namespace kyt::file
#endif
