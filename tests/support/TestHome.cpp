/*
 * Test helpers for the process environment, the file system and the shell. KeptEnvironment records
 * named variables when made and restores them when destroyed. TestHome holds one such guard for
 * ORVANTA_HOME, points that variable at a fresh temporary folder, and deletes the folder when it
 * goes.
 */
#include "TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace OrvantaTest {

KeptEnvironment::KeptEnvironment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // An unset variable is stored as nullopt, so the destructor can unset it again instead of
    // setting it to an empty string.
    mVariables.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
}

KeptEnvironment::~KeptEnvironment() {
  for (const Variable& v : mVariables) {
    if (v.value) setenv(v.name.c_str(), v.value->c_str(), 1);
    else unsetenv(v.name.c_str());
  }
}

TestHome::TestHome() {
  char pattern[] = "/tmp/orvanta-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  // The path is given a trailing slash so that callers can append file names directly.
  mPath = std::string(made ? made : "/tmp") + "/";
  // mEnvironment is declared before mPath, so it has already saved the old ORVANTA_HOME by the
  // time it is overwritten here.
  setenv("ORVANTA_HOME", mPath.c_str(), 1);
}

// The folder goes first; the environment is put back as the member goes.
TestHome::~TestHome() {
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ProgramResult runCommand(const std::string& commandLine) {
  ProgramResult result;
  std::FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  // A command ended by a signal, rather than by exiting, reports -1, the same value as a pipe that
  // could not be opened.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace OrvantaTest
