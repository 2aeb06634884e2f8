#include "search/search_request.h"

#include "index/index_file.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"
#include "kstbase/text.h"
#include "search/request_text.h"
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

// For each group, its required words (listing_skipper.h).
std::vector<std::vector<std::string_view>> requiredWords(const std::vector<SearchGroup>& groups) {
  std::vector<std::vector<std::string_view>> words;
  for (const SearchGroup& group : groups) {
    std::vector<std::string_view>& required = words.emplace_back();
    for (const SearchTerm& term : group.required())
      required.push_back(term.word);
  }
  return words;
}

}  // namespace

void SearchRequest::readRequest(const std::string& name) {
  baseName_ = withoutExtension(name);
  const std::string fileName = baseName_ + ".ZQS";
  RequestText file = RequestText::load(fileName, fileName);
  groups_.clear();
  directories_.clear();
  consoleLog() << "Reading: " << fileName << ConsoleLog::endl;

  for (;;) {
    RequestText::Line line = file.nextLine();
    std::string upper = text::toUpper(line.text);
    if (upper.find(kMarker) != std::string::npos)
      break;
    if (line.endedByFile)
      throw SystemError("Unexpected end of input file.");
    consoleLog() << "Getting Search Group: " << upper << ConsoleLog::endl;
    groups_.emplace_back(upper);
  }

  consoleLog() << "Getting Search Directories." << ConsoleLog::endl;
  while (!file.atEnd()) {
    std::string_view line = file.nextLine().text;
    if (line.starts_with("QL"))
      directories_.emplace_back(line);
  }
}

void SearchRequest::evaluate() {
  consoleLog() << "Checking Indexes." << ConsoleLog::endl;
  const ListingSkipper summary(requiredWords(groups_));
  for (SearchDirectory& directory : directories_) {
    if (!directory.hasPlainName())
      continue;
    if (summary.canSkip(directory.name()))
      continue;  // the summary shows that its index cannot give a hit
    std::unique_ptr<IndexFile> index = IndexFile::openForSearch(indexPath(directory.name()));
    if (!index)
      continue;  // no index file
    for (SearchGroup& group : groups_) {
      group.lookUpTerms(*index);
      group.collectHits(directory);
    }
    index->close();
  }
}

void SearchRequest::writeResponse() {
  consoleLog() << "Writing response." << ConsoleLog::endl;
  putResponseFile(baseName_, responseText(directories_));
}

void runSearchRequest(const std::string& upperCasedName) {
  SearchRequest request;
  request.readRequest(upperCasedName);
  request.evaluate();
  request.writeResponse();
}
