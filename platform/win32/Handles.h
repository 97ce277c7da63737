#pragma once
// Owners for the handles this layer takes from the system, so that no path through a function,
// early returns and exceptions included, leaks one.

#include "platform/win32/Win32Api.h"

#include <utility>

namespace win32 {

// One owner template; each kind of handle supplies its "none" value and how it is released.
template <class T, class Traits>
class Unique {
 public:
  Unique() = default;
  explicit Unique(T value) : value_(value) {}
  Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Traits::None())) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.value_, Traits::None()));
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { Reset(); }

  T Get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::None(); }
  void Reset(T value = Traits::None()) {
    if (value_ != Traits::None()) Traits::Release(value_);
    value_ = value;
  }
  T Release() { return std::exchange(value_, Traits::None()); }
  // For functions that return a handle through a pointer.
  T* Out() {
    Reset();
    return &value_;
  }

 private:
  T value_ = Traits::None();
};

struct KernelHandleTraits {
  static HANDLE None() { return nullptr; }
  static void Release(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { ::FindClose(h); }
};
struct KeyTraits {
  static HKEY None() { return nullptr; }
  static void Release(HKEY k) { ::RegCloseKey(k); }
};
struct LibraryTraits {
  static HMODULE None() { return nullptr; }
  static void Release(HMODULE m) { ::FreeLibrary(m); }
};
struct SidTraits {
  static PSID None() { return nullptr; }
  static void Release(PSID s) { ::FreeSid(s); }
};
template <class G>
struct GdiObjectTraits {
  static G None() { return nullptr; }
  static void Release(G g) { ::DeleteObject(g); }
};
struct MemoryDcTraits {
  static HDC None() { return nullptr; }
  static void Release(HDC dc) { ::DeleteDC(dc); }
};

// A COM interface pointer: released, not closed.
template <class I>
struct ComTraits {
  static I* None() { return nullptr; }
  static void Release(I* p) { p->Release(); }
};

using UniqueHandle = Unique<HANDLE, KernelHandleTraits>;
using UniqueFind = Unique<HANDLE, FindHandleTraits>;
using UniqueKey = Unique<HKEY, KeyTraits>;
using UniqueLibrary = Unique<HMODULE, LibraryTraits>;
using UniqueSid = Unique<PSID, SidTraits>;
using UniqueFont = Unique<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBrush = Unique<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniqueBitmap = Unique<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniquePen = Unique<HPEN, GdiObjectTraits<HPEN>>;
using UniqueMemoryDc = Unique<HDC, MemoryDcTraits>;
template <class I>
using UniqueCom = Unique<I*, ComTraits<I>>;

// A window's device context for the length of a scope (GetDC / ReleaseDC).
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the length of a scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~Selected() {
    if (previous_) ::SelectObject(dc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The device context's whole drawing state (clip region, origin, modes) for a scope.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~SavedDc() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace win32
