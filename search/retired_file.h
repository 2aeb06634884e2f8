// retired_file: replacing a file by rename() without paying for the old one.
//
// When rename() puts a new file over an old one, the old file's last name goes
// and the file system frees it on the spot: on a journalling file system that
// costs milliseconds, far more than the rest of a small search, and the host
// waits for it because it waits for the process to end. So before the rename
// the old file gets a second, private name in the same folder:
//
//   REQ.RES          the response; rename() swaps the new file in atomically
//   REQ.RES~<pid>    the old response's private name while the swap is made
//
// The rename then frees nothing, and the private name is removed by a child
// process that closes every inherited descriptor first (a host reading the
// program's output through a pipe sees its end when the program ends) and is
// not waited for. The same child also removes the private names that earlier
// runs, killed before their own clean-up, left next to the same file, so
// that they cannot accumulate. Under the final name there is always the old
// file or the new one, never anything else; the private names are never read.
#pragma once

#include <string>

class RetiredFile {
 public:
  // Gives the file at the Linux path `path`, if there is one, its private
  // name. Nothing happens when there is no file or it cannot be linked: the
  // rename then frees the old file itself.
  explicit RetiredFile(std::string path);
  // Removes the private name at once if release() was not called.
  ~RetiredFile();
  RetiredFile(const RetiredFile&) = delete;
  RetiredFile& operator=(const RetiredFile&) = delete;

  // After the rename: the private name and earlier runs' leftovers are
  // removed by a child process that is not waited for (at once when no child
  // can be started).
  void release();

  // The private name, empty when the old file got none.
  const std::string& privateName() const { return privateName_; }

  // Removes every "<path>~<digits>" in path's folder; used by the child.
  static void removeLeftovers(const std::string& path);

 private:
  std::string path_;
  std::string privateName_;
};
