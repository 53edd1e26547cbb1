#include "update/http_get.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "update/worker_threads.h"

namespace morvanta::update {

HostAndPath SplitUrl(const std::string& url) {
  std::string address = url;
  if (platform::Contains(platform::AsciiLower(address), "http://")) address.erase(0, 7);
  const size_t slash = address.find('/');
  if (slash == std::string::npos) return {};
  return {address.substr(0, slash), address.substr(slash)};
}

namespace {

// Closes a response left before its end on a thread of its own: the system may read what
// is left of it first (Wine drains a response whose length it knows before it lets the
// connection go), and a server that never stops sending would hold the transfer in the
// close, after its outcome is known.
class ResponseGuard {
 public:
  explicit ResponseGuard(std::unique_ptr<platform::HttpResponse> response)
      : response_(std::move(response)) {}
  ~ResponseGuard() {
    if (!response_ || readToTheEnd_) return;
    std::shared_ptr<platform::HttpResponse> left(std::move(response_));
    try {
      StartHttpWorker([left]() mutable { left.reset(); });
    } catch (...) {
      // No thread to be had: closed here after all.
    }
  }
  ResponseGuard(const ResponseGuard&) = delete;
  ResponseGuard& operator=(const ResponseGuard&) = delete;

  platform::HttpResponse* operator->() const { return response_.get(); }
  explicit operator bool() const { return static_cast<bool>(response_); }
  void ReadToTheEnd() { readToTheEnd_ = true; }

 private:
  std::unique_ptr<platform::HttpResponse> response_;
  bool readToTheEnd_ = false;
};

}  // namespace

HttpTransferResult RunHttpTransfer(platform::Internet& internet, platform::Files& files,
                                   const HttpGetProperties& p, const HttpProgress& progress,
                                   const std::atomic<bool>* stop) {
  HttpTransferResult result;
  const auto stopped = [stop] { return stop && stop->load(); };
  const HostAndPath where = SplitUrl(p.URL);
  if (stopped()) return result;
  platform::HttpRequest request;
  request.host = where.host;
  request.port = p.Port;
  request.path = where.path;
  request.agent = p.Agent;
  request.acceptTypes = p.AcceptTypes;
  request.useCache = p.UseCache;
  request.userName = p.UserName;
  request.password = p.Password;
  request.referer = p.Referer;
  request.postQuery = p.PostQuery;
  request.connectTimeoutMs = p.ConnectTimeoutSeconds * 1000;
  request.receiveTimeoutMs = p.ReceiveTimeoutSeconds * 1000;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(p.TransferTimeoutSeconds);
  const auto late = [&] {
    if (p.TransferTimeoutSeconds == 0 || Clock::now() < deadline) return false;
    result.failure = "no end within " + std::to_string(p.TransferTimeoutSeconds) + " s";
    return true;
  };
  ResponseGuard response(where.host.empty() ? nullptr : internet.Send(request));
  if (stopped()) return result;
  const auto length = response ? response->ContentLength() : std::nullopt;
  if (stopped()) return result;
  if (!length && p.BinaryData) return result;
  // An error page is no resource, whatever its length.
  if (response && response->StatusCode() != 200) return result;
  if (length) result.totalSize = *length;
  if (length && p.MaxBytes && *length > p.MaxBytes) {
    result.failure = "announced " + std::to_string(*length) + " bytes, more than the " +
                     std::to_string(p.MaxBytes) + " expected";
    return result;
  }
  const auto file = files.Open(p.FileName, platform::OpenMode::Write);
  if (!file) return result;
  if (!response) {
    // Nothing came: an empty file, and success with size 0, which callers take as nothing
    // fetched.
    result.success = true;
    return result;
  }
  std::vector<uint8_t> block(kHttpBlockSize);
  while (true) {
    if (stopped() || late()) return result;
    const auto n = response->Read(block.data(), block.size());
    if (!n) result.failure = "the data stopped coming";
    if (n && *n == 0) response.ReadToTheEnd();
    if (!n || *n == 0) break;
    if (p.MaxBytes && *n > p.MaxBytes - result.readed) {
      result.failure = "more than the " + std::to_string(p.MaxBytes) + " bytes expected";
      return result;
    }
    if (!file->Write(block.data(), *n)) return result;
    result.readed += *n;
    if (progress) progress(result.totalSize, result.readed);
  }
  if (late()) return result;
  result.success = result.totalSize == result.readed;
  return result;
}

}  // namespace morvanta::update
