// The commands' arguments, read one at a time: options with and without a value and plain
// operands. A mistake is told in one line that names it and points at the command's help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morvanta::cli {

// Whether an argument asks for help: "--help", "-h" or "/?".
bool IsHelp(const std::string& arg);

// Reads `args` from `first` on for `command` ("scan", "quarantine restore"):
//   OptionReader r(args, 1, "scan", err);
//   while (r.Next()) {
//     if (r.Flag("--fix")) fix = true;
//     else if (r.Value("--database", "FILE", database)) {}
//     else if (!r.Operand(file)) return kError;
//   }
//   if (r.Failed()) return kError;
class OptionReader {
 public:
  OptionReader(const std::vector<std::string>& args, size_t first, std::string command,
               std::ostream& err);

  // Moves to the next argument; false at the end or once a mistake was told.
  bool Next();
  const std::string& Current() const { return args_[at_]; }

  // Whether the current argument is the option `name`.
  bool Flag(const char* name) const;
  // Whether the current argument is the option `name`; its value, the next argument, goes
  // into `value`. A missing value is told ("option --database needs a FILE") and ends the
  // reading.
  bool Value(const char* name, const char* what, std::string& value);
  // Takes the current argument as the next operand while `operand` is still empty. Tells
  // an unknown option or an operand too many otherwise, and returns false.
  bool Operand(std::string& operand);
  // Tells that the current argument is not known here; returns false.
  bool Unknown();
  // Tells `what` (without the program's name) and where the help is; returns false.
  bool Mistake(const std::string& what);

  bool Failed() const { return failed_; }

 private:
  const std::vector<std::string>& args_;
  size_t at_;
  bool started_ = false;
  std::string command_;
  std::ostream& err_;
  bool failed_ = false;
};

}  // namespace morvanta::cli
