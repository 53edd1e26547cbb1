// `THTTPGet`: one transfer at a time into a file, on a worker thread of its own, with its
// progress and its end told on the user interface thread. A waiting start keeps the
// window's messages flowing until the end has been told.
//
// A worker may sit in a system call for up to a receive timeout, and nothing ends such a
// call early (closing its handles from another thread does not, under Wine). So neither a
// cancel nor the instance's end waits for it: the worker owns what it shares, stops at its
// next step, and the program's exit ends any worker still stuck (see WaitForHttpWorkers).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ui_tasks.h"
#include "common/views.h"
#include "platform/files.h"
#include "platform/internet.h"
#include "update/http_get.h"
#include "update/manifest.h"
#include "update/worker_threads.h"

namespace morvanta::update {

class THTTPGet {
 public:
  using ProgressEvent = std::function<void(THTTPGet& sender, uint64_t TotalSize, uint64_t Readed)>;
  using DoneFileEvent =
      std::function<void(THTTPGet& sender, const std::string& FileName, uint64_t FileSize)>;
  using ErrorEvent = std::function<void(THTTPGet& sender)>;

  // The events run on the thread that runs `tasks`; `pump` lets the window's messages
  // through while a waiting start waits.
  THTTPGet(platform::Internet& internet, platform::Files& files, common::UiTasks& tasks,
           common::MessagePump& pump);
  // Cancels a running transfer; no event follows. Waits for its worker at most
  // kWorkerWaitOnEnd, then leaves it to end by itself.
  ~THTTPGet();
  THTTPGet(const THTTPGet&) = delete;
  THTTPGet& operator=(const THTTPGet&) = delete;

  HttpGetProperties properties;
  // The file must carry the maker's signature at the same address + ".sig"; a file
  // without it, or with another, is deleted and the transfer fails.
  bool Signed = false;
  // With a signature: the file must also be exactly the one the update list names for the
  // role it is fetched for, or it is deleted and the transfer fails.
  std::optional<ManifestEntry> Expected;

  ProgressEvent OnProgress;
  DoneFileEvent OnDoneFile;
  ErrorEvent OnError;

  // Does nothing while a transfer of this instance runs.
  void StartDownload();
  // Asks the worker to stop and tells the end as a failure on the interface thread's next
  // tasks, without waiting for the worker: a waiting start returns then. The worker removes
  // what it wrote when it reaches its next step.
  void CancelDownload();
  bool Busy() const { return running_ != nullptr; }
  // In the error handler: the end told is a cancel's (or the program's end's).
  bool Cancelled() const { return cancelled_; }

  static constexpr std::chrono::milliseconds kWorkerWaitOnEnd{500};

 private:
  struct Transfer;
  void Complete(const std::shared_ptr<Transfer>& transfer);

  platform::Internet& internet_;
  platform::Files& files_;
  common::UiTasks& tasks_;
  common::MessagePump& pump_;
  std::shared_ptr<Transfer> running_;
  bool cancelled_ = false;
  // Every transfer started whose worker may still run, the running one included.
  std::vector<std::shared_ptr<Transfer>> workers_;
};

// The worker's run with the signature rule: the file, then its signature into
// FileName + ".sig" (deleted afterwards); a failed or unsigned transfer, or one whose bytes
// are not the ones `expected` (when given) names, leaves no file.
HttpTransferResult RunSignedTransfer(platform::Internet& internet, platform::Files& files,
                                     const HttpGetProperties& properties,
                                     const HttpProgress& progress,
                                     const std::atomic<bool>* stop,
                                     const ManifestEntry* expected = nullptr);

}  // namespace morvanta::update
