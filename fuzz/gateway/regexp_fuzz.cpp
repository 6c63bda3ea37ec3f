// Compiles and runs arbitrary patterns against arbitrary texts. The engine's fatal errors end
// one run through the handler instead of the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Regexp.h"

namespace {

struct FatalError {};

[[noreturn]] void throwFatal(const char*) { throw FatalError(); }

// Inputs stay small: the engine backtracks, and a long text under nested repetitions takes
// exponential time by design.
constexpr std::size_t patternLimit = 40;
constexpr std::size_t textLimit = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setRegexpFatalHandler(throwFatal);
    if (size == 0) return 0;
    std::size_t patternLength = data[0] % (patternLimit + 1);
    if (patternLength > size - 1) patternLength = size - 1;
    std::string pattern(reinterpret_cast<const char*>(data + 1), patternLength);
    std::string text(reinterpret_cast<const char*>(data + 1 + patternLength),
                     std::min(size - 1 - patternLength, textLimit));
    pattern = pattern.c_str();  // the engine sees zero-terminated texts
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
