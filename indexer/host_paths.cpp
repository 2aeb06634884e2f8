/*
 * Builds host table paths by plain concatenation onto the setup path, adding no separator.
 */
#include "indexer/host_paths.h"

std::string HostPaths::areaListPath() const {
  return setupPath_ + "CTL\\_ANAMES.DBF";
}
std::string HostPaths::areaTablePath(std::string_view area) const {
  return setupPath_ + "AREAS\\" + std::string(area);
}
std::string HostPaths::areaTablePattern() const {
  return setupPath_ + "AREAS\\*.DBF";
}

std::string HostPaths::listingTablePath(std::string_view listingName) const {
  // Needs a name of at least 8 characters: "ABCDEFGH" goes under DIRFILES\H\.
  return setupPath_ + "DIRFILES\\" + listingName[7] + "\\" + std::string(listingName);
}
