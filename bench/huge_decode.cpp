// Pictures near the pixel limit decoded band by band over a budget, reduced as their rows come:
// a 16384 x 16384 24-bit BMP (768 MiB of file) and a 16384 x 16384 PNG, each beside its whole
// decode in the same run. Memory is the decode's own: the rise of the peak working set over what
// the process held with the file already in memory (the file's bytes are the caller's).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_kit.h"
#include "display/file_copy.h"
#include "display/picture.h"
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


// A 16000 x 16000 32-bit BMP (977 MiB) written to a file a row at a time, so the process never
// holds it.
bool writeHugeBmpFile(const char* path, uint32_t side) {
    std::vector<uint8_t> head(54, 0);
    const uint64_t pixels = uint64_t(side) * side * 4;
    head[0] = 'B';
    head[1] = 'M';
    put32(head, 2, uint32_t(54 + pixels));
    put32(head, 10, 54);
    put32(head, 14, 40);
    put32(head, 18, side);
    put32(head, 22, side);
    put16(head, 26, 1);
    put16(head, 28, 32);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> row(size_t(side) * 4);
    for (uint32_t y = 0; y < side && ok; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            row[x * 4] = uint8_t(x * 7 + y);
            row[x * 4 + 1] = uint8_t((x ^ y) >> 3);
            row[x * 4 + 2] = uint8_t(y >> 6);
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// The file loaded as the viewer loads a picture, fitted to 1280 x 1024: the process's peak working
// set (it holds nothing else yet) and the time. Run first, before anything raises the peak.
std::string hugeFilePath() {
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "vimora-huge-decode.bmp";
}

void hugeFile(int runs) {
    const std::string path = hugeFilePath();
    if (!writeHugeBmpFile(path.c_str(), 16000)) {
        std::printf("huge.bmp_file error=could not write %s\n", path.c_str());
        return;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Picture picture;
        PictureRequest request;
        request.drawn = Size{1024, 1024};
        const double start = bench::nowMs();
        const LoadOutcome outcome = loadPicture(picture, path.c_str(), request);
        times.push_back(bench::nowMs() - start);
        if (outcome != LoadOutcome::Ok) {
            std::printf("huge.bmp_file error=the load failed\n");
            break;
        }
        releasePicture(picture);
    }
    std::printf("BMP 16000 x 16000 32-bit, 977 MiB, loaded from its file fitted to 1024 x 1024\n");
    std::printf("  in parts, fitted                             %8.1f ms, peak working set of the process %.0f MiB (target 256)\n",
                bench::median(times), peakMiB());
    // Zoomed in to 100 % on its middle: the part a 1280 x 1024 view and its margin ask for, alone.
    std::vector<double> parts;
    const Rect middle{8000 - 1280, 8000 - 1024, 8000 + 1280, 8000 + 1024};
    for (int i = 0; i < runs; ++i) {
        Picture picture;
        PictureRequest request;
        request.region = &middle;
        const double start = bench::nowMs();
        const LoadOutcome outcome = loadPicture(picture, path.c_str(), request);
        parts.push_back(bench::nowMs() - start);
        if (outcome != LoadOutcome::Ok) {
            std::printf("huge.bmp_file error=the part failed\n");
            break;
        }
        releasePicture(picture);
    }
    std::printf("  the part in view at 100 %% (2560 x 2048)      %8.1f ms, peak working set of the process %.0f MiB\n",
                bench::median(parts), peakMiB());
}

// Its floor, last of all (it raises the peak for good): the same file read whole and decoded whole.
void hugeFileFloor(int runs) {
    const std::string path = hugeFilePath();
    std::vector<double> floor;
    for (int i = 0; i < runs; ++i) {
        const double start = bench::nowMs();
        ComPtr<FileCopy> copy(copyWholeFile(path.c_str(), kMaxPictureFileBytes));
        DecodedImage out;
        if (!copy || decodeImage(copy->data(), size_t(copy->size()), DecodeRequest{}, out) != DecodeStatus::Ok) break;
        floor.push_back(bench::nowMs() - start);
    }
    std::printf("BMP 16000 x 16000 32-bit file, floor: read whole and decoded whole %8.1f ms, peak %.0f MiB\n",
                floor.empty() ? -1.0 : bench::median(floor), peakMiB());
    DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    hugeFile(runs);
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
    hugeFileFloor(runs);
    DeleteFileA(hugeFilePath().c_str());
    return 0;
}
