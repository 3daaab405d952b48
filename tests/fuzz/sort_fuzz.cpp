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

// The files of an order by their numbers, sorted: the multiset before and after.
std::vector<uint32_t> sortedCopy(std::vector<uint32_t> order) {
    std::sort(order.begin(), order.end());
    return order;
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
    ExhibitState state;
    while (in.remaining_bytes() > 0 && state.count() < 64) {
        ExhibitEntry e;
        // Short paths of few letters, backslashes among them: folders that share beginnings.
        const std::string path = in.ConsumeBool() ? in.ConsumeRandomLengthString(280) : in.ConsumeRandomLengthString(12);
        copyText(e.path, path.c_str());
        e.created = consumeTime(in);
        e.modified = consumeTime(in);
        e.accessed = consumeTime(in);
        const std::size_t before = state.count();
        const bool taken = state.append(e);
        REQUIRE(state.count() == before + (taken ? 1 : 0));
        if (taken) {
            char back[kPathSize];
            state.pathAt(before, back);
            REQUIRE(std::strcmp(back, e.path) == 0);
        }
    }
    const std::vector<uint32_t> entries = *state.order;
    const std::vector<uint32_t> all = sortedCopy(entries);
    const bool ordered = (sort == 0 || sort == 1) && knownSortKey(sortby);

    std::vector<uint32_t> whole = entries;
    orderFiles(state.files, whole, sort, sortby);
    REQUIRE(sortedCopy(whole) == all);
    if (ordered) REQUIRE(orderInOrder(state.files, whole, whole.size(), sort, sortby));
    if (ordered && sortby == 0)
        for (std::size_t i = 1; i < whole.size(); ++i) {
            // The two-part comparison agrees with the whole paths' bytes.
            char a[kPathSize], b[kPathSize];
            state.files.pathOf(whole[i - 1], a);
            state.files.pathOf(whole[i], b);
            const int c = std::strcmp(a, b);
            REQUIRE(sort == 0 ? c <= 0 : c >= 0);
        }

    // The first part already ordered, then a folder's run merged in.
    const std::size_t split = entries.empty() ? 0 : static_cast<std::size_t>(sortby & 0xFF) % (entries.size() + 1);
    std::vector<uint32_t> base(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(split));
    orderFiles(state.files, base, sort, sortby);
    std::vector<uint32_t> run(entries.begin() + static_cast<std::ptrdiff_t>(split), entries.end());
    std::vector<uint32_t> merged, before;
    const bool mapped = mergeRun(state.files, base, run, sort, sortby, merged, before);
    REQUIRE(sortedCopy(merged) == all);
    if (ordered) REQUIRE(merged == whole);
    if (mapped)
        for (uint32_t p = 0; p < base.size(); ++p) REQUIRE(merged[mergedPosition(before, p)] == base[p]);

    std::vector<uint32_t> shuffled = entries;
    shuffleOrder(shuffled);
    REQUIRE(sortedCopy(shuffled) == all);
    return 0;
}
