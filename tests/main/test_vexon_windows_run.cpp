// vexon.exe itself, under Windows (Wine in the host's test run): a headless run of a
// project folder the test writes, through start-up, three frames and shutdown.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Starts the real executable as a child process and judges it by its exit code and captured
// output. A test writes a small project folder, passes its path on the command line, lets
// run_vexon_exe collect the output until the child ends, and then removes the folder. Output is
// appended to the caller's string, so a test that runs the program several times clears it in
// between. The executable is located relative to the test binary's own folder, not the current
// directory.
std::wstring vexon_exe_path() {
	wchar_t module[MAX_PATH];
	GetModuleFileNameW(nullptr, module, MAX_PATH);
	std::wstring exe = module;
	return exe.substr(0, exe.find_last_of(L"\\/")) + L"\\..\\platform\\windows\\vexon.exe";
}

// Runs vexon.exe with the arguments; its exit code, its standard output and error in
// r_output.
DWORD run_vexon_exe(const std::wstring &p_arguments, std::string &r_output) {
	const std::wstring exe = vexon_exe_path();
	// The quoted path comes first because the child takes the first item of its command line as
	// the program name.
	std::wstring command = L"\"" + exe + L"\" " + p_arguments;
	SECURITY_ATTRIBUTES inherit = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
	HANDLE out_read = nullptr;
	HANDLE out_write = nullptr;
	CreatePipe(&out_read, &out_write, &inherit, 0);
	// Only the write end is meant for the child; the read end stays private to this process.
	SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
	HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
	STARTUPINFOW startup = {};
	startup.cb = sizeof(startup);
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = null_device;
	startup.hStdOutput = out_write;
	startup.hStdError = out_write;
	PROCESS_INFORMATION process = {};
	// CreateProcessW may modify the command line buffer, so it gets the string's own writable
	// storage. Handle inheritance must be TRUE for the redirected standard handles to reach the
	// child.
	const BOOL started = CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
	// This copy of the write end must be closed before reading. While it is open the pipe never
	// reports its end, and the loop below would wait forever.
	CloseHandle(out_write);
	CloseHandle(null_device);
	// Returned when the process could not be started; it differs from both 0 and 1, the codes the
	// tests expect.
	DWORD code = DWORD(-1);
	if (started) {
		char buffer[1024];
		DWORD count = 0;
		// The pipe is drained before waiting for the process. A child that fills the pipe blocks
		// until someone reads, so waiting first could hang both sides.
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

// A fresh project folder under the temporary folder; the main scene is set only when given.
std::wstring write_windows_project(const char *p_main_scene) {
	wchar_t temp[MAX_PATH];
	GetTempPathW(MAX_PATH, temp);
	// Process id and tick count keep folders of different runs apart.
	std::wstring folder = std::wstring(temp) + L"vexon_run_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64());
	CreateDirectoryW(folder.c_str(), nullptr);
	std::string text = "config_version=5\n\n[application]\n\nconfig/name=\"Run\"\n";
	if (p_main_scene != nullptr) {
		text += std::string("run/main_scene=\"") + p_main_scene + "\"\n";
	}
	HANDLE file = CreateFileW((folder + L"\\project.vexon").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
	DWORD written = 0;
	WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
	CloseHandle(file);
	// The main scene the projects name: one plain node.
	const std::string scene = "[vx_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n";
	file = CreateFileW((folder + L"\\main.tscn").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
	WriteFile(file, scene.data(), DWORD(scene.size()), &written, nullptr);
	CloseHandle(file);
	// The global script class cache a saved project has, here without classes.
	CreateDirectoryW((folder + L"\\.vexon").c_str(), nullptr);
	const std::string cache = "list=[]\n";
	file = CreateFileW((folder + L"\\.vexon\\global_script_class_cache.cfg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
	WriteFile(file, cache.data(), DWORD(cache.size()), &written, nullptr);
	CloseHandle(file);
	return folder;
}

void remove_windows_project(const std::wstring &p_folder) {
	std::error_code error;
	// With an error code argument remove_all does not throw on filesystem errors, so a failed
	// clean-up does not fail the test.
	std::filesystem::remove_all(std::filesystem::path(p_folder), error);
}

} // namespace

TEST(VexonExe, RunsAHeadlessProjectForTheGivenFrames) {
	const std::wstring project = write_windows_project("res://main.tscn");
	std::string output;
	// The frame limit is what ends this run, since the reader waits for the child without a
	// timeout.
	EXPECT_EQ(run_vexon_exe(L"--headless --path \"" + project + L"\" --quit-after 3", output), 0u) << output;
	EXPECT_NE(output.find("Vexon Engine v4.4.stable.custom_build"), std::string::npos) << output;
	EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
	remove_windows_project(project);
}

TEST(VexonExe, EndsWithCodeOneOnStartUpFailures) {
	const std::wstring project = write_windows_project(nullptr);
	std::string output;
	// No frame limit is given, as the missing main scene has to end the process by itself.
	EXPECT_EQ(run_vexon_exe(L"--headless --path \"" + project + L"\"", output), 1u);
	EXPECT_NE(output.find("Error: Can't run project: no main scene defined in the project."), std::string::npos) << output;
	remove_windows_project(project);
	output.clear();
	// The option comes last on purpose, leaving it without its value.
	EXPECT_EQ(run_vexon_exe(L"--headless --fixed-fps", output), 1u);
	EXPECT_NE(output.find("Missing fixed-fps argument, aborting."), std::string::npos) << output;
	output.clear();
	EXPECT_EQ(run_vexon_exe(L"--help --no-header", output), 0u);
	EXPECT_NE(output.find("--quit-after"), std::string::npos) << output;
	// The version banner that the headless run prints must be absent with --no-header.
	EXPECT_EQ(output.find("Vexon Engine v"), std::string::npos) << output;
}

#endif
