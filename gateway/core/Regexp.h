#pragma once

#include "core/Object.h"
#include "core/String.h"

// A compiled pattern. Syntax: alternatives with '|', up to nine groups with '(' ')', '*' '+' '?'
// (longest first), '.', '^', '$', bracket sets with ranges and '^' for the complement, '\' to
// quote. Any error of the engine is fatal: "regexp(3): " and the reason on standard error, exit
// code 1.
struct RegexpProgram;

// The texts of groups 1 to 9 after a match; slot i holds group i+1, empty when it took no part.
class RegexpMatch : public Object {
public:
    static constexpr int slotCount = 10;

    RegexpMatch();
    RegexpMatch(const RegexpMatch&) = delete;
    RegexpMatch& operator=(const RegexpMatch&) = delete;
    ~RegexpMatch() override;

    const char* group(int index) const;
    void setGroup(const char* text, int index);
    void setGroup(const char* text, int length, int index);

private:
    String* slots[slotCount];
};

class Regexp : public Object {
public:
    explicit Regexp(const char* pattern);
    Regexp(const Regexp&) = delete;
    Regexp& operator=(const Regexp&) = delete;
    ~Regexp() override;

    // A new RegexpMatch when text matches, else null.
    RegexpMatch* match(const char* text);
    RegexpMatch* match(const String& text) { return match(text.getChars()); }

private:
    RegexpProgram* program;  // compiled first: a fatal error must leave nothing allocated
    String pattern;
};

// Compiles pattern into a block from malloc; does not come back on an error.
RegexpProgram* regexpCompile(const char* pattern);
// 1 when text matches, with the program's group positions filled in; 0 otherwise.
int regexpExecute(RegexpProgram* program, const char* text);
// Where a group of the last match of program began and ended; null when it took no part.
const char* regexpGroupStart(const RegexpProgram* program, int group);
const char* regexpGroupEnd(const RegexpProgram* program, int group);

// Reports a fatal error of the engine. The handler, when one is set, must not return (a fuzzer
// may throw from it); without one the message goes to standard error and the process ends.
[[noreturn]] void regexpFatalError(const char* text);
using RegexpFatalHandler = void (*)(const char* text);
RegexpFatalHandler setRegexpFatalHandler(RegexpFatalHandler handler);
