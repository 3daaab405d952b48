// Arbitrary patterns (up to the dialog's 80 bytes, terminated or not) and paths through find matching,
// Find Next, the filter and Go To's bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exhibit/find_request.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {


ExhibitEntry entryWithPath(const std::string& path) {
    ExhibitEntry e;
    copyText(e.path, path.c_str());
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FindRequest request;
    const std::string pattern = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, sizeof request.pattern));
    std::memcpy(request.pattern, pattern.data(), pattern.size());  // all 80 bytes may be used: no terminator
    request.filenameOnly = in.ConsumeIntegral<uint8_t>();
    request.matchCase = in.ConsumeIntegral<uint8_t>();
    const uint32_t current = in.ConsumeIntegral<uint32_t>() % 12;
    const bool skipCurrent = in.ConsumeBool();

    // The exhibit takes the paths within the limit; the others are refused whole.
    std::vector<ExhibitEntry> entries;
    ExhibitState state;
    while (in.remaining_bytes() > 0 && entries.size() < 10) {
        const ExhibitEntry e = entryWithPath(in.ConsumeRandomLengthString(300));
        if (state.append(e)) entries.push_back(e);
    }
    REQUIRE(state.count() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char path[kPathSize];
        state.pathAt(i, path);
        REQUIRE(std::strcmp(path, entries[i].path) == 0);
    }

    const std::size_t patternLength = strnlen(request.pattern, sizeof request.pattern);
    std::size_t matching = 0;
    for (const ExhibitEntry& e : entries) {
        const bool match = matchesFind(request, e.path);
        matching += match;
        if (patternLength == 0) REQUIRE(match);
        // Folding case only widens the match; the name alone is part of the path.
        FindRequest folded = request;
        folded.matchCase = 0;
        if (match) REQUIRE(matchesFind(folded, e.path));
        FindRequest whole = request;
        whole.filenameOnly = 0;
        if (match) REQUIRE(matchesFind(whole, e.path));
        // A piece of the path itself is always found in it, case kept.
        const std::size_t n = std::strlen(e.path);
        if (n > 0) {
            FindRequest piece;
            const std::size_t from = n / 3, take = (n - from) < 79 ? (n - from) : 79;
            std::memcpy(piece.pattern, e.path + from, take);
            piece.matchCase = 1;
            REQUIRE(matchesFind(piece, e.path));
        }
    }
    REQUIRE(!matchesFind(request, nullptr) || patternLength == 0);

    const int32_t next = findNextIndex(state, request, current, skipCurrent);
    REQUIRE(next >= -1 && next < static_cast<int32_t>(entries.size()));
    REQUIRE((next >= 0) == (matching > 0));
    if (next >= 0) REQUIRE(matchesFind(request, entries[static_cast<std::size_t>(next)].path));

    const std::vector<uint32_t> kept = filteredOrder(state, request, current);
    REQUIRE(kept.size() == matching);
    for (uint32_t n : kept) {
        REQUIRE(n < entries.size());
        REQUIRE(matchesFind(request, entries[n].path));
    }

    uint32_t index = 12345;
    const uint32_t number = in.ConsumeIntegral<uint32_t>();
    if (goToIndexFor(number, entries.size(), index)) REQUIRE(index < entries.size() && index + 1 == number);
    else REQUIRE(index == 12345);
    return 0;
}
