#include "tests/platform/windows/os_windows_fixture.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "tests/test_host/error_capture.h"

namespace {

typedef int (*AnswerFunction)();
typedef int (*TwiceFunction)(int);

// The test DLL, built beside the test executable, copied into a folder of its own so that
// temporary copies and stale files never touch the build folder.
class OSWindowsLibraryTest : public OSWindowsTest {
protected:
	Ref<DirAccess> folder = DirAccess::create_temp("vexon_dll");
	String built_library;
	String library;

	void SetUp() override {
		OSWindowsTest::SetUp();
		built_library = os.get_executable_path().get_base_dir().path_join("vexon_test_library.dll");
		library = folder->get_current_dir().path_join("vexon_test_library.dll");
		ASSERT_EQ(DirAccess::copy_absolute(built_library, library), OK);
	}
	String temp_copy() const { return folder->get_current_dir().path_join("~vexon_test_library.dll"); }
};

bool library_is_hidden(const String &p_path) {
	const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(p_path.utf16().get_data()));
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

} // namespace

TEST_F(OSWindowsLibraryTest, LoadsALibraryAndResolvesItsSymbols) {
	void *handle = nullptr;
	ASSERT_EQ(os.open_dynamic_library(library, handle), OK);
	ASSERT_NE(handle, nullptr);
	void *answer = nullptr;
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_test_library_answer", answer), OK);
	EXPECT_EQ(reinterpret_cast<AnswerFunction>(answer)(), 42);
	void *twice = nullptr;
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_test_library_twice", twice), OK);
	EXPECT_EQ(reinterpret_cast<TwiceFunction>(twice)(21), 42);

	{
		// A missing symbol asked for as optional is no error.
		ErrorCapture capture;
		void *missing = &capture;
		EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_not_there", missing, true), ERR_CANT_RESOLVE);
		EXPECT_EQ(missing, nullptr);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_not_there", missing), ERR_CANT_RESOLVE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_CANT_RESOLVE");
		EXPECT_TRUE(String::utf8(capture.last().message.c_str()).begins_with("Can't resolve symbol vexon_not_there, error: \"Error 127: "))
				<< capture.last().message;
	}
	EXPECT_EQ(os.close_dynamic_library(handle), OK);
}

TEST_F(OSWindowsLibraryTest, FallsBackToTheExecutablesFolder) {
	void *handle = nullptr;
	String resolved;
	OS::LibraryLoadOptions options;
	options.resolved_path = &resolved;
	ASSERT_EQ(os.open_dynamic_library("plugins/vexon_test_library.dll", handle, &options), OK);
	EXPECT_EQ(resolved, built_library);
	EXPECT_EQ(os.close_dynamic_library(handle), OK);

	ErrorCapture capture;
	EXPECT_EQ(os.open_dynamic_library("plugins/vexon_missing.dll", handle, &options), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!FileAccess::exists(path)\" is true. Returning: ERR_FILE_NOT_FOUND");
}

namespace {
String library_test_resource_folder;
String library_test_resource_path() {
	return library_test_resource_folder;
}
String library_test_globalize(const String &p_path) {
	return p_path.replace("res://", library_test_resource_folder + "/");
}
} // namespace

TEST_F(OSWindowsLibraryTest, LoadsLibrariesFromTheProjectFolder) {
	const OS::ProjectSettingsAccess saved = OS::get_project_settings_access();
	OS::ProjectSettingsAccess settings;
	library_test_resource_folder = folder->get_current_dir();
	settings.get_resource_path = library_test_resource_path;
	settings.globalize_path = library_test_globalize;
	OS::set_project_settings_access(settings);
	void *handle = nullptr;
	const Error error = os.open_dynamic_library("res://vexon_test_library.dll", handle);
	OS::set_project_settings_access(saved);
	ASSERT_EQ(error, OK);
	void *answer = nullptr;
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_test_library_answer", answer), OK);
	EXPECT_EQ(reinterpret_cast<AnswerFunction>(answer)(), 42);
	EXPECT_EQ(os.close_dynamic_library(handle), OK);
}

TEST_F(OSWindowsLibraryTest, LoadsFromAHiddenTemporaryCopy) {
	// A copy left behind by a crash is replaced.
	FileAccess::open(temp_copy(), FileAccess::WRITE)->store_string("stale");
	OS::LibraryLoadOptions options;
	options.use_temp_copy = true;
	options.add_library_dir = true;
	String resolved;
	options.resolved_path = &resolved;
	void *handle = nullptr;
	{
		ErrorCapture capture; // The once-only note about symbol files.
		ASSERT_EQ(os.open_dynamic_library(library, handle, &options), OK);
	}
	EXPECT_EQ(resolved, library); // The library, not its copy.
	EXPECT_TRUE(FileAccess::exists(temp_copy()));
	// The copy is hidden through the file layer, which can do so once the Windows file
	// accessor is registered; the tests' portable accessor answers that it cannot.
	const String probe = folder->get_current_dir().path_join("probe.txt");
	FileAccess::open(probe, FileAccess::WRITE)->store_string("x");
	if (FileAccess::set_hidden_attribute(probe, true) != ERR_UNAVAILABLE) {
		EXPECT_TRUE(library_is_hidden(temp_copy()));
	}
	// The original stays free: it can be replaced while the copy is loaded.
	EXPECT_EQ(DirAccess::remove_absolute(library), OK);
	void *answer = nullptr;
	ASSERT_EQ(os.get_dynamic_library_symbol_handle(handle, "vexon_test_library_answer", answer), OK);
	EXPECT_EQ(reinterpret_cast<AnswerFunction>(answer)(), 42);

	EXPECT_EQ(os.close_dynamic_library(handle), OK);
	EXPECT_FALSE(FileAccess::exists(temp_copy()));
}

TEST_F(OSWindowsLibraryTest, RemovesTheCopiesOfLibrariesStillLoadedAtShutDown) {
	OS::LibraryLoadOptions options;
	options.use_temp_copy = true;
	void *handle = nullptr;
	{
		ErrorCapture capture;
		ASSERT_EQ(os.open_dynamic_library(library, handle, &options), OK);
	}
	ASSERT_TRUE(FileAccess::exists(temp_copy()));
	// Shut-down removes the copy without freeing the library, as a loaded image stays in
	// use until the process ends: Windows allows deleting it only after it is unmapped.
	FreeLibrary(reinterpret_cast<HMODULE>(handle));
	os.finalize_core();
	EXPECT_FALSE(FileAccess::exists(temp_copy()));
}

TEST_F(OSWindowsLibraryTest, ReportsALibraryThatCannotLoadAndLeavesNoCopy) {
	const String broken = folder->get_current_dir().path_join("broken.dll");
	FileAccess::open(broken, FileAccess::WRITE)->store_string("not a library");
	OS::LibraryLoadOptions options;
	options.use_temp_copy = true;
	void *handle = &options;
	ErrorCapture capture;
	EXPECT_EQ(os.open_dynamic_library(broken, handle, &options), ERR_CANT_OPEN);
	EXPECT_EQ(handle, nullptr);
	EXPECT_FALSE(FileAccess::exists(folder->get_current_dir().path_join("~broken.dll")));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_library_handle\" is null.");
	// The path as the caller gave it, then the system's reason.
	EXPECT_TRUE(String::utf8(capture.last().message.c_str()).begins_with("Can't open dynamic library: " + broken + ". Error: Error "))
			<< capture.last().message;
}
