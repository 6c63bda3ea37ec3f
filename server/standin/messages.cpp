// The runtime's message table: a short text for each code, so that a report reads at a glance.
#include "world.h"

#include <algorithm>

namespace standin {

namespace {
struct Message { int32_t code; bool warning; const char *text; };

// Each area of the library keeps its own rows: Message{code, warning, text},
const Message messages[] = {
#include "messages_frame.inc"
#include "messages_collections.inc"
#include "messages_classes.inc"
#include "messages_strings.inc"
#include "messages_print.inc"
#include "messages_objects.inc"
#include "messages_dates.inc"
#include "messages_schema.inc"
#include "messages_classtext.inc"
#include "messages_sorts.inc"
#include "messages_system.inc"
#include "messages_edits.inc"
#include "messages_locale.inc"
#include "messages_manage.inc"
};

const Message *find(int32_t code) {
  auto it = std::find_if(std::begin(messages), std::end(messages),
                         [code](const Message &m) { return m.code == code; });
  return it == std::end(messages) ? nullptr : &*it;
}
}  // namespace

std::string_view messageText(int32_t code) {
  const Message *m = find(code);
  return m ? m->text : "(no text)";
}

bool isWarning(int32_t code) {
  const Message *m = find(code);
  return m && m->warning;
}

}  // namespace standin
