#pragma once
// A path of its own in the system's temporary folder for a test's file, removed when the
// test ends, shared by the tests of the readers and writers that work on files.

#include "core/os/os.h"
#include "core/string/ustring.h"

#include <atomic>
#include <filesystem>

struct TempFilePath {
	String path;

	explicit TempFilePath(const char *p_name) {
		static std::atomic<uint32_t> counter(0);
		path = OS::get_singleton()->get_temp_dir() + "/vexon_io_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + String::num_uint64(counter++) + "_" + p_name;
	}
	~TempFilePath() {
		std::error_code ec;
		std::filesystem::remove(std::filesystem::u8path(path.utf8().get_data()), ec);
	}
	TempFilePath(const TempFilePath &) = delete;
	TempFilePath &operator=(const TempFilePath &) = delete;
};
