// Made-up web servers: resources at host and path, with or without a content length, and
// answers cut short, for the tests of the downloads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/internet.h"

namespace morvanta::platform::fake {

class FakeInternet : public Internet {
 public:
  struct Resource {
    std::string body;
    bool announceLength = true;
    // The length announced, when it differs from the body's (an answer cut short).
    std::optional<uint64_t> announcedLength;
    int status = 200;
    // After the body, bytes without end (a server that never stops sending).
    bool endless = false;
    // Every read waits until ReleaseStalls (a server that holds the connection silent).
    bool stall = false;
  };

  // What stalled reads wait on; answers keep it, so a release may come after the fake is
  // gone.
  struct Stalls {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int waiting = 0;  // reads waiting now
  };

  std::unique_ptr<HttpResponse> Send(const HttpRequest& request) override;

  // Serves `body` at http://host:port/path from now on.
  void Put(const std::string& host, const std::string& path, std::string body, uint16_t port = 80);
  void Put(const std::string& host, const std::string& path, Resource resource, uint16_t port = 80);
  void Remove(const std::string& host, const std::string& path, uint16_t port = 80);
  // Hosts that answer (any path: 404 when nothing is there); others cannot be reached.
  void AddHost(const std::string& host, uint16_t port = 80) { hosts_[{host, port}] = true; }
  // Every request made, as host + path.
  const std::vector<std::string>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  // The last request made, as it was asked for.
  const HttpRequest& LastRequest() const { return last_; }
  // Ends every stalled read, now and later, with a failed read.
  void ReleaseStalls();
  // Waits until `count` reads wait stalled at once, up to `limit`; true when they do.
  bool WaitForStalledReads(int count, std::chrono::milliseconds limit);
  int StalledReads();

 private:
  using Place = std::pair<std::string, uint16_t>;
  std::map<Place, bool> hosts_;
  std::map<std::pair<Place, std::string>, Resource> resources_;
  std::vector<std::string> requests_;
  HttpRequest last_;
  std::shared_ptr<Stalls> stalls_ = std::make_shared<Stalls>();
};

}  // namespace morvanta::platform::fake
