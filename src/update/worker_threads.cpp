#include "update/worker_threads.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace morvanta::update {
namespace {

class WorkerThreads {
 public:
  void Start(std::function<void()> work) {
    JoinEnded();
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = ++lastId_;
    // The thread tells its end under the same lock, so it is in the table before then.
    threads_.emplace(id, std::thread([this, id, work = std::move(work)] {
      work();
      std::lock_guard<std::mutex> lock(mutex_);
      ended_.push_back(id);
      changed_.notify_all();
    }));
  }

  // Joins the threads whose work is over; never one still at work.
  void JoinEnded() {
    std::vector<std::thread> over;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (uint64_t id : ended_) {
        const auto found = threads_.find(id);
        over.push_back(std::move(found->second));
        threads_.erase(found);
      }
      ended_.clear();
    }
    for (std::thread& thread : over) thread.join();
  }

  bool WaitUntilNoneWorks(std::chrono::milliseconds limit) {
    bool none;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      none = changed_.wait_for(lock, limit, [&] { return threads_.size() == ended_.size(); });
    }
    JoinEnded();
    return none;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, std::thread> threads_;  // started and not joined yet
  std::vector<uint64_t> ended_;              // of those, the ones whose work is over
  uint64_t lastId_ = 0;
};

// Never destroyed: a thread left working at the program's end still reaches it, and no
// thread is destroyed joinable.
WorkerThreads& Workers() {
  static WorkerThreads* const workers = new WorkerThreads;
  return *workers;
}

}  // namespace

void StartHttpWorker(std::function<void()> work) { Workers().Start(std::move(work)); }

bool WaitForHttpWorkers(std::chrono::milliseconds limit) {
  return Workers().WaitUntilNoneWorks(limit);
}

}  // namespace morvanta::update
