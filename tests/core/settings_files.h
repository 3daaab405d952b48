// Temporary settings files for the window-free settings tests (native and Windows builds alike).
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace settings_files {

// A fresh path in the temp folder, "<TEMP>/vimora_<tag>_<n>.ini".
inline std::string tempFile(const char* tag) {
    const char* base = std::getenv("TEMP");
    if (!base) base = std::getenv("TMPDIR");
    if (!base) base = ".";
    static int counter = 0;
    std::ostringstream name;
    name << base << "/vimora_" << tag << "_" << ++counter << ".ini";
    return name.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace settings_files
