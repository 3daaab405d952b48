# Two small Windows console programs for tools/run.sh, both on the fixture library the tests use:
# the sample-gallery generator, run through tools/wine-run by the `gallery` target to write
# <build>/gallery (only when the gallery is missing or the generator changed), and the check that
# a screenshot shows Vimora showing a picture. Both are part of ALL, so the test command's build
# catches a tool that no longer builds.
include(${CMAKE_SOURCE_DIR}/tests/support/fixtures.cmake)

foreach(tool gengallery shotcheck)
  add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/${tool}.cpp)
  target_link_libraries(${tool} PRIVATE vimora_fixtures)
  target_link_options(${tool} PRIVATE ${VIMORA_LINK_FLAGS} -mconsole)
endforeach()
target_link_libraries(shotcheck PRIVATE shell32)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gallery/.complete
  COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:gengallery> gallery
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS gengallery
  COMMENT "Writing the sample gallery")
add_custom_target(gallery DEPENDS ${CMAKE_BINARY_DIR}/gallery/.complete)
