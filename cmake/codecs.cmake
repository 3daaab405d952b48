# The codec libraries, built from Debian's source packages by tools/codecs.sh, as imported targets.
#
#   VIMORA_CODECS   the prefix the script made (include/, lib/, bin/):
#                   <build>/codecs/cross for the program, <native build>/codecs for tests/native.
#                   tools/test.sh, tools/run.sh and tools/native_check.sh run the script and pass it;
#                   left empty, configuring runs the script itself into <build>/codecs/<target>.
#
#   vimora::zlib  vimora::png  vimora::jpeg  vimora::gif      static (png brings zlib along)
#   vimora::webp (decoder; vimora::webpdemux brings it along)  vimora::lcms2  vimora::dav1d
#   cross only, static: vimora::jxl (decoder, with highway and brotli; JXL_STATIC_DEFINE),
#       vimora::jxl_threads (its thread runner; JXL_THREADS_STATIC_DEFINE)
#   cross only, LGPL DLLs to load beside the exe: vimora::heif (needs libde265.dll), vimora::de265;
#       VIMORA_CODEC_DLLS lists the two DLL files, and vimora_codec_dlls_beside(<target>) copies
#       them next to that target's file after each build; vimora_codec_licences_beside(<target>)
#       copies the libraries' licence notices (licences/licence-<package>.txt) there too.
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

vimora_codec(webp        libwebpdecoder.a)
vimora_codec(webpdemux   libwebpdemux.a needs vimora::webp)
vimora_codec(lcms2       liblcms2.a)
vimora_codec(dav1d       libdav1d.a)
list(APPEND VIMORA_CODEC_LIBS vimora::webpdemux vimora::webp vimora::lcms2 vimora::dav1d)

# Natively these come when the script was asked for them (tools/codecs.sh native ... jxl heif).
if(VIMORA_CODECS_TARGET STREQUAL "native" AND EXISTS ${_vimora_codecs_prefix}/lib/libjxl_dec.a)
  set(_vimora_jxl ON)
endif()
if(VIMORA_CODECS_TARGET STREQUAL "cross" OR _vimora_jxl)
  vimora_codec(hwy         libhwy.a)
  vimora_codec(brotlicommon libbrotlicommon.a)
  vimora_codec(brotlidec   libbrotlidec.a needs vimora::brotlicommon)
  vimora_codec(jxl         libjxl_dec.a needs vimora::brotlidec vimora::hwy)
  vimora_codec(jxl_threads libjxl_threads.a)
  set_property(TARGET vimora::hwy APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS HWY_STATIC_DEFINE)
  set_property(TARGET vimora::jxl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS JXL_STATIC_DEFINE VIMORA_HAVE_JXL=1)
  set_property(TARGET vimora::jxl_threads APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS JXL_THREADS_STATIC_DEFINE)
  list(APPEND VIMORA_CODEC_LIBS vimora::jxl_threads vimora::jxl)
endif()
if(VIMORA_CODECS_TARGET STREQUAL "native" AND EXISTS ${_vimora_codecs_prefix}/lib/libheif.a)
  vimora_codec(de265 libde265.a)
  vimora_codec(heif  libheif.a needs vimora::de265)
  list(APPEND VIMORA_CODEC_LIBS vimora::heif vimora::de265)
endif()

if(VIMORA_CODECS_TARGET STREQUAL "cross")

  # The LGPL pair: DLLs, so a user can put their own build beside the exe.
  set(VIMORA_CODEC_DLLS)
  foreach(name heif de265)
    set(dll ${_vimora_codecs_prefix}/bin/lib${name}.dll)
    set(implib ${_vimora_codecs_prefix}/lib/lib${name}.dll.a)
    if(NOT EXISTS ${dll} OR NOT EXISTS ${implib})
      message(FATAL_ERROR "${dll} is missing: run tools/codecs.sh cross --prefix ${_vimora_codecs_prefix}")
    endif()
    add_library(vimora::${name} SHARED IMPORTED GLOBAL)
    set_target_properties(vimora::${name} PROPERTIES
      IMPORTED_LOCATION ${dll}
      IMPORTED_IMPLIB ${implib}
      INTERFACE_INCLUDE_DIRECTORIES ${_vimora_codecs_prefix}/include)
    list(APPEND VIMORA_CODEC_DLLS ${dll})
  endforeach()
  set_property(TARGET vimora::heif PROPERTY INTERFACE_LINK_LIBRARIES vimora::de265)
endif()

# The licence notices of every library (tools/codecs.sh writes one text file each into
# <prefix>/licences): vimora_codec_licences_beside(<target>) copies them next to that target's file.
function(vimora_codec_licences_beside target)
  file(GLOB notices ${_vimora_codecs_prefix}/licences/licence-*.txt)
  if(VIMORA_CODECS_TARGET STREQUAL "cross" AND NOT notices)
    message(FATAL_ERROR "${_vimora_codecs_prefix}/licences holds no licence notices: run tools/codecs.sh cross --prefix ${_vimora_codecs_prefix}")
  endif()
  if(notices)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${notices} $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

function(vimora_codec_dlls_beside target)
  if(VIMORA_CODEC_DLLS)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VIMORA_CODEC_DLLS} $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()
