// The lifecycle of the Windows OS layer and its small operations.
//
// Construction prepares what must exist before the engine prints its first line: a
// console (the parent's, so that a program started from a terminal writes there, while
// redirections made by the caller stay), UTF-8 code pages and escape sequences on it, and
// the terminal logger. initialize() then takes the clock's zero and asks for the finest
// multimedia timer period, which finalize_core() gives back.
//
// Frame pacing sleeps in whole timer periods until one period short of the target and
// spins the rest with a pause instruction: Sleep alone wakes up to a period late, which at
// 60 frames per second is a visible stutter.
//
// Not built yet, with the seams where they plug in: the audio and MIDI drivers, sockets and
// the IP service, and the rendering probes. The display server registers in the constructor.
// DirectWrite is made here for the system-font queries, which come with the fonts themselves.
// run() takes its per-frame step (Main's frame) through set_frame_iteration, which the
// program's entry installs.

#include "platform/windows/os_windows.h"
#include "core/io/logger.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "drivers/wasapi/audio_driver_wasapi.h"
#include "drivers/winmidi/midi_driver_winmidi.h"
#include "platform/windows/dir_access_windows.h"
#include "platform/windows/display_server_windows.h"
#include "platform/windows/file_access_windows.h"
#include "platform/windows/file_access_windows_pipe.h"
#include "platform/windows/neutral/windows_frame_pacing.h"
#include "platform/windows/windows_terminal_logger.h"
#include "servers/display_server.h"

#include <dwrite.h>
#include <dwrite_2.h>
#include <objbase.h>
#include <timeapi.h>

#include <atomic>
#include <cstdio>
#include <direct.h>
#include <io.h>

namespace {

// SetThreadDescription exists from Windows 10 1607 on: looked up, not linked.
typedef HRESULT(WINAPI *SetThreadDescriptionFunction)(HANDLE, PCWSTR);
SetThreadDescriptionFunction set_thread_description = nullptr;

std::atomic<ConsoleBreakHook> console_break_hook{ nullptr };

OS_Windows::FrameIteration frame_iteration = nullptr;

Error thread_set_name_hook(const String &p_name) {
	if (set_thread_description == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	const HRESULT result = set_thread_description(GetCurrentThread(), reinterpret_cast<LPCWSTR>(p_name.utf16().get_data()));
	return SUCCEEDED(result) ? OK : ERR_INVALID_PARAMETER;
}

void setup_thread_naming() {
	const HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
	if (kernel32 != nullptr) {
		set_thread_description = reinterpret_cast<SetThreadDescriptionFunction>(
				reinterpret_cast<void *>(GetProcAddress(kernel32, "SetThreadDescription")));
	}
	Thread::PlatformFunctions functions;
	functions.set_name = thread_set_name_hook;
	Thread::set_platform_functions(functions);
}

// GetCurrentDirectoryW and GetLongPathNameW report the size they need when the buffer is
// too small; short (8.3) names in the working directory would leak into every path the
// engine composes from it.
void use_long_working_directory() {
	const DWORD cwd_size = GetCurrentDirectoryW(0, nullptr);
	if (cwd_size == 0) {
		return;
	}
	Vector<wchar_t> cwd;
	cwd.resize(cwd_size + 1);
	if (GetCurrentDirectoryW(DWORD(cwd.size()), cwd.ptrw()) == 0) {
		return;
	}
	const DWORD long_size = GetLongPathNameW(cwd.ptr(), nullptr, 0);
	if (long_size == 0) {
		return;
	}
	Vector<wchar_t> long_cwd;
	long_cwd.resize(long_size + 1);
	if (GetLongPathNameW(cwd.ptr(), long_cwd.ptrw(), DWORD(long_cwd.size())) != 0) {
		SetCurrentDirectoryW(long_cwd.ptr());
	}
}

// A program started from a terminal has no console of its own (it is a GUI program):
// attach to the parent's, but keep every standard handle the parent redirected.
void attach_parent_console() {
	const HANDLE saved[3] = { GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE) };
	if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
		return;
	}
	const DWORD ids[3] = { STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE };
	for (int i = 0; i < 3; i++) {
		if (saved[i] != nullptr) {
			SetStdHandle(ids[i], saved[i]);
		}
	}
	FILE *const streams[3] = { stdin, stdout, stderr };
	for (int i = 0; i < 3; i++) {
		const HANDLE handle = GetStdHandle(ids[i]);
		// A GUI program's C streams start with no descriptor at all (a negative one), which
		// must not reach _get_osfhandle.
		const int descriptor = _fileno(streams[i]);
		if (handle == INVALID_HANDLE_VALUE || (descriptor >= 0 && _get_osfhandle(descriptor) >= 0)) {
			continue;
		}
		FILE *reopened = nullptr;
		if (freopen_s(&reopened, i == 0 ? "CONIN$" : "CONOUT$", i == 0 ? "r" : "w", streams[i]) == 0) {
			setvbuf(streams[i], nullptr, _IONBF, 0);
		}
	}
}

} // namespace

OS_Windows::OS_Windows(HINSTANCE p_hInstance) :
	hInstance(p_hInstance) {
	use_long_working_directory();
	attach_parent_console();
	SetConsoleOutputCP(CP_UTF8);
	SetConsoleCP(CP_UTF8);
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
	driver_wasapi = memnew(AudioDriverWASAPI);
	AudioDriverManager::add_driver(driver_wasapi);
	driver_midi = memnew(MIDIDriverWinMidi);
	DisplayServerWindows::register_windows_driver();

	const HANDLE stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD mode = 0;
	GetConsoleMode(stdout_handle, &mode);
	if (!SetConsoleMode(stdout_handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) && is_stdout_verbose()) {
		print("Can't set the ENABLE_VIRTUAL_TERMINAL_PROCESSING Windows console mode. `print_rich()` will not work as expected.\n");
	}

	// The tick clock answers from the start; initialize() moves its zero to start-up proper.
	_read_performance_counter_origin();

	Vector<Logger *> loggers;
	loggers.push_back(memnew(WindowsTerminalLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS_Windows::~OS_Windows() {
	_release_dwrite(); // When shut-down did not run.
	memdelete(driver_midi);
	AudioDriverManager::remove_driver(driver_wasapi);
	memdelete(driver_wasapi);
	CoUninitialize();
}

void OS_Windows::_read_performance_counter_origin() {
	LARGE_INTEGER value;
	QueryPerformanceFrequency(&value);
	ticks_per_second = value.QuadPart;
	QueryPerformanceCounter(&value);
	ticks_start = value.QuadPart;
}

void OS_Windows::initialize() {
	setup_thread_naming();
	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessWindows>(FileAccess::ACCESS_FILESYSTEM);
	FileAccess::make_default<FileAccessWindowsPipe>(FileAccess::ACCESS_PIPE);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_FILESYSTEM);
	// Sockets and the IP service register here.
	_read_performance_counter_origin();

	TIMECAPS caps;
	if (timeGetDevCaps(&caps, sizeof(caps)) == MMSYSERR_NOERROR) {
		timer_period_msec = caps.wPeriodMin;
	} else {
		ERR_PRINT("Unable to detect sleep timer resolution.");
		timer_period_msec = 1;
	}
	delay_resolution = uint64_t(timer_period_msec) * 1000;
	timeBeginPeriod(timer_period_msec);

	main_loop = nullptr;
	_create_dwrite();
	FileAccessWindows::initialize();
}

void OS_Windows::_create_dwrite() {
	if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), reinterpret_cast<IUnknown **>(&dwrite_factory))) &&
			SUCCEEDED(dwrite_factory->GetSystemFontCollection(&font_collection, FALSE))) {
		dwrite_enabled = true;
		if (SUCCEEDED(dwrite_factory->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void **>(&dwrite_factory2))) &&
				SUCCEEDED(dwrite_factory2->GetSystemFontFallback(&system_font_fallback))) {
			dwrite2_enabled = true;
		}
	}
	if (!is_stdout_verbose()) {
		return;
	}
	if (!dwrite_enabled) {
		print("Unable to load IDWriteFactory, system font support is disabled.\n");
	} else if (!dwrite2_enabled) {
		print("Unable to load IDWriteFactory2, automatic system font fallback is disabled.\n");
	}
}

void OS_Windows::_release_dwrite() {
	if (dwrite_factory2 != nullptr) {
		dwrite_factory2->Release();
		dwrite_factory2 = nullptr;
	}
	if (font_collection != nullptr) {
		font_collection->Release();
		font_collection = nullptr;
	}
	if (system_font_fallback != nullptr) {
		system_font_fallback->Release();
		system_font_fallback = nullptr;
	}
	if (dwrite_factory != nullptr) {
		dwrite_factory->Release();
		dwrite_factory = nullptr;
	}
	dwrite_enabled = false;
	dwrite2_enabled = false;
}

void OS_Windows::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_Windows::delete_main_loop() {
	if (main_loop != nullptr) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}

void OS_Windows::set_frame_iteration(FrameIteration p_iteration) {
	frame_iteration = p_iteration;
}

void OS_Windows::run() {
	if (main_loop == nullptr) {
		return;
	}
	main_loop->initialize();
	// Without a per-frame step there is nothing to run: the loop ends at once.
	while (frame_iteration != nullptr) {
		DisplayServer *display = DisplayServer::get_singleton();
		if (display != nullptr) {
			display->process_events();
		}
		if (frame_iteration()) {
			break;
		}
	}
	main_loop->finalize();
}

void OS_Windows::finalize() {
	_release_dwrite();
	// The MIDI driver is closed here once it exists.
	delete_main_loop();
}

void OS_Windows::finalize_core() {
	FileAccessWindows::finalize();
	while (!temp_libraries.is_empty()) {
		remove_temp_library(temp_libraries.last()->key);
	}
	if (timer_period_msec != 0) {
		timeEndPeriod(timer_period_msec);
		timer_period_msec = 0;
	}
}

bool OS_Windows::has_platform_feature(const String &p_feature) const {
	if (p_feature == "system_fonts") {
		return dwrite_enabled;
	}
	return p_feature == "pc";
}

void OS_Windows::alert(const String &p_alert, const String &p_title) {
	MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(p_alert.utf16().get_data()), reinterpret_cast<LPCWSTR>(p_title.utf16().get_data()),
			MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

Error OS_Windows::set_cwd(const String &p_cwd) {
	if (_wchdir(reinterpret_cast<const wchar_t *>(p_cwd.utf16().get_data())) != 0) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

void OS_Windows::delay_usec(uint32_t p_usec) const {
	Sleep(os_windows_internal::delay_msec_for_usec(p_usec));
}

void OS_Windows::add_frame_delay(bool p_can_draw) {
	const uint64_t dynamic_delay = _sleep_fixed_frame_delay_and_get_pacing(p_can_draw);
	if (dynamic_delay == 0) {
		return;
	}

	target_ticks += dynamic_delay;
	const uint64_t coarse = os_windows_internal::frame_coarse_sleep_usec(target_ticks, get_ticks_usec(), delay_resolution);
	if (coarse != 0) {
		delay_usec(uint32_t(coarse));
	}
	while (get_ticks_usec() < target_ticks) {
		YieldProcessor();
	}
	target_ticks = os_windows_internal::frame_clamped_target(target_ticks, get_ticks_usec(), dynamic_delay);
}

uint64_t OS_Windows::get_ticks_usec() const {
	LARGE_INTEGER counter;
	QueryPerformanceCounter(&counter);
	const int64_t elapsed = counter.QuadPart - ticks_start;
	return os_windows_internal::counter_to_usec(uint64_t(MAX(elapsed, int64_t(0))), uint64_t(ticks_per_second));
}

void OS_Windows::initialize_debugging() {
	SetConsoleCtrlHandler(console_ctrl_handler, TRUE);
}

bool OS_Windows::probe_rendering_device_and_gl(const String &p_display_driver) const {
	(void)p_display_driver;
	// No rendering device or OpenGL context can be made before the renderers exist.
	return false;
}

bool OS_Windows::probe_rendering_device(const String &p_display_driver) const {
	(void)p_display_driver;
	return false;
}

void set_console_break_hook(ConsoleBreakHook p_hook) {
	console_break_hook.store(p_hook);
}

BOOL WINAPI console_ctrl_handler(DWORD p_ctrl_type) {
	const ConsoleBreakHook hook = console_break_hook.load();
	if (p_ctrl_type != CTRL_C_EVENT || hook == nullptr) {
		return FALSE;
	}
	hook();
	return TRUE;
}
