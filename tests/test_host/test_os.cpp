/*
 * Answers the engine's OS calls from the C++ standard library, with state that tests can lay over
 * the real answers: environment changes, fixed dates and a tick clock that can be stopped. Each
 * such call looks at the overlay under its mutex first and falls back to the process or system
 * value. The rest manages the one global layer: create_test_os stores the executable path and
 * builds it, and WithoutOS takes it down and builds it again from that path. Its console logger
 * consults two hold counters on each write, which captures raise and lower.
 */
#include "tests/test_host/test_os.h"

#include "tests/test_host/capture_silence.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>

namespace {

std::string to_std(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	return std::string(utf8.get_data());
}

// The C library's calendar functions share static buffers.
std::mutex calendar_mutex;

} // namespace

String OS_TestHost::read_string_from_stdin(int64_t p_buffer_size) {
	if (p_buffer_size <= 0) {
		return String();
	}
	// One byte more than asked, for the terminator fgets writes: a size of 4 gives a 5-byte buffer
	// and reads at most 4 characters. What is left of a longer line stays in stdin for the next
	// call.
	std::string line(size_t(p_buffer_size) + 1, '\0');
	if (fgets(&line[0], int(line.size()), stdin) == nullptr) {
		return String();
	}
	// Cuts the zero padding behind the text, so that back() below sees the last character read. A
	// blank line ends up empty, the same result as end of input.
	line.resize(strlen(line.c_str()));
	while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
		line.pop_back();
	}
	return String::utf8(line.c_str());
}

PackedByteArray OS_TestHost::read_buffer_from_stdin(int64_t p_buffer_size) {
	PackedByteArray buffer;
	if (p_buffer_size <= 0) {
		return buffer;
	}
	buffer.resize(p_buffer_size);
	const size_t read = fread(buffer.ptrw(), 1, size_t(p_buffer_size), stdin);
	// fread returns fewer bytes than asked only at end of input or on an error: with 8 asked and 3
	// left, the array shrinks to 3.
	buffer.resize(int64_t(read));
	return buffer;
}

Error OS_TestHost::get_entropy(uint8_t *r_buffer, int p_bytes) {
	std::random_device device;
	// One draw from the device per byte, of which the low 8 bits are kept; a count of zero writes
	// nothing.
	for (int i = 0; i < p_bytes; i++) {
		r_buffer[i] = uint8_t(device());
	}
	return OK;
}

Error OS_TestHost::execute(const String &, const List<String> &, String *, int32_t *, bool, Mutex *, bool) {
	return ERR_UNAVAILABLE;
}

Error OS_TestHost::create_process(const String &, const List<String> &, ProcessID *, bool) {
	return ERR_UNAVAILABLE;
}

Error OS_TestHost::kill(const ProcessID &) {
	return ERR_UNAVAILABLE;
}

bool OS_TestHost::is_process_running(const ProcessID &) const {
	return false;
}

int32_t OS_TestHost::get_process_exit_code(const ProcessID &) const {
	return -1;
}

bool OS_TestHost::has_environment(const String &p_var) const {
	const std::string name = to_std(p_var);
	std::lock_guard<std::mutex> lock(environment_mutex);
	// A recorded change wins over the process environment, also when it records an unset variable:
	// its flag is then false and the process's value stays hidden.
	const auto change = environment_changes.find(name);
	if (change != environment_changes.end()) {
		return change->second.first;
	}
	return std::getenv(name.c_str()) != nullptr;
}

String OS_TestHost::get_environment(const String &p_var) const {
	const std::string name = to_std(p_var);
	std::lock_guard<std::mutex> lock(environment_mutex);
	const auto change = environment_changes.find(name);
	if (change != environment_changes.end()) {
		return String::utf8(change->second.second.c_str());
	}
	const char *value = std::getenv(name.c_str());
	return value != nullptr ? String::utf8(value) : String();
}

void OS_TestHost::set_environment(const String &p_var, const String &p_value) {
	std::lock_guard<std::mutex> lock(environment_mutex);
	// Only the map changes. Code that calls getenv directly still sees the process's own value.
	environment_changes[to_std(p_var)] = { true, to_std(p_value) };
}

void OS_TestHost::unset_environment(const String &p_var) {
	std::lock_guard<std::mutex> lock(environment_mutex);
	// The entry is kept with a false flag instead of being erased, since erasing it would let the
	// process's value show through again.
	environment_changes[to_std(p_var)] = { false, std::string() };
}

void OS_TestHost::fix_datetime(bool p_utc, const DateTime &p_datetime) {
	std::lock_guard<std::mutex> lock(clock_mutex);
	// The flag serves as index: 0 for local time, 1 for UTC. Flag and date change under one lock,
	// so get_datetime can't pair a set flag with an old date.
	datetime_fixed[p_utc] = true;
	fixed_datetime[p_utc] = p_datetime;
}

void OS_TestHost::clear_fixed_datetimes() {
	std::lock_guard<std::mutex> lock(clock_mutex);
	datetime_fixed[0] = datetime_fixed[1] = false;
}

OS::DateTime OS_TestHost::get_datetime(bool p_utc) const {
	{
		// The inner scope releases clock_mutex before calendar_mutex is taken, so the two are not
		// held together and no lock order between them is needed.
		std::lock_guard<std::mutex> lock(clock_mutex);
		if (datetime_fixed[p_utc]) {
			return fixed_datetime[p_utc];
		}
	}
	const std::time_t now = std::time(nullptr);
	std::lock_guard<std::mutex> lock(calendar_mutex);
	// The result points into the C library's shared storage, so the lock must last until the
	// fields are copied out.
	const std::tm *tm = p_utc ? std::gmtime(&now) : std::localtime(&now);
	DateTime date;
	if (tm == nullptr) {
		return date;
	}
	// tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2 and leaves as
	// 2024 and 3.
	date.year = int64_t(tm->tm_year) + 1900;
	date.month = tm->tm_mon + 1;
	date.day = uint8_t(tm->tm_mday);
	date.weekday = uint8_t(tm->tm_wday);
	date.hour = uint8_t(tm->tm_hour);
	date.minute = uint8_t(tm->tm_min);
	date.second = uint8_t(tm->tm_sec);
	date.dst = !p_utc && tm->tm_isdst > 0;
	return date;
}

OS::TimeZoneInfo OS_TestHost::get_time_zone_info() const {
	const std::time_t now = std::time(nullptr);
	std::lock_guard<std::mutex> lock(calendar_mutex);
	// Copied by value at once, because gmtime may overwrite the buffer that localtime returned.
	std::tm local = *std::localtime(&now);
	std::tm utc = *std::gmtime(&now);
	// Both read back as local time: their difference is the offset of local time from UTC.
	utc.tm_isdst = local.tm_isdst;
	TimeZoneInfo info;
	// In minutes, positive east of UTC: local 14:00 against UTC 12:00 differs by 7200 seconds,
	// which gives 120.
	info.bias = int32_t(std::difftime(std::mktime(&local), std::mktime(&utc)) / 60);
	char name[64] = {};
	std::strftime(name, sizeof(name), "%Z", &local);
	info.name = String::utf8(name);
	return info;
}

double OS_TestHost::get_unix_time() const {
	const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
	return std::chrono::duration<double>(since_epoch).count();
}

void OS_TestHost::delay_usec(uint32_t p_usec) const {
	// Sleeps in real time even while the tick clock is frozen, and does not move a frozen reading.
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

uint64_t OS_TestHost::_real_ticks_usec() const {
	const auto elapsed = std::chrono::steady_clock::now() - start_time;
	return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

uint64_t OS_TestHost::get_ticks_usec() const {
	std::lock_guard<std::mutex> lock(clock_mutex);
	return clock_frozen ? frozen_usec : uint64_t(int64_t(_real_ticks_usec()) + offset_usec);
}

void OS_TestHost::freeze_clock() {
	std::lock_guard<std::mutex> lock(clock_mutex);
	if (!clock_frozen) {
		// Takes the reading with the offset included, so freezing causes no jump. A second freeze
		// keeps the first reading.
		frozen_usec = uint64_t(int64_t(_real_ticks_usec()) + offset_usec);
		clock_frozen = true;
	}
}

void OS_TestHost::advance_clock_usec(uint64_t p_usec) {
	std::lock_guard<std::mutex> lock(clock_mutex);
	if (clock_frozen) {
		frozen_usec += p_usec;
	} else {
		offset_usec += int64_t(p_usec);
	}
}

// Example: frozen at 1000 and advanced by 500, the clock reads 1500. If the real ticks are at 4000
// by then, the offset becomes -2500 and the clock runs on from 1500. On a running clock this does
// nothing.
void OS_TestHost::thaw_clock() {
	std::lock_guard<std::mutex> lock(clock_mutex);
	if (clock_frozen) {
		// Runs on from the frozen reading: the real time that passed meanwhile is skipped.
		offset_usec = int64_t(frozen_usec) - int64_t(_real_ticks_usec());
		clock_frozen = false;
	}
}

String OS_TestHost::get_temp_dir() const {
	std::error_code error;
	const std::filesystem::path path = std::filesystem::temp_directory_path(error);
	if (error) {
		return ".";
	}
	String folder = String::utf8(path.generic_u8string().c_str());
	// Stops at length 1, so that a root folder "/" is not trimmed to an empty path.
	while (folder.length() > 1 && folder.ends_with("/")) {
		folder = folder.substr(0, folder.length() - 1);
	}
	return folder;
}

String OS_TestHost::get_data_dir() const {
	return get_temp_dir().path_join("vexon_test_host").path_join("data");
}

String OS_TestHost::get_config_dir() const {
	return get_temp_dir().path_join("vexon_test_host").path_join("config");
}

String OS_TestHost::get_cache_dir() const {
	return get_temp_dir().path_join("vexon_test_host").path_join("cache");
}

String OS_TestHost::get_user_data_dir(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir);
}

// --- Console output and captures ---

namespace {

// Counters, not flags: with two captures of one kind alive, the console stays quiet until both
// have released their hold.
std::atomic<int32_t> error_report_holds(0);
std::atomic<int32_t> printed_line_holds(0);

std::atomic<int32_t> &holds_of(CapturedOutput p_output) {
	return p_output == CapturedOutput::ERROR_REPORTS ? error_report_holds : printed_line_holds;
}

// The test OS layer's console: the engine's standard-stream logger, minus what a live
// capture takes. An error block is written through log_format too, so the choice is made
// per entry point and the block goes to the inner logger whole: a PrintCapture must not
// swallow a report that no ErrorCapture took.
class CaptureAwareLogger : public Logger {
	StdLogger console;

public:
	void log_format(const char *p_format, va_list p_list, bool p_err) override {
		if (!is_capture_silenced(CapturedOutput::PRINTED_LINES)) {
			console.log_format(p_format, p_list, p_err);
		}
	}
	void log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) override {
		if (!is_capture_silenced(CapturedOutput::ERROR_REPORTS)) {
			console.log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
		}
	}
};

} // namespace

void hold_capture_silence(CapturedOutput p_output) {
	holds_of(p_output).fetch_add(1);
}

void release_capture_silence(CapturedOutput p_output) {
	// fetch_sub returns the count before the decrement, so releasing the last hold sees 1, and a
	// release without a matching hold sees 0 and trips the assertion.
	const int32_t before = holds_of(p_output).fetch_sub(1);
	DEV_ASSERT(before > 0);
	(void)before;
}

bool is_capture_silenced(CapturedOutput p_output) {
	return holds_of(p_output).load() > 0;
}

// --- Lifetime ---

namespace {

OS_TestHost *test_os = nullptr;
// Outlives the layer itself, so that WithoutOS can rebuild it without being given the path again.
std::string test_os_execpath;

void make_test_os() {
	test_os = new OS_TestHost;
	// Only the test executables' own OS layer is quiet under a capture: tests of the
	// engine's loggers build an OS_TestHost of their own and see the engine's defaults.
	Vector<Logger *> loggers;
	loggers.push_back(memnew(CaptureAwareLogger));
	test_os->set_logger(memnew(CompositeLogger(loggers)));
	test_os->set_cmdline(test_os_execpath.c_str(), List<String>(), List<String>());
	test_os->initialize();
}

} // namespace

void create_test_os(const char *p_execpath) {
	test_os_execpath = p_execpath != nullptr ? p_execpath : "";
	make_test_os();
}

void destroy_test_os() {
	delete test_os;
	// Cleared so that destroying twice is harmless, as deleting a null pointer does nothing.
	test_os = nullptr;
}

WithoutOS::WithoutOS() {
	destroy_test_os();
}

WithoutOS::~WithoutOS() {
	// The new layer starts from defaults: environment changes, fixed dates and clock offsets set
	// on the old one are gone, and its ticks count from zero again.
	make_test_os();
}
