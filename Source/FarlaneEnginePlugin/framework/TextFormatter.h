#pragma once
// Fills the placeholders of a localised text. Texts come from the text database, which is data
// from outside the program, so they are never handed to printf as a format: only %s, %i, %d and
// %.Nf are filled, in order, from arguments of the matching kind; every other '%' stays literal,
// and a placeholder without a (fitting) argument is left as it stands.

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Quill::QuillBase {

class TextArgument {
public:
  enum class Kind { Text, Integer, Real };

  TextArgument(const char* text) : mKind(Kind::Text), mText(text ? text : "") {}
  TextArgument(const std::string& text) : mKind(Kind::Text), mText(text) {}
  TextArgument(int value) : mKind(Kind::Integer), mInteger(value) {}
  TextArgument(long value) : mKind(Kind::Integer), mInteger(value) {}
  TextArgument(long long value) : mKind(Kind::Integer), mInteger(value) {}
  TextArgument(unsigned value) : mKind(Kind::Integer), mInteger(value) {}
  TextArgument(double value) : mKind(Kind::Real), mReal(value) {}
  TextArgument(float value) : mKind(Kind::Real), mReal(value) {}

  Kind kind() const { return mKind; }
  const std::string& text() const { return mText; }
  long long integer() const { return mInteger; }
  double real() const { return mReal; }

private:
  Kind mKind;
  std::string mText;
  long long mInteger = 0;
  double mReal = 0.0;
};

// How a language writes a number: the sign before its decimals, and the sign between the groups of
// three digits of a whole part of at least `groupFrom` digits (no groups without a sign).
struct NumberStyle {
  char decimalSign = '.';
  const char* groupSign = "";
  std::size_t groupFrom = 4;
};

// Numbers are written in `numbers` (the shown language's, `Language::Numbers`); the default, plain
// digits and a point, is for the program's own formats.
std::string formatText(const char* text, std::initializer_list<TextArgument> arguments,
                       const NumberStyle& numbers = {});

// The same, cut to fit `capacity` bytes with its terminating NUL, never inside a UTF-8 sequence.
void formatTextInto(char* out, std::size_t capacity, const char* text, std::initializer_list<TextArgument> arguments,
                    const NumberStyle& numbers = {});

// `value` with `digits` decimals (at most 99), written in `numbers`.
std::string formatDecimal(double value, int digits, const NumberStyle& numbers);
// A whole number written in `numbers`.
std::string formatWhole(long long value, const NumberStyle& numbers);

// `text` shortened to at most `maximum` bytes, ending on a whole UTF-8 character.
std::string cutUtf8(const std::string& text, std::size_t maximum);

}  // namespace Quill::QuillBase
