# The window-free product sources (no <windows.h> anywhere in their include chain), appended to
# the two the native build starts with.
list(APPEND WINDOW_FREE_SOURCES
  ${ROOT}/src/core/command_line_tokens.cpp
  ${ROOT}/src/display/geometry.cpp
  ${ROOT}/src/display/status_text.cpp
  ${ROOT}/src/display/paint_rules.cpp
  ${ROOT}/src/display/transition_steps.cpp
  ${ROOT}/src/display/exif.cpp
  ${ROOT}/src/display/downscale.cpp
  ${ROOT}/src/exhibit/exhibit_rules.cpp
  ${ROOT}/src/exhibit/opening_text.cpp
  ${ROOT}/src/desktop/desktop_rules.cpp
  ${ROOT}/src/fileops/fileops_rules.cpp
  ${ROOT}/src/control/control_rules.cpp)
