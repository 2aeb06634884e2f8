#include "indexer/host_paths.h"

namespace {
std::string g_setupPath;
}

const std::string& hostSetupPath() {
  return g_setupPath;
}
void setHostSetupPath(std::string path) {
  g_setupPath = std::move(path);
}

std::string areaListPath() {
  return g_setupPath + "CTL\\_ANAMES.DBF";
}
std::string areaTablePath(std::string_view area) {
  return g_setupPath + "AREAS\\" + std::string(area);
}
std::string areaTablePattern() {
  return g_setupPath + "AREAS\\*.DBF";
}

std::string listingTablePath(std::string_view listingName) {
  return g_setupPath + "DIRFILES\\" + listingName[7] + "\\" + std::string(listingName);
}
