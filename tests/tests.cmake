# GoogleTest from Debian's sources, built with the cross compiler. Another source tree:
# -DGTEST_SRC=/path/to/googletest.
set(GTEST_SRC /usr/src/googletest CACHE PATH "The GoogleTest source tree the tests are built with")
if(NOT EXISTS ${GTEST_SRC}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${GTEST_SRC} (run tools/setup.sh)")
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The harness: the fixtures (image files, temp folders) shared with the tools, and on top of them
# the in-process window, the whole program and the dialog answerer.
include(${CMAKE_SOURCE_DIR}/tests/support/fixtures.cmake)
file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(REMOVE_ITEM SUPPORT_SOURCES ${VIMORA_FIXTURE_SOURCES})
add_library(vimora_testsupport STATIC ${SUPPORT_SOURCES})
target_include_directories(vimora_testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vimora_testsupport PUBLIC vimora_fixtures vimora_lib gtest)

# Test programs share one Wine prefix and one display: windows, focus, the screen, the hot key,
# "Vimora" class lookups and the desktop registry values are shared between them, so by
# default they run one after the other. Configure with -DVIMORA_TESTS_SERIAL=OFF to let ctest -j
# run them side by side.
option(VIMORA_TESTS_SERIAL "Run the test programs one at a time" ON)

# One test program per subsystem folder; each is one ctest entry run through Wine.
foreach(area core resources exhibit image display control desktop fileops reliability)
  file(GLOB AREA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
  if(AREA_SOURCES)
    add_executable(test_${area} ${AREA_SOURCES} $<TARGET_OBJECTS:vimora_res>)
    target_link_libraries(test_${area} PRIVATE vimora_testsupport gtest_main)
    target_link_options(test_${area} PRIVATE ${VIMORA_LINK_FLAGS} -mconsole)
    add_dependencies(test_${area} Vimora)
    add_test(NAME ${area} COMMAND test_${area} --gtest_color=no)
    set_tests_properties(${area} PROPERTIES TIMEOUT 900
      ENVIRONMENT "VIMORA_EXE=$<TARGET_FILE:Vimora>")
    if(VIMORA_TESTS_SERIAL)
      set_tests_properties(${area} PROPERTIES RESOURCE_LOCK vimora_desktop)
    endif()
  endif()
endforeach()

# The DPI paths for real: the window-level DPI tests of the display program again, each in a
# prefix of its own made at that LogPixels (Wine reads it when a process starts, so one prefix
# cannot serve two DPIs at once). A prefix is made once per build tree, about 6 s each.
if(TARGET test_display)
  foreach(dpi 144 192)
    add_test(NAME display_dpi${dpi} COMMAND test_display --gtest_color=no --gtest_filter=DpiWindow.*)
    set_tests_properties(display_dpi${dpi} PROPERTIES TIMEOUT 300
      ENVIRONMENT "VIMORA_EXE=$<TARGET_FILE:Vimora>;VIMORA_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-dpi${dpi};VIMORA_LOGPIXELS=${dpi};VIMORA_EXPECT_DPI=${dpi}")
    if(VIMORA_TESTS_SERIAL)
      set_tests_properties(display_dpi${dpi} PROPERTIES RESOURCE_LOCK vimora_desktop)
    endif()
  endforeach()
endif()

# The AVIF and HEIC fixtures of the image tests, made by the host's encoders at build time.
include(${CMAKE_SOURCE_DIR}/tests/image/heif_fixtures.cmake)
if(TARGET test_image)
  add_dependencies(test_image heif_fixtures)
  set_property(TEST image APPEND PROPERTY ENVIRONMENT "VIMORA_HEIF_FIXTURES=${VIMORA_HEIF_FIXTURES}")
endif()

# A second process for the desktop, file-operation and control tests: the stand-in Blackbox
# shell and a harmless program for Explore and Help to start. It lands beside the test programs.
if(TARGET test_desktop OR TARGET test_fileops OR TARGET test_control)
  add_executable(standin WIN32 ${CMAKE_SOURCE_DIR}/tests/desktop/standin/standin.cpp)
  target_link_options(standin PRIVATE ${VIMORA_LINK_FLAGS})
  foreach(area desktop fileops control)
    if(TARGET test_${area})
      add_dependencies(test_${area} standin)
    endif()
  endforeach()
endif()

# The WebP and JPEG XL fixtures: pictures drawn by the tests' writers (tools/refsources.cpp), turned
# into those kinds and decoded again by the host's reference tools (tools/reference_fixtures.sh,
# tools/setup.sh installs them) into <build>/reference, which the image tests read.
find_program(VIMORA_CJXL cjxl)
find_program(VIMORA_CWEBP cwebp)
if(TARGET test_image AND NOT CMAKE_HOST_WIN32 AND VIMORA_CJXL AND VIMORA_CWEBP)
  add_executable(refsources ${CMAKE_SOURCE_DIR}/tools/refsources.cpp ${CMAKE_SOURCE_DIR}/tests/image/fixtures.cpp)
  target_link_libraries(refsources PRIVATE vimora_fixtures vimora::jpeg)
  target_link_options(refsources PRIVATE ${VIMORA_LINK_FLAGS} -mconsole)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/reference/.complete
    COMMAND ${CMAKE_COMMAND} -E rm -rf reference
    COMMAND ${CMAKE_COMMAND} -E make_directory reference
    COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:refsources> reference
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/reference_fixtures.sh reference
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS refsources ${CMAKE_SOURCE_DIR}/tools/reference_fixtures.sh
    COMMENT "Writing the WebP and JPEG XL reference fixtures")
  add_custom_target(reference_fixtures ALL DEPENDS ${CMAKE_BINARY_DIR}/reference/.complete)
  # Under Wine the build tree is on drive Z:.
  foreach(area image display)
    add_dependencies(test_${area} reference_fixtures)
    set_property(TEST ${area} APPEND PROPERTY ENVIRONMENT "VIMORA_REFERENCE=Z:${CMAKE_BINARY_DIR}/reference")
  endforeach()
else()
  message(WARNING "cjxl or cwebp not found (tools/setup.sh installs them): the WebP and JPEG XL reference tests are skipped")
endif()
