// A service a test registers and that goes again, stopped and deleted, when the test ends.
#pragma once

#include <string>

#include "machine.h"

namespace morvanta::testing {

class ScopedService {
 public:
  ScopedService(Machine& machine, platform::fake::NewService definition)
      : machine_(machine), key_(definition.keyName) {
    machine_.RemoveService(key_);
    created_ = machine_.RegisterService(definition);
  }
  ~ScopedService() {
    machine_.Get().services.RequestStop(key_);
    machine_.RemoveService(key_);
  }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;
  bool Created() const { return created_; }

 private:
  Machine& machine_;
  std::string key_;
  bool created_ = false;
};

}  // namespace morvanta::testing
