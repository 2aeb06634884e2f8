#include "search/search_request.h"

#include <optional>
#include <unordered_map>

#include "index/index_file.h"
#include "index/index_path.h"
#include "index/open_folders.h"
#include "index/storage_error.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"
#include "kstbase/text.h"
#include "search/listing_search.h"
#include "search/ordered_jobs.h"
#include "search/response.h"
#include "summary/listing_skipper.h"

namespace {

constexpr std::string_view kMarker = "<SEARCH>";

// The name without the extension of its last path component: a folder whose
// name holds a dot stays whole.
std::string withoutExtension(const std::string& name) {
  std::string base(dosDirectoryPart(name));
  base += text::before(dosFileName(name), '.');
  return base;
}

// The hit lines of a listing written earlier in this response.
struct Written {
  std::uint64_t from = 0;
  std::uint64_t length = 0;
};

// For each group, its required words (listing_skipper.h).
std::vector<std::vector<std::string_view>> requiredWords(const QuerySet& query) {
  std::vector<std::vector<std::string_view>> words;
  for (const QuerySet::Group& group : query.groups()) {
    std::vector<std::string_view>& required = words.emplace_back();
    for (WordId id : query.required(group))
      required.push_back(query.word(id));
  }
  return words;
}

// The hits of the listing's index, none when it has no index file; an error
// of the index is raised with the index's path.
std::vector<ListingSearch::Hit> hitsOf(const SearchDirectory& directory, const QuerySet& query,
                                       const OpenFolders* folders) {
  thread_local ListingSearch search;
  const std::string path = indexPath(directory.name);
  try {
    std::unique_ptr<IndexFile> index = IndexFile::openForSearch(path, folders);
    if (!index)
      return {};  // no index file
    search.run(query, *index);
    index->close();
    return search.takeHits();
  } catch (const FileError& error) {
    throw SystemError(path + ": " + error.what());
  } catch (const InternalError& error) {
    throw SystemError(path + ": " + error.what());
  }
}

}  // namespace

void SearchRequest::readRequest(const std::string& name) {
  baseName_ = withoutExtension(name);
  const std::string fileName = baseName_ + ".ZQS";
  text_.emplace(RequestText::load(fileName, fileName));
  query_ = QuerySet();
  directories_.clear();
  consoleLog() << "Reading: " << fileName << ConsoleLog::endl;

  for (;;) {
    RequestText::Line line = text_->nextLine();
    std::string_view upper = text_->upperCased(line);
    if (upper.find(kMarker) != std::string::npos)
      break;
    if (line.endedByFile)
      throw SystemError("Unexpected end of input file.");
    consoleLog() << "Getting Search Group: " << upper << ConsoleLog::endl;
    query_.addGroup(upper);
  }

  consoleLog() << "Getting Search Directories." << ConsoleLog::endl;
  while (!text_->atEnd()) {
    std::string_view line = text_->nextLine().text;
    if (!line.starts_with("QL"))
      continue;
    SearchDirectory directory(line);
    if (directory.hasPlainName())
      directories_.push_back(directory);
  }
}

void SearchRequest::evaluate(ResponseOutput& out) {
  consoleLog() << "Checking Indexes." << ConsoleLog::endl;
  // Taking the index folders costs about what looking up a few dozen indexes
  // from them saves: worth it only for many.
  constexpr std::size_t kFolderWorthy = 64;
  std::optional<OpenFolders> folders;
  if (directories_.size() >= kFolderWorthy)
    folders.emplace(indexFolders());
  const OpenFolders* held = folders ? &*folders : nullptr;
  const ListingSkipper summary(requiredWords(query_), held);
  // Each listing's index is opened once, when first named, unless the
  // summary shows that it cannot give a hit; a listing named again gets the
  // hit lines written for it the first time.
  std::vector<std::size_t> firstNamed(directories_.size());  // by directory
  std::vector<std::size_t> opened;                           // by job: directory
  {
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(directories_.size());
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      auto [earlier, added] = first.try_emplace(directories_[d].name, d);
      firstNamed[d] = earlier->second;
      if (added && !summary.canSkip(directories_[d].name))
        opened.push_back(d);
    }
  }
  std::vector<Written> written(directories_.size());
  std::size_t next = 0;  // the next directory to write
  // Writes the blocks of the directories before `end`; `hits` are those of
  // directory end - 1 when its index was opened.
  auto writeUpTo = [&](std::size_t end, const std::vector<ListingSearch::Hit>* hits) {
    for (; next < end; ++next) {
      const SearchDirectory& directory = directories_[next];
      const std::size_t first = firstNamed[next];
      if (first != next) {
        if (written[first].length > 0) {
          writeBlockHeader(out, directory.name, directory.description);
          out.appendEarlier(written[first].from, written[first].length);
        }
      } else if (hits != nullptr && next + 1 == end && !hits->empty()) {
        writeBlockHeader(out, directory.name, directory.description);
        written[next].from = out.size();
        writeHitLines(out, *hits, query_);
        written[next].length = out.size() - written[next].from;
      }
    }
  };
  OrderedJobs<std::vector<ListingSearch::Hit>> jobs;
  jobs.count = opened.size();
  jobs.threads = searchThreads(opened.size());
  jobs.run = [&](std::size_t job) { return hitsOf(directories_[opened[job]], query_, held); };
  jobs.emit = [&](std::size_t job, std::vector<ListingSearch::Hit>&& hits) {
    writeUpTo(opened[job] + 1, &hits);
  };
  runInOrder(jobs);
  writeUpTo(directories_.size(), nullptr);
}

void runSearchRequest(const std::string& upperCasedName) {
  SearchRequest request;
  request.readRequest(upperCasedName);
  ResponseFile response(request.baseName());
  request.evaluate(response);
  consoleLog() << "Writing response." << ConsoleLog::endl;
  response.commit();
}
