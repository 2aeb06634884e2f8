#include "shell/area_actions.h"

#include <memory>

#include "indexer/area_indexer.h"
#include "indexer/host_paths.h"
#include "kstbase/database.h"
#include "kstbase/engine_context.h"
#include "kstbase/file_finder.h"
#include "kstio/picklist.h"
#include "kstio/screen.h"
#include "kstio/text_window.h"

namespace {

// Indexes one area with the whole screen saved around the run; true when it
// was aborted.
bool indexAreaKeepingScreen(const HostPaths& host, const std::string& area) {
  ScreenImage image;
  screen().saveScreen(image);
  bool aborted = indexArea(host, area);
  screen().restoreScreen(image);
  return aborted;
}

}  // namespace

void pickAndIndexArea(const HostPaths& host) {
  Database areas(host.areaListPath(), engineContext());
  areas.open();
  DataField& name = areas.field("FILEAREA");
  std::int32_t count = areas.recordCount();
  if (count > 0) {
    PickList list(2, 2, 12, 18, std::make_unique<RecordFieldSource>(areas, name));
    list.setColours(15, 4);
    for (;;) {
      std::int32_t chosen = list.run(1, count, 0);
      if (chosen == 0)
        break;
      areas.go(chosen);
      indexAreaKeepingScreen(host, areas.field("FILEAREA").text(DataField::kBoth));
    }
  }
  areas.close();
}

void indexAllAreas(const HostPaths& host) {
  FramedTextWindow window(25, 7, 53, 10);
  window.setColours(15, 4);
  window.show();
  window.clear();
  window.newLine();
  window.write(" This will index your entire");
  if (askYesNo(window, " system.  Continue (Y/N)? ")) {
    FileFinder finder;
    for (bool done = finder.findFirst(host.areaTablePattern()); !done; done = finder.findNext()) {
      if (indexAreaKeepingScreen(host, finder.name()))
        break;
    }
  }
  window.hide();
}
