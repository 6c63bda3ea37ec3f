// The String conversions to Date, Time and TimeStamp: the session's formats, each code with the
// inserts its router gives it, the warnings that still give a value, the day a RELATIVE time
// crosses, the locale and the date library failing, and a caller's area.
#include <server/standin.h>
#include <server/valuelib.h>

#include "strings_support.h"

namespace {

using kyttest::StandIn;
using strtest::call;
using strtest::reported;

constexpr const char *kDate = "VQL_MTD_STRING_I_CONVERTTODATE";
constexpr const char *kTime = "VQL_MTD_STRING_I_CONVERTTOTIME";
constexpr const char *kStamp = "VQL_MTD_STRING_I_CONVERTTOTIMESTAMP";

// Fixes everything the conversions take from the session, so that the expected results depend
// neither on the machine's clock nor on its zone.
class DateConversions : public StandIn {
 protected:
  void SetUp() override {
    // The base's preparation comes first; the session settings are then laid over it.
    StandIn::SetUp();
    standin::setFormats("YYYY/MM/DD", "HH:II:SS PP");
    standin::setAmPm("AM", "PM");
    standin::setZone(0, 0);
    // The clock shows through in results: a time format without seconds takes them from here, so
    // "10:30" becomes 10:30:45.
    standin::setClock(1709209845, 0);  // 2024-02-29 12:30:45 Greenwich time
  }
};

// One conversion with its session. The last three members have defaults, so a row names them only
// where it departs from the fixture's formats or zone.
struct Case {
  const char *method;
  std::string text;
  // 1 keeps the time as written; 0 is RELATIVE and moves it to Greenwich by the zone, so 13:05:09
  // in zone 9 becomes 04:05:09.
  int type;
  std::string result;  // the host's rendering, "" on failure
  std::vector<std::string> reports;
  std::string dateFormat = "YYYY/MM/DD";
  std::string timeFormat = "HH:II:SS PP";
  int zone = 0;
};

// A report of the Date (file 37) or Time (file 38) router.
std::string routed(int file, const char *kind, int code, const std::string &inserts, const char *method) {
  // The message text is looked up by its code, so the rows check code, place and inserts without
  // repeating the wording. Without inserts the braces are left out altogether, not written empty.
  return std::string(kind) + " " + std::to_string(code) + " " + std::string(standin::messageText(code)) + " [" +
         method + "] @" + std::to_string(file) + (inserts.empty() ? "" : " {" + inserts + "}");
}
std::string dateReport(const char *kind, int code, const std::string &inserts, const char *method) {
  return routed(37, kind, code, inserts, method);
}
std::string timeReport(const char *kind, int code, const std::string &inserts, const char *method) {
  return routed(38, kind, code, inserts, method);
}

// Rows with a W report still give a value; rows with an E report expect an empty result. A
// TimeStamp reads the date first and hands the rest of the text to the time: a date error
// therefore quotes the whole text, a time error only the rest with its leading blank, and a text
// that ends after the date leaves an empty rest.
TEST_F(DateConversions, EachConversionAndItsCodes) {
  // Longer than the 63 named in the report's insert, so the word for the P part is refused for its
  // length.
  const std::string longWord(70, 'Q');
  const Case cases[] = {
      {kDate, "2024/02/29", 0, "date 2024-02-29", {}},
      {kDate, "  2024/2/9", 0, "date 2024-02-09", {}},
      {kDate, "24/02/29", 0, "date 2024-02-29", {dateReport("W", 1204492, "\"YY/MM/DD\"", kDate)}, "YY/MM/DD"},
      {kDate, "2024/02/30", 0, "", {dateReport("E", 1204482, "\"2024/02/30\"", kDate)}},
      {kDate, "2024-02-29", 0, "", {dateReport("E", 1204488, "\"2024-02-29\", \"YYYY/MM/DD\"", kDate)}},
      {kDate, "2024/02", 0, "", {dateReport("E", 1204487, "\"YYY/MM\"", kDate)}, "YYY/MM"},
      {kTime, "01:05:09 PM", 1, "time 13:05:09.000000", {}},
      {kTime, "1:5:9 XM", 1, "", {timeReport("E", 1204534, "\"1:5:9 XM\"", kTime)}},
      {kTime, "01:05:09 PM", 0, "time 04:05:09.000000 GMT", {}, "YYYY/MM/DD", "HH:II:SS PP", 9},
      {kTime, "10:30", 1, "time 10:30:45.000000", {timeReport("W", 1204529, "\"HH:II\"", kTime)}, "YYYY/MM/DD", "HH:II"},
      {kTime, "13:05:09 AM", 1, "", {timeReport("E", 1204531, "\"13:05:09 AM\"", kTime)}},
      {kTime, "13:05", 1, "", {timeReport("E", 1204539, "\"GH:II\"", kTime)}, "YYYY/MM/DD", "GH:II"},
      {kTime, "13:05", 1, "", {timeReport("E", 1204528, "\"GG:IS\"", kTime)}, "YYYY/MM/DD", "GG:IS"},
      {kTime, "10:x", 1, "", {timeReport("E", 1204532, "\"10:x\", \"HH:II\"", kTime)}, "YYYY/MM/DD", "HH:II"},
      {kTime, "10:30 " + longWord, 1, "", {timeReport("E", 1204536, "\"10:30 " + longWord + "\", 63", kTime)},
       "YYYY/MM/DD", "HH:II P" + std::string(69, 'P')},
      {kStamp, "2024/02/29 01:05:09 PM", 1, "timestamp 2024-02-29 13:05:09.000000", {}},
      // RELATIVE: the Greenwich time may fall on another day than the local one.
      {kStamp, "2024/02/29 01:05:09 PM", 0, "timestamp 2024-03-01 01:05:09.000000", {}, "YYYY/MM/DD", "HH:II:SS PP", -12},
      {kStamp, "2024/03/01 01:05:09 AM", 0, "timestamp 2024-02-29 16:05:09.000000", {}, "YYYY/MM/DD", "HH:II:SS PP", 9},
      // The carry is added after the clock's warning too.
      {kStamp, "2024/02/29 23:30", 0, "timestamp 2024-03-01 01:30:45.000000",
       {timeReport("W", 1204529, "\"HH:II\"", kStamp)}, "YYYY/MM/DD", "HH:II", -2},
      // A completed year still reads the time.
      {kStamp, "24/02/29 10:30:00 AM", 1, "timestamp 2024-02-29 10:30:00.000000",
       {dateReport("W", 1204492, "\"YY/MM/DD\"", kStamp)}, "YY/MM/DD"},
      {kStamp, "2024/02/30 10:30:00 AM", 1, "", {dateReport("E", 1204482, "\"2024/02/30 10:30:00 AM\"", kStamp)}},
      {kStamp, "2024/02/29 13:00:00 AM", 1, "", {timeReport("E", 1204531, "\" 13:00:00 AM\"", kStamp)}},
      {kStamp, "2024/02/29", 1, "", {timeReport("E", 1204532, "\"\", \"HH:II:SS PP\"", kStamp)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " '" + c.text + "' " + std::to_string(c.type));
    // Formats and zone are set anew for each row, before the call that reads them, so no row
    // inherits the settings of the one before.
    standin::setFormats(c.dateFormat, c.timeFormat);
    standin::setZone(c.zone, 0);
    auto r = call(c.method, {values().string(c.text), values().integer(c.type)});
    strtest::expectOutcome(r, c.reports, c.result);
  }
}

TEST_F(DateConversions, AWordOfBothAmAndPm) {
  // The first word is now the beginning of the second, so "AM" in the text cannot be assigned to
  // one of them and is refused.
  standin::setAmPm("AM", "AMX");
  auto r = call(kTime, {values().string("01:05:09 AM"), values().integer(1)});
  strtest::expectOutcome(r, {timeReport("E", 1204535, "\"01:05:09 AM\"", kTime)}, "");
}

// A NIL receiver is settled before the type is looked at: Time gives NIL here although it refuses
// a NIL type for a real text.
TEST_F(DateConversions, NilReceiverAndType) {
  for (const char *m : {kDate, kTime, kStamp}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(strtest::textOf(call(m, {values().nil(), values().nil()}).result), "NIL");
  }
  auto r = call(kTime, {values().string("01:05:09 PM"), values().nil()});
  EXPECT_EQ(reported(r), std::vector<std::string>{"E 1204993 required argument is NIL [VQL_MTD_STRING_I_CONVERTTOTIME] @42 {\"type\"}"});
  // A TimeStamp takes a NIL type as RELATIVE.
  standin::setZone(9, 0);
  // In zone 9 the written 13:05:09 becomes 04:05:09 on the same day, which only the RELATIVE
  // reading produces.
  r = call(kStamp, {values().string("2024/02/29 01:05:09 PM"), values().nil()});
  EXPECT_EQ(kythost::render(r.result), "timestamp 2024-02-29 04:05:09.000000");
  EXPECT_EQ(static_cast<const TimeStampValue *>(r.result.payload.p)->time.zoneKind, KYT_ZONE_RELATIVE);
  EXPECT_EQ(static_cast<const TimeStampValue *>(r.result.payload.p)->precision, 6);
}

// The session locale and the date library failing.
TEST_F(DateConversions, TheServersFailures) {
  struct Fault { const char *method; const char *function; int status; std::string report; };
  // With this zone 13:05:09 falls on the next day in Greenwich, which is what brings the TimeStamp
  // to vql_DateAdd; without a change of day the last fault would have nothing to hit.
  standin::setZone(-12, 0);
  // A failing locale becomes 1204497 under file 37, for Time as well, and is reported before the
  // text is judged: the text does not fit the Date or Time format, yet no other report appears.
  // The date library's own code is passed on with an empty insert.
  const Fault faults[] = {
      {kDate, "vql_RvbGetLocale", 1183745, dateReport("E", 1204497, "", kDate)},
      {kTime, "vql_RvbGetLocale", 1183745, dateReport("E", 1204497, "", kTime)},
      {kStamp, "vql_RvbGetLocale", 1183745, dateReport("E", 1204497, "", kStamp)},
      {kStamp, "vql_DateAdd", 1204484, dateReport("E", 1204484, "\"\"", kStamp)},
  };
  for (const Fault &f : faults) {
    SCOPED_TRACE(std::string(f.method) + " " + f.function);
    auto r = strtest::armedCall(f.method, {values().string("2024/02/29 01:05:09 PM"), values().integer(0)},
                                [&] { standin::failCall(f.function, 1, f.status); });
    EXPECT_EQ(reported(r), std::vector<std::string>{f.report});
    // A failure must leave the result cell as it was, not set it to NIL.
    EXPECT_TRUE(kythost::isUntouched(r.result));
  }
}

// Each conversion is tried with the smallest capacity that holds its body and with one byte less.
// Too small an area is no error: the call succeeds and the result lies elsewhere.
TEST_F(DateConversions, ACallersAreaThatHoldsTheBody) {
  struct Case { const char *method; const char *text; int capacity; bool inArea; };
  const Case cases[] = {
      {kDate, "2024/02/29", 8, true},  {kDate, "2024/02/29", 7, false},
      {kTime, "01:05:09 PM", 28, true}, {kTime, "01:05:09 PM", 27, false},
      {kStamp, "2024/02/29 01:05:09 PM", 36, true}, {kStamp, "2024/02/29 01:05:09 PM", 35, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.capacity));
    // Larger than every capacity in the table, so only the stated capacity decides; the alignment
    // suits a value body placed at its start.
    alignas(8) char buffer[40];
    ResultArea area{0, 0, c.capacity, buffer};
    auto r = call(c.method, {values().string(c.text), values().integer(1)}, &area);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.result.payload.p == static_cast<void *>(buffer), c.inArea);
  }
}

}  // namespace
