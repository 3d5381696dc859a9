#include "Platform/engine/ScriptPatternCost.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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

// Steps one test of a subject character against the class costs: a set is read entry by entry.
double itemUnit(const char* from, const char* to) {
  return *from == '[' ? std::max(1.0, static_cast<double>(to - from) - 2) : 1.0;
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

// The coarse bound: every start position walks the pattern once, and each quantified item
// multiplies by the branches its longest run on the subject gives.
double roughSteps(const char* subject, std::size_t subjectSize, const char* p, std::size_t size, bool anchored,
                  double limit, double& weighing) {
  std::size_t i = anchored ? 1 : 0;
  double steps = times(anchored ? 1.0 : static_cast<double>(subjectSize) + 1, static_cast<double>(size) + 1);
  // Past the limit the answer is known; weighing on would cost as much as the search.
  while (i < size && steps <= limit) {
    const char c = p[i];
    if (c == '(' || c == ')') {
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < size) {
      const char d = p[i + 1];
      if (d == 'b' || std::isdigit(static_cast<unsigned char>(d))) {
        // A balance or a back reference scans the rest of the subject at each try.
        steps = times(steps, static_cast<double>(subjectSize) + 1);
        i += d == 'b' ? 4 : 2;
        continue;
      }
      if (d == 'f') {
        i += 2;
        if (i >= size || p[i] != '[') break;
        std::size_t end = classEnd(p, i, size);
        if (end == 0) break;
        i = end;
        continue;
      }
    }
    std::size_t end = classEnd(p, i, size);
    if (end == 0) break;
    const char q = end < size ? p[end] : 0;
    if (q == '*' || q == '+' || q == '-' || q == '?') {
      // Finding the run reads the subject once; an optional item that never matches adds no branch.
      const double read = times(static_cast<double>(subjectSize), itemUnit(p + i, p + end));
      steps += read;
      if (steps > limit) break;
      weighing += read;
      const std::size_t run = longestRun(subject, subjectSize, p + i, p + end);
      const double branches = q == '?' ? (run > 0 ? 2.0 : 1.0) : static_cast<double>(run) + 1;
      steps = times(steps, branches);
      i = end + 1;
    } else {
      i = end;
    }
  }
  return steps;
}

// One step of the matcher's walk through the pattern (the pattern is a plain sequence of these).
struct Item {
  enum Kind { Single, Open, Close, Balance, Frontier, BackReference, End, EndOfSubject, Malformed } kind;
  const char* from = nullptr;  // a single item's class, a frontier's set: [from, to)
  const char* to = nullptr;
  char quantifier = 0;
  double unit = 1;  // steps of one test of a subject character (a set's bytes)
};

// What following the search step by step costs itself: a few steps per item and position, and the
// tests of each position against each item.
double walkCost(const std::vector<Item>& items, double positions) {
  double cost = 0;
  for (const Item& item : items) cost += positions * (3 + 2 * item.unit);
  return cost;
}

// The items as the library's matcher meets them; the last is always one that ends the walk.
std::vector<Item> parseItems(const char* p, std::size_t size, bool anchored, int& depth) {
  std::vector<Item> items;
  std::size_t i = anchored ? 1 : 0;
  const auto stop = [&items](Item::Kind kind) {
    items.push_back({kind});
    return std::move(items);
  };
  while (true) {
    if (i >= size) return stop(Item::End);
    const char c = p[i];
    if (c == '(' || c == ')') {
      ++depth;
      items.push_back({c == '(' ? Item::Open : Item::Close});
      i += c == '(' && i + 1 < size && p[i + 1] == ')' ? 2 : 1;  // "()" captures a position
      continue;
    }
    if (c == '$' && i + 1 == size) return stop(Item::EndOfSubject);
    if (c == '%') {
      if (i + 1 >= size) return stop(Item::Malformed);
      const char d = p[i + 1];
      if (d == 'b') {
        if (i + 3 >= size) return stop(Item::Malformed);
        items.push_back({Item::Balance, p + i + 2, p + i + 4});
        i += 4;
        continue;
      }
      if (d == 'f') {
        i += 2;
        const std::size_t end = i < size && p[i] == '[' ? classEnd(p, i, size) : 0;
        if (end == 0) return stop(Item::Malformed);
        items.push_back({Item::Frontier, p + i, p + end, '\0', itemUnit(p + i, p + end)});
        i = end;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(d))) {
        items.push_back({Item::BackReference});
        i += 2;
        continue;
      }
    }
    const std::size_t end = classEnd(p, i, size);
    if (end == 0) return stop(Item::Malformed);
    const char q = end < size ? p[end] : 0;
    const bool quantified = q == '*' || q == '+' || q == '-' || q == '?';
    if (quantified) ++depth;
    items.push_back({Item::Single, p + i, p + end, quantified ? q : '\0', itemUnit(p + i, p + end)});
    i = quantified ? end + 1 : end;
  }
}

// The walk itself, from the pattern's last item to its first: for every subject position s, the
// steps match(item k, s) takes and where it ends (-1: no match). Without back references the
// outcome of a call depends on its item and position alone, so each is worked out once. Steps are
// capped at `cap`: anything above it is refused anyway.
class Walk {
public:
  Walk(const char* subject, std::size_t n, double cap) : s_(subject), n_(n), cap_(cap) {}

  void run(const std::vector<Item>& items) {
    const std::size_t positions = n_ + 1;
    cost_.assign(positions, 1.0);
    end_.assign(positions, -1);
    const Item& last = items.back();
    for (std::size_t s = 0; s < positions; ++s)
      end_[s] = last.kind == Item::End ? static_cast<long>(s)
                : last.kind == Item::EndOfSubject && s == n_ ? static_cast<long>(n_) : -1;
    for (std::size_t k = items.size() - 1; k-- > 0;) step(items[k]);
  }

  // Steps of the whole search, as the library's loop over start positions takes it; the matches
  // that gmatch and gsub find on the way.
  double search(PatternSearch kind, bool anchored, long& matches) const {
    double total = 0;
    matches = -1;
    if (kind == PatternSearch::First) {
      // find and match: from the start the script gives, on to the first match.
      double fromHere = 0;
      for (std::size_t s = n_ + 1; s-- > 0;) {
        fromHere = 1 + cost_[s] + (anchored || end_[s] >= 0 ? 0.0 : fromHere);
        fromHere = std::min(fromHere, cap_);
        total = std::max(total, fromHere);
      }
      return total;
    }
    std::size_t s = 0;
    matches = 0;
    while (total < cap_) {
      total += 1 + cost_[s];
      const long e = end_[s];
      if (e >= 0) ++matches;
      if (kind == PatternSearch::Replace && e > static_cast<long>(s)) s = static_cast<std::size_t>(e);
      else if (kind == PatternSearch::Each && e >= 0) s = static_cast<std::size_t>(e) + (e == static_cast<long>(s));
      else if (s < n_) ++s;
      else break;
      if (s > n_ || (anchored && kind == PatternSearch::Replace)) break;
    }
    return std::min(total, cap_);
  }

private:
  double capped(double v) const { return v < cap_ ? v : cap_; }
  // Steps of the calls at positions [from, to] of the next item.
  double span(std::size_t from, std::size_t to) const { return sums_[to + 1] - sums_[from]; }

  void step(const Item& item) {
    const std::size_t positions = n_ + 1;
    sums_.assign(positions + 1, 0.0);
    for (std::size_t s = 0; s < positions; ++s) sums_[s + 1] = sums_[s] + cost_[s];
    std::vector<double> cost(positions);
    std::vector<long> end(positions, -1);
    auto matches = [&](std::size_t s) {
      return s < n_ && itemMatches(static_cast<unsigned char>(s_[s]), item.from, item.to);
    };
    switch (item.kind) {
      case Item::Open:
      case Item::Close:
        for (std::size_t s = 0; s < positions; ++s) cost[s] = capped(1 + cost_[s]), end[s] = end_[s];
        break;
      case Item::Frontier:
        for (std::size_t s = 0; s < positions; ++s) {
          const auto before = static_cast<unsigned char>(s == 0 ? 0 : s_[s - 1]);
          const auto here = static_cast<unsigned char>(s < n_ ? s_[s] : 0);
          const bool at = !setMatches(before, item.from, item.to - 1) && setMatches(here, item.from, item.to - 1);
          cost[s] = capped(2 * item.unit + (at ? cost_[s] : 0.0));
          end[s] = at ? end_[s] : -1;
        }
        break;
      case Item::Balance: {
        const std::vector<long> close = balanceEnds(item.from[0], item.from[1]);
        for (std::size_t s = 0; s < positions; ++s) {
          if (s >= n_ || s_[s] != item.from[0]) cost[s] = 1;
          else if (close[s] < 0) cost[s] = static_cast<double>(n_ - s) + 1;
          else {
            const auto u = static_cast<std::size_t>(close[s]);
            cost[s] = capped(static_cast<double>(u - s) + cost_[u]);
            end[s] = end_[u];
          }
        }
        break;
      }
      case Item::Single: {
        std::vector<std::size_t> run(positions, 0);
        for (std::size_t s = n_; s-- > 0;) run[s] = matches(s) ? run[s + 1] + 1 : 0;
        // The nearest position at or after s (before: at or before s) where the rest matches.
        std::vector<long> after(positions + 1, -1), before(positions, -1);
        for (std::size_t s = positions; s-- > 0;) after[s] = end_[s] >= 0 ? static_cast<long>(s) : after[s + 1];
        for (std::size_t s = 0; s < positions; ++s)
          before[s] = end_[s] >= 0 ? static_cast<long>(s) : s > 0 ? before[s - 1] : -1;
        const double u = item.unit;
        for (std::size_t s = 0; s < positions; ++s) {
          const bool m = matches(s);
          switch (item.quantifier) {
            case '?':
              if (m && end_[s + 1] >= 0) cost[s] = u + cost_[s + 1], end[s] = end_[s + 1];
              else cost[s] = u + (m ? cost_[s + 1] : 0.0) + cost_[s], end[s] = end_[s];
              break;
            case '*':
            case '+': {
              // The longest run first, then one repetition less at a time.
              if (item.quantifier == '+' && !m) {
                cost[s] = u;
                break;
              }
              const std::size_t low = item.quantifier == '+' ? s + 1 : s, high = s + run[s];
              const long found = before[high];
              const std::size_t from = found >= static_cast<long>(low) ? static_cast<std::size_t>(found) : low;
              cost[s] = (static_cast<double>(run[s]) + 1) * u + span(from, high);
              end[s] = found >= static_cast<long>(low) ? end_[static_cast<std::size_t>(found)] : -1;
              break;
            }
            case '-': {
              // The shortest run first, then one repetition more at a time.
              const std::size_t high = s + run[s];
              const long found = after[s];
              const std::size_t to =
                  found >= 0 && found <= static_cast<long>(high) ? static_cast<std::size_t>(found) : high;
              cost[s] = span(s, to) + static_cast<double>(to - s + 1) * u;
              end[s] = found >= 0 && found <= static_cast<long>(high) ? end_[to] : -1;
              break;
            }
            default:
              cost[s] = u + (m ? cost_[s + 1] : 0.0);
              end[s] = m ? end_[s + 1] : -1;
          }
          cost[s] = capped(cost[s]);
        }
        break;
      }
      default:  // the ends of the walk are the last item only; back references are weighed coarsely
        break;
    }
    cost_.swap(cost);
    end_.swap(end);
  }

  // For each position holding the opening character: the position after its balanced close, -1
  // when it has none. The library checks the closing character first, so equal ones pair off.
  std::vector<long> balanceEnds(char open, char close) const {
    std::vector<long> result(n_ + 1, -1);
    if (open == close) {
      long next = -1;
      for (std::size_t s = n_; s-- > 0;) {
        if (s_[s] == open) result[s] = next;
        if (s_[s] == close) next = static_cast<long>(s) + 1;
      }
      return result;
    }
    // Depth before position u: openings minus closings in [0, u). The close of an opening at s is
    // the first u > s whose depth is back to the depth before s.
    std::vector<long> depth(n_ + 1, 0);
    for (std::size_t u = 0; u < n_; ++u) depth[u + 1] = depth[u] + (s_[u] == close ? -1 : s_[u] == open ? 1 : 0);
    std::vector<long> nearest(2 * n_ + 3, -1);
    const auto slot = [&](long d) { return static_cast<std::size_t>(d + static_cast<long>(n_) + 1); };
    for (std::size_t u = n_ + 1; u-- > 0;) {
      if (u < n_ && s_[u] == open) result[u] = nearest[slot(depth[u])];
      nearest[slot(depth[u])] = static_cast<long>(u);
    }
    return result;
  }

  const char* s_;
  std::size_t n_;
  double cap_;
  std::vector<double> cost_;
  std::vector<long> end_;
  std::vector<double> sums_;
};

// Subjects up to this size are followed step by step; the walk keeps a few numbers per position.
constexpr std::size_t kLargestWalkedSubject = 1u << 18;

}  // namespace

ScriptPatternCost WeighPattern(const char* subject, std::size_t subjectSize, const char* p, std::size_t size,
                               PatternSearch search, double limit, int maxDepth) {
  // The library reads the pattern as a C string: it ends at the first zero byte.
  size = strnlen(p, size);
  ScriptPatternCost cost;
  const bool anchored = search != PatternSearch::Each && size > 0 && p[0] == '^';
  const std::vector<Item> items = parseItems(p, size, anchored, cost.depth);
  cost.weighing = static_cast<double>(size);
  if (cost.depth > maxDepth) return cost;
  const bool backReference = std::any_of(items.begin(), items.end(),
                                         [](const Item& item) { return item.kind == Item::BackReference; });
  cost.walk = walkCost(items, static_cast<double>(subjectSize) + 1);
  if (backReference || subjectSize > kLargestWalkedSubject || cost.walk > limit) {
    cost.steps = roughSteps(subject, subjectSize, p, size, anchored, limit, cost.weighing);
    return cost;
  }
  Walk walk(subject, subjectSize, std::min(limit, kSaturated) + 1);
  walk.run(items);
  cost.weighing += cost.walk;
  cost.steps = walk.search(search, anchored, cost.matches);
  return cost;
}

ScriptPatternCost BoundPattern(const char* subject, std::size_t subjectSize, const char* p, std::size_t size,
                               PatternSearch search, double limit, int maxDepth) {
  size = strnlen(p, size);
  ScriptPatternCost bound;
  bound.steps = std::numeric_limits<double>::infinity();
  const bool anchored = search != PatternSearch::Each && size > 0 && p[0] == '^';
  const std::vector<Item> items = parseItems(p, size, anchored, bound.depth);
  bound.weighing = static_cast<double>(size);
  // Past the walk's own cost WeighPattern weighs coarsely, so the bound is never below it.
  const double positions = static_cast<double>(subjectSize) + 1;
  const double walkSteps = walkCost(items, positions);
  bound.walk = walkSteps;
  if (bound.depth > maxDepth || subjectSize > kLargestWalkedSubject || walkSteps > limit) return bound;
  // The walk's dearest call per item, from the last item back: each item adds its own step to the
  // dearest call of the next; a quantified item tries at most its longest run plus one positions.
  // The whole subject as every run's length settles most searches without reading the subject.
  const auto dearestCall = [&](bool readRuns) {
    double dearest = 1;
    for (std::size_t k = items.size() - 1; k-- > 0 && dearest <= limit;) {
      const Item& item = items[k];
      if (item.kind == Item::BackReference) return std::numeric_limits<double>::infinity();
      if (item.kind == Item::Balance) {
        dearest = positions + dearest;
      } else if (item.kind == Item::Frontier) {
        dearest = 2 * item.unit + dearest;
      } else if (item.kind != Item::Single) {
        dearest = 1 + dearest;
      } else if (item.quantifier == 0) {
        dearest = item.unit + dearest;
      } else if (item.quantifier == '?') {
        dearest = item.unit + 2 * dearest;
      } else {
        std::size_t run = subjectSize;
        if (readRuns) {
          bound.weighing += static_cast<double>(subjectSize) * item.unit;
          if (bound.weighing > limit) return std::numeric_limits<double>::infinity();
          run = longestRun(subject, subjectSize, item.from, item.to);
        }
        dearest = (static_cast<double>(run) + 1) * (item.unit + dearest);
      }
    }
    return dearest;
  };
  const auto searched = [&](double dearest) { return anchored ? 1 + dearest : positions * (1 + dearest); };
  double dearest = dearestCall(false);
  bool runsRead = false;
  if (dearest > limit || searched(dearest) > limit) {
    dearest = dearestCall(true);
    runsRead = true;
  }
  if (dearest > limit) return bound;
  // The search calls the first item at most once per position, an anchored one at one position
  // (find and match may start anywhere, but stop there).
  bound.steps = searched(dearest);
  // A pattern that begins with one plain item (the texts' fill, "%%(%u+)%%") gets past it only
  // where the subject's character fits it; elsewhere that call is its one test. Counting those
  // places is far cheaper than following the search.
  const Item& first = items.front();
  const double counting = static_cast<double>(subjectSize) * first.unit;
  if (!anchored && first.kind == Item::Single && first.quantifier == 0 && bound.steps > bound.walk &&
      bound.weighing + counting <= limit) {
    bound.weighing += counting;
    // Those few places are dear at the subject's own runs, not at its whole length.
    if (!runsRead) dearest = std::min(dearest, dearestCall(true));
    double fits = 0;
    for (std::size_t s = 0; s < subjectSize; ++s)
      if (itemMatches(static_cast<unsigned char>(subject[s]), first.from, first.to)) ++fits;
    bound.steps = std::min(bound.steps, positions * (1 + first.unit) + fits * (dearest - first.unit));
  }
  return bound;
}

ScriptPatternCost WeighReplacement(const char* pattern, std::size_t patternSize, const char* replacement,
                                   std::size_t replacementSize, std::size_t subjectSize, double matches) {
  // Steps of one reference at one match, beside the bytes it copies: a position is a number made a
  // text (kNumberTextSteps); making another capture's text (and finding it among the state's
  // texts) costs as much as a few instructions.
  constexpr double kTextReferenceSteps = 8;
  // Which captures are positions "()": bit k for capture k + 1 (the library has at most 32).
  std::uint64_t positions = 0;
  int captures = 0;
  const std::size_t size = strnlen(pattern, patternSize);
  for (std::size_t i = size > 0 && pattern[0] == '^' ? 1 : 0; i < size;) {
    if (pattern[i] == '(') {
      const bool position = i + 1 < size && pattern[i + 1] == ')';
      if (position && captures < 64) positions |= std::uint64_t{1} << captures;
      ++captures;
      i += position ? 2 : 1;
      continue;
    }
    const char escaped = pattern[i] == '%' && i + 1 < size ? pattern[i + 1] : 0;
    const std::size_t end = escaped == 'b'   ? i + 4
                            : escaped == 'f' ? (i + 2 < size ? classEnd(pattern, i + 2, size) : 0)
                                             : classEnd(pattern, i, size);
    if (end == 0) break;
    i = end;
  }
  ScriptPatternCost cost;
  cost.weighing = static_cast<double>(replacementSize);
  double perMatch = static_cast<double>(replacementSize);
  double copied = 0;
  for (std::size_t i = 0; i + 1 < replacementSize; ++i) {
    if (replacement[i] != '%' || !std::isdigit(static_cast<unsigned char>(replacement[++i]))) continue;
    const int capture = replacement[i] - '1';
    if (capture >= 0 && capture < captures && capture < 64 && (positions >> capture & 1)) {
      perMatch += kNumberTextSteps;
      continue;
    }
    // %0 copies the match; %1 without captures makes a text of it.
    if (capture >= 0) perMatch += kTextReferenceSteps;
    copied += static_cast<double>(subjectSize);
  }
  cost.steps = std::min(kSaturated, times(matches, perMatch) + copied);
  return cost;
}

ScriptPatternCost WeighPlainSearch(const char* subject, std::size_t subjectSize, const char* pattern,
                                   std::size_t patternSize) {
  // The library finds the first byte and compares the rest with the C library's own loops, which
  // take many bytes a step.
  constexpr double kBytesPerStep = 16;
  ScriptPatternCost cost;
  if (patternSize == 0 || patternSize > subjectSize) return cost;
  const std::size_t starts = subjectSize - patternSize + 1;
  double tries = 0;
  for (std::size_t from = 0; from < starts; ++from) {
    const void* at = std::memchr(subject + from, pattern[0], starts - from);
    if (!at) break;
    from = static_cast<std::size_t>(static_cast<const char*>(at) - subject);
    ++tries;
  }
  cost.weighing = static_cast<double>(starts) / kBytesPerStep;
  cost.steps = cost.weighing + tries * (1 + static_cast<double>(patternSize) / kBytesPerStep);
  return cost;
}

bool IsPlainPattern(const char* pattern, std::size_t) { return std::strpbrk(pattern, "^$*+?.([%-") == nullptr; }
