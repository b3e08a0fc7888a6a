// Tests of temporary files: the shape of their names, the refusal of names that are not
// file names, deletion with the last reference unless kept, and that a name already in use
// by a file is never taken over (opening it for writing would empty that file).

#include "core/io/file_access.h"

#include "core/io/dir_access.h"
#include "core/os/os.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_os.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

String file_name_of(const Ref<FileAccess> &p_file) {
	return p_file->get_path_absolute().get_file();
}

bool all_digits(const String &p_text) {
	if (p_text.is_empty()) {
		return false;
	}
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (p_text[i] < '0' || p_text[i] > '9') {
			return false;
		}
	}
	return true;
}

// Stops the tick clock, so that two temporary files made in the same second compete for
// the same first name.
struct WithFrozenClock {
	WithFrozenClock() { static_cast<OS_TestHost *>(OS::get_singleton())->freeze_clock(); }
	~WithFrozenClock() { static_cast<OS_TestHost *>(OS::get_singleton())->thaw_clock(); }
};

} // namespace

TEST(FileAccessTemp, NamesAreDateTimeAndTicksWithOptionalPrefixAndExtension) {
	Error err = FAILED;
	String path;
	{
		Ref<FileAccess> plain = FileAccess::create_temp(FileAccess::WRITE_READ, "", "", false, &err);
		ASSERT_TRUE(plain.is_valid());
		EXPECT_EQ(err, OK);
		const String name = file_name_of(plain);
		EXPECT_TRUE(all_digits(name)) << text(name);
		EXPECT_GT(name.length(), 14);
		EXPECT_TRUE(plain->store_string("scratch"));
		path = plain->get_path_absolute();
		EXPECT_TRUE(FileAccess::exists(path));
	}
	EXPECT_FALSE(FileAccess::exists(path));

	for (const char *extension : { ".txt", "txt" }) {
		Ref<FileAccess> named = FileAccess::create_temp(FileAccess::WRITE, "pre", extension);
		ASSERT_TRUE(named.is_valid());
		const String name = file_name_of(named);
		EXPECT_TRUE(name.begins_with("pre-")) << text(name);
		EXPECT_TRUE(name.ends_with(".txt")) << text(name);
		EXPECT_TRUE(all_digits(name.substr(4, name.length() - 8))) << text(name);
	}
}

TEST(FileAccessTemp, KeptFilesOutliveTheirAccessor) {
	String path;
	{
		Ref<FileAccess> kept = FileAccess::create_temp(FileAccess::WRITE, "kept", "", true);
		ASSERT_TRUE(kept.is_valid());
		path = kept->get_path_absolute();
	}
	EXPECT_TRUE(FileAccess::exists(path));
	EXPECT_EQ(DirAccess::remove_absolute(path), OK);
}

TEST(FileAccessTemp, InvalidPrefixesAndExtensionsAreRefused) {
	const struct {
		const char *prefix;
		const char *extension;
		const char *message;
	} cases[] = {
		{ "a/b", "", "Error while creating temporary file: \"a/b\" is not a valid prefix." },
		{ "ok", "t:xt", "Error while creating temporary file: \"t:xt\" is not a valid extension." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		EXPECT_EQ(capture.count(), 0u); // Asked for the code: no report.
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension).is_null());
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<FileAccess>()");
	}
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::_create_temp(FileAccess::WRITE, "x|y").is_null());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_BAD_PATH);
}

TEST(FileAccessTemp, ANameInUseByAFileIsNeverTakenOver) {
	WithFrozenClock frozen;
	Ref<FileAccess> first = FileAccess::create_temp(FileAccess::WRITE_READ, "clash", "bin", false);
	ASSERT_TRUE(first.is_valid());
	EXPECT_TRUE(first->store_string("keep me"));
	first->flush();

	Ref<FileAccess> second = FileAccess::create_temp(FileAccess::WRITE_READ, "clash", "bin", false);
	ASSERT_TRUE(second.is_valid());
	EXPECT_NE(second->get_path_absolute(), first->get_path_absolute());
	EXPECT_EQ(text(FileAccess::get_file_as_string(first->get_path_absolute())), "keep me");
}
