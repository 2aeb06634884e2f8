// cp437: the PC character set (code page 437) and Unicode.
//
// Screen cells hold code page 437 bytes; the terminal shows their Unicode
// glyphs (box drawing, shades, accented letters), and a character typed on a
// Unicode terminal becomes the byte that shows it.
#pragma once

// The glyph of a screen byte (0 shows as a blank).
char32_t cp437ToUnicode(unsigned char c);

// The byte for a typed character: 32-126 as themselves, 128-255 by glyph;
// -1 when code page 437 has no such character.
int unicodeToCp437(char32_t c);
