// The reader of one kythost script line: words, numbers, quoted texts and value literals.
// Every reader throws std::invalid_argument with the reason when the line does not fit it.
#pragma once

#include "host.h"

#include <map>
#include <string>

namespace kythost {

[[noreturn]] void bad(const std::string &why);

class Parser {
 public:
  Parser(const std::string &line, Values &values, const std::map<std::string, ValueCell> &vars)
      : s_(line), values_(values), vars_(vars) {}

  void skipSpace();
  // Nothing but blanks or a comment is left.
  bool atEnd();
  // Letters, digits and '_' (possibly none).
  std::string word();
  // Everything up to the next blank (possibly nothing).
  std::string token();
  bool accept(char c);
  void expect(char c);
  // Refuses anything left on the line.
  void end();
  size_t mark() const { return pos_; }
  void rewind(size_t at) { pos_ = at; }
  size_t column() const { return pos_ + 1; }

  // A whole number, with an optional sign.
  int integer();
  std::string quoted();
  // One literal, or a kept variable as $name.
  ValueCell value();

 private:
  ValueCell number();
  ValueCell bytes(const std::string &hexText);
  ValueCell date(const std::string &text);
  ValueCell time(const std::string &text);
  ValueCell timestamp(const std::string &text);
  ValueCell collection(const std::string &kindWord);
  // family::Class, by the family's name or alias, as its class object.
  ValueCell className();
  // {field, ...} of a tuple class.
  ValueCell tuple(const ValueCell &tupleClass);

  std::string s_;
  size_t pos_ = 0;
  Values &values_;
  const std::map<std::string, ValueCell> &vars_;
};

}  // namespace kythost
