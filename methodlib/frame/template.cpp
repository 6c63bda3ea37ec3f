// The collection-kind entry points of every class: one template, driven by the constants of
// each class's copy. Each entry point makes at most one argument check and one call.
#include <kytmethod/lists.h>
#include <kytmethod/print.h>

#include <string_view>

#include "collections_engine.h"
#include "entry.h"

namespace kyt {

namespace {

// ---- the copies of the template -----------------------------------------------------------------

struct Copy {
  // The key copyOf searches by. Two rows may share the other two values, as COMPOSITE and
  // VQL_COMPOSITE2 do, but a class word repeated further down would never be found.
  ClassWord classWord;
  int elementClass;  // how the print engines lay out an element, the sort its key, the sum its class
  int file;          // source-file number of the copy's own reports
};

constexpr Copy kCopies[] = {
    {ClassWord::SHORT, KYT_SHORT, 51},         {ClassWord::INTEGER, KYT_INTEGER, 11},
    {ClassWord::FLOAT, KYT_FLOAT, 52},         {ClassWord::REAL, KYT_REAL, 15},
    {ClassWord::DECIMAL, KYT_DECIMAL, 21},     {ClassWord::STRING, KYT_STRING, 18},
    {ClassWord::BYTESEQUENCE, KYT_BYTESEQUENCE, 2}, {ClassWord::BOOLEAN, KYT_BOOLEAN, 1},
    {ClassWord::DATE, KYT_DATE, 37},           {ClassWord::TIME, KYT_TIME, 38},
    {ClassWord::TIMESTAMP, KYT_TIMESTAMP, 55}, {ClassWord::TUPLE, KYT_TUPLE, 20},
    {ClassWord::COMPOSITE, KYT_COMPOSITE, 8},  {ClassWord::VQL_COMPOSITE2, KYT_COMPOSITE, 8},
    {ClassWord::LOCALE, KYT_LOCALE, 0},        {ClassWord::VERSION, KYT_VERSION, 0},
};

// A class word without a row gets the first row, SHORT, and no error. A new class therefore needs
// a row of its own, or it is laid out and reported as a Short.
constexpr const Copy &copyOf(ClassWord w) {
  for (const Copy &c : kCopies)
    if (c.classWord == w) return c;
  return kCopies[0];
}

// ---- kinds ----------------------------------------------------------------------------------------

constexpr bool ofClassObjects(Kind k) {
  return k == Kind::CB || k == Kind::CS || k == Kind::CA || k == Kind::CL;
}

// Folds each kind of class objects onto the same flag as its plain counterpart, so the engines see
// four kinds of collection. A kind not listed here counts as a Bag.
constexpr uint32_t kindFlags(Kind k) {
  switch (k) {
    case Kind::IS: case Kind::CS: return KYT_SET;
    case Kind::IA: case Kind::CA: return KYT_ARRAY;
    case Kind::IL: case Kind::CL: return KYT_LIST;
    default: return KYT_BAG;
  }
}

// Goes through kindFlags, so collections of class objects are printed under the same word as the
// plain ones.
constexpr const char *kindName(Kind k) {
  switch (kindFlags(k)) {
    case KYT_SET: return "Set";
    case KYT_ARRAY: return "Array";
    case KYT_LIST: return "List";
    default: return "Bag";
  }
}

// ---- the members of the template --------------------------------------------------------------------

enum class Op {
  // None is the answer of opOf for a method that kMembers lacks; handleCOLLECTION passes it on to
  // handlePENDING.
  None, Print, PrintToFile, ConvertToString, Add, Append, Remove, Count, Unique, Union, Intersect,
  Differ, Open, Close, Get, Eoi, Sort, MultiSort, Delete, DirectAdd, DirectRemove, HasElement, HasSubset,
  IsSubset, HasSame, Copy, Sum, Average, Max, Min,
  // Lists and Arrays
  InsertElement, InsertList, ReplaceElement, RemoveElement, Head, Tail, Next, Previous,
  GetElement, Resize, NewArray, NewArrayOfClass,
  // List positions
  SkipForward, SkipBackward, Position, Search, InsertFirst, InsertLast, RemoveFirst, RemoveLast,
  InsertElementAt, RemoveElementAt, ReplaceElementAt, GetElementAt
};

struct Member { std::string_view method; Op op; };

// The spelling must equal the entry point's method name exactly, upper case included. An Op added
// to the enum does nothing until it has a row here and a case in handleCOLLECTION.
constexpr Member kMembers[] = {
    {"PRINT", Op::Print},         {"PRINTTOFILE", Op::PrintToFile},
    {"CONVERTTOSTRING", Op::ConvertToString},
    {"ADD", Op::Add},             {"APPEND", Op::Append},        {"REMOVE", Op::Remove},
    {"COUNT", Op::Count},         {"UNIQUE", Op::Unique},        {"UNION", Op::Union},
    {"INTERSECT", Op::Intersect}, {"DIFFER", Op::Differ},        {"OPEN", Op::Open},
    {"CLOSE", Op::Close},         {"GET", Op::Get},              {"EOI", Op::Eoi},
    {"SORT", Op::Sort},           {"MULTISORT", Op::MultiSort},  {"DELETE", Op::Delete},        {"DIRECTADD", Op::DirectAdd},
    {"DIRECTREMOVE", Op::DirectRemove}, {"HASELEMENT", Op::HasElement},
    {"HASSUBSET", Op::HasSubset}, {"ISSUBSET", Op::IsSubset},    {"HASSAMEELEMENTS", Op::HasSame},
    {"COPY", Op::Copy},           {"SUM", Op::Sum},              {"AVERAGE", Op::Average},
    {"MAX", Op::Max},             {"MIN", Op::Min},
    {"INSERTELEMENT", Op::InsertElement}, {"INSERTLIST", Op::InsertList},
    {"REPLACEELEMENT", Op::ReplaceElement}, {"REMOVEELEMENT", Op::RemoveElement},
    {"HEAD", Op::Head},           {"TAIL", Op::Tail},            {"NEXT", Op::Next},
    {"PREVIOUS", Op::Previous},   {"GETELEMENT", Op::GetElement}, {"RESIZE", Op::Resize},
    {"NEWARRAY", Op::NewArray},   {"NEWARRAYOFCLASS", Op::NewArrayOfClass},
    {"SKIPFORWARD", Op::SkipForward}, {"SKIPBACKWARD", Op::SkipBackward},
    {"POSITION", Op::Position},   {"SEARCH", Op::Search},
    {"INSERTFIRST", Op::InsertFirst}, {"INSERTLAST", Op::InsertLast},
    {"REMOVEFIRST", Op::RemoveFirst}, {"REMOVELAST", Op::RemoveLast},
    {"INSERTELEMENTAT", Op::InsertElementAt}, {"REMOVEELEMENTAT", Op::RemoveElementAt},
    {"REPLACEELEMENTAT", Op::ReplaceElementAt}, {"GETELEMENTAT", Op::GetElementAt},
};

// A linear search, run again for each call of handleCOLLECTION. The cases that serve two methods
// call it a second time to tell them apart.
constexpr Op opOf(std::string_view method) {
  for (const Member &m : kMembers)
    if (m.method == method) return m.op;
  return Op::None;
}

// The Boolean "format" of the String and ByteSequence printers.
constexpr bool hasFormat(ClassWord w) {
  return w == ClassWord::STRING || w == ClassWord::BYTESEQUENCE;
}

}  // namespace

// Works out the constants of the class and kind once, then picks the engine call by method name.
// argv[0] is the receiver and the method's own arguments start at argv[1]. Apart from the cut text
// of CONVERTTOSTRING, the engine's status is returned as it comes.
int handleCOLLECTION(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                     ResultArea *area, ValueCell *result) {
  const Copy &copy = copyOf(self.classWord);
  const Kind kind = self.kind;
  const uint32_t kinds = kindFlags(kind);
  const bool list = kinds == KYT_LIST;
  const bool set = kinds == KYT_SET;
  // Class-object collections lay out their elements as class objects, and flag them so when
  // elements go in or out.
  const int elementClass = ofClassObjects(kind) ? KYT_CLASS_OBJECT : copy.elementClass;
  // Used for the calls that move elements at the cursor or by value. The calls for first, last and
  // numbered positions further down pass 0 instead.
  const uint32_t elementFlags = ofClassObjects(kind) ? KYT_SEL_CLASS_OBJECT : 0;
  // Tells the add, insert and resize engines that the elements are tuples. It follows the class
  // word, not the kind, so a collection of tuple class objects sets it as well.
  const int tuple = self.classWord == ClassWord::TUPLE ? 1 : 0;
  const char *name = self.reportName;
  // The template's sites sit above those of the class files that share the copy's file number.
  auto here = [&](int site) { return location(copy.file, 5000 + site); };
  ValueCell *receiver = argv[0];

  // Each required argument is tested at a site of its own, so each has its own location code.
  auto print = [&](ValueCell *file, ValueCell *formatCell, int site) {
    // formatCell is looked at only for String and ByteSequence. The other classes hand over
    // whatever argv slot the case names, and it goes no further than this lambda.
    int format = 0;
    if (hasFormat(self.classWord)) {
      if (int st = requireArg(ctx, here(site), name, formatCell, "format")) return st;
      format = boolArg(formatCell);
    }
    return vql_RovINfPrintSet(ctx, receiver, file, elementClass, format, kindName(kind));
  };
  // Serves ADD with single 1 and APPEND with single 0. Only Sets have the isUnique argument, so
  // argv[2] is left unread for the other kinds and the engine gets 0.
  auto add = [&](int single, int site) {
    int isUnique = 0;
    if (set) {
      if (int st = requireArg(ctx, here(site), name, argv[2], "isUnique")) return st;
      isUnique = boolArg(argv[2]);
    }
    return vql_RovINfSetAdd(ctx, receiver, argv[1], elementFlags, result, isUnique, kinds, 0,
                            single, tuple);
  };

  switch (opOf(self.method)) {
    // The site is taken in the case and not in the lambda, so PRINT and PRINTTOFILE report a
    // missing format under different location codes. Those codes come from __LINE__, so moving
    // these cases changes them.
    case Op::Print: return print(nullptr, argv[1], __LINE__);
    // The File comes first here, which moves format from argv[1] to argv[2].
    case Op::PrintToFile: return print(argv[1], argv[2], __LINE__);
    case Op::ConvertToString: {
      int format = 0;
      if (hasFormat(self.classWord)) {
        if (int st = requireArg(ctx, here(__LINE__), name, argv[1], "format")) return st;
        format = boolArg(argv[1]);
      }
      int st = vql_RovINfPrintToStringSet(ctx, receiver, area, result, elementClass, format,
                                          kindName(kind), nullptr, 0);
      return st == -1 ? 0 : st;  // a cut text has been reported as a warning already
    }
    case Op::Add: return add(1, __LINE__);
    case Op::Append: return add(0, __LINE__);
    case Op::Remove: return vql_RovINfSetRemove(ctx, receiver, argv[1], elementFlags, result);
    case Op::Count: return vql_RovINfSetCount(ctx, receiver, result);
    case Op::Unique: return vql_RovINfSetUnique(ctx, receiver, result);
    case Op::Union: return vql_RovINfSetUnion(ctx, receiver, argv[1], result, kinds);
    case Op::Intersect: return vql_RovINfSetIntersection(ctx, receiver, argv[1], result);
    case Op::Differ: return vql_RovINfSetDifference(ctx, receiver, argv[1], result, kinds);
    case Op::Open: {
      // Only Lists can be opened from the other end; every other kind is opened with 1 and its
      // argv[1] is not read.
      int fromTop = 1;
      if (list) {
        // The TimeStamp copy reads the flag's byte whatever the argument holds.
        if (self.classWord != ClassWord::TIMESTAMP)
          if (int st = requireArg(ctx, here(__LINE__), name, argv[1], "isFromTop")) return st;
        fromTop = boolArg(argv[1]);
      }
      return vql_RovINfSetOpen(ctx, receiver, result, fromTop);
    }
    case Op::Close: return vql_RovINfSetClose(ctx, receiver, result);
    case Op::Get:
      // Only a List passes on the two arguments, with 1 as the last word to say so. For the other
      // kinds argv[1] and argv[2] are not read.
      return list ? vql_RovINfSetGet(ctx, receiver, area, result, argv[1], argv[2], 1)
                  : vql_RovINfSetGet(ctx, receiver, area, result, nullptr, nullptr, 0);
    case Op::Eoi: {
      // Step is an argument of Lists alone and is required there; the other kinds ask with step 0.
      int step = 0;
      if (list) {
        if (int st = requireArg(ctx, here(__LINE__), name, argv[1], "step")) return st;
        step = intArg(argv[1]);
      }
      return vql_RovINfSetEoi(ctx, receiver, result, step);
    }
    case Op::Sort:
      // Instances sort by a named property of theirs.
      if (self.classWord == ClassWord::COMPOSITE)
        return vql_RovINfCompositeSort(ctx, receiver, argv[1], argv[2], result);
      // Takes the class from the copy and not the local elementClass, so the class-object kinds
      // pass the same sort class as the plain ones. The Sum case does likewise.
      return vql_RovINfSetSort(ctx, receiver, argv[1], copy.elementClass, result);
    case Op::MultiSort:
      // The whole argv goes to the engine, receiver included. For any other class word the case
      // breaks out of the switch and ends in handlePENDING.
      if (self.classWord == ClassWord::COMPOSITE) return vql_RovINfCompoisteSort(ctx, argv, result);
      break;
    case Op::Delete: return vql_RovINfSetDelete(ctx, receiver, result);
    case Op::DirectAdd:
      // Unlike ADD, the isUnique cell is passed on as it is, without a check here; the other kinds
      // pass a null pointer.
      return vql_RovINfSetDirectAdd(ctx, receiver, argv[1], elementFlags, result, kinds, 0,
                                    set ? argv[2] : nullptr);
    case Op::DirectRemove:
      return vql_RovINfSetDirectRemove(ctx, receiver, argv[1], elementFlags, result);
    // The word after result is 0 when the argument is an element and 1 when it is a collection.
    case Op::HasElement: return vql_RovINfSetMember(ctx, receiver, argv[1], result, 0, 1, 1);
    case Op::HasSubset: return vql_RovINfSetMember(ctx, receiver, argv[1], result, 1, 1, list);
    // The same question as HASSUBSET with the two sides exchanged, and the 0 marks the exchange.
    // For a receiver {1, 2} and an argument {1, 2, 3} the engine is asked whether {1, 2, 3} holds
    // {1, 2}.
    case Op::IsSubset: return vql_RovINfSetMember(ctx, argv[1], receiver, result, 1, 0, list);
    case Op::HasSame: return vql_RovINfSetHasSame(ctx, receiver, argv[1], list, result);
    case Op::Copy: return vql_RovINfSetCopy(ctx, receiver, result, kinds);
    case Op::Sum: return vql_RovINfSetSum(ctx, receiver, area, copy.elementClass, result);
    case Op::Average: return vql_RovINfSetAverage(ctx, receiver, area, result);
    // Maximum and minimum share one engine; the 1 asks for the maximum and the 0 in the next case
    // for the minimum.
    case Op::Max: return vql_RovINfSetMaxMin(ctx, receiver, area, 1, result);
    case Op::Min: return vql_RovINfSetMaxMin(ctx, receiver, area, 0, result);
    case Op::InsertElement:
    case Op::InsertList: {
      // Both methods take the same arguments, so the method name is the only thing that tells an
      // element from a List to be inserted.
      const int isList = opOf(self.method) == Op::InsertList ? 1 : 0;
      return vql_RovINfSetInsert(ctx, receiver, argv[1], argv[2], result, elementFlags, isList,
                                 tuple, 0, nullptr);
    }
    case Op::ReplaceElement:
      return vql_RovINfSetReplaceCurrent(ctx, receiver, argv[1], result, 0, nullptr);
    case Op::RemoveElement:
      return vql_RovINfSetRemoveElement(ctx, receiver, result, elementFlags, 0, nullptr);
    // The number selects the operation inside one engine: 0 to 3 move without an argument, while 4
    // to 6, further down, take a count or position from argv[1]. The numbers must agree with the
    // engine's.
    case Op::Head: return vql_RovINfListOpe(ctx, receiver, nullptr, 0, result);
    case Op::Tail: return vql_RovINfListOpe(ctx, receiver, nullptr, 1, result);
    case Op::Next: return vql_RovINfListOpe(ctx, receiver, nullptr, 2, result);
    case Op::Previous: return vql_RovINfListOpe(ctx, receiver, nullptr, 3, result);
    case Op::GetElement: return vql_RovINfListGet(ctx, receiver, area, result, 0, nullptr);
    case Op::Resize:
      return vql_RovINfSetResize(ctx, receiver, argv[1], argv[2], result, elementFlags, tuple);
    case Op::NewArray:
    case Op::NewArrayOfClass: {
      // Decimal elements take their precision and scale from the two arguments that follow.
      const bool decimal = self.classWord == ClassWord::DECIMAL;
      // Here the class-object flag follows the method called, not the receiver's kind as
      // elementFlags does.
      const uint32_t flags = opOf(self.method) == Op::NewArrayOfClass ? KYT_SEL_CLASS_OBJECT : 0;
      // argv[3] and argv[4] are read only for Decimal, since the other classes' entry points have
      // no such arguments.
      return vql_RovINfSetNewArray(ctx, receiver, argv[1], argv[2], decimal ? argv[3] : nullptr,
                                   decimal ? argv[4] : nullptr, flags, result);
    }
    // The list positions pass the same words for every class, class-object Lists included.
    case Op::SkipForward: return vql_RovINfListOpe(ctx, receiver, argv[1], 5, result);
    case Op::SkipBackward: return vql_RovINfListOpe(ctx, receiver, argv[1], 6, result);
    case Op::Position: return vql_RovINfListOpe(ctx, receiver, argv[1], 4, result);
    case Op::Search: return vql_RovINfListSearch(ctx, receiver, argv[1], result);
    // The word before the last pointer selects the place: 0 for the cursor, as in INSERTELEMENT, 1
    // for the first, 2 for the last and 3 for the position in the last argument. The remove calls
    // use the same numbers.
    case Op::InsertFirst: return vql_RovINfSetInsert(ctx, receiver, argv[1], nullptr, result, 0, 0, 0, 1, nullptr);
    case Op::InsertLast: return vql_RovINfSetInsert(ctx, receiver, argv[1], nullptr, result, 0, 0, 0, 2, nullptr);
    case Op::RemoveFirst: return vql_RovINfSetRemoveElement(ctx, receiver, result, 0, 1, nullptr);
    case Op::RemoveLast: return vql_RovINfSetRemoveElement(ctx, receiver, result, 0, 2, nullptr);
    case Op::InsertElementAt:
      // The position is the second argument here, after the element, whereas REMOVEELEMENTAT and
      // GETELEMENTAT have it as their first.
      return vql_RovINfSetInsert(ctx, receiver, argv[1], nullptr, result, 0, 0, 0, 3, argv[2]);
    case Op::RemoveElementAt: return vql_RovINfSetRemoveElement(ctx, receiver, result, 0, 3, argv[1]);
    case Op::ReplaceElementAt:
      // The 1 selects the given position; REPLACEELEMENT passes 0 and no position to replace at
      // the cursor. The GETELEMENT pair is told apart in the same way.
      return vql_RovINfSetReplaceCurrent(ctx, receiver, argv[1], result, 1, argv[2]);
    case Op::GetElementAt: return vql_RovINfListGet(ctx, receiver, area, result, 1, argv[1]);
    case Op::None: break;
  }
  // Reached by a method without a row in kMembers and by MULTISORT of a class other than
  // COMPOSITE. The caller gets a reported status, not a silent success.
  return handlePENDING(self, ctx, argv, area, result);
}

// The instance PRINT and PRINTTOFILE of the numeric classes, Boolean and Locale.
int handleVALUEPRINT(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                     ValueCell *) {
  // A null file pointer selects standard output, while a NIL File cell is reported as a missing
  // argument. PRINT must therefore pass nullptr and not argv[1]. The last word, 1, ends the value
  // with a newline.
  const bool toFile = std::string_view(self.method) == "PRINTTOFILE";
  return vql_RovINfPrintValue(ctx, argv[0], toFile ? argv[1] : nullptr, 0, 0, 1);
}

}  // namespace kyt
