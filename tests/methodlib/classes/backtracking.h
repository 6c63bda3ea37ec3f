// The backtracking matcher, step by step: every many wildcard pushes its place, a mismatch pops
// the latest and lengthens its run, with room for bound pending pairs below a sentinel. The
// library's matcher answers as it does, -2 included; it is here to show that.
#pragma once

#include <kytmethod/strings.h>

#include <vector>

namespace backtrack {

inline bool isEnd(StringUnit u) { return u.first == 0 && u.second == 0; }
inline bool isMany(StringUnit u) { return u.first == 92 && u.second == 42; }
inline bool isOne(StringUnit u) { return u.first == 92 && u.second == 63; }

inline int match(const StringUnit *s, const StringUnit *p, int bound) {
  struct Pair { long P, S; };
  std::vector<Pair> stack(static_cast<size_t>(bound) + 1);
  size_t top = 0;
  stack[0] = Pair{-1, -1};  // the sentinel
  long P = 0, S = 0;
  for (;;) {
    bool backtrack = false;
    if (isEnd(p[P])) {
      if (isEnd(s[S])) return 1;
      backtrack = true;
    } else if (isEnd(s[S])) {
      if (isMany(p[P])) ++P;
      else backtrack = true;
    } else if (isMany(p[P])) {
      if (static_cast<int>(top) == bound) return -2;
      stack[++top] = Pair{P, S};
      ++P;
    } else if (isOne(p[P])) {
      ++P, ++S;
    } else if (p[P].first == s[S].first && p[P].second == s[S].second) {
      ++P, ++S;
    } else {
      backtrack = true;
    }
    if (backtrack) {
      const Pair t = stack[top];
      if (t.P < 0) return 0;
      --top;
      P = t.P;
      S = t.S + 1;
    }
  }
}

}  // namespace backtrack
