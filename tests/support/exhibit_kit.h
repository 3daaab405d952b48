// Small helpers for tests that look into the exhibit's state or fill it. Window-free.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exhibit/exhibit_state.h"

namespace test {

inline ExhibitEntry entryOf(const std::string& path, uint64_t created = 0, uint64_t modified = 0, uint64_t accessed = 0) {
    ExhibitEntry e;
    copyText(e.path, path.c_str());
    e.created = FileTime::fromValue(created);
    e.modified = FileTime::fromValue(modified);
    e.accessed = FileTime::fromValue(accessed);
    return e;
}

inline std::string pathAt(const ExhibitState& state, std::size_t position) {
    if (position >= state.count()) return "";
    char path[kPathSize];
    state.pathAt(position, path);
    return path;
}

inline std::vector<std::string> orderPaths(const ExhibitState& state) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < state.count(); ++p) out.push_back(pathAt(state, p));
    return out;
}

// Whether the whole order stands as the exhibit's own sort keys say.
inline bool inOwnOrder(const ExhibitState& state);

// The exhibit holds exactly `entries`, in that order.
inline void fillExhibit(ExhibitState& state, const std::vector<ExhibitEntry>& entries) {
    state.clear();
    for (const ExhibitEntry& e : entries) state.append(e);
}

inline void fillExhibit(ExhibitState& state, const std::vector<std::string>& paths) {
    state.clear();
    for (const std::string& p : paths) state.append(entryOf(p));
}

}  // namespace test

#include "exhibit/sort.h"

inline bool test::inOwnOrder(const ExhibitState& state) {
    return orderInOrder(state.files, *state.order, state.count(), state.sort, state.sortby);
}
