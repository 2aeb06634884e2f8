/*
 * Turns DOS paths into Linux paths. resolveDosPath first tries the literal form, backslashes made
 * into "/", and when that is missing walks the path one component at a time: an exact entry is
 * kept, else findNoCase scans the directory for a case-insensitive match, else the component is
 * kept as written, and so is everything after it. The existence tests run stat on the resolved
 * path; dosFileName and dosDirectoryPart only split the text.
 */
#include "kstbase/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

#include "kstbase/text.h"

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// lstat is used, so a symbolic link counts as present even when its target is missing.
bool entryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The name of the entry of `directory` that equals `name` without regard to
// ASCII case, the smallest such name when several do.
std::optional<std::string> findNoCase(const std::string& directory, std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr)
    return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    // readdir order is arbitrary; keeping the byte-wise smallest match makes the choice the same
    // on every run.
    if (text::equalsNoCase(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::string resolveDosPath(std::string_view dosPath) {
  // When the path exists as written (separators turned into "/"), every
  // component matches exactly, which is what the walk below would choose.
  std::string literal = literalDosPath(dosPath);
  if (literal.empty() || entryExists(literal))
    return literal;

  std::string resolved;
  std::size_t pos = 0;
  if (!dosPath.empty() && isSeparator(dosPath[0])) {
    resolved.push_back('/');
    pos = 1;
  }
  bool parentExists = true;  // once a component is missing, the rest is taken as written
  // The <= bound runs once more after a trailing separator, with an empty component that adds
  // nothing.
  while (pos <= dosPath.size()) {
    std::size_t end = pos;
    while (end < dosPath.size() && !isSeparator(dosPath[end]))
      ++end;
    std::string_view component = dosPath.substr(pos, end - pos);
    bool trailingSeparator = end < dosPath.size();
    if (!component.empty()) {
      std::string directory = resolved;
      std::string candidate = resolved + std::string(component);
      // Dot components stay as written, and after the first missing component nothing further is
      // searched.
      if (parentExists && component != "." && component != ".." && !entryExists(candidate)) {
        if (auto match = findNoCase(directory, component)) {
          candidate = resolved + *match;
        } else {
          parentExists = false;
        }
      }
      resolved = std::move(candidate);
    }
    // One "/" per separator. For example, "A\B.DBF" on a tree holding "a/b.dbf" gives "a", then
    // "a/", then "b.dbf" found inside "a/", so "a/b.dbf".
    if (trailingSeparator && !resolved.empty() && resolved.back() != '/')
      resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

std::string literalDosPath(std::string_view dosPath) {
  std::string literal(dosPath);
  for (char& c : literal) {
    if (c == '\\')
      c = '/';
  }
  return literal;
}

bool dosPathExists(std::string_view dosPath) {
  if (dosPath.empty())
    return false;
  struct stat st;
  return ::stat(resolveDosPath(dosPath).c_str(), &st) == 0;
}

bool dosFileExists(std::string_view dosPath) {
  if (dosPath.empty())
    return false;
  struct stat st;
  return ::stat(resolveDosPath(dosPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string_view dosFileName(std::string_view dosPath) {
  auto slash = dosPath.find_last_of("\\/");
  return slash == std::string_view::npos ? dosPath : dosPath.substr(slash + 1);
}

std::string_view dosDirectoryPart(std::string_view dosPath) {
  auto slash = dosPath.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string_view{} : dosPath.substr(0, slash + 1);
}
