# The fixture code the tests and the tools share: picture files written through GDI+ or byte by
# byte, temp folders and small file helpers. It needs no GoogleTest and none of the program's
# code (core/holders.h is header-only), so the sample-gallery generator links it as the test
# harness does. Included by tests/tests.cmake and tools/tools.cmake, whichever comes first.
include_guard(GLOBAL)
set(VIMORA_FIXTURE_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/support/images.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/image_bytes.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/heif_bytes.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/files.cpp)
add_library(vimora_fixtures STATIC ${VIMORA_FIXTURE_SOURCES})
target_include_directories(vimora_fixtures PUBLIC ${CMAKE_SOURCE_DIR}/tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vimora_fixtures PUBLIC gdiplus gdi32 user32)
