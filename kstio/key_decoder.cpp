#include "kstio/key_decoder.h"

#include "kstio/cp437.h"
#include "kstio/keys.h"

namespace {

constexpr unsigned char kEsc = 27;

// The final byte of ESC [ or ESC O; `number` is the first parameter of ESC [.
int cursorKey(char final, int number) {
  switch (final) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case '~':
      switch (number) {
        case 1:
        case 7:
          return key::kHome;
        case 4:
        case 8:
          return key::kEnd;
        case 2:
          return key::kIns;
        case 3:
          return key::kDel;
        case 5:
          return key::kPgUp;
        case 6:
          return key::kPgDn;
      }
  }
  return key::kNone;
}

// A sequence cut short: more may follow; when nothing more comes, the ESC was
// Escape and what followed it are keys of their own.
std::size_t incomplete(bool complete, int& code) {
  if (!complete)
    return 0;
  code = key::kEscape;
  return 1;
}

// ESC [ parameters intermediates final, or ESC O final.
std::size_t decodeSequence(std::string_view bytes, bool complete, int& code) {
  code = key::kNone;
  if (bytes[1] == 'O') {
    if (bytes.size() < 3)
      return incomplete(complete, code);
    code = cursorKey(bytes[2], 0);
    return 3;
  }
  int number = 0;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9' && number < 1000)
      number = number * 10 + (c - '0');
    if (c >= 0x40 && c <= 0x7E) {
      code = cursorKey(static_cast<char>(c), number);
      return i + 1;
    }
    if (c < 0x20 || c > 0x3F)
      return i;  // not a sequence byte: the sequence is broken
  }
  return incomplete(complete, code);
}

// One UTF-8 character.
std::size_t decodeUtf8(std::string_view bytes, bool complete, int& code) {
  code = key::kNone;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC0 || lead >= 0xF8)
    return 1;
  if (bytes.size() < length)
    return complete ? bytes.size() : 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80)
      return i;
    value = (value << 6) | (c & 0x3F);
  }
  if (value >= 0x80)  // an overlong form of an ASCII byte is no key
    code = characterKey(value);
  return length;
}

}  // namespace

std::size_t decodeKey(std::string_view bytes, bool complete, int& code) {
  code = key::kNone;
  if (bytes.empty())
    return 0;
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    if (bytes.size() == 1) {
      if (!complete)
        return 0;
      code = key::kEscape;
      return 1;
    }
    if (bytes[1] == '[' || bytes[1] == 'O')
      return decodeSequence(bytes, complete, code);
    code = key::kEscape;
    return 1;
  }
  if (first >= 0x80)
    return decodeUtf8(bytes, complete, code);
  code = characterKey(first);
  return 1;
}

int characterKey(char32_t character) {
  switch (character) {
    case 127:
    case 8:
      return key::kBackspace;
    case 10:
    case 13:
      return key::kEnter;
  }
  if (character < 128)
    return static_cast<int>(character);
  const int mapped = unicodeToCp437(character);
  return mapped > 0 ? mapped : key::kNone;
}
