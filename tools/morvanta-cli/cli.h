// The console face of the program's logic, for scripts and technicians: the commands take a
// session (the real machine in morvanta-cli.exe, the fake one in the tests) and print what
// they found. Exit codes as scanners have them: 0 clean or done, 1 found or something
// remains, 2 an error.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.h"
#include "json_lines.h"

namespace morvanta::cli {

constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kError = 2;

// `args` without the program's name.
int Run(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err);

// The whole usage text, every command with its options.
std::string Usage();
// One command's part of it ("scan", "quarantine", "quarantine add"), with the exit codes;
// empty for a command there is none of.
std::string CommandUsage(const std::string& command);

// After a task that changes the machine did not get done: when this process runs without
// administrator rights, says on `err` that this may be why and how to get them.
void ExplainMissingRights(app::Session& session, std::ostream& err);

// A command's run with --json: `body` writes its rows to `out` as JSON Lines, its errors to
// the stream it is given, and fills the summary. Each error line then goes to `err` as it
// is and to `out` as {"type":"error","message":...}; the summary, with the exit code as
// "exit", comes last. Returns `body`'s exit code.
int RunWithJson(std::ostream& out, std::ostream& err,
                const std::function<int(std::ostream& errors, JsonObject& summary)>& body);

}  // namespace morvanta::cli
