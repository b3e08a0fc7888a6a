# Every portable header of the engine must compile on its own: one generated source per
# header includes it (twice, so a missing include guard shows too) and nothing else. The
# sources form one object library of the host build, compiled without the sanitizers
# (only parsing matters here) and cached by ccache like any other source, so the check
# costs a full compile only for the headers a change touched.
#
# Headers of the Windows layer need <windows.h> and are left to the Windows build.

file(GLOB_RECURSE vexon_checked_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
	${CMAKE_SOURCE_DIR}/core/*.h ${CMAKE_SOURCE_DIR}/servers/*.h ${CMAKE_SOURCE_DIR}/scene/*.h
	${CMAKE_SOURCE_DIR}/drivers/*.h ${CMAKE_SOURCE_DIR}/modules/*.h ${CMAKE_SOURCE_DIR}/main/*.h)
list(FILTER vexon_checked_headers EXCLUDE REGEX "^(platform/windows|drivers/(windows|wasapi|winmidi))/")

set(vexon_header_check_sources "")
foreach(header IN LISTS vexon_checked_headers)
	string(REGEX REPLACE "\\.h$" ".cpp" check_source "${CMAKE_BINARY_DIR}/header_check/${header}")
	file(CONFIGURE OUTPUT ${check_source}
		CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
	list(APPEND vexon_header_check_sources ${check_source})
endforeach()

add_library(vexon_header_check OBJECT ${vexon_header_check_sources})
target_include_directories(vexon_header_check PRIVATE ${CMAKE_SOURCE_DIR})
# The headers see what their library's users see: the third-party include folders.
target_link_libraries(vexon_header_check PRIVATE vexon_thirdparty_mbedtls vexon_thirdparty_zlib
	vexon_thirdparty_zstd vexon_thirdparty_brotli vexon_thirdparty_minizip)
target_compile_options(vexon_header_check PRIVATE -fno-sanitize=all)
set_target_properties(vexon_header_check PROPERTIES UNITY_BUILD OFF)
