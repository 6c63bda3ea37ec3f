// What the own methods of the scalar value classes share: the table that binds a method word to
// its routine, the receiver and argument rules, Real results and texts, and the checks of the
// logarithms, powers and roots.
#pragma once

#include <kytmethod/classes_messages.h>
#include <kytmethod/numeric.h>
#include <kytmethod/print.h>

#include <span>
#include <string_view>

#include "entry.h"

namespace kyt::values {

// One call of an own method, once its receiver is known not to be NIL and its required
// argument is there.
struct Call {
  const EntryPoint &self;
  MethodContext *ctx;
  ValueCell **argv;
  ResultArea *area;
  ValueCell *result;
  const char *name() const { return self.reportName; }
  const ValueCell *receiver() const { return argv[0]; }
};

struct Method {
  std::string_view word;
  int (*run)(const Call &);
  int file;                        // the source-file number of its reports
  const char *argument = nullptr;  // the name of its required argument argv[1], or none
  bool takesNil = false;           // answers a NIL receiver itself (after the argument check)
};

// Runs the method of self's word: a NIL receiver gives a NIL result (unless the method takes it
// itself), a NIL required argument is refused with 1204993 at site nilArgumentSite of the
// method's file. A word the table lacks is not built: the placeholder answers.
int run(std::span<const Method> table, const EntryPoint &self, MethodContext *ctx,
        ValueCell **argv, ResultArea *area, ValueCell *result, int nilArgumentSite);

// A Real result of v: the 8 bytes in the caller's buffer when it holds them, else a new block.
int realResult(MethodContext *ctx, ResultArea *area, ValueCell *result, double v);
inline double realOf(const ValueCell *c) { return *static_cast<const double *>(c->payload.p); }
// A numeric argument of any numeric class as a double (a Decimal by its digits); NaN for a
// value of another class, whose payload is no number.
double numberArg(MethodContext *ctx, const ValueCell *c);

// CONVERTTOSTRING of a number or Boolean of class cls: its text by the rules of a String result
// (a cut in the area warned under name). 0, or the area failure code.
int convertNumber(MethodContext *ctx, const char *name, int cls, const ValueCell *value,
                  ResultArea *area, ValueCell *result);
// The print-to-string of one number: "NIL" or its text, built in a scratch block. 0, or the area
// failure code.
int printNumber(MethodContext *ctx, const char *name, int cls, const ValueCell *value,
                ResultArea *area, ValueCell *result);

// The checks of the logarithms, powers and roots, reported through the class's router (the
// Integer or the Real one; the power's checks always through the Real one). Each answers 0 with
// the value in *out, or the code reported.
using Router = void (*)(MethodContext *, const char *, int, const char *);
// ln |v|; v 0 refused (1204509 "ln").
int naturalLog(MethodContext *ctx, const char *name, Router router, double v, double *out);
// log of |v| to base; tested is what the base-1 rule compares with 1 (|v| for Integers, v for
// Reals). Both refusals are reported when both apply (1204509 "log", 1204515 "base"); the last
// one is the answer.
int logarithm(MethodContext *ctx, const char *name, Router router, double v, double tested,
              double base, double *out);
// v to the power exponent: a negative v with a fractional exponent (1204513), 0 to an exponent
// not above 0 (1204514).
int power(MethodContext *ctx, const char *name, double v, double exponent, double *out);
// The square root; a negative v refused (1204516).
int squareRoot(MethodContext *ctx, const char *name, Router router, double v, double *out);

// FLOOR and CEIL of the receiver to the significance in argv[1], in class cls.
int floorOf(const Call &c, short cls);
int ceilOf(const Call &c, short cls);

// The conversions of a Julian day number (2000-01-01 is 2451545; a day v is the date of
// floor(v + 0.5)) to a Date, to the Time of its fraction, and to a TimeStamp of both, or, for a
// whole day number (atNoon), of its noon; the zone kind is argv[1]'s payload (NIL reads as 0,
// RELATIVE). A RELATIVE time is kept as Greenwich time and its day carry moves the date. Each
// failure is reported under the method's name through the date or time router; 0 or its code.
int julianToDate(const Call &c, double day);
int julianToTime(const Call &c, double day);
int julianToTimeStamp(const Call &c, double day, bool atNoon);

}  // namespace kyt::values
