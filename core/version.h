#pragma once
// The engine's version, as the banner, "--version" and the Engine singleton report it.

#include <cstdint>

#define VEXON_VERSION_NAME "Vexon Engine"
#define VEXON_VERSION_MAJOR 4
#define VEXON_VERSION_MINOR 4
#define VEXON_VERSION_PATCH 0
#define VEXON_VERSION_STATUS "stable"
#define VEXON_VERSION_BUILD "custom_build"
// Major, minor and patch packed one byte each: 0x040400.
#define VEXON_VERSION_HEX ((VEXON_VERSION_MAJOR << 16) | (VEXON_VERSION_MINOR << 8) | VEXON_VERSION_PATCH)
#define VEXON_VERSION_NUMBER "4.4"
#define VEXON_VERSION_FULL_CONFIG VEXON_VERSION_NUMBER "." VEXON_VERSION_STATUS
#define VEXON_VERSION_FULL_BUILD VEXON_VERSION_FULL_CONFIG "." VEXON_VERSION_BUILD

static_assert(VEXON_VERSION_HEX == 263168, "version hex must match the version number");

// The source revision the binary was built from (40 hex digits, or empty when unknown) and
// the build time in seconds since 1970 UTC. Generated at configure time.
extern const char *const VEXON_VERSION_HASH;
extern const int64_t VEXON_VERSION_TIMESTAMP;
