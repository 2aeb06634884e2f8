// fuzz_scratch: what every fuzz target shares.
//
// The code under test works on files named by path, relative to the
// program's own directory. A target therefore runs in a scratch directory of
// its own (below /dev/shm when it has room, so that writing a file per input
// costs no disk I/O), laid out like the program's directory: INDEXES\0 to
// INDEXES\9 and a host tree HOST\ with AREAS and DIRFILES\0 to DIRFILES\9.
// The progress stream goes nowhere and the keyboard never has a key waiting.
//
// libFuzzer reads its corpus and writes its findings by the paths on the
// command line, which are relative to the directory it was started from:
// enterScratchDirectory, called from LLVMFuzzerInitialize, makes them
// absolute before it changes directory, and points -artifact_prefix at the
// starting directory unless it was given.
//
// Nothing here may hide a fault: a target catches only the errors the program
// itself reports to the user (SystemError, FileError, InternalError) and lets
// everything else (an assertion, a crash, a sanitizer report) end the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Creates the scratch directory and makes it current; rewrites the command
// line's paths (see above). For LLVMFuzzerInitialize.
void enterScratchDirectory(int* argc, char*** argv);

// Writes the bytes to a file of the scratch directory (a path relative to it).
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Ends the process with a message when a property of the code under test
// does not hold; libFuzzer keeps the input that led here.
[[noreturn]] void fail(const std::string& message);

}  // namespace fuzz
