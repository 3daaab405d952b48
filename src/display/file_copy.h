// A read-only copy of a whole picture file in memory, read as a stream by the decoder, so the file
// itself is closed before any decoder sees it: nothing the decoder keeps can hold the file open.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "core/holders.h"
#include "display/picture_stamp.h"
#include "image/decode.h"  // FileParts

class FileCopy;

// A picture file read where it lies, a part at a time, for a file too large to be copied whole:
// open (shared, as for a copy) only as long as this lives.
class FileReader final : public FileParts {
public:
    explicit FileReader(const char* path);
    bool open() const { return file_.valid(); }
    uint64_t size() const { return size_; }
    bool read(uint64_t at, size_t length, uint8_t* into) override;

private:
    ScopedHandle file_;
    uint64_t size_ = 0;
};

// Reads the whole file at `path` into fresh pages, which are then made read-only; the file is
// closed before this returns. Null when the file cannot be opened or read, is empty or larger than
// `limit` bytes, or there is no memory for it. The caller holds the one reference.
FileCopy* copyWholeFile(const char* path, uint64_t limit);

// The whole file at `path` seen in place, through a read-only view of it: no pages of our own to
// fill, so it is there at once. While the view lives nobody may write to the file (it is opened
// sharing reads and deletes only), so the bytes cannot change under a decoder; it is meant to go as
// soon as the decode is done. Null where copyWholeFile would be, when the file is open for writing
// elsewhere, and when it no longer has `stamp` (taken before).
FileCopy* viewWholeFile(const char* path, uint64_t limit, const FileStamp& stamp);

// An IStream over the copy: reads and seeks, no writes. Clones share the copy.
class FileCopy final : public IStream {
public:
    const uint8_t* data() const;
    uint64_t size() const;
    // Frees the copy now, whoever still holds a stream over it: later reads find no bytes. The
    // platform's decoder has been seen to keep its stream after failing on a damaged file; this way
    // only the small stream object stays behind, never the copy.
    void discard();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG bytes, ULONG* done) override;
    HRESULT STDMETHODCALLTYPE Write(const void* from, ULONG bytes, ULONG* done) override;
    // IStream
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* facts, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override;

    struct Pages;  // the copy itself, shared by a stream and its clones

private:
    explicit FileCopy(Pages* pages);
    ~FileCopy();
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;
    friend FileCopy* copyWholeFile(const char* path, uint64_t limit);
    friend FileCopy* viewWholeFile(const char* path, uint64_t limit, const FileStamp& stamp);

    LONG references_ = 1;
    Pages* pages_;
    uint64_t position_ = 0;
};
