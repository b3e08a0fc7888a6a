// The start-up tests' main function: only the OS layer and the file accessors, as a
// program's main function has before it runs start-up; start-up brings up the rest. Each
// scenario runs start-up in a child process of its own (a death test), since start-up and
// shutdown run once per process, and the child's exit code carries the leak check too.

#include "core/os/thread.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The test host's OS with a working folder that moves, for "--path" and project files.
class OS_StartupTestHost : public OS_TestHost {
public:
	Error set_cwd(const String &p_cwd) override {
		std::error_code error;
		std::filesystem::current_path(std::filesystem::u8path(p_cwd.utf8().get_data()), error);
		return error ? ERR_CANT_OPEN : OK;
	}
};

} // namespace

int main(int argc, char **argv) {
	Thread::make_main_thread();
	OS_StartupTestHost *os = new OS_StartupTestHost;
	os->set_cmdline(argc > 0 ? argv[0] : "", List<String>(), List<String>());
	os->initialize();
	register_test_host_file_access();
	register_test_host_dir_access();
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int result = RUN_ALL_TESTS();
	delete os;
	return result;
}
