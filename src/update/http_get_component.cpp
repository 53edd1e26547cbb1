#include "update/http_get_component.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "update/signature.h"
#include "update/update_list.h"
#include "update/worker_threads.h"

namespace morvanta::update {

// What the worker and the interface thread share, owned by both. Tasks posted by the
// worker hold it too, so a task that runs after its instance is gone finds `owner` cleared
// and does nothing.
struct THTTPGet::Transfer {
  HttpGetProperties properties;
  bool isSigned = false;
  std::optional<ManifestEntry> expected;
  bool reportsProgress = false;
  std::atomic<bool> stop{false};
  // Interface thread only.
  THTTPGet* owner = nullptr;
  bool told = false;          // its end was told (by the worker's last task or a cancel)
  HttpTransferResult result;  // written by the worker before its last post
  // The worker writes a file of its own, moved to the file asked for at its told end: a
  // worker left behind by a cancel never touches what a later transfer writes.
  std::string fileName;

  std::mutex mutex;
  // The worker waits for each progress event to return, as the window handles it.
  std::condition_variable progressShown;
  uint64_t progressTold = 0;
  // Set by the worker once it no longer touches anything but this.
  std::condition_variable ended;
  bool finished = false;
  // The worker is done with its file and left it for the interface thread; with `stop`,
  // under the mutex, it says who removes the file of a cancelled transfer.
  bool handedOver = false;

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    progressShown.notify_all();
  }
};

THTTPGet::THTTPGet(platform::Internet& internet, platform::Files& files, common::UiTasks& tasks,
                   common::MessagePump& pump)
    : internet_(internet), files_(files), tasks_(tasks), pump_(pump) {
  properties.Agent = HttpGetProperties().Agent;
}

THTTPGet::~THTTPGet() {
  for (const auto& transfer : workers_) {
    transfer->owner = nullptr;
    transfer->Stop();
  }
  // Most workers see the stop at once; one stuck in a call is left to end by itself.
  const auto deadline = std::chrono::steady_clock::now() + kWorkerWaitOnEnd;
  for (const auto& transfer : workers_) {
    std::unique_lock<std::mutex> lock(transfer->mutex);
    transfer->ended.wait_until(lock, deadline, [&] { return transfer->finished; });
  }
}

void THTTPGet::StartDownload() {
  if (running_) return;
  workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                [](const std::shared_ptr<Transfer>& t) {
                                  std::lock_guard<std::mutex> lock(t->mutex);
                                  return t->finished;
                                }),
                 workers_.end());
  auto transfer = std::make_shared<Transfer>();
  static std::atomic<uint64_t> transfers{0};
  transfer->fileName = properties.FileName;
  transfer->properties = properties;
  transfer->properties.FileName = properties.FileName + ".part" + std::to_string(++transfers);
  transfer->isSigned = Signed;
  transfer->expected = Expected;
  transfer->reportsProgress = static_cast<bool>(OnProgress);
  transfer->owner = this;
  common::UiTasks& tasks = tasks_;
  platform::Internet& internet = internet_;
  platform::Files& files = files_;
  StartHttpWorker([transfer, &tasks, &internet, &files] {
    uint64_t posted = 0;
    const HttpProgress progress = [&](uint64_t total, uint64_t readed) {
      if (!transfer->reportsProgress || transfer->stop) return;
      const uint64_t number = ++posted;
      tasks.Post([transfer, total, readed, number] {
        THTTPGet* owner = transfer->owner;
        if (owner && !transfer->told && !transfer->stop && owner->OnProgress)
          owner->OnProgress(*owner, total, readed);
        {
          std::lock_guard<std::mutex> lock(transfer->mutex);
          transfer->progressTold = number;
        }
        transfer->progressShown.notify_all();
      });
      std::unique_lock<std::mutex> lock(transfer->mutex);
      transfer->progressShown.wait(
          lock, [&] { return transfer->progressTold >= number || transfer->stop; });
    };
    try {
      transfer->result =
          transfer->isSigned
              ? RunSignedTransfer(internet, files, transfer->properties, progress,
                                  &transfer->stop,
                                  transfer->expected ? &*transfer->expected : nullptr)
              : RunHttpTransfer(internet, files, transfer->properties, progress,
                                &transfer->stop);
    } catch (...) {
      // Ends the run quietly; the result keeps what it had.
    }
    {
      std::lock_guard<std::mutex> lock(transfer->mutex);
      if (transfer->stop)
        files.DeleteFile(transfer->properties.FileName);
      else
        transfer->handedOver = true;
    }
    tasks.Post([transfer] {
      if (THTTPGet* owner = transfer->owner) owner->Complete(transfer);
    });
    std::lock_guard<std::mutex> lock(transfer->mutex);
    transfer->finished = true;
    transfer->ended.notify_all();
  });
  running_ = transfer;
  workers_.push_back(transfer);
  if (!properties.WaitThread) return;
  while (running_ == transfer) {
    pump_.ProcessPendingMessages();
    // The program is to end: nothing waits for the transfer any longer.
    if (pump_.QuitAsked()) CancelDownload();
    tasks_.RunPending();
    if (running_ == transfer) tasks_.WaitForTask(std::chrono::milliseconds(10));
  }
}

void THTTPGet::CancelDownload() {
  if (!running_) return;
  running_->Stop();
  // Told from the tasks, not from here: a cancel from inside a handler ends after it.
  tasks_.Post([transfer = running_] {
    if (THTTPGet* owner = transfer->owner) owner->Complete(transfer);
  });
}

void THTTPGet::Complete(const std::shared_ptr<Transfer>& transfer) {
  if (running_ != transfer || transfer->told) return;
  transfer->told = true;
  // A stopped transfer's result may still be being written by its worker: not read.
  cancelled_ = transfer->stop;
  const std::string& part = transfer->properties.FileName;
  if (cancelled_) {
    std::lock_guard<std::mutex> lock(transfer->mutex);
    if (transfer->handedOver) files_.DeleteFile(part);
  } else {
    // What the worker left (a partial file of a failed plain transfer too) takes the place
    // of what was there.
    files_.DeleteFile(transfer->fileName);
    files_.MoveFile(part, transfer->fileName);
  }
  const bool success = !cancelled_ && transfer->result.success;
  // The instance stays busy until its handler has returned: a start from inside the
  // handler is ignored.
  if (success) {
    if (OnDoneFile) OnDoneFile(*this, transfer->fileName, transfer->result.totalSize);
  } else if (OnError) {
    OnError(*this);
  }
  if (running_ == transfer) running_.reset();
}

HttpTransferResult RunSignedTransfer(platform::Internet& internet, platform::Files& files,
                                     const HttpGetProperties& properties,
                                     const HttpProgress& progress,
                                     const std::atomic<bool>* stop,
                                     const ManifestEntry* expected) {
  HttpTransferResult result = RunHttpTransfer(internet, files, properties, progress, stop);
  if (!result.success) {
    files.DeleteFile(properties.FileName);
    return result;
  }
  HttpGetProperties signature = properties;
  signature.URL = properties.URL + kSignatureSuffix;
  signature.FileName = properties.FileName + kSignatureSuffix;
  signature.BinaryData = true;
  signature.MaxBytes = kSignatureSize;
  const bool fetched = RunHttpTransfer(internet, files, signature, {}, stop).success;
  const auto sig = fetched ? files.ReadAll(signature.FileName) : std::nullopt;
  files.DeleteFile(signature.FileName);
  const auto body = sig ? files.ReadAll(properties.FileName) : std::nullopt;
  if (!body || !VerifyUpdateSignature(body->data(), body->size(), sig->data(), sig->size()) ||
      (expected && !Matches(*expected, body->data(), body->size()))) {
    files.DeleteFile(properties.FileName);
    result.success = false;
  }
  return result;
}

}  // namespace morvanta::update
