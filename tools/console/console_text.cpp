/*
 * Routes std::cout and std::cerr through buffers that write UTF-8 text straight to the standard
 * handles: a console gets it converted to UTF-16 through WriteConsoleW, anything else gets the
 * bytes unchanged through WriteFile. Text collects until 64 KiB, a sync or the buffer's
 * destruction. ConsoleText installs both buffers and puts the previous ones back when it goes.
 */
#include "console_text.h"

#include <algorithm>
#include <iostream>

#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

namespace morvanta::tools {
namespace {

// Bytes of an incomplete UTF-8 sequence at the end of `text`: they wait for the rest
// before the text goes to a console.
size_t IncompleteTail(const std::string& text) {
  // Counts up to three continuation bytes at the end; a trailing 0xE2 0x82 gives back 1, lead 0xE2
  // and length 3, so 2 bytes are held, while 0xE2 0x82 0xAC gives back 2 and nothing is held.
  size_t back = 0;
  while (back < text.size() && back < 3 &&
         (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
    ++back;
  // Only continuation bytes: there is no lead byte to judge by, so nothing is held.
  if (back == text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? back + 1 : 0;
}

class StandardHandleBuffer : public std::streambuf {
 public:
  explicit StandardHandleBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    // GetConsoleMode fails on files and pipes, which is how a console is told apart from them.
    console_ = handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr &&
               ::GetConsoleMode(handle_, &mode) != 0;
  }
  // Writes everything, an incomplete tail included, since no more bytes will follow.
  ~StandardHandleBuffer() override { Flush(true); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kFlushAt) Flush(false);
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    pending_.append(data, static_cast<size_t>(count));
    if (pending_.size() >= kFlushAt) Flush(false);
    return count;
  }
  int sync() override { return Flush(false) ? 0 : -1; }

 private:
  static constexpr size_t kFlushAt = 1 << 16;

  bool Flush(bool all) {
    if (pending_.empty() || handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) {
      pending_.clear();
      return true;
    }
    bool written = true;
    if (console_) {
      // The held tail stays at the front of pending_ for the next flush, so a character split
      // across writes is converted whole.
      const size_t keep = all ? 0 : IncompleteTail(pending_);
      const std::wstring wide = platform::win32::Wide(
          std::string_view(pending_).substr(0, pending_.size() - keep));
      for (size_t at = 0; at < wide.size() && written;) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
        DWORD done = 0;
        // A write that takes nothing counts as a failure, which also ends the loop.
        written = ::WriteConsoleW(handle_, wide.data() + at, want, &done, nullptr) && done > 0;
        at += done;
      }
      pending_.erase(0, pending_.size() - keep);
    } else {
      for (size_t at = 0; at < pending_.size() && written;) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(pending_.size() - at, 1 << 20));
        DWORD done = 0;
        written = ::WriteFile(handle_, pending_.data() + at, want, &done, nullptr) && done > 0;
        at += done;
      }
      pending_.clear();
    }
    return written;
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::win32::Narrow(argv[i]));
  return args;
}

// The initializers run in the header's member order, so both buffers exist before cout and cerr
// are pointed at them.
ConsoleText::ConsoleText()
    : out_(std::make_unique<StandardHandleBuffer>(STD_OUTPUT_HANDLE)),
      err_(std::make_unique<StandardHandleBuffer>(STD_ERROR_HANDLE)),
      oldOut_(std::cout.rdbuf(out_.get())),
      oldErr_(std::cerr.rdbuf(err_.get())) {}

ConsoleText::~ConsoleText() {
  // Flushed while these buffers are still installed; the old buffers go back before out_ and err_
  // are destroyed and write out their rest.
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(oldOut_);
  std::cerr.rdbuf(oldErr_);
}

}  // namespace morvanta::tools
