/*
 * Compiles a pattern into a compact chain of nodes and runs it over a text by backtracking.
 * regexpCompile() runs Compiler once to measure and once to write, then reads hints off the
 * result: a first character, an anchor at the start, a literal that must occur. regexpExecute()
 * uses them to skip hopeless positions and lets Matcher try the others, which records the group
 * bounds in the program itself. Regexp::match() takes the bounds from there into a RegexpMatch
 * before another run replaces them. Errors go to regexpFatalError(), which does not return to its
 * caller.
 */
#include "core/Regexp.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The program is a chain of nodes: an opcode byte, a two-byte offset to the next node (high
// byte first, 0 for none, counted backwards for opLoopBack) and the operand. It is built in two
// passes of one parser: the first only adds up the size, the second writes the nodes.

namespace {

enum Opcode : unsigned char {
    opEnd = 0,
    opLineStart = 1,
    opLineEnd = 2,
    opAnyChar = 3,
    opCharIn = 4,
    opCharNotIn = 5,
    opAlternative = 6,
    opLoopBack = 7,
    opLiteral = 8,
    opEmpty = 9,
    opRepeatAny = 10,
    opRepeatSome = 11,
    opGroupOpen = 20,   // + group number 1 to 9
    opGroupClose = 30,  // + group number 1 to 9
};

constexpr int groupLimit = 10;  // group 0 is the whole match
constexpr unsigned char signature = 0234;
// Offsets have two bytes, so in a program below this size any node can be linked to any other.
constexpr long sizeLimit = 32767;
// A run of ordinary characters ends at one of these. A ']' is not among them and stands for itself
// outside a set.
constexpr const char* metaCharacters = "^$.[()|?+*\\";

// What the parser passes up about the part it parsed.
enum Flag : int {
    worst = 0,
    hasWidth = 1,       // matches only non-empty texts
    simple = 2,         // exactly one character wide
    startsRepeat = 4,   // may begin with '*' or '?'
};

inline unsigned char op(const char* node) { return static_cast<unsigned char>(*node); }
inline char* operand(char* node) { return node + 3; }
inline const char* operand(const char* node) { return node + 3; }
inline bool isRepeatOperator(char c) { return c == '*' || c == '+' || c == '?'; }

RegexpFatalHandler fatalHandler = nullptr;

}  // namespace

// One block from malloc, extended past the struct to hold the nodes, and so released with free.
// start and end change with each attempt to match; the other fields are fixed once regexpCompile()
// is done. mustContain points into code.
struct RegexpProgram {
    const char* start[groupLimit];
    const char* end[groupLimit];
    char firstChar;
    bool anchored;
    const char* mustContain;
    std::size_t mustLength;
    char code[1];  // signature byte, then the nodes
};

namespace {

const char* nextNode(const char* node) {
    // The casts keep bytes above 127 from turning negative. The bytes 1 and 4 give 256 + 4 = 260.
    int offset = (static_cast<unsigned char>(node[1]) << 8) | static_cast<unsigned char>(node[2]);
    if (offset == 0) return nullptr;
    return op(node) == opLoopBack ? node - offset : node + offset;
}

// A recursive descent parser: alternatives() calls alternative(), which calls piece(), which calls
// atom(), and atom() comes back to alternatives() for a group. Each answers the first node of its
// part and passes flags up. One object serves one pass, since parsePos and groupCount are not set
// back.
class Compiler {
public:
    explicit Compiler(const char* pattern) : parsePos(pattern) {}

    // Sizing pass: the number of program bytes.
    long measure() {
        emit = nullptr;
        byte(static_cast<char>(signature));
        int flags;
        alternatives(false, &flags);
        return size;
    }

    // Writing pass into code; answers the top-level flags.
    int write(char* code) {
        emit = code;
        byte(static_cast<char>(signature));
        int flags;
        alternatives(false, &flags);
        return flags;
    }

private:
    bool sizing() const { return emit == nullptr; }

    // While sizing there is no memory to point into, so the address of dummy stands for whatever
    // node was asked for. next() gives null for it and the tail functions leave it alone, which
    // lets the parser run the same steps in both passes.
    char* node(unsigned char opcode) {
        if (sizing()) {
            size += 3;
            return &dummy;
        }
        char* at = emit;
        *emit++ = static_cast<char>(opcode);
        *emit++ = 0;
        *emit++ = 0;
        return at;
    }

    void byte(char b) {
        if (sizing())
            ++size;
        else
            *emit++ = b;
    }

    // Moves the nodes from at on by three bytes and puts a new node in front of them.
    void insert(unsigned char opcode, char* at) {
        if (sizing()) {
            size += 3;
            return;
        }
        // Offsets are relative, so links among the moved nodes stay right. This holds because the
        // atom at this place is the last thing written and earlier nodes are linked to it only
        // after piece() returns; they then reach the new node.
        std::memmove(at + 3, at, emit - at);
        emit += 3;
        at[0] = static_cast<char>(opcode);
        at[1] = at[2] = 0;
    }

    char* next(char* p) const { return p == &dummy ? nullptr : const_cast<char*>(nextNode(p)); }

    // Points the last node of the chain from p at target.
    void tail(char* p, char* target) {
        if (p == &dummy) return;
        char* last = p;
        // A loop-back node, once linked, sits inside the operand of an alternative and not on the
        // chain walked here. On the chain it would lead this walk round forever.
        for (char* n; (n = next(last)) != nullptr;) last = n;
        // Stored as a positive distance either way; nextNode() subtracts it for a loop-back.
        std::ptrdiff_t offset = op(last) == opLoopBack ? last - target : target - last;
        last[1] = static_cast<char>((offset >> 8) & 0377);
        last[2] = static_cast<char>(offset & 0377);
    }

    // tail() on the operand chain of an alternative node; nothing for other nodes.
    void operandTail(char* p, char* target) {
        if (p == nullptr || p == &dummy || op(p) != opAlternative) return;
        tail(operand(p), target);
    }

    // The whole pattern, or the inside of a group.
    char* alternatives(bool group, int* flags) {
        *flags = hasWidth;
        char* result = nullptr;
        int number = 0;
        if (group) {
            // groupCount starts at 1, so the ninth group gets number 9 and a tenth ends here.
            if (groupCount >= groupLimit) regexpFatalError("too many ()");
            number = groupCount++;
            result = node(static_cast<unsigned char>(opGroupOpen + number));
        }
        int branchFlags;
        char* branch = alternative(&branchFlags);
        if (result)
            tail(result, branch);
        else
            result = branch;
        // One alternative that can match the empty text is enough to take the width from the
        // whole.
        if (!(branchFlags & hasWidth)) *flags &= ~hasWidth;
        *flags |= branchFlags & startsRepeat;
        while (*parsePos == '|') {
            ++parsePos;
            branch = alternative(&branchFlags);
            tail(result, branch);
            if (!(branchFlags & hasWidth)) *flags &= ~hasWidth;
            *flags |= branchFlags & startsRepeat;
        }
        char* ender = node(static_cast<unsigned char>(group ? opGroupClose + number : opEnd));
        tail(result, ender);
        // The alternatives are linked to one another, and now the end of each one's operand chain
        // is linked to the closing node, so whichever is chosen goes on from there. The group's
        // opening node is on this chain too and is passed over.
        for (char* b = result; b != nullptr; b = next(b)) operandTail(b, ender);
        if (group) {
            if (*parsePos != ')') regexpFatalError("unmatched ()");
            ++parsePos;
        } else if (*parsePos != '\0') {
            regexpFatalError(*parsePos == ')' ? "unmatched ()" : "junk on end");
        }
        return result;
    }

    // One alternative: its node, then the pieces up to '|', ')' or the end.
    char* alternative(int* flags) {
        *flags = worst;
        // The operand is whatever is written next, so the first piece needs no link from this
        // node.
        char* result = node(opAlternative);
        char* chain = nullptr;
        while (*parsePos != '\0' && *parsePos != '|' && *parsePos != ')') {
            int pieceFlags;
            char* latest = piece(&pieceFlags);
            *flags |= pieceFlags & hasWidth;
            if (chain == nullptr)
                *flags |= pieceFlags & startsRepeat;
            else
                tail(chain, latest);
            chain = latest;
        }
        // Gives the alternative an operand when it has no pieces, as in a| or ().
        if (chain == nullptr) node(opEmpty);
        return result;
    }

    // An atom and the repetition that follows it.
    char* piece(int* flags) {
        int atomFlags;
        char* result = atom(&atomFlags);
        char repeat = *parsePos;
        if (!isRepeatOperator(repeat)) {
            *flags = atomFlags;
            return result;
        }
        // A repetition of something empty could go round without moving on in the text. For this
        // reason (a*)* is refused, while (a*)? is accepted.
        if (!(atomFlags & hasWidth) && repeat != '?') regexpFatalError("*+ operand could be empty");
        *flags = repeat != '+' ? (worst | startsRepeat) : (worst | hasWidth);

        // An operand of exactly one character can be counted in a plain loop by Matcher::repeat(),
        // with no choice node for each round.
        if (repeat == '*' && (atomFlags & simple)) {
            insert(opRepeatAny, result);
        } else if (repeat == '*') {
            // x* as (x loop-back | empty)
            insert(opAlternative, result);
            // For (ab)* the end of the group is linked to the loop-back, and that back to the
            // alternative inserted in front. After each round the matcher is at the choice again:
            // one more round, or the empty node and onwards.
            operandTail(result, node(opLoopBack));
            operandTail(result, result);
            tail(result, node(opAlternative));
            // Operand of the second alternative, and also the end of the choice. Without it, in
            // (ab)*(cd)*, the second alternative would be linked straight to the alternative node
            // of (cd)*, which the matcher would take for a third choice.
            tail(result, node(opEmpty));
        } else if (repeat == '+' && (atomFlags & simple)) {
            insert(opRepeatSome, result);
        } else if (repeat == '+') {
            // x+ as x (loop-back | empty)
            char* loop = node(opAlternative);
            // Here x stays on the chain in front of the choice, so it is matched once before the
            // loop-back or the empty node is considered.
            tail(result, loop);
            tail(node(opLoopBack), result);
            tail(loop, node(opAlternative));
            tail(result, node(opEmpty));
        } else {
            // x? as (x | empty)
            insert(opAlternative, result);
            tail(result, node(opAlternative));
            char* after = node(opEmpty);
            tail(result, after);
            // Taking x and leaving it out meet at the same empty node, and the next piece is
            // linked on from there.
            operandTail(result, after);
        }
        ++parsePos;
        if (isRepeatOperator(*parsePos)) regexpFatalError("nested *?+");
        return result;
    }

    char* atom(int* flags) {
        *flags = worst;
        char* result = nullptr;
        switch (*parsePos++) {
        case '^':
            result = node(opLineStart);
            break;
        case '$':
            result = node(opLineEnd);
            break;
        case '.':
            result = node(opAnyChar);
            *flags |= hasWidth | simple;
            break;
        case '[':
            result = bracketSet();
            *flags |= hasWidth | simple;
            break;
        case '(': {
            int groupFlags;
            result = alternatives(true, &groupFlags);
            *flags |= groupFlags & (hasWidth | startsRepeat);
            break;
        }
        case '\0':
        case '|':
        case ')':
            // alternative() stops in front of these three characters, so a pattern does not lead
            // here.
            regexpFatalError("internal urp");
        case '?':
        case '+':
        case '*':
            regexpFatalError("?+* follows nothing");
        case '\\':
            if (*parsePos == '\0') regexpFatalError("trailing \\");
            // The escaped character gets a literal of its own, so a repetition after it applies to
            // it alone.
            result = node(opLiteral);
            byte(*parsePos++);
            byte('\0');
            *flags |= hasWidth | simple;
            break;
        default: {
            --parsePos;
            // For abc* the run is 3 long and is cut to ab; the next call then finds c by itself,
            // and the star applies to that.
            std::size_t length = std::strcspn(parsePos, metaCharacters);
            if (length == 0) regexpFatalError("internal disaster");
            // Leave the last character for the next atom when a repetition follows the run.
            if (length > 1 && isRepeatOperator(parsePos[length])) --length;
            *flags |= hasWidth;
            if (length == 1) *flags |= simple;
            result = node(opLiteral);
            while (length-- > 0) byte(*parsePos++);
            byte('\0');
            break;
        }
        }
        return result;
    }

    char* bracketSet() {
        char* result;
        if (*parsePos == '^') {
            result = node(opCharNotIn);
            ++parsePos;
        } else {
            result = node(opCharIn);
        }
        // In first place, also after '^', these two stand for themselves: []a] is the set of ']'
        // and 'a'.
        if (*parsePos == ']' || *parsePos == '-') byte(*parsePos++);
        while (*parsePos != '\0' && *parsePos != ']') {
            if (*parsePos != '-') {
                byte(*parsePos++);
                continue;
            }
            ++parsePos;
            // A '-' in last place is an ordinary member, as in [a-].
            if (*parsePos == ']' || *parsePos == '\0') {
                byte('-');
                continue;
            }
            // The lower end was already written as an ordinary character, so the range goes on one
            // past it: for 0-9 this writes 1 to 9. With equal ends, as in a-a, from is to + 1 and
            // nothing is added; z-a is refused. Going through unsigned char keeps the order right
            // above 127.
            int from = static_cast<unsigned char>(parsePos[-2]) + 1;
            int to = static_cast<unsigned char>(*parsePos);
            if (from > to + 1) regexpFatalError("invalid [] range");
            for (; from <= to; ++from) byte(static_cast<char>(from));
            ++parsePos;
        }
        // Ends the members as a C string, which the matcher searches with strchr.
        byte('\0');
        if (*parsePos != ']') regexpFatalError("unmatched []");
        ++parsePos;
        return result;
    }

    const char* parsePos;
    int groupCount = 1;
    char* emit = nullptr;
    long size = 0;
    char dummy = 0;
};

// Runs a program against one text. input is the current position, shared by the nested calls of
// match(); lineStart stays at the beginning of the text wherever an attempt starts.
class Matcher {
public:
    Matcher(RegexpProgram* p, const char* text) : program(p), lineStart(text) {}

    bool tryAt(const char* position) {
        input = position;
        // Clears what an earlier attempt or text left, since match() fills in only bounds that are
        // still null.
        for (int i = 0; i < groupLimit; ++i) program->start[i] = program->end[i] = nullptr;
        if (!match(program->code + 1)) return false;
        program->start[0] = position;
        program->end[0] = input;
        return true;
    }

private:
    // Follows the chain in a loop and calls itself where it may have to come back: at choices,
    // repetitions and groups. True means that opEnd was reached, so a nested call answers for the
    // whole rest of the pattern. On failure input stays where it got to, and a caller that tries
    // something else has to set it back.
    bool match(const char* scan) {
        while (scan != nullptr) {
            const char* following = nextNode(scan);
            unsigned char code = op(scan);
            switch (code) {
            case opLineStart:
                // Holds at the beginning of the text alone; a line break inside the text does not
                // count.
                if (input != lineStart) return false;
                break;
            case opLineEnd:
                if (*input != '\0') return false;
                break;
            case opAnyChar:
                if (*input == '\0') return false;
                ++input;
                break;
            case opLiteral: {
                const char* literal = operand(scan);
                // The first characters are compared before the length is taken, which settles many
                // failures early. A literal is not empty, so this also fails at the end of the
                // text.
                if (*literal != *input) return false;
                std::size_t length = std::strlen(literal);
                if (length > 1 && std::strncmp(literal, input, length) != 0) return false;
                input += length;
                break;
            }
            case opCharIn:
                // The test for the end is needed because strchr also finds the terminator of the
                // set.
                if (*input == '\0' || std::strchr(operand(scan), *input) == nullptr) return false;
                ++input;
                break;
            case opCharNotIn:
                if (*input == '\0' || std::strchr(operand(scan), *input) != nullptr) return false;
                ++input;
                break;
            case opEmpty:
            case opLoopBack:
                break;
            case opAlternative:
                if (op(following) != opAlternative) {
                    following = operand(scan);  // a lone alternative: no choice to make
                } else {
                    do {
                        const char* saved = input;
                        // The operand chain leads on past the choice, so the first alternative
                        // with which the rest succeeds wins, even if a later one would take more
                        // text: a|ab on "ab" matches just "a".
                        if (match(operand(scan))) return true;
                        input = saved;
                        scan = nextNode(scan);
                    } while (scan != nullptr && op(scan) == opAlternative);
                    return false;
                }
                break;
            case opRepeatAny:
            case opRepeatSome: {
                // When a literal follows, its first character rules out most positions without a
                // nested call. For a*ab on "aaab", repeat() takes 3 and stops at b, which is not
                // a; with 2 taken the next character is a, and ab matches.
                char nextChar = op(following) == opLiteral ? *operand(following) : '\0';
                long minimum = code == opRepeatAny ? 0 : 1;
                const char* saved = input;
                long count = repeat(operand(scan));
                while (count >= minimum) {
                    if (nextChar == '\0' || *input == nextChar)
                        if (match(following)) return true;
                    --count;
                    // Gives back one character, and also undoes what the failed call did to input.
                    input = saved + count;
                }
                return false;
            }
            case opEnd:
                return true;
            default:
                if (code > opGroupOpen && code < opGroupOpen + groupLimit) {
                    const char* saved = input;
                    if (!match(following)) return false;
                    // The nested call returns first, so with a repeated group the last round
                    // writes its bound and the earlier ones find it set: (a|b)* on "ab" gives "b"
                    // for group 1. Nothing is written on a path that fails.
                    if (!program->start[code - opGroupOpen]) program->start[code - opGroupOpen] = saved;
                    return true;
                }
                if (code > opGroupClose && code < opGroupClose + groupLimit) {
                    const char* saved = input;
                    if (!match(following)) return false;
                    if (!program->end[code - opGroupClose]) program->end[code - opGroupClose] = saved;
                    return true;
                }
                regexpFatalError("memory corruption");
            }
            scan = following;
        }
        regexpFatalError("corrupted pointers");
    }

    // How many characters in a row from here the one-character node p matches.
    long repeat(const char* p) {
        // Takes as many as it can and moves input past them; the caller steps back from there.
        const char* scan = input;
        const char* set = operand(p);
        long count = 0;
        switch (op(p)) {
        case opAnyChar:
            // The dot matches any character up to the terminator, line breaks included.
            count = static_cast<long>(std::strlen(scan));
            scan += count;
            break;
        // The literal has one character, which is not the terminator, so the loop stops at the end
        // of the text at the latest.
        case opLiteral:
            while (*set == *scan) ++count, ++scan;
            break;
        case opCharIn:
            while (*scan != '\0' && std::strchr(set, *scan) != nullptr) ++count, ++scan;
            break;
        case opCharNotIn:
            while (*scan != '\0' && std::strchr(set, *scan) == nullptr) ++count, ++scan;
            break;
        default:
            regexpFatalError("internal foulup");
        }
        input = scan;
        return count;
    }

    RegexpProgram* program;
    const char* lineStart;
    const char* input = nullptr;
};

}  // namespace

// Answers the handler that was set before, so that a caller can put it back. With null, only the
// message on stderr remains.
RegexpFatalHandler setRegexpFatalHandler(RegexpFatalHandler handler) {
    RegexpFatalHandler before = fatalHandler;
    fatalHandler = handler;
    return before;
}

void regexpFatalError(const char* text) {
    // The handler need not return; if it does, the process still ends below, which lets callers go
    // on without checking for an error.
    if (fatalHandler) fatalHandler(text);
    std::fprintf(stderr, "regexp(3): %s", text);
    // End now, as the program does for any failure that reaches it: what was written stays
    // written, nothing else runs.
    std::fflush(nullptr);
    _exit(1);
}

RegexpProgram* regexpCompile(const char* pattern) {
    if (pattern == nullptr) regexpFatalError("NULL argument");
    // For ab this is 13: the signature 1, the alternative 3, the literal 3 + 2 + 1 for its
    // terminator, and opEnd 3. The second pass has to parse exactly alike, or it would write past
    // the block.
    long size = Compiler(pattern).measure();
    if (size >= sizeLimit) regexpFatalError("regexp too big");
    auto* program = static_cast<RegexpProgram*>(std::malloc(offsetof(RegexpProgram, code) + size));
    if (program == nullptr) regexpFatalError("out of space");
    int flags = Compiler(pattern).write(program->code);

    program->firstChar = '\0';
    program->anchored = false;
    program->mustContain = nullptr;
    program->mustLength = 0;
    const char* scan = program->code + 1;
    // The hints hold only if the match has to begin with this one chain. For ab|cd the first
    // alternative is linked to a second, and no hint is set.
    if (op(nextNode(scan)) == opEnd) {  // one top-level alternative
        scan = operand(scan);
        if (op(scan) == opLiteral)
            program->firstChar = *operand(scan);
        else if (op(scan) == opLineStart)
            program->anchored = true;
        if (flags & startsRepeat) {
            // A repetition up front is slow to try at each position: first check that the
            // longest literal of the chain occurs at all.
            const char* longest = nullptr;
            std::size_t length = 0;
            for (; scan != nullptr; scan = nextNode(scan)) {
                // Literals inside groups and repetitions are not on this chain, so one found here
                // has to occur in each match. In x*ab+c the chain has the literals a and c; of
                // equal lengths the later is kept, here c.
                if (op(scan) == opLiteral && std::strlen(operand(scan)) >= length) {
                    longest = operand(scan);
                    length = std::strlen(longest);
                }
            }
            program->mustContain = longest;
            program->mustLength = length;
        }
    }
    for (int i = 0; i < groupLimit; ++i) program->start[i] = program->end[i] = nullptr;
    return program;
}

int regexpExecute(RegexpProgram* program, const char* text) {
    if (program == nullptr || text == nullptr) regexpFatalError("NULL parameter");
    // The cast is needed where char is signed, since the signature is above 127.
    if (static_cast<unsigned char>(program->code[0]) != signature) regexpFatalError("corrupted program");
    if (program->mustContain) {
        const char* s = text;
        // Looks for the required literal anywhere in the text. If it is missing, the answer is no
        // without a single attempt, and the bounds of the previous run stay as they were.
        while ((s = std::strchr(s, program->mustContain[0])) != nullptr) {
            if (std::strncmp(s, program->mustContain, program->mustLength) == 0) break;
            ++s;
        }
        if (s == nullptr) return 0;
    }
    Matcher matcher(program, text);
    // A pattern that begins with '^' can match at the first position or not at all.
    if (program->anchored) return matcher.tryAt(text);
    if (program->firstChar != '\0') {
        // Jumps from one occurrence of the first character to the next and so passes over
        // positions where the leading literal would fail.
        for (const char* s = text; (s = std::strchr(s, program->firstChar)) != nullptr; ++s)
            if (matcher.tryAt(s)) return 1;
        return 0;
    }
    const char* s = text;
    // The position of the terminator is tried as well, so that $ or a* can match the empty text
    // there. For an empty text it is the only position.
    do {
        if (matcher.tryAt(s)) return 1;
    } while (*s++ != '\0');
    return 0;
}

// Meant for group 0 to 9 after a successful run. The pointer leads into the text that was given to
// regexpExecute() and is null for a group that took no part.
const char* regexpGroupStart(const RegexpProgram* program, int group) { return program->start[group]; }

const char* regexpGroupEnd(const RegexpProgram* program, int group) { return program->end[group]; }

// The slots start as null, so that the cleanup after a failed allocation can delete them all, made
// or not.
RegexpMatch::RegexpMatch() : slots{} {
    try {
        for (String*& slot : slots) slot = new String();
    } catch (...) {
        for (String* slot : slots) delete slot;
        throw;
    }
}

RegexpMatch::~RegexpMatch() {
    for (String* slot : slots) delete slot;
}

const char* RegexpMatch::group(int index) const {
    // An index outside the slots gives an empty text and not null.
    return index >= 0 && index < slotCount ? slots[index]->getChars() : "";
}

void RegexpMatch::setGroup(const char* text, int index) {
    setGroup(text, static_cast<int>(std::strlen(text)), index);
}

void RegexpMatch::setGroup(const char* text, int length, int index) {
    if (index < 0 || index >= slotCount) return;
    // Made before the old String is deleted: if this throws, the slot keeps what it had.
    String* copy = new String(text, length);
    delete slots[index];
    slots[index] = copy;
}

Regexp::Regexp(const char* text) : program(regexpCompile(text)), pattern(text) {}

// The program came from malloc in regexpCompile(), so it goes back through free.
Regexp::~Regexp() { std::free(program); }

// Answers a new RegexpMatch that the caller takes over, or null when nothing matches.
RegexpMatch* Regexp::match(const char* text) {
    RegexpMatch* result = new RegexpMatch();
    if (!regexpExecute(program, text)) {
        delete result;
        return nullptr;
    }
    for (int group = 1; group < groupLimit; ++group) {
        const char* start = program->start[group];
        const char* end = program->end[group];
        if (!start || !end) break;
        // Group 1 goes to slot 0, group 2 to slot 1, and so on; the whole match is not passed on.
        // A group that matched the empty text keeps the String made by the constructor.
        if (end > start) result->setGroup(start, static_cast<int>(end - start), group - 1);
    }
    return result;
}
