/*
 * Splits a directory line into name and description views at its first blank.
 */
#include "search/search_directory.h"

SearchDirectory::SearchDirectory(std::string_view line) {
  auto blank = line.find(' ');
  if (blank != std::string_view::npos)
    description = line.substr(blank + 1);
  name = line.substr(0, blank);
  name = name.substr(0, name.find('.'));
}
