// The console programs' text on Windows. Arguments arrive as UTF-16 and are taken as UTF-8;
// standard output and error are written as UTF-8 to files and pipes, and as UTF-16 to a
// console, which then shows every script whatever its code page.
#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace morvanta::tools {

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// While it lives, std::cout and std::cerr write to the process's standard handles this way;
// what is still buffered is written when it goes.
class ConsoleText {
 public:
  ConsoleText();
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

 private:
  std::unique_ptr<std::streambuf> out_, err_;
  std::streambuf* oldOut_;
  std::streambuf* oldErr_;
};

}  // namespace morvanta::tools
