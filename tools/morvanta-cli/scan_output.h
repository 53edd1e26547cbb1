// What `morvanta-cli scan` shows besides its results: the progress line on a console, and
// the log file that keeps a copy of the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/files.h"
#include "platform/system_info.h"
#include "runs/quick_scan.h"

namespace morvanta::cli {

// The columns a progress line may take: one less than the narrowest console, so that the
// cursor never wraps.
inline constexpr size_t kProgressWidth = 79;

// The path as the system writes it: one backslash between two names (a database template
// or a folder given with its backslash can double one); a share's or a long path's leading
// two stay.
std::string ShownPath(const std::string& path);

// "N WHAT  FOLDER", the folder shortened in its middle ("C:\Users\...\deep\folder") so that
// the line takes at most `width` characters.
std::string ProgressText(uint64_t count, const std::string& what, const std::string& folder,
                         size_t width = kProgressWidth);

// One line on the standard error, rewritten in place ("\r", then padded over what was
// there) while a scan goes on; drawn at most every tenth of a second. Off unless the
// standard error is a console. Cleared before anything else is printed, and when it goes.
class ProgressLine : public runs::ScanProgress {
 public:
  ProgressLine(std::ostream& err, platform::SystemInfo& system, bool on, std::string what)
      : err_(err), system_(system), on_(on), what_(std::move(what)) {}
  ~ProgressLine() override { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(uint64_t count, const std::string& folder) override;
  void Clear();
  bool On() const { return on_; }

 private:
  static constexpr uint32_t kRedrawMilliseconds = 100;
  std::ostream& err_;
  platform::SystemInfo& system_;
  const bool on_;
  const std::string what_;
  bool shown_ = false;
  uint32_t drawnAt_ = 0;
};

// A log file that what the screen shows is appended to, its line ends as the system's text
// files have them (CR LF).
class LogFile {
 public:
  explicit LogFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  void Append(const char* data, size_t size);
  bool Failed() const { return failed_; }

 private:
  std::unique_ptr<platform::File> file_;
  bool failed_ = false;
};

// A stream buffer that writes to a stream and to a log file alike.
class TeeBuffer : public std::streambuf {
 public:
  TeeBuffer(std::ostream& screen, LogFile& log) : screen_(screen), log_(log) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& screen_;
  LogFile& log_;
};

}  // namespace morvanta::cli
