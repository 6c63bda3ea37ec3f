// The Journal class: a request to the data manager's journal functions, its reply as a String.
#include <server/portkit.h>
#include <server/storemgr.h>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::Journal;
constexpr int kJournalFunctions = 34;

// The data manager's reply, given back with MEfree when the owner leaves.
struct Reply {
  char *text = nullptr;
  Reply() = default;
  Reply(const Reply &) = delete;
  Reply &operator=(const Reply &) = delete;
  ~Reply() {
    if (text) MEfree(text);
  }
};

// The reply is copied whole, however long: it is no text of the library's, and no limit of a
// String result applies to it.
int executeJournalFunction(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                           ResultArea *, ValueCell *result) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "InputString")) return st;
  JournalRequest request{3, 10, 0, sys::textOf(argv[1]), nullptr};
  xstoremgr_call(kJournalFunctions, &request);
  Reply reply;
  reply.text = request.reply;
  if (!reply.text) {
    setNil(result);
    return report(ctx, KYT_HERE(kFile), msg::NoJournalReply, name);
  }
  const size_t length = std::strlen(reply.text);
  char *body = nullptr;
  if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, static_cast<int32_t>(length + 1), &body)) return st;
  std::memcpy(body, reply.text, length + 1);
  *result = cellOf(KYT_STRING, static_cast<void *>(body));
  return 0;
}

}  // namespace

int handleJOURNAL(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                  ValueCell *result) {
  if (self.method != std::string_view("EXECUTEJOURNALFUNCTION")) return handlePENDING(self, ctx, argv, area, result);
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  return executeJournalFunction(self, ctx, argv, area, result);
}

}  // namespace kyt
