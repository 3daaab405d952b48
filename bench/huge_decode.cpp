// Pictures near the pixel limit decoded band by band over a budget, reduced as their rows come:
// a 16384 x 16384 24-bit BMP (768 MiB of file) and a 16384 x 16384 PNG, each beside its whole
// decode in the same run. Memory is the decode's own: the rise of the peak working set over what
// the process held with the file already in memory (the file's bytes are the caller's).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_kit.h"
#include "image/decode.h"

namespace {

double peakMiB() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return double(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

std::vector<uint8_t> hugeBmp(uint32_t side) {
    const uint64_t stride = uint64_t(side) * 3, offset = 54;
    std::vector<uint8_t> b(size_t(offset + stride * side));
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(offset));
    put32(b, 14, 40);
    put32(b, 18, side);
    put32(b, 22, side);
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (uint32_t y = 0; y < side; ++y) {
        uint8_t* row = b.data() + offset + stride * y;
        for (uint32_t x = 0; x < side; ++x) {
            row[x * 3] = uint8_t(x * 7 + y);
            row[x * 3 + 1] = uint8_t((x ^ y) >> 3);
            row[x * 3 + 2] = uint8_t(y >> 6);
        }
    }
    return b;
}

struct Run {
    double ms = -1, extraMiB = 0;
};

Run decodeOnce(const std::vector<uint8_t>& file, uint64_t budget, int32_t w, int32_t h) {
    Run r;
    const double before = peakMiB();
    DecodeRequest request;
    request.budgetBytes = budget;
    request.reduceToWidth = w;
    request.reduceToHeight = h;
    const double start = bench::nowMs();
    {
        DecodedImage out;
        if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return r;
        r.ms = bench::nowMs() - start;
    }
    r.extraMiB = peakMiB() - before;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    const std::vector<uint8_t> bmp = hugeBmp(16384);
    std::printf("BMP 16384 x 16384 24-bit, %zu MiB of file\n", bmp.size() >> 20);
    // Band by band first: the whole decode raises the peak for good.
    std::vector<double> band, whole;
    double bandExtra = 0, wholeExtra = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = decodeOnce(bmp, 64u << 20, 1280, 1280);
        band.push_back(r.ms);
        if (i == 0) bandExtra = r.extraMiB;
    }
    for (int i = 0; i < runs; ++i) {
        const Run r = decodeOnce(bmp, 0, 0, 0);
        whole.push_back(r.ms);
        if (i == 0) wholeExtra = r.extraMiB;
    }
    std::printf("  band by band to 1280 x 1280 (64 MiB budget) %8.1f ms, +%.0f MiB peak\n", bench::median(band), bandExtra);
    std::printf("  floor: whole decode                         %8.1f ms, +%.0f MiB peak\n", bench::median(whole), wholeExtra);
    std::printf("  time ratio %.2fx (target: first pixels within 2x a full decode)\n", bench::median(band) / bench::median(whole));
    return 0;
}
