#include "indexer/index_replacement.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "index/index_file.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"

namespace {

// NAME.OLD next to the finished index at `finishedFile` (a resolved path
// ending in the four characters ".NDX" in any case): derived from the found
// name, so that no other spelling needs a search of the folder.
std::string oldIndexFile(const std::string& finishedFile) {
  return finishedFile.substr(0, finishedFile.size() - 4) + ".OLD";
}

// Step 1: a second name for the old index; false when there is none to keep
// (no old index, or no hard links on this file system).
bool keepOldIndex(const std::string& finished, const std::string& old) {
  if (::link(finished.c_str(), old.c_str()) == 0)
    return true;
  if (errno != EEXIST || ::unlink(old.c_str()) != 0)
    return false;
  return ::link(finished.c_str(), old.c_str()) == 0;
}

}  // namespace

IndexReplacer::IndexReplacer() : remover_([this] { removeOldIndexes(); }) {}

IndexReplacer::~IndexReplacer() {
  finish();
  {
    std::lock_guard hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  remover_.join();
}

void IndexReplacer::replace(std::string_view listingName) {
  const std::string building = buildingIndexPath(listingName);
  const std::string finished = indexPath(listingName);
  const std::string buildingFile = resolveDosPath(building);
  const std::string finishedFile = resolveDosPath(finished);
  const std::string oldFile = oldIndexFile(finishedFile);
  const bool kept = keepOldIndex(finishedFile, oldFile);
  if (std::rename(buildingFile.c_str(), finishedFile.c_str()) != 0) {
    if (kept)
      ::unlink(oldFile.c_str());
    throw SystemError(building + " cannot be moved to " + finished + ".");
  }
  if (kept) {
    {
      std::lock_guard hold(lock_);
      pending_.push_back(oldFile);
    }
    changed_.notify_all();
  }
}

void IndexReplacer::finish() {
  std::unique_lock hold(lock_);
  changed_.wait(hold, [this] { return pending_.empty(); });
}

void IndexReplacer::removeOldIndexes() {
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return closing_ || !pending_.empty(); });
    if (pending_.empty())
      return;
    std::string path = pending_.front();
    hold.unlock();
    ::unlink(path.c_str());
    hold.lock();
    pending_.pop_front();
    changed_.notify_all();
  }
}

void removeLeftoverIndex(std::string_view listingName) {
  ::unlink(oldIndexFile(resolveDosPath(indexPath(listingName))).c_str());
}
