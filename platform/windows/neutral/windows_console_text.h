#pragma once
// Text and colours of the Windows console: the line endings the console wants on the way
// out and the engine wants on the way in, and the text attributes an error report is
// drawn in.

#include "core/os/error_macros.h"
#include "core/string/ustring.h"

#include <cstdint>

namespace os_windows_internal {

// Every line ending as "\r\n", whether the text had "\n" or "\r\n".
String to_console_line_endings(const String &p_text);
// Bytes read from standard input as text: UTF-8, "\r\n" turned to "\n", trailing "\n" gone.
String text_from_console_input(const uint8_t *p_bytes, int64_t p_count);

// How one kind of error report looks on a console: its title ("" for none), the console
// attributes of the title and the message (with the console's background kept), and the
// indentation before the location line.
struct ConsoleErrorStyle {
	const char *title = "";
	uint16_t title_attributes = 0;
	uint16_t message_attributes = 0;
	const char *location_prefix = "";
};
// The style of a report of type p_type on a console whose current attributes are p_attributes.
ConsoleErrorStyle console_error_style(ErrorReportType p_type, uint16_t p_attributes);
// The location line is always grey on black, whatever the console's background.
constexpr uint16_t CONSOLE_LOCATION_ATTRIBUTES = 0x8;

} // namespace os_windows_internal
