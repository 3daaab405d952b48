# The window-free product sources (no <windows.h> anywhere in their include chain), appended to
# the two the native build starts with. The settings reader's UTF-16 conversion, which the
# program's build has from the system, is UTF-8 here (narrow_text_utf8.cpp).
list(APPEND WINDOW_FREE_SOURCES
  ${ROOT}/src/core/settings_tables.cpp
  ${ROOT}/tests/native/narrow_text_utf8.cpp
  ${ROOT}/src/core/command_line_tokens.cpp
  ${ROOT}/src/core/text.cpp
  ${ROOT}/src/core/hand_off.cpp
  ${ROOT}/src/display/geometry.cpp
  ${ROOT}/src/display/monitor_rules.cpp
  ${ROOT}/src/display/status_text.cpp
  ${ROOT}/src/display/paint_rules.cpp
  ${ROOT}/src/display/transition_steps.cpp
  ${ROOT}/src/image/image_check.cpp
  ${ROOT}/src/image/platform_worker.cpp
  ${ROOT}/src/image/exif.cpp
  ${ROOT}/src/image/decode.cpp
  ${ROOT}/src/image/heif_container.cpp
  ${ROOT}/src/image/avif_decode.cpp
  ${ROOT}/tests/native/heic_none.cpp
  ${ROOT}/src/image/jxl_decode.cpp
  ${ROOT}/src/image/animation.cpp
  ${ROOT}/src/image/gif_blocks.cpp
  ${ROOT}/src/image/colour.cpp
  ${ROOT}/src/image/bmp_decode.cpp
  ${ROOT}/src/image/downscale.cpp
  ${ROOT}/src/exhibit/exhibit_rules.cpp
  ${ROOT}/src/exhibit/exhibit_state.cpp
  ${ROOT}/src/exhibit/opening_text.cpp
  ${ROOT}/src/desktop/desktop_rules.cpp
  ${ROOT}/src/fileops/fileops_rules.cpp
  ${ROOT}/src/control/control_rules.cpp)
