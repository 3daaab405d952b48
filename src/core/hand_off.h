// The hand-off of a later start's command line to the instance already running, as its bytes
// travel between the two processes. Window-free: the sending and receiving code is in app.cpp.
//
// A line of at most 255 bytes goes as the name of a global atom with message 1027, as it always
// has (an atom holds 255 characters; what the narrow calls give back of a longer name is not
// reliable). A longer line goes whole by WM_COPYDATA to the hidden window, under its own tag, and
// is never cut; an instance that does not know the tag answers 0 and the later start runs by itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/text.h"
#include "core/types.h"

// The most bytes a command line may have to go as an atom.
constexpr std::size_t kHandOffAtomBytes = 255;
// The copy-data tag of a whole command line ("VmCL").
constexpr uint32_t kHandOffCopyDataTag = 0x4C436D56u;

// Does the line go by atom (message 1027)? An empty line does: it goes as atom 0.
bool handOffFitsAtom(const char* line);

// The command line a copy-data hand-off carries, checked before anything uses it: the tag, a size
// of 1 to kCommandLineSize bytes, the terminator as its last byte and nowhere before, and, in the
// UTF-8 code page, well-formed UTF-8. Anything else is refused: false, `line` empty.
bool takeHandOffPayload(uint64_t tag, const void* data, std::size_t size, NarrowEncoding encoding,
                        char (&line)[kCommandLineSize]);
