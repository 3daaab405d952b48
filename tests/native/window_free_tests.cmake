# The unit tests of the window-free modules: the same files the Windows build runs, none of them
# includes <windows.h> or the in-process harness.
list(APPEND WINDOW_FREE_TESTS
  ${ROOT}/tests/core/command_line_tokens.cpp
  ${ROOT}/tests/display/geometry_fit.cpp
  ${ROOT}/tests/display/geometry_place.cpp
  ${ROOT}/tests/display/status_text.cpp
  ${ROOT}/tests/display/paint_arithmetic.cpp
  ${ROOT}/tests/display/transition_sequences.cpp
  ${ROOT}/tests/exhibit/exhibit_rules_test.cpp
  ${ROOT}/tests/exhibit/opening_text.cpp
  ${ROOT}/tests/desktop/desktop_rules_test.cpp
  ${ROOT}/tests/fileops/fileops_rules_test.cpp)
