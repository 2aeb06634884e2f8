// fresh_file: a working file that this run creates itself and keeps locked
// against the other runs of the program until it is done with it.
//
// An index is built under "NAME.$$$" and a response written under
// "NAME.TMP", then renamed to their final names. Whatever stands under the
// working name is never written through: it may be a symbolic or hard link to
// a file elsewhere, a pipe, or the file of another run. Taking the name:
//
//   1. create the file with O_CREAT | O_EXCL | O_NOFOLLOW: a new, empty,
//      regular file that only this run can have made;
//   2. when something exists under the name, open it without following a
//      link and without waiting on a pipe (a link is removed, and step 1
//      tried again);
//   3. flock() the file: while another run holds it (it is building or
//      writing in it), call onWait once and wait, up to `patience` or until
//      `cancelled` answers true (the caller no longer needs the file);
//   4. make sure the name still names the locked file (the run waited for
//      has renamed or removed it in the meantime: start again at 1);
//   5. a file locked by step 2 is what a run that failed or was killed left
//      behind: remove it and start again at 1, so that the file worked in is
//      always one that step 1 created.
//
// So at most one run works under a name at a time, each run works in a file
// of its own, and a killed run leaves no lock behind (the lock ends with the
// descriptor). The final name is given by rename(), which replaces a link
// standing there instead of following it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class FreshFile {
 public:
  enum class Outcome { Created, CannotCreate, Busy };

  FreshFile() = default;
  ~FreshFile();
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  // Takes the working file at `path` (a Linux path) as above; the file is
  // open for reading and writing when the result is Created.
  Outcome create(const std::string& path, std::chrono::milliseconds patience,
                 const std::function<void()>& onWait = {},
                 const std::function<bool()>& cancelled = {});

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Releases the lock and closes the file; true when the close succeeded.
  bool close();

 private:
  int fd_ = -1;
  std::string path_;
};
