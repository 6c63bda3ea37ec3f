// The session time format written and read back, the fill from the clock, and the codes of
// the pattern's state rules.
#include <kytmethod/timecore.h>

#include <cstdio>
#include <cstring>

#include "support.h"

namespace {

using classtest::at;
using classtest::shared;
using classtest::text;
using kyttest::StandIn;

using ToStringFn = int(MethodContext *, const TimeRecord *, int, char *, int, const LocaleRecord *);
using FromStringFn = int(MethodContext *, TimeRecord *, const char *, int, const LocaleRecord *,
                         char **, int *);

// Both helpers install the pattern as the session's time format before they take the locale, and
// the routines find it there. Each returns the code beside the result, so a test can check what
// was left behind by a refusal.
class TimeFormat : public StandIn {
 protected:
  // Writes t by pattern into a buffer of length; the text and the code.
  std::pair<std::string, int> write(const char *pattern, TimeRecord t, int length = 64) {
    standin::setFormats("YYYY/MM/DD", pattern);
    std::string out;
    int st = -1;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      char buffer[128];
      // The filler makes a buffer the routine did not touch differ from one it set to the empty
      // text. A length passed to this helper must not exceed the 128 bytes here.
      std::memset(buffer, 'x', sizeof buffer);
      st = shared<ToStringFn>("vql_RovINfTimeToString")(ctx, &t, 6, buffer, length, &standin::locale());
      out = buffer;
      return 0;
    });
    EXPECT_TRUE(r.reports.empty());
    return {out, st};
  }
  struct Read {
    int status = -1;
    TimeRecord t{};
    std::string rest;
    int carry = 99;
  };
  Read read(const char *pattern, const char *input, int kind = KYT_ZONE_FIXED) {
    standin::setFormats("YYYY/MM/DD", pattern);
    Read out;
    auto r = kyttest::scope([&](MethodContext *ctx) {
      char *rest = nullptr;
      out.t = TimeRecord{};
      out.status = shared<FromStringFn>("vql_RovINfStringToTime")(ctx, &out.t, input, kind,
                                                                  &standin::locale(), &rest, &out.carry);
      // The unread remainder is copied while the scope is still open. A null pointer becomes a
      // visible word, since a string cannot be built from null.
      out.rest = rest ? rest : "(null)";
      return 0;
    });
    EXPECT_TRUE(r.reports.empty());
    return out;
  }
};

TEST_F(TimeFormat, EveryElementWritten) {
  struct Case { const char *pattern; TimeRecord t; const char *expected; };
  // HH is the hour by a 12-hour clock, though hour 0 stays 00, and GG by a 24-hour clock. R pads
  // with a blank instead of a zero, and Q drops the padding: 9 is written as 09, blank 9 or 9. On
  // a fraction Q drops trailing zeros but keeps one digit, so no fraction gives 12.0. The number
  // of P letters sets the width of the AM/PM text. In a quoted literal # stands for a blank, and a
  // doubled quote only joins two literals.
  const Case cases[] = {
      {"HH:II:SS PP", at(13, 5, 9), "01:05:09 PM"},
      {"HH:II:SS PP", at(0, 30, 0), "00:30:00 AM"},
      {"HH:II:SS PP", at(12, 30, 0), "12:30:00 PM"},
      {"HH:II:SS P", at(13, 5, 9), "01:05:09 P"},
      {"HH:II:SS PPPPQ", at(13, 5, 9), "01:05:09 PM"},
      {"HH:II:SS PPPP", at(13, 5, 9), "01:05:09 PM  "},
      {"GG:II", at(13, 5, 0), "13:05"},
      {"GG:II:SS", at(0, 0, 0), "00:00:00"},
      {"HRH.II", at(9, 7, 0), " 9.07"},
      {"HHQ.II", at(9, 7, 0), "9.07"},
      {"HHQ.II", at(21, 7, 0), "9.07"},
      {"GGQ.II", at(21, 7, 0), "21.07"},
      {"HH.II", at(9, 7, 0), "09.07"},
      {"SS.FFFQ", at(0, 0, 12, 340000), "12.34"},
      {"SS.FFFQ", at(0, 0, 12, 0), "12.0"},
      {"SS.FFF", at(0, 0, 12, 340000), "12.340"},
      {"SS.FFFFFF", at(0, 0, 12, 4560), "12.004560"},
      {"SS.FFFFFFFF", at(0, 0, 12, 123456), "12.12345612"},
      {"HH 'h' II", at(10, 15, 0), "10 h 15"},
      {"GG\"#h#\"II", at(10, 15, 0), "10 h 15"},
      {"GG'it''s'II", at(10, 15, 0), "10its15"},
      {"  GG:II  ", at(10, 15, 0), "  10:15  "},
  };
  standin::setAmPm("AM", "PM");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    auto [out, st] = write(c.pattern, c.t);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(TimeFormat, RelativeTimesAreWrittenInTheSessionZone) {
  standin::setZone(5, 30);
  // 20:45:01 plus 5:30 is 26:15:01, which wraps to 02:15:01; writing gives no sign of the day
  // crossed.
  auto [out, st] = write("GG:II:SS", at(20, 45, 1, 0, KYT_ZONE_RELATIVE));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out, "02:15:01");
}

TEST_F(TimeFormat, ABufferTooSmallKeepsWhatWasWrittenBefore) {
  struct Case { const char *pattern; int length; const char *expected; };
  // The length counts the terminating zero. A field is written whole or not at all: HH:II needs 6
  // bytes, so with 5 the minutes are left out and 10: remains. A literal is cut instead, and four
  // of its letters fit in 5 bytes.
  const Case cases[] = {
      {"HH:II", 5, "10:"}, {"HH:II", 1, ""}, {"HH:II PP", 7, "10:35 "},
      {"'long literal'", 5, "long"}, {"SS.FFFFFF", 8, "00."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " in " << c.length);
    auto [out, st] = write(c.pattern, at(10, 35, 0), c.length);
    EXPECT_EQ(st, 1204536);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(TimeFormat, TheStateRulesAndTheirCodes) {
  struct Case { const char *pattern; int written; const char *input; int read; };
  // Each pattern is tried in both directions. Most broken rules give the same code both ways, but
  // a repeated hour, AM/PM or fraction field is refused only in reading, where it would set the
  // same part twice; writing it just repeats the value.
  const Case cases[] = {
      {"HH:'h'II", 1204486, "10:h35", 1204486},  // a literal right after a separator
      {"HH::II", 1204486, "10::35", 1204486},    // a separator after a separator
      {"HH'h':II", 1204486, "10h:35", 1204486},  // a separator after a literal
      {"HH:XX", 1204486, "10:35", 1204486},      // no such field
      {"HH:IS", 1204528, "10:35", 1204528},      // II not doubled
      {"HH:II:SI", 1204528, "10:35:20", 1204528},
      {"HRHQ:II", 1204539, "10:35", 1204539},    // R and Q together
      {"HG:II", 1204539, "10:35", 1204539},      // the letters differ
      {"HH:II GG", 0, "10:35 10", 1204486},      // a second hour
      {"PP HH:II PP", 0, "AM 10:35 AM", 1204486},  // a second AM/PM field
      {"SS.FF.FF", 0, "10.35.10", 1204486},      // a second fraction
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(write(c.pattern, at(10, 35, 20)).second, c.written);
    EXPECT_EQ(read(c.pattern, c.input).status, c.read);
  }
}

TEST_F(TimeFormat, WrittenTextsReadBack) {
  standin::setAmPm("AM", "PM");
  // A 24-hour field with AM/PM does not read back: reading adds 12 to a PM hour whatever it is.
  const char *patterns[] = {"HH:II:SS PP", "GG:II:SS", "GG:II:SS.FFFFFF", "HRH.II.SS P",
                            "HHQ:II:SS.FFFQ PPQ", "GG 'h' II 'm' SS", "PP HH:II:SS"};
  const TimeRecord times[] = {at(0, 0, 0), at(11, 59, 59, 999000), at(12, 0, 0), at(13, 5, 9, 120000),
                              at(23, 59, 59, 999999)};
  for (const char *pattern : patterns)
    for (const TimeRecord &t : times) {
      SCOPED_TRACE(testing::Message() << pattern << " " << text(t));
      auto [out, st] = write(pattern, t);
      // Reading back a text that was not written properly would say nothing, so the test ends
      // here.
      ASSERT_EQ(st, 0);
      Read back = read(pattern, out.c_str());
      EXPECT_EQ(back.status, 0) << out;
      // The expected time is the original less what the pattern cannot carry: without an F field
      // the microseconds come back as 0, and with FFFQ they are cut to thousandths, so 999999
      // comes back as 999000.
      const bool fraction = std::string(pattern).find('F') != std::string::npos;
      TimeRecord expected = t;
      if (!fraction) expected.microsecond = 0;
      else if (std::string(pattern).find("FFFQ") != std::string::npos)
        expected.microsecond = t.microsecond / 1000 * 1000;
      EXPECT_EQ(text(back.t), text(expected)) << out;
      EXPECT_EQ(back.rest, "");
    }
}

TEST_F(TimeFormat, ReadsWithTheRulesOfAmPm) {
  standin::setAmPm("AM", "PM");
  // Parts the pattern does not name are taken from this clock, so an hour of 08, a minute of 00
  // and a second of 45 in the results show which ones were filled.
  standin::setClock(8 * 3600 + 45, 0);  // 08:00:45
  struct Case { const char *pattern, *input; int status; const char *expected; const char *rest; };
  // 1204529 tells the caller that the time is valid but was completed from the clock: HH:II with
  // 10:30 gives 10:30:45. A part that the pattern names and the input lacks is a failure instead,
  // 1204532. A blank may stand for the colon but a dash may not, and input beyond the pattern is
  // handed back as the rest.
  const Case cases[] = {
      {"HH:II:SS PP", "01:05:09 PM", 0, "13:05:09.000000", ""},
      {"HH:II:SS PP", "1:5:9 P", 0, "13:05:09.000000", ""},
      {"HH:II:SS PP", "1:5:9 pm", 0, "13:05:09.000000", ""},
      {"HH:II:SS PP", "12:00:00 PM", 0, "12:00:00.000000", ""},
      {"HH:II:SS PP", "13:00:00 AM", 1204531, "", ""},
      {"HH:II:SS PP", "01:05:09 XM", 1204534, "", ""},
      {"HH:II:SS", "13:05:09", 0, "13:05:09.000000", ""},
      {"GG:II", "13:05", 1204529, "13:05:45.000000", ""},
      {"GG:II PP", "01:05 PM", 1204529, "13:05:45.000000", ""},
      // A 24-hour field: AM leaves the hour as read, PM adds 12 to it, and the check follows.
      {"GG:II:SS PP", "13:05:00 AM", 0, "13:05:00.000000", ""},
      {"GG:II:SS PP", "12:05:00 AM", 0, "12:05:00.000000", ""},
      {"GG:II:SS PP", "00:05:00 PM", 0, "12:05:00.000000", ""},
      {"GG:II:SS PP", "12:05:00 PM", 1204518, "", ""},
      {"PP GG:II:SS", "PM 11:05:00", 0, "23:05:00.000000", ""},
      {"GG:II:SS", "25:00:00", 1204518, "", ""},
      {"HH:II:SS", "10:30", 1204532, "", ""},
      {"HH:II", "10:30", 1204529, "10:30:45.000000", ""},
      {"HH:II", "10 30", 1204529, "10:30:45.000000", ""},
      {"HH:II", "10:30 and more", 1204529, "10:30:45.000000", " and more"},
      {"HH:II", "10-30", 1204532, "", ""},
      {"HH:II", "xx", 1204532, "", ""},
      {"II:SS", "10:30", 1204529, "08:10:30.000000", ""},
      {"II:SS PP", "10:30 PM", 1204531, "", ""},
      {"PP", "AM", 1204530, "", ""},
      {"HH 'h' II", "10 h 15", 1204529, "10:15:45.000000", ""},
      {"HH 'h' II", "10 m 15", 1204532, "", ""},
      {"GG'a#b'II", "10a b15", 1204529, "10:15:45.000000", ""},
      {"GG'a#b'II", "10ab15", 1204532, "", ""},
      {"SS.FFF", "12.5", 1204529, "08:00:12.500000", ""},
      {"SS.FFF", "12.56789", 1204529, "08:00:12.567000", "89"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " <- " << c.input);
    Read r = read(c.pattern, c.input);
    EXPECT_EQ(r.status, c.status);
    // An empty expected text marks a refusal, after which the record is left unchecked.
    if (*c.expected) {
      EXPECT_EQ(text(r.t), c.expected);
    }
    // The rest is compared only where a time was read, complete or filled from the clock.
    if (c.status == 0 || c.status == 1204529) {
      EXPECT_EQ(r.rest, c.rest);
    }
  }
}

TEST_F(TimeFormat, AmPmTextsThatBothMatch) {
  standin::setAmPm("Morning", "Midday");
  // The input may shorten the AM/PM text as long as it still fits just one of them. M begins both
  // words and gives 1204535, while Mid fits only the PM word, so 10 becomes 22.
  Read r = read("HH:II:SS PPPPPPP", "10:00:00 M");
  EXPECT_EQ(r.status, 1204535);
  r = read("HH:II:SS PPPPPPP", "10:00:00 Mid");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(text(r.t), "22:00:00.000000");
  std::string longWord = "10:00:00 " + std::string(70, 'M');
  standin::setAmPm("AM", "PM");
  // The field is made wider than the word of 70 letters, so that the limit on the word is met and
  // not the width of the field.
  const std::string longPattern = "HH:II:SS " + std::string(80, 'P');
  r = read(longPattern.c_str(), longWord.c_str());
  EXPECT_EQ(r.status, 1204536) << "an AM/PM word above 63 characters";
}

TEST_F(TimeFormat, RelativeTimesAreStoredInGreenwichTime) {
  standin::setZone(5, 30);
  // 02:15:01 less 5:30 falls on the day before at 20:45:01. The carry hands that day to the
  // caller, since the record itself holds no date.
  Read r = read("GG:II:SS", "02:15:01", KYT_ZONE_RELATIVE);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(text(r.t), "20:45:01.000000");
  EXPECT_EQ(r.carry, -1);
  EXPECT_EQ(r.t.zoneKind, KYT_ZONE_RELATIVE);
  EXPECT_EQ(r.t.zoneHours, 5);
  EXPECT_EQ(r.t.zoneMinutes, 30);
  r = read("GG:II:SS", "02:15:01", 3);
  EXPECT_EQ(r.status, 1204523);
}

// One zone both ways: the locale's that is handed in, not the session's.
TEST_F(TimeFormat, ATimeReadAndWrittenThroughOneLocaleComesBackAsItWas) {
  // The session stays at zone 0 so that it differs from the locale passed in. Using the session's
  // zone both ways would also return the same text, so the stored 20:45:01 and its carry are what
  // prove the locale was used.
  standin::setZone(0, 0);
  LocaleRecord other = standin::locale();
  other.zoneHours = 5;
  other.zoneMinutes = 30;
  // The locale holds a pointer to this array, which has to live until both calls are done.
  char pattern[] = "GG:II:SS";
  other.timeFormat = pattern;
  TimeRecord t{};
  char *rest = nullptr;
  char written[16] = "";
  int carry = 99, readStatus = -1, writeStatus = -1;
  auto r = kyttest::scope([&](MethodContext *ctx) {
    readStatus = shared<FromStringFn>("vql_RovINfStringToTime")(ctx, &t, "02:15:01", KYT_ZONE_RELATIVE,
                                                                &other, &rest, &carry);
    writeStatus = shared<ToStringFn>("vql_RovINfTimeToString")(ctx, &t, 6, written, sizeof written, &other);
    return 0;
  });
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(readStatus, 0);
  EXPECT_EQ(writeStatus, 0);
  EXPECT_EQ(text(t), "20:45:01.000000") << "stored in Greenwich time by the locale's zone";
  EXPECT_EQ(carry, -1);
  EXPECT_EQ(t.zoneHours, 5);
  EXPECT_EQ(t.zoneMinutes, 30);
  EXPECT_STREQ(written, "02:15:01");
}

TEST_F(TimeFormat, NoFormatInTheLocale) {
  LocaleRecord none = standin::locale();
  // A null format is refused with 1204527 in both directions. Only the two codes are checked here,
  // not the buffer, the rest or the carry.
  none.timeFormat = nullptr;
  TimeRecord t = at(1, 2, 3);
  char buffer[16];
  char *rest = nullptr;
  int carry = 0, written = -1, readBack = -1;
  kyttest::scope([&](MethodContext *ctx) {
    written = shared<ToStringFn>("vql_RovINfTimeToString")(ctx, &t, 6, buffer, sizeof buffer, &none);
    readBack = shared<FromStringFn>("vql_RovINfStringToTime")(ctx, &t, "01:02", 1, &none, &rest, &carry);
    return 0;
  });
  EXPECT_EQ(written, 1204527);
  EXPECT_EQ(readBack, 1204527);
}

}  // namespace
