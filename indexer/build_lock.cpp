/*
 * Takes the build lock by creating the ".$$$" file through FreshFile and turns each failed outcome
 * into its SystemError.
 */
#include "indexer/build_lock.h"

#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"

BuildLock::BuildLock(const std::string& buildingPath, std::chrono::milliseconds patience,
                     const std::function<bool()>& cancel) {
  // Handed to create, which decides when to write it; flushed so the wait shows at once.
  auto announce = [&] {
    consoleLog() << "Waiting for another run to finish " << buildingPath << "." << ConsoleLog::endl;
    consoleLog().flush();
  };
  switch (file_.create(resolveDosPath(buildingPath), patience, announce, cancel)) {
    case FreshFile::Outcome::Created:
      return;
    case FreshFile::Outcome::Busy:
      throw SystemError(buildingPath + " is being built by another run.");
    case FreshFile::Outcome::CannotCreate:
      break;
  }
  // Reached only on CannotCreate.
  throw SystemError(buildingPath + " cannot be created.");
}
