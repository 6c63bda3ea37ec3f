// The type and class-reference writers of the class-definition text, both forms, through the
// library's exports in the checked scope.
#include <kytmethod/classtext.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <cstdio>
#include <cstring>

#include "checked.h"

namespace {

using kyttest::StandIn;

// Shorthand for the cell that names a class by family and number, such as cls(3, 1025), which the
// cases below expect to read hr::Person.
ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }

// What a writer put on a stream of its own.
class Stream {
 public:
  Stream() : file_(std::tmpfile()) {}
  ~Stream() { std::fclose(file_); }
  FILE *get() { return file_; }
  // Flushes before rewinding so that buffered output is counted, then reads from the start to the
  // end. The result is thus everything written so far, not just what the latest writer call added.
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

 private:
  FILE *file_;
};

// Each test starts with the "hr" fixture loaded and an empty destination of 65536 bytes, which is
// room for 65535 characters and the terminator.
class TypeClass : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
    dst_.assign(65536, '\0');
  }
  char *dst() { return dst_.data(); }
  std::string dst_;
};

TEST_F(TypeClass, TypeTextsInBothForms) {
  // The last two bytes carry the numbers in brackets: 10 and 2 give Decimal[10,2]. Zeros there are
  // treated differently by class, since noDecimal yields a bare Decimal while time0 still yields
  // Time[0].
  const unsigned char decimal[4] = {'A', 6, 10, 2}, time0[4] = {0, 24, 0, 0}, noDecimal[4] = {'A', 1, 0, 0};
  const ValueCell zero{};
  // One call to both writers. A zero oid makes the family and class names decide, while a non-zero
  // oid decides alone: class 1999 stays unknown although hr and Person are passed beside it. The
  // same text and status are expected from the stream form and the string form.
  struct Case {
    const char *label;
    ValueCell oid;
    const char *family, *className;
    const unsigned char *typeParams;
    int length;
    int status;
    const char *text;
  };
  const Case cases[] = {
      {"Void", cls(1, KYT_EMPTY), nullptr, nullptr, nullptr, 0, 0, "Void"},
      {"a system class", cls(1, KYT_INTEGER), nullptr, nullptr, nullptr, 0, 0, "systemCF::Integer"},
      {"Decimal[10,2]", cls(1, KYT_DECIMAL), nullptr, nullptr, decimal, 0, 0, "systemCF::Decimal[10,2]"},
      {"Decimal without precision", cls(1, KYT_DECIMAL), nullptr, nullptr, noDecimal, 0, 0, "systemCF::Decimal"},
      {"Decimal without type bytes", cls(1, KYT_DECIMAL), nullptr, nullptr, nullptr, 0, 0, "systemCF::Decimal"},
      {"String[40]", cls(1, KYT_STRING), nullptr, nullptr, nullptr, 40, 0, "systemCF::String[40]"},
      {"ByteSequence[3]", cls(1, KYT_BYTESEQUENCE), nullptr, nullptr, nullptr, 3, 0, "systemCF::ByteSequence[3]"},
      {"String without length", cls(1, KYT_STRING), nullptr, nullptr, nullptr, 0, 0, "systemCF::String"},
      {"Time[0]", cls(1, KYT_TIME), nullptr, nullptr, time0, 0, 0, "systemCF::Time[0]"},
      {"Integer ignores a length", cls(1, KYT_INTEGER), nullptr, nullptr, nullptr, 4, 0, "systemCF::Integer"},
      {"a user class", cls(3, 1025), nullptr, nullptr, nullptr, 0, 0, "hr::Person"},
      {"a reserved class name", cls(3, 1030), nullptr, nullptr, nullptr, 0, 0, "hr::'from'"},
      {"another family", cls(4, 1025), nullptr, nullptr, nullptr, 0, 0, "fin::Ledger"},
      {"names only", zero, "fam", "Draft", nullptr, 0, 0, "hr::Draft"},
      {"names only, by alias", zero, "hr", "Person", nullptr, 0, 0, "hr::Person"},
      {"names only, Void", zero, "systemCF", "Void", nullptr, 0, 0, "Void"},
      {"names only, String[40]", zero, "systemCF", "String", nullptr, 40, 0, "systemCF::String[40]"},
      {"no oid, no names", zero, nullptr, nullptr, nullptr, 0, KYT_ST_CLASS_UNKNOWN, ""},
      {"an unknown family", zero, "nope", "Person", nullptr, 0, KYT_ST_CLASS_UNKNOWN, ""},
      {"an unknown class", cls(3, 1999), "hr", "Person", nullptr, 0, KYT_ST_CLASS_UNKNOWN, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::string streamedText, text;
    // -99 matches no expected status, so a body that did not run cannot pass for one that did.
    int streamed = -99, appended = -99;
    bool first = true;
    // Reruns with a failing allocation check the string form; the first run is the one that counts.
    auto r = kyttest::scope([&](MethodContext *ctx) {
      Stream out;
      const int s = KYT_EXPORTED(printTypeClass)(ctx, &c.oid, c.family, c.className, c.typeParams, c.length, out.get(), "target");
      // Written anew on each run because the string form appends. The prefix must survive in front
      // of the text, and it must stand alone when the class is unknown.
      std::strcpy(dst(), "before:");
      const int a = KYT_EXPORTED(printToStringTypeClass)(ctx, &c.oid, c.family, c.className, c.typeParams, c.length, nullptr, dst());
      if (first) streamed = s, appended = a, streamedText = out.text(), text = dst(), first = false;
      // Passes on just the allocation failure, which the reruns provoke. Other statuses become 0
      // because some cases expect KYT_ST_CLASS_UNKNOWN, and the exact values are compared after
      // the scope.
      return a == KYTROV_NO_AREA ? a : 0;
    });
    EXPECT_EQ(streamed, c.status);
    EXPECT_EQ(appended, c.status);
    EXPECT_EQ(streamedText, c.text);
    EXPECT_EQ(text, std::string("before:") + c.text);
    EXPECT_TRUE(r.reports.empty()) << "a writer reports nothing";
  }
}

// The calls share one stream, so its final content shows which of them wrote: a single hr::Person
// comes from the one call that succeeds.
TEST_F(TypeClass, FallbackNamesAndLookupFailuresWriteNothing) {
  Stream out;
  const ValueCell zero{}, person = cls(3, 1025);
  MethodContext *ctx = standin::context();
  EXPECT_EQ(KYT_EXPORTED(vql_RovINfPrintTypeClass)(ctx, &zero, out.get(), "stdout"), KYT_ST_CLASS_UNKNOWN);
  EXPECT_EQ(KYT_EXPORTED(vql_RovINfPrintTypeClass)(ctx, &person, out.get(), "stdout"), 0);
  // A failed class lookup hands its own status to the caller, whereas the failed family-name
  // lookup below comes back as KYT_ST_CLASS_UNKNOWN.
  standin::failCall("vql_OtlClGetClassInfo", 1, 1183999);
  EXPECT_EQ(KYT_EXPORTED(vql_RovINfPrintTypeClass)(ctx, &person, out.get(), "stdout"), 1183999);
  standin::failCall("vql_OtlCFGetName", 1, 1183999);
  EXPECT_EQ(KYT_EXPORTED(vql_RovINfPrintTypeClass)(ctx, &person, out.get(), "stdout"), KYT_ST_CLASS_UNKNOWN);
  EXPECT_EQ(out.text(), "hr::Person");
  std::strcpy(dst(), "x");
  auto r = kyttest::scope([&](MethodContext *c) {
    standin::failCall("vql_OtlClGetClassInfo", 1, 1183999);
    const int st = KYT_EXPORTED(vql_RovINfPrintToStringTypeClass)(c, &person, nullptr, dst());
    // The injected status is the expected one and counts as success here. A run that wrongly
    // succeeded would also return 0, but it would have appended to "x" and so fail the comparison
    // of the text.
    return st == 1183999 ? 0 : st;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_STREQ(dst(), "x");
  // The failing paths must not leave a class info held.
  EXPECT_EQ(standin::counts().held.count(standin::Resource::ClassInfo), 0u);
}

// The room check covers the serial, but the serial is not written. With 65522 characters filled,
// 10 for the class and 3 for "::1" reach exactly 65535 and the call succeeds; with 65523 the sum
// is 65536 and the answer is -1. A null owner needs no more room than a class object.
TEST_F(TypeClass, AnInstancesTextKeepsRoomForItsSerial) {
  // "hr::Person" is 10 characters; an instance 1025 adds "::1", a class object nothing.
  const ValueCell person = cls(3, 1025), instance = standin::Value::object(3, 1025, 1025).cell;
  struct Case { const char *label; const ValueCell *owner; size_t filled; int answer; };
  const Case cases[] = {
      {"instance, exactly to the limit", &instance, 65535 - 10 - 3, 0},
      {"instance, one over", &instance, 65535 - 10 - 2, -1},
      {"class object, exactly to the limit", &person, 65535 - 10, 0},
      {"class object, one over", &person, 65535 - 9, -1},
      {"no owner", nullptr, 65535 - 10, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    dst_.assign(65536, '\0');
    std::memset(dst(), 'x', c.filled);
    int answer = -99;
    size_t length = 0;
    bool first = true;
    kyttest::scope([&](MethodContext *ctx) {
      // Cuts off what an earlier run appended, so that each run starts from the same filled
      // length.
      dst()[c.filled] = '\0';
      const int a = KYT_EXPORTED(vql_RovINfPrintToStringTypeClass)(ctx, &person, c.owner, dst());
      if (first) answer = a, length = std::strlen(dst()), first = false;
      return a == KYTROV_NO_AREA ? a : 0;
    });
    EXPECT_EQ(answer, c.answer);
    // Success adds just the 10 characters of the class, even for an instance. A refusal leaves the
    // text at its old length, with no partial name.
    EXPECT_EQ(length, c.filled + (c.answer ? 0 : 10));
  }
}

// The number can outweigh the family: cls(3, 4) reads systemCF::Composite, while 1025 in the same
// family reads hr::Person. A class-of-class cell reads as the class manager.
TEST_F(TypeClass, ClassReferencesInBothForms) {
  struct Case { ValueCell cell; const char *text; };
  const Case cases[] = {
      {cls(3, 4), "systemCF::Composite"},
      {cls(1, KYT_INTEGER), "systemCF::Integer"},
      {ValueCell{3, KYT_CLASS_OF_CLASS, 0, {.i = 1}}, "systemCF::ClassManager"},
      {cls(3, 1025), "hr::Person"},
      {cls(3, 1030), "hr::'from'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string streamed, text;
    bool first = true;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      ClassInfo *info = nullptr;
      // A failed lookup returns before there is any info to free; past this point every path
      // reaches the free call below.
      if (int st = vql_OtlClGetClassInfo(ctx, &c.cell, 15, &info)) return st;
      Stream out;
      int st = KYT_EXPORTED(printClass)(ctx, &c.cell, info, out.get());
      std::strcpy(dst(), "[");
      // Skipped after a stream failure, so the first bad status is the one returned.
      if (!st) st = KYT_EXPORTED(printToStringClass)(ctx, &c.cell, info, dst());
      if (first) streamed = out.text(), text = dst(), first = false;
      vql_OtlClFreeClassInfo(ctx, info);
      return st;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(streamed, c.text);
    EXPECT_EQ(text, std::string("[") + c.text);
  }
}

// Unlike the type writers, which return a status silently, the class-reference writers also report
// an unknown family, and the report names the writer that was called.
TEST_F(TypeClass, AClassReferenceThatCannotBeWrittenIsReported) {
  const ValueCell cell = cls(9, 1025);
  // Built by hand with a family name that does not resolve, so no lookup is involved and nothing
  // has to be freed.
  const ClassInfo info{"nope", "Ghost", nullptr, 8};
  Stream out;
  auto r = kyttest::scope([&](MethodContext *ctx) { return KYT_EXPORTED(printClass)(ctx, &cell, &info, out.get()); });
  EXPECT_EQ(r.status, KYT_ST_NO_FAMILY);
  EXPECT_EQ(kyttest::describedWithoutSites(r), (std::vector<std::string>{"E 1184335 no class family of that name [printClass]"}));
  EXPECT_EQ(r.output, "") << "a text to a file leaves standard output alone";
  EXPECT_EQ(out.text(), "");
  // On standard output, where the report goes too, it starts on a line of its own.
  r = kyttest::scope([&](MethodContext *ctx) { return KYT_EXPORTED(printClass)(ctx, &cell, &info, stdout); });
  EXPECT_EQ(r.status, KYT_ST_NO_FAMILY);
  EXPECT_EQ(r.output, "\n");
  std::strcpy(dst(), "[");
  r = kyttest::scope([&](MethodContext *ctx) { return KYT_EXPORTED(printToStringClass)(ctx, &cell, &info, dst()); });
  EXPECT_EQ(kyttest::describedWithoutSites(r), (std::vector<std::string>{"E 1184335 no class family of that name [printToStringClass]"}));
  EXPECT_STREQ(dst(), "[");
  // A text that is full takes nothing more.
  const ValueCell person = cls(3, 1025);
  const ClassInfo personInfo{"fam", "Person", nullptr, 16};
  dst_.assign(65536, '\0');
  // 65530 characters leave room for 5 more, too few for the class text. The answer must be -1 with
  // the length unchanged, which rules out filling the rest with a truncated name.
  std::memset(dst(), 'x', 65530);
  int answer = 0;
  bool first = true;
  kyttest::scope([&](MethodContext *ctx) {
    dst()[65530] = '\0';
    const int a = KYT_EXPORTED(printToStringClass)(ctx, &person, &personInfo, dst());
    if (first) answer = a, first = false;
    return a == KYTROV_NO_AREA ? a : 0;
  });
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(std::strlen(dst()), 65530u);
}

}  // namespace
