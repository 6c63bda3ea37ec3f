// The stand-in's clock: TMnow reads the instrument's time, TMbreak writes its fixed text form,
// TM_lookup_month reads the month back.
#include <server/portkit.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "checked.h"

namespace {

class Clock : public kyttest::StandIn {};

TEST_F(Clock, BreaksTheInstrumentsTimeIntoTheFixedTextForm) {
  struct Case { int32_t seconds; const char *text; int month; };
  const Case cases[] = {
      {0, "Thu Jan 01 1970 00:00:00", 1},
      {1234567890, "Fri Feb 13 2009 23:31:30", 2},
      {951825600, "Tue Feb 29 2000 12:00:00", 2},
      {1700000000, "Tue Nov 14 2023 22:13:20", 11},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    standin::setClock(c.seconds, 250000);
    SYSTIME now{-1, -1};
    TMnow(&now);
    EXPECT_EQ(now.seconds, c.seconds);
    EXPECT_EQ(now.microseconds, 250000);
    char text[28];
    // After this fill the string ends where TMbreak itself writes the terminator; its 24
    // characters and that byte fit into the 28.
    std::memset(text, 'x', sizeof text);
    TMbreak(&now, text);
    EXPECT_EQ(std::string(text), c.text);
    int month = 0;
    // In the fixed text the month name starts at offset 4 and the day at offset 8.
    EXPECT_EQ(TM_lookup_month(text + 4, &month), 0);
    EXPECT_EQ(month & 0xFF, c.month);
    EXPECT_EQ(std::atoi(text + 8), std::atoi(c.text + 8));
  }
}

TEST_F(Clock, AnUnknownMonthIsRefused) {
  int month = 77;
  EXPECT_NE(TM_lookup_month("Foo", &month), 0);
  EXPECT_EQ(month, 77);
}

TEST_F(Clock, TheClockIsPartOfTheWorld) {
  standin::setClock(100, 5);
  const standin::Snapshot s = standin::snapshot();
  standin::setClock(200, 6);
  standin::restore(s);
  SYSTIME now{};
  TMnow(&now);
  EXPECT_EQ(now.seconds, 100);
  EXPECT_EQ(now.microseconds, 5);
}

}  // namespace
