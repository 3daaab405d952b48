// The owners of every platform handle the program holds: each one releases its handle exactly
// once, on every path out of its scope. None can be copied; the single-value ones can be moved.
// This is the only place that calls the release functions.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <gdiplus.h>

#include <utility>

// Holds a COM apartment for a shell dialog while it runs.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// One handle value with its own "none" value and release call, given by Traits:
//   using Value = ...; static Value none(); static bool held(Value); static void close(Value);
template <class Traits>
class ScopedValue {
public:
    using Value = typename Traits::Value;

    ScopedValue() = default;
    explicit ScopedValue(Value value) : value_(value) {}
    ~ScopedValue() { reset(); }
    ScopedValue(ScopedValue&& other) noexcept : value_(other.detach()) {}
    ScopedValue& operator=(ScopedValue&& other) noexcept {
        if (this != &other) reset(other.detach());
        return *this;
    }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

    Value get() const { return value_; }
    bool valid() const { return Traits::held(value_); }
    explicit operator bool() const { return valid(); }

    // Gives the handle up without releasing it (someone else owns it now).
    Value detach() { return std::exchange(value_, Traits::none()); }
    // Releases the handle held, if any, and holds `value` instead.
    void reset(Value value = Traits::none()) {
        if (value == value_) return;
        if (valid()) Traits::close(value_);
        value_ = value;
    }

private:
    Value value_ = Traits::none();
};

struct HandleTraits {
    using Value = HANDLE;
    static Value none() { return nullptr; }
    // CreateFile reports failure with INVALID_HANDLE_VALUE, most others with null: both are empty.
    static bool held(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Value h) { CloseHandle(h); }
};
using ScopedHandle = ScopedValue<HandleTraits>;

struct MappedViewTraits {
    using Value = void*;
    static Value none() { return nullptr; }
    static bool held(Value view) { return view != nullptr; }
    static void close(Value view) { UnmapViewOfFile(view); }
};
// A view of a file mapping (MapViewOfFile).
using ScopedMappedView = ScopedValue<MappedViewTraits>;

struct FindTraits {
    using Value = HANDLE;
    static Value none() { return INVALID_HANDLE_VALUE; }
    static bool held(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Value h) { FindClose(h); }
};
// A FindFirstFile search.
using ScopedFind = ScopedValue<FindTraits>;

template <class T>
struct GdiObjTraits {
    using Value = T;
    static Value none() { return nullptr; }
    static bool held(Value object) { return object != nullptr; }
    static void close(Value object) { DeleteObject(object); }
};
// A GDI object (bitmap, font, region, brush...). It must not be selected into a context when it goes.
template <class T>
using ScopedGdiObj = ScopedValue<GdiObjTraits<T>>;
using ScopedBitmap = ScopedGdiObj<HBITMAP>;
using ScopedFont = ScopedGdiObj<HFONT>;
using ScopedRegion = ScopedGdiObj<HRGN>;

struct MemoryDCTraits {
    using Value = HDC;
    static Value none() { return nullptr; }
    static bool held(Value dc) { return dc != nullptr; }
    static void close(Value dc) { DeleteDC(dc); }
};
// A context made by CreateCompatibleDC.
using ScopedMemoryDC = ScopedValue<MemoryDCTraits>;

struct RegKeyTraits {
    using Value = HKEY;
    static Value none() { return nullptr; }
    static bool held(Value key) { return key != nullptr; }
    static void close(Value key) { RegCloseKey(key); }
};
using ScopedRegKey = ScopedValue<RegKeyTraits>;

struct IconTraits {
    using Value = HICON;
    static Value none() { return nullptr; }
    static bool held(Value icon) { return icon != nullptr; }
    static void close(Value icon) { DestroyIcon(icon); }
};
// An icon made by LoadImage without LR_SHARED (a shared one is never destroyed).
using ScopedIcon = ScopedValue<IconTraits>;

struct DropTraits {
    using Value = HDROP;
    static Value none() { return nullptr; }
    static bool held(Value drop) { return drop != nullptr; }
    static void close(Value drop) { DragFinish(drop); }
};
// The files of a WM_DROPFILES; reset() finishes the drop early.
using ScopedDrop = ScopedValue<DropTraits>;

struct MenuTraits {
    using Value = HMENU;
    static Value none() { return nullptr; }
    static bool held(Value menu) { return menu != nullptr; }
    static void close(Value menu) { DestroyMenu(menu); }
};
// A menu loaded from the resources (LoadMenu): destroyed with everything nested in it.
using ScopedMenu = ScopedValue<MenuTraits>;

struct GlobalAtomTraits {
    using Value = ATOM;
    static Value none() { return 0; }
    static bool held(Value atom) { return atom != 0; }
    static void close(Value atom) { GlobalDeleteAtom(atom); }
};
// One reference to a global atom (GlobalAddAtom).
using ScopedGlobalAtom = ScopedValue<GlobalAtomTraits>;

// A block the shell handed out through its allocator (SHGetMalloc), freed through that allocator.
class ShellMemory {
public:
    ShellMemory(IMalloc* allocator, void* block) : allocator_(allocator), block_(block) {}
    ~ShellMemory() {
        if (allocator_ && block_) allocator_->Free(block_);
    }
    ShellMemory(const ShellMemory&) = delete;
    ShellMemory& operator=(const ShellMemory&) = delete;

private:
    IMalloc* allocator_;
    void* block_;
};

// A window's context from GetDC (null: the screen's), given back at the end of the scope.
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedWindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint / EndPaint around the handling of WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window, &ps_); }
    ~PaintScope() { EndPaint(window_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT ps_ = {};
    HDC dc_ = nullptr;
};

// A GDI object selected into a context; the one it replaced goes back at the end of the scope
// (or at restore()). A null object selects nothing.
class SelectObjectScope {
public:
    SelectObjectScope() = default;
    SelectObjectScope(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectObjectScope() { restore(); }
    SelectObjectScope(SelectObjectScope&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
    SelectObjectScope& operator=(SelectObjectScope&& other) noexcept {
        if (this != &other) {
            restore();
            dc_ = std::exchange(other.dc_, nullptr);
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

    void restore() {
        if (dc_ && previous_) SelectObject(dc_, previous_);
        dc_ = nullptr;
        previous_ = nullptr;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// One reference to a COM object.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* object) : object_(object) {}
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // The slot for a function that hands out a reference; what was held is released first.
    T** receive() {
        reset();
        return &object_;
    }
    void reset() {
        if (object_) object_->Release();
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

// The imaging library, from start() to end() or the end of the owner's life. Every GDI+ object
// must be gone before the session ends.
class GdiplusSession {
public:
    GdiplusSession() = default;
    ~GdiplusSession() { end(); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool start() {
        end();
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok) return true;
        token_ = 0;
        return false;
    }
    void end() {
        if (token_) Gdiplus::GdiplusShutdown(token_);
        token_ = 0;
    }
    bool running() const { return token_ != 0; }
    // Forgets the session without ending it: for when a thread may still be inside the library.
    void abandon() { token_ = 0; }

private:
    ULONG_PTR token_ = 0;
};

// The pixels of a GDI+ bitmap locked in one format for reading, unlocked at the end of the scope.
// Where the format is the bitmap's own the platform hands out its pixels in place; another format is
// a converted copy for the time of the lock.
class BitmapReadLock {
public:
    BitmapReadLock(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format) : bitmap_(bitmap) {
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        locked_ = bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, format, &data_) == Gdiplus::Ok;
    }
    ~BitmapReadLock() {
        if (locked_) bitmap_.UnlockBits(&data_);
    }
    BitmapReadLock(const BitmapReadLock&) = delete;
    BitmapReadLock& operator=(const BitmapReadLock&) = delete;
    bool locked() const { return locked_; }
    const Gdiplus::BitmapData& data() const { return data_; }

private:
    Gdiplus::Bitmap& bitmap_;
    Gdiplus::BitmapData data_ = {};
    bool locked_ = false;
};

// Shows the cursor one step for the owner's life (the display counter, not the shape).
class ScopedCursorShown {
public:
    ScopedCursorShown() { ShowCursor(TRUE); }
    ~ScopedCursorShown() { ShowCursor(FALSE); }
    ScopedCursorShown(const ScopedCursorShown&) = delete;
    ScopedCursorShown& operator=(const ScopedCursorShown&) = delete;
};
