/*
 * Converts the setup path between CP437 screen bytes and UTF-8. setupPathForTable maps each byte
 * to its code point and encodes it with appendUtf8. setupPathForEditing decodes with nextUtf8 and
 * maps back, keeping the stored bytes whole when any character fails.
 */
#include "shell/setup_path_text.h"

#include <optional>

#include "kstio/cp437.h"

namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes cover U+0080 to U+07FF: U+00E9 (é) becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next UTF-8 character of `text` from `at` (moved past it); nothing when
// the bytes there are not well-formed UTF-8 of at most three bytes.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // Lead bytes 0xF0 and above, and stray continuation bytes 0x80 to 0xBF, give length 0 and are
  // rejected.
  int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size())
    return std::nullopt;
  char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800))  // overlong
    return std::nullopt;
  at += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

std::string setupPathForTable(std::string_view edited) {
  std::string out;
  for (char c : edited) {
    unsigned char byte = static_cast<unsigned char>(c);
    appendUtf8(out, byte < 0x80 ? char32_t{byte} : cp437ToUnicode(byte));
  }
  return out;
}

std::string setupPathForEditing(std::string_view stored) {
  std::string out;
  for (std::size_t at = 0; at < stored.size();) {
    std::optional<char32_t> c = nextUtf8(stored, at);
    int byte = !c ? -1 : *c < 0x80 ? static_cast<int>(*c) : unicodeToCp437(*c);
    // A negative byte means the character has no CP437 form, and a non-ASCII character mapping to
    // an ASCII byte would not survive the round trip. In either case the whole stored text is
    // returned untouched.
    if (byte < 0 || (*c >= 0x80 && byte < 0x80))
      return std::string(stored);
    out += static_cast<char>(byte);
  }
  return out;
}
