#include "Platform/engine/ScriptPatternCost.h"

#include <cctype>
#include <cstring>

namespace {

constexpr double kSaturated = 1e18;

double times(double a, double b) {
  double product = a * b;
  return product > kSaturated ? kSaturated : product;
}

bool classMatches(unsigned char c, unsigned char cl) {
  bool result;
  switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = c == 0; break;
    default: return cl == c;
  }
  return std::isupper(cl) ? !result : result;
}

// [set] from its '[' to its closing ']'.
bool setMatches(unsigned char c, const char* p, const char* close) {
  bool match = true;
  if (p[1] == '^') {
    match = false;
    ++p;
  }
  while (++p < close) {
    if (*p == '%' && p + 1 < close) {
      ++p;
      if (classMatches(c, static_cast<unsigned char>(*p))) return match;
    } else if (p[1] == '-' && p + 2 < close) {
      p += 2;
      if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p)) return match;
    } else if (static_cast<unsigned char>(*p) == c) {
      return match;
    }
  }
  return !match;
}

bool itemMatches(unsigned char c, const char* p, const char* end) {
  switch (*p) {
    case '.': return true;
    case '%': return classMatches(c, static_cast<unsigned char>(p[1]));
    case '[': return setMatches(c, p, end - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

// The end of the single-character class at i; 0 when the pattern ends inside it.
std::size_t classEnd(const char* p, std::size_t i, std::size_t size) {
  if (p[i] == '%') return i + 1 < size ? i + 2 : 0;
  if (p[i] != '[') return i + 1;
  std::size_t j = i + 1;
  if (j < size && p[j] == '^') ++j;
  do {
    if (j >= size) return 0;
    if (p[j++] == '%' && j < size) ++j;
  } while (j >= size || p[j] != ']');
  return j + 1;
}

// The longest stretch of the subject the class matches: how far one quantified item can reach.
std::size_t longestRun(const char* s, std::size_t size, const char* item, const char* itemEnd) {
  if (*item == '.') return size;
  std::size_t longest = 0, run = 0;
  for (std::size_t k = 0; k < size; ++k) {
    run = itemMatches(static_cast<unsigned char>(s[k]), item, itemEnd) ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

}  // namespace

ScriptPatternCost WeighPattern(const char* subject, std::size_t subjectSize, const char* p, std::size_t size,
                               bool anchorAllowed, double limit) {
  ScriptPatternCost cost;
  std::size_t i = 0;
  const bool anchored = anchorAllowed && size > 0 && p[0] == '^';
  if (anchored) i = 1;
  // Every start position walks the pattern once at least.
  cost.steps = times(anchored ? 1.0 : static_cast<double>(subjectSize) + 1, static_cast<double>(size) + 1);
  // Past the limit the answer is known; weighing on would cost as much as the search.
  while (i < size && cost.steps <= limit) {
    const char c = p[i];
    if (c == '(' || c == ')') {
      ++cost.depth;
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < size) {
      const char d = p[i + 1];
      if (d == 'b' || std::isdigit(static_cast<unsigned char>(d))) {
        // A balance or a back reference scans the rest of the subject at each try.
        cost.steps = times(cost.steps, static_cast<double>(subjectSize) + 1);
        i += d == 'b' ? 4 : 2;
        continue;
      }
      if (d == 'f') {
        i += 2;
        if (i >= size || p[i] != '[') return cost;
        std::size_t end = classEnd(p, i, size);
        if (end == 0) return cost;
        i = end;
        continue;
      }
    }
    std::size_t end = classEnd(p, i, size);
    if (end == 0) return cost;
    const char q = end < size ? p[end] : 0;
    if (q == '*' || q == '+' || q == '-' || q == '?') {
      ++cost.depth;
      // Finding the run reads the subject once; an optional item that never matches adds no branch.
      cost.steps += static_cast<double>(subjectSize);
      const std::size_t run = longestRun(subject, subjectSize, p + i, p + end);
      const double branches = q == '?' ? (run > 0 ? 2.0 : 1.0) : static_cast<double>(run) + 1;
      cost.steps = times(cost.steps, branches);
      i = end + 1;
    } else {
      i = end;
    }
  }
  return cost;
}

double WeighPlainSearch(std::size_t subjectSize, std::size_t patternSize) {
  return times(static_cast<double>(subjectSize) + 1, static_cast<double>(patternSize) + 1);
}

bool IsPlainPattern(const char* pattern, std::size_t) { return std::strpbrk(pattern, "^$*+?.([%-") == nullptr; }
