// The status bar (control 500) along the bottom of the main window, and the window caption.
#pragma once
#include <windows.h>

#include <cstdint>

struct Viewer;

constexpr int kStatusParts = 7;
constexpr int kStatusPartCount = 4;      // position / count
constexpr int kStatusPartCountdown = 5;  // written by the slide timer
constexpr int kStatusPartHint = 6;

// Creates the bar (parts, "\tF1", "\t!" while the slideshow is stopped); turns the option off on failure.
void createStatusBar(Viewer& viewer);
// The bar's font, height and parts for viewer.dpi and the texts it shows (nothing without a bar).
void fitStatusBarToDpi(Viewer& viewer);
// Destroys the bar if there is one; statusBarWindow becomes null.
void removeStatusBar(Viewer& viewer);
// Holds the status bar's drawing while several parts change, and has it painted once afterwards
// (by its own paint message, after the handler that changed them) instead of once for every part.
class StatusBarBatch {
public:
    explicit StatusBarBatch(HWND bar);
    ~StatusBarBatch();
    void note(bool changed) { changed_ = changed_ || changed; }
    StatusBarBatch(const StatusBarBatch&) = delete;
    StatusBarBatch& operator=(const StatusBarBatch&) = delete;

private:
    HWND bar_;
    bool changed_ = false;
    bool owed_ = false;  // the bar had a paint pending when the batch began
};

// Writes one part's text (no flags); a part that shows that text already is left alone. True when
// the text changed; nothing, and false, while there is no bar.
bool setStatusPart(Viewer& viewer, int part, const char* text);
// Parts 0 to 4 for the current picture; nothing for an empty picture. Outside collage with scrolling
// possible it also sets overflowX and overflowY. Takes the exhibit lock briefly: never call it while
// holding the lock.
void updateStatusBar(Viewer& viewer);
// The caption, and the tray tip when the tray icon is shown. Takes the exhibit lock briefly.
void updateCaption(Viewer& viewer);
// The same for a picture shown at `zoomPercent` and `shownWidth` x `shownHeight` (a collage tile)
// instead of the normal paint's zoomNow and displayed size.
void updateCaption(Viewer& viewer, uint32_t zoomPercent, int32_t shownWidth, int32_t shownHeight);
