// The exhibit's window-free rules: formats, comparators, ordering
// and shuffle, find and filter matching, the go-to bound. No <windows.h> here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "exhibit/find_request.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace

// ---- formats ----

bool isExhibitFormat(const SettingFields& formats, const char* fileName) {
    if (!fileName) return false;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot) return false;
    struct Row {
        uint8_t on;
        const char* extensions[2];
    };
    const Row rows[] = {
        {formats.jpg, {".jpg", ".jpeg"}}, {formats.gif, {".gif", nullptr}}, {formats.bmp, {".bmp", nullptr}},
        {formats.png, {".png", nullptr}}, {formats.tif, {".tif", ".tiff"}}, {formats.emf, {".emf", nullptr}},
        {formats.ico, {".ico", nullptr}}, {formats.webp, {".webp", nullptr}}, {formats.avif, {".avif", nullptr}},
        {formats.heic, {".heic", ".heif"}}, {formats.jxl, {".jxl", nullptr}},
    };
    for (const Row& row : rows) {
        if (!row.on) continue;
        for (const char* extension : row.extensions)
            if (extension && equalIgnoringAsciiCase(dot, extension)) return true;
    }
    return false;
}

// ---- comparators ----

bool lessByPath(const ExhibitEntry& a, const ExhibitEntry& b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.path);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b.path);
    // The terminator is the lowest byte, so a path that is a prefix of the other comes first.
    for (std::size_t i = 0; i < kPathSize; ++i) {
        if (p[i] != q[i]) return p[i] < q[i];
        if (p[i] == 0) return false;
    }
    return false;
}

bool lessByCreated(const ExhibitEntry& a, const ExhibitEntry& b) { return a.created.value() < b.created.value(); }
bool lessByModified(const ExhibitEntry& a, const ExhibitEntry& b) { return a.modified.value() < b.modified.value(); }
bool lessByAccessed(const ExhibitEntry& a, const ExhibitEntry& b) { return a.accessed.value() < b.accessed.value(); }

EntryLess comparatorFor(int32_t sortby) {
    switch (sortby) {
    case SortByName: return lessByPath;
    case SortByCreated: return lessByCreated;
    case SortByModified: return lessByModified;
    case SortByAccessed: return lessByAccessed;
    default: return nullptr;
    }
}

// ---- ordering ----

void shuffleEntries(std::vector<ExhibitEntry>& entries) {
    // In place: the scan shuffles the whole exhibit again after each folder, and a fresh copy of
    // tens of thousands of entries each time costs far more than the swaps.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        std::size_t j = static_cast<std::size_t>(nextRandom()) % (i + 1);
        if (j != i) std::swap(entries[i], entries[j]);
    }
}

namespace {

// Sorts `entries` by `less` (reversed after, when asked) through a list of their positions: an
// entry holds a whole path buffer, so the sort moves 4-byte positions and each entry is copied
// once, into its place, instead of many times by the sort's swaps.
void sortThroughPositions(std::vector<ExhibitEntry>& entries, EntryLess less, bool reverse) {
    const std::size_t count = entries.size();
    if (count < 2) return;
    std::vector<uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
    if (less) {
        const ExhibitEntry* base = entries.data();
        std::sort(order.begin(), order.end(), [base, less](uint32_t a, uint32_t b) { return less(base[a], base[b]); });
    }
    if (reverse) std::reverse(order.begin(), order.end());
    std::vector<ExhibitEntry> sorted;
    sorted.reserve(count);
    for (uint32_t position : order) sorted.push_back(entries[position]);
    entries.swap(sorted);
}

}  // namespace

void orderEntries(std::vector<ExhibitEntry>& entries, int32_t sort, int32_t sortby) {
    if (sort != SortForward && sort != SortReverse) {
        shuffleEntries(entries);
        return;
    }
    if (entries.empty()) return;
    sortThroughPositions(entries, comparatorFor(sortby), sort == SortReverse);
}

void orderAppendedEntries(std::vector<ExhibitEntry>& entries, std::size_t sortedCount, int32_t sort,
                          int32_t sortby) {
    EntryLess less = comparatorFor(sortby);
    bool mergeable = (sort == SortForward || sort == SortReverse) && less && sortedCount > 0 &&
                     sortedCount <= entries.size();
    if (!mergeable) {
        orderEntries(entries, sort, sortby);
        return;
    }
    bool reverse = sort == SortReverse;
    auto before = [less, reverse](const ExhibitEntry& a, const ExhibitEntry& b) {
        return reverse ? less(b, a) : less(a, b);
    };
    if (sortedCount == entries.size()) return;
    // Sort the new part alone, then merge it in from the back: only the entries that belong
    // after the smallest new one move, instead of the whole exhibit being sorted again.
    std::vector<ExhibitEntry> added(entries.begin() + static_cast<std::ptrdiff_t>(sortedCount), entries.end());
    sortThroughPositions(added, less, reverse);
    // Old entries move as whole runs (one block copy each): with BFS discovery a new folder
    // usually lands in one place, so most merges are a single block move or none at all.
    using Iterator = std::vector<ExhibitEntry>::iterator;
    Iterator oldBegin = entries.begin();
    std::size_t i = sortedCount;   // entries[0, i) of the old part still to place
    std::size_t j = added.size();  // added[0, j) still to place
    std::size_t w = entries.size();
    while (j > 0) {
        const ExhibitEntry& next = added[j - 1];
        // The old entries that belong after `next`: those it is before, ending at i.
        std::size_t runStart = static_cast<std::size_t>(
            std::upper_bound(oldBegin, oldBegin + static_cast<std::ptrdiff_t>(i), next, before) - oldBegin);
        if (runStart < i) {
            std::move_backward(oldBegin + static_cast<std::ptrdiff_t>(runStart), oldBegin + static_cast<std::ptrdiff_t>(i),
                               oldBegin + static_cast<std::ptrdiff_t>(w));
            w -= i - runStart;
            i = runStart;
        }
        entries[--w] = added[--j];
    }
}

bool entriesInOrder(const std::vector<ExhibitEntry>& entries, std::size_t count, int32_t sort, int32_t sortby) {
    EntryLess less = comparatorFor(sortby);
    if (!less || (sort != SortForward && sort != SortReverse) || count > entries.size()) return false;
    for (std::size_t i = 1; i < count; ++i) {
        const ExhibitEntry& earlier = entries[i - 1];
        const ExhibitEntry& later = entries[i];
        if (sort == SortForward ? less(later, earlier) : less(earlier, later)) return false;
    }
    return true;
}

int32_t findEntryByPath(const std::vector<ExhibitEntry>& entries, const char* path) {
    if (!path) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp(entries[i].path, path) == 0) return static_cast<int32_t>(i);
    return -1;
}

// ---- find, filter and go-to ----

bool matchesFind(const FindRequest& request, const char* path) {
    if (!path) path = "";
    std::string subject = path;
    if (request.filenameOnly) {
        std::size_t slash = subject.rfind('\\');
        if (slash != std::string::npos) subject.erase(0, slash + 1);
        std::size_t dot = subject.rfind('.');
        if (dot != std::string::npos) subject.erase(dot);
    }
    std::string pattern(request.pattern, strnlen(request.pattern, sizeof request.pattern));
    if (!request.matchCase) return containsFoldingCase(subject.c_str(), pattern.c_str(), request.encoding);
    return std::strstr(subject.c_str(), pattern.c_str()) != nullptr;
}

int32_t findNextIndex(const std::vector<ExhibitEntry>& entries, const FindRequest& request, uint32_t current,
                      bool skipCurrent) {
    std::size_t count = entries.size();
    std::size_t start = static_cast<std::size_t>(current) + (skipCurrent ? 1 : 0);
    for (std::size_t i = start; i < count; ++i)
        if (matchesFind(request, entries[i].path)) return static_cast<int32_t>(i);
    for (std::size_t i = 0; i < start && i < count; ++i)
        if (matchesFind(request, entries[i].path)) return static_cast<int32_t>(i);
    return -1;
}

std::vector<ExhibitEntry> filteredEntries(const std::vector<ExhibitEntry>& entries, const FindRequest& request,
                                          uint32_t current) {
    std::vector<ExhibitEntry> kept;
    int32_t first = findNextIndex(entries, request, current, false);
    if (first < 0) return kept;
    std::size_t count = entries.size();
    for (std::size_t k = 0; k < count; ++k) {
        const ExhibitEntry& entry = entries[(static_cast<std::size_t>(first) + k) % count];
        if (matchesFind(request, entry.path)) kept.push_back(entry);
    }
    return kept;
}

bool goToIndexFor(uint32_t number, std::size_t count, uint32_t& index) {
    if (number < 1 || number > count) return false;
    index = number - 1;
    return true;
}
