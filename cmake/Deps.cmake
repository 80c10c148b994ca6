# Third-party libraries, cross-built into a cache outside the checkout by
# tools/build-deps.sh, which writes build/zeb2-deps.cmake with their prefixes.
set(ZEB2_DEPS_FILE "${CMAKE_SOURCE_DIR}/build/zeb2-deps.cmake")
if(NOT EXISTS "${ZEB2_DEPS_FILE}")
  message(FATAL_ERROR "Run tools/build-deps.sh first (no ${ZEB2_DEPS_FILE})")
endif()
include("${ZEB2_DEPS_FILE}")

function(zeb2_static_import name dir lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${dir}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${dir}/include")
endfunction()

zeb2_static_import(zeb2::ogg "${ZEB2_OGG_DIR}" libogg.a)
zeb2_static_import(zeb2::opus "${ZEB2_OPUS_DIR}" libopus.a)
set_property(TARGET zeb2::opus APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${ZEB2_OPUS_DIR}/include/opus")
# The packaged opus build is fortified: its checked memcpy lives in libssp.
set_property(TARGET zeb2::opus APPEND PROPERTY INTERFACE_LINK_LIBRARIES "-l:libssp.a")
zeb2_static_import(zeb2::opusfile "${ZEB2_OPUSFILE_DIR}" libopusfile.a)
set_property(TARGET zeb2::opusfile APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${ZEB2_OPUSFILE_DIR}/include/opus")
set_property(TARGET zeb2::opusfile APPEND PROPERTY INTERFACE_LINK_LIBRARIES zeb2::opus zeb2::ogg)
zeb2_static_import(zeb2::tinyxml "${ZEB2_TINYXML_DIR}" libtinyxml.a)
set_property(TARGET zeb2::tinyxml APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)

function(zeb2_dll_import name dir implib dll)
  add_library(${name} SHARED IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_IMPLIB "${dir}/lib/${implib}"
    IMPORTED_LOCATION "${dir}/bin/${dll}"
    INTERFACE_INCLUDE_DIRECTORIES "${dir}/include")
endfunction()
zeb2_dll_import(zeb2::avutil "${ZEB2_FFMPEG_DIR}" libavutil.dll.a avutil-57.dll)
zeb2_dll_import(zeb2::swresample "${ZEB2_FFMPEG_DIR}" libswresample.dll.a swresample-4.dll)
set_property(TARGET zeb2::swresample APPEND PROPERTY INTERFACE_LINK_LIBRARIES zeb2::avutil)

add_library(zeb2::gtest STATIC IMPORTED GLOBAL)
set_target_properties(zeb2::gtest PROPERTIES
  IMPORTED_LOCATION "${ZEB2_GTEST_DIR}/lib/libgtest.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZEB2_GTEST_DIR}/include")
add_library(zeb2::gmock STATIC IMPORTED GLOBAL)
set_target_properties(zeb2::gmock PROPERTIES
  IMPORTED_LOCATION "${ZEB2_GTEST_DIR}/lib/libgmock.a"
  INTERFACE_LINK_LIBRARIES zeb2::gtest)
add_library(zeb2::gtest_main STATIC IMPORTED GLOBAL)
set_target_properties(zeb2::gtest_main PROPERTIES
  IMPORTED_LOCATION "${ZEB2_GTEST_DIR}/lib/libgtest_main.a"
  INTERFACE_LINK_LIBRARIES zeb2::gtest)

# DLLs every program needs beside it at run time.
set(ZEB2_RUNTIME_DLLS "")
foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    file(GLOB path /usr/lib/gcc/i686-w64-mingw32/*-posix/${dll} /usr/i686-w64-mingw32/lib/${dll})
    list(GET path 0 path)
  endif()
  if(EXISTS "${path}")
    list(APPEND ZEB2_RUNTIME_DLLS "${path}")
  endif()
endforeach()
list(APPEND ZEB2_RUNTIME_DLLS "${ZEB2_FFMPEG_DIR}/bin/avutil-57.dll" "${ZEB2_FFMPEG_DIR}/bin/swresample-4.dll")
