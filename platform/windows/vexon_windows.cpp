// The program's entry functions. Windows hands a GUI program its command line as one wide
// string: split it, convert every argument to UTF-8, and run the engine's main function.
//
// Until start-up exists the main function does only what "--version" needs: print the
// full version text and exit with 0. Anything else says that games cannot run yet.

#include "main/version_text.h"

// <windows.h> first: the other system headers build on its definitions.
#include <windows.h>

#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static int vexon_main(int p_argc, char **p_argv) {
	for (int i = 1; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--version") == 0) {
			printf("%s\n", full_version_text());
			fflush(stdout);
			return 0;
		}
	}
	fprintf(stderr, "Vexon %s cannot run games yet: only --version is supported.\n", full_version_text());
	return 1;
}

static std::string wide_to_utf8(const wchar_t *p_wide) {
	const int size = WideCharToMultiByte(CP_UTF8, 0, p_wide, -1, nullptr, 0, nullptr, nullptr);
	if (size <= 0) {
		return std::string();
	}
	std::string utf8(static_cast<size_t>(size), '\0');
	WideCharToMultiByte(CP_UTF8, 0, p_wide, -1, &utf8[0], size, nullptr, nullptr);
	utf8.resize(static_cast<size_t>(size) - 1); // Drop the terminating NUL that the count includes.
	return utf8;
}

static int widechar_main(int p_argc, wchar_t **p_wargv) {
	setlocale(LC_CTYPE, "");

	std::vector<std::string> arguments;
	arguments.reserve(static_cast<size_t>(p_argc));
	for (int i = 0; i < p_argc; i++) {
		arguments.push_back(wide_to_utf8(p_wargv[i]));
	}
	std::vector<char *> argv;
	for (std::string &argument : arguments) {
		argv.push_back(&argument[0]);
	}
	argv.push_back(nullptr);
	return vexon_main(p_argc, argv.data());
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
	int argc = 0;
	wchar_t **wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
	if (wargv == nullptr) {
		printf("CommandLineToArgvW failed\n");
		return 0;
	}
	const int result = widechar_main(argc, wargv);
	LocalFree(wargv);
	return result;
}
