// The server's storemgr library, as the method library calls it. Filled function by function as
// the methods that call it are built.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Runs a function of the data manager on its request. Function 34, the journal functions, takes a
// JournalRequest and sets its reply (freed with MEfree) or leaves it null; 0. Stand-in: the reply
// is the instrument's text (standin::setJournalReply), by default the input itself; any other
// function answers 1 and does nothing.
int xstoremgr_call(int function, void *request);

// The trace switch table, indexed by switch number; null when tracing is not set up.
// Stand-in: 512 switches, absent until the instrument sets it up (standin::setTrace).
extern unsigned char *Dtrc;

// Whether tracing of the switch is on at that level. Stand-in: the instrument's answer, 1 by
// default.
int ntrace(int traceSwitch, int level);

// Checks the stores' consistency. Stand-in: journalled, and nothing else.
void dm1p_check_store(void);

#ifdef __cplusplus
}

#include <optional>
#include <string>

// The instrument's handles on the data manager, for the host and the tests.
namespace standin {
// The journal's reply: the input itself (the default), a text of its own, or none.
enum class JournalReply { Echo, Text, None };
void setJournalReply(JournalReply kind, std::string text = {});
// The trace table: present or absent, switch 263's state, and ntrace's answer.
void setTrace(bool present, bool switch263 = false, int ntraceAnswer = 1);
}  // namespace standin
#endif
