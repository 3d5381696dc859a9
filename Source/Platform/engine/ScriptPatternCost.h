#pragma once
// The worst case of one Lua 5.1 pattern search, weighed before the library runs it: the library
// matches inside one C call, where no instruction budget reaches, recursing once per quantified
// item and backtracking over every run a quantified class can take. A step is one test of a
// subject character against an item, about what one instruction costs; a test against a set costs
// a step per byte of the set, which the library reads entry by entry.

#include <cstddef>

// Steps of making a text of a number inside a library call (formatting it, then making and finding
// the text among the state's texts): as much as a hundred instructions.
constexpr double kNumberTextSteps = 128;

struct ScriptPatternCost {
  // Nested calls of the matcher the pattern can cause.
  int depth = 0;
  // Character steps the search may take at most (saturates once past the limit).
  double steps = 0;
  // The matches gmatch or gsub would find, when the search was followed step by step up to the
  // limit; -1 otherwise.
  long matches = -1;
  // Steps the weighing itself took (reading the pattern and the subject), whatever it answers: it
  // never goes on past the limit either.
  double weighing = 0;
  // What following the search step by step (WeighPattern) would take itself; BoundPattern answers it.
  double walk = 0;
};

// How the library walks the subject: find and match stop at the first match (from any start the
// script may give), gmatch goes on from match to match, gsub likewise; find, match and gsub
// anchor at a leading '^', gmatch takes it as a character.
enum class PatternSearch { First, Each, Replace };

// For a subject of moderate size the search is followed step by step as the library takes it,
// position by position, so a pattern costs what it can cost on this subject; past that size, or
// with a back reference, a coarser bound that multiplies the runs of the quantified items. Weighing
// stops once the steps pass limit, and is not begun past maxDepth (the answer is then known).
// Patterns the library will call malformed are weighed as far as they go: the library raises its
// own error.
ScriptPatternCost WeighPattern(const char* subject, std::size_t subjectSize, const char* pattern,
                               std::size_t patternSize, PatternSearch search, double limit, int maxDepth);
// An upper bound of the steps WeighPattern answers for the same search, from the pattern and the
// longest run each quantified item has on the subject: one pass over the subject per quantified
// item instead of the step-by-step walk. When it is within the limit, so is the weighing, which can
// be skipped. Infinite once past limit, and where WeighPattern would weigh coarsely (a back
// reference, a long subject); depth as WeighPattern answers it (nothing is bounded past maxDepth).
ScriptPatternCost BoundPattern(const char* subject, std::size_t subjectSize, const char* pattern,
                               std::size_t patternSize, PatternSearch search, double limit, int maxDepth);
// What gsub's replacement text costs over a search that finds `matches` matches: it is read at
// every match, and each reference in it (%0 to %9) costs what the library does for it: a position
// capture is a number it formats into a new text at every match, another capture a text it makes
// at every match; the texts they copy (the matches, the captures) come to at most the subject's
// length over the search. The weighing is reading the replacement text once.
ScriptPatternCost WeighReplacement(const char* pattern, std::size_t patternSize, const char* replacement,
                                   std::size_t replacementSize, std::size_t subjectSize, double matches);
// A plain search (find with plain, or a pattern without special characters): the library looks for
// the pattern's first byte and compares the rest where it is found.
ScriptPatternCost WeighPlainSearch(const char* subject, std::size_t subjectSize, const char* pattern,
                                   std::size_t patternSize);
// Whether the library treats the pattern as plain text.
bool IsPlainPattern(const char* pattern, std::size_t patternSize);
