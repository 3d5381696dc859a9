#pragma once
// Line reader shared by the engine's readable resource formats (prefabs, particle effects):
// '#' comment lines and blank lines are skipped; the first other line must be "<format> 1".

#include <cstddef>
#include <string>
#include <vector>

struct VTextLine {
  int number = 0;       // from 1
  int indent = 0;       // leading blanks (a tab counts as one)
  std::string keyword;  // first word
  std::vector<std::string> words;  // the words after it
};

namespace VTextFormat {
// Splits text into its content lines after the header. False, with "<file>:<line>: why" in error,
// when the header is missing or wrong.
bool Read(const std::string& text, const std::string& fileName, const char* format, std::vector<VTextLine>& lines,
          std::string& error);
std::string Where(const std::string& fileName, int line);
// A finite decimal number and nothing else.
bool ParseFloat(const std::string& text, float& out);
// The largest data file read whole: far above any shipped one.
inline constexpr std::size_t MaxDataFileBytes = 64u << 20;
// Reads a data file whole through Vision::File; false when it is not among the data files, its
// name is absolute (data names are relative to the data folders) or it is larger than
// MaxDataFileBytes (logged, nothing read).
bool ReadDataFile(const char* name, std::string& text);
}  // namespace VTextFormat
