// Arbitrary entries (paths and times) through every sort order and key, the merge of a newly scanned
// tail and the shuffle: the result is a permutation of the entries, in order where an order is asked for.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "exhibit/sort.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {


// The entries as sortable keys, to compare the multiset before and after.
std::vector<std::string> keysOf(const std::vector<ExhibitEntry>& entries) {
    std::vector<std::string> keys;
    for (const ExhibitEntry& e : entries) keys.emplace_back(reinterpret_cast<const char*>(&e), sizeof e);
    std::sort(keys.begin(), keys.end());
    return keys;
}

FileTime consumeTime(FuzzedDataProvider& in) {
    // Few distinct times, so that equal keys occur.
    return in.ConsumeBool() ? FileTime::fromValue(in.ConsumeIntegralInRange<uint64_t>(0, 3))
                            : FileTime::fromValue(in.ConsumeIntegral<uint64_t>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t sort = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 2) : in.ConsumeIntegral<int32_t>();
    const int32_t sortby = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 3) : in.ConsumeIntegral<int32_t>();
    seedRandom(in.ConsumeIntegral<uint32_t>());
    std::vector<ExhibitEntry> entries;
    while (in.remaining_bytes() > 0 && entries.size() < 64) {
        ExhibitEntry e;
        const std::string path = in.ConsumeRandomLengthString(280);
        copyText(e.path, path.c_str());
        e.created = consumeTime(in);
        e.modified = consumeTime(in);
        e.accessed = consumeTime(in);
        entries.push_back(e);
    }
    const std::vector<std::string> before = keysOf(entries);
    const bool ordered = (sort == 0 || sort == 1) && comparatorFor(sortby) != nullptr;

    std::vector<ExhibitEntry> whole = entries;
    orderEntries(whole, sort, sortby);
    REQUIRE(keysOf(whole) == before);
    if (ordered) REQUIRE(entriesInOrder(whole, whole.size(), sort, sortby));

    // The first part already ordered, then a tail appended by the scan.
    const std::size_t split = entries.empty() ? 0 : static_cast<std::size_t>(sortby & 0xFF) % (entries.size() + 1);
    std::vector<ExhibitEntry> merged(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(split));
    orderEntries(merged, sort, sortby);
    merged.insert(merged.end(), entries.begin() + static_cast<std::ptrdiff_t>(split), entries.end());
    orderAppendedEntries(merged, split, sort, sortby);
    REQUIRE(keysOf(merged) == before);
    if (ordered) REQUIRE(entriesInOrder(merged, merged.size(), sort, sortby));

    std::vector<ExhibitEntry> shuffled = entries;
    shuffleEntries(shuffled);
    REQUIRE(keysOf(shuffled) == before);
    return 0;
}
