/*
 * Runs a RotatedFileLogger on real files in a scratch user folder and compares what is left on
 * disk with exact text and exact file names. Where a log is read back, the logger lives in an
 * inner block, so its destructor has run before the file is opened. write_log turns an ordinary
 * argument list into the va_list the logger takes, and files_in returns a sorted set, so directory
 * order cannot affect a comparison. The threading test replaces the default accessor for user data
 * with one that detects overlapping writes, and restores the usual one before reading.
 */
#include "core/io/rotated_file_logger.h"

#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/file_access_host.h"
#include "tests/test_host/recording_logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

void write_log(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.log_format(p_format, list, p_err);
	va_end(list);
}

std::set<std::string> files_in(const String &p_folder) {
	std::set<std::string> names;
	std::error_code error;
	// With an error code passed in, a folder that cannot be opened gives an empty set instead of
	// an exception.
	for (const auto &entry : std::filesystem::directory_iterator(test_fs_path(p_folder), error)) {
		// The trailing slash lets a comparison tell a directory from a file of the same name.
		names.insert(entry.path().filename().u8string() + (entry.is_directory() ? "/" : ""));
	}
	return names;
}

// A file accessor that notices when two threads write through it at once, which a file
// accessor does not allow; each write lingers a little to give an overlap its chance.
class OneWriterFileAccess : public FileAccessTestHost {
	VXCLASS(OneWriterFileAccess, FileAccessTestHost);

public:
	static std::atomic<int> writers;
	static std::atomic<bool> overlapped;

	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		// fetch_add returns the count before the addition, so anything but 0 means another thread
		// is between this line and the fetch_sub below.
		if (writers.fetch_add(1) != 0) {
			overlapped = true;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(20));
		const bool stored = FileAccessTestHost::store_buffer(p_src, p_length);
		writers.fetch_sub(1);
		return stored;
	}
	using FileAccessTestHost::store_buffer;
};

std::atomic<int> OneWriterFileAccess::writers(0);
std::atomic<bool> OneWriterFileAccess::overlapped(false);

} // namespace

TEST(RotatedFileLogger, MakesTheLogFolderAndWritesPlainTextOfAnyLength) {
	OutputSwitchesGuard restore;
	UserScratchFolder user;
	const std::string long_text(700, 'L');
	const std::string edge_text(510, 'E'); // With its line feed, one byte short of the heap.
	{
		RotatedFileLogger logger(user.prefixed("logs/./vexon.log"), 5);
		write_log(logger, false, "plain %d\n", 42);
		// Complete colour sequences are dropped from the file, while the escape without a final
		// letter stays as it is.
		write_log(logger, true, "\x1b[1;31mred\x1b[0m and \x1b[ half\n");
		write_log(logger, false, "%s\n", long_text.c_str());
		write_log(logger, false, "%s\n", edge_text.c_str());
		// Ordinary lines obey one switch and errors the other. Each is turned back on before the
		// next step, so a single missing line points to a single switch.
		print_output_enabled = false;
		write_log(logger, false, "silenced\n");
		print_output_enabled = true;
		error_output_enabled = false;
		logger.log_error("fn", "file.cpp", 3, "silenced too", "");
		error_output_enabled = true;
		logger.log_error("fn", "file.cpp", 3, "kept", "");
	}
	EXPECT_EQ(read_test_file(user.real("logs/vexon.log")),
			"plain 42\nred and \x1b[ half\n" + long_text + "\n" + edge_text + "\nERROR: kept\n   at: fn (file.cpp:3)\n");
}

TEST(RotatedFileLogger, KeepsDatedCopiesOfEarlierRunsUpToTheLimit) {
	UserScratchFolder user;
	// A directory whose name fits the backup pattern with the oldest date: it must neither be
	// deleted nor use up a place in the limit.
	make_test_dir(user.real("logs/vexon2000-01-01T00.00.00.log"));
	write_test_file(user.real("logs/vexon.log"), "previous run");
	// The limit of 5 counts the current log, which leaves four dated copies. The new backup takes
	// one, so of these four only 2020-01-01 has to go; the last two names do not fit the pattern.
	for (const char *name : { "vexon2020-01-01T00.00.00.log", "vexon2020-01-02T00.00.00.log", "vexon2020-01-03T00.00.00.log",
				 "vexon2020-01-04T00.00.00.log", "vexon.txt", "other.log" }) {
		write_test_file(user.real("logs").path_join(name), "old");
	}
	{
		RotatedFileLogger logger(user.prefixed("logs/vexon.log"), 5);
	}
	std::set<std::string> names = files_in(user.real("logs"));
	std::string backup;
	for (const std::string &name : names) {
		// The directory from 2000 passes this check too, but the set is sorted, so the newer
		// backup comes later and replaces it.
		if (name.compare(0, 7, "vexon20") == 0 && name.compare(0, 9, "vexon2020") != 0) {
			backup = name;
		}
	}
	ASSERT_FALSE(backup.empty());
	// The date comes from the clock, so only the length of the name can be compared.
	EXPECT_EQ(backup.size(), std::string("vexon2025-01-31T09.45.12.log").size()) << backup;
	EXPECT_EQ(read_test_file(user.real("logs").path_join(String::utf8(backup.c_str()))), "previous run");
	const std::set<std::string> expected = { "vexon.log", backup, "vexon2020-01-02T00.00.00.log",
		"vexon2020-01-03T00.00.00.log", "vexon2020-01-04T00.00.00.log", "vexon.txt", "other.log",
		"vexon2000-01-01T00.00.00.log/" };
	EXPECT_EQ(names, expected);
	EXPECT_EQ(read_test_file(user.real("logs/vexon.log")), "");
}

TEST(RotatedFileLogger, WithOneFileOrFewerThePreviousLogIsOverwritten) {
	// Zero and negative limits must act like 1: no dated copy is left beside the log.
	for (int32_t max_files : { 1, 0, -3 }) {
		SCOPED_TRACE(max_files);
		UserScratchFolder user;
		make_test_dir(user.real("logs"));
		write_test_file(user.real("logs/run.log"), "previous run");
		{
			RotatedFileLogger logger(user.prefixed("logs/run.log"), max_files);
			write_log(logger, false, "new\n");
		}
		EXPECT_EQ(files_in(user.real("logs")), std::set<std::string>{ "run.log" });
		EXPECT_EQ(read_test_file(user.real("logs/run.log")), "new\n");
	}
}

TEST(RotatedFileLogger, LinesFromManyThreadsStayWhole) {
	UserScratchFolder user;
	constexpr int THREADS = 8;
	constexpr int LINES = 300;
	OneWriterFileAccess::overlapped = false;
	// This has to come before the logger is built, because the logger opens its file through the
	// default accessor.
	FileAccess::make_default<OneWriterFileAccess>(FileAccess::ACCESS_USERDATA);
	{
		RotatedFileLogger logger(user.prefixed("threads.log"), 1);
		std::vector<std::thread> threads;
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([&logger, t]() {
				for (int i = 0; i < LINES; i++) {
					write_log(logger, (i % 7) == 0, "thread %d line %d %s\n", t, i, "................................................");
				}
			});
		}
		for (std::thread &thread : threads) {
			// The threads hold the logger by reference, so they must end before the block destroys
			// it.
			thread.join();
		}
	}
	FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_USERDATA);
	EXPECT_FALSE(OneWriterFileAccess::overlapped);
	std::istringstream lines(read_test_file(user.real("threads.log")));
	std::set<std::pair<int, int>> seen;
	std::string line;
	while (std::getline(lines, line)) {
		int t = -1;
		int i = -1;
		char rest[64] = {};
		ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d %63s", &t, &i, rest), 3) << line;
		EXPECT_EQ(std::string(rest), "................................................") << line;
		// insert reports false for a pair already seen, which catches a line written twice; the
		// final count of 8 * 300 = 2400 catches a lost one.
		EXPECT_TRUE(seen.insert({ t, i }).second) << line;
	}
	EXPECT_EQ(seen.size(), size_t(THREADS * LINES));
}
