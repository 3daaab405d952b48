// Hostile folder trees: a path that reaches 259 characters and files beyond it, a folder whose
// access list denies everyone, folders that are listed but cannot be read, a symbolic-link loop,
// 10,000 files in one folder, names with spaces, dots and bytes outside ASCII. The scan ends,
// takes every file that fits and no path that was cut; the real program runs on the tree and
// exits 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "exhibit/scan.h"
#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

std::wstring longForm(const std::string& path) { return L"\\\\?\\" + std::wstring(path.begin(), path.end()); }

// Files and folders through the long-path form, so paths beyond 259 characters can be made.
bool makeLongFolder(const std::string& path) {
    return CreateDirectoryW(longForm(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
bool writeLongFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

// A directory symbolic link. Wine 8 answers CreateSymbolicLinkA with success and makes
// nothing, so under Wine the link is made on the host side by its own ln, started through
// Wine with the host path of the link. Returns false when neither way gives a link.
bool makeFolderLink(const std::string& link, const std::string& relativeTarget) {
    std::string target = relativeTarget;
    std::replace(target.begin(), target.end(), '/', '\\');
    CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    auto present = [&] {
        DWORD a = GetFileAttributesA(link.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (present()) return true;
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix || GetFileAttributesA("Z:\\bin\\ln") == INVALID_FILE_ATTRIBUTES) return false;
    std::wstring wide(link.begin(), link.end());
    char* unixLink = toUnix(wide.c_str());
    if (!unixLink) return false;
    std::string unixTarget = relativeTarget;
    std::replace(unixTarget.begin(), unixTarget.end(), '\\', '/');
    std::string line = "Z:\\bin\\ln -s " + unixTarget + " " + unixLink;
    HeapFree(GetProcessHeap(), 0, unixLink);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return false;
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    for (int i = 0; i < 100 && !present(); ++i) Sleep(20);
    return present();
}

void removeFolderLink(const std::string& link) {
    if (!RemoveDirectoryA(link.c_str())) DeleteFileA(link.c_str());
}

struct Tree {
    std::string root;
    std::set<std::string> expected;   // image files the scan must find, outside the loop
    std::set<std::string> tooLong;    // image files whose paths exceed 259 characters
    std::string link;                 // the loop's link, empty when none could be made
    std::string denied;               // the folder with the empty access list
    std::string unrepresentable;      // a file whose name has no spelling in a legacy ANSI code page
    std::vector<std::string> unlistable;  // folders listed in their parent that cannot be read
};

bool buildTree(Tree& tree, const std::string& root) {
    tree.root = root;
    const std::vector<uint8_t> bmp = rel::tinyBmp(0x3366CC);
    auto image = [&](const std::string& relative) {
        std::string path = test::joinPath(root, relative);
        if (!test::makeParentFolders(path) || !test::writeFile(path, bmp)) return false;
        tree.expected.insert(path);
        return true;
    };
    bool ok = image("a.bmp");
    // 10,000 in one folder.
    std::string many = test::joinPath(root, "many");
    ok = ok && test::makeFolders(many);
    const char* digits = "0 1 2 3 4 5 6 7 8 9";
    std::string script = std::string("for a in ") + digits + "; do for b in " + digits + "; do for c in " + digits +
                         "; do for d in " + digits + "; do printf '" + rel::octalEscapes(bmp) +
                         "' > 0$a$b$c$d.bmp; done; done; done; done";
    bool byHost = ok && rel::runHostShell(many, script);
    for (int i = 0; ok && i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05d.bmp", i);
        std::string path = test::joinPath(many, name);
        if (!byHost) ok = rel::writeSmallFile(path, bmp);
        tree.expected.insert(path);
    }
    ok = ok && test::listFolder(many).size() == 10000;
    // Spaces, dots, letters outside ASCII (in the active code page, UTF-8 under the manifest), a
    // hidden dot-name.
    for (const char* name : {"odd names\\with  two  spaces.bmp", "odd names\\x.y.z..bmp", "odd names\\.dotted.bmp",
                             "odd names\\café Ä ©.bmp", "odd names\\dots.and spaces.d\\inner file.bmp",
                             "odd names\\été\\ü.bmp", "odd names\\ leading space.bmp"})
        ok = ok && image(name);
    // A name made through the wide calls, as another program would: in the UTF-8 code page the
    // enumeration spells it whole; in a legacy code page it spells it with '?', which opens nothing.
    if (GetACP() == CP_UTF8) tree.expected.insert(test::joinPath(root, "odd names\\中.bmp"));
    else tree.unrepresentable = test::joinPath(root, "odd names\\?.bmp");
    {
        std::wstring wide = longForm(test::joinPath(root, "odd names")) + L"\\\u4e2d.bmp";
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ok = ok && h != INVALID_HANDLE_VALUE;
        DWORD written = 0;
        if (h != INVALID_HANDLE_VALUE) {
            WriteFile(h, bmp.data(), DWORD(bmp.size()), &written, nullptr);
            CloseHandle(h);
        }
    }
    // A chain of folders whose last one leaves room for short names only: files of 258 and 259
    // characters fit, 260 and more do not; a subfolder beyond 259 holds a file of its own.
    std::string deep = test::joinPath(root, "deep");
    ok = ok && makeLongFolder(deep);
    while (ok && deep.size() + 41 < 240) {
        deep += "\\" + std::string(40, 'd');
        ok = makeLongFolder(deep);
    }
    std::string last = deep + "\\" + std::string(250 - deep.size() - 1, 'e');  // 250 characters
    ok = ok && makeLongFolder(last);
    for (const char* name : {"abc.bmp", "abcd.bmp"}) {  // 258, 259
        std::string path = last + "\\" + name;
        ok = ok && writeLongFile(path, bmp);
        tree.expected.insert(path);
    }
    for (const char* name : {"abcde.bmp", "abcdefghijklmnop.bmp"}) {  // 260, 271
        std::string path = last + "\\" + name;
        ok = ok && writeLongFile(path, bmp);
        tree.tooLong.insert(path);
    }
    std::string beyond = last + "\\" + std::string(20, 'f');  // a folder of 271 characters
    ok = ok && makeLongFolder(beyond);
    ok = ok && writeLongFile(beyond + "\\g.bmp", bmp);
    tree.tooLong.insert(beyond + "\\g.bmp");
    // A folder nobody may read. Windows refuses its listing; Wine, running as root here, still
    // lists it: either way it may only add its own file.
    ok = ok && image("denied\\x.bmp");
    tree.denied = test::joinPath(root, "denied");
    tree.expected.erase(tree.denied + "\\x.bmp");
    {
        SECURITY_DESCRIPTOR sd;
        ACL acl;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        InitializeAcl(&acl, sizeof acl, ACL_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE);
        ok = ok && SetFileSecurityA(tree.denied.c_str(), DACL_SECURITY_INFORMATION, &sd);
    }
    // Folders that may not be readable, made on the host side under Wine: a name that is no valid
    // UTF-8 (in a legacy code page its parent lists it with '?' in its name, and that name opens
    // nothing; in the UTF-8 code page Wine lists it with U+FFFD and that name opens) and a name
    // ending in a dot (which Windows paths drop). An image in one that cannot be read must not be
    // reached; one that can be read is an ordinary folder whose image the scan finds.
    const std::string bytes = rel::octalEscapes(bmp);
    if (ok && rel::runHostShell(root, "bad=\"$(printf 'bad\\377\\376name')\"; mkdir \"$bad\" 'dot.' && printf '" +
                                          bytes + "' > \"$bad/in.bmp\" && printf '" + bytes + "' > 'dot./in.bmp'")) {
        for (const std::string& name : test::listFolder(root)) {
            if (name.rfind("bad", 0) != 0 && name != "dot.") continue;
            WIN32_FIND_DATAA item;
            HANDLE find = FindFirstFileA((test::joinPath(root, name) + "\\*").c_str(), &item);
            if (find != INVALID_HANDLE_VALUE) {
                FindClose(find);
                tree.expected.insert(test::joinPath(test::joinPath(root, name), "in.bmp"));
                continue;  // readable after all: an ordinary folder for the scan
            }
            tree.unlistable.push_back(test::joinPath(root, name));
        }
    }
    // loop\b\up points back at loop: every pass through it is a longer spelling of the same folders.
    ok = ok && image("loop\\l.bmp") && image("loop\\b\\m.bmp");
    if (ok && makeFolderLink(test::joinPath(root, "loop\\b\\up"), "../../loop")) tree.link = test::joinPath(root, "loop\\b\\up");
    return ok;
}

// Gives the denied folder its access back and removes the link, so the tree can be removed.
void unbuildTree(const Tree& tree) {
    if (!tree.denied.empty()) {
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
        SetFileSecurityA(tree.denied.c_str(), DACL_SECURITY_INFORMATION, &sd);
    }
    if (!tree.link.empty()) removeFolderLink(tree.link);
    for (const std::string& path : tree.tooLong) DeleteFileW(longForm(path).c_str());
    rel::removeTreeQuickly(tree.root);
}

class FolderTrees : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("trees");
        tree_ = new Tree;
        DWORD start = GetTickCount();
        built_ = buildTree(*tree_, dir_->path("root"));
        std::printf("[ tree     ] %zu files made in %lu ms, link %s\n", tree_->expected.size(), GetTickCount() - start,
                    tree_->link.empty() ? "not possible" : "made");
    }
    static void TearDownTestSuite() {
        unbuildTree(*tree_);
        delete tree_;
        delete dir_;
    }
    static test::TempDir* dir_;
    static Tree* tree_;
    static bool built_;
};
test::TempDir* FolderTrees::dir_ = nullptr;
Tree* FolderTrees::tree_ = nullptr;
bool FolderTrees::built_ = false;

TEST_F(FolderTrees, ScanEndsTakesEveryFileThatFitsAndNoCutPath) {
    ASSERT_TRUE(built_);
    const Tree& tree = *tree_;
    auto viewer = std::make_unique<Viewer>();
    viewer->settings.peek = 0;
    viewer->settings.subfolders = 1;
    viewer->settings.hidden = 1;
    DWORD start = GetTickCount();
    readFolderTree(*viewer, tree.root.c_str());
    DWORD took = GetTickCount() - start;
    std::vector<std::string> paths = test::orderPaths(*ExhibitLock(*viewer));
    std::printf("[ tree     ] scan %lu ms, %zu entries, %zu unreadable folders\n", took, paths.size(),
                tree.unlistable.size());

    std::map<std::string, int> seen;
    std::string loopPrefix = test::joinPath(tree.root, "loop") + "\\";
    size_t throughLink = 0;
    for (const std::string& p : paths) {
        ++seen[p];
        EXPECT_LE(p.size(), 259u) << p;
        EXPECT_EQ(tree.tooLong.count(p), 0u) << "a path beyond 259 characters: " << p;
        if (p.rfind(loopPrefix, 0) == 0) {
            // Through the link: the same two files under ever longer spellings; each opens.
            DWORD a = GetFileAttributesA(p.c_str());
            EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) << "no such file: " << p;
            std::string tail = p.substr(p.rfind('\\') + 1);
            EXPECT_TRUE(tail == "l.bmp" || tail == "m.bmp") << p;
            if (p.find("\\up\\") != std::string::npos) ++throughLink;
            continue;
        }
        for (const std::string& folder : tree.unlistable)
            EXPECT_NE(p.rfind(folder + "\\", 0), 0u) << "from a folder that cannot be read: " << p;
        if (p == tree.denied + "\\x.bmp" || p == tree.unrepresentable) continue;
        EXPECT_EQ(tree.expected.count(p), 1u) << "not a file of the tree (cut?): " << p;
    }
    for (const auto& s : seen) EXPECT_EQ(s.second, 1) << "listed twice: " << s.first;
    for (const std::string& p : tree.expected) EXPECT_EQ(seen.count(p), 1u) << "missing: " << p;
    size_t many = std::count_if(paths.begin(), paths.end(), [&](const std::string& p) {
        return p.rfind(test::joinPath(tree.root, "many") + "\\", 0) == 0;
    });
    EXPECT_EQ(many, 10000u);
    if (!tree.link.empty()) {
        EXPECT_GT(throughLink, 0u) << "the link was not followed at all";
        std::printf("[ tree     ] %zu entries through the link before the paths grew too long\n", throughLink);
    }
}

TEST_F(FolderTrees, LinkLoopCanBeMade) {
    ASSERT_TRUE(built_);
    if (tree_->link.empty()) GTEST_SKIP() << "no symbolic link can be made here";
    WIN32_FIND_DATAA item;
    HANDLE find = FindFirstFileA((tree_->link + "\\*").c_str(), &item);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
}

// The real program on the tree: it shows images while the worker reads on, answers, closes with
// exit code 0, and logs no file but (in a legacy code page) the one whose name the ANSI
// enumeration cannot spell.
TEST_F(FolderTrees, WholeProgramRunsOnTheTree) {
    ASSERT_TRUE(built_);
    test::TempDir programDir("treesexe");
    test::Program vimora(programDir.path());
    ASSERT_TRUE(vimora.start("-notransitions -noslide " + tree_->root, true, 30000));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(vimora.sendCommand(i % 3 ? CMD_NEXT : CMD_PREVIOUS, 20000)) << i;
    // Wait for the worker to finish (its Current command runs after it), then go round once more.
    Sleep(3000);
    for (int id : {CMD_LAST, CMD_FIRST, CMD_NEXT}) ASSERT_TRUE(vimora.sendCommand(id, 20000));
    vimora.close();
    EXPECT_EQ(vimora.waitExit(20000), 0);
    for (const std::string& line : rel::readLines(programDir.path("errors.log")))
        EXPECT_EQ(line, tree_->unrepresentable) << "logged: " << line;
}

// A file named where a folder is expected: the empty-exhibit message, the folder dialog
// (cancelled), and the program still runs and closes cleanly.
TEST_F(FolderTrees, WholeProgramOnAFileGivenAsFolder) {
    ASSERT_TRUE(built_);
    test::TempDir programDir("treesfile");
    test::Program vimora(programDir.path());
    ASSERT_TRUE(vimora.start("-nosubfolders " + test::joinPath(tree_->root, "a.bmp\\"), false));
    test::DialogAnswerer answers(vimora.processId());
    test::DialogRule any;
    any.button = IDCANCEL;
    any.times = -1;
    answers.add(any);
    ASSERT_TRUE(vimora.waitForMainWindow(15000));
    answers.waitAnswered(1, 5000);
    EXPECT_TRUE(vimora.sendCommand(CMD_NEXT, 15000));
    vimora.close();
    EXPECT_EQ(vimora.waitExit(20000), 0);
}

}  // namespace
