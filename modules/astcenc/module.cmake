# astcenc, Debian's (libastcenc-dev). Debian serves no source of it to cross-build, so the
# Windows build leaves the module out (modules/CMakeLists.txt).
find_library(VEXON_ASTCENC_LIB NAMES astcenc REQUIRED)
find_path(VEXON_ASTCENC_INCLUDE astcenc.h REQUIRED)
target_include_directories(vexon_module_astcenc SYSTEM PRIVATE ${VEXON_ASTCENC_INCLUDE})
target_link_libraries(vexon_module_astcenc PUBLIC ${VEXON_ASTCENC_LIB})
# Debian ships the shared library, whose functions have C linkage only when the header is
# told so.
target_compile_definitions(vexon_module_astcenc PRIVATE ASTCENC_DYNAMIC_LIBRARY)
