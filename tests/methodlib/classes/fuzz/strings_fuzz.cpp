// Random formats and values through String FORMAT, random subjects, patterns and escapes through
// the two LIKE readers, and random unit sequences through the matcher beside the backtracking
// one. The first byte picks the target.
#include <kytmethod/strings.h>

#include <server/kytrov.h>
#include <server/standin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../backtracking.h"
#include "strings_internal.h"

// Declared by hand because format() below calls this entry point directly, with an argv, area and
// result of its own making.
extern "C" int vql0346(MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result);

namespace {

// The input as pieces split at zero bytes.
std::vector<std::string> pieces(const uint8_t *data, size_t size) {
  // One empty piece to start with, so p[0] exists even for an empty input. The bytes a, 0, 0, b
  // give the three pieces "a", "" and "b", and no piece holds a zero byte inside.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i)
    if (data[i]) out.back() += static_cast<char>(data[i]);
    else out.emplace_back();
  return out;
}

// Every block the call left is the result's or a leak; neither survives the run, and the work
// pool must be empty.
void settle() {
  // Both checks come before the reset, so that they see what this very run left behind.
  if (standin::counts().areaBlocks[KYT_WORK_AREA_POOL] != 0) std::abort();
  if (!standin::misuse().empty()) std::abort();
  standin::reset();
}

// The first piece is the format text and each of the next ten becomes one argument, its first byte
// choosing the class. A crash, an overlong text or a block left in the work pool is a finding; a
// refusal by the method is not.
void format(const uint8_t *data, size_t size) {
  const std::vector<std::string> p = pieces(data, size);
  // Cells point straight into these strings, reals, digits and decimals, so none of the containers
  // may grow or move before the call is over.
  std::vector<std::string> texts(p.begin(), p.end());
  std::vector<double> reals(11);
  // Cell 0 is the class object, cell 1 the format and cells 2 to 11 the arguments. Those without a
  // piece stay NIL.
  std::vector<ValueCell> cells(12, vql_NilOid);
  cells[0] = ValueCell{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
  cells[1] = ValueCell{KYT_SYSTEM_FAMILY, KYT_STRING, 0, {.p = texts[0].data()}};
  uint8_t digits[11][10] = {};
  DecimalValue decimals[11] = {};
  for (size_t k = 1; k < texts.size() && k <= 10; ++k) {
    const std::string &t = texts[k];
    const uint8_t kind = t.empty() ? 0 : static_cast<uint8_t>(t[0]) % 8;
    // Pieces of five bytes or more give the number from the four bytes after the first; shorter
    // ones give their length, so "abc" gives 3.
    const int32_t number = t.size() > 4 ? static_cast<int32_t>(static_cast<uint8_t>(t[1]) | t[2] << 8 | t[3] << 16 | t[4] << 24) : static_cast<int32_t>(t.size());
    ValueCell &c = cells[1 + k];
    switch (kind) {
      case 0: c = vql_NilOid; break;
      case 1: c = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {.i = number}}; break;
      case 2: c = ValueCell{KYT_SYSTEM_FAMILY, KYT_SHORT, 0, {.i = static_cast<int16_t>(number)}}; break;
      case 3: {
        float f;
        // The bits are copied, not converted, so odd floats come up too: the number 1 becomes the
        // smallest denormal.
        std::memcpy(&f, &number, sizeof f);
        c = ValueCell{KYT_SYSTEM_FAMILY, KYT_FLOAT, 0, {.f = f}};
        break;
      }
      case 4: {
        // The product spreads 32 bits over all 64, so that sign, exponent and fraction all vary.
        // As the factor is odd, two different numbers never give the same bits.
        uint64_t bits = static_cast<uint32_t>(number) * 0x9E3779B97F4A7C15ull;
        std::memcpy(&reals[k], &bits, sizeof bits);
        c = ValueCell{KYT_SYSTEM_FAMILY, KYT_REAL, 0, {.p = &reals[k]}};
        break;
      }
      case 5: {
        // Precision runs from 1 to 18, and the packed length follows from it: 5 digits take 3
        // bytes and 18 take 10, which just fills a row of digits.
        const uint8_t precision = static_cast<uint8_t>(1 + static_cast<uint32_t>(number) % 18);
        const uint8_t length = static_cast<uint8_t>(precision / 2 + 1);
        for (int i = 0; i < length; ++i) digits[k][i] = static_cast<uint8_t>((i * 7 + number) % 10 << 4 | (i + 3) % 10);
        // The last half-byte of a packed decimal is its sign, here D for odd numbers and C for
        // even ones, so it replaces the digit written there by the loop.
        digits[k][length - 1] = static_cast<uint8_t>((digits[k][length - 1] & 0xF0) | (number & 1 ? 0xD : 0xC));
        // The remainder by precision + 1 keeps the scale between 0 and the precision.
        decimals[k] = DecimalValue{{'A', length, precision, static_cast<uint8_t>(static_cast<uint32_t>(number) % (precision + 1))}, digits[k]};
        c = ValueCell{KYT_SYSTEM_FAMILY, KYT_DECIMAL, 0, {.p = &decimals[k]}};
        break;
      }
      // The text starts after the class byte. The piece has at least that byte, since an empty one
      // went to case 0, so the pointer reaches the terminator at worst.
      case 6: c = ValueCell{KYT_SYSTEM_FAMILY, KYT_STRING, 0, {.p = texts[k].data() + 1}}; break;
      default: c = number & 1 ? vql_TrueOid : vql_FalseOid; break;
    }
  }
  std::vector<ValueCell *> argv;
  for (ValueCell &c : cells) argv.push_back(&c);
  // A null pointer ends the argument list; all ten arguments are passed, NIL or not.
  argv.push_back(nullptr);
  // Now and then a caller's area, of any capacity up to 40.
  char buffer[41];
  ResultArea area{0, 0, size > 1 ? data[size - 1] % 41 : 0, buffer};
  // About one input in four passes the area. The two bytes read here and above also belong to the
  // last pieces.
  const bool withArea = size > 2 && data[size - 2] % 4 == 0;
  ValueCell result = vql_NilOid;
  const int status = vql0346(standin::context(), argv.data(), withArea ? &area : nullptr, &result);
  if (status == 0 && result.classNumber == KYT_STRING) {
    const size_t n = std::strlen(static_cast<const char *>(result.payload.p));
    if (n > KYT_STRING_LIMIT) std::abort();
    // The terminator has to fit as well: a capacity of 40 allows 39 bytes of text.
    if (withArea && area.capacity > 0 && n >= static_cast<size_t>(area.capacity)) std::abort();
  }
  settle();
}

// Pieces are the subject, the pattern and the escape. The flag picks the reader by characters with
// * and ?, or the one by bytes with % and _.
void readers(const uint8_t *data, size_t size, bool byChar) {
  const std::vector<std::string> p = pieces(data, size);
  const std::string subject = p[0];
  const std::string pattern = p.size() > 1 ? p[1] : "";
  // No third piece means no escape at all, while an empty third piece passes an empty escape,
  // which is another case for the readers.
  const char *escape = p.size() > 2 ? p[2].c_str() : nullptr;
  // Exact copies, so that a read past a terminator is seen.
  char *s = static_cast<char *>(std::malloc(subject.size() + 1));
  char *q = static_cast<char *>(std::malloc(pattern.size() + 1));
  std::memcpy(s, subject.c_str(), subject.size() + 1);
  std::memcpy(q, pattern.c_str(), pattern.size() + 1);
  MethodContext *ctx = standin::context();
  const int answer = byChar ? vql_RovINfStringMatchByChar(ctx, s, q, escape, "*", "?")
                            : vql_RovINfStringMatchByByte(ctx, s, q, escape, "%", "_");
  // The four allowed answers are 1 for a match, 0 for none, -2 for too many pending wildcards and
  // -1, which comes only from the readers and not from the matcher.
  if (answer < -2 || answer > 1) std::abort();
  std::free(s);
  std::free(q);
  // The answer is a plain int, so the readers have no reason to leave a block in the result pool.
  if (standin::counts().areaBlocks[KYT_RESULT_AREA_POOL] != 0) std::abort();
  settle();
}

void matcher(const uint8_t *data, size_t size) {
  // Short sequences over three letters, the two wildcards among the pattern's: the
  // backtracking matcher stays quick on them.
  std::vector<StringUnit> s, p;
  // At most seven stars, since each one multiplies the paths of the backtracking matcher. After
  // the seventh, k == 4 falls through to the last branch and adds the letter b.
  int many = 0;
  for (size_t i = 0; i < size && i < 40; ++i) {
    const uint8_t b = data[i];
    if (b & 0x80) {
      // The high bit sends a byte to the subject, otherwise to the pattern, so one input
      // interleaves both. Bytes beyond either limit are dropped.
      if (s.size() < 18) s.push_back(StringUnit{0, static_cast<uint8_t>('a' + b % 3)});
    } else if (p.size() < 14) {
      const int k = b % 6;
      if (k == 4 && many < 7) p.push_back(StringUnit{92, 42}), ++many;
      else if (k == 5) p.push_back(StringUnit{92, 63});
      else p.push_back(StringUnit{0, static_cast<uint8_t>('a' + k % 3)});
    }
  }
  // A unit of two zeros ends each sequence; both matchers get bare pointers and no length.
  s.push_back(StringUnit{0, 0});
  p.push_back(StringUnit{0, 0});
  // A bound of 1 to 4 is small enough for seven stars to pass it, so the answer -2 is compared as
  // well.
  const int bound = size ? 1 + data[0] % 4 : 3;
  if (kyt::strings::matchUnits(s.data(), p.data(), bound) != backtrack::match(s.data(), p.data(), bound))
    std::abort();
}

}  // namespace

// The selector byte is taken off before a target sees the data. Remainder 3 runs the matcher, and
// the two readers share one function.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 4) {
    case 0: format(data + 1, size - 1); break;
    case 1: readers(data + 1, size - 1, true); break;
    case 2: readers(data + 1, size - 1, false); break;
    default: matcher(data + 1, size - 1); break;
  }
  return 0;
}
