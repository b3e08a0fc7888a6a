// Version names follow the build numbers at which each release began, since the major and
// minor version stopped changing at 10.0; the server names are kept apart because a server
// and a workstation release share build numbers.

#include "platform/windows/neutral/windows_system_names.h"

namespace {

// Build thresholds are tested from newest to oldest and the first match wins, so a new release has
// to go above the older ones. For major version 10 the minor version is ignored.
const char *windows_release_name(uint32_t p_major, uint32_t p_minor, uint32_t p_build, bool p_workstation) {
	if (p_major == 10) {
		if (p_build >= 26100) {
			return p_workstation ? "11" : "Server 2025";
		}
		// A workstation with build 22631 falls below 26100 but reaches 20348, so it is "11"; a
		// server with that build is "Server 2022".
		if (p_build >= 20348) {
			return p_workstation ? "11" : "Server 2022";
		}
		if (p_build >= 17763) {
			return p_workstation ? "10" : "Server 2019";
		}
		return p_workstation ? "10" : "Server 2016";
	}
	if (p_major == 6 && p_minor == 3) {
		return p_workstation ? "8.1" : "Server 2012 R2";
	}
	if (p_major == 6 && p_minor == 2) {
		return p_workstation ? "8" : "Server 2012";
	}
	if (p_major == 6 && p_minor == 1) {
		return p_workstation ? "7" : "Server 2008 R2";
	}
	// Also reached by a major version above 10, since the first test is for equality.
	return "Unknown";
}

} // namespace

namespace os_windows_internal {

String windows_version_text(uint32_t p_major, uint32_t p_minor, uint32_t p_build) {
	return uitos(p_major) + "." + uitos(p_minor) + "." + uitos(p_build);
}

String windows_version_alias(uint32_t p_major, uint32_t p_minor, uint32_t p_build, bool p_workstation) {
	return String(windows_release_name(p_major, p_minor, p_build, p_workstation)) + " (build " + uitos(p_build) + ")";
}

String windows_model_name(const String &p_system_product, const String &p_base_board_product) {
	// The name is lowered before comparing, so the placeholder matches in any letter case; the
	// literal itself must stay in lower case.
	if (!p_system_product.is_empty() && p_system_product.to_lower() != "system product name") {
		return p_system_product;
	}
	if (!p_base_board_product.is_empty() && p_base_board_product.to_lower() != "base board product") {
		return p_base_board_product;
	}
	return "GenericDevice";
}

bool gpu_preference_is_integrated(const String &p_preference) {
	const PackedStringArray parts = p_preference.split(";", false);
	for (const String &part : parts) {
		// Entries must match whole and in this letter case: "GpuPreference=1;" splits into one
		// matching entry, while "GpuPreference=10" does not match.
		if (part == "GpuPreference=1") {
			return true;
		}
	}
	return false;
}

String video_driver_query(const String &p_adapter) {
	// Backslashes are doubled first. In the other order, the backslash put before a quote would
	// itself be doubled, and the quote would end the literal early.
	const String literal = p_adapter.replace("\\", "\\\\").replace("\"", "\\\"");
	return "SELECT * FROM Win32_PnPSignedDriver WHERE DeviceName = \"" + literal + "\"";
}

} // namespace os_windows_internal
