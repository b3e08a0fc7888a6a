#pragma once
// The names the Windows layer makes of what the system reports about itself: the version
// text and its marketing alias, the machine's model name from the firmware's two product
// strings, and the user's graphics-processor preference for the application. Kept apart
// from the system calls so that every row of the tables is checked on any host.

#include "core/string/ustring.h"

#include <cstdint>

namespace os_windows_internal {

// "10.0.22631".
String windows_version_text(uint32_t p_major, uint32_t p_minor, uint32_t p_build);
// "11 (build 22631)", "Server 2022 (build 20348)"; "Unknown (build N)" for versions the
// table does not know.
String windows_version_alias(uint32_t p_major, uint32_t p_minor, uint32_t p_build, bool p_workstation);
// The system product name unless it is empty or the firmware's placeholder, else the base
// board's product on the same terms, else "GenericDevice".
String windows_model_name(const String &p_system_product, const String &p_base_board_product);
// Whether a stored graphics preference ("GpuPreference=1;") asks for the power-saving
// processor.
bool gpu_preference_is_integrated(const String &p_preference);
// The query for the signed driver of the display adapter named p_adapter, with the name
// as a quoted string literal: "\" and "\"" escaped, so that no adapter name can change
// what the query asks.
String video_driver_query(const String &p_adapter);

} // namespace os_windows_internal
