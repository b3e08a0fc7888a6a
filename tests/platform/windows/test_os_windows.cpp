/*
 * Checks the Windows OS layer from outside, by running the built vexon.exe as a child process or
 * mapping it to read its exports, and from inside, by calling the fixture's os object and a few
 * free functions. The frame and console hooks are plain functions without a context argument, so
 * they report through file-level counters that a test must zero before use. The working directory
 * and both hooks belong to the whole process, so the tests that change them put them back.
 */
#include "tests/platform/windows/os_windows_fixture.h"

#include "core/config/engine.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "platform/windows/dir_access_windows.h"
#include "platform/windows/file_access_windows.h"
#include "platform/windows/file_access_windows_pipe.h"
#include "platform/windows/windows_utils.h"
#include "tests/test_host/error_capture.h"

#include <string>

namespace {

int frames_run = 0;
// Returning true ends the run. The test is for equality, so a count left over from an earlier run
// would step past 3 and not stop the loop; the counter has to start at 0.
bool quit_after_three_frames() {
	return ++frames_run == 3;
}

int console_breaks = 0;
void count_console_break() {
	console_breaks++;
}

// Runs vexon.exe (built beside the tests) with the arguments; its exit code, and its
// standard output in r_output.
DWORD run_vexon(const std::wstring &p_arguments, std::string &r_output) {
	wchar_t module[MAX_PATH];
	GetModuleFileNameW(nullptr, module, MAX_PATH);
	std::wstring exe = module;
	// The path is relative to the test executable, not to the working directory: C:\b\tests\t.exe
	// leads to C:\b\tests\..\platform\windows\vexon.exe.
	exe = exe.substr(0, exe.find_last_of(L"\\/")) + L"\\..\\platform\\windows\\vexon.exe";
	// The quotes keep a path with spaces together as the first argument.
	std::wstring command = L"\"" + exe + L"\" " + p_arguments;

	SECURITY_ATTRIBUTES inherit = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
	HANDLE out_read = nullptr;
	HANDLE out_write = nullptr;
	CreatePipe(&out_read, &out_write, &inherit, 0);
	// Only the write end is meant for the child; the read end stays with this process.
	SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
	// Standard input from NUL is at its end at once, so the child cannot wait for typing. Standard
	// error goes there too and stays out of r_output.
	HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
	STARTUPINFOW startup = {};
	startup.cb = sizeof(startup);
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = null_device;
	startup.hStdOutput = out_write;
	startup.hStdError = null_device;
	PROCESS_INFORMATION process = {};
	// CreateProcessW may write into the command line, so it gets the string's own buffer and not a
	// constant. Handle inheritance must be on for the child to receive the three standard handles.
	const BOOL started = CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
	// This copy of the write end must be closed before reading: while it is open the pipe has a
	// writer, and ReadFile would wait forever after the child has exited.
	CloseHandle(out_write);
	CloseHandle(null_device);
	// Returned unchanged if the process does not start, as 0xFFFFFFFF, which matches none of the
	// exit codes the tests expect.
	DWORD code = DWORD(-1);
	if (started) {
		char buffer[1024];
		DWORD count = 0;
		// The pipe is drained before waiting for the exit. The other way round, a child that fills
		// the pipe would block on its write while this process waits for it to end.
		while (ReadFile(out_read, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
			r_output.append(buffer, count);
		}
		WaitForSingleObject(process.hProcess, INFINITE);
		GetExitCodeProcess(process.hProcess, &code);
		CloseHandle(process.hProcess);
		CloseHandle(process.hThread);
	}
	CloseHandle(out_read);
	return code;
}

} // namespace

TEST(OSWindowsEntry, ExitsWithTheCodesOfStartUp) {
	std::string output;
	EXPECT_EQ(run_vexon(L"--version", output), 0u);
	EXPECT_NE(output.find("stable"), std::string::npos) << output;
	output.clear();
	// Without a project in the working folder start-up fails; so does "--test".
	EXPECT_EQ(run_vexon(L"", output), 1u);
	EXPECT_EQ(run_vexon(L"--test", output), 1u);
	EXPECT_EQ(run_vexon(L"--help", output), 0u);
}

TEST(OSWindowsEntry, ExportsTheGraphicsDriverHints) {
	wchar_t module[MAX_PATH];
	GetModuleFileNameW(nullptr, module, MAX_PATH);
	std::wstring exe = module;
	exe = exe.substr(0, exe.find_last_of(L"\\/")) + L"\\..\\platform\\windows\\vexon.exe";
	// Mapped, not run: only its export table is read.
	const HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
	ASSERT_NE(image, nullptr);
	for (const char *name : { "NvOptimusEnablement", "AmdPowerXpressRequestHighPerformance" }) {
		// For an exported variable GetProcAddress gives the address of the data itself, so the
		// value can be read from the mapped image without running any of its code.
		const void *word = reinterpret_cast<const void *>(GetProcAddress(image, name));
		ASSERT_NE(word, nullptr) << name;
		EXPECT_EQ(*static_cast<const uint32_t *>(word), 1u) << name;
	}
	EXPECT_NE(reinterpret_cast<const void *>(GetProcAddress(image, "NoHotPatch")), nullptr);
	FreeLibrary(image);
}

TEST_F(OSWindowsTest, MakesTheWindowsAccessorsTheDefaults) {
	for (FileAccess::AccessType access : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_USERDATA, FileAccess::ACCESS_FILESYSTEM }) {
		// cast_to gives null for an object of another class, so a non-null result shows which
		// accessor create() chose.
		EXPECT_NE(Object::cast_to<FileAccessWindows>(FileAccess::create(access).ptr()), nullptr) << access;
	}
	EXPECT_NE(Object::cast_to<FileAccessWindowsPipe>(FileAccess::create(FileAccess::ACCESS_PIPE).ptr()), nullptr);
	for (DirAccess::AccessType access : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_USERDATA, DirAccess::ACCESS_FILESYSTEM }) {
		EXPECT_NE(Object::cast_to<DirAccessWindows>(DirAccess::create(access).ptr()), nullptr) << access;
	}
	// The reserved device names are known from initialization on.
	EXPECT_TRUE(FileAccessWindows::is_path_invalid("C:/games/nul.txt"));
}

TEST_F(OSWindowsTest, AnswersItsPlatformFeatures) {
	EXPECT_TRUE(os.has_platform_feature("pc"));
	// DirectWrite is part of every supported system, and goes at shut-down.
	EXPECT_TRUE(os.has_platform_feature("system_fonts"));
	os.finalize();
	EXPECT_FALSE(os.has_platform_feature("system_fonts"));
	EXPECT_FALSE(os.has_platform_feature("windows"));
	EXPECT_FALSE(os.has_platform_feature(""));
	EXPECT_EQ(os.get_name(), "Windows");
	EXPECT_EQ(os.get_distribution_name(), "Windows");
	EXPECT_TRUE(OS::get_singleton() == &os);
}

TEST_F(OSWindowsTest, SleepsAtLeastTheWholeMillisecondsAsked) {
	// A request below a millisecond still sleeps one: Sleep(0) would only yield.
	for (uint32_t usec : { 999u, 2000u }) {
		const uint64_t before = os.get_ticks_usec();
		os.delay_usec(usec);
		// Allows 50 microseconds of timer slack: a request for 999 must take at least 950, and one
		// for 2000 at least 1950.
		EXPECT_GE(os.get_ticks_usec() - before, uint64_t(usec < 1000 ? 1000 : usec) - 50) << usec;
	}
}

TEST_F(OSWindowsTest, TicksCountFromInitializationAndNeverGoBack) {
	const uint64_t first = os.get_ticks_usec();
	// Ten seconds in microseconds.
	EXPECT_LT(first, 10000000u); // Initialized just now, not at boot.
	uint64_t last = first;
	for (int i = 0; i < 1000; i++) {
		const uint64_t now = os.get_ticks_usec();
		ASSERT_GE(now, last);
		last = now;
	}
	EXPECT_EQ(os.get_ticks_msec(), os.get_ticks_usec() / 1000);
}

TEST_F(OSWindowsTest, PacesFramesToTheFrameRateLimit) {
	Engine engine;
	engine.set_max_fps(60);
	os.add_frame_delay(true);
	const uint64_t start = os.get_ticks_usec();
	for (int i = 0; i < 4; i++) {
		os.add_frame_delay(true);
	}
	// Each frame ends no earlier than its slot: four slots of 1/60 s.
	EXPECT_GE(os.get_ticks_usec() - start, 4u * 16666u - 16666u);
}

TEST_F(OSWindowsTest, ChangesTheWorkingDirectory) {
	// The working directory is shared by the whole process, so it is saved here and restored at
	// the end.
	wchar_t saved[MAX_PATH];
	GetCurrentDirectoryW(MAX_PATH, saved);
	const String temp = os.get_temp_dir();
	EXPECT_EQ(os.set_cwd(temp), OK);
	wchar_t now[MAX_PATH];
	GetCurrentDirectoryW(MAX_PATH, now);
	// Brings both spellings together before comparing: "C:\Temp\" becomes "c:/temp".
	EXPECT_EQ(String::utf16(reinterpret_cast<const char16_t *>(now)).replace("\\", "/").to_lower().trim_suffix("/"), temp.to_lower());
	EXPECT_EQ(os.set_cwd(temp.path_join("vexon_no_such_folder")), ERR_CANT_OPEN);
	SetCurrentDirectoryW(saved);
}

TEST_F(OSWindowsTest, RunsFramesUntilTheMainLoopAsksToQuit) {
	// Without a main loop there is nothing to run.
	os.run();
	// The loop is handed over to os, which deletes it in finalize(), so the test must not delete
	// it itself.
	MainLoop *loop = memnew(MainLoop);
	os.set_main_loop(loop);
	EXPECT_EQ(os.get_main_loop(), loop);
	frames_run = 0;
	OS_Windows::set_frame_iteration(quit_after_three_frames);
	os.run();
	// The hook is static and would otherwise stay in place for later runs.
	OS_Windows::set_frame_iteration(nullptr);
	EXPECT_EQ(frames_run, 3);
	os.finalize(); // Deletes the main loop.
	EXPECT_EQ(os.get_main_loop(), nullptr);
}

namespace {
void name_this_thread(void *p_result) {
	*static_cast<Error *>(p_result) = Thread::set_name("vexon named");
}
} // namespace

TEST_F(OSWindowsTest, NamesThreadsThroughTheSystem) {
	// Named on a thread of its own: the name stays with the thread.
	Error result = FAILED;
	Thread thread;
	thread.start(name_this_thread, &result);
	// The thread writes into a local variable of this test, so it must have finished before result
	// is read or goes out of scope.
	thread.wait_to_finish();
	typedef HRESULT(WINAPI * GetThreadDescriptionFunction)(HANDLE, PWSTR *);
	// Looked up at run time because older systems lack the function; a direct import would keep
	// the test program from starting there.
	const GetThreadDescriptionFunction get_description = reinterpret_cast<GetThreadDescriptionFunction>(
			reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
	if (get_description == nullptr) {
		EXPECT_EQ(result, ERR_INVALID_PARAMETER); // The system cannot name threads.
		return;
	}
	EXPECT_EQ(result, OK);
	EXPECT_EQ(Thread::set_name("vexon main"), OK);
	PWSTR name = nullptr;
	ASSERT_TRUE(SUCCEEDED(get_description(GetCurrentThread(), &name)));
	EXPECT_EQ(String::utf16(reinterpret_cast<const char16_t *>(name)), "vexon main");
	// The system allocates the returned name, and the caller has to free it with LocalFree.
	LocalFree(name);
	Thread::set_platform_functions(Thread::PlatformFunctions());
}

TEST_F(OSWindowsTest, KeepsTheCrashHandlerFlag) {
	EXPECT_FALSE(os.is_crash_handler_disabled());
	os.disable_crash_handler();
	EXPECT_TRUE(os.is_crash_handler_disabled());
}

// For Windows, TRUE means the event is handled and FALSE passes it on to the next handler. Ctrl+C
// is therefore claimed only while a hook is set; break and close are passed on even then, so the
// hook runs once in the four calls.
TEST(OSWindowsConsoleControl, BreaksIntoTheDebuggerOnlyOnCtrlC) {
	console_breaks = 0;
	EXPECT_EQ(console_ctrl_handler(CTRL_C_EVENT), FALSE); // No debugger.
	set_console_break_hook(count_console_break);
	EXPECT_EQ(console_ctrl_handler(CTRL_BREAK_EVENT), FALSE);
	EXPECT_EQ(console_ctrl_handler(CTRL_CLOSE_EVENT), FALSE);
	EXPECT_EQ(console_ctrl_handler(CTRL_C_EVENT), TRUE);
	set_console_break_hook(nullptr);
	EXPECT_EQ(console_breaks, 1);
}

// The warning goes out once per process, while ERR_SKIP comes back on each call. Depending on
// which tests ran before, the capture holds no report or one, and the text is checked only if
// there is one.
TEST(OSWindowsUtils, WarnsOnceThatSymbolFilesAreNotRenamed) {
	ErrorCapture capture;
	EXPECT_EQ(WindowsUtils::copy_and_rename_pdb("a.dll"), ERR_SKIP);
	EXPECT_EQ(WindowsUtils::copy_and_rename_pdb("b.dll"), ERR_SKIP);
	// The warning may have gone out already, when a library was loaded from a copy earlier.
	ASSERT_LE(capture.count(), 1u);
	if (capture.count() == 1) {
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
		EXPECT_EQ(capture.last().error, "Renaming PDB files is only available in debug builds. If your libraries use PDB files, then the original ones will be used.");
	}
}
