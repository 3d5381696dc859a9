/*
 * Engine-style accessors added to std::string. It converts from std::string and still works with
 * standard string calls.
 */
#pragma once
// The engine's text type: UTF-8, owning.
#include <string>

class VString : public std::string {
public:
  using std::string::string;
  VString() = default;
  VString(const std::string& s) : std::string(s) {}
  VString(std::string&& s) : std::string(std::move(s)) {}
  const char* AsChar() const { return c_str(); }
  bool IsEmpty() const { return empty(); }
  int GetLength() const { return static_cast<int>(size()); }
};
