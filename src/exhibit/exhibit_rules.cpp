// The exhibit's window-free rules: formats, comparators, ordering
// and shuffle, find and filter matching, the go-to bound. No <windows.h> here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "exhibit/exhibit_state.h"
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

// ---- the order of the files ----

bool knownSortKey(int32_t sortby) { return sortby >= SortByName && sortby <= SortByAccessed; }

bool fileBefore(const ExhibitFiles& files, int32_t sortby, uint32_t a, uint32_t b) {
    if (sortby == SortByName) {
        int c = files.comparePaths(a, b);
        if (c != 0) return c < 0;
    } else {
        uint64_t x = files.timeKey(a, sortby), y = files.timeKey(b, sortby);
        if (x != y) return x < y;
    }
    // Equal keys stand in the order the files came: the order is the same however it was reached.
    return a < b;
}

namespace {

// The order in force as one strict less-than on file numbers.
struct Before {
    const ExhibitFiles* files;
    int32_t sortby;
    bool reverse;
    bool operator()(uint32_t a, uint32_t b) const {
        return reverse ? fileBefore(*files, sortby, b, a) : fileBefore(*files, sortby, a, b);
    }
};

bool isSorted(int32_t sort) { return sort == SortForward || sort == SortReverse; }

// Sorts file numbers by the key. A time is read once per file, before the sort: shown files get a
// new access time meanwhile, and a sort whose keys change under it could run off its range.
void sortByKey(const ExhibitFiles& files, std::vector<uint32_t>& order, int32_t sortby, bool reverse) {
    if (sortby == SortByName) {
        std::sort(order.begin(), order.end(), Before{&files, sortby, reverse});
        return;
    }
    std::vector<std::pair<uint64_t, uint32_t>> keyed(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) keyed[i] = {files.timeKey(order[i], sortby), order[i]};
    if (reverse)
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b < a; });
    else
        std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].second;
}

}  // namespace

void shuffleOrder(std::vector<uint32_t>& order) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        std::size_t j = randomBelow(static_cast<uint32_t>(i + 1));
        if (j != i) std::swap(order[i], order[j]);
    }
}

void orderFiles(const ExhibitFiles& files, std::vector<uint32_t>& order, int32_t sort, int32_t sortby) {
    if (!isSorted(sort)) {
        shuffleOrder(order);
        return;
    }
    if (knownSortKey(sortby))
        sortByKey(files, order, sortby, sort == SortReverse);
    else if (sort == SortReverse)
        std::reverse(order.begin(), order.end());
}

bool orderInOrder(const ExhibitFiles& files, const std::vector<uint32_t>& order, std::size_t count, int32_t sort,
                  int32_t sortby) {
    if (!knownSortKey(sortby) || !isSorted(sort) || count > order.size()) return false;
    const Before before{&files, sortby, sort == SortReverse};
    for (std::size_t i = 1; i < count; ++i)
        if (before(order[i], order[i - 1])) return false;
    return true;
}

bool mergeRun(const ExhibitFiles& files, const std::vector<uint32_t>& base, std::vector<uint32_t>& run, int32_t sort,
              int32_t sortby, std::vector<uint32_t>& out, std::vector<uint32_t>& before) {
    const std::size_t n = base.size(), m = run.size();
    out.resize(n + m);
    before.resize(m);
    if (isSorted(sort) && !knownSortKey(sortby)) {
        // No key: the new files go at the end, and Reverse turns the whole order over again.
        std::copy(base.begin(), base.end(), out.begin());
        std::copy(run.begin(), run.end(), out.begin() + static_cast<std::ptrdiff_t>(n));
        if (sort == SortReverse) {
            std::reverse(out.begin(), out.end());
            return false;
        }
        std::fill(before.begin(), before.end(), static_cast<uint32_t>(n));
        return true;
    }
    if (isSorted(sort)) {
        const Before less{&files, sortby, sort == SortReverse};
        sortByKey(files, run, sortby, sort == SortReverse);
        // Each new file's place among the old ones, searched onward from the last one's: a
        // gallop, then a binary search inside the step it overshot.
        std::size_t from = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const uint32_t file = run[k];
            std::size_t low = from, step = 1, high = from;
            while (high < n && !less(file, base[high])) {
                low = high + 1;
                high = from + step;
                step *= 2;
            }
            if (high > n) high = n;
            from = static_cast<std::size_t>(
                std::upper_bound(base.begin() + static_cast<std::ptrdiff_t>(low), base.begin() + static_cast<std::ptrdiff_t>(high),
                                 file, less) -
                base.begin());
            before[k] = static_cast<uint32_t>(from);
        }
    } else {
        // Random: the new files shuffled among themselves and given places chosen uniformly among
        // all n + m (Floyd's choice of m of them), so a random order stays uniformly random.
        shuffleOrder(run);
        const std::size_t total = n + m;
        std::vector<uint64_t> taken((total + 63) / 64, 0);
        auto isTaken = [&](std::size_t i) { return (taken[i / 64] >> (i % 64)) & 1u; };
        auto take = [&](std::size_t i) { taken[i / 64] |= uint64_t(1) << (i % 64); };
        for (std::size_t j = total - m; j < total; ++j) {
            std::size_t t = randomBelow(static_cast<uint32_t>(j + 1));
            take(isTaken(t) ? j : t);
        }
        std::size_t k = 0;
        for (std::size_t word = 0; word < taken.size() && k < m; ++word)
            for (uint64_t bits = taken[word]; bits; bits &= bits - 1) {
                const std::size_t place = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                before[k] = static_cast<uint32_t>(place - k);
                ++k;
            }
    }
    // The old files move in runs between the new ones' places.
    std::size_t read = 0, write = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t until = before[k];
        std::copy(base.begin() + static_cast<std::ptrdiff_t>(read), base.begin() + static_cast<std::ptrdiff_t>(until),
                  out.begin() + static_cast<std::ptrdiff_t>(write));
        write += until - read;
        read = until;
        out[write++] = run[k];
    }
    std::copy(base.begin() + static_cast<std::ptrdiff_t>(read), base.end(), out.begin() + static_cast<std::ptrdiff_t>(write));
    return true;
}

bool runGoesLast(const ExhibitFiles& files, const std::vector<uint32_t>& base, std::vector<uint32_t>& run, int32_t sort,
                 int32_t sortby) {
    if (!isSorted(sort) || !knownSortKey(sortby) || run.empty()) return false;
    sortByKey(files, run, sortby, sort == SortReverse);
    return base.empty() || Before{&files, sortby, sort == SortReverse}(base.back(), run.front());
}

uint32_t mergedPosition(const std::vector<uint32_t>& before, uint32_t position) {
    // The new files placed before it: those whose place among the old ones is at or before it.
    return position + static_cast<uint32_t>(std::upper_bound(before.begin(), before.end(), position) - before.begin());
}

int32_t findPathInOrder(const ExhibitState& state, const char* path) {
    if (!path || !path[0]) return -1;
    const std::vector<uint32_t>& order = *state.order;
    for (std::size_t p = 0; p < order.size(); ++p)
        if (state.files.pathEquals(order[p], path)) return static_cast<int32_t>(p);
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

int32_t findNextIndex(const ExhibitState& state, const FindRequest& request, uint32_t current, bool skipCurrent) {
    const std::size_t count = state.count();
    const std::size_t start = static_cast<std::size_t>(current) + (skipCurrent ? 1 : 0);
    char path[kPathSize];
    auto matches = [&](std::size_t p) {
        state.pathAt(p, path);
        return matchesFind(request, path);
    };
    for (std::size_t i = start; i < count; ++i)
        if (matches(i)) return static_cast<int32_t>(i);
    for (std::size_t i = 0; i < start && i < count; ++i)
        if (matches(i)) return static_cast<int32_t>(i);
    return -1;
}

std::vector<uint32_t> filteredOrder(const ExhibitState& state, const FindRequest& request, uint32_t current) {
    std::vector<uint32_t> kept;
    int32_t first = findNextIndex(state, request, current, false);
    if (first < 0) return kept;
    const std::size_t count = state.count();
    char path[kPathSize];
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t p = (static_cast<std::size_t>(first) + k) % count;
        state.pathAt(p, path);
        if (matchesFind(request, path)) kept.push_back(state.fileAt(p));
    }
    return kept;
}

bool goToIndexFor(uint32_t number, std::size_t count, uint32_t& index) {
    if (number < 1 || number > count) return false;
    index = number - 1;
    return true;
}
