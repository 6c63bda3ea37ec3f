// Compiles and runs arbitrary patterns against arbitrary texts. The engine's fatal errors end
// one run through the handler instead of the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Regexp.h"

namespace {

struct FatalError {};

[[noreturn]] void throwFatal(const char*) { throw FatalError(); }

// Inputs stay small: the engine backtracks, and a text of n characters under repetitions of k
// choices can take k to the n tries by design. The text is cut so that this stays near a million
// whatever the pattern: at most 12 characters, fewer the more choices the pattern has.
constexpr std::size_t patternLimit = 40;
constexpr std::size_t textLimit = 12;

std::size_t textLimitFor(const std::string& pattern) {
    std::size_t choices = 2;
    for (char c : pattern) choices += c == '|' || c == '*' || c == '+' || c == '?';
    std::size_t limit = 0;
    for (double tries = 1; limit < textLimit && tries * static_cast<double>(choices) <= 1e6; ++limit)
        tries *= static_cast<double>(choices);
    return std::max<std::size_t>(limit, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setRegexpFatalHandler(throwFatal);
    if (size == 0) return 0;
    std::size_t patternLength = data[0] % (patternLimit + 1);
    if (patternLength > size - 1) patternLength = size - 1;
    std::string pattern(reinterpret_cast<const char*>(data + 1), patternLength);
    pattern = pattern.c_str();  // the engine sees zero-terminated texts
    std::string text(reinterpret_cast<const char*>(data + 1 + patternLength),
                     std::min(size - 1 - patternLength, textLimitFor(pattern)));
    text = text.c_str();

    RegexpProgram* program = nullptr;
    try {
        program = regexpCompile(pattern.c_str());
    } catch (const FatalError&) {
        return 0;
    }
    if (regexpExecute(program, text.c_str())) {
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        for (int g = 0; g < 10; ++g) {
            const char* s = regexpGroupStart(program, g);
            const char* e = regexpGroupEnd(program, g);
            if (g == 0 && (!s || !e)) std::abort();
            if (s && (s < begin || s > end)) std::abort();
            if (e && (e < begin || e > end)) std::abort();
            if (s && e && e < s && g == 0) std::abort();
        }
    }
    std::free(program);

    Regexp regexp(pattern.c_str());
    std::unique_ptr<RegexpMatch> match(regexp.match(text.c_str()));
    if (match)
        for (int slot = 0; slot < RegexpMatch::slotCount; ++slot)
            if (std::strlen(match->group(slot)) > text.size()) std::abort();
    return 0;
}
