# The unit tests of the window-free modules: the same files the Windows build runs, none of them
# includes <windows.h> or the in-process harness. A listed file that is missing stops the
# configuration: the native run must never shrink without anyone noticing.
foreach(test_source
    tests/core/command_line_tokens.cpp
    tests/core/settings_tables_test.cpp
    tests/core/settings_text_test.cpp
    tests/core/text_test.cpp
    tests/core/hand_off_test.cpp
    tests/display/geometry_fit.cpp
    tests/display/geometry_place.cpp
    tests/display/status_text.cpp
    tests/display/monitor_rules_test.cpp
    tests/display/paint_arithmetic.cpp
    tests/display/transition_sequences.cpp
    tests/image/image_check_test.cpp
    tests/image/platform_worker_rules.cpp
    tests/image/exif_orientation.cpp
    tests/image/decode_test.cpp
    tests/image/webp_decode.cpp
    tests/image/heif_check_test.cpp
    tests/image/animation_compose.cpp
    tests/image/colour_test.cpp
    tests/support/colour_profiles.cpp
    tests/image/fixtures.cpp
    tests/image/downscale_box.cpp
    tests/image/downscale_lanczos.cpp
    tests/image/downscale_stream.cpp
    tests/exhibit/exhibit_rules_test.cpp
    tests/exhibit/opening_text.cpp
    tests/desktop/desktop_rules_test.cpp
    tests/fileops/fileops_rules_test.cpp
    tests/control/dialogs_rules_test.cpp
    tests/control/layers_rules_test.cpp
    tests/control/navigation_rules_test.cpp
    tests/control/timer_rules_test.cpp)
  if(NOT EXISTS ${ROOT}/${test_source})
    message(FATAL_ERROR "native tests: ${test_source} is listed but missing")
  endif()
  list(APPEND WINDOW_FREE_TESTS ${ROOT}/${test_source})
endforeach()
