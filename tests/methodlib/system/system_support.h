// What the system-class tests share: calls with their missing arguments NIL, results and reports
// as text, class objects of the system classes, and files in a folder of their own.
#pragma once

#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../classes/strings_support.h"

namespace systest {

using classtest::reported;

// Class objects of the system classes, the receivers of their class methods.
enum SystemClass { Session = 8, Transaction = 9, LongTransaction = 10, Workspace = 11, Store = 12,
                   SystemStats = 13, Journal = 14, File = KYT_FILE };

inline ValueCell classOf(int number) { return kyttest::host().values().classObject(number); }

// The checked call of a method, the arguments after those given NIL.
inline kythost::CallResult call(const std::string &method, std::vector<ValueCell> args,
                                kythost::CallOptions options = {}) {
  return kyttest::call(method, std::move(args), std::move(options));
}

// The checked call with one stand-in function made to answer status at its nth call.
inline kythost::CallResult faulted(const std::string &method, std::vector<ValueCell> args,
                                   const std::string &function, int status, int nth = 1) {
  return call(method, std::move(args), {.faults = {{function, nth, status}}});
}

// A result as the String tests write it, or "untouched" for a cell the call left as it was.
inline std::string textOf(const ValueCell &c) {
  return kythost::isUntouched(c) ? "untouched" : strtest::textOf(c);
}

// The elements of a collection result as texts, in their order.
inline std::vector<std::string> elementsOf(const ValueCell &collection) {
  std::vector<std::string> out;
  for (const ValueCell &e : kyttest::host().values().elementsOf(collection)) out.push_back(textOf(e));
  return out;
}

// A call's outcome: status, result and reports (locations as file numbers).
struct Outcome {
  int status;
  std::string result;
  std::vector<std::string> reports;
  bool operator==(const Outcome &) const = default;
};
inline Outcome outcomeOf(const kythost::CallResult &r) { return {r.status, textOf(r.result), reported(r)}; }
inline void PrintTo(const Outcome &o, std::ostream *os) {
  *os << "{" << o.status << ", \"" << o.result << "\", {";
  for (const auto &r : o.reports) *os << "\n  " << r;
  *os << "}}";
}

// The calls of stand-in functions since the journal was last cleared, only those named.
inline int callsOf(const std::string &function) {
  int n = 0;
  for (const std::string &c : standin::calls()) n += c == function;
  return n;
}

// A folder of its own for each test, removed after it.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/kytsystem-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

inline std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace systest
