// What only tests do to the real system, past the platform's interfaces (the program itself
// never starts, waits for or terminates programs at will, deletes key trees or copies
// files): the Win32 test machine (tests/platform/machine.h) and the window tests over a bare
// Win32 platform both go through these. The fake machine has the same as set-up calls of
// its own (FakeProcesses::Start, FakeRegistry::DeleteKeyTree, FakeFiles::CopyFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace morvanta::testing {

// Starts a program with a command line, without a console window; its identifier, or
// nothing. The system starts a program only from a path shorter than MAX_PATH.
std::optional<uint32_t> StartProgram(const std::string& commandLine);
// Waits until the process has ended; false when it still runs after `milliseconds`. A
// process that is not there (any more) has ended.
bool WaitForExit(uint32_t pid, uint32_t milliseconds);
// Ends a process with exit code 0, without waiting for it; false when it could not be
// opened or ended.
bool TerminateProcess(uint32_t pid);
// Deletes a key and everything below it; false when there is no such key, and for an empty
// path (which would empty the whole root).
bool DeleteKeyTree(platform::RegRoot root, const std::string& path);
// Copies a file, paths beyond MAX_PATH too; with `failIfExists` an existing target is
// refused, otherwise replaced.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

}  // namespace morvanta::testing
