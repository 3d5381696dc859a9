// The pattern weighing follows the library's own search: on random patterns and subjects it finds
// the matches the library finds, so its step counts are those of the search that will run.
#include "Platform/engine/ScriptPatternCost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// The library's count of matches: gsub's second result, or the iterations of a gmatch loop.
long libraryMatches(lua_State* L, const std::string& subject, const std::string& pattern, PatternSearch search) {
  const char* code = search == PatternSearch::Replace
                         ? "local s, p = ... return select(2, string.gsub(s, p, ''))"
                         : "local s, p = ... local n = 0 for _ in string.gmatch(s, p) do n = n + 1 end return n";
  if (luaL_loadstring(L, code) != 0) return -2;
  lua_pushlstring(L, subject.data(), subject.size());
  lua_pushlstring(L, pattern.data(), pattern.size());
  if (lua_pcall(L, 2, 1, 0) != 0) {
    lua_pop(L, 1);
    return -2;  // a malformed pattern: the library's own error
  }
  const long n = static_cast<long>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return n;
}

// Random patterns of the library's items, quantifiers, captures, balances and frontiers, and
// subjects of the few characters they test.
class RandomSearches {
public:
  explicit RandomSearches(std::uint32_t seed) : random_(seed) {}

  std::string pattern() {
    static const std::vector<std::string> items = {"a", "b", ".", "%a", "%s", "[ab]", "[^a]", "[a-b ]", "%(", "x"};
    static const std::vector<std::string> quantifiers = {"", "", "*", "+", "-", "?"};
    static const std::vector<std::string> extras = {"(", ")", "()", "%b()", "%f[%a]", "%f[^a]", "%bab"};
    std::string pattern = pick(4) == 0 ? "^" : "";
    const std::size_t length = 1 + pick(5);
    for (std::size_t i = 0; i < length; ++i) {
      if (pick(5) == 0) pattern += extras[pick(extras.size())];
      else pattern += items[pick(items.size())] + quantifiers[pick(quantifiers.size())];
    }
    if (pick(4) == 0) pattern += "$";
    return pattern;
  }

  std::string subject(std::size_t longest) {
    static const std::string letters = "aab( )b";
    std::string subject;
    const std::size_t size = pick(longest);
    for (std::size_t i = 0; i < size; ++i) subject += letters[pick(letters.size())];
    return subject;
  }

private:
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
  std::mt19937 random_;
};

const char* searchName(PatternSearch search) {
  return search == PatternSearch::Replace ? "gsub" : search == PatternSearch::Each ? "gmatch" : "find";
}

TEST(ScriptPatternCost, FindsTheMatchesTheLibraryFinds) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RandomSearches random(20261215);
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string pattern = random.pattern();
    const std::string subject = random.subject(24);
    for (PatternSearch search : {PatternSearch::Replace, PatternSearch::Each}) {
      const long expected = libraryMatches(L, subject, pattern, search);
      if (expected < 0) continue;
      const ScriptPatternCost cost =
          WeighPattern(subject.data(), subject.size(), pattern.data(), pattern.size(), search, 1e12, 1000);
      EXPECT_EQ(cost.matches, expected) << "pattern \"" << pattern << "\" on \"" << subject << "\" by "
                                        << searchName(search);
      ++compared;
    }
  }
  // Most random patterns are well formed: the comparison covered them.
  EXPECT_GT(compared, 6000);
  lua_close(L);
}

// The quick bound lets the guard skip the weighing only where the weighing would let the search
// run too: it is never below the weighed steps, whatever the pattern and the search.
TEST(ScriptPatternCost, TheQuickBoundIsNeverBelowTheWeighedSteps) {
  RandomSearches random(20261216);
  for (int round = 0; round < 4000; ++round) {
    const std::string pattern = random.pattern();
    const std::string subject = random.subject(60);
    for (PatternSearch search : {PatternSearch::First, PatternSearch::Replace, PatternSearch::Each}) {
      const ScriptPatternCost weighed =
          WeighPattern(subject.data(), subject.size(), pattern.data(), pattern.size(), search, 1e30, 1000);
      const ScriptPatternCost bound =
          BoundPattern(subject.data(), subject.size(), pattern.data(), pattern.size(), search, 1e30, 1000);
      EXPECT_EQ(bound.depth, weighed.depth) << pattern;
      EXPECT_GE(bound.steps, weighed.steps) << "pattern \"" << pattern << "\" on \"" << subject << "\" by "
                                            << searchName(search);
    }
  }
}

// The bound settles the text searches of the quest scripts under a script call's budget; what the
// weighing refuses, or weighs coarsely, it leaves to the weighing.
TEST(ScriptPatternCost, TheQuickBoundSettlesOrdinarySearchesOnly) {
  struct Case {
    std::string subject;
    std::string pattern;
    PatternSearch search;
    bool settled;
  };
  const double budget = 5e7;
  const std::string text = std::string(3000, 'a');
  const std::vector<Case> cases = {
      {std::string(2000, 'x') + " to %PLANET% in %SYSTEM%", "%%(%u+)%%", PatternSearch::Replace, true},
      {"  " + std::string(2000, 'w') + "  ", "^%s*(.-)%s*$", PatternSearch::First, true},
      {text, "a*a*a*b", PatternSearch::Each, false},
      {text, "(a-)(a-)(a-)b", PatternSearch::Replace, false},
      {"aa", "(a)%1", PatternSearch::First, false},
      {std::string(300000, 'a'), "ab", PatternSearch::First, false},
  };
  for (const Case& c : cases) {
    const ScriptPatternCost weighed =
        WeighPattern(c.subject.data(), c.subject.size(), c.pattern.data(), c.pattern.size(), c.search, budget, 200);
    const ScriptPatternCost bound =
        BoundPattern(c.subject.data(), c.subject.size(), c.pattern.data(), c.pattern.size(), c.search, budget, 200);
    EXPECT_EQ(bound.steps <= budget, c.settled) << c.pattern << ": " << bound.steps;
    if (c.settled) {
      EXPECT_LE(weighed.steps, budget) << c.pattern;
    }
  }
}

// The quest texts' fill runs hundreds of times a board refresh: its bound is near what it costs,
// so the guard neither follows it step by step nor charges it hundreds of times over.
TEST(ScriptPatternCost, AFillBeginningWithAPlainItemIsBoundNearItsCost) {
  for (std::size_t size : {24u, 140u, 2000u}) {
    const std::string subject = std::string(size, 'x') + " to %PLANET% in %SYSTEM%";
    for (PatternSearch search : {PatternSearch::Replace, PatternSearch::Each, PatternSearch::First}) {
      const ScriptPatternCost weighed =
          WeighPattern(subject.data(), subject.size(), "%%(%u+)%%", 9, search, 1e30, 200);
      const ScriptPatternCost bound = BoundPattern(subject.data(), subject.size(), "%%(%u+)%%", 9, search, 1e30, 200);
      EXPECT_LE(bound.steps, bound.walk) << size << " " << searchName(search);
      EXPECT_LE(bound.steps, 4 * weighed.steps) << size << " " << searchName(search);
    }
  }
}

}  // namespace
