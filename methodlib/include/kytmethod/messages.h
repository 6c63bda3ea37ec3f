// Message codes of the method library and the location-code rule of its reports.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
namespace kyt::msg {

inline constexpr int32_t NotSupported = 1204433;         // method not supported
inline constexpr int32_t OutOfRange = 1204503;           // count, position, step or length out of range
inline constexpr int32_t NotAdded = 1204652;             // element not added (object table 1184115)
inline constexpr int32_t NotConverted = 1204662;         // element not added to a converted collection (1184115)
inline constexpr int32_t ValueNotAllowed = 1204653;      // argument value not allowed
inline constexpr int32_t NoValue = 1204661;              // no value for MAX, MIN or AVERAGE
inline constexpr int32_t ChangeRefused = 1204675;        // the object table refused the change
inline constexpr int32_t NoValueInfo = 1204908;          // value information of a tuple element missing
inline constexpr int32_t EmptyCollection = 1204989;      // operation needs elements
inline constexpr int32_t InvalidCollection = 1204990;    // collection object invalid
inline constexpr int32_t NilArgument = 1204993;          // required argument is NIL
inline constexpr int32_t InvalidOperand = 1204996;       // second operand or value invalid
inline constexpr int32_t Overflow = 1204998;             // numeric overflow
inline constexpr int32_t StringTooLong = 1205003;        // String result longer than 65,535
inline constexpr int32_t NotAddedDuplicate = 1205006;    // element not added (object table 1184057)
inline constexpr int32_t NoSuchProperty = 1205042;       // the class has no property of that name
inline constexpr int32_t BadPropertyName = 1205075;      // property name: bad characters or form
inline constexpr int32_t BadPropertyNameLength = 1205076; // property name: empty or too long
inline constexpr int32_t ReservedPropertyName = 1205019; // property name: a reserved word
inline constexpr int32_t InstanceDeleted = 1205445;      // the instance read was deleted (object table 1183942)
inline constexpr int32_t NoScanOpen = 1205011;           // no scan open
inline constexpr int32_t ScanElementWarning = 1205163;   // warning: element read with a warning
inline constexpr int32_t StringCutToArea = 1205169;      // warning: String cut to capacity-1
inline constexpr int32_t BytesCutToArea = 1205170;       // warning: ByteSequence cut to capacity
inline constexpr int32_t BytesTooLong = 1205141;         // ByteSequence result longer than 65,536
inline constexpr int32_t PrintTextCut = 1205256;         // warning: print text cut at 65,535

}  // namespace kyt::msg

namespace kyt {

// Source-file numbers of the report sites.
namespace file {
inline constexpr int ClassDelete = 3;
inline constexpr int Checks = 4;
inline constexpr int ClassText = 5;
inline constexpr int ClassIntrospection = 6;
inline constexpr int SchemaEdits = 7;
inline constexpr int CompositeSort = 8;  // with the privileges, locks and instance methods
inline constexpr int FamilyManager = 9;
inline constexpr int FileErrors = 10;
inline constexpr int InstancePrint = 12;
inline constexpr int Collections = 17;
inline constexpr int MethodSource = 13;
inline constexpr int TupleClass = 20;
inline constexpr int Stubs = 22;
inline constexpr int DateScan = 37;
inline constexpr int ValuePrint = 44;
inline constexpr int CollectionPrintToString = 45;
inline constexpr int TuplePrint = 46;
inline constexpr int ValuePrintToString = 47;
inline constexpr int DefaultPrinters = 48;
inline constexpr int PrintToStringDefaults = 49;
inline constexpr int Versioning = 50;
inline constexpr int SortHelpers = 59;
inline constexpr int Iterators = 61;
}  // namespace file

// 10,000,000 + file number x 10,000 + site number; the site is distinct within its file.
constexpr int32_t location(int fileNumber, int site) {
  return 10000000 + fileNumber * 10000 + site;
}

}  // namespace kyt

// The location of the report on this source line, in file FILE_NO. Where several source files
// share one file number, each but the first defines KYT_SITE_OFFSET (1000, 2000, ...) before any
// include, so that their sites stay distinct; a file keeps its report sites below line 1000.
#ifndef KYT_SITE_OFFSET
#define KYT_SITE_OFFSET 0
#endif
#define KYT_HERE(FILE_NO) \
  ([]() constexpr { static_assert(__LINE__ < 1000, "report sites stay below line 1000"); \
                    return ::kyt::location((FILE_NO), KYT_SITE_OFFSET + __LINE__); }())
#endif
