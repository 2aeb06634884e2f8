// key_decoder: turns the bytes a terminal sends for one key into its key code.
//
//   ESC alone                 27 (Escape), once no byte follows it
//   ESC [ ... final           cursor and editing keys of the ANSI/xterm/vt220 kind:
//   ESC O final                 A Up, B Down, C Right, D Left, H Home, F End,
//                               1~ 7~ Home, 4~ 8~ End, 2~ Ins, 3~ Del, 5~ PgUp, 6~ PgDn;
//                               any other sequence is used up and answers 0
//   ESC + another byte        27; the byte is the next key (Alt+key)
//   127 and 8                 8 (Backspace in both of its terminal forms)
//   10 and 13                 13 (Enter)
//   other bytes 1-126         themselves (Ctrl-Y is 25)
//   UTF-8 characters          their code page 437 byte, 0 when it has none (and
//                             for a malformed or overlong form)
#pragma once

#include <cstddef>
#include <string_view>

// Decodes the key at the start of `bytes`; `code` gets its code (0: a key with
// no code, to be ignored). Returns the number of bytes used, or 0 when the
// bytes may be the beginning of a longer sequence and `complete` is false (the
// caller then waits a moment for more). With `complete` true every non-empty
// input uses at least one byte.
std::size_t decodeKey(std::string_view bytes, bool complete, int& code);

// The code of a character a terminal sent (by byte, or as ncurses reports it):
// 127 and 8 Backspace, 10 and 13 Enter, the rest of 0-127 itself, a character
// from 128 up its code page 437 byte (0 when it has none).
int characterKey(char32_t character);
