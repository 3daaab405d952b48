// The exhibit's compact store and the state behind its lock. No <windows.h> here.
#include "exhibit/exhibit_state.h"

#include <algorithm>
#include <cstring>

#include "core/setting_list.h"
#include "core/text.h"

// ---- the text pool ----

uint32_t TextPool::add(const char* text, std::size_t length) {
    // The terminator counts too, so the longest text a block can take is 1,048,575 bytes.
    if (length + 1 > kBlockSize) return kNone;
    // Held in 64 bits because filling the last block brings the end to 2^32, which 32 bits would
    // wrap to 0. With the end at 1,048,570, a 10-byte text needs 11 bytes and only 6 are left, so
    // it starts at 1,048,576, the first byte of block 1.
    uint64_t at = end_;
    // A text never straddles two blocks.
    if ((at & kMask) + length + 1 > kBlockSize) at = (at | kMask) + 1;
    const std::size_t block = static_cast<std::size_t>(at >> kShift);
    if (block >= kMaxBlocks) return kNone;
    // The table gets its full number of slots at once and is never regrown, so pointers handed out
    // by at() survive later adds.
    if (!blocks_) blocks_.reset(new std::unique_ptr<char[]>[kMaxBlocks]);
    if (!blocks_[block]) blocks_[block].reset(new char[kBlockSize]);
    char* place = &blocks_[block][at & kMask];
    std::memcpy(place, text, length);
    place[length] = '\0';
    // Moved only after the copy, so a refused text leaves the pool as it was.
    end_ = at + length + 1;
    return static_cast<uint32_t>(at);
}

void TextPool::clear() {
    blocks_.reset();
    end_ = 0;
}

std::size_t TextPool::bytes() const {
    if (!blocks_) return 0;
    // Rounded up to whole blocks: an end of 1,048,577 counts as two.
    return kMaxBlocks * sizeof(void*) + static_cast<std::size_t>((end_ + kBlockSize - 1) >> kShift) * kBlockSize;
}

// ---- the files ----

uint32_t ExhibitFiles::addFolder(const char* folder, std::size_t length) {
    // Checked before the pool is touched, so a full table leaves no orphan text there and grow()
    // below cannot return null.
    if (folders_.size() >= folders_.capacity()) return kNoFile;
    uint32_t path = pool_.add(folder, length);
    if (path == TextPool::kNone) return kNoFile;
    ExhibitFolder* place = folders_.grow();
    *place = ExhibitFolder{path, static_cast<uint32_t>(length)};
    return static_cast<uint32_t>(folders_.size() - 1);
}

uint32_t ExhibitFiles::addFile(uint32_t folder, const char* name, std::size_t length, uint64_t created,
                               uint64_t modified, uint64_t accessed) {
    // The folder test also catches a kNoFile passed on from a failed addFolder.
    if (folder >= folders_.size() || files_.size() >= files_.capacity()) return kNoFile;
    uint32_t text = pool_.add(name, length);
    if (text == TextPool::kNone) return kNoFile;
    ExhibitFile* place = files_.grow();
    *place = ExhibitFile{folder, text, created, modified, accessed};
    nameBytes_ += length + 1;
    return static_cast<uint32_t>(files_.size() - 1);
}

uint32_t ExhibitFiles::addPath(const char* path, uint64_t created, uint64_t modified, uint64_t accessed) {
    if (!path || !isPathInLimit(path)) return kNoFile;
    const char* slash = std::strrchr(path, '\\');
    // The backslash belongs to the folder: "C:\pics\a.jpg" splits into 8 bytes of folder and
    // "a.jpg". A bare name gets an empty folder of length 0.
    const std::size_t folderLength = slash ? static_cast<std::size_t>(slash - path) + 1 : 0;
    // Lengths are compared first, so memcmp stays inside both texts. Only the last folder is
    // remembered: paths that alternate between two folders store them again each time, which
    // comparePaths copes with by comparing text when the numbers differ.
    bool same = lastFolder_ < folders_.size() && folders_[lastFolder_].length == folderLength &&
                std::memcmp(pool_.at(folders_[lastFolder_].path), path, folderLength) == 0;
    if (!same) {
        uint32_t folder = addFolder(path, folderLength);
        if (folder == kNoFile) return kNoFile;
        lastFolder_ = folder;
    }
    return addFile(lastFolder_, path + folderLength, std::strlen(path + folderLength), created, modified, accessed);
}

uint64_t ExhibitFiles::timeKey(uint32_t n, int32_t sortby) const {
    switch (sortby) {
    case SortByCreated: return files_[n].created;
    case SortByModified: return files_[n].modified;
    // Two calls for the same file may differ here, since touch can come between them; a sort has
    // to work on keys read beforehand.
    default: return accessedOf(n);
    }
}

void ExhibitFiles::pathOf(uint32_t n, char (&out)[kPathSize]) const {
    const ExhibitFolder& folder = folders_[files_[n].folder];
    const char* name = pool_.at(files_[n].name);
    const std::size_t nameLength = std::strlen(name);
    // Both parts were in the limit together when the file was added; the check only guards the buffer.
    if (folder.length + nameLength >= kPathSize) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, pool_.at(folder.path), folder.length);
    // The folder already ends in its backslash, so nothing goes between the parts; the extra byte
    // is the terminator.
    std::memcpy(out + folder.length, name, nameLength + 1);
}

int ExhibitFiles::comparePaths(uint32_t a, uint32_t b) const {
    const ExhibitFile& fa = files_[a];
    const ExhibitFile& fb = files_[b];
    const unsigned char* p;
    const unsigned char* q;
    // One folder number means one prefix, so the names alone decide.
    if (fa.folder == fb.folder) {
        p = reinterpret_cast<const unsigned char*>(pool_.at(fa.name));
        q = reinterpret_cast<const unsigned char*>(pool_.at(fb.name));
    } else {
        // Folder and name as one text each: the folders first, then what is left of the longer one.
        const ExhibitFolder& da = folders_[fa.folder];
        const ExhibitFolder& db = folders_[fb.folder];
        const unsigned char* x = reinterpret_cast<const unsigned char*>(pool_.at(da.path));
        const unsigned char* y = reinterpret_cast<const unsigned char*>(pool_.at(db.path));
        // With folders "C:\a\" and "C:\a\b\" the first 5 bytes are shared. The first path then
        // goes on with its name, the second with "b\" and after that its name, so "c.jpg" in the
        // first sorts after the whole of the second.
        const uint32_t shared = std::min(da.length, db.length);
        for (uint32_t i = 0; i < shared; ++i)
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
        p = da.length == shared ? reinterpret_cast<const unsigned char*>(pool_.at(fa.name)) : x + shared;
        q = db.length == shared ? reinterpret_cast<const unsigned char*>(pool_.at(fb.name)) : y + shared;
        // The rest of a longer folder runs on into its own name.
        const unsigned char* pNext = da.length == shared ? nullptr : reinterpret_cast<const unsigned char*>(pool_.at(fa.name));
        const unsigned char* qNext = db.length == shared ? nullptr : reinterpret_cast<const unsigned char*>(pool_.at(fb.name));
        for (;;) {
            // The end of a folder's text is not the end of its path: step over to the name, once.
            // A zero met after that is the real end.
            if (*p == 0 && pNext) {
                p = pNext;
                pNext = nullptr;
            }
            if (*q == 0 && qNext) {
                q = qNext;
                qNext = nullptr;
            }
            if (*p != *q) return *p < *q ? -1 : 1;
            if (*p == 0) return 0;
            ++p;
            ++q;
        }
    }
    for (;; ++p, ++q) {
        if (*p != *q) return *p < *q ? -1 : 1;
        if (*p == 0) return 0;
    }
}

bool ExhibitFiles::pathEquals(uint32_t n, const char* path) const {
    const ExhibitFolder& folder = folders_[files_[n].folder];
    // strncmp stops at the end of a shorter path, so a match proves that path + folder.length
    // still lies inside it. Case counts.
    if (!path || std::strncmp(pool_.at(folder.path), path, folder.length) != 0) return false;
    return std::strcmp(pool_.at(files_[n].name), path + folder.length) == 0;
}

void ExhibitFiles::clear() {
    files_.clear();
    folders_.clear();
    pool_.clear();
    nameBytes_ = 0;
    lastFolder_ = kNoFile;
}

// ---- the state behind the lock ----

ExhibitState::ExhibitState() : order(std::make_shared<std::vector<uint32_t>>()) {}

std::vector<uint32_t>& ExhibitState::orderToChange() {
    // A worker still reading keeps the old vector alive through its own reference. The returned
    // reference is good only until the order is next replaced.
    if (order.use_count() > 1) order = std::make_shared<std::vector<uint32_t>>(*order);
    return *order;
}

bool ExhibitState::append(const ExhibitEntry& entry) {
    uint32_t n = files.addPath(entry.path, entry.created.value(), entry.modified.value(), entry.accessed.value());
    if (n == kNoFile) return false;
    orderToChange().push_back(n);
    // After a clear, this ties the kept currentPath to its file once that is added again. The
    // position does not follow; reselect moves it.
    if (currentFile == kNoFile && currentPath[0] && files.pathEquals(n, currentPath)) currentFile = n;
    ++generation;
    return true;
}

void ExhibitState::clear() {
    if (order.use_count() > 1)
        order = std::make_shared<std::vector<uint32_t>>();
    else
        std::vector<uint32_t>().swap(*order);
    files.clear();
    current = 0;
    currentFile = kNoFile;
    ++generation;
}

void ExhibitState::choose(uint32_t p) {
    // On an empty order every position is refused, and the old choice stands.
    if (p >= count()) return;
    current = p;
    currentFile = fileAt(p);
    files.pathOf(currentFile, currentPath);
}

void ExhibitState::setCurrentPath(const char* path) {
    // Never cut: a cut path would name another file.
    if (!copyPathWhole(currentPath, path ? path : "")) currentPath[0] = '\0';
    // Reset before the search, so a path that no file of the order has leaves kNoFile, and append
    // can still match it later. The position is not moved here.
    currentFile = kNoFile;
    if (!currentPath[0]) return;
    for (uint32_t n : *order)
        if (files.pathEquals(n, currentPath)) {
            currentFile = n;
            return;
        }
}

void ExhibitState::reselect() {
    if (currentFile == kNoFile) return;
    const std::vector<uint32_t>& o = *order;
    // Searched by file number, not by path text: with order {4, 2, 7} and file 7 current, the
    // position becomes 2.
    for (std::size_t p = 0; p < o.size(); ++p)
        if (o[p] == currentFile) {
            current = static_cast<uint32_t>(p);
            return;
        }
    currentFile = kNoFile;  // it has gone from the order
}
