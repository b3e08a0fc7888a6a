// The program's entry functions. Windows hands a GUI program its command line as one wide
// string: windows_entry splits it, and engine_main brings up the Windows OS layer, converts
// every argument to UTF-8 and runs the engine's start-up, its frames and its shut-down.
//
// Start-up (Main) does not exist yet. Until it does, the three calls engine_main makes into
// it are the small stand-ins below: "--test" is refused, setup answers "--version" and "--help" with the version
// text (ERR_HELP: exit code 0) and refuses everything else (exit code 1), so start, the
// frames and cleanup are never reached. Replacing the stand-ins with Main's functions is
// the whole change the entry needs.

#include "core/os/error_list.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "main/version_text.h"
#include "platform/windows/os_windows.h"

#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <cstring>

// Hybrid-graphics drivers read these exports to run the process on the discrete GPU.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
__declspec(dllexport) void NoHotPatch();
__declspec(dllexport) void NoHotPatch() {}
}

// The process's entry, after the C run time's start-up: splits the command line itself.
int windows_entry();
// The engine's main function; its result is the process exit code.
int engine_main(int argc, wchar_t **argv);

namespace {

// --- Stand-ins for start-up, until Main exists ---

// Unit tests are separate executables: "--test" (before a "--" or "++") says so and fails.
int startup_test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_requested) {
	r_tests_requested = false;
	for (int i = 0; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--") == 0 || strcmp(p_argv[i], "++") == 0) {
			break;
		}
		if (strcmp(p_argv[i], "--test") == 0) {
			r_tests_requested = true;
			fprintf(stderr, "This binary does not include unit tests.\n");
			return 1;
		}
	}
	return 0;
}

Error startup_setup(const char *p_execpath, int p_argc, char *p_argv[]) {
	(void)p_execpath;
	for (int i = 0; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--version") == 0 || strcmp(p_argv[i], "--help") == 0) {
			printf("%s\n", full_version_text());
			fflush(stdout);
			return ERR_HELP;
		}
	}
	fprintf(stderr, "Vexon %s cannot run games yet: only --version is supported.\n", full_version_text());
	fflush(stderr);
	return ERR_UNAVAILABLE;
}

int startup_start() {
	return 1;
}

void startup_cleanup() {}

// --- The entry ---

char *utf8_argument(const wchar_t *p_wide) {
	const int size = WideCharToMultiByte(CP_UTF8, 0, p_wide, -1, nullptr, 0, nullptr, nullptr);
	char *utf8 = static_cast<char *>(memalloc(size_t(MAX(size, 1))));
	if (size <= 0) {
		utf8[0] = '\0';
		return utf8;
	}
	WideCharToMultiByte(CP_UTF8, 0, p_wide, -1, utf8, size, nullptr, nullptr);
	utf8[size - 1] = '\0';
	return utf8;
}

void free_arguments(char **p_argv, int p_argc) {
	for (int i = 0; i < p_argc; i++) {
		memfree(p_argv[i]);
	}
	memfree(p_argv);
}

} // namespace

int engine_main(int argc, wchar_t **argv) {
	Thread::make_main_thread();
	OS_Windows os(nullptr);
	setlocale(LC_CTYPE, "");

	char **argv_utf8 = static_cast<char **>(memalloc(sizeof(char *) * size_t(MAX(argc, 1))));
	for (int i = 0; i < argc; i++) {
		argv_utf8[i] = utf8_argument(argv[i]);
	}

	bool tests_requested = false;
	const int test_result = startup_test_entrypoint(argc, argv_utf8, tests_requested);
	if (tests_requested) {
		free_arguments(argv_utf8, argc);
		return test_result;
	}

	// With no arguments at all (not even the program), setup gets an empty program path.
	const Error setup_error = startup_setup(argc > 0 ? argv_utf8[0] : "", MAX(argc - 1, 0), argv_utf8 + (argc > 0 ? 1 : 0));
	if (setup_error != OK) {
		free_arguments(argv_utf8, argc);
		return setup_error == ERR_HELP ? 0 : 1;
	}

	if (startup_start() == 0) {
		os.run();
	} else {
		os.set_exit_code(1);
	}
	startup_cleanup();
	free_arguments(argv_utf8, argc);
	return os.get_exit_code();
}

int windows_entry() {
	int argc = 0;
	wchar_t **wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
	if (wargv == nullptr) {
		wprintf(L"CommandLineToArgvW failed\n");
		return 0;
	}
	const int result = engine_main(argc, wargv);
	LocalFree(wargv);
	return result;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
	return windows_entry();
}
