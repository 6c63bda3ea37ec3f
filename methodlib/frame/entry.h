// What an entry point knows of itself, and the handlers that the catalogue binds it to.
#pragma once

#include "frame.h"

namespace kyt {

enum class Kind { I, IB, IS, IA, IL, II, C, CB, CS, CA, CL, CI, None };

enum class ClassWord {
  SHORT, INTEGER, FLOAT, REAL, DECIMAL, STRING, BYTESEQUENCE, BOOLEAN, DATE, TIME, TIMESTAMP,
  TUPLE, VQL_COMPOSITE2, COMPOSITE, SESSION, TRANSACTION, STORE, FAMILYMANAGER, LOCALE, FILE,
  LONGTRANSACTION, WORKSPACE, VERSION, JOURNAL, SYSTEMSTATS, TIMEPOINT, CHRONO, ACCESSGROUP,
  ACCESSPRIV
};

struct EntryPoint {
  int id;                  // method identifier, 0 for a named-only entry point
  ClassWord classWord;
  Kind kind;
  const char *method;      // method word, "" for an identifier without a name
  const char *selfName;    // VQL_MTD_<CLASS>_<KIND>_<METHOD>, "" without a name
  const char *reportName;  // the name its reports carry
  int line;                // its row in the catalogue: the site number of a stub's report
};

using Handler = int (*)(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                        ResultArea *area, ValueCell *result);

// The handlers of the catalogue's last column.
int handlePENDING(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleNOOP(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleUNSUPPORTED(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The collection-kind template, and the instance printers of the classes that print by value.
int handleCOLLECTION(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleVALUEPRINT(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The Date, Time and TimeStamp methods with logic of their own (classes/*_methods.cpp).
int handleDATE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleTIME(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleTIMESTAMP(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The iterator entry points of every class (iterators.cpp).
int handleITERATOR(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The own methods of the scalar value classes (methodlib/classes/): Short and Integer, Float and
// Real, Decimal, Boolean, ByteSequence.
int handleINTEGRAL(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleFLOATING(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleDECIMAL(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleBOOLEAN(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleBYTESEQUENCE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The String methods with logic of their own (classes/strings.cpp).
int handleSTRING(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// MEDIAN, STDDEVIATION and MODE of the numeric classes' collections (statistics.cpp).
int handleSTATISTIC(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The Tuple methods of the class's own (classes/tuple.cpp).
int handleTUPLE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The ODBC aggregates, the Composite conversion to bytes and the information request
// (system/odbc*.cpp).
int handleODBC(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The system classes (methodlib/system/).
int handleSESSION(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleTRANSACTION(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleLONGTRANSACTION(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleWORKSPACE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleSTORE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleJOURNAL(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleSYSTEMSTATS(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleFILE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleLOCALE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleVERSION(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The class methods of Composite that edit the schema (schema/edits*.cpp).
int handleSCHEMAEDIT(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

// The class-definition text, the class introspection, the index listing and the instance
// texts of Composite (schema/classtext.cpp, classinfo.cpp, indexes.cpp, composite_print.cpp).
int handleCLASSTEXT(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleCLASSINFO(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleINDEXES(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleCOMPOSITEPRINT(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// COPY, DELETE, GETINSTOCLASS, DIRECTADD and DIRECTREMOVE of a Composite instance
// (schema/instances.cpp).
int handleINSTANCE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// Object versioning of vql_Composite2 (schema/versioning.cpp).
int handleVERSIONING(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// DELETE of a Composite or tuple class (schema/classdelete.cpp), and the class methods of
// FamilyManager (schema/familymanager.cpp).
int handleCLASSDELETE(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int handleFAMILYMANAGER(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The owner, privileges, lock mode and method library of a class of vql_Composite2, and CHECKOUT
// and GETLOCKSTATUS of a Composite instance (schema/privileges.cpp).
int handlePRIVILEGES(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

// The trigger names, source and information of Composite (schema/triggers.cpp).
int handleTRIGGERS(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The default of a data item as literals (schema/defaults.cpp).
int handleDEFAULTS(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
// The information, source, language and function name of a method (schema/methodinfo.cpp).
int handleMETHODINFO(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

}  // namespace kyt
