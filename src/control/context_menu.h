// The context menu with its pinnable submenus and check marks.
#pragma once

struct Viewer;

void showContextMenu(Viewer& viewer, int x, int y, int position);
