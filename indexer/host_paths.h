// host_paths: where the host keeps its tables. Every host path is the host
// setup directory S (ZARSETPATH, read from the control table at start-up and
// kept by the shell) used as a plain text prefix:
//
//   S + "CTL\_ANAMES.DBF"                          the list of file areas (FILEAREA)
//   S + "AREAS\" + area                            one area's listings (DIRFILE)
//   S + "AREAS\*.DBF"                              every area table
//   S + "DIRFILES\" + name[7] + "\" + name         one directory listing
//
// The table naming rule appends ".DBF" where the name has no dot.
#pragma once

#include <string>
#include <string_view>

class HostPaths {
 public:
  explicit HostPaths(std::string setupPath = {}) : setupPath_(std::move(setupPath)) {}

  const std::string& setupPath() const { return setupPath_; }

  std::string areaListPath() const;
  std::string areaTablePath(std::string_view area) const;
  std::string areaTablePattern() const;
  std::string listingTablePath(std::string_view listingName) const;

 private:
  std::string setupPath_;
};
