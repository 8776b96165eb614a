#pragma once

#include <windows.h>

namespace verstamp {

// Owns a kernel handle and closes it when it goes out of scope.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }

  // Both null and INVALID_HANDLE_VALUE mean "none": Windows calls return one
  // or the other.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

  // Closes the handle now; false when closing reported an error.
  bool Close() {
    if (!valid()) return true;
    return CloseHandle(Release()) != 0;
  }

  void Reset() { Close(); }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace verstamp
