// The printers of Date, Time and TimeStamp collections and values: the texts of every class and
// kind, the text that does not fit, Files, and the status mappings by injected faults.
#include <kytmethod/dates.h>
#include <server/arealib.h>

#include <cstring>
#include <unistd.h>

#include "dates_support.h"

namespace {

using datetest::err;

// One chronological class as its collection printers see it.
struct ChronoCase {
  const char *word;                 // DATE, TIME, TIMESTAMP
  const char *source;               // the source word of its debug option
  int routed;                       // the source-file number of its router's reports
  const char *nilText;              // a NIL collection as text
  int overflow;
  const char *textName;             // the collection text's report name
  // Tests ask for an element by number: 0 gives the value of texts[0], and the table's lambdas
  // treat a nonzero number as 1.
  std::function<ValueCell(kythost::Values &, int)> element;  // the elements 0 and 1
  // texts[n] must be the printed form of element(values, n), because expected outputs are put
  // together from these strings and never from the values.
  const char *texts[2];
};

// The row order is relied on: the long-text test pairs rows with its own table by index, and a
// later test takes rows 0, 1 and 2 as Date, Time and TimeStamp. The Date elements run from later
// to earlier, so the expected texts also show that a collection prints in the order it was filled,
// not sorted.
const ChronoCase kClasses[] = {
    {"DATE", "rovdate", 37, "NIL", 1204501, "dateSetToString",
     [](kythost::Values &v, int n) { return n ? v.date(2000, 1, 1) : v.date(2024, 2, 29); },
     {"2024/02/29", "2000/01/01"}},
    {"TIME", "rovtime", 38, "\"NIL\"", 1204537, "timeSetToString",
     [](kythost::Values &v, int n) { return n ? v.time(23, 59, 59, 0) : v.time(10, 30, 0, 0); },
     {"10:30:00", "23:59:59"}},
    {"TIMESTAMP", "timestamp", 38, "\"NIL\"", 1204537, "timeStampSetToString",
     [](kythost::Values &v, int n) {
       // Here element 1 is the later value, the reverse of the Date row; swapping the two without
       // swapping texts would break the expected strings.
       return n ? v.timestamp(2024, 2, 29, 13, 45, 0, 0) : v.timestamp(2000, 1, 1, 0, 0, 0, 0);
     },
     {"2000/01/01 00:00:00", "2024/02/29 13:45:00"}},
};

// code becomes part of the method name, kind builds the collection value, and word is what the
// printed text starts with, so the three must describe the same kind.
struct KindCase {
  const char *code;  // IB ...
  int kind;
  const char *word;
};
// Tests pick rows by position: 0 for Bag, 1 for Set, 2 for Array and 3 for List. New kinds belong
// at the end.
const KindCase kKinds[] = {{"IB", KYT_BAG, "Bag"}, {"IS", KYT_SET, "Set"}, {"IA", KYT_ARRAY, "Array"},
                           {"IL", KYT_LIST, "List"}};

// For the Date row, "IB" and "PRINT" this gives VQL_MTD_DATE_IB_PRINT. The kind "I" names the
// method of a single value, as in VQL_MTD_DATE_I_PRINTTOFILE.
std::string method(const ChronoCase &c, const char *kind, const char *name) {
  return std::string("VQL_MTD_") + c.word + "_" + kind + "_" + name;
}

class ChronoSets : public kyttest::StandIn {
 protected:
  // A negative number in which stands for a NIL element, so {0, -1} builds the first value
  // followed by NIL, and {} builds a collection without elements.
  ValueCell collection(const ChronoCase &c, const KindCase &k, std::vector<int> which) {
    std::vector<ValueCell> elements;
    for (int n : which) elements.push_back(n < 0 ? values().nil() : c.element(values(), n));
    return values().collection(k.kind, classOf(c), elements);
  }
  // The second letter separs DATE from the two words starting with TI. For those, index 4 is the
  // terminator of TIME and the S of TIMESTAMP, so the read stays inside both strings.
  static int classOf(const ChronoCase &c) {
    return c.word[1] == 'A' ? KYT_DATE : c.word[4] == 0 ? KYT_TIME : KYT_TIMESTAMP;
  }
};

TEST_F(ChronoSets, EveryClassAndKindPrintsAndGivesTheSameText) {
  for (const ChronoCase &c : kClasses) {
    for (const KindCase &k : kKinds) {
      const std::string print = method(c, k.code, "PRINT"), text = method(c, k.code, "CONVERTTOSTRING");
      const std::string both = std::string(k.word) + "{ " + c.texts[0] + ", " + c.texts[1] + " }";
      // printed is the raw output with its line end; text is the form datetest::show gives, where
      // a string stands in quotes. For a NIL receiver the expectation comes from nilText, which is
      // unquoted for Date and quoted for the other two.
      struct Case { const char *label; ValueCell receiver; std::string printed, text; };
      const Case cases[] = {
          {"two elements", collection(c, k, {0, 1}), both + "\n", "\"" + both + "\""},
          {"a NIL element", collection(c, k, {0, -1}), std::string(k.word) + "{ " + c.texts[0] + ", NIL }\n",
           std::string("\"") + k.word + "{ " + c.texts[0] + ", NIL }\""},
          {"no elements", collection(c, k, {}), std::string(k.word) + "{ }\n", std::string("\"") + k.word + "{ }\""},
          {"EMPTY", values().empty(), "EMPTY\n", "\"EMPTY\""},
          {"NIL", values().nil(), "NIL\n", c.nilText},
      };
      for (const Case &e : cases) {
        SCOPED_TRACE(print + " " + e.label);
        auto r = kyttest::call(print, {e.receiver});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, e.printed);
        EXPECT_TRUE(r.reports.empty());
        r = kyttest::call(text, {e.receiver});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(datetest::show(r.result), e.text);
        EXPECT_TRUE(r.reports.empty());
      }
    }
  }
}

TEST_F(ChronoSets, TheDebugOptionMarksAnEmptyValueInPrintOnly) {
  for (const ChronoCase &c : kClasses) {
    SCOPED_TRACE(c.word);
    // This option stays on for the whole test. It must have no effect, which shows that the
    // printers look up the word in source instead.
    standin::setDebugOption("boo/printset/isempty", true);
    EXPECT_EQ(kyttest::call(method(c, "IS", "PRINT"), {values().empty()}).output, "EMPTY\n")
        << "each class asks under its own source word";
    const std::string source = c.source;
    standin::setDebugOption("boo/" + source + "/isempty", true);
    EXPECT_EQ(kyttest::call(method(c, "IS", "PRINT"), {values().empty()}).output, "EMPTY[VoidOid]\n");
    // Still under the switched-on option: the converted text stays plain while the printed one
    // carries the mark.
    EXPECT_EQ(datetest::show(kyttest::call(method(c, "IS", "CONVERTTOSTRING"), {values().empty()}).result),
              "\"EMPTY\"");
    // Switching it off again checks that the option is read on each print, and leaves the next
    // class with a plain start.
    standin::setDebugOption("boo/" + source + "/isempty", false);
    EXPECT_EQ(kyttest::call(method(c, "IS", "PRINT"), {values().empty()}).output, "EMPTY\n");
  }
}

TEST_F(ChronoSets, ATextThatDoesNotFitKeepsThePiecesThatDo) {
  char buffer[16];
  for (const ChronoCase &c : kClasses) {
    for (const KindCase &k : kKinds) {
      SCOPED_TRACE(method(c, k.code, "CONVERTTOSTRING"));
      // The area offers 8 bytes. The longest opening, "Array{ ", has 7 characters and leaves one
      // for the terminator, while the shortest element text, "10:30:00", has 8 and cannot follow
      // any opening.
      ResultArea area{0, 0, 8, buffer};
      auto r = kyttest::call(method(c, k.code, "CONVERTTOSTRING"), {collection(c, k, {0, 1})}, {.area = &area});
      EXPECT_EQ(r.status, 0);
      // After the first piece that does not fit nothing more is added. With "Bag{ " the closing "
      // }" would still have fitted, 5 + 2 characters and a terminator, yet it is not expected.
      EXPECT_EQ(datetest::show(r.result), std::string("\"") + k.word + "{ \"");
      // The text must lie in the caller's own area, not in newly allocated memory.
      EXPECT_EQ(r.result.payload.p, buffer);
      // A cut text is a warning with status 0, and the number in braces is the size of the area.
      EXPECT_EQ(classtest::reported(r), (std::vector<std::string>{
          "W " + std::to_string(c.overflow) + " collection text does not fit its buffer [" + c.textName + "] @" +
          std::to_string(c.routed) + " {8}"}));
    }
    // Nothing fits: an empty text.
    ResultArea tiny{0, 0, 3, buffer};
    // "EMPTY" needs 5 characters and the area has 3. The word is not cut in the middle, so the
    // result is an empty string with one report.
    auto r = kyttest::call(method(c, "IB", "CONVERTTOSTRING"), {values().empty()}, {.area = &tiny});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(datetest::show(r.result), "\"\"");
    EXPECT_EQ(r.reports.size(), 1u);
  }
}

TEST_F(ChronoSets, ALongTextStopsAt65535Characters) {
  // Each piece goes in while the text stays within 65,535 characters: "Bag{ ", the first text,
  // then ", " and a text for each further element, as far as they fit.
  const struct { const char *tail; size_t length; } full[] = {{"2024/02/29", 65535}, {", ", 65535}, {", ", 65525}};
  // Date: 5 + 10 + 5460 * 12 is exactly 65535, ending in a text. Time: 5 + 8 + 6552 * 10 is 65533,
  // and one more ", " fills it. TimeStamp: 5 + 19 + 3119 * 21 is 65523, ", " makes 65525, and the
  // next 19 characters would pass the limit.
  for (size_t n = 0; n < std::size(kClasses); ++n) {
    const ChronoCase &c = kClasses[n];
    SCOPED_TRACE(c.word);
    // 7000 elements are enough for the shortest text too: Time would need 5 + 8 + 6999 * 10 =
    // 70003 characters.
    std::vector<ValueCell> many(7000, c.element(values(), 0));
    const ValueCell bag = values().collection(KYT_BAG, classOf(c), many);
    auto r = kyttest::call(method(c, "IB", "CONVERTTOSTRING"), {bag}, {.sweepAllocations = false});
    EXPECT_EQ(r.status, 0);
    // This copies up to the terminator, so the checks below do not depend on the pool memory.
    const std::string text = static_cast<const char *>(r.result.payload.p);
    EXPECT_EQ(text.size(), full[n].length);
    EXPECT_EQ(text.substr(0, 5), "Bag{ ");
    EXPECT_EQ(text.substr(text.size() - std::strlen(full[n].tail)), full[n].tail);
    // One report for the whole text, however many elements are left out. The assertion also guards
    // the access to reports[0] below.
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, c.overflow);
    // No area was passed in, so the text came from the result pool and has to be given back here.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, r.result.payload.p);
  }
}


// A File value over a stream of the temporary folder, or over one given.
class File {
 public:
  // Makes an empty temporary file first and then opens it by name, so that mode "r" also finds an
  // existing file.
  explicit File(const char *mode) {
    std::snprintf(record_.name, sizeof record_.name, "/tmp/kytdates-XXXXXX");
    // mkstemp replaces the X characters inside record_.name, so the record holds the real path
    // from here on. Its descriptor is not needed and is closed before the stream is opened.
    const int fd = mkstemp(record_.name);
    if (fd >= 0) close(fd);
    record_.stream = std::fopen(record_.name, mode);
    temporary_ = true;
  }
  // Takes over the given stream, which the destructor closes. temporary_ stays false, so a path
  // such as /dev/full is not removed.
  File(const char *name, FILE *stream) {
    std::snprintf(record_.name, sizeof record_.name, "%s", name);
    record_.stream = stream;
  }
  // A test that closes the stream itself must set it to null, or it would be closed twice here.
  ~File() {
    if (record_.stream) std::fclose(record_.stream);
    if (temporary_) unlink(record_.name);
  }
  // A copy would close the same stream a second time, and cells already handed out point into this
  // object.
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  // The cell holds a pointer to record_, not a copy, so this object must outlive any use of the
  // cell.
  ValueCell cell() {
    ValueCell c{KYT_SYSTEM_FAMILY, KYT_FILE, 0, {}};
    c.payload.p = &record_;
    return c;
  }
  FileRecord &record() { return record_; }
  // Reads through a second stream, so it sees just what has left the buffer of the first one. A
  // file that cannot be opened gives an empty string.
  std::string contents() const {
    std::string text;
    if (FILE *f = std::fopen(record_.name, "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }

 private:
  FileRecord record_{};
  bool temporary_ = false;
};

TEST_F(ChronoSets, PrintsToAFileOpenForWriting) {
  for (const ChronoCase &c : kClasses) {
    SCOPED_TRACE(c.word);
    File file("w");
    const ValueCell bag = collection(c, kKinds[0], {0, 1});
    auto r = kyttest::call(method(c, "IB", "PRINTTOFILE"), {bag, file.cell()}, {.sweepAllocations = false});
    EXPECT_EQ(r.status, 0);
    // The single value goes to the same open file, so its line must follow the bag's line and not
    // replace it.
    r = kyttest::call(method(c, "I", "PRINTTOFILE"), {c.element(values(), 1), file.cell()}, {.sweepAllocations = false});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    // The file is still open for writing here, so the printed text must have been flushed by now
    // for this to match.
    EXPECT_EQ(file.contents(), std::string("Bag{ ") + c.texts[0] + ", " + c.texts[1] + " }\n" + c.texts[1] + "\n");
  }
}

TEST_F(ChronoSets, AFileThatCannotBeWrittenIsRefused) {
  for (const ChronoCase &c : kClasses) {
    for (const char *kind : {"I", "IL"}) {
      const std::string name = method(c, kind, "PRINTTOFILE");
      SCOPED_TRACE(name);
      // kind[1] is the terminator for "I", which selects a single value, and L for "IL", which
      // selects a list of one element.
      const ValueCell receiver = kind[1] ? collection(c, kKinds[3], {0}) : c.element(values(), 0);
      File readOnly("r"), closed("w");
      std::fclose(closed.record().stream);
      // Null marks the file as closed and keeps the destructor from closing it again. The name
      // stays in the record, and the report cites it.
      closed.record().stream = nullptr;
      auto r = kyttest::call(name, {receiver, readOnly.cell()});
      EXPECT_EQ(r.status, 1204507);
      EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{"E 1204507 [" + name + "] @10 {\"printToFile\", \"read\"}"}));
      r = kyttest::call(name, {receiver, closed.cell()});
      EXPECT_EQ(r.status, 1204512);
      EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{
          "E 1204512 [" + name + "] @10 {\"write\", \"" + closed.record().name + "\"}"}));
      // A NIL file is reported with the argument's name and from another source file number than
      // the two refusals above.
      r = kyttest::call(name, {receiver, values().nil()});
      EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{"E 1204993 [" + name + "] @44 {\"file\"}"}));
      EXPECT_EQ(readOnly.contents(), "");
    }
  }
}

TEST_F(ChronoSets, AShortWriteIsReportedAndReturned) {
  for (const ChronoCase &c : kClasses) {
    SCOPED_TRACE(c.word);
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer the device's error appears in the write itself instead of at a later flush.
    // The call has to come before any other operation on the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    // From here on device owns the stream and closes it at the end of each round.
    File device("/dev/full", full);
    // Picks out the Date row, whose single-value printer reports the operation "print" where the
    // others report "printToFile".
    const bool date = c.routed == 37 && c.texts[0][4] == '/' && std::strlen(c.texts[0]) == 10;
    // The third character tells the other two apart: a colon in "10:30:00", a digit in "2000/01/01
    // 00:00:00". A single value is reported under this inner function's name, a collection under
    // its method's name.
    const std::string single = date ? "vql_RovINfPrintDate" : c.texts[0][2] == ':' ? "vql_RovINfPrintTime" : "vql_RovINfPrintTimeStamp";
    auto r = kyttest::call(method(c, "I", "PRINTTOFILE"), {c.element(values(), 0), device.cell()});
    EXPECT_EQ(r.status, 1204506);
    EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{
        "E 1204506 [" + single + "] @10 {\"" + (date ? "print" : "printToFile") +
        "\", \"/dev/full\", 28, \"No space left on device\"}"}));
    const std::string set = method(c, "IS", "PRINTTOFILE");
    r = kyttest::call(set, {collection(c, kKinds[1], {0, 1}), device.cell()});
    EXPECT_EQ(r.status, 1204506);
    EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{
        "E 1204506 [" + set + "] @10 {\"print\", \"/dev/full\", 28, \"No space left on device\"}"}));
  }
}

struct Fault {
  const char *label;
  // Holds the function to fail, which of its calls fails, and the code it returns:
  // {"vql_OtlStGet", 2, 1184078} lets the first fetch pass and fails the second.
  kythost::InjectedFault fault;
  int status;
  const char *printed;                 // after the kind word; %s the element texts
  std::vector<std::string> reports;    // with <name> for the reporting name and <file> its router's
};

TEST_F(ChronoSets, ServerFailuresAreReportedOnceAndReturned) {
  // The first two failures come back as a code of the printers' own and print nothing, while a
  // failed fetch returns its code unchanged. By then the first element is out, and the closing
  // brace still follows, with no separator for the missing element.
  const std::vector<Fault> faults = {
      {"no locale", {"vql_RvbGetLocale", 1, 1183745}, 1204497, "", {"E 1204497 [<name>] @<file>"}},
      {"no collection", {"vql_OtlStOpenScan", 1, 1184078}, 1204990, "", {"E 1204990 [<name>] @37"}},
      {"the second fetch", {"vql_OtlStGet", 2, 1184078}, 1184078, "Bag{ <0> }\n", {"E 1184078 [<name>] @<file>"}},
  };
  for (const ChronoCase &c : kClasses) {
    const ValueCell bag = collection(c, kKinds[0], {0, 1});
    for (const Fault &f : faults) {
      for (const char *what : {"PRINT", "CONVERTTOSTRING"}) {
        const std::string name = method(c, "IB", what);
        SCOPED_TRACE(name + ": " + f.label);
        const bool text = what[0] == 'C';
        auto r = kyttest::call(name, {bag}, {.faults = {f.fault}});
        EXPECT_EQ(r.status, f.status);
        std::vector<std::string> expected;
        for (std::string line : f.reports) {
          // The conversion reports under the name of its text function, the print under the
          // method's own name.
          line.replace(line.find("<name>"), 6, text ? c.textName : name);
          // A line with a fixed number, such as the @37 of a collection that cannot be opened, has
          // no placeholder and stays as it is.
          if (size_t at = line.find("<file>"); at != std::string::npos) line.replace(at, 6, std::to_string(c.routed));
          expected.push_back(line);
        }
        EXPECT_EQ(datetest::brief(r), expected);
        std::string printed = f.printed;
        // Puts the class's texts in place of <0> and <1>, so "Bag{ <0> }" becomes "Bag{ 10:30:00
        // }" for Time.
        for (int n : {0, 1})
          if (size_t at = printed.find("<" + std::to_string(n) + ">"); at != std::string::npos)
            printed.replace(at, 3, c.texts[n]);
        if (text) {
          // A failed conversion must leave the result cell as it was, although a failed print may
          // already have put out part of its text.
          EXPECT_EQ(datetest::show(r.result), f.status ? "untouched" : "\"" + printed.substr(0, printed.size() - 1) + "\"");
        } else {
          EXPECT_EQ(r.output, printed);
        }
      }
    }
  }
}

TEST_F(ChronoSets, AScanLeftOpenIsOpenedAgainAndClosed) {
  for (const ChronoCase &c : kClasses) {
    SCOPED_TRACE(c.word);
    const ValueCell list = collection(c, kKinds[3], {0, 1});
    // Leaves a scan open on the list before it is printed. The full text expected below shows that
    // printing starts at the first element all the same.
    EXPECT_EQ(kyttest::call(method(c, "IL", "OPEN"), {list, values().boolean(true)}).status, 0);
    const std::string text = std::string("List{ ") + c.texts[0] + ", " + c.texts[1] + " }";
    auto r = kyttest::call(method(c, "IL", "PRINT"), {list});
    EXPECT_EQ(r.output, text + "\n");
    EXPECT_EQ(standin::counts().held[standin::Resource::Scan], 0) << "the scan is closed after the print";
    // The print closed the earlier scan, so the conversion needs one opened anew to meet the same
    // situation.
    EXPECT_EQ(kyttest::call(method(c, "IL", "OPEN"), {list, values().boolean(true)}).status, 0);
    r = kyttest::call(method(c, "IL", "CONVERTTOSTRING"), {list});
    EXPECT_EQ(datetest::show(r.result), "\"" + text + "\"");
    EXPECT_EQ(standin::counts().held[standin::Resource::Scan], 0);
  }
}

TEST_F(ChronoSets, AnElementWithoutATextEndsTheCollection) {
  // Date: the value library's code, reported once after the elements with the format and size.
  const ValueCell dates = collection(kClasses[0], kKinds[0], {0, 1});
  auto r = kyttest::call("VQL_MTD_DATE_IB_PRINT", {dates}, {.faults = {{"vql_DateToString", 2, 1204477}}});
  EXPECT_EQ(r.status, 1204477);
  // The separator was out before the second text failed, so an empty text stands between ", " and
  // " }", which gives the two spaces. A failed fetch, in contrast, leaves no separator.
  EXPECT_EQ(r.output, "Bag{ 2024/02/29,  }\n");
  EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{
      "E 1204477 [VQL_MTD_DATE_IB_PRINT] @37 {\"YYYY/MM/DD\", 11}"}));
  r = kyttest::call("VQL_MTD_DATE_IB_CONVERTTOSTRING", {dates}, {.faults = {{"vql_DateToString", 1, 1204477}}});
  EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{"E 1204477 [dateSetToString] @37 {\"YYYY/MM/DD\", 11}"}));
  // The reported error also leaves the conversion without a result, not with a partial text.
  EXPECT_TRUE(kythost::isUntouched(r.result));
  // Time: a format the time writer refuses.
  standin::setFormats("YYYY/MM/DD", "GG:XX");
  r = kyttest::call("VQL_MTD_TIME_IL_PRINT", {collection(kClasses[1], kKinds[3], {0, 1})});
  EXPECT_EQ(r.status, 1204486);
  EXPECT_EQ(r.output, "List{  }\n");
  EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{"E 1204486 [VQL_MTD_TIME_IL_PRINT] @38 {\"GG:XX\"}"}));
  // TimeStamp: its text reports its own failure, and nothing is reported again.
  standin::setFormats("YYYY/MM/DD", "GG:II:SS");
  r = kyttest::call("VQL_MTD_TIMESTAMP_IA_PRINT", {collection(kClasses[2], kKinds[2], {0, 1})},
                    {.faults = {{"vql_DateToString", 1, 1204477}}});
  EXPECT_EQ(r.status, 1204477);
  EXPECT_EQ(r.output, "Array{  }\n");
  // The date part of the time stamp failed, so the report carries the date format and the number
  // 37, not the 38 of this class's router.
  EXPECT_EQ(datetest::brief(r), (std::vector<std::string>{
      "E 1204477 [vql_RovINfPrintTimeStamp] @37 {\"YYYY/MM/DD\", 20}"}));
}

TEST_F(ChronoSets, ThePrintEnginesReachTheClassPrinters) {
  using ChronoFn = int(MethodContext *, const ValueCell *, ResultArea *, ValueCell *, char *, int);
  // The function is called directly here and has two ways out: with a buffer and a last argument
  // of 1 it appends, and with a result cell and no buffer it returns a new string.
  auto *chrono = classtest::shared<ChronoFn>("vql_RovINfPrintToStringChronoDefault");
  for (const ChronoCase &c : kClasses) {
    SCOPED_TRACE(c.word);
    const ValueCell v = c.element(values(), 0);
    // 65,535 characters and the terminator.
    std::string dst(65536, '\0'), appended;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Three bytes, so the terminator is copied too and the appended text has to start right
      // after "x=".
      std::memcpy(dst.data(), "x=", 3);
      const int st = chrono(ctx, &v, nullptr, nullptr, dst.data(), 1);
      if (st == 0) appended = dst.c_str();
      return st;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(appended, std::string("x=") + c.texts[0]);
    ValueCell result = kythost::untouched();
    r = kyttest::scope([&](MethodContext *ctx) { return chrono(ctx, &v, nullptr, &result, nullptr, 0); });
    EXPECT_EQ(datetest::show(result), std::string("\"") + c.texts[0] + "\"");
    // The string was made without an area, so it is freed into the result pool as in the long-text
    // test.
    vql_FreeArea(standin::context(), KYT_RESULT_AREA_POOL, result.payload.p);
    // A text that does not fit the 65,535 characters is not appended: -1, the caller's to report.
    std::string nearlyFull(65530, 'x');
    // The added zero bytes end the string at 65530 characters and leave room for 5 more, fewer
    // than the 8 of the shortest text.
    nearlyFull.resize(65536, '\0');
    // The next call runs outside a scope, so older reports are removed first; otherwise the last
    // check could not tell whose they are.
    standin::clearReports();
    EXPECT_EQ(chrono(standin::context(), &v, nullptr, nullptr, nearlyFull.data(), 1), -1);
    // The old text is unchanged: nothing is appended in part.
    EXPECT_EQ(std::strlen(nearlyFull.c_str()), 65530u);
    EXPECT_TRUE(standin::reports().empty());
  }
}

}  // namespace
