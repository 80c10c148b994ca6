# Runs the cross-built programs under Wine with the build's private prefix.
set(ZEB2_WINE_RUN "${CMAKE_SOURCE_DIR}/tools/wine-run.sh")
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZEB2_WINE_RUN}")
