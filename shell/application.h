// application: the single program-wide object. It holds the control table,
// the starting directory (made current again when the run ends), the revision
// number and the host setup path (ZARSETPATH, the prefix of every host table).
#pragma once

#include <string>

class Application {
 public:
  Application();
  ~Application();

  float revision() const { return 1.0f; }
  const std::string& setupPath() const { return setupPath_; }
  void setSetupPath(std::string path) { setupPath_ = std::move(path); }

 private:
  std::string startDirectory_;
  std::string setupPath_;
};
