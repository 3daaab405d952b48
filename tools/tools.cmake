# The sample-gallery generator: a small Windows console program, run through tools/wine-run
# by the `gallery` target to write <build>/gallery. Not part of ALL: tools/run.sh asks for it,
# and it only runs when the gallery is missing.
add_executable(gengallery ${CMAKE_SOURCE_DIR}/tools/gengallery.cpp ${CMAKE_SOURCE_DIR}/tests/support/images.cpp
                          ${CMAKE_SOURCE_DIR}/tests/support/files.cpp)
target_include_directories(gengallery PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(gengallery PRIVATE gdiplus gdi32 user32)
target_link_options(gengallery PRIVATE ${VIMORA_LINK_FLAGS} -mconsole)
set_target_properties(gengallery PROPERTIES EXCLUDE_FROM_ALL ON)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gallery/.complete
  COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:gengallery> gallery
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS gengallery
  COMMENT "Writing the sample gallery")
add_custom_target(gallery DEPENDS ${CMAKE_BINARY_DIR}/gallery/.complete)
