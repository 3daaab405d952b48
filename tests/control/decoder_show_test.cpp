// Showing pictures decoded on the decoder thread, in the real main window: a decode that a
// newer show replaced is never shown, navigation while a decode is held back keeps `current` and
// `currentPath` together, the picture ahead (failures included) is used only when reached and
// only while its file and its place in the exhibit are unchanged, its file is never held open,
// and Exit during a decode loses nothing. The decoder thread is held back at chosen files
// through the hook it calls before reading each one.
#include <gtest/gtest.h>

#include <cstdio>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "control/layers.h"
#include "control/navigation.h"
#include "core/viewer.h"
#include "display/decoder.h"
#include "display/file_copy.h"
#include "display/picture.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Holds the decoder thread before it reads a chosen file, until the test lets it go, and
// records every file it began. One for the program: the hook may still be read by a decoder
// thread after a test has taken it out.
class DecodeGate {
public:
    static DecodeGate& instance() {
        static DecodeGate gate;
        return gate;
    }
    void install() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            held_.clear();
            started_.clear();
            waitingAt_.clear();
        }
        decodeStartHook = &DecodeGate::hook;
    }
    void uninstall() {
        decodeStartHook = nullptr;
        releaseAll();
    }
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock_);
        held_.insert(path);
    }
    void release(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock_);
        held_.erase(path);
        changed_.notify_all();
    }
    void releaseAll() {
        std::lock_guard<std::mutex> guard(lock_);
        held_.clear();
        changed_.notify_all();
    }
    // Waits until the decoder thread stands held at `path`.
    bool waitUntilHeldAt(const std::string& path, DWORD ms = 10000) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return waitingAt_ == path; });
    }
    std::vector<std::string> started() {
        std::lock_guard<std::mutex> guard(lock_);
        return started_;
    }
    size_t startsOf(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (const std::string& p : started_) n += p == path;
        return n;
    }
    DWORD threadId() {
        std::lock_guard<std::mutex> guard(lock_);
        return thread_;
    }

private:
    static void hook(const char* path) { instance().enter(path); }
    void enter(const char* path) {
        std::unique_lock<std::mutex> guard(lock_);
        started_.push_back(path);
        thread_ = GetCurrentThreadId();
        while (held_.count(path)) {
            waitingAt_ = path;
            changed_.notify_all();
            changed_.wait(guard);
        }
        waitingAt_.clear();
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    std::vector<std::string> started_;
    std::string waitingAt_;
    DWORD thread_ = 0;
};

// The answerer's first look at a window asks for its text; that must happen while this thread
// still pumps messages.
void letAnswererSettle() { test::pumpMessages(250); }

struct Fixture {
    const char* name;
    int width, height;
    uint32_t colour;
};
// Every picture has its own size and colour, so what is shown tells which file it came from.
const Fixture kPictures[] = {
    {"a.bmp", 40, 30, 0xFF0000}, {"b.bmp", 48, 36, 0x00FF00}, {"c.bmp", 56, 42, 0x0000FF}, {"d.bmp", 64, 48, 0xFFFF00}};

class DecodedShow : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        for (const Fixture& f : kPictures)
            ASSERT_TRUE(test::writeImage(pic(f.name), f.width, f.height, test::Pattern::solid(f.colour)));
        ASSERT_TRUE(test::writeRandomBytes(pic("bad.bmp"), 3000, 5));
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\ntimer=5000\r\n\r\n"
                               "[Folder]\r\nfolder=" + pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n"
                               "[Formats]\r\npng=TRUE\r\ntif=TRUE\r\n\r\n[Transitions]\r\ntransitions=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(window->waitForDecodes());
        gate().install();
    }
    void TearDown() override { gate().uninstall(); }

    static DecodeGate& gate() { return DecodeGate::instance(); }
    std::string pic(const std::string& name) const { return test::joinPath(pics, name); }

    // The exhibit as the test wants it; a change of the exhibit, so it says so.
    void setExhibit(const std::vector<std::string>& names, uint32_t current) {
        ExhibitLock ex(*v);
        ex->clear();
        for (const std::string& name : names) {
            ExhibitEntry e;
            copyText(e.path, pic(name).c_str());
            ex->append(e);
        }
        ex->current = current;
        ++ex->generation;
    }
    // Shows entry `current` of that exhibit, and lets the picture ahead be decoded.
    void showFrom(const std::vector<std::string>& names, uint32_t current) {
        setExhibit(names, current);
        window->command(CMD_CURRENT);
    }

    // current, currentPath and the entry at current, read in one hold of the lock.
    struct Position {
        uint32_t current = 0;
        std::string path, entry;
        bool together() const { return path == entry && !entry.empty(); }
    };
    Position position() {
        ExhibitLock ex(*v);
        Position p;
        p.current = ex->current;
        p.path = ex->currentPath;
        if (ex->current < ex->count()) p.entry = test::pathAt(*ex, ex->current);
        return p;
    }

    std::string shown() const { return shownPath(*v); }
    NaturalSize shownSize() const { return naturalSize(v->picture); }
    uint32_t centrePixel() const {
        test::ClientPixels p = window->pixels();
        return p.pixelAt(p.width() / 2, (p.height() - (v->statusBarWindow ? v->statusBarHeight : 0)) / 2);
    }
    std::string errorLog() const { return test::readText(dir.path("errors.log")); }

    test::TempDir dir{"decoded"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// The old picture stays until the new one arrives, and a repaint meanwhile shows it whole.
TEST_F(DecodedShow, ADecodeThatANewerShowReplacedIsNeverShown) {
    showFrom({"a.bmp", "b.bmp", "bad.bmp", "c.bmp", "d.bmp"}, 0);
    ASSERT_EQ(shown(), pic("a.bmp"));
    gate().install();
    gate().hold(pic("d.bmp"));
    gate().hold(pic("c.bmp"));
    window->commandWithoutWaiting(CMD_LAST);
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("d.bmp")));
    window->commandWithoutWaiting(CMD_PREVIOUS);

    // Asked for c while d is decoded.
    EXPECT_EQ(position().path, pic("c.bmp"));
    EXPECT_TRUE(position().together());
    EXPECT_EQ(shown(), pic("a.bmp"));
    InvalidateRect(window->window(), nullptr, FALSE);
    UpdateWindow(window->window());
    EXPECT_TRUE(test::sameColour(centrePixel(), 0xFF0000, 8)) << std::hex << centrePixel();

    // d is decoded and dropped; c is decoded next and held back: d must not have appeared.
    gate().release(pic("d.bmp"));
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("c.bmp")));
    window->pump(300);
    EXPECT_EQ(shown(), pic("a.bmp"));
    EXPECT_EQ(shownSize().width, 40u);

    gate().release(pic("c.bmp"));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_EQ(shown(), pic("c.bmp"));
    EXPECT_EQ(shownSize().width, 56u);
    EXPECT_EQ(shownSize().height, 42u);
    EXPECT_TRUE(test::sameColour(centrePixel(), 0x0000FF, 8)) << std::hex << centrePixel();
    std::vector<std::string> started = gate().started();
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[0], pic("d.bmp"));
    EXPECT_EQ(started[1], pic("c.bmp"));
}

TEST_F(DecodedShow, KeyRepeatsWhileADecodeRunsDecodeOnlyTheNewest) {
    setExhibit({"a.bmp", "b.bmp", "c.bmp", "d.bmp"}, 0);
    gate().hold(pic("b.bmp"));
    test::pressKey(window->window(), VK_NEXT);  // Page Down: Next
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("b.bmp")));
    // Five more repeats of the held key while b is being decoded: 2, 3, 0, 1, 2.
    for (int repeat = 0; repeat < 5; ++repeat) {
        test::pressKey(window->window(), VK_NEXT);
        EXPECT_TRUE(position().together()) << "repeat " << repeat;
    }
    EXPECT_EQ(position().current, 2u);
    gate().release(pic("b.bmp"));
    ASSERT_TRUE(window->waitForDecodes());
    // The decode in progress finished; of the five requests after it only the last was decoded,
    // and then the picture after it, ahead.
    EXPECT_EQ(gate().started(), (std::vector<std::string>{pic("b.bmp"), pic("c.bmp"), pic("d.bmp")}));
    EXPECT_EQ(shown(), pic("c.bmp"));
    EXPECT_EQ(position().current, 2u);
}

// The picture the window is done with is freed by the decoder thread, not the window thread (a
// large one's pixels take tens of milliseconds to free), and before the next decode begins: the
// picture left behind by Next is gone before the one after is decoded ahead.
TEST_F(DecodedShow, TheOldPictureIsFreedByTheDecoderBeforeItsNextDecode) {
    showFrom({"a.bmp", "b.bmp", "c.bmp"}, 0);
    ASSERT_TRUE(window->waitForDecodes());
    ASSERT_EQ(shown(), pic("a.bmp"));
    ASSERT_EQ(std::string(pathHeldAhead(*v)), pic("b.bmp"));
    FileCopy* oldCopy = v->picture.source.get();
    ASSERT_NE(oldCopy, nullptr);
    oldCopy->AddRef();  // the stream object outlives the picture; its pages are what is freed
    gate().hold(pic("c.bmp"));
    window->commandWithoutWaiting(CMD_NEXT);
    EXPECT_EQ(shown(), pic("b.bmp"));
    ASSERT_TRUE(test::pumpUntil([&] { return gate().startsOf(pic("c.bmp")) > 0; }, 10000));
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("c.bmp")));
    // A platform image's copy is emptied when it goes; one our decoders read is let go, so only
    // this test's own reference may be left.
    const ULONG holders = oldCopy->AddRef() - 1;
    oldCopy->Release();
    EXPECT_TRUE(oldCopy->data() == nullptr || holders == 1) << "the old picture was not freed before the next decode";
    gate().release(pic("c.bmp"));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_EQ(std::string(pathHeldAhead(*v)), pic("c.bmp"));
    oldCopy->Release();
}

TEST_F(DecodedShow, NavigationDuringAHeldDecodeKeepsCurrentAndItsPathTogether) {
    setExhibit({"a.bmp", "b.bmp", "bad.bmp", "c.bmp", "d.bmp"}, 0);
    gate().hold(pic("b.bmp"));
    struct Step {
        int command;
        uint32_t current;
    } steps[] = {{CMD_NEXT, 1}, {CMD_NEXT, 2}, {CMD_LAST, 4}, {CMD_PREVIOUS, 3}, {CMD_FIRST, 0},
                 {CMD_CURRENT, 0}, {CMD_NEXT, 1}, {CMD_NEXT, 2}};
    bool first = true;
    for (const Step& step : steps) {
        window->commandWithoutWaiting(step.command);
        if (first) {
            ASSERT_TRUE(gate().waitUntilHeldAt(pic("b.bmp")));
        }
        first = false;
        Position p = position();
        EXPECT_EQ(p.current, step.current) << "command " << step.command;
        EXPECT_TRUE(p.together()) << "command " << step.command << ": " << p.path << " at " << p.current;
        EXPECT_EQ(shown(), pic("a.bmp"));
    }
    gate().release(pic("b.bmp"));
    ASSERT_TRUE(window->waitForDecodes());
    // The last request was the broken file: reported once, when reached, and skipped forward.
    // Nothing superseded was ever reported.
    EXPECT_EQ(errorLog(), pic("bad.bmp") + "\r\n");
    EXPECT_EQ(position().current, 3u);
    EXPECT_TRUE(position().together());
    EXPECT_EQ(shown(), pic("c.bmp"));
    // Then the picture after c is decoded ahead.
    EXPECT_EQ(gate().started(), (std::vector<std::string>{pic("b.bmp"), pic("bad.bmp"), pic("c.bmp"), pic("d.bmp")}));
}

TEST_F(DecodedShow, AFailureDecodedAheadIsReportedOnlyWhenReached) {
    v->settings.showErrors = 1;
    test::DialogAnswerer answers;
    test::DialogRule box;
    box.caption = "File Not Loaded - Vimora";
    box.times = -1;
    answers.add(box);
    letAnswererSettle();

    showFrom({"a.bmp", "bad.bmp", "c.bmp"}, 0);
    ASSERT_EQ(std::string(pathHeldAhead(*v)), pic("bad.bmp"));
    window->pump(200);
    EXPECT_TRUE(answers.answered().empty());
    EXPECT_FALSE(test::fileExists(dir.path("errors.log")));

    window->command(CMD_NEXT);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(answers.answered()[0].text, pic("bad.bmp"));
    EXPECT_EQ(errorLog(), pic("bad.bmp") + "\r\n");
    EXPECT_EQ(position().current, 2u);
    EXPECT_EQ(shown(), pic("c.bmp"));
    // The failure held ahead was the answer: the file was not decoded a second time.
    EXPECT_EQ(gate().startsOf(pic("bad.bmp")), 1u);
}

TEST_F(DecodedShow, TheNextFileCanBeRenamedAndDeletedWhileHeldAhead) {
    const test::ImageFormat formats[] = {test::ImageFormat::Bmp, test::ImageFormat::Png, test::ImageFormat::Jpeg,
                                         test::ImageFormat::Gif, test::ImageFormat::Tiff};
    for (test::ImageFormat format : formats) {
        SCOPED_TRACE(test::nameOf(format));
        const std::string name = std::string("next") + test::extensionOf(format);
        const std::string next = pic(name), moved = pic(std::string("moved") + test::extensionOf(format));
        ASSERT_TRUE(test::writeImage(next, format, 30, 20, test::Pattern::solid(0x336699)));
        DeleteFileA(dir.path("errors.log").c_str());
        showFrom({"a.bmp", name, "c.bmp"}, 0);
        ASSERT_EQ(std::string(pathHeldAhead(*v)), next);

        EXPECT_TRUE(MoveFileA(next.c_str(), moved.c_str())) << "rename: error " << GetLastError();
        EXPECT_TRUE(MoveFileA(moved.c_str(), next.c_str())) << "rename back: error " << GetLastError();
        EXPECT_TRUE(DeleteFileA(next.c_str())) << "delete: error " << GetLastError();

        // Gone: the picture held ahead is not shown for it; the file is reported and passed.
        window->command(CMD_NEXT);
        EXPECT_EQ(errorLog(), next + "\r\n");
        EXPECT_EQ(shown(), pic("c.bmp"));
    }
}

TEST_F(DecodedShow, ANextFileChangedMeanwhileIsDecodedAgain) {
    struct Case {
        const char* what;
        int width, height;
        uint32_t colour;
        bool moveWriteTime;
    } cases[] = {{"another size", 30, 20, 0xFF00FF, false}, {"the same size, a later write", 48, 36, 0x00FFFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::writeImage(pic("b.bmp"), 48, 36, test::Pattern::solid(0x00FF00)));
        showFrom({"a.bmp", "b.bmp", "c.bmp"}, 0);
        ASSERT_EQ(std::string(pathHeldAhead(*v)), pic("b.bmp"));
        const uint64_t sizeBefore = readFileStamp(pic("b.bmp").c_str()).size;
        gate().install();

        ASSERT_TRUE(test::writeImage(pic("b.bmp"), c.width, c.height, test::Pattern::solid(c.colour)));
        if (c.moveWriteTime) {
            EXPECT_EQ(readFileStamp(pic("b.bmp").c_str()).size, sizeBefore);
            ScopedHandle file(CreateFileA(pic("b.bmp").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(file.valid());
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            ULARGE_INTEGER later;
            later.LowPart = now.dwLowDateTime;
            later.HighPart = now.dwHighDateTime;
            later.QuadPart += 36000000000ull;  // an hour on
            FILETIME written = {later.LowPart, later.HighPart};
            ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
        }
        window->command(CMD_NEXT);
        EXPECT_EQ(shown(), pic("b.bmp"));
        EXPECT_EQ(shownSize().width, uint32_t(c.width));
        EXPECT_TRUE(test::sameColour(centrePixel(), c.colour, 8)) << std::hex << centrePixel();
        EXPECT_EQ(gate().startsOf(pic("b.bmp")), 1u);
    }
}

TEST_F(DecodedShow, AChangeOfTheExhibitDropsThePictureAhead) {
    struct Case {
        const char* what;
        std::vector<int> between;
        size_t decodesOfB;
    } cases[] = {{"nothing between", {}, 0}, {"sorted away and back", {CMD_SORT_REVERSE, CMD_SORT_FORWARD}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showFrom({"a.bmp", "b.bmp", "c.bmp"}, 0);
        ASSERT_EQ(std::string(pathHeldAhead(*v)), pic("b.bmp"));
        gate().install();
        for (int command : c.between) window->command(command);
        ASSERT_EQ(position().current, 0u);
        window->command(CMD_NEXT);
        EXPECT_EQ(shown(), pic("b.bmp"));
        EXPECT_EQ(gate().startsOf(pic("b.bmp")), c.decodesOfB);
    }
}

TEST_F(DecodedShow, APictureAheadIsHeldOnlyWithinTheBudget) {
    // What it really holds: its pixels and its file's copy (it is drawn at its own size).
    const uint64_t bytesOfB = 48 * 36 * 4 + uint64_t(test::fileSize(pic("b.bmp")));
    struct Case {
        const char* what;
        uint64_t budget;
        bool held;
    } cases[] = {{"within the budget", bytesOfB, true}, {"over the budget: looked at, not decoded", bytesOfB - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v->decodeAheadBudget = c.budget;
        gate().install();
        showFrom({"a.bmp", "b.bmp", "c.bmp"}, 0);
        EXPECT_EQ(std::string(pathHeldAhead(*v)), c.held ? pic("b.bmp") : "");
        EXPECT_EQ(gate().startsOf(pic("b.bmp")), 1u);
        window->command(CMD_NEXT);
        EXPECT_EQ(shown(), pic("b.bmp"));
        EXPECT_EQ(shownSize().width, 48u);
    }
}

// The decoder is told beforehand the size the paint will draw the picture at, and makes the
// reduction for it there: the paint then only copies it. Held ahead or shown at once, in each way
// the window lays the picture out. The window is hidden until the picture has arrived, so that only
// the decoder can have made the reduction the paint then uses.
TEST_F(DecodedShow, ThePaintUsesTheReductionTheDecoderMade) {
    ASSERT_TRUE(test::writeImage(pic("big.jpg"), test::ImageFormat::Jpeg, 4000, 3000,
                                 test::Pattern::gradient(0x204080, 0xF0C020)));
    ASSERT_TRUE(test::writeImage(pic("tall.jpg"), test::ImageFormat::Jpeg, 1000, 4000,
                                 test::Pattern::gradient(0x802040, 0x20F0C0, false)));
    struct Case {
        const char* what;
        void (*arrange)(Viewer&);
    } cases[] = {
        {"wrapped, with the status bar", [](Viewer&) {}},
        {"wrapped, zoom 20", [](Viewer& v) { v.settings.zoom = 20; }},
        {"unwrapped", [](Viewer& v) { v.settings.zoom = 0; v.settings.wrap = 0; }},
        {"fullscreen", [](Viewer& v) { setLayer(v, LayerFullscreen); }},
    };
    for (const Case& c : cases) {
        c.arrange(*v);
        for (const char* name : {"big.jpg", "tall.jpg"})
            for (bool ahead : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + ", " + name + (ahead ? ", held ahead" : ", shown at once"));
                showFrom({"a.bmp", name}, 0);
                EXPECT_EQ(std::string(pathHeldAhead(*v)), pic(name));
                if (!ahead) {
                    // A change of the exhibit makes what is held stale: Next decodes it at once.
                    ExhibitLock ex(*v);
                    ++ex->generation;
                }
                ShowWindow(window->window(), SW_HIDE);
                window->command(CMD_NEXT);
                ASSERT_EQ(shown(), pic(name));
                const ReducedPicture* prepared = v->picture.reduced.get();
                ASSERT_NE(prepared, nullptr);
                ShowWindow(window->window(), SW_SHOWNORMAL);
                UpdateWindow(window->window());
                EXPECT_EQ(v->picture.reduced.get(), prepared) << "the paint made a reduction of its own";
                EXPECT_EQ(prepared->size, (Size{v->picture.width, v->picture.height}));
            }
    }
}

TEST_F(DecodedShow, TheSlideshowDecodesItsNextPictureAhead) {
    v->settings.slide = 1;
    showFrom({"a.bmp", "b.bmp", "c.bmp"}, 2);
    EXPECT_EQ(std::string(pathHeldAhead(*v)), pic("a.bmp"));  // the show wraps
    v->countdownLeft = 0;
    window->send(WM_TIMER, TIMER_SLIDE, 0);
    EXPECT_EQ(shown(), pic("a.bmp"));
    EXPECT_EQ(gate().startsOf(pic("a.bmp")), 1u);
    EXPECT_EQ(std::string(pathHeldAhead(*v)), pic("b.bmp"));
    KillTimer(window->window(), TIMER_SLIDE);
}

TEST_F(DecodedShow, ExitDuringADecodeSavesTheSettingsAndLeavesNoThread) {
    v->settings.timer = 7000;
    gate().hold(pic("d.bmp"));
    window->commandWithoutWaiting(CMD_LAST);
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("d.bmp")));
    const DWORD decoderThread = gate().threadId();
    ASSERT_NE(decoderThread, 0u);
    // The shut-down waits for the decode in progress, answering messages meanwhile.
    std::thread releaser([] {
        Sleep(300);
        DecodeGate::instance().releaseAll();
    });
    window->command(CMD_EXIT);
    releaser.join();
    EXPECT_EQ(window->viewer(), nullptr);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, decoderThread);
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the decoder thread is still running";
        CloseHandle(thread);
    }
    EXPECT_NE(test::readText(window->settingsPath()).find("timer=7000\r\n"), std::string::npos);
    EXPECT_EQ(gate().started(), (std::vector<std::string>{pic("d.bmp")}));
}

// The colour of a picture's own pixel at its centre.
uint32_t ownCentreOf(const Picture& picture) {
    const OwnPixels& own = picture.own;
    const uint8_t* p = own.pixels.get() + (size_t(own.size.height / 2) * own.size.width + own.size.width / 2) * 4;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// A large photo is decoded at the scale it is drawn at; 100 % has it decoded again at full size on
// the decoder thread, from the copy of the file the picture kept. Meanwhile the window shows the
// pixels at hand, enlarged, and goes on answering: a zoom while the decode runs is drawn at once
// and the new pixels are taken when they come. A file changed on disk before the decode again
// does not change the picture on show.
class MorePixels : public DecodedShow {
protected:
    static constexpr int kWidth = 4000, kHeight = 3000;
    void SetUp() override {
        DecodedShow::SetUp();
        ASSERT_TRUE(test::writeImage(pic("big.jpg"), kWidth, kHeight, test::Pattern::solid(0xC04020)));
        showFrom({"big.jpg", "a.bmp"}, 0);
        ASSERT_EQ(shown(), pic("big.jpg"));
        if (v->picture.image) GTEST_SKIP() << "our decoders do not take JPEG in this build";
        window->pump(200);
        ASSERT_TRUE(window->waitForDecodes());
        at = v->picture.own.size;
    }
    // The colour of the picture's own pixel at its centre.
    uint32_t ownCentre() const { return ownCentreOf(v->picture); }
    bool whole() const { return v->picture.own.size == Size{kWidth, kHeight}; }
    uint32_t paintedCentre() {
        InvalidateRect(window->window(), nullptr, FALSE);
        UpdateWindow(window->window());
        return centrePixel();
    }
    Size at;
};

TEST_F(MorePixels, AZoomWhileTheDecodeAgainRunsIsDrawnFromThePixelsAtHand) {
    EXPECT_LT(at.width, kWidth) << "fitted into the window, the photo is decoded at a smaller scale";
    const size_t before = gate().startsOf(pic("big.jpg"));
    gate().hold(pic("big.jpg"));
    window->commandWithoutWaiting(CMD_ZOOM_100);
    ASSERT_TRUE(test::pumpUntil([&] { return gate().startsOf(pic("big.jpg")) > before; }, 10000));
    // Held in its decode: the window still shows the picture, enlarged from what it has.
    EXPECT_EQ(v->zoomNow, 100u);
    EXPECT_EQ(v->picture.own.size, at);
    EXPECT_TRUE(test::sameColour(paintedCentre(), 0xC04020, 12)) << std::hex << centrePixel();
    window->commandWithoutWaiting(CMD_ZOOM_OUT);
    EXPECT_EQ(v->zoomNow, 90u);
    EXPECT_TRUE(test::sameColour(paintedCentre(), 0xC04020, 12)) << std::hex << centrePixel();

    gate().release(pic("big.jpg"));
    ASSERT_TRUE(test::pumpUntil([&] { return whole(); }, 20000));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_EQ(shown(), pic("big.jpg"));
    EXPECT_EQ(v->zoomNow, 90u);
    EXPECT_EQ(naturalSize(v->picture).width, uint32_t(kWidth));
    EXPECT_TRUE(test::sameColour(paintedCentre(), 0xC04020, 12)) << std::hex << centrePixel();
    // Nothing more is asked for at 100 % again: the whole picture is at hand.
    const size_t decodes = gate().startsOf(pic("big.jpg"));
    window->command(CMD_ZOOM_IN);
    window->pump(300);
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_EQ(gate().startsOf(pic("big.jpg")), decodes);
}

TEST_F(MorePixels, AFileChangedBeforeTheDecodeAgainLeavesThePictureAsShown) {
    ASSERT_TRUE(test::writeImage(pic("big.jpg"), kWidth, kHeight, test::Pattern::solid(0x2040C0)));
    window->command(CMD_ZOOM_100);
    ASSERT_TRUE(test::pumpUntil([&] { return whole(); }, 20000));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_TRUE(test::sameColour(ownCentre(), 0xC04020, 12)) << std::hex << ownCentre();
    EXPECT_TRUE(test::sameColour(paintedCentre(), 0xC04020, 12)) << std::hex << centrePixel();
    // The changed file is what the next show of it decodes.
    window->command(CMD_NEXT);
    window->command(CMD_PREVIOUS);
    ASSERT_EQ(shown(), pic("big.jpg"));
    EXPECT_TRUE(test::sameColour(ownCentre(), 0x2040C0, 12)) << std::hex << ownCentre();
}

// A BMP too large to be copied whole is decoded where it lies, a window of rows at a time, and the
// picture keeps no copy of it: 100 % reads the file again, and only while it is the file decoded.
class MorePixelsInParts : public DecodedShow {
protected:
    // 32-bit rows of 4200 x 4200: 67 MiB of file, just over the size read whole.
    static constexpr int kSide = 4200;
    static bool writeBmp32(const std::string& path, uint32_t rgb, int kSide = MorePixelsInParts::kSide) {
        std::vector<uint8_t> head(54, 0);
        auto put = [&](size_t at, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) head[at + i] = uint8_t(v >> (8 * i));
        };
        const uint32_t pixels = uint32_t(kSide) * kSide * 4;
        head[0] = 'B', head[1] = 'M';
        put(2, 54 + pixels, 4), put(10, 54, 4), put(14, 40, 4), put(18, kSide, 4), put(22, kSide, 4);
        put(26, 1, 2), put(28, 32, 2);
        std::vector<uint8_t> row(size_t(kSide) * 4);
        for (int x = 0; x < kSide; ++x) put32(row.data() + x * 4, rgb);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
        for (int y = 0; y < kSide && ok; ++y) ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
        return std::fclose(f) == 0 && ok;
    }
    static void put32(uint8_t* p, uint32_t rgb) {
        p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16), p[3] = 0;
    }
    void SetUp() override {
        DecodedShow::SetUp();
        ASSERT_TRUE(writeBmp32(pic("huge.bmp"), 0xC04020));
        ASSERT_GT(uint64_t(kSide) * kSide * 4, kWholeFileBytes);
        showFrom({"huge.bmp", "a.bmp"}, 0);
        ASSERT_EQ(shown(), pic("huge.bmp"));
        window->pump(200);
        ASSERT_TRUE(window->waitForDecodes());
        at = v->picture.own.size;
    }
    uint32_t ownCentre() const { return ownCentreOf(v->picture); }
    bool whole() const { return v->picture.own.size == Size{kSide, kSide}; }
    Size at;
};

TEST_F(MorePixelsInParts, OneHundredPercentReadsTheFileAgain) {
    EXPECT_FALSE(v->picture.source) << "no copy of the file is kept";
    EXPECT_LT(at.width, kSide) << "fitted into the window, it is reduced as it is read";
    EXPECT_TRUE(test::sameColour(ownCentre(), 0xC04020, 2)) << std::hex << ownCentre();
    window->command(CMD_ZOOM_100);
    ASSERT_TRUE(test::pumpUntil([&] { return whole(); }, 30000));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_FALSE(v->picture.source);
    EXPECT_TRUE(test::sameColour(ownCentre(), 0xC04020, 2)) << std::hex << ownCentre();
}

// 6100 x 6100: its pixels pass the budget a picture may hold whole. 100 % decodes the part in view
// alone, at full size, and a scroll far away asks for the part it brings into view.
TEST_F(MorePixelsInParts, OverTheBudgetOneHundredPercentDecodesThePartInView) {
    const int side = 6100;
    ASSERT_GT(uint64_t(side) * side * 4, kFullPixelBudget);
    ASSERT_TRUE(writeBmp32(pic("larger.bmp"), 0x30A050, side));
    showFrom({"larger.bmp", "a.bmp"}, 0);
    ASSERT_EQ(shown(), pic("larger.bmp"));
    window->pump(200);
    ASSERT_TRUE(window->waitForDecodes());
    const Size fitted = v->picture.own.size;
    ASSERT_LT(fitted.width, side);
    window->command(CMD_ZOOM_100);
    ASSERT_TRUE(test::pumpUntil([&] { return v->picture.detail != nullptr; }, 30000));
    ASSERT_TRUE(window->waitForDecodes());
    EXPECT_EQ(v->picture.own.size, fitted) << "the whole is not decoded again";
    const PictureDetail& first = *v->picture.detail;
    EXPECT_LE(first.bytes(), kKeptDecodeBytes);
    const uint8_t* p = first.pixels.get() + (size_t(first.size.height / 2) * first.size.width + first.size.width / 2) * 4;
    EXPECT_TRUE(test::sameColour((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0], 0x30A050, 2));
    EXPECT_TRUE(test::sameColour(centrePixel(), 0x30A050, 2)) << std::hex << centrePixel();
    const Rect before = first.area;
    // Far down and to the right: a part of its own.
    for (int i = 0; i < 30; ++i) {
        window->command(CMD_SCROLL_RIGHT);
        window->command(CMD_SCROLL_DOWN);
    }
    ASSERT_TRUE(test::pumpUntil([&] { return v->picture.detail && v->picture.detail->area != before; }, 30000));
    EXPECT_GT(v->picture.detail->area.left, before.left);
    EXPECT_GT(v->picture.detail->area.top, before.top);
}

TEST_F(MorePixelsInParts, AFileChangedBeforeTheDecodeAgainFailsCleanly) {
    Sleep(20);  // a later write time
    ASSERT_TRUE(writeBmp32(pic("huge.bmp"), 0x2040C0));
    window->command(CMD_ZOOM_100);
    window->pump(500);
    ASSERT_TRUE(window->waitForDecodes());
    // The picture on show stays as it was decoded, enlarged from its pixels; nothing of the changed
    // file is taken.
    EXPECT_EQ(v->picture.own.size, at);
    EXPECT_TRUE(test::sameColour(ownCentre(), 0xC04020, 2)) << std::hex << ownCentre();
    EXPECT_EQ(shown(), pic("huge.bmp"));
    // The changed file is what the next show of it decodes.
    window->command(CMD_NEXT);
    window->command(CMD_PREVIOUS);
    ASSERT_EQ(shown(), pic("huge.bmp"));
    EXPECT_TRUE(test::sameColour(ownCentre(), 0x2040C0, 2)) << std::hex << ownCentre();
}

TEST(AheadBudget, ASixteenthOfTheMachineWithinBounds) {
    const uint64_t MiB = uint64_t(1) << 20;
    struct Case {
        uint64_t physical, budget;
    } cases[] = {{0, 64 * MiB},           {512 * MiB, 64 * MiB},   {1024 * MiB, 64 * MiB},
                 {2048 * MiB, 128 * MiB}, {4096 * MiB, 256 * MiB}, {8192 * MiB, 512 * MiB},
                 {65536 * MiB, 512 * MiB}};
    for (const Case& c : cases) EXPECT_EQ(aheadBudgetFor(c.physical), c.budget) << c.physical / MiB << " MiB";
    EXPECT_GE(defaultAheadBudget(), 64 * MiB);
    EXPECT_LE(defaultAheadBudget(), 512 * MiB);
}

}  // namespace

namespace {

// A decode that does not end when asked (the platform's cannot be cut short): the window closes
// within the stop's wait all the same, and the decode finishes on its own afterwards.
TEST_F(DecodedShow, ClosingNeverWaitsLongForADecodeInProgress) {
    showFrom({"a.bmp"}, 0);
    gate().hold(pic("c.bmp"));
    setExhibit({"a.bmp", "c.bmp"}, 0);  // nothing of it decoded ahead
    window->commandWithoutWaiting(CMD_NEXT);
    ASSERT_TRUE(gate().waitUntilHeldAt(pic("c.bmp")));
    const DWORD start = GetTickCount();
    window->close();
    const DWORD spent = GetTickCount() - start;
    EXPECT_LT(spent, Decoder::kStopWait + 500) << "the close waited " << spent << " ms";
    gate().releaseAll();
}

}  // namespace
