# The AVIF and HEIC fixtures: encoded at build time by the host's tools from our own source pictures,
# with the host decoders' pixels beside them (tools/heif_fixtures.sh). The image tests read them from
# VIMORA_HEIF_FIXTURES.
set(VIMORA_HEIF_FIXTURES ${CMAKE_BINARY_DIR}/heif)
add_custom_command(OUTPUT ${VIMORA_HEIF_FIXTURES}/.complete
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/heif_fixtures.sh ${VIMORA_HEIF_FIXTURES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/heif_fixtures.sh ${CMAKE_SOURCE_DIR}/tools/heif_sources.cpp
          ${CMAKE_SOURCE_DIR}/tests/support/heif_bytes.cpp ${CMAKE_SOURCE_DIR}/tests/support/heif_bytes.h
          ${CMAKE_SOURCE_DIR}/tests/support/image_bytes.cpp ${CMAKE_SOURCE_DIR}/src/image/heif_container.cpp
          ${CMAKE_SOURCE_DIR}/src/image/heif_container.h ${CMAKE_SOURCE_DIR}/src/image/exif.cpp
  COMMENT "Encoding the AVIF and HEIC fixtures")
add_custom_target(heif_fixtures DEPENDS ${VIMORA_HEIF_FIXTURES}/.complete)
