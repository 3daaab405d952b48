# The codec libraries, built from Debian's source packages by tools/codecs.sh, as imported targets.
#
#   VIMORA_CODECS   the prefix the script made (include/, lib/, bin/):
#                   <build>/codecs/cross for the program, <native build>/codecs for tests/native.
#                   tools/test.sh, tools/run.sh and tools/native_check.sh run the script and pass it;
#                   left empty, configuring runs the script itself into <build>/codecs/<target>.
#
#   vimora::zlib  vimora::png  vimora::jpeg  vimora::gif      static (png brings zlib along)
#
# Include it after project(); VIMORA_CODECS_TARGET is cross (MinGW-w64) or native (clang, sanitizers).
if(NOT DEFINED VIMORA_CODECS_TARGET)
  if(CMAKE_CROSSCOMPILING)
    set(VIMORA_CODECS_TARGET cross)
  else()
    set(VIMORA_CODECS_TARGET native)
  endif()
endif()
set(VIMORA_CODECS "" CACHE PATH "The codec prefix made by tools/codecs.sh (empty: configuring builds it)")
get_filename_component(_vimora_codecs_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(VIMORA_CODECS)
  set(_vimora_codecs_prefix ${VIMORA_CODECS})
else()
  set(_vimora_codecs_prefix ${CMAKE_BINARY_DIR}/codecs/${VIMORA_CODECS_TARGET})
  message(STATUS "Building the codec libraries into ${_vimora_codecs_prefix} (cached after the first time)")
  execute_process(COMMAND bash ${_vimora_codecs_root}/tools/codecs.sh ${VIMORA_CODECS_TARGET}
                          --prefix ${_vimora_codecs_prefix}
                  RESULT_VARIABLE _vimora_codecs_rc)
  if(NOT _vimora_codecs_rc EQUAL 0)
    message(FATAL_ERROR "tools/codecs.sh ${VIMORA_CODECS_TARGET} failed")
  endif()
endif()
# A recipe change configures again, and so runs the script again.
file(GLOB _vimora_codec_recipes ${_vimora_codecs_root}/tools/codecs/*.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_vimora_codecs_root}/tools/codecs.sh ${_vimora_codec_recipes})

# vimora_codec(<name> <library file under lib/> [needs <target>...])
function(vimora_codec name file)
  set(path ${_vimora_codecs_prefix}/lib/${file})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: run tools/codecs.sh ${VIMORA_CODECS_TARGET} --prefix ${_vimora_codecs_prefix}")
  endif()
  add_library(vimora::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(vimora::${name} PROPERTIES
    IMPORTED_LOCATION ${path}
    INTERFACE_INCLUDE_DIRECTORIES ${_vimora_codecs_prefix}/include)
  cmake_parse_arguments(arg "" "" "needs" ${ARGN})
  if(arg_needs)
    set_property(TARGET vimora::${name} PROPERTY INTERFACE_LINK_LIBRARIES ${arg_needs})
  endif()
endfunction()

vimora_codec(zlib libz.a)
vimora_codec(png  libpng.a needs vimora::zlib)
vimora_codec(jpeg libjpeg.a)
vimora_codec(gif  libgif.a)
set(VIMORA_CODEC_LIBS vimora::jpeg vimora::png vimora::zlib vimora::gif)
