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

# Clipper 1: the boolean operations and offsetting of 2D polygons (Geometry2D).
find_library(VEXON_POLYCLIPPING_LIB NAMES polyclipping REQUIRED)
find_path(VEXON_POLYCLIPPING_INCLUDE polyclipping/clipper.hpp REQUIRED)
add_library(vexon_thirdparty_polyclipping INTERFACE)
target_include_directories(vexon_thirdparty_polyclipping SYSTEM INTERFACE ${VEXON_POLYCLIPPING_INCLUDE})
target_link_libraries(vexon_thirdparty_polyclipping INTERFACE ${VEXON_POLYCLIPPING_LIB})

if(VEXON_BUILD_TESTS)
	find_package(GTest REQUIRED)
endif()
