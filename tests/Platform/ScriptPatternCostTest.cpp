// The pattern weighing follows the library's own search: on random patterns and subjects it finds
// the matches the library finds, so its step counts are those of the search that will run.
#include "Platform/engine/ScriptPatternCost.h"

#include <gtest/gtest.h>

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

TEST(ScriptPatternCost, FindsTheMatchesTheLibraryFinds) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const std::vector<std::string> items = {"a", "b", ".", "%a", "%s", "[ab]", "[^a]", "[a-b ]", "%(", "x"};
  const std::vector<std::string> quantifiers = {"", "", "*", "+", "-", "?"};
  const std::vector<std::string> extras = {"(", ")", "()", "%b()", "%f[%a]", "%f[^a]", "%bab"};
  const std::string letters = "aab( )b";
  std::mt19937 random(20261215);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern = pick(4) == 0 ? "^" : "";
    const std::size_t length = 1 + pick(5);
    for (std::size_t i = 0; i < length; ++i) {
      if (pick(5) == 0) pattern += extras[pick(extras.size())];
      else pattern += items[pick(items.size())] + quantifiers[pick(quantifiers.size())];
    }
    if (pick(4) == 0) pattern += "$";
    std::string subject;
    const std::size_t size = pick(24);
    for (std::size_t i = 0; i < size; ++i) subject += letters[pick(letters.size())];
    for (PatternSearch search : {PatternSearch::Replace, PatternSearch::Each}) {
      const long expected = libraryMatches(L, subject, pattern, search);
      if (expected < 0) continue;
      const ScriptPatternCost cost =
          WeighPattern(subject.data(), subject.size(), pattern.data(), pattern.size(), search, 1e12, 1000);
      EXPECT_EQ(cost.matches, expected) << "pattern \"" << pattern << "\" on \"" << subject << "\" by "
                                        << (search == PatternSearch::Replace ? "gsub" : "gmatch");
      ++compared;
    }
  }
  // Most random patterns are well formed: the comparison covered them.
  EXPECT_GT(compared, 6000);
  lua_close(L);
}

}  // namespace
