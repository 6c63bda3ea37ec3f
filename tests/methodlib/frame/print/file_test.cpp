// Printing to a File: the checks before a File is written or read, the file error reports,
// and the default printers of Locale and File values.
#include <cerrno>
#include <cstring>

#include "print_support.h"

namespace {

using printtest::shared;
using printtest::TempFile;

// Adds nothing to StandIn but a suite name of its own. The tests build cells with values() and run
// the library inside kyttest::scope, whose result carries the status, the captured output and the
// reports.
class PrintToFile : public kyttest::StandIn {};

TEST_F(PrintToFile, WritesToAFileOpenForWriting) {
  // Each mode here lets the stream write; "w+" also lets it read, which must not make the write
  // check refuse it.
  for (const char *mode : {"w", "a", "w+"}) {
    SCOPED_TRACE(mode);
    TempFile file(mode);
    // The inner quotes show that a String goes to a file in its quoted form: to the "file" arrives
    // between quotes, with a backslash before each inner quote and a newline at the end.
    ValueCell v = values().string("to the \"file\"");
    auto r = kyttest::scope([&](MethodContext *ctx) {
      // Clearing belongs inside the body, because scope may run the body more than once and a
      // second run would leave the text in the file twice.
      file.clear();
      return printtest::printValue()(ctx, &v, file.cell(), 1, 0, 1);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "") << "nothing on standard output";
    // contents() opens the file a second time by name while the first stream is still open, so
    // text left in that stream's buffer would be missing here.
    EXPECT_EQ(file.contents(), "\"to the \\\"file\\\"\"\n") << "flushed before the call returned";
  }
}

// One way a File can be unfit for writing, with the code and the ordered inserts its single report
// must carry.
struct Refusal {
  const char *name;
  const char *mode;    // nullptr: a File whose stream is closed
  bool closeDescriptor;
  int32_t code;
  std::vector<std::string> inserts;  // after the file name is substituted for "<name>"
};

class PrintToFileRefused : public kyttest::StandIn, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PrintToFileRefused, PrintsNothing) {
  const Refusal &c = GetParam();
  // The closed case also opens the file first, with "w", so that the record has a real name for
  // the report and contents() has a file to read.
  TempFile file(c.mode ? c.mode : "w");
  if (!c.mode) {
    std::fclose(file.record()->stream);
    // The null pointer is what marks the File as closed, and it also keeps the TempFile destructor
    // from closing the same stream twice.
    file.record()->stream = nullptr;
  }
  // A stream whose descriptor was closed under it; the number is far above any the capture of
  // standard output could take again.
  FILE *own = file.record()->stream;
  if (c.closeDescriptor) {
    // dup2 puts a copy of the descriptor at 900 and fdopen wraps that copy. Closing 900 then
    // leaves a non-null stream without a descriptor, while own keeps its own descriptor open.
    file.record()->stream = fdopen(dup2(fileno(own), 900), "w");
    close(900);
  }
  ValueCell v = values().integer(7);
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return printtest::printValue()(ctx, &v, file.cell(), 0, 0, 1);
  });
  if (c.closeDescriptor) {
    // Frees the temporary stream, whose descriptor is already gone, and puts own back so that the
    // TempFile destructor closes the real one.
    std::fclose(file.record()->stream);
    file.record()->stream = own;
  }
  EXPECT_EQ(r.status, c.code);
  ASSERT_EQ(r.reports.size(), 1u);
  const standin::Report &rep = r.reports[0];
  EXPECT_EQ(rep.code, c.code);
  EXPECT_EQ(rep.name, "vql_RovINfPrintValue");
  std::vector<std::string> inserts;
  for (const auto &in : rep.inserts) inserts.push_back(in.text);
  std::vector<std::string> expected = c.inserts;
  // mkstemp picks a new file name on each run, so the table holds a placeholder that is replaced
  // here.
  for (auto &e : expected)
    if (e == "<name>") e = file.record()->name;
  EXPECT_EQ(inserts, expected);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(file.contents(), "");
}

// A wrong mode gives 1204507 with the operation and the mode, while a missing stream and a dead
// descriptor both give 1204512 with the operation and the file name. The row names become test
// names, so they must be plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintToFileRefused,
    ::testing::Values(Refusal{"ReadOnly", "r", false, 1204507, {"printToFile", "read"}},
                      Refusal{"Closed", nullptr, false, 1204512, {"write", "<name>"}},
                      Refusal{"DescriptorGone", "w", true, 1204512, {"write", "<name>"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A NIL cell differs from a null file argument: the null pointer selects standard output, the NIL
// value is an error that names the argument.
TEST_F(PrintToFile, ANilFileIsRefusedByName) {
  ValueCell v = values().integer(7), nil = values().nil();
  auto r = kyttest::scope([&](MethodContext *ctx) {
    return printtest::printValue()(ctx, &v, &nil, 0, 0, 1);
  });
  EXPECT_EQ(r.status, 1204993);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].name, "vql_RovINfPrintValue");
  ASSERT_EQ(r.reports[0].inserts.size(), 1u);
  EXPECT_EQ(r.reports[0].inserts[0].text, "file");
  EXPECT_EQ(r.output, "");
}

// The open mode comes from the descriptor: a file that anyone may write, opened for reading,
// may still be read and not written.
TEST_F(PrintToFile, StatusChecksFollowTheOpenModeNotThePermissions) {
  auto *writable = shared<printtest::FileStatusFn>("vql_RovINfFileWriteStatus");
  auto *readable = shared<printtest::FileStatusFn>("vql_RovINfFileReadStatus");
  struct Case { const char *mode; int32_t write; int32_t read; };
  // Each row gives the mode, the status of the write check and the status of the read check; "r+"
  // must pass both.
  for (const Case &c : {Case{"r", 1204507, 0}, Case{"w", 0, 1204507}, Case{"a", 0, 1204507},
                        Case{"r+", 0, 0}}) {
    SCOPED_TRACE(c.mode);
    TempFile file(c.mode);
    auto r = kyttest::scope([&](MethodContext *ctx) { return writable(ctx, "VQL_MTD_X", "op", file.record()); });
    EXPECT_EQ(r.status, c.write);
    r = kyttest::scope([&](MethodContext *ctx) { return readable(ctx, "VQL_MTD_X", "op", file.record()); });
    EXPECT_EQ(r.status, c.read);
    // By now r holds the result of the read check. For "w" and "a" alike the second insert is the
    // same phrase, not the mode string.
    if (c.read) {
      ASSERT_EQ(r.reports.size(), 1u);
      EXPECT_EQ(r.reports[0].name, "VQL_MTD_X");
      ASSERT_EQ(r.reports[0].inserts.size(), 2u);
      EXPECT_EQ(r.reports[0].inserts[0].text, "op");
      EXPECT_EQ(r.reports[0].inserts[1].text, "write or append");
    }
  }
}

TEST_F(PrintToFile, AClosedFileCannotBeRead) {
  auto *readable = shared<printtest::FileStatusFn>("vql_RovINfFileReadStatus");
  // Zero initialisation leaves the stream null, which makes the File closed; only the name is
  // filled in, for the report.
  FileRecord record{};
  std::snprintf(record.name, sizeof record.name, "notes.txt");
  auto r = kyttest::scope([&](MethodContext *ctx) { return readable(ctx, "VQL_MTD_FILE_I_READ", "read", &record); });
  EXPECT_EQ(r.status, 1204512);
  EXPECT_EQ(kyttest::described(r).size(), 1u);
  ASSERT_EQ(r.reports.size(), 1u);
  // Integer division drops the last four digits, so any location from 10100000 to 10109999 passes.
  EXPECT_EQ(r.reports[0].location / 10000, 1010) << "reported by the file error routine";
  ASSERT_EQ(r.reports[0].inserts.size(), 2u);
  EXPECT_EQ(r.reports[0].inserts[0].text, "read");
  EXPECT_EQ(r.reports[0].inserts[1].text, "notes.txt");
}

class FileErrors : public kyttest::StandIn {};

TEST_F(FileErrors, EachCodeCarriesItsInserts) {
  using ErrorFn = void(MethodContext *, const char *, int, const char *, const char *);
  auto *fileError = shared<ErrorFn>("vql_RovINfFileError");
  auto insertsOf = [](const standin::Report &rep) {
    std::vector<standin::Insert> out = rep.inserts;
    return out;
  };
  using I = standin::Insert;
  struct Case { int code; std::vector<standin::Insert> inserts; };
  // The routine is handed both "one" and "two" for every code, and the code decides how many it
  // uses. 1204506 also adds the errno number and its message.
  const Case cases[] = {
      {1204427, {I{KYT_INSERT_STRING, "one", 0}}},
      {1204507, {I{KYT_INSERT_STRING, "one", 0}, I{KYT_INSERT_STRING, "two", 0}}},
      {1204511, {I{KYT_INSERT_STRING, "one", 0}}},
      {1204512, {I{KYT_INSERT_STRING, "one", 0}, I{KYT_INSERT_STRING, "two", 0}}},
      {1204506, {I{KYT_INSERT_STRING, "one", 0}, I{KYT_INSERT_STRING, "two", 0},
                 I{KYT_INSERT_INT, "", ENOENT}, I{KYT_INSERT_STRING, std::strerror(ENOENT), 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    auto r = printtest::reportingScope([&](MethodContext *ctx) {
      // Set directly before the call, inside the body, so that no library call in between can
      // change the value that 1204506 reports.
      errno = ENOENT;
      fileError(ctx, "VQL_MTD_FILE_I_OPEN", c.code, "one", "two");
      return 0;
    });
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, c.code);
    EXPECT_EQ(r.reports[0].name, "VQL_MTD_FILE_I_OPEN");
    EXPECT_EQ(insertsOf(r.reports[0]), c.inserts);
  }
  // The plain scope is enough here, as this code is expected to give neither a report nor a
  // failing status.
  auto r = kyttest::scope([&](MethodContext *ctx) {
    fileError(ctx, "VQL_MTD_FILE_I_OPEN", 1204433, "one", "two");
    return 0;
  });
  EXPECT_TRUE(r.reports.empty()) << "a code without inserts of its own reports nothing";
}

class DefaultPrinters : public kyttest::StandIn {};

TEST_F(DefaultPrinters, PrintNilAndRefuseAnyOtherValue) {
  for (const char *name : {"vql_RovINfPrintLocaleDefault", "vql_RovINfPrintFileDefault"}) {
    SCOPED_TRACE(name);
    auto *print = shared<printtest::DefaultFn>(name);
    // The same Locale cell is the non-NIL value for both printers, the File one included.
    ValueCell nil = values().nil(), other = ValueCell{KYT_SYSTEM_FAMILY, KYT_LOCALE, 0, {.i = 1}};
    auto r = kyttest::scope([&](MethodContext *ctx) { return print(ctx, &nil, stdout); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "NIL");
    // The printer reports 1204580 but answers 0 and writes nothing, so the call needs the scope
    // that allows a report together with success.
    r = printtest::reportingScope([&](MethodContext *ctx) { return print(ctx, &other, stdout); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].code, 1204580);
    EXPECT_EQ(r.reports[0].name, name);
    EXPECT_EQ(r.reports[0].location / 10000, 1048);
  }
}

}  // namespace
