#include "framework/TextFormatter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quill::QuillBase {

namespace {

// A number as printf writes it in the C locale (a sign, digits, a point and decimals), in `numbers`.
std::string written(const char* plain, const NumberStyle& numbers) {
  std::string out;
  const char* digits = plain;
  if (*digits == '-') out += *digits++;
  std::size_t count = 0;
  while (digits[count] >= '0' && digits[count] <= '9') ++count;
  const bool grouped = *numbers.groupSign != '\0' && count >= numbers.groupFrom;
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[i];
    const std::size_t left = count - i - 1;
    if (grouped && left > 0 && left % 3 == 0) out += numbers.groupSign;
  }
  for (const char* rest = digits + count; *rest; ++rest) out += *rest == '.' ? numbers.decimalSign : *rest;
  return out;
}

}  // namespace

// Our own format string, so the value is the only input.
std::string formatDecimal(double value, int digits, const NumberStyle& numbers) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits < 0 ? 0 : digits > 99 ? 99 : digits, value);
  return written(buffer, numbers);
}

std::string formatWhole(long long value, const NumberStyle& numbers) {
  return written(std::to_string(value).c_str(), numbers);
}

namespace {

// A name that ends in an abbreviation's point ("Cheap-O-Cash Bros.") ends a sentence with that
// point: the full stop the text puts after it (at `at`) is not written again. An ellipsis or a
// point that goes on into a word stays.
bool endsSentenceWithIt(const std::string& value, const char* text, std::size_t at, std::size_t length) {
  if (value.empty() || value.back() != '.' || at >= length || text[at] != '.') return false;
  return at + 1 == length || text[at + 1] == ' ' || text[at + 1] == '\n';
}

}  // namespace

std::string formatText(const char* text, std::initializer_list<TextArgument> arguments, const NumberStyle& numbers) {
  std::string out;
  if (!text) return out;
  const TextArgument* next = arguments.begin();
  const TextArgument* const end = arguments.end();
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 >= length) {
      out += c;
      continue;
    }
    const char k = text[i + 1];
    if ((k == 's' || k == 'i' || k == 'd') && next != end) {
      const bool wantsText = k == 's';
      if (wantsText) {
        if (next->kind() == TextArgument::Kind::Text) {
          out += next->text();
          if (endsSentenceWithIt(next->text(), text, i + 2, length)) ++i;
        } else if (next->kind() == TextArgument::Kind::Integer) {
          out += formatWhole(next->integer(), numbers);
        } else {
          out += formatDecimal(next->real(), 6, numbers);
        }
      } else {
        if (next->kind() == TextArgument::Kind::Text) {
          out += c;  // a text where a number belongs is left unfilled
          continue;
        }
        const long long value =
            next->kind() == TextArgument::Kind::Integer ? next->integer() : static_cast<long long>(next->real());
        out += formatWhole(value, numbers);
      }
      ++next;
      ++i;
      continue;
    }
    // %.Nf with one or two digits of precision.
    if (k == '.' && next != end && next->kind() != TextArgument::Kind::Text) {
      std::size_t j = i + 2;
      int precision = 0;
      int digits = 0;
      while (j < length && digits < 2 && text[j] >= '0' && text[j] <= '9') {
        precision = precision * 10 + (text[j] - '0');
        ++j;
        ++digits;
      }
      if (digits > 0 && j < length && text[j] == 'f') {
        const double value =
            next->kind() == TextArgument::Kind::Real ? next->real() : static_cast<double>(next->integer());
        out += formatDecimal(value, precision, numbers);
        ++next;
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string cutUtf8(const std::string& text, std::size_t maximum) {
  if (text.size() <= maximum) return text;
  std::size_t cut = maximum;
  // Step back over continuation bytes to the start of the character that would be split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

void formatTextInto(char* out, std::size_t capacity, const char* text, std::initializer_list<TextArgument> arguments,
                    const NumberStyle& numbers) {
  if (!out || capacity == 0) return;
  const std::string filled = cutUtf8(formatText(text, arguments, numbers), capacity - 1);
  std::memcpy(out, filled.data(), filled.size());
  out[filled.size()] = '\0';
}

}  // namespace Quill::QuillBase
