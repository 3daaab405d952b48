// A read-only copy of a whole picture file in memory, read as a stream by the decoder, so the file
// itself is closed before any decoder sees it: nothing the decoder keeps can hold the file open.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "core/types.h"
#include "display/picture_stamp.h"

class FileCopy;

// Reads the whole file at `path` into fresh pages, which are then made read-only; the file is
// closed before this returns. Null when the file cannot be opened or read, is empty or larger than
// `limit` bytes, or there is no memory for it. The caller holds the one reference.
FileCopy* copyWholeFile(const char* path, uint64_t limit);

// The whole file at `path` seen in place, through a read-only view of it: no pages of our own to
// fill, so it is there at once. While the copy holds the view nobody may write to the file (it is
// opened sharing reads and deletes only), so the bytes cannot change under a decoder; it is meant to
// be let go (keepOnlyThePath) as soon as the decode is done. Null where copyWholeFile would be, and
// when the file is open for writing elsewhere. `stamp` is the file's as it was taken before.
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
    // Frees the bytes now (a view's file is closed), keeping what is needed to read the file again:
    // its path and the stamp it had. Only for a copy made by viewWholeFile, before it is shared with
    // another thread.
    void keepOnlyThePath();
    // A new copy of the file this one let go of, read again if its stamp is still the one it had
    // (before and after the read); null otherwise, and for a copy that never let go of its bytes.
    FileCopy* readAgain() const;
    bool bytesLetGo() const { return letGo_; }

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
    // A view's file and its stamp, to read it again once the bytes are let go; written only before
    // the copy is shared.
    char path_[kPathSize] = {};
    FileStamp stamp_;
    bool letGo_ = false;
};
