#pragma once
// The test executables' operating-system layer: an OS written on the C++ standard library
// only (clocks, sleeping, folders, environment), so that the same test binaries run
// natively and under Wine. It supplies what a platform must and nothing more: processes,
// dynamic libraries and MIDI answer as the base does or as unavailable.
//
// test_main creates it before anything else of the engine and destroys it last, as a
// program's main function does with its platform's OS. Tests of what happens before the OS
// layer exists, or after it is gone, put a WithoutOS in their scope.
//
// The layer that test_main creates writes to the console nothing that a live capture takes
// (capture_silence.h), so that a passing run is quiet; tests of the console itself put a
// WithEngineConsole in their scope.

#include "core/os/os.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

class OS_TestHost : public OS {
	std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();
	// The hand-driven clock of tests that depend on elapsed time: a stopped clock answers
	// frozen_usec; a running one the real time plus offset_usec. Either way it never goes
	// backwards.
	mutable std::mutex clock_mutex;
	bool clock_frozen = false;
	uint64_t frozen_usec = 0;
	int64_t offset_usec = 0;
	uint64_t _real_ticks_usec() const;
	MainLoop *main_loop = nullptr; // Not owned: tests own their loops.
	// Dates that tests of the calendar clock set by hand, for UTC and local time; while unset
	// the system clock answers. Guarded by clock_mutex.
	bool datetime_fixed[2] = { false, false };
	DateTime fixed_datetime[2];

	// Environment changes made through the OS layer, over the process environment (which
	// portable code can only read): a value, or none for an unset variable.
	mutable std::mutex environment_mutex;
	std::map<std::string, std::pair<bool, std::string>> environment_changes;

public:
	void initialize() override {}
	void start_joypad_support() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	void delete_main_loop() override { main_loop = nullptr; }
	void finalize() override {}
	void finalize_core() override {}
	// A desktop, like the platform the engine ships for.
	bool has_platform_feature(const String &p_feature) const override { return p_feature == "pc"; }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }

	String read_string_from_stdin(int64_t p_buffer_size) override;
	PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size) override;
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int32_t *r_exitcode,
			bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id,
			bool p_open_console) override;
	Error kill(const ProcessID &p_pid) override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int32_t get_process_exit_code(const ProcessID &p_pid) const override;

	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) override;
	void unset_environment(const String &p_var) override;

	String get_name() const override { return "TestHost"; }
	String get_distribution_name() const override { return String(); }
	String get_version() const override { return String(); }
	MainLoop *get_main_loop() const override { return main_loop; }

	DateTime get_datetime(bool p_utc) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;
	void delay_usec(uint32_t p_usec) const override;
	uint64_t get_ticks_usec() const override;
	// Stops the tick clock at its current reading, moves it forward by hand, and lets it run
	// on from where it stands.
	void freeze_clock();
	void advance_clock_usec(uint64_t p_usec);
	void thaw_clock();
	// Makes get_datetime answer p_datetime for the given flag, unchanged, until cleared.
	void fix_datetime(bool p_utc, const DateTime &p_datetime);
	void clear_fixed_datetimes();

	// The system's temporary folder, and folders of the test host below it.
	String get_temp_dir() const override;
	String get_data_dir() const override;
	String get_config_dir() const override;
	String get_cache_dir() const override;
	String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;
};

// Creates the test executables' OS layer, with the executable path of the command line.
void create_test_os(const char *p_execpath);
void destroy_test_os();

// Destroys the test OS layer for its lifetime and creates a fresh one afterwards.
class WithoutOS {
public:
	WithoutOS();
	~WithoutOS();
	WithoutOS(const WithoutOS &) = delete;
	WithoutOS &operator=(const WithoutOS &) = delete;
};

// For tests of what reaches the console: an OS layer with the engine's own loggers in
// place of the test OS layer, whose console a live capture silences (capture_silence.h).
class WithEngineConsole {
	WithoutOS no_test_os; // Declared first: the test OS goes before os comes.

public:
	OS_TestHost os;
};
