// The data manager (server/include/server/storemgr.h): the journal functions, the trace switches
// and the store check.
#include <server/storemgr.h>

#include <array>
#include <cstring>

#include "../standin/internal.h"

namespace {

// Answers data manager calls from settings held in shared state: the entry points pass through
// standin::enter first, the journal call then builds its reply from the system state, and the
// trace calls use one Trace object. setTrace fills that object and points Dtrc into it; a reset
// restores its defaults and makes Dtrc null again.
constexpr int kJournalFunction = 34;
constexpr size_t kTraceSwitches = 512;

struct Trace {
  std::array<unsigned char, kTraceSwitches> switches{};
  int ntraceAnswer = 1;
};
Trace &trace() {
  // Made on first use and never deleted, so that Dtrc can keep pointing into its table.
  static auto *t = new Trace();
  return *t;
}

void resetTrace();

// The trace table starts absent in every new server.
[[gnu::constructor]] void registerTrace() { standin::atReset(resetTrace); }

}  // namespace

extern "C" {

unsigned char *Dtrc = nullptr;

int xstoremgr_call(int function, void *request) {
  if (int st = standin::enter("xstoremgr_call")) return st;
  if (function != kJournalFunction || !request) return 1;
  auto *r = static_cast<JournalRequest *>(request);
  const standin::SystemState &s = standin::world().system;
  // Counts as success, with r->reply left as the caller had it.
  if (s.journalReply == standin::JournalReply::None) return 0;
  const std::string text = s.journalReply == standin::JournalReply::Text ? s.journalText
                                                                          : std::string(r->input ? r->input : "");
  char *reply = standin::giveMemory(text.size());
  if (!reply) return 1;
  std::memcpy(reply, text.c_str(), text.size() + 1);
  r->reply = reply;
  return 0;
}

int ntrace(int, int) {
  // The result of enter is dropped here; the answer comes from the Trace object alone.
  standin::enter("ntrace");
  return trace().ntraceAnswer;
}

void dm1p_check_store(void) { standin::enter("dm1p_check_store"); }

}  // extern "C"

namespace {
void resetTrace() {
  trace() = Trace{};
  Dtrc = nullptr;
}
}  // namespace

namespace standin {
void setTrace(bool present, bool switch263, int ntraceAnswer) {
  trace().switches.fill(0);
  trace().switches[263] = switch263 ? 1 : 0;
  trace().ntraceAnswer = ntraceAnswer;
  Dtrc = present ? trace().switches.data() : nullptr;
}
}  // namespace standin
