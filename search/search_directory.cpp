#include "search/search_directory.h"

#include "kstbase/text.h"

SearchDirectory::SearchDirectory(std::string_view line) {
  auto blank = line.find(' ');
  if (blank != std::string_view::npos)
    description = line.substr(blank + 1);
  name = line.substr(0, blank);
  name = name.substr(0, name.find('.'));
}

bool SearchDirectory::isPlainListingName(std::string_view name) {
  constexpr std::size_t kMinimumLength = 8;  // the eighth character picks INDEXES\<c>
  if (name.size() < kMinimumLength)
    return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
      return false;
  }
  return true;
}
