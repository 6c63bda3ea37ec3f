// The checked call and a File argument: the reruns of a call each find the file as the call
// found it, and the file ends as the call left it, written and read once.
#include <server/arealib.h>
#include <server/kytrov.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "checked.h"

namespace {

using kyttest::StandIn;

// This outlives a single call, so a test clears it first; one entry is added per run of
// readsThenAllocates.
std::vector<std::string> linesRead;

// argv[0] is the receiver, so the file is expected as the first argument, which is why the tests
// pass a nil before it.
FileRecord *recordOf(ValueCell **argv) { return static_cast<FileRecord *>(argv[1]->payload.p); }

// One allocation is enough to get a second run of the call, the one in which that allocation
// fails. The block is freed at once, so a successful run leaves nothing behind.
int takeAndGive(MethodContext *ctx) {
  static int32_t site = 0;
  void *p = nullptr;
  if (vql_GetArea(ctx, KYT_WORK_AREA_POOL, 8, &site, &p)) return vql_RvbErrArea(ctx, KYT_WORK_AREA_POOL);
  vql_FreeArea(ctx, KYT_WORK_AREA_POOL, p);
  return 0;
}

// The write comes before the allocation, so the run that fails has already written too.
int writesThenAllocates(MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  std::fputs("once\n", recordOf(argv)->stream);
  return takeAndGive(ctx);
}

// Reading moves the stream, so a rerun that did not find the old position would record "second\n".
// A failed read is recorded as an empty line.
int readsThenAllocates(MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  char line[32] = "";
  if (!std::fgets(line, sizeof line, recordOf(argv)->stream)) line[0] = '\0';
  linesRead.push_back(line);
  return takeAndGive(ctx);
}

class FileArguments : public StandIn {
 protected:
  FileArguments() {
    std::snprintf(record_.name, sizeof record_.name, "/tmp/kythostfile-XXXXXX");
    close(mkstemp(record_.name));
    cell_ = ValueCell{KYT_SYSTEM_FAMILY, KYT_FILE, 0, {}};
    cell_.payload.p = &record_;
  }
  ~FileArguments() override {
    if (record_.stream) std::fclose(record_.stream);
    unlink(record_.name);
  }
  // This reads through a stream of its own, so bytes still buffered in record_.stream would not
  // show.
  std::string contents() const {
    std::ifstream in(record_.name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  FileRecord record_{};
  ValueCell cell_{};
};

TEST_F(FileArguments, AWriteHappensOnce) {
  for (const char *mode : {"w", "a", "w+"}) {
    SCOPED_TRACE(mode);
    std::ofstream{record_.name};  // empty, whatever the mode keeps
    record_.stream = std::fopen(record_.name, mode);
    auto r = kyttest::host().call(writesThenAllocates, "writes", {values().nil(), cell_}, kythost::Departures{});
    EXPECT_TRUE(r.violations.empty());
    EXPECT_EQ(r.allocations, 1) << "so that the call ran twice";
    EXPECT_EQ(contents(), "once\n");
    // "once\n" is 5 bytes; a write kept from both runs would leave the position at 10.
    EXPECT_EQ(std::ftell(record_.stream), 5);
    std::fclose(record_.stream);
    // The destructor closes any stream that is not null, so a closed one must not stay here.
    record_.stream = nullptr;
  }
}

TEST_F(FileArguments, EveryRunReadsTheSameLine) {
  std::ofstream(record_.name) << "first\nsecond\n";
  record_.stream = std::fopen(record_.name, "r");
  linesRead.clear();
  auto r = kyttest::host().call(readsThenAllocates, "reads", {values().nil(), cell_}, kythost::Departures{});
  EXPECT_TRUE(r.violations.empty());
  EXPECT_EQ(linesRead, (std::vector<std::string>{"first\n", "first\n"}));
  char line[32] = "";
  ASSERT_NE(std::fgets(line, sizeof line, record_.stream), nullptr);
  EXPECT_STREQ(line, "second\n") << "the file stands where the call left it";
}

}  // namespace
