#pragma once
// A fresh per-user storage folder ($ORVANTA_HOME) for one test, removed afterwards.

#include <string>
#include <vector>

namespace OrvantaTest {

class TestHome {
public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  const std::string& path() const { return mPath; }  // ends in '/'

private:
  std::string mPath;
  std::string mPrevious;
  bool mHadPrevious = false;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
std::vector<std::string> readLines(const std::string& path);

// Runs a shell command line; stdout and stderr together.
struct ProgramResult {
  int exitCode = -1;
  std::string output;
};
ProgramResult runCommand(const std::string& commandLine);
// Quotes one argument for the shell.
std::string shellQuote(const std::string& text);

}  // namespace OrvantaTest
