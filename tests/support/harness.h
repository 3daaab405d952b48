// The test harness: everything a Vimora test needs beyond GoogleTest.
//   files.h       TempDir, file and folder helpers, CurrentDirectory
//   images.h      image fixtures in every format, broken files, decodeImage
//   windows.h     pumpMessages, texts, rectangles, client pixels, holdKeys, pressKey
//   mainwindow.h  the in-process main window and Viewer (MainWindow)
//   program.h     the whole program in a temp folder (Program)
//   answerer.h    the modal-dialog answerer (DialogAnswerer)
#pragma once
#include "support/answerer.h"
#include "support/files.h"
#include "support/images.h"
#include "support/mainwindow.h"
#include "support/program.h"
#include "support/windows.h"
