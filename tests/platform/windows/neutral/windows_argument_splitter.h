#pragma once
// How the Windows C run time splits a command line into the arguments after the program,
// written from its documented rules, so that the host tests and the fuzz target can check
// that quoted arguments come back whole without starting a child.

#include <string>
#include <vector>

// The arguments after the program as the Windows C run time splits a command line: spaces
// and tabs separate outside quotes, '"' toggles quoting ("" inside quotes is one '"'), and
// backslashes are literal except before a '"' (2n of them: n and a toggle; 2n + 1: n and a
// literal '"').
inline std::vector<std::string> split_like_the_c_run_time(const std::string &p_line) {
	std::vector<std::string> arguments;
	size_t i = 0;
	for (;;) {
		while (i < p_line.size() && (p_line[i] == ' ' || p_line[i] == '\t')) {
			i++;
		}
		if (i >= p_line.size()) {
			return arguments;
		}
		std::string argument;
		bool quoted = false;
		while (i < p_line.size() && (quoted || (p_line[i] != ' ' && p_line[i] != '\t'))) {
			if (p_line[i] == '\\') {
				size_t count = 0;
				while (i < p_line.size() && p_line[i] == '\\') {
					count++;
					i++;
				}
				const bool before_quote = i < p_line.size() && p_line[i] == '"';
				argument.append(before_quote ? count / 2 : count, '\\');
				if (before_quote && count % 2 == 1) {
					argument += '"';
					i++;
				}
			} else if (p_line[i] == '"') {
				if (quoted && i + 1 < p_line.size() && p_line[i + 1] == '"') {
					argument += '"';
					i += 2;
				} else {
					quoted = !quoted;
					i++;
				}
			} else {
				argument += p_line[i++];
			}
		}
		arguments.push_back(argument);
	}
}
