#include "exhibit/opening_text.h"

void trimPathText(char*) {}
bool cutAtLastBackslash(char*) { return false; }
bool folderOfPath(const char*, char (&)[kPathSize]) { return false; }
std::size_t formatFilterText(const FilterFormats&, char (&buffer)[kPathSize]) {
    std::memset(buffer, 0, sizeof buffer);
    return 0;
}
