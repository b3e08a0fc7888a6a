#pragma once
// The texts that identify the program and explain its command line: the one-line banner
// (plain at start-up, coloured atop the help) and the help text that "--help" prints. The
// help lists the options of main_options.cpp; a new option needs a line in both.

#include "core/string/ustring.h"

// Where an option is available; printed as a coloured marker before its description.
enum class OptionAvailability {
	EDITOR_ONLY,
	DEBUG_BUILDS,
	ALL_BUILDS,
	UNMARKED,
};

// The engine's web address, which ends the banner.
extern const char *const VEXON_WEB_ADDRESS;

// The banner: "Vexon Engine v<version> (<build date> UTC) - <address>", through the engine's
// header printer, so "--no-header" silences it. Rich adds the colours of the help.
String banner_text(bool p_rich);
// The option text padded to 32 columns, then its "[...]" and "<...>" parts coloured; a
// longer text is neither padded nor cut.
String format_option_column(const char *p_option);
// One option line of the help; an empty option gives a continuation line.
String option_line_text(const char *p_option, const char *p_description, int p_availability);
// Prints that line through the OS layer.
void print_option_line(const char *p_option, const char *p_description, int p_availability);
// The whole help text after the banner, for the executable at p_path. Main::print_help_text
// prints it after the rich banner (main.h).
String help_text(const char *p_path);
