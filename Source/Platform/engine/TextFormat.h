#pragma once
// Line reader shared by the engine's readable resource formats (prefabs, particle effects):
// '#' comment lines and blank lines are skipped; the first other line must be "<format> 1".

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
// Reads a data file whole through Vision::File; false when it is not among the data files.
bool ReadDataFile(const char* name, std::string& text);
}  // namespace VTextFormat
