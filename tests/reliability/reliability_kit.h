// Shared pieces of the reliability suite: hand-made image files that the GDI+ encoders cannot
// write (16-bit PNG, CMYK JPEG, a PNG header claiming an absurd size), the process figures the
// leak checks read, and small helpers for driving the whole program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rel {

// A PNG of w x h pixels with the given bit depth and colour type, its scanlines (filter byte 0
// each) carried in stored deflate blocks, so no compressor is needed. `sample` gives the value
// of every sample (bit depth 16: written big-endian).
bool writeRawPng(const std::string& path, uint32_t w, uint32_t h, int bitDepth, int colourType,
                 uint16_t (*sample)(uint32_t x, uint32_t y, int channel));
// The signature, an IHDR claiming w x h (8-bit RGB) and one IDAT holding a few rows of data,
// then IEND: the header promises far more pixels than the file carries.
bool writePngClaimingSize(const std::string& path, uint32_t w, uint32_t h);
// A complete, valid 8-bit RGB PNG of w x h black pixels whose data is one deflate stream of
// long repeats: a few bytes of file per kilobyte of picture (30000 x 30000 is about 17 MB).
bool writePngBomb(const std::string& path, uint32_t w, uint32_t h);
// A baseline JPEG with four components (CMYK, Adobe APP14 marker), every block a flat colour.
// `inks` are the four 8-bit component values (as stored, before any inversion).
bool writeCmykJpeg(const std::string& path, int w, int h, const uint8_t inks[4]);

// What a process holds now.
struct ProcessFigures {
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    SIZE_T privateBytes = 0;
    SIZE_T peakPrivateBytes = 0;
    SIZE_T peakWorkingSet = 0;
};
// For this process, where GetGuiResources answers 0 (Wine 8 does), the GDI and USER counts are
// found by asking about every handle value instead (see countGdiObjects, countUserObjects).
ProcessFigures processFigures(HANDLE process = GetCurrentProcess());
// Live GDI objects of this process, by asking GetObjectType about every 16-bit handle index
// (Wine accepts a handle without its generation half); `byType` (indexed by OBJ_* up to 15)
// gets the count of each kind when given.
DWORD countGdiObjects(DWORD* byType = nullptr);
// Windows of this process (top level and children, but the input-method window) and menus
// alive in it, the menus found the same way.
DWORD countUserObjects();

// The lines of a text file, without line ends (CR LF or LF); empty when missing.
std::vector<std::string> readLines(const std::string& path);

// Writes a small file with one CreateFile and one WriteFile (the harness's writeFile makes
// parent folders first, which costs more than the file under Wine when thousands are made).
bool writeSmallFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Under Wine: the host path of a Windows path (empty elsewhere or when it has none).
std::string hostPath(const std::string& windowsPath);
// Under Wine: runs `script` with the host's /bin/sh in the host folder of `windowsFolder` and
// waits for it. Wine looks up every new name case-insensitively by reading the whole folder,
// so making 10,000 files in one folder through CreateFile takes half a minute there, and
// 100,000 in a tree several minutes; the host shell makes them in a second. False when there is
// no host shell (real Windows): the caller then makes its files through Win32.
bool runHostShell(const std::string& windowsFolder, const std::string& script);
// Removes a whole tree through the host shell where there is one (deleting through Wine costs
// about half a millisecond a file); the harness's removal does the rest either way.
void removeTreeQuickly(const std::string& windowsPath);
// The bytes as a printf format of octal escapes, for a host script that writes binary files.
std::string octalEscapes(const std::vector<uint8_t>& bytes);

// A small, valid 1 x 1 24-bit BMP, the bytes of a file.
std::vector<uint8_t> tinyBmp(uint32_t rgb);

}  // namespace rel
