#include "shell/area_actions.h"

#include <memory>

#include "indexer/area_indexer.h"
#include "indexer/host_paths.h"
#include "kstbase/database.h"
#include "kstbase/dos_path.h"
#include "kstbase/engine_context.h"
#include "kstbase/file_finder.h"
#include "kstio/indexing_screen.h"
#include "kstio/picklist.h"
#include "kstio/screen.h"
#include "kstio/text_window.h"

namespace {

// Indexes one area on the indexing screen, which stays until a key is
// pressed; the screen before it comes back then.
void indexAreaOnScreen(const HostPaths& host, const std::string& area) {
  IndexingScreen progress;
  progress.finish(indexArea(host, area));
}

// On a fresh installation the setup path is empty and the area list is
// looked for in the program's own folder: say what is missing instead of
// naming a file there. False (after a key) when that is the case.
bool setupPathReady(const HostPaths& host) {
  if (!host.setupPath().empty() || dosFileExists(host.areaListPath()))
    return true;
  FramedTextWindow window(12, 16, 67, 19);
  window.setColours(15, 4);
  window.show();
  window.clear();
  window.write(" The setup path is not set, so the host's areas cannot\n");
  window.write(" be found. Choose 1. Edit Configuration and enter the\n");
  window.write(" folder that holds ZARSETUP.EXE.\n");
  window.write(" Press any key.");
  KeyHint hint("Any key Continue");
  window.readKey(std::make_unique<KeyPrompt>());
  window.hide();
  return false;
}

}  // namespace

void pickAndIndexArea(const HostPaths& host) {
  if (!setupPathReady(host))
    return;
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
      indexAreaOnScreen(host, areas.field("FILEAREA").text(DataField::kBoth));
    }
  }
  areas.close();
}

void indexAllAreas(const HostPaths& host) {
  if (!setupPathReady(host))
    return;
  FramedTextWindow window(25, 7, 53, 10);
  window.setColours(15, 4);
  window.show();
  window.clear();
  window.newLine();
  window.write(" This will index your entire");
  if (askYesNo(window, " system.  Continue (Y/N)? ")) {
    // One indexing screen for the whole system: the summary counts every area.
    IndexingScreen progress;
    bool aborted = false;
    FileFinder finder;
    for (bool done = finder.findFirst(host.areaTablePattern()); !done && !aborted;
         done = finder.findNext()) {
      aborted = indexArea(host, finder.name());
    }
    progress.finish(aborted);
  }
  window.hide();
}
