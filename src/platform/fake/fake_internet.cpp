/*
 * Serves canned HTTP answers: Put stores a resource under host, port and path and registers the
 * host. Send logs every request, then returns nothing for an unregistered host, a 404 page for an
 * unknown path, or a FakeResponse built from the resource. Answers for stalled resources share one
 * Stalls object with the fake, so ReleaseStalls, WaitForStalledReads and StalledReads coordinate
 * across threads with reads blocked inside Read.
 */
#include "platform/fake/fake_internet.h"

#include <algorithm>
#include <cstring>

namespace morvanta::platform::fake {
namespace {

class FakeResponse : public HttpResponse {
 public:
  FakeResponse(int status, std::optional<uint64_t> length, std::string body, bool endless,
               std::shared_ptr<FakeInternet::Stalls> stalls = nullptr)
      : status_(status),
        length_(length),
        body_(std::move(body)),
        endless_(endless),
        stalls_(std::move(stalls)) {}
  int StatusCode() override { return status_; }
  std::optional<uint64_t> ContentLength() override { return length_; }
  std::optional<size_t> Read(uint8_t* buffer, size_t capacity) override {
    // A stalled read counts itself as waiting and wakes WaitForStalledReads. It then blocks until
    // released and fails; it never returns body bytes.
    if (stalls_) {
      std::unique_lock<std::mutex> lock(stalls_->mutex);
      ++stalls_->waiting;
      stalls_->changed.notify_all();
      stalls_->changed.wait(lock, [this] { return stalls_->released; });
      --stalls_->waiting;
      return std::nullopt;
    }
    // Endless bytes start only once the real body has been read out.
    if (endless_ && at_ == body_.size()) {
      std::memset(buffer, 'x', capacity);
      return capacity;
    }
    // After the body n is 0, so each further read returns 0. E.g. a 10-byte body read with
    // capacity 4 gives 4, 4, 2, then 0.
    const size_t n = std::min(capacity, body_.size() - at_);
    if (n) std::memcpy(buffer, body_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  int status_;
  std::optional<uint64_t> length_;
  std::string body_;
  bool endless_;
  std::shared_ptr<FakeInternet::Stalls> stalls_;
  size_t at_ = 0;
};

}  // namespace

std::unique_ptr<HttpResponse> FakeInternet::Send(const HttpRequest& request) {
  // Recorded before the host check, so requests to unreachable hosts also appear in Requests().
  requests_.push_back(request.host + request.path);
  last_ = request;
  const Place place{request.host, request.port};
  // nullptr stands for a host that cannot be reached, unlike a reachable host that lacks the path.
  if (!hosts_.count(place)) return nullptr;
  const auto found = resources_.find({place, request.path});
  if (found == resources_.end()) {
    const std::string page = "<html>Not Found</html>";
    return std::make_unique<FakeResponse>(404, page.size(), page, false);
  }
  const Resource& r = found->second;
  std::optional<uint64_t> length;
  // With announceLength false no length is given; otherwise announcedLength overrides the body
  // size. E.g. a 100-byte body announced as 200 gives an answer cut short.
  if (r.announceLength) length = r.announcedLength ? *r.announcedLength : r.body.size();
  return std::make_unique<FakeResponse>(r.status, length, r.body, r.endless,
                                        r.stall ? stalls_ : nullptr);
}

void FakeInternet::ReleaseStalls() {
  std::lock_guard<std::mutex> lock(stalls_->mutex);
  // The flag stays set, so reads that start later fail at once as well.
  stalls_->released = true;
  stalls_->changed.notify_all();
}

bool FakeInternet::WaitForStalledReads(int count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(stalls_->mutex);
  // Each stalled read notifies on arrival, so the predicate is rechecked as each one begins. The
  // result is false when the limit passes first.
  return stalls_->changed.wait_for(lock, limit, [&] { return stalls_->waiting >= count; });
}

int FakeInternet::StalledReads() {
  std::lock_guard<std::mutex> lock(stalls_->mutex);
  return stalls_->waiting;
}

void FakeInternet::Put(const std::string& host, const std::string& path, std::string body,
                       uint16_t port) {
  Resource r;
  r.body = std::move(body);
  // A plain body takes the Resource defaults: status 200, length announced, no stall, not endless.
  Put(host, path, std::move(r), port);
}

void FakeInternet::Put(const std::string& host, const std::string& path, Resource resource,
                       uint16_t port) {
  AddHost(host, port);
  // Replaces any resource at the same host, port and path.
  resources_[{{host, port}, path}] = std::move(resource);
}

void FakeInternet::Remove(const std::string& host, const std::string& path, uint16_t port) {
  // The host stays registered, so the path then answers 404.
  resources_.erase({{host, port}, path});
}

}  // namespace morvanta::platform::fake
