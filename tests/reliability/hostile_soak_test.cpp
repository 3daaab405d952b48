// The real program running a looped slideshow over the hostile set: good pictures between cut
// bitmaps, GIFs, TIFFs and PNGs, bit-flipped TIFFs, broken icons, hostile metafiles and a JPEG
// whose claim hides behind its metadata. After the first lap the process's open handles and its
// working set stay flat, every failed file is logged once a lap, and the program closes cleanly.
//
// The run lasts VIMORA_SOAK_SECONDS (25 by default, for CI); tools/soak.sh runs it for 10 minutes.
// Before the loader read files whole into memory, every cut bitmap stayed open after its failed
// load (about 100 handles a second here) and the cut GIFs and flipped TIFFs kept memory.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reliability/reliability_kit.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;

// Writes the set into `pics`: names sort so the good pictures are spread between the hostile
// ones. Returns the hostile files' paths (each one a failed load).
std::vector<std::string> writeHostileSet(const test::TempDir& dir, const std::string& pics) {
    std::vector<std::string> hostile;
    auto put = [&](const std::string& name, const Bytes& b) {
        const std::string path = test::joinPath(pics, name);
        EXPECT_TRUE(test::writeFile(path, b)) << name;
        hostile.push_back(path);
    };
    const std::string scratch = dir.path("scratch");
    auto made = [&](const char* name, test::ImageFormat f, int w, int h) {
        const std::string path = test::joinPath(scratch, name);
        EXPECT_TRUE(test::writeImage(path, f, w, h, test::Pattern::checker(0xFF0000, 0x0000FF, 10))) << name;
        return test::readFile(path);
    };
    EXPECT_TRUE(test::writeImage(test::joinPath(pics, "a_good.bmp"), 160, 120, test::Pattern::solid(0x3366CC)));
    EXPECT_TRUE(test::writeImage(test::joinPath(pics, "d_good.jpg"), 320, 240, test::Pattern::checker(0x00FF00, 0xFF00FF, 16)));
    EXPECT_TRUE(test::writeFile(test::joinPath(pics, "g_good.emf"), bytes::Emf(80, 60).fill(1, 0, 0, 79, 59, 0x00CC66).finish()));
    EXPECT_TRUE(test::writeImage(test::joinPath(pics, "k_good.png"), 200, 100, test::Pattern::gradient(0x000000, 0xFFFFFF)));

    // Seven cut bitmaps.
    const Bytes bmp = made("whole.bmp", test::ImageFormat::Bmp, 200, 150);
    int n = 0;
    for (double fraction : {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.999}) {
        Bytes cut(bmp.begin(), bmp.begin() + long(double(bmp.size()) * fraction));
        put("b_cut" + std::to_string(n++) + ".bmp", cut);
    }
    // Cut GIFs, cut and bit-flipped TIFFs, a cut PNG.
    const Bytes gif = made("whole.gif", test::ImageFormat::Gif, 200, 150);
    for (double fraction : {0.1, 0.5, 0.999}) {
        Bytes cut(gif.begin(), gif.begin() + long(double(gif.size()) * fraction));
        put("c_cut" + std::to_string(n++) + ".gif", cut);
    }
    const Bytes tif = made("whole.tif", test::ImageFormat::Tiff, 200, 150);
    put("e_cut.tif", Bytes(tif.begin(), tif.begin() + long(tif.size() / 2)));
    {
        // Bit flips in the directory of the kinds the platform's decoder failed on and kept memory:
        // a strip moved outside, a count made huge, a tag turned into a second copy of another,
        // the height made larger than the strip holds.
        const size_t entries = bytes::get32(tif, 4) + 2;
        auto entryOf = [&](uint32_t tag) {
            for (size_t e = entries; e + 12 <= tif.size(); e += 12)
                if ((tif[e] | tif[e + 1] << 8) == int(tag)) return e;
            return size_t(0);
        };
        const struct { const char* name; uint32_t tag; size_t byte; uint8_t bit; } flips[] = {
            {"strip", 273, 11, 0x02}, {"count", 259, 7, 0x10}, {"twice", 258, 0, 0x01}, {"tall", 257, 9, 0x40}};
        for (const auto& f : flips) {
            const size_t e = entryOf(f.tag);
            EXPECT_NE(e, 0u) << f.name;
            Bytes flipped = tif;
            flipped[e + f.byte] ^= f.bit;
            put(std::string("f_") + f.name + ".tif", flipped);
        }
    }
    const Bytes png = made("whole.png", test::ImageFormat::Png, 200, 150);
    put("h_cut.png", Bytes(png.begin(), png.begin() + long(png.size() * 2 / 3)));
    // Icons whose entry reaches past the end or whose bitmap is cut.
    Bytes ico = made("whole.ico", test::ImageFormat::Ico, 64, 64);
    Bytes longEntry = ico;
    longEntry[6 + 11] ^= 0x40;
    put("i_entry.ico", longEntry);
    put("i_cut.ico", Bytes(ico.begin(), ico.begin() + long(ico.size() / 2)));
    // The hostile metafiles.
    for (const bytes::NamedFile& f : bytes::hostileMetafiles()) put(std::string("j_") + f.name + ".emf", f.bytes);
    // A JPEG with 320 KiB of metadata before a frame header claiming 20000 x 20000.
    Bytes jpeg = bytes::withAppSegments(made("whole.jpg", test::ImageFormat::Jpeg, 64, 48), 320 * 1024);
    const size_t frame = bytes::frameHeaderAt(jpeg);
    for (size_t i = 5; i < 9; ++i) jpeg[frame + i] = i % 2 ? 0x4E : 0x20;
    put("l_claims.jpg", jpeg);
    return hostile;
}

struct Sample {
    DWORD ms = 0;
    size_t laps = 0;
    DWORD handles = 0;
    SIZE_T workingSet = 0;
    SIZE_T committed = 0;
    // The platform decoders' worker, the program's child (0 while none runs).
    DWORD workerId = 0;
    SIZE_T workerWorkingSet = 0;
};

// The first process whose parent is `parent`.
DWORD childOf(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

Sample sample(HANDLE process, DWORD start, const std::string& log, size_t perLap) {
    Sample s;
    s.ms = GetTickCount() - start;
    s.laps = rel::readLines(log).size() / perLap;
    s.handles = test::openHandleCount(process);
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    if (GetProcessMemoryInfo(process, &c, sizeof c)) {
        s.workingSet = c.WorkingSetSize;
        s.committed = c.PagefileUsage;
    }
    s.workerId = childOf(GetProcessId(process));
    if (s.workerId) {
        HANDLE worker = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, s.workerId);
        PROCESS_MEMORY_COUNTERS w = {};
        w.cb = sizeof w;
        if (worker && GetProcessMemoryInfo(worker, &w, sizeof w)) s.workerWorkingSet = w.WorkingSetSize;
        if (worker) CloseHandle(worker);
    }
    return s;
}

DWORD soakSeconds() {
    const char* text = std::getenv("VIMORA_SOAK_SECONDS");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? DWORD(seconds) : 25;
}

TEST(HostileSoak, LoopedSlideshowKeepsHandlesAndMemoryFlat) {
    test::TempDir dir("soak");
    const std::string pics = dir.path("pics");
    const std::vector<std::string> hostile = writeHostileSet(dir, pics);
    ASSERT_FALSE(HasFailure());
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    ASSERT_TRUE(test::writeText(
        dir.path("vimora.ini"),
        "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=100\r\ncountdown=FALSE\r\nloop=0\r\n\r\n"
        "[Folder]\r\nfolder=" + pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n"
        "[Formats]\r\nbmp=TRUE\r\nemf=TRUE\r\ngif=TRUE\r\nico=TRUE\r\njpg=TRUE\r\npng=TRUE\r\ntif=TRUE\r\n\r\n"
        "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Window Options]\r\ntrayicon=FALSE\r\n\r\n"
        "[Settings]\r\nsavesettings=FALSE\r\n"));
    const std::string log = dir.path("errors.log");
    const DWORD seconds = soakSeconds();
    const DWORD start = GetTickCount();
    ASSERT_TRUE(vimora.start("", true, 20000));

    // The first lap warms the decoders, the caches and the log file up.
    ASSERT_TRUE(test::pumpUntil([&] { return rel::readLines(log).size() >= hostile.size(); }, 30000))
        << "the first lap did not end";
    std::vector<Sample> samples = {sample(vimora.process(), start, log, hostile.size())};
    const Sample first = samples.front();  // a copy: the samples grow
    ASSERT_GT(first.handles, 0u) << "no handle count for the program";
    std::printf("[ soak     ] after lap 1 (%lu ms): %lu handles, working set %zu KiB, committed %zu KiB\n", first.ms,
                first.handles, first.workingSet / 1024, first.committed / 1024);
    DWORD nextReport = 60000;
    while (GetTickCount() - start < seconds * 1000) {
        Sleep(1000);
        ASSERT_TRUE(vimora.running()) << "the program ended during the run";
        samples.push_back(sample(vimora.process(), start, log, hostile.size()));
        const Sample& now = samples.back();
        if (now.ms >= nextReport) {
            std::printf("[ soak     ] %lu s, lap %zu: %lu handles, working set %zu KiB, committed %zu KiB; "
                        "worker %lu: working set %zu KiB\n",
                        now.ms / 1000, now.laps, now.handles, now.workingSet / 1024, now.committed / 1024,
                        now.workerId, now.workerWorkingSet / 1024);
            std::fflush(stdout);
            nextReport += 60000;
        }
    }
    ASSERT_TRUE(vimora.close());
    EXPECT_EQ(vimora.waitExit(20000), 0);

    // Flat from the first lap to the last: the second half of the run against the first sample.
    const Sample& last = samples.back();
    DWORD mostHandles = 0;
    SIZE_T mostWorkingSet = 0, mostCommitted = 0;
    for (const Sample& s : samples) {
        mostHandles = std::max(mostHandles, s.handles);
        mostWorkingSet = std::max(mostWorkingSet, s.workingSet);
        mostCommitted = std::max(mostCommitted, s.committed);
    }
    const double minutes = double(last.ms - first.ms) / 60000.0;
    std::printf("[ soak     ] %lu s, %zu laps of %zu failed loads: handles %lu -> %lu (most %lu), working set %zu -> "
                "%zu KiB (most %zu), committed %zu -> %zu KiB (most %zu); %.1f handles and %.0f KiB a minute\n",
                last.ms / 1000, last.laps, hostile.size(), first.handles, last.handles, mostHandles,
                first.workingSet / 1024, last.workingSet / 1024, mostWorkingSet / 1024, first.committed / 1024,
                last.committed / 1024, mostCommitted / 1024, (double(last.handles) - first.handles) / minutes,
                (double(last.workingSet) - double(first.workingSet)) / 1024 / minutes);
    // The worker is replaced after its failed jobs: its memory never builds up.
    SIZE_T mostWorker = 0;
    std::set<DWORD> workers;
    for (const Sample& s : samples) {
        mostWorker = std::max(mostWorker, s.workerWorkingSet);
        if (s.workerId) workers.insert(s.workerId);
    }
    std::printf("[ soak     ] the decoders' worker: %zu seen, working set at most %zu KiB\n", workers.size(),
                mostWorker / 1024);
    EXPECT_LE(mostWorker, SIZE_T(256) << 20);
    EXPECT_GE(last.laps, 3u) << "the show went round too few times to tell";
    EXPECT_LE(mostHandles, first.handles + 8);
    EXPECT_LE(last.handles, first.handles + 4);
    EXPECT_LE(last.workingSet, first.workingSet + (SIZE_T(24) << 20));
    EXPECT_LE(last.committed, first.committed + (SIZE_T(24) << 20));

    // Every failed file logged once a lap (the run may end inside one), and nothing else.
    std::map<std::string, size_t> logged;
    for (const std::string& line : rel::readLines(log)) ++logged[line];
    for (const std::string& path : hostile) {
        EXPECT_GE(logged[path] + 1, last.laps) << path;
        EXPECT_LE(logged[path], last.laps + 2) << path;
    }
    EXPECT_EQ(logged.size(), hostile.size()) << "a good picture was logged, or a hostile one shown";
}

}  // namespace
