// keys.h: the key codes every widget reacts to.
//
// A key that produces a character gives its character code (1-255, code page
// 437). A key that produces none gives its PC scan code times 256, so Up is
// 0x4800 whichever way the keyboard or the terminal reported it.
#pragma once

namespace key {

constexpr int kNone = 0;  // a poll found nothing waiting
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlY = 25;
constexpr int kEscape = 27;
constexpr int kHome = 0x4700;
constexpr int kUp = 0x4800;
constexpr int kPgUp = 0x4900;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kEnd = 0x4F00;
constexpr int kDown = 0x5000;
constexpr int kPgDn = 0x5100;
constexpr int kIns = 0x5200;
constexpr int kDel = 0x5300;

// A printable character, 32-255.
constexpr bool isPrintable(int code) {
  return code >= 32 && code < 256;
}

constexpr bool isDigit(int code) {
  return code >= '0' && code <= '9';
}

}  // namespace key
