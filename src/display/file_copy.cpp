/*
 * Puts a picture file's bytes behind a read-only IStream, either read into pages of their own or
 * mapped in place, and reads single ranges of a file that is not loaded whole. The bytes sit in
 * one counted block that a stream shares with its clones, while each stream keeps its own position
 * and its own COM count. Both builders fill the block under a guard that releases it on failure,
 * and only then wrap it in a stream. The block's memory goes with the last stream over it, or
 * earlier through discard, after which every sharer sees size zero.
 */
#include "display/file_copy.h"

#include "core/holders.h"

#include <cstring>
#include <new>

// The count starts at one for the builder, and the first stream takes that reference over. `base`
// comes from VirtualAlloc or MapViewOfFile, and a valid `mapping` is what tells the two apart.
struct FileCopy::Pages {
    LONG references = 1;
    void* base = nullptr;
    uint64_t size = 0;
    // A view of the file instead of pages of our own: the file and its mapping stay open with it.
    ScopedHandle file, mapping;

    // Runs once for discard and again for the last release, so it leaves a null base and zero size
    // that make the second run do nothing. The mapping must be tested before it is reset, or a
    // view would be passed to VirtualFree.
    void free() {
        if (base && mapping.valid())
            UnmapViewOfFile(base);
        else if (base)
            VirtualFree(base, 0, MEM_RELEASE);
        mapping.reset();
        file.reset();
        base = nullptr;
        size = 0;
    }
    void release() {
        if (InterlockedDecrement(&references) == 0) {
            free();
            delete this;
        }
    }
};

namespace {

// The file opened for the copy, shared so that Explorer can rename or delete it meanwhile.
ScopedHandle openForCopy(const char* path) {
    return ScopedHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// 16 MiB, so every count fits the 32-bit lengths of ReadFile and Write: 40 MiB goes as 16, 16 and
// 8.
constexpr DWORD kReadChunk = 16u << 20;

}  // namespace

// The pages of a copy being made: released on every way out unless handed to the copy.
class PagesInMaking {
public:
    explicit PagesInMaking(FileCopy::Pages* pages) : pages_(pages) {}
    ~PagesInMaking() {
        if (pages_) pages_->release();
    }
    PagesInMaking(const PagesInMaking&) = delete;
    PagesInMaking& operator=(const PagesInMaking&) = delete;
    FileCopy::Pages* get() const { return pages_; }
    // Called once a stream owns the reference; without it the destructor would release the block
    // under that stream.
    void handOver() { pages_ = nullptr; }

private:
    FileCopy::Pages* pages_;
};

FileCopy* copyWholeFile(const char* path, uint64_t limit) {
    if (!path || !*path) return nullptr;
    PagesInMaking pages(new (std::nothrow) FileCopy::Pages);
    if (!pages.get()) return nullptr;
    {
        // This scope ends before the stream is made, which closes the file on success as well as
        // on failure.
        ScopedHandle file = openForCopy(path);
        if (!file.valid()) return nullptr;
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || uint64_t(size.QuadPart) > limit) return nullptr;
        const uint64_t want = uint64_t(size.QuadPart);
        // Matters where SIZE_T is 32 bits: the cast below would otherwise cut the size and
        // allocate too little.
        if (want > SIZE_T(-1)) return nullptr;
        // Pages of their own: a failure here is a failed load, never the end of the program, and
        // freeing them gives the memory back to the system at once.
        pages.get()->base = VirtualAlloc(nullptr, SIZE_T(want), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!pages.get()->base) return nullptr;
        uint8_t* into = static_cast<uint8_t*>(pages.get()->base);
        uint64_t got = 0;
        while (got < want) {
            const DWORD ask = want - got < kReadChunk ? DWORD(want - got) : kReadChunk;
            DWORD read = 0;
            if (!ReadFile(file.get(), into + got, ask, &read, nullptr)) return nullptr;
            if (read == 0) break;  // the file shrank meanwhile: what is there is the file
            got += read;
        }
        // The bytes read, not the bytes asked for, so a stream never exposes the unfilled tail of
        // a file that shrank. The release by base address needs no length, so the difference does
        // not matter there.
        pages.get()->size = got;
    }
    DWORD old = 0;
    if (!pages.get()->size || !VirtualProtect(pages.get()->base, SIZE_T(pages.get()->size), PAGE_READONLY, &old))
        return nullptr;
    FileCopy* copy = new (std::nothrow) FileCopy(pages.get());
    if (copy) pages.handOver();
    return copy;
}

// The order counts: the file is opened without write sharing first and its stamp read afterwards,
// so a match still holds for the bytes that are then mapped.
FileCopy* viewWholeFile(const char* path, uint64_t limit, const FileStamp& stamp) {
    if (!path || !*path || !stamp.known) return nullptr;
    PagesInMaking pages(new (std::nothrow) FileCopy::Pages);
    if (!pages.get()) return nullptr;
    // The handles go straight into the block, so each early return below closes them through the
    // guard.
    FileCopy::Pages& p = *pages.get();
    // Reads and deletes shared, writes not: the bytes stay as they are while the view is there.
    p.file.reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!p.file.valid()) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(p.file.get(), &size) || size.QuadPart <= 0 || uint64_t(size.QuadPart) > limit) return nullptr;
    if (uint64_t(size.QuadPart) > SIZE_T(-1)) return nullptr;
    // Changed between its stamp and this open: not the file the stamp names.
    if (!sameFileStamp(readFileStamp(path), stamp) || stamp.size != uint64_t(size.QuadPart)) return nullptr;
    // Zero for both size halves means the file's whole current length, and zero bytes in
    // MapViewOfFile means the whole mapping.
    p.mapping.reset(CreateFileMappingA(p.file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!p.mapping.valid()) return nullptr;
    p.base = MapViewOfFile(p.mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!p.base) return nullptr;
    p.size = uint64_t(size.QuadPart);
    FileCopy* copy = new (std::nothrow) FileCopy(pages.get());
    if (copy) pages.handOver();
    return copy;
}

// A failure is not reported here: open() stays false and the size zero. An empty file does open,
// with size zero.
FileReader::FileReader(const char* path) {
    if (!path || !*path) return;
    file_ = openForCopy(path);
    LARGE_INTEGER size;
    if (file_.valid() && GetFileSizeEx(file_.get(), &size) && size.QuadPart > 0) size_ = uint64_t(size.QuadPart);
}

// The range is checked by subtraction so that `at + length` cannot overflow: with 100 bytes, 10 at
// 90 pass and 11 fail. A zero length succeeds without reading. After a false return `into` may be
// partly filled.
bool FileReader::read(uint64_t at, size_t length, uint8_t* into) {
    if (!file_.valid() || !into || at > size_ || length > size_ - at) return false;
    size_t got = 0;
    while (got < length) {
        // The handle is synchronous, so this only names the place to read and ReadFile still
        // waits. The offset goes in two halves: 5 GiB is high 1, low 0x40000000.
        OVERLAPPED place = {};
        place.Offset = DWORD(at + got);
        place.OffsetHigh = DWORD((at + got) >> 32);
        const DWORD ask = length - got < kReadChunk ? DWORD(length - got) : kReadChunk;
        DWORD read = 0;
        if (!ReadFile(file_.get(), into + got, ask, &read, &place) || read == 0) return false;  // shrank meanwhile
        got += read;
    }
    return true;
}

// Takes over a reference the caller already counted and adds none itself.
FileCopy::FileCopy(Pages* pages) : pages_(pages) {}

FileCopy::~FileCopy() { pages_->release(); }

const uint8_t* FileCopy::data() const { return static_cast<const uint8_t*>(pages_->base); }

uint64_t FileCopy::size() const { return pages_->size; }

// Empties the block but keeps it allocated, since the streams still point at it and will release
// it.
void FileCopy::discard() { pages_->free(); }

HRESULT STDMETHODCALLTYPE FileCopy::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(ISequentialStream)) ||
        IsEqualIID(id, __uuidof(IStream))) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FileCopy::AddRef() { return ULONG(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE FileCopy::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return ULONG(left);
}

// Fewer bytes than asked is S_FALSE, not an error: at position 90 of 100, asking for 20 copies 10.
// Past the end or after discard nothing is left, so the null data pointer is never copied from.
HRESULT STDMETHODCALLTYPE FileCopy::Read(void* into, ULONG bytes, ULONG* done) {
    if (!into && bytes) return STG_E_INVALIDPOINTER;
    const uint64_t size = pages_->size;
    const uint64_t left = position_ < size ? size - position_ : 0;
    const ULONG n = left < bytes ? ULONG(left) : bytes;
    if (n) std::memcpy(into, data() + position_, n);
    position_ += n;
    if (done) *done = n;
    return n == bytes ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE FileCopy::Write(const void*, ULONG, ULONG* done) {
    if (done) *done = 0;
    return STG_E_ACCESSDENIED;
}

// On failure neither the position nor `position` changes. `from` is never negative, so adding a
// negative offset cannot overflow and only the positive side needs the INT64_MAX test. With 100
// bytes, -10 from the end gives 90.
HRESULT STDMETHODCALLTYPE FileCopy::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    int64_t from;
    switch (origin) {
    case STREAM_SEEK_SET: from = 0; break;
    case STREAM_SEEK_CUR: from = int64_t(position_); break;
    case STREAM_SEEK_END: from = int64_t(pages_->size); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    const int64_t offset = move.QuadPart;
    // Past the end is allowed (reads there find nothing); before the start is not.
    if ((offset < 0 && from + offset < 0) || (offset > 0 && from > INT64_MAX - offset)) return STG_E_INVALIDFUNCTION;
    position_ = uint64_t(from + offset);
    if (position) position->QuadPart = position_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileCopy::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }

HRESULT STDMETHODCALLTYPE FileCopy::CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read,
                                           ULARGE_INTEGER* written) {
    if (!target) return STG_E_INVALIDPOINTER;
    const uint64_t size = pages_->size;
    uint64_t n = position_ < size ? size - position_ : 0;
    // A caller may ask for far more than there is, so the request is cut to what lies after the
    // position.
    if (bytes.QuadPart < n) n = bytes.QuadPart;
    uint64_t out = 0;
    HRESULT result = S_OK;
    while (out < n) {
        const ULONG ask = n - out < kReadChunk ? ULONG(n - out) : kReadChunk;
        ULONG wrote = 0;
        result = target->Write(data() + position_ + out, ask, &wrote);
        out += wrote;
        // A target that takes nothing yet reports success would otherwise keep this loop going
        // forever. A partial write just continues from `out`.
        if (FAILED(result) || wrote == 0) break;
    }
    position_ += n;
    if (read) read->QuadPart = n;
    if (written) written->QuadPart = out;
    return FAILED(result) ? result : S_OK;
}

// Nothing is ever written, so there is nothing to commit and success is the true answer.
HRESULT STDMETHODCALLTYPE FileCopy::Commit(DWORD) { return S_OK; }

HRESULT STDMETHODCALLTYPE FileCopy::Revert() { return S_OK; }

HRESULT STDMETHODCALLTYPE FileCopy::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE FileCopy::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE FileCopy::Stat(STATSTG* facts, DWORD) {
    if (!facts) return STG_E_INVALIDPOINTER;
    // Leaves the name null whatever the flags ask, so the caller has no string to free.
    std::memset(facts, 0, sizeof *facts);
    facts->type = STGTY_STREAM;
    facts->cbSize.QuadPart = pages_->size;
    facts->grfMode = STGM_READ | STGM_SHARE_DENY_WRITE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileCopy::Clone(IStream** copy) {
    if (!copy) return STG_E_INVALIDPOINTER;
    FileCopy* clone = new (std::nothrow) FileCopy(pages_);
    if (!clone) {
        *copy = nullptr;
        return E_OUTOFMEMORY;
    }
    // Counted only once the clone exists, so a failed allocation has nothing to undo. This
    // stream's own reference keeps the block alive until then. The clone starts at the same
    // position and moves on its own afterwards.
    InterlockedIncrement(&pages_->references);
    clone->position_ = position_;
    *copy = clone;
    return S_OK;
}
