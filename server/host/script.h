// The script language of kythost: one method call per line against the stand-in server.
//
//   # a comment
//   s = VQL_MTD_STRING_I_LEFT "hello" 3        keep the result in s
//   0469 $s TRUE                                a method by identifier; $s passes a kept value
//
// Literals: NIL EMPTY TRUE FALSE, Integer 42, Short 42s, Float 1.5f, Real 1.5 or 1e3,
// Decimal 12.34d (precision and scale from the literal) or 12.34d(10,2), String "a\tb\"c\\",
// ByteSequence X"0aff", Date D"2024-02-29", Time T"13:45:00.000250",
// TimeStamp TS"2024-02-29 13:45:00.000250", a class object CLASS(131),
// and collections BAG{1, 2} SET{...} ARRAY{...} LIST{...} of such literals (the element
// class is the first element's that is not NIL, or given: LIST(196){}, BAG(133){NIL}).
//
// A line that begins with '@' sets the scene for the calls after it (scene.h): the call's target
// class, a caller's result area, faults of the stand-in, debug options, schema fixtures.
#pragma once

#include "host.h"
#include "scene.h"

#include <iosfwd>
#include <map>

namespace kythost {

class Script {
 public:
  explicit Script(Host &host) : host_(host) {}
  // Runs every line, writing each call's outcome to out and each bad line's message to err.
  // Answers the number of bad lines.
  int run(std::istream &in, std::ostream &out, std::ostream &err);
  // One line; throws std::invalid_argument with the reason for a bad line.
  void runLine(const std::string &line, std::ostream &out);
  // One literal, or a kept variable as $name.
  ValueCell value(const std::string &literal);
  const Scene &scene() const { return scene_; }

 private:
  void call(const CatalogueRow &row, const std::string &method, std::vector<ValueCell> args,
            const std::string &keep, std::ostream &out);
  void setTarget(const CatalogueRow &row, const std::vector<ValueCell> &args);
  // The library's text of a value or of each element of a collection, checked once.
  std::string text(const ValueCell &value);
  std::string libraryText(MethodContext *ctx, const ValueCell &value);
  std::string valueText(MethodContext *ctx, const ValueCell &value);
  ValueCell outlivingArea(const ValueCell &result, const std::vector<char> &buffer);
  Host &host_;
  std::string textBuffer_;                        // the single-value texts
  std::map<int, MethodEntry> convertToString_;    // by class number, null where none is built
  std::map<std::string, ValueCell> variables_;
  Scene scene_;
  int lineNumber_ = 0;
};

}  // namespace kythost
