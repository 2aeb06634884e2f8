// engine_hooks: the file hooks through which the table engine (shapelib)
// reaches the disk.
//
// The engine would derive file names itself (it replaces the extension with
// .dbf/.DBF and looks for .cpg side files); these hooks instead open exactly
// the path this layer resolved, refuse every side file, delete nothing, and
// keep the engine's error texts instead of printing them. Reads go through a
// 64 KiB window over the file (pread), so walking a table costs a system call
// per window, not two per record.
#pragma once

#include <shapefil.h>

#include <string>

namespace engine {

// The hooks to pass to DBFOpenLL / DBFCreateLL.
SAHooks* hooks();

// The resolved path that the next FOpen of a table on this thread opens (set
// right before DBFOpenLL / DBFCreateLL).
void setPendingPath(const std::string& path);

// Counts failed writes, flushes and closes of this thread since its start (a
// table is used by one thread at a time); the layer compares it before and after DBFClose to report
// " cannot be closed.".
long ioFailures();

}  // namespace engine
