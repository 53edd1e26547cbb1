// COM for the calling thread while the object lives.
#pragma once

#include "platform/win32/win_api.h"

#include <objbase.h>

namespace morvanta::platform::win32 {

// A thread that already runs COM in another apartment model can still create in-process
// objects such as the shell link, so that is accepted as usable.
class ComInit {
 public:
  ComInit() : result_(::CoInitialize(nullptr)) {}
  ~ComInit() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;

  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

}  // namespace morvanta::platform::win32
