// ODBC support: the aggregates with SQL's rules, an object reference as bytes, and the driver's
// information table with the reserved words of the language.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// COUNT, MAX and MIN of argv[0], a Bag, with argv[1] the Boolean uniqueFlag (TRUE: DISTINCT, for
// COUNT): NIL elements do not count, and nothing to aggregate gives NIL (COUNT of EMPTY: 0).
int vql_RovINfSetCountByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result);
int vql_RovINfSetMaxByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result);
int vql_RovINfSetMinByODBC(MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result);

// The object's cell as 8 little-endian bytes: family, class number, the low 32 bits of the
// payload. A ByteSequence result; 0, or the code of an area that could not be had.
int vql_RovINfOdbcConvertToByteSequence(MethodContext *ctx, const ValueCell *object, ResultArea *area,
                                        ValueCell *result);

// The column descriptors of a schema and its field names, or a copy of existing ones, in one
// result-pool block that the server keeps as the target tuple and the next call frees.
int vql_RovINfGetDefProp(MethodContext *ctx, const SchemaInfo *schema, const NAMELIST *names,
                         const ColumnDesc *existing);

#ifdef __cplusplus
}

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kyt::file {
// The ODBC entry points by class, and the column descriptors.
inline constexpr int OdbcShort = 24;
inline constexpr int OdbcInteger = 25;
inline constexpr int OdbcString = 26;  // with String ODBC_LIKE; the shared COUNT, MAX and MIN
inline constexpr int OdbcFloat = 27;
inline constexpr int OdbcReal = 28;
inline constexpr int OdbcDecimal = 29;
inline constexpr int OdbcByteSequence = 30;
inline constexpr int OdbcBoolean = 31;
inline constexpr int OdbcComposite = 32;
inline constexpr int OdbcTuple = 33;
inline constexpr int OdbcSession = 34;
inline constexpr int OdbcColumns = 35;
}  // namespace kyt::file

namespace kyt::odbc {

// One row of the information table: the info type, its integer or kNil, its text or none.
// Four types take their text from elsewhere: 16 the system family's, 17 the product's, 89 and
// 1091 the reserved words.
inline constexpr int32_t kNil = INT32_MIN;  // 0x80000000
struct InfoRow {
  int32_t type;
  int32_t integer;
  const char *text;
};
inline constexpr int kInfoRows = 87;
inline constexpr InfoRow kInfoTable[kInfoRows] = {
    {73, kNil, "Y"}, {21, kNil, "N"}, {16, kNil, nullptr}, {17, kNil, nullptr},
    {18, kNil, "02.00.0001"}, {19, kNil, "Y"}, {20, kNil, "N"}, {22, -1, nullptr},
    {23, 1, nullptr}, {24, 1, nullptr}, {26, 8, nullptr}, {27, kNil, "N"}, {28, 3, nullptr},
    {29, kNil, "'"}, {30, 32, nullptr}, {31, 32, nullptr}, {32, 32, nullptr}, {33, 0, nullptr},
    {34, 0, nullptr}, {35, 32, nullptr}, {36, kNil, "N"}, {38, kNil, "N"}, {46, 2, nullptr},
    {72, 8, nullptr}, {47, kNil, ""}, {48, 0, nullptr}, {49, 0, nullptr}, {50, 0, nullptr},
    {51, 0, nullptr}, {52, 0, nullptr}, {53, 0, nullptr}, {54, 0, nullptr}, {55, 0, nullptr},
    {56, 0, nullptr}, {57, 0, nullptr}, {58, 0, nullptr}, {59, 0, nullptr}, {60, 0, nullptr},
    {61, 0, nullptr}, {71, 0, nullptr}, {62, 0, nullptr}, {63, 0, nullptr}, {64, 0, nullptr},
    {65, 0, nullptr}, {66, 0, nullptr}, {67, 0, nullptr}, {68, 0, nullptr}, {69, 0, nullptr},
    {70, 0, nullptr}, {1001, 1, nullptr}, {1011, 63, nullptr}, {1021, 65536, nullptr},
    {1022, 65536, nullptr}, {1041, 15, nullptr}, {1042, 2, nullptr}, {1043, 15, nullptr},
    {1044, 15, nullptr}, {1071, 1, nullptr}, {1072, 30, nullptr}, {86, 3, nullptr},
    {88, 3, nullptr}, {89, kNil, nullptr}, {113, kNil, "Y"}, {97, 30, nullptr}, {98, 1, nullptr},
    {99, 30, nullptr}, {100, 0, nullptr}, {101, 0, nullptr}, {102, 0, nullptr}, {104, 0, nullptr},
    {103, kNil, "Y"}, {106, 1024, nullptr}, {107, 8, nullptr}, {111, kNil, "N"}, {85, 0, nullptr},
    {94, kNil, "N"}, {112, 131072, nullptr}, {108, 65535, nullptr}, {82, 0, nullptr},
    {78, 0, nullptr}, {1045, 65536, nullptr}, {1101, kNil, "Y"}, {1091, kNil, nullptr},
    {1073, kNil, "N"}, {1074, kNil, "N"}, {1075, kNil, "Y"}, {1046, 255, nullptr},
};
enum InfoType : int32_t { kFamilyText = 16, kProductText = 17, kAllWords = 89, kPlainWords = 1091 };

// The reserved words in the table's order; flags 2 for every word, 3 for the three that are
// values or a schema name as well.
struct ReservedWord {
  const char *word;
  uint32_t flags;
};
inline constexpr int kReservedWordCount = 387;
inline constexpr ReservedWord kReservedWords[kReservedWordCount] = {
    {"VQL_SHARE", 2}, {"VQL_EXCLUSIVE", 2}, {"as", 2}, {"at", 2}, {"by", 2}, {"go", 2}, {"if", 2},
    {"in", 2}, {"is", 2}, {"no", 2}, {"of", 2}, {"on", 2}, {"or", 2}, {"to", 2}, {"NIL", 2},
    {"add", 2}, {"and", 2}, {"any", 2}, {"are", 2}, {"asc", 2}, {"avg", 2}, {"bag", 2}, {"bit", 2},
    {"day", 2}, {"dec", 2}, {"end", 2}, {"for", 2}, {"get", 2}, {"int", 2}, {"key", 2}, {"max", 2},
    {"min", 2}, {"not", 2}, {"off", 2}, {"oid", 2}, {"out", 2}, {"pad", 2}, {"row", 2}, {"set", 2},
    {"sql", 2}, {"sum", 2}, {"VQL_", 2}, {"TRUE", 3}, {"Void", 2}, {"both", 2}, {"case", 2},
    {"cast", 2}, {"data", 2}, {"date", 2}, {"desc", 2}, {"drop", 2}, {"each", 2}, {"else", 2},
    {"exec", 2}, {"from", 2}, {"full", 2}, {"goto", 2}, {"hash", 2}, {"hold", 2}, {"hour", 2},
    {"into", 2}, {"join", 2}, {"last", 2}, {"left", 2}, {"less", 2}, {"like", 2}, {"list", 2},
    {"memo", 2}, {"move", 2}, {"next", 2}, {"none", 2}, {"null", 2}, {"vql_", 2}, {"only", 2},
    {"open", 2}, {"path", 2}, {"read", 2}, {"role", 2}, {"scan", 2}, {"size", 2}, {"some", 2},
    {"test", 2}, {"text", 2}, {"than", 2}, {"then", 2}, {"time", 2}, {"tiny", 2}, {"trim", 2},
    {"user", 2}, {"view", 2}, {"wait", 2}, {"when", 2}, {"with", 2}, {"work", 2}, {"year", 2},
    {"zone", 2}, {"EMPTY", 2}, {"FALSE", 3}, {"actor", 2}, {"after", 2}, {"alias", 2},
    {"alone", 2}, {"alter", 2}, {"array", 2}, {"async", 2}, {"begin", 2}, {"break", 2},
    {"chain", 2}, {"check", 2}, {"class", 2}, {"close", 2}, {"count", 2}, {"cross", 2},
    {"cycle", 2}, {"depth", 2}, {"error", 2}, {"fetch", 2}, {"first", 2}, {"float", 2},
    {"found", 2}, {"grant", 2}, {"group", 2}, {"infix", 2}, {"inner", 2}, {"inout", 2},
    {"input", 2}, {"label", 2}, {"limit", 2}, {"local", 2}, {"lower", 2}, {"match", 2},
    {"money", 2}, {"month", 2}, {"names", 2}, {"nchar", 2}, {"rovcc", 2}, {"rovld", 2},
    {"outer", 2}, {"prior", 2}, {"right", 2}, {"space", 2}, {"start", 2}, {"state", 2},
    {"super", 2}, {"table", 2}, {"there", 2}, {"under", 2}, {"union", 2}, {"upper", 2},
    {"usage", 2}, {"using", 2}, {"where", 2}, {"while", 2}, {"write", 2}, {"STDIN", 2},
    {"STDOUT", 2}, {"STDERR", 2}, {"ASCEND", 2}, {"CLITEM", 2}, {"CLPROP", 2}, {"ISITEM", 2},
    {"ISPROP", 2}, {"SCHEMA", 3}, {"action", 2}, {"before", 2}, {"column", 2}, {"commit", 2},
    {"create", 2}, {"cursor", 2}, {"delete", 2}, {"domain", 2}, {"double", 2}, {"equals", 2},
    {"escape", 2}, {"except", 2}, {"exists", 2}, {"global", 2}, {"having", 2}, {"ignore", 2},
    {"insert", 2}, {"length", 2}, {"minute", 2}, {"modify", 2}, {"module", 2}, {"nullif", 2},
    {"number", 2}, {"merlcc", 2}, {"merlld", 2}, {"option", 2}, {"prefix", 2}, {"public", 2},
    {"return", 2}, {"revoke", 2}, {"schema", 2}, {"scroll", 2}, {"search", 2}, {"second", 2},
    {"system", 2}, {"tuples", 2}, {"unique", 2}, {"update", 2}, {"DESCEND", 2}, {"between", 2},
    {"breadth", 2}, {"cascade", 2}, {"catalog", 2}, {"collate", 2}, {"connect", 2}, {"convert", 2},
    {"counter", 2}, {"current", 2}, {"declare", 2}, {"default", 2}, {"destroy", 2}, {"execute", 2},
    {"extract", 2}, {"flatten", 2}, {"foreign", 2}, {"general", 2}, {"instead", 2}, {"leading", 2},
    {"natural", 2}, {"partial", 2}, {"pendant", 2}, {"postfix", 2}, {"prepare", 2}, {"primary", 2},
    {"private", 2}, {"routine", 2}, {"section", 2}, {"session", 2}, {"similar", 2}, {"sqlcode", 2},
    {"trigger", 2}, {"unknown", 2}, {"unnamed", 2}, {"varchar", 2}, {"variant", 2}, {"varying", 2},
    {"virtual", 2}, {"visible", 2}, {"warning", 2}, {"without", 2}, {"CLMETHOD", 2},
    {"INSTANCE", 2}, {"ISMETHOD", 2}, {"READONLY", 2}, {"absolute", 2}, {"allocate", 2},
    {"cascaded", 2}, {"classSet", 2}, {"coalesce", 2}, {"continue", 2}, {"currency", 2},
    {"dateTime", 2}, {"deferred", 2}, {"describe", 2}, {"distinct", 2}, {"execFile", 2},
    {"external", 2}, {"function", 2}, {"identity", 2}, {"instance", 2}, {"interval", 2},
    {"language", 2}, {"multiset", 2}, {"national", 2}, {"nullable", 2}, {"overlaps", 2},
    {"position", 2}, {"preorder", 2}, {"preserve", 2}, {"referNIL", 2}, {"relative", 2},
    {"restrict", 2}, {"rollback", 2}, {"sequence", 2}, {"smallint", 2}, {"specific", 2},
    {"sqlerror", 2}, {"sqlstate", 2}, {"template", 2}, {"trailing", 2}, {"undefVar", 2},
    {"variable", 2}, {"whenever", 2}, {"READWRITE", 2}, {"assertion", 2}, {"character", 2},
    {"classList", 2}, {"collation", 2}, {"defaultCF", 2}, {"immediate", 2}, {"indexScan", 2},
    {"indicator", 2}, {"initially", 2}, {"intersect", 2}, {"isolation", 2}, {"listtoset", 2},
    {"mandatory", 2}, {"new_table", 2}, {"old_table", 2}, {"operation", 2}, {"operators", 2},
    {"partition", 2}, {"procedure", 2}, {"protected", 2}, {"recursive", 2}, {"savepoint", 2},
    {"sensitive", 2}, {"statement", 2}, {"structure", 2}, {"substring", 2}, {"temporary", 2},
    {"timeStamp", 2}, {"translate", 2}, {"uniqueSet", 2}, {"CLARMETHOD", 2}, {"CLLTMETHOD", 2},
    {"CLSTMETHOD", 2}, {"CLUSMETHOD", 2}, {"ISARMETHOD", 2}, {"ISLTMETHOD", 2}, {"ISSTMETHOD", 2},
    {"ISUSMETHOD", 2}, {"VERSIONING", 2}, {"actionSite", 2}, {"bit_length", 2}, {"buildClass", 2},
    {"classArray", 2}, {"collection", 2}, {"completion", 2}, {"connection", 2}, {"constraint", 2},
    {"deallocate", 2}, {"deferrable", 2}, {"destructor", 2}, {"dictionary", 2}, {"disconnect", 2},
    {"enumerated", 2}, {"parameters", 2}, {"privileges", 2}, {"references", 2}, {"repeatable", 2},
    {"sqlwarning", 2}, {"char_length", 2}, {"constraints", 2}, {"defineClass", 2},
    {"description", 2}, {"diagnostics", 2}, {"information", 2}, {"insensitive", 2},
    {"instanceSet", 2}, {"referencing", 2}, {"system_user", 2}, {"transaction", 2},
    {"translation", 2}, {"uncommitted", 2}, {"READCOMMITED", 2}, {"SERIALIZABLE", 2},
    {"addProcedure", 2}, {"current_date", 2}, {"current_path", 2}, {"current_time", 2},
    {"current_user", 2}, {"instanceList", 2}, {"octet_length", 2}, {"serializable", 2},
    {"session_user", 2}, {"sqlexception", 2}, {"authorization", 2}, {"corresponding", 2},
    {"defineTrigger", 2}, {"instanceArray", 2}, {"timezone_hour", 2}, {"READUNCOMMITED", 2},
    {"REPEATABLEREAD", 2}, {"classUniqueSet", 2}, {"compileTrigger", 2}, {"representation", 2},
    {"defineProcedure", 2}, {"maxInstanceSize", 2}, {"timezone_minute", 2},
    {"character_length", 2}, {"compileProcedure", 2}, {"current_timestamp", 2},
    {"instanceUniqueSet", 2},
};

// Type 89 lists every word with flag 2 set, type 1091 those whose flags are exactly 2.
constexpr bool inAllWords(const ReservedWord &w) { return (w.flags & 2) != 0; }
constexpr bool inPlainWords(const ReservedWord &w) { return w.flags == 2; }

// The words picked, joined by commas, built at compile time: its length, then the text.
template <bool (*Pick)(const ReservedWord &)>
constexpr size_t joinedLength() {
  size_t n = 0;
  bool first = true;
  for (const ReservedWord &w : kReservedWords) {
    if (!Pick(w)) continue;
    n += (first ? 0 : 1) + std::char_traits<char>::length(w.word);
    first = false;
  }
  return n;
}
template <bool (*Pick)(const ReservedWord &)>
constexpr std::array<char, joinedLength<Pick>() + 1> joinedWords() {
  std::array<char, joinedLength<Pick>() + 1> out{};
  size_t at = 0;
  for (const ReservedWord &w : kReservedWords) {
    if (!Pick(w)) continue;
    if (at) out[at++] = ',';
    for (const char *p = w.word; *p; ++p) out[at++] = *p;
  }
  return out;
}
inline constexpr auto kAllWordsText = joinedWords<inAllWords>();
inline constexpr auto kPlainWordsText = joinedWords<inPlainWords>();
static_assert(kAllWordsText.size() - 1 == 3034 && kPlainWordsText.size() - 1 == 3016);

}  // namespace kyt::odbc
#endif
