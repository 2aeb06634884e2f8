/*
 * Builds the paths of a listing's finished and building index from its name, and screens names
 * before they enter a path. pathFor uses the name's eighth character as the subfolder, so callers
 * check the name with isPlainListingName first.
 */
#include "index/index_path.h"

#include <algorithm>
#include <array>

#include "kstbase/check.h"

namespace {

constexpr const char* kIndexExtension = ".NDX";

// Example: "ABCDEFG3" with ".NDX" gives "INDEXES\3\ABCDEFG3.NDX".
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
  // Built once, on the first call, then shared.
  static const std::vector<std::string> folders = [] {
    std::vector<std::string> list{"INDEXES"};
    for (char d = '0'; d <= '9'; ++d)
      list.push_back(std::string("INDEXES\\") + d);
    return list;
  }();
  return folders;
}

std::string indexPath(std::string_view listingName) {
  return pathFor(listingName, kIndexExtension);
}

std::string indexFileName(std::string_view listingName) {
  std::string name(listingName);
  name += kIndexExtension;
  return name;
}

std::string buildingIndexPath(std::string_view listingName) {
  return pathFor(listingName, ".$$$");
}

bool isPlainListingName(std::string_view name) {
  constexpr std::size_t kMinimumLength = 8;  // the eighth character picks INDEXES\<c>
  // The characters no path component may take from a name.
  static constexpr auto kBarred = [] {
    // Codes 0x00-0x1F, 0x7F and the three separators are barred; bytes from 0x80 up pass.
    std::array<bool, 256> barred{};
    for (int c = 0; c < 0x20; ++c)
      barred[c] = true;
    for (unsigned char c : {'\x7F', '/', '\\', ':'})
      barred[c] = true;
    return barred;
  }();
  if (name.size() < kMinimumLength)
    return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return kBarred[static_cast<unsigned char>(c)]; });
}
