// Fuzz target for the quoting of child-process arguments on Windows, which turns argument
// text from scripts into one command line that the child splits again.
//
// Input: arguments separated by 0 bytes, each read as UTF-8 (damaged text is repaired).
// The quoting is held to:
// - the built line splits, by the C run time's rules, into exactly the arguments given
//   (an argument that already is one quoted whole comes back without its quotes);
// - the program comes first and every argument stays one argument, whatever it holds.

#include "tests/fuzz/fuzz_support.h"

#include "platform/windows/neutral/windows_command_line.h"
#include "tests/platform/windows/neutral/windows_argument_splitter.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	List<String> arguments;
	std::vector<std::string> expected;
	size_t begin = 0;
	for (size_t i = 0; i <= p_size; i++) {
		if (i < p_size && p_data[i] != 0) {
			continue;
		}
		const String argument = String::utf8(reinterpret_cast<const char *>(p_data + begin), int64_t(i - begin));
		const std::string utf8 = argument.utf8().get_data();
		const bool quoted_whole = WindowsCommandLine::quote_argument(argument) == argument && utf8.size() >= 2 && utf8.front() == '"';
		arguments.push_back(argument);
		expected.push_back(quoted_whole ? utf8.substr(1, utf8.size() - 2) : utf8);
		begin = i + 1;
	}
	const String line = WindowsCommandLine::build("program", arguments);
	std::vector<std::string> split = split_like_the_c_run_time(line.utf8().get_data());
	FUZZ_CHECK(!split.empty() && split[0] == "program");
	split.erase(split.begin());
	FUZZ_CHECK(split == expected);
	return 0;
}
