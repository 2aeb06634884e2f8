#include "search/search_directory.h"

#include <algorithm>

#include "kstbase/text.h"

SearchDirectory::SearchDirectory(std::string_view line) {
  auto blank = line.find(' ');
  std::string_view name = line.substr(0, blank);
  if (blank != std::string_view::npos)
    description_ = line.substr(blank + 1);
  name_ = text::before(name, '.');
}

const std::vector<HitMap::Hit>& HitMap::ordered() const {
  if (!ordered_) {
    // Hits mostly arrive in ascending runs (see SearchGroup::collectHits): keep
    // the ascending prefix, sort the rest and merge, which is linear for the
    // usual shape. Every step is stable, so of several hits on one record the
    // first added comes first and is the one that stays.
    auto byRecord = [](const Hit& a, const Hit& b) { return a.first < b.first; };
    auto rest = std::is_sorted_until(hits_.begin(), hits_.end(), byRecord);
    std::stable_sort(rest, hits_.end(), byRecord);
    std::inplace_merge(hits_.begin(), rest, hits_.end(), byRecord);
    auto sameRecord = [](const Hit& a, const Hit& b) { return a.first == b.first; };
    hits_.erase(std::unique(hits_.begin(), hits_.end(), sameRecord), hits_.end());
    ordered_ = true;
  }
  return hits_;
}
