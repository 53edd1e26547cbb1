/*
 * Formats what a scan shows: paths with doubled backslashes collapsed, a progress line fitted to a
 * width in UTF-8 characters by keeping the path's start and end around "...", and log text with CR
 * LF line ends. ProgressLine redraws one line in place with a carriage return, at most once per
 * kRedrawMilliseconds, and Clear blanks it. TeeBuffer sends every character written to its stream
 * both to the screen stream and to the LogFile, which stops writing after its first failed write.
 */
#include "scan_output.h"

#include <algorithm>

namespace morvanta::cli {
namespace {

// A byte of the form 10xxxxxx continues a UTF-8 character, so counting only the other bytes counts
// characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters, not bytes, of a UTF-8 text.
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (const char c : text) count += IsContinuation(c) ? 0 : 1;
  return count;
}

// The first `count` characters of a UTF-8 text.
std::string Head(const std::string& text, size_t count) {
  size_t at = 0;
  for (size_t taken = 0; at < text.size() && taken < count; ++taken)
    do ++at;
    while (at < text.size() && IsContinuation(text[at]));
  return text.substr(0, at);
}

// The last `count` characters of a UTF-8 text.
std::string Tail(const std::string& text, size_t count) {
  size_t at = text.size();
  for (size_t taken = 0; at > 0 && taken < count; ++taken)
    do --at;
    while (at > 0 && IsContinuation(text[at]));
  return text.substr(at);
}

}  // namespace

std::string ShownPath(const std::string& path) {
  std::string shown;
  shown.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // Drops a backslash that follows another, so "C:\\a" becomes "C:\a"; index 1 is exempt, so a
    // leading "\\" keeps both.
    if (path[i] == '\\' && i >= 2 && path[i - 1] == '\\') continue;
    shown += path[i];
  }
  return shown;
}

std::string ProgressText(uint64_t count, const std::string& what, const std::string& folder,
                         size_t width) {
  const std::string head = std::to_string(count) + " " + what + "  ";
  const size_t room = width > Characters(head) ? width - Characters(head) : 0;
  std::string shown = ShownPath(folder);
  while (shown.size() > 3 && shown.back() == '\\') shown.pop_back();
  if (Characters(shown) <= room) return head + shown;
  // The drive and first folder, then as much of the end as fits: where the walk is.
  constexpr char kCut[] = "...";
  if (room <= sizeof kCut - 1) return Head(head, width);
  // Example: width 40 and head "12 entries read  " (17 characters) leave room 23, so front is
  // min(20 / 3, 16) = 6 and the tail keeps 14.
  const size_t front = std::min<size_t>((room - (sizeof kCut - 1)) / 3, 16);
  return head + Head(shown, front) + kCut + Tail(shown, room - (sizeof kCut - 1) - front);
}

void ProgressLine::Update(uint64_t count, const std::string& folder) {
  if (!on_) return;
  const uint32_t now = system_.TickCount();
  // Unsigned subtraction keeps the interval right when the tick count wraps.
  if (shown_ && now - drawnAt_ < kRedrawMilliseconds) return;
  drawnAt_ = now;
  const std::string text = ProgressText(count, what_, folder);
  // The spaces cover whatever a longer earlier line left behind.
  err_ << '\r' << text << std::string(kProgressWidth - std::min(kProgressWidth, Characters(text)), ' ')
       << std::flush;
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  err_ << '\r' << std::string(kProgressWidth, ' ') << '\r' << std::flush;
  shown_ = false;
}

void LogFile::Append(const char* data, size_t size) {
  if (failed_ || size == 0) return;
  std::string text;
  text.reserve(size + 16);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') text += '\r';
    text += data[i];
  }
  failed_ = !file_->Write(text.data(), text.size());
}

TeeBuffer::int_type TeeBuffer::overflow(int_type c) {
  // EOF writes nothing; not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize TeeBuffer::xsputn(const char* data, std::streamsize count) {
  screen_.write(data, count);
  log_.Append(data, static_cast<size_t>(count));
  return count;
}

int TeeBuffer::sync() {
  screen_.flush();
  // Only the screen needs flushing, since Append writes to the file at once.
  return 0;
}

}  // namespace morvanta::cli
