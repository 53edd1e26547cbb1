// One move-only owner for every kind of system handle; each kind brings its deleter.
#pragma once

#include <utility>

#include "platform/win32/win_api.h"

#include <objbase.h>
#include <shtypes.h>
#include <winsvc.h>

namespace morvanta::platform::win32 {

// Deleter: `static T Invalid()` names the empty value, `static void Close(T)` frees one.
template <class T, class Deleter>
class UniqueHandle {
 public:
  // Starts empty, holding the kind's Invalid value, so nothing is closed on destruction.
  UniqueHandle() noexcept : value_(Deleter::Invalid()) {}
  // Takes ownership of the value as given: an Invalid value leaves the object empty.
  explicit UniqueHandle(T value) noexcept : value_(value) {}
  ~UniqueHandle() { Reset(); }

  // Moving out leaves `other` empty, so each value is closed by exactly one owner.
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Closes whatever this object held, then takes over `other`'s value.
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  T Get() const noexcept { return value_; }
  // Compares against the kind's own empty value, so a FileHandle that holds null counts as valid
  // and a KernelHandle that holds INVALID_HANDLE_VALUE does too.
  bool Valid() const noexcept { return value_ != Deleter::Invalid(); }
  explicit operator bool() const noexcept { return Valid(); }

  // The caller takes over the value and must free it; this object closes nothing.
  T Release() noexcept { return std::exchange(value_, Deleter::Invalid()); }
  void Reset(T value = Deleter::Invalid()) noexcept {
    // The new value is stored before the old one is closed, and an empty old value is never passed
    // to Close.
    T old = std::exchange(value_, value);
    if (old != Deleter::Invalid()) Deleter::Close(old);
  }
  // For out-parameters: frees the current value and hands out the slot to fill.
  T* Put() noexcept {
    Reset();
    return &value_;
  }

 private:
  T value_;
};

struct KernelHandleDeleter {  // processes, threads, events, mappings: empty is null
  static HANDLE Invalid() noexcept { return nullptr; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FileHandleDeleter {  // CreateFile and toolhelp snapshots: empty is INVALID_HANDLE_VALUE
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
// Search handles must be freed with FindClose, not CloseHandle, even though both mark empty as
// INVALID_HANDLE_VALUE.
struct FindHandleDeleter {
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::FindClose(h); }
};
// MapViewOfFile returns null on failure, and UnmapViewOfFile takes the view's base address.
struct ViewDeleter {
  static const void* Invalid() noexcept { return nullptr; }
  static void Close(const void* view) noexcept { ::UnmapViewOfFile(view); }
};
struct KeyDeleter {
  static HKEY Invalid() noexcept { return nullptr; }
  static void Close(HKEY key) noexcept { ::RegCloseKey(key); }
};
struct ServiceHandleDeleter {
  static SC_HANDLE Invalid() noexcept { return nullptr; }
  static void Close(SC_HANDLE h) noexcept { ::CloseServiceHandle(h); }
};
// FreeLibrary drops one load count, so this owner fits a module from LoadLibrary, not one from
// GetModuleHandle, which adds no count.
struct ModuleDeleter {
  static HMODULE Invalid() noexcept { return nullptr; }
  static void Close(HMODULE module) noexcept { ::FreeLibrary(module); }
};
struct LocalMemoryDeleter {  // text the system allocates with LocalAlloc
  static wchar_t* Invalid() noexcept { return nullptr; }
  static void Close(wchar_t* p) noexcept { ::LocalFree(p); }
};
// Shell item lists come from the COM task allocator, so CoTaskMemFree frees them.
struct PidlDeleter {
  static LPITEMIDLIST Invalid() noexcept { return nullptr; }
  static void Close(LPITEMIDLIST pidl) noexcept { ::CoTaskMemFree(pidl); }
};
// Close drops the one reference the owner holds, so an interface put here must carry a reference
// of its own, such as one filled in through Put.
template <class Interface>
struct ComDeleter {
  static Interface* Invalid() noexcept { return nullptr; }
  static void Close(Interface* p) noexcept { p->Release(); }
};

using KernelHandle = UniqueHandle<HANDLE, KernelHandleDeleter>;
using ProcessHandle = KernelHandle;
using MappingHandle = KernelHandle;
using FileHandle = UniqueHandle<HANDLE, FileHandleDeleter>;
using SnapshotHandle = FileHandle;
using FindHandle = UniqueHandle<HANDLE, FindHandleDeleter>;
using ViewHandle = UniqueHandle<const void*, ViewDeleter>;
using KeyHandle = UniqueHandle<HKEY, KeyDeleter>;
using ServiceHandle = UniqueHandle<SC_HANDLE, ServiceHandleDeleter>;
using ModuleHandle = UniqueHandle<HMODULE, ModuleDeleter>;
using LocalMemory = UniqueHandle<wchar_t*, LocalMemoryDeleter>;
using PidlHandle = UniqueHandle<LPITEMIDLIST, PidlDeleter>;
template <class Interface>
using ComPtr = UniqueHandle<Interface*, ComDeleter<Interface>>;

}  // namespace morvanta::platform::win32
