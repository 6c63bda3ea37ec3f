// The runtime's message table: a short text for each code, so that a report reads at a glance.
#include "world.h"

#include <algorithm>
#include <array>

namespace standin {

namespace {
struct Message { int32_t code; bool warning; const char *text; };

constexpr std::array messages = {
    Message{1193001, false, "no area available in the pool"},
    Message{1204433, false, "method not supported"},
    Message{1204503, false, "count, position, step or length out of range"},
    Message{1204652, false, "element not added"},
    Message{1204653, false, "argument value not allowed"},
    Message{1204661, false, "no value for MAX, MIN or AVERAGE"},
    Message{1204675, false, "the object table refused the change"},
    Message{1204908, false, "value information of a tuple element not available"},
    Message{1204989, false, "the collection is EMPTY"},
    Message{1204990, false, "collection object invalid"},
    Message{1204993, false, "required argument is NIL"},
    Message{1204996, false, "second operand or value invalid"},
    Message{1204998, false, "numeric overflow"},
    Message{1205003, true, "String result cut at 65,535 characters"},
    Message{1205006, false, "element not added: already there"},
    Message{1205011, false, "no scan open"},
    Message{1205141, false, "ByteSequence result longer than 65,536 bytes"},
    Message{1205163, true, "an element was read with a warning"},
    Message{1205169, true, "String result cut to the area's capacity"},
    Message{1205170, true, "ByteSequence result cut to the area's capacity"},
    Message{1205256, true, "text cut at 65,535 characters"},
};

const Message *find(int32_t code) {
  auto it = std::find_if(messages.begin(), messages.end(),
                         [code](const Message &m) { return m.code == code; });
  return it == messages.end() ? nullptr : &*it;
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
