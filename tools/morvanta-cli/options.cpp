/*
 * Walks a command's arguments with one cursor. Next moves it, the tests read the current argument,
 * and Value may also consume the argument after it. The first Mistake sets a flag that ends the
 * walk.
 */
#include "options.h"

namespace morvanta::cli {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

OptionReader::OptionReader(const std::vector<std::string>& args, size_t first,
                           std::string command, std::ostream& err)
    : args_(args), at_(first), command_(std::move(command)), err_(err) {}

bool OptionReader::Next() {
  if (failed_) return false;
  // The first call stays on `first`, so the loop sees every argument from there on.
  if (started_) ++at_;
  started_ = true;
  return at_ < args_.size();
}

bool OptionReader::Flag(const char* name) const { return Current() == name; }

bool OptionReader::Value(const char* name, const char* what, std::string& value) {
  if (Current() != name) return false;
  if (at_ + 1 >= args_.size()) {
    Mistake(std::string("option ") + name + " needs a " + what);
    // Returns true with failed_ set, so the caller's chain of tests stops here and the next call
    // to Next returns false.
    return true;
  }
  value = args_[++at_];
  return true;
}

bool OptionReader::Operand(std::string& operand) {
  const std::string& arg = Current();
  // "-" alone is no option; "/x" is a path on this system, only "/?" asks for help.
  if ((arg.size() > 1 && arg[0] == '-') || !operand.empty()) return Unknown();
  operand = arg;
  return true;
}

bool OptionReader::Unknown() {
  const std::string& arg = Current();
  if (arg.size() > 1 && arg[0] == '-') return Mistake("unknown option " + arg + " for " + command_);
  return Mistake("unexpected argument " + arg + " for " + command_);
}

bool OptionReader::Mistake(const std::string& what) {
  failed_ = true;
  err_ << "morvanta-cli: " << what << "; see morvanta-cli " << command_ << " --help\n";
  return false;
}

}  // namespace morvanta::cli
