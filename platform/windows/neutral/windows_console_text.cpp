// Console colours are the four-bit foreground attributes (bit 3 bright, then red, green,
// blue) or-ed with the console's own background bits, so that a report stays readable on a
// console the user coloured; only the location line sets the whole attribute.

#include "platform/windows/neutral/windows_console_text.h"

namespace os_windows_internal {

String to_console_line_endings(const String &p_text) {
	return p_text.replace("\r\n", "\n").replace("\n", "\r\n");
}

String text_from_console_input(const uint8_t *p_bytes, int64_t p_count) {
	return String::utf8(reinterpret_cast<const char *>(p_bytes), p_count).replace("\r\n", "\n").rstrip("\n");
}

ConsoleErrorStyle console_error_style(ErrorReportType p_type, uint16_t p_attributes) {
	const uint16_t background = p_attributes & 0xF0;
	ConsoleErrorStyle style;
	switch (p_type) {
		case REPORT_ERROR:
			style = { "ERROR:", 0xC, 0x4, "   at: " };
			break;
		case REPORT_WARNING:
			style = { "WARNING:", 0xE, 0x6, "     at: " };
			break;
		case REPORT_SCRIPT_ERROR:
			style = { "SCRIPT ERROR:", 0xD, 0x5, "          at: " };
			break;
		case REPORT_SHADER_ERROR:
			style = { "SHADER ERROR:", 0xB, 0x3, "          at: " };
			break;
		default:
			style = { "", 0x8, 0x0, "" };
			break;
	}
	style.title_attributes |= background;
	style.message_attributes |= background;
	return style;
}

} // namespace os_windows_internal
