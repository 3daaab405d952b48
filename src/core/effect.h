// What must happen after a handler has changed its room's state. A handler below control returns
// one instead of calling back up; the dispatcher, or the caller in control, carries it out
// (control/dispatcher.h, carryOut).
#pragma once
#include <cstdint>

enum class Effect : uint8_t {
    None,       // nothing more
    Repaint,    // the window painted again as it is laid out
    Relayout,   // the picture laid out again for the layer in force (the window wrapped, cropped...)
    ShowAgain,  // the current entry shown (decoded, laid out, painted): it changed, or the exhibit did
    Rescan,     // the root folder read again, then the entry shown before it shown again
};
