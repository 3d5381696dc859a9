#pragma once
// A fresh per-user storage folder ($ORVANTA_HOME) for one test, removed afterwards; environment
// variables a test changes, put back; files and programs the tests read and run.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace OrvantaTest {

// Environment variables as they were when the object was made (set or unset), put back when it goes.
class KeptEnvironment {
public:
  explicit KeptEnvironment(std::initializer_list<const char*> names);
  ~KeptEnvironment();
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

private:
  struct Variable {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Variable> mVariables;
};

class TestHome {
public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  const std::string& path() const { return mPath; }  // ends in '/'

private:
  KeptEnvironment mEnvironment{"ORVANTA_HOME"};
  std::string mPath;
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
