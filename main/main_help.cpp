/*
 * Builds the program's banner and help as strings first and prints them in a separate step, so the
 * texts can be had without any output. Main::print_help_text prints the rich banner through
 * Engine, then sends the result of help_text through OS. Each option in that text passes through
 * option_line_text, which joins a padded and coloured option column, an availability marker and
 * the description. The driver names are read from the audio and display registries while the text
 * is built, so a driver that is not registered by then is not listed.
 */
#include "main/main_help.h"

#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/vformat.h"
#include "core/version.h"
#include "main/version_text.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

// A const at namespace scope has internal linkage unless an earlier declaration says extern. The
// one in main_help.h does, so that include must stay for other files to link against this address.
const char *const VEXON_WEB_ADDRESS = "https://vexonengine.org";

namespace {

// Takes a plain int, hence the casts in the labels: a scoped enum does not convert by itself. The
// colour opened here is not closed here; option_line_text writes the reset right after the marker.
// Each enum value gives one visible character, the blank included, which keeps the descriptions
// aligned. Another value gives no character, and its description starts one column early.
const char *availability_marker(int p_availability) {
	switch (p_availability) {
		case int(OptionAvailability::EDITOR_ONLY):
			return "\033[1;91mE";
		case int(OptionAvailability::DEBUG_BUILDS):
			return "\033[1;94mD";
		case int(OptionAvailability::ALL_BUILDS):
			return "\033[1;92mR";
		case int(OptionAvailability::UNMARKED):
			return " ";
		default:
			return "";
	}
}

// Without a Time singleton the date is empty, and the banner is still built around it.
String build_date_text() {
	const Time *time = Time::get_singleton();
	return time != nullptr ? time->get_datetime_string_from_unix_time(VEXON_VERSION_TIMESTAMP, true) : String();
}

// The title is followed by a colon and a newline, and the leading newline leaves a blank line
// between sections, so callers pass the bare title.
String heading(const char *p_title) {
	return vformat("\n\033[1;93m%s:\033[0m\n", p_title);
}

// Appends one option, with continuation lines for the further descriptions.
void add_option(String &r_text, const char *p_option, const char *p_description) {
	r_text += option_line_text(p_option, p_description, int(OptionAvailability::ALL_BUILDS));
}
// The empty option text is what makes option_line_text choose its continuation form. In that form
// the availability is not printed, so the value passed here has no effect.
void add_continuation(String &r_text, const char *p_description) {
	r_text += option_line_text("", p_description, int(OptionAvailability::ALL_BUILDS));
}

// Gives the names quoted and separated by commas, such as "A", "B" for two drivers, and an empty
// string when none is registered.
String audio_driver_list() {
	String list;
	for (int32_t i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (i > 0) {
			list += ", ";
		}
		list += "\"" + String(AudioDriverManager::get_driver(i)->get_name()) + "\"";
	}
	return list;
}

// Each display driver is followed by its own rendering drivers in brackets. A display driver A
// with rendering drivers X and Y gives "A" ("X", "Y"), and one without any gives "A" ().
String display_driver_list() {
	String list;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (i > 0) {
			list += ", ";
		}
		list += "\"" + String(DisplayServer::get_create_function_name(i)) + "\" (";
		const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(i);
		for (int64_t j = 0; j < drivers.size(); j++) {
			if (j > 0) {
				list += ", ";
			}
			list += "\"" + drivers[j] + "\"";
		}
		list += ")";
	}
	return list;
}

} // namespace

// Both forms hold the same words in the same order; a change to one must be repeated in the other.
String banner_text(bool p_rich) {
	const String date = build_date_text();
	if (p_rich) {
		// The chain has to start with a String, since C++ cannot add two string literals with +.
		return String("\033[38;5;39m") + VEXON_VERSION_NAME + "\033[0m v" + full_version_text() + " (" + date + " UTC) - \033[4m" + VEXON_WEB_ADDRESS;
	}
	return String(VEXON_VERSION_NAME) + " v" + full_version_text() + " (" + date + " UTC) - " + VEXON_WEB_ADDRESS;
}

// Without an Engine singleton nothing is printed, because the header printers belong to it.
void Main::print_banner(bool p_rich) {
	const Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return;
	}
	if (p_rich) {
		engine->print_header_rich(banner_text(true));
	} else {
		engine->print_header(banner_text(false));
	}
}

String format_option_column(const char *p_option) {
	// Padded before the colour codes go in, so the visible column stays 32 wide.
	return String::utf8(p_option).rpad(32).replace("[", "\033[96m[").replace("]", "]\033[0m").replace("<", "\033[95m<").replace(">", ">\033[0m");
}

// The option must not be null, as its first character is read at once. Both forms put the
// description 39 visible columns in: 2 spaces, the 32-wide column, then either 2 spaces, a
// one-character marker and 2 spaces, or 3 and 2 spaces. Change one format and the other must
// follow. No newline is added, so the description has to end with its own.
String option_line_text(const char *p_option, const char *p_description, int p_availability) {
	if (p_option[0] == '\0') {
		// The texts go in as arguments and not as part of the format, so a percent sign in a
		// description, such as %20 in the breakpoints line, is not read as a placeholder.
		return vformat("  \033[92m%s   \033[0m  \033[90m%s", format_option_column(""), String::utf8(p_description));
	}
	return vformat("  \033[92m%s  %s\033[0m  %s", format_option_column(p_option), availability_marker(p_availability), String::utf8(p_description));
}

void print_option_line(const char *p_option, const char *p_description, int p_availability) {
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		// The fixed "%s" format keeps percent signs in the text from being read as format
		// directives. The temporary UTF-8 buffer lives until the end of this statement, which is
		// long enough for the call.
		os->print("%s", option_line_text(p_option, p_description, p_availability).utf8().get_data());
	}
}

// Builds the text anew on each call, in the order in which it is shown. Apart from the path and
// the driver lists, the content is fixed. A section is a heading followed by add_option calls, and
// add_continuation lines belong to the option just above them.
String help_text(const char *p_path) {
	String t;
	t += "\033[90mFree and open source software under the terms of the MIT license.\033[0m\n";
	t += "\033[90mRun with --help to see this text again.\033[0m\n";
	t += heading("Usage");
	t += vformat("  %s \033[96m[options] [path to scene or \"project.vexon\" file]\033[0m\n", String::utf8(p_path));
	t += heading("Option legend (this build = release export template)");
	// Only the R marker is explained, since add_option gives each line of this text the ALL_BUILDS
	// marker. An option with another marker would need its own legend line.
	t += "  \033[1;92mR\033[0m  Available in editor builds, debug export templates and release export templates.\n";

	t += heading("General options");
	add_option(t, "-h, --help", "Display this help message.\n");
	add_option(t, "--version", "Display the version string.\n");
	add_option(t, "-v, --verbose", "Use verbose stdout mode.\n");
	add_option(t, "--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n");
	add_option(t, "--no-header", "Do not print engine version and rendering method header on startup.\n");

	t += heading("Run options");
	add_option(t, "--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n");
	add_option(t, "--quit", "Quit after the first iteration.\n");
	add_option(t, "--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n");
	add_option(t, "-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n");
	add_option(t, "--path <directory>", "Path to a project (<directory> must contain a \"project.vexon\" file).\n");
	add_option(t, "-u, --upwards", "Scan folders upwards for project.vexon file.\n");
	add_option(t, "--main-pack <file>", "Path to a pack (.pck) file to load.\n");
	add_option(t, "--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n");
	add_option(t, "--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).\n");
	add_option(t, "--remote-fs-password <password>", "Password for remote filesystem.\n");
	// The list is joined into a temporary String whose UTF-8 buffer lasts until add_option
	// returns. Keeping the pointer in a variable for a later statement would leave it dangling.
	add_option(t, "--audio-driver <driver>", ("Audio driver [" + audio_driver_list() + "].\n").utf8().get_data());
	add_option(t, "--display-driver <driver>", ("Display driver (and rendering driver) [" + display_driver_list() + "].\n").utf8().get_data());
	add_option(t, "--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n");
	add_continuation(t, "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n");
	add_option(t, "--rendering-method <renderer>", "Renderer name. Requires driver support.\n");
	add_option(t, "--rendering-driver <driver>", "Rendering driver (depends on display driver).\n");
	add_option(t, "--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n");
	add_option(t, "--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n");
	add_option(t, "--tablet-driver <driver>", "Pen tablet input driver.\n");
	add_option(t, "--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n");
	add_option(t, "--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n");
	add_continuation(t, "<file> path should be absolute or relative to the project directory.\n");
	add_option(t, "--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n");
	add_continuation(t, "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n");
	add_continuation(t, "--disable-vsync can speed up movie writing but makes interaction more difficult.\n");
	add_continuation(t, "--quit-after can be used to specify the number of frames to write.\n");

	t += heading("Display options");
	add_option(t, "-f, --fullscreen", "Request fullscreen mode.\n");
	add_option(t, "-m, --maximized", "Request a maximized window.\n");
	add_option(t, "-w, --windowed", "Request windowed mode.\n");
	add_option(t, "-t, --always-on-top", "Request an always-on-top window.\n");
	add_option(t, "--resolution <W>x<H>", "Request window resolution.\n");
	add_option(t, "--position <X>,<Y>", "Request window position.\n");
	add_option(t, "--screen <N>", "Request window screen.\n");
	add_option(t, "--single-window", "Use a single window (no separate subwindows).\n");
	add_option(t, "--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n");
	add_option(t, "--wid <window_id>", "Request parented to window.\n");

	t += heading("Debug options");
	add_option(t, "-d, --debug", "Debug (local stdout debugger).\n");
	add_option(t, "-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %20 instead).\n");
	add_option(t, "--profiling", "Enable profiling in the script debugger.\n");
	add_option(t, "--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n");
	add_option(t, "--gpu-validation", "Enable graphics API validation layers for debugging.\n");
	add_option(t, "--generate-spirv-debug-info", "Generate SPIR-V debug information. This allows source-level shader debugging with RenderDoc.\n");
	add_option(t, "--remote-debug <uri>", "Remote debug (<protocol>://<host/IP>[:<port>], e.g. tcp://127.0.0.1:6007).\n");
	add_option(t, "--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n");
	add_option(t, "--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n");
	add_option(t, "--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n");
	add_option(t, "--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n");
	add_option(t, "--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n");
	add_option(t, "--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n");
	add_option(t, "--disable-crash-handler", "Disable crash handler when supported by the platform code.\n");
	add_option(t, "--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n");
	add_option(t, "--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n");
	add_option(t, "--print-fps", "Print the frames per second to the stdout.\n");

	t += heading("Standalone tools");
	add_option(t, "-s, --script <script>", "Run a script.\n");
	add_option(t, "--main-loop <main_loop_name>", "Run a MainLoop specified by its global class name.\n");
	add_option(t, "--check-only", "Only parse for errors and quit (use with --script).\n");
	t += "\n";
	return t;
}

// The banner needs Engine and the rest needs OS. Each half checks its own singleton, so one can
// appear without the other.
void Main::print_help_text(const char *p_path) {
	print_banner(true);
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		os->print("%s", help_text(p_path).utf8().get_data());
	}
}
