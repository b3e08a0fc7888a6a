/*
 * Checks the Windows key tables from virtual key to logical key, from scan code and extended flag
 * to physical key and side, and from key back to scan code. The fixture fills the static tables
 * once, before the first test of the suite, and the tests share them. Most tests walk a list of
 * cases and print the failing code in hexadecimal.
 */
#include "platform/windows/neutral/key_mapping_windows.h"

#include <gtest/gtest.h>

namespace {

struct KeyMapFixture : ::testing::Test {
	static void SetUpTestSuite() { WindowsKeyMap::initialize(); }
};

} // namespace

TEST_F(KeyMapFixture, TablesHaveTheirFullSizeAndSurviveASecondFill) {
	// The fixture has already filled the tables, so this is a second fill on top. Unchanged sizes
	// show that it adds no entries.
	WindowsKeyMap::initialize();
	const WindowsKeyMap::MapSizes sizes = WindowsKeyMap::get_map_sizes();
	EXPECT_EQ(sizes.vk_to_key, 149);
	EXPECT_EQ(sizes.scancode_to_key, 102);
	// Shift and Meta have two scan codes each but one entry here, which fits 100 against 102.
	EXPECT_EQ(sizes.key_to_scancode, 100);
	EXPECT_EQ(sizes.extended_scancode_to_key, 40);
	EXPECT_EQ(sizes.scancode_to_location, 4);
}

TEST_F(KeyMapFixture, VirtualKeysGiveLogicalKeys) {
	const struct {
		uint32_t vk;
		Key key;
	} cases[] = {
		{ 0x12, Key::ALT },
		{ 0xA4, Key::MENU },
		{ 0xA5, Key::MENU },
		{ 0x5D, Key::MENU },
		{ 0x2A, Key::PRINT },
		{ 0x2C, Key::PRINT },
		{ 0x6C, Key::KP_PERIOD },
		{ 0x6E, Key::KP_PERIOD },
		{ 0x92, Key::EQUAL },
		{ 0xBB, Key::EQUAL },
		{ 0xF6, Key::ESCAPE },
		{ 0xF7, Key::TAB },
		{ 0x30, Key::KEY_0 },
		{ 0x39, Key::KEY_9 },
		{ 0x41, Key::A },
		{ 0x5A, Key::Z },
		{ 0x60, Key::KP_0 },
		{ 0x69, Key::KP_9 },
		{ 0x70, Key::F1 },
		{ 0x87, Key::F24 },
		{ 0xFE, Key::CLEAR },
		{ 0x15, Key::UNKNOWN },
		{ 0x88, Key::UNKNOWN },
		{ 0x1000, Key::UNKNOWN },
	};
	// The general code 0x12 gives ALT, while its sided forms 0xA4 and 0xA5 give MENU. Unmapped
	// codes, even 0x1000 beyond the byte range, give UNKNOWN.
	for (const auto &c : cases) {
		EXPECT_EQ(WindowsKeyMap::vk_to_key(c.vk), c.key) << std::hex << c.vk;
	}
}

TEST_F(KeyMapFixture, ScanCodesGivePhysicalKeysWithTheExtendedTableFirst) {
	const struct {
		uint32_t code;
		bool extended;
		Key key;
	} cases[] = {
		{ 0x1C, false, Key::ENTER },
		{ 0x1C, true, Key::KP_ENTER },
		{ 0x35, false, Key::SLASH },
		{ 0x35, true, Key::KP_DIVIDE },
		{ 0x47, false, Key::KP_7 },
		{ 0x47, true, Key::HOME },
		{ 0x00, false, Key::PAUSE },
		{ 0x45, false, Key::NUMLOCK },
		{ 0x45, true, Key::NUMLOCK },
		// Missing from the extended table: the plain one answers.
		{ 0x1D, true, Key::CTRL },
		{ 0x02, false, Key::KEY_1 },
		{ 0x0B, false, Key::KEY_0 },
		{ 0x3B, false, Key::F1 },
		{ 0x44, false, Key::F10 },
		{ 0x64, false, Key::F13 },
		{ 0x6E, false, Key::F23 },
		{ 0x76, false, Key::F24 },
		{ 0x56, false, Key::SECTION },
		{ 0x78, true, Key::MEDIARECORD },
		{ 0x78, false, Key::NONE },
		{ 0x54, false, Key::NONE },
	};
	// A scan code found in neither table gives NONE, not the UNKNOWN of the virtual key lookup.
	for (const auto &c : cases) {
		EXPECT_EQ(WindowsKeyMap::scancode_to_key(c.code, c.extended), c.key) << std::hex << c.code << " " << c.extended;
	}
}

TEST_F(KeyMapFixture, LocationComesFromTheFlagForCtrlAndAltAndFromTheTableOtherwise) {
	const struct {
		uint32_t code;
		bool extended;
		KeyLocation location;
	} cases[] = {
		{ 0x1D, false, KeyLocation::LEFT },
		{ 0x1D, true, KeyLocation::RIGHT },
		{ 0x38, false, KeyLocation::LEFT },
		{ 0x38, true, KeyLocation::RIGHT },
		{ 0x2A, false, KeyLocation::LEFT },
		{ 0x36, false, KeyLocation::RIGHT },
		{ 0x5B, true, KeyLocation::LEFT },
		{ 0x5C, true, KeyLocation::RIGHT },
		{ 0x1E, false, KeyLocation::UNSPECIFIED },
		{ 0x54, true, KeyLocation::UNSPECIFIED },
	};
	// Both Ctrl keys send 0x1D and both Alt keys 0x38, so only the flag tells the sides apart. The
	// Shift keys have separate codes, 0x2A and 0x36.
	for (const auto &c : cases) {
		EXPECT_EQ(WindowsKeyMap::scancode_to_location(c.code, c.extended), c.location) << std::hex << c.code << " " << c.extended;
	}
}

TEST_F(KeyMapFixture, KeysMapBackToTheLaterOfTheirScanCodes) {
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::SHIFT), 0x36u);
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::META), 0x5Cu);
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::ENTER), 0x1Cu);
	// Pause really has code 0, the same value that a missing key gives, so callers cannot tell the
	// two apart by the result.
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::PAUSE), 0x00u);
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::F24), 0x76u);
	// Home is known only to the extended table, which the way back does not cover.
	EXPECT_EQ(WindowsKeyMap::key_to_scancode(Key::HOME), 0u);
}

TEST_F(KeyMapFixture, OnlyTheNavigationBlockIsExtended) {
	for (uint32_t vk = 0; vk < 0x100; vk++) {
		// The range 0x21 to 0x28 runs from Page Up to the Down arrow, and 0x2D and 0x2E are Insert
		// and Delete. The codes between, 0x29 to 0x2C, must stay plain.
		const bool expected = (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E;
		EXPECT_EQ(WindowsKeyMap::is_extended_vk(vk), expected) << std::hex << vk;
	}
}
