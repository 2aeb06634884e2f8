#include "index/index_path.h"

#include "kstbase/check.h"

namespace {

std::string pathFor(std::string_view listingName, const char* extension) {
  KST_CHECK(listingName.size() >= 8);
  std::string path = "INDEXES\\";
  path += listingName[7];
  path += '\\';
  path += listingName;
  path += extension;
  return path;
}

}  // namespace

const std::vector<std::string>& indexFolders() {
  static const std::vector<std::string> folders = [] {
    std::vector<std::string> list{"INDEXES"};
    for (char d = '0'; d <= '9'; ++d)
      list.push_back(std::string("INDEXES\\") + d);
    return list;
  }();
  return folders;
}

std::string indexPath(std::string_view listingName) {
  return pathFor(listingName, ".NDX");
}

std::string buildingIndexPath(std::string_view listingName) {
  return pathFor(listingName, ".$$$");
}

bool isPlainListingName(std::string_view name) {
  constexpr std::size_t kMinimumLength = 8;  // the eighth character picks INDEXES\<c>
  if (name.size() < kMinimumLength)
    return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
      return false;
  }
  return true;
}
