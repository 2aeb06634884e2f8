#include "search/search_request.h"

#include <unordered_map>

#include "index/index_file.h"
#include "index/index_path.h"
#include "index/storage_error.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"
#include "kstbase/text.h"
#include "search/listing_search.h"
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

// Writes the listing's block; the hit lines go to `lines`.
void answerListing(const SearchDirectory& directory, const QuerySet& query, ListingSearch& search,
                   const ListingSkipper& summary, ResponseOutput& out, Written& lines) {
  if (summary.canSkip(directory.name))
    return;  // the summary shows that its index cannot give a hit
  const std::string path = indexPath(directory.name);
  try {
    std::unique_ptr<IndexFile> index = IndexFile::openForSearch(path);
    if (!index)
      return;  // no index file
    const std::vector<ListingSearch::Hit>& hits = search.run(query, *index);
    index->close();
    if (hits.empty())
      return;
    writeBlockHeader(out, directory.name, directory.description);
    lines.from = out.size();
    writeHitLines(out, hits, query);
    lines.length = out.size() - lines.from;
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
  ListingSearch search;
  const ListingSkipper summary(requiredWords(query_));
  // A listing named again gets the hit lines written for it the first time.
  std::unordered_map<std::string_view, Written> answered;
  for (const SearchDirectory& directory : directories_) {
    auto [earlier, first] = answered.try_emplace(directory.name);
    if (first) {
      answerListing(directory, query_, search, summary, out, earlier->second);
    } else if (earlier->second.length > 0) {
      writeBlockHeader(out, directory.name, directory.description);
      out.appendEarlier(earlier->second.from, earlier->second.length);
    }
  }
}

void runSearchRequest(const std::string& upperCasedName) {
  SearchRequest request;
  request.readRequest(upperCasedName);
  ResponseFile response(request.baseName());
  request.evaluate(response);
  consoleLog() << "Writing response." << ConsoleLog::endl;
  response.commit();
}
