/*
 * Formats storage messages printf-style in a 256-byte buffer, cut at 255 characters; each int32
 * argument is widened to long for the format's %ld fields.
 */
#include "index/storage_error.h"

#include <cstdio>

std::string formatMessage(const char* format, std::int32_t a, std::int32_t b) {
  char text[256];
  std::snprintf(text, sizeof text, format, static_cast<long>(a), static_cast<long>(b));
  return text;
}

std::string formatMessage(const char* format, std::int32_t a, std::int32_t b, std::int32_t c) {
  char text[256];
  std::snprintf(text, sizeof text, format, static_cast<long>(a), static_cast<long>(b),
                static_cast<long>(c));
  return text;
}
