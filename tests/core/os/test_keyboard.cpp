// Key names and the conversions between key values and their texts, both ways.

#include "core/os/keyboard.h"

#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/core/input/input_test_helpers.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

constexpr KeyModifierMask kb_shift = KeyModifierMask::SHIFT;
constexpr KeyModifierMask kb_ctrl = KeyModifierMask::CTRL;

} // namespace

TEST(Keyboard, TextsReadBackIntoKeyValues) {
	struct Case {
		const char *text;
		uint32_t value;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "ctrl+shift+a", 0x12000041 },
		{ "Kp 5", 0x40008B },
		{ "On-screen keyboard", uint32_t(Key::KEYBOARD) },
		{ "windows+Tab", uint32_t(Key::TAB | KeyModifierMask::META) },
		{ "ALT+f35", uint32_t(Key::F35 | KeyModifierMask::ALT) },
		// The last piece is the key, and an unknown modifier piece is dropped.
		{ "A+Shift", uint32_t(Key::SHIFT) },
		{ "Shift+NoSuchKey", uint32_t(kb_shift) },
		// The text ends in an empty piece, which names no key.
		{ "Ctrl++", uint32_t(kb_ctrl) },
		{ "Hyper+Space", uint32_t(Key::SPACE) },
		{ "Unknown", uint32_t(Key::UNKNOWN) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uint32_t(find_keycode_from_string(c.text)), c.value) << c.text;
	}
}

TEST(Keyboard, KeyValuesPrintWithTheirModifiersInFixedOrder) {
	struct Case {
		uint32_t value;
		const char *text;
	};
	const Case cases[] = {
		{ uint32_t(Key::A | kb_shift | kb_ctrl), "Shift+Ctrl+A" },
		{ 0x61, "a" }, // No row for lower-case letters: the character itself.
		{ uint32_t(kb_shift), "Shift+" },
		{ uint32_t(Key::S | KeyModifierMask::CMD_OR_CTRL), "Ctrl+S" },
		{ uint32_t(Key::X | KeyModifierMask::SHIFT | KeyModifierMask::ALT | KeyModifierMask::CMD_OR_CTRL | kb_ctrl | KeyModifierMask::META),
				"Shift+Alt+Ctrl+Ctrl+Windows+X" },
		// The keypad and group-switch bits print nothing.
		{ uint32_t(Key::KP_5 | KeyModifierMask::KPAD | KeyModifierMask::GROUP_SWITCH), "Kp 5" },
		{ 0xE9, "\xC3\xA9" },
		{ uint32_t(Key::META), "Windows" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(get_keycode_string(Key(c.value))), c.text) << std::hex << c.value;
	}
}

TEST(Keyboard, TheCommandKeyPrintsAsMetaOnAppleLikeSystems) {
	WithAppleFeatures apple;
	EXPECT_TRUE(is_command_key_meta());
	EXPECT_EQ(text(get_keycode_string(Key::S | KeyModifierMask::CMD_OR_CTRL)), "Windows+S");
	// The parser never yields the command bit: the text reads back as plain Meta.
	EXPECT_EQ(uint32_t(find_keycode_from_string("Windows+S")), uint32_t(Key::S | KeyModifierMask::META));
}

TEST(Keyboard, KeyNamesMatchWholeValues) {
	EXPECT_STREQ(find_key_name(Key::KEY_DELETE), "Delete");
	EXPECT_STREQ(find_key_name(Key::KP_ENTER), "Kp Enter");
	EXPECT_STREQ(find_key_name(Key::NONE), "");
	EXPECT_STREQ(find_key_name(Key::SPECIAL), "");
	EXPECT_STREQ(find_key_name(Key::A | kb_shift), "");
	// Every name reads back as its own key.
	for (uint32_t code = uint32_t(Key::ESCAPE); code <= uint32_t(Key::KP_9); code++) {
		const char *name = find_key_name(Key(code));
		if (name[0] != '\0') {
			EXPECT_EQ(uint32_t(find_keycode_from_string(name)), code) << name;
		}
	}
}

TEST(Keyboard, OnlySpecialKeysWithoutCharactersAreNotUnicode) {
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::KP_5)));
	EXPECT_FALSE(is_keycode_unicode(uint32_t(Key::F1)));
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::F1 | kb_shift)));
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::NONE)));
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::SPECIAL)));
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::UNKNOWN)));
	EXPECT_FALSE(is_keycode_unicode(uint32_t(Key::JIS_KANA)));
	EXPECT_TRUE(is_keycode_unicode(uint32_t(Key::SPECIAL) | 0x44)); // Unassigned.
	EXPECT_FALSE(is_keycode_unicode(uint32_t(Key::HELP)));
}

TEST(Keyboard, CharacterHelpersKeepControlCharactersOut) {
	EXPECT_EQ(unicode_from_char(0x7F), 0u);
	EXPECT_EQ(unicode_from_char(0x1F), 0u);
	EXPECT_EQ(unicode_from_char(0xE9), 0xE9u);
	EXPECT_EQ(key_label_from_char(0x61, Key::A), Key::A);
	EXPECT_EQ(uint32_t(key_label_from_char(0xE9, Key::E)), 0xC9u);
	EXPECT_EQ(key_label_from_char(0x08, Key::BACKSPACE), Key::BACKSPACE);
	EXPECT_EQ(keycode_from_char(0xE9, Key::E), Key::E);
	EXPECT_EQ(keycode_from_char(0x7A, Key::NONE), Key::Z);
	EXPECT_EQ(keycode_from_char(0x7F, Key::KEY_DELETE), Key::KEY_DELETE);
}
