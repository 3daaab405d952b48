// The exhibit as it is kept: each folder's path once, each file as its folder, its name in a pool
// and its three times, and the order as an array of file numbers. Window-free; the lock around it
// is in exhibit/exhibit.h.
//
// What is stored never moves and never changes (but a file's access time, which is read and
// written atomically): a file number the scan worker saw under the lock may be read after it,
// while others append. A full path is put together only where one is used (pathOf).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/types.h"
#include "exhibit/entry.h"

constexpr uint32_t kNoFile = 0xFFFFFFFFu;

// Append-only storage in blocks whose table has a fixed number of slots: an item keeps its place
// for the life of the list (until clear), so a reader needs no lock for an item it was shown.
template <typename T, std::size_t kBlockItems, std::size_t kBlocks>
class BlockList {
public:
    BlockList() = default;
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    std::size_t size() const { return size_; }
    static constexpr std::size_t capacity() { return kBlockItems * kBlocks; }
    const T& operator[](std::size_t i) const { return blocks_[i / kBlockItems][i % kBlockItems]; }
    T& operator[](std::size_t i) { return blocks_[i / kBlockItems][i % kBlockItems]; }
    // The next item's place (uninitialised), or null when the list is full.
    T* grow() {
        if (size_ >= capacity()) return nullptr;
        if (!blocks_) blocks_.reset(new std::unique_ptr<T[]>[kBlocks]);
        std::unique_ptr<T[]>& block = blocks_[size_ / kBlockItems];
        if (!block) block.reset(new T[kBlockItems]);
        return &block[size_++ % kBlockItems];
    }
    void clear() {
        blocks_.reset();
        size_ = 0;
    }
    // Bytes taken from the heap, blocks and table.
    std::size_t bytes() const {
        if (!blocks_) return 0;
        return kBlocks * sizeof(void*) + ((size_ + kBlockItems - 1) / kBlockItems) * kBlockItems * sizeof(T);
    }

private:
    std::unique_ptr<std::unique_ptr<T[]>[]> blocks_;
    std::size_t size_ = 0;
};

// Terminated texts in 1 MiB blocks, each text whole inside one block, known by a 32-bit offset.
class TextPool {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    // The offset of a copy of text[0, length) and its terminator; kNone when the pool is full.
    uint32_t add(const char* text, std::size_t length);
    const char* at(uint32_t offset) const { return &blocks_[offset >> kShift][offset & kMask]; }
    void clear();
    // Bytes taken from the heap, blocks and table.
    std::size_t bytes() const;

private:
    static constexpr uint32_t kShift = 20;
    static constexpr std::size_t kBlockSize = std::size_t(1) << kShift;
    static constexpr uint32_t kMask = (1u << kShift) - 1;
    static constexpr std::size_t kMaxBlocks = std::size_t(1) << (32 - kShift);
    std::unique_ptr<std::unique_ptr<char[]>[]> blocks_;
    uint64_t end_ = 0;  // where the next text goes
};

struct ExhibitFolder {
    uint32_t path;    // in the pool, ending in a backslash (or empty: a bare name)
    uint32_t length;  // bytes
};

struct ExhibitFile {
    uint32_t folder;
    uint32_t name;  // in the pool
    uint64_t created;
    uint64_t modified;
    uint64_t accessed;  // only through accessedOf / touch: shown files change it while others sort
};

// The files of the exhibit, in the order they came. A file's number is its place here.
class ExhibitFiles {
public:
    std::size_t count() const { return files_.size(); }
    // A folder as the scan walks it: `folder` ends in a backslash. kNoFile when the store is full.
    uint32_t addFolder(const char* folder, std::size_t length);
    // A file of that folder; kNoFile when the store is full. The caller has checked that the
    // folder's path and this name make a path within the limit.
    uint32_t addFile(uint32_t folder, const char* name, std::size_t length, uint64_t created, uint64_t modified,
                     uint64_t accessed);
    // A whole path, split at its last backslash; kNoFile when it is beyond the path limit (it is
    // never cut) or the store is full. A path in the folder of the file added last shares it.
    uint32_t addPath(const char* path, uint64_t created, uint64_t modified, uint64_t accessed);

    const ExhibitFile& file(uint32_t n) const { return files_[n]; }
    const char* folderText(uint32_t n) const { return pool_.at(folders_[files_[n].folder].path); }
    uint32_t folderLength(uint32_t n) const { return folders_[files_[n].folder].length; }
    const char* name(uint32_t n) const { return pool_.at(files_[n].name); }
    uint64_t accessedOf(uint32_t n) const { return __atomic_load_n(&files_[n].accessed, __ATOMIC_RELAXED); }
    void touch(uint32_t n, uint64_t accessed) { __atomic_store_n(&files_[n].accessed, accessed, __ATOMIC_RELAXED); }
    // The sort key of a time order (SortByCreated..SortByAccessed).
    uint64_t timeKey(uint32_t n, int32_t sortby) const;

    // The full path into a full-size buffer (always fits: it was in the limit when added).
    void pathOf(uint32_t n, char (&out)[kPathSize]) const;
    // Unsigned bytes of the full paths, a path that is a prefix of the other first: <0, 0, >0.
    int comparePaths(uint32_t a, uint32_t b) const;
    bool pathEquals(uint32_t n, const char* path) const;

    void clear();
    // Heap bytes of the store beyond the names' own (records, folder table, block slack).
    std::size_t bytes() const { return files_.bytes() + folders_.bytes() + pool_.bytes(); }
    // The names' own bytes in the pool, terminators included.
    std::size_t nameBytes() const { return nameBytes_; }

private:
    BlockList<ExhibitFile, 16384, 32768> files_;
    BlockList<ExhibitFolder, 4096, 4096> folders_;
    TextPool pool_;
    std::size_t nameBytes_ = 0;
    uint32_t lastFolder_ = kNoFile;  // addPath's folder, for the next path of the same folder
};

// Everything the exhibit's lock guards.
struct ExhibitState {
    ExhibitState();

    ExhibitFiles files;
    // The exhibit's order: file numbers, position by position. The scan worker reads the order
    // it was shown without the lock; while it holds that reference the order is replaced, never
    // changed in place (orderToChange). It takes and drops the reference under the lock.
    std::shared_ptr<std::vector<uint32_t>> order;
    uint32_t current = 0;  // a position in the order
    // The file currentPath names, or kNoFile when no file of the order has that path (then only a
    // file added later can be it).
    uint32_t currentFile = kNoFile;
    char currentPath[kPathSize] = {};
    // Counts every change of the files or the order but their access times, so a picture decoded
    // ahead for one of them is known to be stale and a merge made meanwhile is made again.
    uint32_t generation = 0;
    // The order the exhibit is kept in (SortOrder, SortKey): the scan worker merges by them.
    int32_t sort = 0;
    int32_t sortby = 0;

    std::size_t count() const { return order->size(); }
    bool empty() const { return order->empty(); }
    uint32_t fileAt(std::size_t position) const { return (*order)[position]; }
    void pathAt(std::size_t position, char (&out)[kPathSize]) const { files.pathOf(fileAt(position), out); }
    // The order to change in place: a copy first while the worker reads it.
    std::vector<uint32_t>& orderToChange();

    // Adds a whole path at the end of the order; false (and nothing added) when it is beyond the
    // path limit or the store is full.
    bool append(const ExhibitEntry& entry);
    // No files, no order; current 0. currentPath stays: a rescan finds that file again. Only
    // while no scan worker runs.
    void clear();
    // Makes position `p` current and records its path, in one step. Nothing outside the order.
    void choose(uint32_t p);
    // currentPath set from outside the order; the file it names is looked up.
    void setCurrentPath(const char* path);
    // After the order was replaced: the file currentPath names becomes current again, when it is
    // in the order; else current stays.
    void reselect();
};
