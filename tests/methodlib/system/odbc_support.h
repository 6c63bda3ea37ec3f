// What the ODBC tests share: values from kythost literals, results as text, the tuples of a
// collection as text, and a call's outcome in one line.
#pragma once

#include <server/kyt.h>
#include <server/schema.h>

#include <string>
#include <vector>

#include "checked.h"
#include "script.h"
#include "support.h"

namespace odbctest {

// The value of a kythost literal ("BAG{3, NIL, 3}"), its bodies kept by the host.
inline ValueCell literal(const std::string &text) {
  kythost::Script script(kyttest::host());
  return script.value(text);
}

// Packed digits as a signed decimal text with scale fraction digits.
inline std::string decimalText(const DecimalValue &d) {
  std::string digits;
  for (int i = 0; i < d.type.length; ++i) {
    digits += static_cast<char>('0' + (d.digits[i] >> 4));
    if (i + 1 < d.type.length) digits += static_cast<char>('0' + (d.digits[i] & 0xF));
  }
  const bool negative = (d.digits[d.type.length - 1] & 0xF) == KYT_DECIMAL_MINUS;
  while (digits.size() > static_cast<size_t>(d.type.scale) + 1 && digits[0] == '0') digits.erase(0, 1);
  if (d.type.scale) digits.insert(digits.size() - d.type.scale, ".");
  return (negative ? "-" : "") + digits;
}

// A result: its class and value, a Decimal with its precision and scale, bytes in hexadecimal.
inline std::string shown(const ValueCell &c) {
  if (kythost::isUntouched(c)) return "untouched";
  switch (c.classNumber) {
    case KYT_SHORT: return "Short " + std::to_string(c.payload.s);
    case KYT_INTEGER: return "Integer " + std::to_string(c.payload.i);
    case KYT_FLOAT: return "Float " + kythost::render(c);
    case KYT_REAL: return "Real " + kythost::render(c);
    case KYT_DECIMAL: {
      const auto *d = static_cast<const DecimalValue *>(c.payload.p);
      return "Decimal(" + std::to_string(d->type.precision) + "," + std::to_string(d->type.scale) + ") " +
             decimalText(*d);
    }
    case KYT_STRING: return "String " + kythost::render(c);
    case KYT_BYTESEQUENCE: return "ByteSequence " + kythost::render(c).substr(1);
    default: return kythost::render(c);
  }
}

// A model value in the tuple form: [22, -1, NIL], a String quoted.
inline std::string text(const standin::Value &v) {
  switch (v.kind) {
    case standin::Value::Kind::Nil: return "NIL";
    case standin::Value::Kind::Tuple: {
      std::string out = "[";
      for (size_t i = 0; i < v.items.size(); ++i) out += (i ? ", " : "") + text(v.items[i]);
      return out + "]";
    }
    default:
      if (v.cell.classNumber == KYT_STRING) return "\"" + v.body + "\"";
      if (v.cell.classNumber == KYT_INTEGER) return std::to_string(v.cell.payload.i);
      return "?";
  }
}

// The tuples of a collection, one text each.
inline std::vector<std::string> tuples(const ValueCell &collection) {
  std::vector<std::string> out;
  for (const standin::Value &t : standin::Value::of(collection).items) out.push_back(text(t));
  return out;
}

// A call's outcome in one line, its result as these tests show it; the reports as the value
// classes' tests show them, each location by its file number only ("@26").
using classtest::Outcome;
inline Outcome outcomeOf(const kythost::CallResult &r) { return {r.status, shown(r.result), classtest::reported(r)}; }

}  // namespace odbctest
