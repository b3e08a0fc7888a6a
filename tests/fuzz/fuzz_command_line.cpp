// Fuzz target for the engine's command-line parser, which reads whatever the user or a
// launcher passes to the program.
//
// Input: arguments separated by 0 bytes, each read as UTF-8 (damaged text is repaired). The
// parser is held to:
// - it ends with OK, ERR_HELP or ERR_INVALID_PARAMETER, and prints a message for the last;
// - on OK the user arguments are the arguments after a "--" or "++" (the first one that is
//   not an option's value), in order, and no argument is both a user and a main argument;
// - a resolution it accepts is at least 1 x 1.
// The working-folder changes of "--path" go to a stand-in, never to the process.

#include "tests/fuzz/fuzz_support.h"

#include "main/main_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {
bool fuzz_printed = false;
void fuzz_command_line_print(const String &) {
	fuzz_printed = true;
}
Error fuzz_command_line_cwd(const String &p_folder) {
	return p_folder.length() % 2 == 0 ? OK : ERR_FILE_NOT_FOUND;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	List<String> args;
	size_t begin = 0;
	for (size_t i = 0; i <= p_size; i++) {
		if (i < p_size && p_data[i] != 0) {
			continue;
		}
		args.push_back(String::utf8(reinterpret_cast<const char *>(p_data + begin), int64_t(i - begin)));
		begin = i + 1;
	}
	CommandLineEnvironment env;
	env.audio_driver_names.push_back("WASAPI");
	env.audio_driver_names.push_back("Dummy");
	env.display_driver_names.push_back("headless");
	env.set_cwd = fuzz_command_line_cwd;
	env.print = fuzz_command_line_print;
	fuzz_printed = false;

	CommandLineOptions options;
	const Error err = parse_command_line(args, env, options);
	FUZZ_CHECK(err == OK || err == ERR_HELP || err == ERR_INVALID_PARAMETER);
	if (err == ERR_INVALID_PARAMETER) {
		FUZZ_CHECK(fuzz_printed);
	}
	if (err != OK) {
		return 0;
	}
	const int user_count = options.user_args.size();
	if (user_count > 0) {
		Vector<String> all;
		for (const String &arg : args) {
			all.push_back(arg);
		}
		const int64_t separator_at = all.size() - user_count - 1;
		FUZZ_CHECK(separator_at >= 0 && (all[separator_at] == "--" || all[separator_at] == "++"));
		int64_t i = separator_at + 1;
		for (const String &user_arg : options.user_args) {
			FUZZ_CHECK(user_arg == all[i++]);
		}
	}
	FUZZ_CHECK(options.main_args.size() + options.user_args.size() <= args.size());
	if (options.forced_resolution) {
		FUZZ_CHECK(options.window_size.x >= 1 && options.window_size.y >= 1);
	}
	return 0;
}
