// The registry of display-server create functions: headless from the start and always last,
// lookups by index with their reports, and creation that hands its arguments on unchanged.

#include "servers/display_server.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

// Saves the process-wide registry and puts it back, so that a test may fill it.
struct DisplayServerRegistrySnapshot {
	// Holds the whole table and not just the first count entries, so slots that a test filled
	// beyond the old count are put back too.
	DisplayServer::DisplayServerCreate entries[DisplayServer::MAX_SERVERS];
	int count;

	DisplayServerRegistrySnapshot() :
		count(DisplayServer::server_create_count) {
		std::copy(std::begin(DisplayServer::server_create_functions), std::end(DisplayServer::server_create_functions), entries);
	}
	// Runs when the test's scope ends, also when a failed ASSERT returns early, so the next test
	// finds the registry as it was.
	~DisplayServerRegistrySnapshot() {
		std::copy(std::begin(entries), std::end(entries), DisplayServer::server_create_functions);
		DisplayServer::server_create_count = count;
	}
};

namespace {
// What the last fake creation received.
struct CreateCall {
	String driver;
	DisplayServer::WindowMode mode;
	DisplayServer::VSyncMode vsync;
	uint32_t flags;
	// Kept as a pointer so that identity can be compared; it is good only while the caller's
	// variable lives.
	const Vector2i *position;
	Vector2i resolution;
	int screen;
	DisplayServer::Context context;
	int64_t parent;
};
// Overwritten by each fake creation and never reset, so it should be read only after a create() in
// the same test.
CreateCall last_create;

// Always fails, which lets a test see both the null result and the error code come through, and
// leaves no server to free.
DisplayServer *fake_create(const String &p_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, DisplayServer::Context p_context, int64_t p_parent, Error &r_error) {
	// Filled by position, so this order must follow the field order of CreateCall.
	last_create = { p_driver, p_mode, p_vsync, p_flags, p_position, p_resolution, p_screen, p_context, p_parent };
	r_error = ERR_CANT_CREATE;
	return nullptr;
}

// Two drivers, so that the list's size differs from that of headless, which has one.
Vector<String> fake_drivers() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	drivers.push_back("opengl3");
	return drivers;
}

std::string registry_text(const String &p_string) {
	return p_string.utf8().get_data();
}
} // namespace

// Takes no snapshot since it changes nothing, but it counts on tests that register entries having
// restored the table.
TEST(DisplayServerRegistry, StartsWithHeadlessAndItsDummyDriver) {
	ASSERT_EQ(DisplayServer::get_create_function_count(), 1);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "headless");
	const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(0);
	ASSERT_EQ(drivers.size(), 1);
	EXPECT_EQ(registry_text(drivers[0]), "dummy");
}

// Each registration goes in just before headless: the table grows from headless to windows,
// headless and then to windows, other, headless.
TEST(DisplayServerRegistry, RegistrationsKeepTheirOrderWithHeadlessLast) {
	DisplayServerRegistrySnapshot snapshot;
	DisplayServer::register_create_function("windows", fake_create, fake_drivers);
	DisplayServer::register_create_function("other", fake_create, fake_drivers);
	ASSERT_EQ(DisplayServer::get_create_function_count(), 3);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "windows");
	EXPECT_STREQ(DisplayServer::get_create_function_name(1), "other");
	EXPECT_STREQ(DisplayServer::get_create_function_name(2), "headless");
	EXPECT_EQ(DisplayServer::get_create_function_rendering_drivers(1).size(), 2);
}

TEST(DisplayServerRegistry, CreateHandsEveryArgumentOnUnchanged) {
	DisplayServerRegistrySnapshot snapshot;
	DisplayServer::register_create_function("windows", fake_create, fake_drivers);
	const Vector2i position(10, 20);
	Error error = OK;
	// The values differ from those used elsewhere, so a dropped or replaced argument shows up. The
	// parent 0x1234567890 needs more than 32 bits and would be altered by a narrower type on the
	// way.
	EXPECT_EQ(DisplayServer::create(0, "opengl3", DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::VSYNC_MAILBOX, 0x22, &position, Vector2i(800, 600), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_PROJECTMAN, 0x1234567890, error), nullptr);
	EXPECT_EQ(error, ERR_CANT_CREATE);
	EXPECT_EQ(registry_text(last_create.driver), "opengl3");
	EXPECT_EQ(last_create.mode, DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(last_create.vsync, DisplayServer::VSYNC_MAILBOX);
	EXPECT_EQ(last_create.flags, 0x22u);
	// Compares addresses: the caller's own pointer must arrive, not one to a copy.
	EXPECT_EQ(last_create.position, &position);
	EXPECT_EQ(last_create.resolution, Vector2i(800, 600));
	EXPECT_EQ(last_create.screen, DisplayServer::SCREEN_PRIMARY);
	EXPECT_EQ(last_create.context, DisplayServer::CONTEXT_PROJECTMAN);
	EXPECT_EQ(last_create.parent, 0x1234567890);
}

TEST(DisplayServerRegistry, BadIndicesReportAndLeaveTheErrorAlone) {
	ErrorCapture errors;
	// The two nearest bad indices: one below the first entry, and 1, which equals the count while
	// only headless is registered.
	for (int index : { -1, 1 }) {
		SCOPED_TRACE(index);
		errors.clear();
		// A code that differs from the fake's failure and from success, so a write by the refused
		// call would be seen.
		Error error = ERR_BUG;
		EXPECT_EQ(DisplayServer::create(index, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, error), nullptr);
		EXPECT_EQ(error, ERR_BUG);
		EXPECT_EQ(DisplayServer::get_create_function_name(index), nullptr);
		EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(index).is_empty());
		// One report for each of the three calls above.
		ASSERT_EQ(errors.count(), 3u);
		const std::string expected = "Index p_index = " + std::to_string(index) + " is out of bounds (server_create_count = 1).";
		EXPECT_EQ(errors.last().error, expected);
	}
}

TEST(DisplayServerRegistry, AFullRegistryRefusesMore) {
	DisplayServerRegistrySnapshot snapshot;
	// Headless already holds one slot, so 63 fillers bring the count to 64 and end the loop.
	while (DisplayServer::get_create_function_count() < DisplayServer::MAX_SERVERS) {
		DisplayServer::register_create_function("filler", fake_create, fake_drivers);
	}
	ErrorCapture errors;
	DisplayServer::register_create_function("late", fake_create, fake_drivers);
	EXPECT_EQ(DisplayServer::get_create_function_count(), 64);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"server_create_count == MAX_SERVERS\" is true.");
	// The refused entry moved nothing; headless still sits in the last slot.
	EXPECT_STREQ(DisplayServer::get_create_function_name(63), "headless");
}
