/*
 * Drives one run. The Application object lives for the inner block. The program directory is
 * entered and the control table read, and then the parsed command line either runs requests and
 * indexing or, given a terminal, the main menu. Any std::exception from these steps is reported on
 * standard error and sets the status to 1.
 */
#include "shell/entry_point.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "indexer/area_indexer.h"
#include "kstbase/console_log.h"
#include "kstbase/engine_context.h"
#include "search/search_request.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/control_table.h"
#include "shell/main_menu.h"

namespace {

void runCommandLine(const CommandLine& line, const HostPaths& host) {
  for (const std::string& request : line.requests)
    runSearchRequest(request);
  if (!line.area)
    return;
  // Listing 0 means the whole area; any other value, a negative one included, goes to
  // indexSingleListing.
  if (line.listing == 0) {
    indexArea(host, *line.area);
  } else {
    indexSingleListing(host, *line.area, line.listing);
  }
}

bool hasTerminal() {
  // Both standard input and output must be terminals; a run with either redirected gets the error
  // below instead of a menu.
  return ::isatty(0) == 1 && ::isatty(1) == 1;
}

void reportError(const char* message) {
  // The terminal screen is left first and any partial progress line is ended and flushed, so the
  // message lands on its own line on the restored terminal.
  leaveMainMenuScreen();
  consoleLog().endPartialLine();
  consoleLog().flush();
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
}

}  // namespace

const char* usageText() {
  return "Usage: zarsearch [/S:request]... [/A:area [/D:n]]\n"
         "\n"
         "  /S:request  answer the search request request.ZQS with request.RES\n"
         "  /A:area     index every directory listing of the host area\n"
         "  /D:n        with /A:, index only the area's n-th listing\n"
         "  (none)      the menu: configuration, index an area, index all areas\n"
         "\n"
         "  --help      show this text      --version  show the program's title\n"
         "\n"
         "Paths are relative to the program's own directory. Exit status: 0 after a\n"
         "normal run, 1 after an error (the message is on standard error).\n"
         "\n"
         "Environment: ZARSEARCH_WORKERS=n  listings of an area indexed side by side\n"
         "(1 to 64; default: the processors the program may use, at most 8).\n";
}

int runProgram(int argc, const char* const* argv) {
  int status = 0;
  {
    Application application(engineContext());
    try {
      enterProgramDirectory(argc > 0 ? argv[0] : nullptr);
      openControlTable(application);
      CommandLine line = parseCommandLine(argc, argv);
      if (line.handled()) {
        runCommandLine(line, application.hostPaths());
      } else if (!hasTerminal()) {
        throw SystemError(
            "The menu needs a terminal. Use /S:request to answer a search request, or "
            "/A:area (with /D:n for one listing) to index an area.");
      } else {
        runMainMenu(application);
      }
    } catch (const std::exception& error) {
      reportError(error.what());
      status = 1;
    }
  }
  // Runs after the block, so Application's destructor has already run when the engine's files are
  // closed, on the error path as well.
  engineContext().closeAll();
  consoleLog().flush();
  return status;
}
