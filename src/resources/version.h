// The program's version, written once: the resource script (the version block, the About box)
// and the code (the settings file's stamp) take it from here. The manifest and the help text
// name it too; a test compares them with it.
#pragma once

#define VIMORA_VERSION_MAJOR 1
#define VIMORA_VERSION_MINOR 95

#define VIMORA_TEXT_OF(x) #x
#define VIMORA_TEXT(x) VIMORA_TEXT_OF(x)
// "1.95"
#define VIMORA_VERSION_TEXT VIMORA_TEXT(VIMORA_VERSION_MAJOR.VIMORA_VERSION_MINOR)
// "Vimora 1.95", the About box's first line
#define VIMORA_NAME_AND_VERSION VIMORA_TEXT(Vimora VIMORA_VERSION_MAJOR.VIMORA_VERSION_MINOR)
