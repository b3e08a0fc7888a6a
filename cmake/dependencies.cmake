# Third-party libraries, all from Debian: the host build uses the -dev packages, the
# Windows build the cross-built copies that tools/build_windows_deps.sh leaves in its
# cache (passed in through CMAKE_PREFIX_PATH by the build scripts).

find_library(VEXON_MBEDCRYPTO_LIB NAMES mbedcrypto REQUIRED)
find_library(VEXON_MBEDX509_LIB NAMES mbedx509 REQUIRED)
find_library(VEXON_MBEDTLS_LIB NAMES mbedtls REQUIRED)
find_path(VEXON_MBEDTLS_INCLUDE mbedtls/version.h REQUIRED)

add_library(vexon_thirdparty_mbedtls INTERFACE)
target_include_directories(vexon_thirdparty_mbedtls SYSTEM INTERFACE ${VEXON_MBEDTLS_INCLUDE})
target_link_libraries(vexon_thirdparty_mbedtls INTERFACE
	${VEXON_MBEDTLS_LIB} ${VEXON_MBEDX509_LIB} ${VEXON_MBEDCRYPTO_LIB})
if(WIN32)
	# Mbed TLS draws its entropy from the system's cryptographic random source.
	target_link_libraries(vexon_thirdparty_mbedtls INTERFACE bcrypt)
endif()

# The Windows build links every library statically, but zlib and Brotli come with import
# libraries beside their archives, so there the archives are asked for by file name.
if(WIN32)
	set(vexon_zlib_names libz.a)
	set(vexon_brotlidec_names libbrotlidec-static.a)
	set(vexon_brotlicommon_names libbrotlicommon-static.a)
else()
	set(vexon_zlib_names z)
	set(vexon_brotlidec_names brotlidec)
	set(vexon_brotlicommon_names brotlicommon)
endif()

find_library(VEXON_ZLIB_LIB NAMES ${vexon_zlib_names} REQUIRED)
find_path(VEXON_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(vexon_thirdparty_zlib INTERFACE)
target_include_directories(vexon_thirdparty_zlib SYSTEM INTERFACE ${VEXON_ZLIB_INCLUDE})
target_link_libraries(vexon_thirdparty_zlib INTERFACE ${VEXON_ZLIB_LIB})

find_library(VEXON_ZSTD_LIB NAMES zstd REQUIRED)
find_path(VEXON_ZSTD_INCLUDE zstd.h REQUIRED)
add_library(vexon_thirdparty_zstd INTERFACE)
target_include_directories(vexon_thirdparty_zstd SYSTEM INTERFACE ${VEXON_ZSTD_INCLUDE})
target_link_libraries(vexon_thirdparty_zstd INTERFACE ${VEXON_ZSTD_LIB})

# Only the decoder: the engine never writes Brotli.
find_library(VEXON_BROTLIDEC_LIB NAMES ${vexon_brotlidec_names} REQUIRED)
find_library(VEXON_BROTLICOMMON_LIB NAMES ${vexon_brotlicommon_names} REQUIRED)
find_path(VEXON_BROTLI_INCLUDE brotli/decode.h REQUIRED)
add_library(vexon_thirdparty_brotli INTERFACE)
target_include_directories(vexon_thirdparty_brotli SYSTEM INTERFACE ${VEXON_BROTLI_INCLUDE})
target_link_libraries(vexon_thirdparty_brotli INTERFACE ${VEXON_BROTLIDEC_LIB} ${VEXON_BROTLICOMMON_LIB})

# Zip archives, read and written through zlib.
find_library(VEXON_MINIZIP_LIB NAMES minizip REQUIRED)
find_path(VEXON_MINIZIP_INCLUDE minizip/unzip.h REQUIRED)
add_library(vexon_thirdparty_minizip INTERFACE)
target_include_directories(vexon_thirdparty_minizip SYSTEM INTERFACE ${VEXON_MINIZIP_INCLUDE})
target_link_libraries(vexon_thirdparty_minizip INTERFACE ${VEXON_MINIZIP_LIB} vexon_thirdparty_zlib)

# Clipper 1: the boolean operations and offsetting of 2D polygons (Geometry2D).
find_library(VEXON_POLYCLIPPING_LIB NAMES polyclipping REQUIRED)
find_path(VEXON_POLYCLIPPING_INCLUDE polyclipping/clipper.hpp REQUIRED)
add_library(vexon_thirdparty_polyclipping INTERFACE)
target_include_directories(vexon_thirdparty_polyclipping SYSTEM INTERFACE ${VEXON_POLYCLIPPING_INCLUDE})
target_link_libraries(vexon_thirdparty_polyclipping INTERFACE ${VEXON_POLYCLIPPING_LIB})

# --- The image codecs' libraries: libpng (drivers/png), libwebp (modules/webp) and
# libjpeg-turbo (modules/jpg). Looked for only when the driver or module that needs them is
# switched on. The Windows build links the static archives built from Debian's sources. ---
if(NOT DEFINED VEXON_DRIVER_PNG OR VEXON_DRIVER_PNG)
	find_library(VEXON_PNG_LIB NAMES png16 png REQUIRED)
	find_path(VEXON_PNG_INCLUDE png.h REQUIRED)
	add_library(vexon_thirdparty_png INTERFACE)
	target_include_directories(vexon_thirdparty_png SYSTEM INTERFACE ${VEXON_PNG_INCLUDE})
	target_link_libraries(vexon_thirdparty_png INTERFACE ${VEXON_PNG_LIB} vexon_thirdparty_zlib)
endif()
if(NOT DEFINED VEXON_MODULE_WEBP OR VEXON_MODULE_WEBP)
	find_library(VEXON_WEBP_LIB NAMES webp REQUIRED)
	find_path(VEXON_WEBP_INCLUDE webp/encode.h REQUIRED)
	add_library(vexon_thirdparty_webp INTERFACE)
	target_include_directories(vexon_thirdparty_webp SYSTEM INTERFACE ${VEXON_WEBP_INCLUDE})
	target_link_libraries(vexon_thirdparty_webp INTERFACE ${VEXON_WEBP_LIB})
endif()
if(NOT DEFINED VEXON_MODULE_JPG OR VEXON_MODULE_JPG)
	if(WIN32)
		set(vexon_jpeg_names libjpeg.a)
	else()
		set(vexon_jpeg_names jpeg)
	endif()
	find_library(VEXON_JPEG_LIB NAMES ${vexon_jpeg_names} REQUIRED)
	find_path(VEXON_JPEG_INCLUDE jpeglib.h REQUIRED)
	add_library(vexon_thirdparty_jpeg INTERFACE)
	target_include_directories(vexon_thirdparty_jpeg SYSTEM INTERFACE ${VEXON_JPEG_INCLUDE})
	target_link_libraries(vexon_thirdparty_jpeg INTERFACE ${VEXON_JPEG_LIB})
endif()

if(VEXON_BUILD_TESTS)
	find_package(GTest REQUIRED)
endif()
