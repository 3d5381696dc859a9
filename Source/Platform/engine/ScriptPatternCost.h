#pragma once
// The worst case of one Lua 5.1 pattern search, weighed before the library runs it: the library
// matches inside one C call, where no instruction budget reaches, recursing once per quantified
// item and backtracking over every run a quantified class can take.

#include <cstddef>

struct ScriptPatternCost {
  // Nested calls of the matcher the pattern can cause.
  int depth = 0;
  // Character steps the search may take at most (saturates at a large value).
  double steps = 0;
};

// anchorAllowed: a leading '^' anchors (find, match, gsub; not gmatch). Weighing stops once the
// steps pass limit (the answer is then known). Patterns the library will call malformed are
// weighed as far as they go: the library raises its own error.
ScriptPatternCost WeighPattern(const char* subject, std::size_t subjectSize, const char* pattern,
                               std::size_t patternSize, bool anchorAllowed, double limit);
// A plain search (find with plain, or a pattern without special characters).
double WeighPlainSearch(std::size_t subjectSize, std::size_t patternSize);
// Whether the library treats the pattern as plain text.
bool IsPlainPattern(const char* pattern, std::size_t patternSize);
