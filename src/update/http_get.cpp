#include "update/http_get.h"

#include <chrono>
#include <vector>

#include "platform/text.h"

namespace morvanta::update {

HostAndPath SplitUrl(const std::string& url) {
  std::string address = url;
  if (platform::Contains(platform::AsciiLower(address), "http://")) address.erase(0, 7);
  const size_t slash = address.find('/');
  if (slash == std::string::npos) return {};
  return {address.substr(0, slash), address.substr(slash)};
}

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
  const auto response = where.host.empty() ? nullptr : internet.Send(request);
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
