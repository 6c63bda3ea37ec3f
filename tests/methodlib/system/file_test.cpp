// File: opening by mode and path, reading lines back, writing, the name, flushing and closing
// with the system's refusals reported, printing into a File, and the older OPENOLD and CLOSEOLD.
#include <server/arealib.h>

#include <cerrno>
#include <cstring>

#include "system_support.h"

namespace {

using kyttest::StandIn;
using systest::call;
using systest::classOf;
using systest::Outcome;
using systest::outcomeOf;
using systest::textOf;

// The fixture behind the tests. Method calls go through systest::call with the receiver as first
// argument, which open() and on() put there, and their outcomes are compared whole: status, result
// and reports. Files that come from opened() are closed by TearDown; a test that calls open()
// itself closes the File or adds it to open_.
class Files : public StandIn {
 protected:
  ValueCell s(const std::string &t) { return values().string(t); }
  ValueCell nil() { return values().nil(); }
  // Hands back the status unchecked, so that refusals can be tested; the class object is the
  // receiver and goes ahead of path and mode.
  kythost::CallResult open(const std::string &path, const char *mode) {
    return call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), s(path), s(mode)});
  }
  // A File opened that must open; closed when the test ends.
  ValueCell opened(const std::string &path, const char *mode) {
    auto r = open(path, mode);
    EXPECT_EQ(r.status, 0) << path;
    // Only a File that did open is remembered, so TearDown never hands the result of a failed open
    // to I_CLOSE. The caller then gets NIL, on which the methods return status 0, and the test
    // runs on to its other expectations.
    if (r.status == 0) open_.push_back(r.result);
    return r.status == 0 ? r.result : nil();
  }
  void TearDown() override {
    // The Files are closed before the base fixture is taken down. One that the test has closed
    // already does no harm here, since a second close does nothing.
    for (const ValueCell &f : open_) call("VQL_MTD_FILE_I_CLOSE", {f});
    StandIn::TearDown();
  }
  kythost::CallResult on(const char *method, const ValueCell &file, std::vector<ValueCell> more = {},
                         kythost::CallOptions options = {}) {
    // Callers name only the arguments after the receiver: on("PUTSTRING", f, {s("x")}) calls
    // VQL_MTD_FILE_I_PUTSTRING with f and "x".
    more.insert(more.begin(), file);
    return call(std::string("VQL_MTD_FILE_I_") + method, std::move(more), std::move(options));
  }
  // Builds the expected text of a report: code 1204511 with method "C_OPEN" and the insert q("rw")
  // gives E 1204511 file name refused [VQL_MTD_FILE_C_OPEN] @10 {"rw"}. Inserts are joined as they
  // come, so texts need q() and numbers must not have it.
  static std::string error(int code, const char *text, const char *method, std::vector<std::string> inserts) {
    std::string out = "E " + std::to_string(code) + " " + text + " [VQL_MTD_FILE_" + method + "] @10 {";
    for (size_t i = 0; i < inserts.size(); ++i) out += (i ? ", " : "") + inserts[i];
    return out + "}";
  }
  static std::string q(const std::string &t) { return "\"" + t + "\""; }
  systest::Folder folder;
  std::vector<ValueCell> open_;
};

TEST_F(Files, Modes) {
  // The file has to exist first, because the loop starts with "r", which creates nothing.
  systest::write(folder / "f", "x\n");
  for (const char *mode : {"r", "w", "a"}) {
    SCOPED_TRACE(mode);
    auto r = open(folder / "f", mode);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(on("GETFILENAME", r.result).result), folder / "f");
    on("CLOSE", r.result);
  }
  // A second letter, a plus sign, a capital and an empty mode are all refused, although C's fopen
  // would take "w+". The insert is the mode, not the path.
  for (const char *mode : {"rw", "w+", "R", ""})
    EXPECT_EQ(outcomeOf(open(folder / "f", mode)),
              (Outcome{1204511, "untouched", {error(1204511, "file name refused", "C_OPEN", {q(mode)})}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), nil(), s("r")})),
            (Outcome{1204993, "untouched", {error(1204993, "required argument is NIL", "C_OPEN", {q("fileName")})}}));
  EXPECT_EQ(outcomeOf(call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), s("f"), nil()})),
            (Outcome{1204993, "untouched", {error(1204993, "required argument is NIL", "C_OPEN", {q("mode")})}}));
}

TEST_F(Files, PathsUpTo259Characters) {
  const std::string dir = folder.path() + "/";
  // The limit counts the whole path, slash included: with a dir of 21 characters the name gets
  // 238, which makes 259. The subtraction is unsigned, so dir must not be longer than 259.
  const std::string fits = dir + std::string(259 - dir.size(), 'p');
  const std::string tooLong = fits + "p";
  opened(fits, "w");
  // Counted while the File just opened still holds its record; the refused opens below must leave
  // the number as it is.
  const int records = standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL);
  EXPECT_EQ(outcomeOf(open(tooLong, "w")),
            (Outcome{1204427, "untouched", {error(1204427, "the file cannot be used", "C_OPEN", {q(tooLong)})}}));
  EXPECT_EQ(outcomeOf(open(tooLong, "rw")).status, 1204427) << "the length is checked before the mode";
  const std::string missing = folder / "missing";
  // A refusal by the system carries four inserts: the operation, the path, the error number and
  // its text. The 2 is ENOENT, given bare because numbers are not quoted.
  EXPECT_EQ(outcomeOf(open(missing, "r")),
            (Outcome{1204506, "untouched",
                     {error(1204506, "file error", "C_OPEN", {q("open"), q(missing), "2", q(std::strerror(ENOENT))})}}));
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), records) << "a failed open keeps no record";
}

TEST_F(Files, LinesReadBack) {
  systest::write(folder / "lines", "abc\ndef");
  for (const char *method : {"GETSTRING", "CONVERTTOSTRING"}) {
    SCOPED_TRACE(method);
    const ValueCell f = opened(folder / "lines", "r");
    // The two methods differ only in the line end: from "abc\ndef" one returns "abc\n", the other
    // "abc". The last line has none to keep, so both return "def".
    const bool keeps = std::string(method) == "CONVERTTOSTRING";
    EXPECT_EQ(outcomeOf(on(method, f)), (Outcome{0, keeps ? "abc\n" : "abc", {}}));
    EXPECT_EQ(outcomeOf(on(method, f)), (Outcome{0, "def", {}})) << "a last line without its line end, whole";
    // The end is no error: status 0 and no report, so a reading loop has to stop on the NIL
    // result. A NIL receiver answers just the same.
    EXPECT_EQ(outcomeOf(on(method, f)), (Outcome{0, "NIL", {}})) << "the end of the file";
    EXPECT_EQ(outcomeOf(on(method, nil())), (Outcome{0, "NIL", {}}));
  }
}

TEST_F(Files, ALineCutToTheAreaAndOneThatCouldNotBeKept) {
  systest::write(folder / "lines", "abcdef\nxyz\n");
  const ValueCell f = opened(folder / "lines", "r");
  std::vector<char> buffer(4);
  // Four bytes take three characters, so "abcdef" comes back as "abc" with a warning and status 0.
  // The rest of the line is not kept for later: the reads below go on with "xyz", not "def".
  ResultArea area{0, 0, 4, buffer.data()};
  auto r = on("GETSTRING", f, {}, {.area = &area});
  EXPECT_EQ(outcomeOf(r), (Outcome{0, "abc", {"W 1205169 String result cut to the area's capacity [VQL_MTD_FILE_I_GETSTRING] @42"}}));
  EXPECT_EQ(r.result.payload.p, buffer.data());
  // The line whose result block cannot be had is put back for the next read.
  MethodEntry getString = kyttest::host().library().entry("VQL_MTD_FILE_I_GETSTRING");
  // The entry is called directly, not through on(), so that the allocation fault can be set after
  // the arguments are laid out and right before the call.
  auto failed = kyttest::scope([&](MethodContext *ctx) {
    std::vector<ValueCell> cells(kythost::kArgvCells, vql_NilOid);
    cells[0] = f;
    std::vector<ValueCell *> argv;
    // argv points into cells, so cells must not grow once this loop has run; the list ends with a
    // null pointer.
    for (auto &c : cells) argv.push_back(&c);
    argv.push_back(nullptr);
    ValueCell result{};
    standin::failAllocation(2);
    return getString(ctx, argv.data(), nullptr, &result);
  }, {.sweepAllocations = false});
  EXPECT_EQ(failed.status, KYTROV_NO_AREA);
  // "xyz" is the last line, so a read that had lost it would make this one return NIL.
  EXPECT_EQ(outcomeOf(on("GETSTRING", f)), (Outcome{0, "xyz", {}}));
}

TEST_F(Files, WritingAndFlushing) {
  const ValueCell f = opened(folder / "out", "w");
  // PUTSTRING adds no line end of its own: "abc\n", "" and "def" make "abc\ndef" in the file.
  EXPECT_EQ(outcomeOf(on("PUTSTRING", f, {s("abc\n")})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(outcomeOf(on("PUTSTRING", f, {s("")})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(outcomeOf(on("PUTSTRING", f, {s("def")})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(outcomeOf(on("FLUSH", f)), (Outcome{0, "untouched", {}}));
  // Read while the File is still open, so the text can be there only because it was passed on
  // before any close.
  EXPECT_EQ(systest::contents(folder / "out"), "abc\ndef") << "each written once";
  EXPECT_EQ(outcomeOf(on("PUTSTRING", f, {nil()})),
            (Outcome{1204993, "untouched", {error(1204993, "required argument is NIL", "I_PUTSTRING", {q("string")})}}));
  // A NIL receiver gives NIL with status 0, whereas a NIL argument is an error.
  EXPECT_EQ(outcomeOf(on("PUTSTRING", nil(), {s("x")})), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(on("FLUSH", nil())), (Outcome{0, "NIL", {}}));
}

TEST_F(Files, TheWrongWayRound) {
  systest::write(folder / "in", "abc\n");
  const ValueCell reading = opened(folder / "in", "r"), writing = opened(folder / "out", "a");
  // The inserts name the refused operation and the way the File is open. A File opened with "a" is
  // described as "write or append", so the report does not tell those two modes apart.
  EXPECT_EQ(outcomeOf(on("PUTSTRING", reading, {s("x")})),
            (Outcome{1204507, "untouched",
                     {error(1204507, "the file is not open for this operation", "I_PUTSTRING", {q("putString"), q("read")})}}));
  EXPECT_EQ(outcomeOf(on("GETSTRING", writing)),
            (Outcome{1204507, "untouched",
                     {error(1204507, "the file is not open for this operation", "I_GETSTRING",
                            {q("getString"), q("write or append")})}}));
  EXPECT_EQ(systest::contents(folder / "in"), "abc\n");
}

TEST_F(Files, AfterClose) {
  systest::write(folder / "in", "abc\n");
  auto r = open(folder / "in", "r");
  ASSERT_EQ(r.status, 0);
  const ValueCell f = r.result;
  EXPECT_EQ(outcomeOf(on("CLOSE", f)), (Outcome{0, "untouched", {}}));
  // The record outlives the close, so the cell can still be passed to methods. The report says
  // "read" here, not "getString" as it does for a File open the wrong way, and its second insert
  // is empty.
  EXPECT_EQ(outcomeOf(on("GETSTRING", f)),
            (Outcome{1204512, "untouched", {error(1204512, "the file is not open", "I_GETSTRING", {q("read"), q("")})}}));
  // The name goes with the close, yet asking for it is no error.
  EXPECT_EQ(outcomeOf(on("GETFILENAME", f)), (Outcome{0, "NIL", {}}));
  EXPECT_EQ(outcomeOf(on("CLOSE", f)), (Outcome{0, "untouched", {}})) << "closing again does nothing";
  EXPECT_EQ(outcomeOf(on("CLOSE", nil())), (Outcome{0, "NIL", {}}));
}

// A write the system cannot take is reported when the stream passes it on.
TEST_F(Files, LostWritesAreReported) {
  // On Linux this device refuses every write with ENOSPC. A short text stays in the stream's
  // buffer, so PUTSTRING succeeds and the loss shows only at the flush or the close.
  const std::string full = "/dev/full";
  const std::vector<std::string> inserts = {"", q(full), std::to_string(ENOSPC), q(std::strerror(ENOSPC))};
  // Fills the blank first insert with the operation that failed, the only part in which the two
  // reports' inserts differ.
  auto with = [&](const char *word) {
    std::vector<std::string> out = inserts;
    out[0] = q(word);
    return out;
  };
  const ValueCell f = opened(full, "w");
  EXPECT_EQ(on("PUTSTRING", f, {s("abc")}).status, 0) << "held in the stream's buffer";
  EXPECT_EQ(outcomeOf(on("FLUSH", f)), (Outcome{1204506, "untouched", {error(1204506, "file error", "I_FLUSH", with("flush"))}}));
  // A second File, so that the close meets unwritten text of its own and not what the failed flush
  // left behind.
  auto r = open(full, "w");
  ASSERT_EQ(r.status, 0);
  on("PUTSTRING", r.result, {s("abc")});
  EXPECT_EQ(outcomeOf(on("CLOSE", r.result)), (Outcome{1204506, "untouched", {error(1204506, "file error", "I_CLOSE", with("close"))}}));
  // In C a stream is gone after fclose even when fclose fails, so a pointer kept in the record
  // would dangle and a second close would use it.
  EXPECT_EQ(static_cast<const FileRecord *>(r.result.payload.p)->stream, nullptr) << "closed all the same";
  EXPECT_EQ(outcomeOf(on("GETFILENAME", r.result)), (Outcome{0, "NIL", {}}));
}

// A String Set printed into a File reads back line by line.
TEST_F(Files, APrintedSetReadsBack) {
  const ValueCell out = opened(folder / "set", "w");
  const ValueCell set = values().collection(KYT_SET, KYT_STRING, {s("a"), s("b")});
  EXPECT_EQ(call("VQL_MTD_STRING_IS_PRINTTOFILE", {set, out, values().boolean(true)}).status, 0);
  EXPECT_EQ(call("VQL_MTD_STRING_I_PRINTTOFILE", {s("last"), out, values().boolean(false)}).status, 0);
  // The Set goes on one line with its elements quoted, the single String bare, each with a line
  // end. There is no FLUSH and out is still open, so printing itself must pass the text on.
  EXPECT_EQ(systest::contents(folder / "set"), "Set{ \"a\", \"b\" }\nlast\n");
  const ValueCell in = opened(folder / "set", "r");
  EXPECT_EQ(textOf(on("GETSTRING", in).result), "Set{ \"a\", \"b\" }");
  EXPECT_EQ(textOf(on("GETSTRING", in).result), "last");
}

TEST_F(Files, OpenOldAndCloseOld) {
  const char *openOld = "VQL_MTD_FILE_C_OPENOLD", *closeOld = "VQL_MTD_FILE_I_CLOSEOLD";
  systest::write(folder / "old", "gone\n");
  // OPENOLD takes no mode: it opens for writing and empties a file that exists.
  auto r = call(openOld, {classOf(KYT_FILE), s(folder / "old")});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(systest::contents(folder / "old"), "") << "truncated";
  EXPECT_EQ(on("PUTSTRING", r.result, {s("new")}).status, 0);
  EXPECT_EQ(outcomeOf(call(closeOld, {r.result})), (Outcome{0, "untouched", {}}));
  EXPECT_EQ(static_cast<const FileRecord *>(r.result.payload.p)->stream, nullptr);
  EXPECT_EQ(outcomeOf(call(closeOld, {r.result})), (Outcome{0, "untouched", {}})) << "twice";
  EXPECT_EQ(systest::contents(folder / "old"), "new");
  // Unlike CLOSE, which answers a NIL receiver with NIL, CLOSEOLD leaves the result untouched.
  EXPECT_EQ(outcomeOf(call(closeOld, {nil()})), (Outcome{0, "untouched", {}}));

  const std::string folderPath = folder.path();
  // A folder cannot be opened for writing, which gives EISDIR. OPENOLD reports under the name
  // File.open, so error() cannot build these texts.
  EXPECT_EQ(outcomeOf(call(openOld, {classOf(KYT_FILE), s(folderPath)})),
            (Outcome{1204506, "untouched",
                     {"E 1204506 file error [File.open] @10 {\"open\", " + q(folderPath) + ", " + std::to_string(EISDIR) +
                      ", " + q(std::strerror(EISDIR)) + "}"}}));
  EXPECT_EQ(outcomeOf(call(openOld, {classOf(KYT_FILE), nil()})),
            (Outcome{1204993, "untouched", {"E 1204993 required argument is NIL [File.open] @22 {\"File\"}"}}));
  const std::string tooLong(260, 'p');
  EXPECT_EQ(outcomeOf(call(openOld, {classOf(KYT_FILE), s(tooLong)})),
            (Outcome{1204427, "untouched", {"E 1204427 the file cannot be used [File.open] @10 {" + q(tooLong) + "}"}}));
  // Closing does not give the record back: the one block belongs to the first open, whose stream
  // is long closed. The three refused opens add none.
  EXPECT_EQ(standin::counts().areaBlocks.at(KYT_RESULT_AREA_POOL), 1) << "only the record of the open File";
}

TEST_F(Files, TheRecordIsNeverTheCallersArea) {
  // Filled with 'x' so that any byte written into the area shows. GETSTRING does place its result
  // in such an area, but a File's record has to last beyond the call that made it.
  std::vector<char> buffer(300, 'x');
  ResultArea area{0, 0, 300, buffer.data()};
  auto r = call("VQL_MTD_FILE_C_OPEN", {classOf(KYT_FILE), s(folder / "a"), s("w")}, {.area = &area});
  ASSERT_EQ(r.status, 0);
  open_.push_back(r.result);
  EXPECT_NE(r.result.payload.p, buffer.data());
  EXPECT_EQ(buffer, std::vector<char>(300, 'x'));
}

}  // namespace
