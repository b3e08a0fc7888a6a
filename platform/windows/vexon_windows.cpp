// The program's entry functions. Windows hands a GUI program its command line as one wide
// string: windows_entry splits it, and engine_main brings up the Windows OS layer, converts
// every argument to UTF-8 and runs the engine's start-up, its frames and its shut-down.
// The OS layer comes first and goes last; between them Main's setup, start, the OS layer's
// run loop (which calls Main::run_frame) and Main's cleanup.

#include "core/os/error_list.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "main/main.h"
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
	const int test_result = Main::test_entrypoint(argc, argv_utf8, tests_requested);
	if (tests_requested) {
		free_arguments(argv_utf8, argc);
		return test_result;
	}

	// With no arguments at all (not even the program), setup gets an empty program path.
	const Error setup_error = Main::setup(argc > 0 ? argv_utf8[0] : "", MAX(argc - 1, 0), argv_utf8 + (argc > 0 ? 1 : 0));
	if (setup_error != OK) {
		free_arguments(argv_utf8, argc);
		return setup_error == ERR_HELP ? 0 : 1;
	}

	if (Main::start() == 0) {
		os.set_frame_iteration(&Main::run_frame);
		os.run();
	} else {
		os.set_exit_code(1);
	}
	Main::cleanup();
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
