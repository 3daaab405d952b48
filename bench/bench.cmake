# Benchmark programs: each bench/<name>.cpp becomes bench_<name>.exe (run through tools/wine-run).
# They link the test harness too (image fixtures, temp folders, the in-process window, the whole program).
# A bench/floor_<name>.cpp is a floor instead: a bare program that a benchmark starts as the figure's
# reference, built as Vimora.exe is (static, windows subsystem) but linked only to the system's libraries.
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(source ${BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  if(name MATCHES "^floor_")
    add_executable(${name} WIN32 EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE gdiplus shell32 user32 gdi32)
    target_link_options(${name} PRIVATE ${VIMORA_LINK_FLAGS} -mwindows)
    if(name STREQUAL "floor_avif")
      target_link_libraries(${name} PRIVATE vimora::dav1d)  # the floor decodes with the same library
    endif()
    continue()
  endif()
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${source} $<TARGET_OBJECTS:vimora_res>)
  target_link_libraries(bench_${name} PRIVATE vimora_lib)
  if(TARGET vimora_testsupport)
    target_link_libraries(bench_${name} PRIVATE vimora_testsupport)
  endif()
  target_link_options(bench_${name} PRIVATE ${VIMORA_LINK_FLAGS} -mconsole)
endforeach()
# The library floors decode with the library they are the floor of.
if(TARGET floor_webp_show)
  target_link_libraries(floor_webp_show PRIVATE vimora::webp)
endif()
if(TARGET floor_jxl_show)
  target_link_libraries(floor_jxl_show PRIVATE vimora::jxl_threads vimora::jxl)
endif()
# The colour benchmark writes its photos through the tests' libjpeg fixture writer.
if(TARGET bench_colour)
  target_sources(bench_colour PRIVATE ${CMAKE_SOURCE_DIR}/tests/image/fixtures.cpp)
endif()
