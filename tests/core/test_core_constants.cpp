// The global constants: the published table (positions, values and enum names that
// scripts depend on) and the registry's queries, including their refusals.

#include "core/core_constants.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs with the table the start-up filled; a test that empties it fills it again.
class CoreConstantsTest : public testing::Test {
protected:
	// Makes each test independent of the order they run in, since the positions checked below hold
	// only for a filled table.
	void SetUp() override {
		if (CoreConstants::global_constant_count() == 0) {
			fill_global_constants();
		}
	}
};

// One expected row of the registry. Position and value are independent of each other: VERTICAL
// stands at 8 with the value 1 and HORIZONTAL follows at 9 with 0, while
// PROPERTY_HINT_LAYERS_AVOIDANCE has the value 37 between neighbours with 12 and 13. Both are
// therefore written out, and neither may be worked out from the other.
struct PublishedConstant {
	int32_t position;
	const char *name;
	// Signed, because the invalid joypad button and axis are published as -1.
	int64_t value;
	// The dotted form for nested enums, such as Variant.Type, which is the only form the registry
	// finds.
	const char *enum_name;
};

// The first and last of every enum, and the rows whose order or value is easy to get wrong.
const PublishedConstant published[] = {
	{ 0, "SIDE_LEFT", 0, "Side" },
	{ 3, "SIDE_BOTTOM", 3, "Side" },
	{ 7, "CORNER_BOTTOM_LEFT", 3, "Corner" },
	{ 8, "VERTICAL", 1, "Orientation" },
	{ 9, "HORIZONTAL", 0, "Orientation" },
	{ 11, "COUNTERCLOCKWISE", 1, "ClockDirection" },
	{ 15, "HORIZONTAL_ALIGNMENT_FILL", 3, "HorizontalAlignment" },
	{ 19, "VERTICAL_ALIGNMENT_FILL", 3, "VerticalAlignment" },
	{ 22, "INLINE_ALIGNMENT_BASELINE_TO", 3, "InlineAlignment" },
	{ 23, "INLINE_ALIGNMENT_BOTTOM_TO", 2, "InlineAlignment" },
	{ 26, "INLINE_ALIGNMENT_TO_BASELINE", 8, "InlineAlignment" },
	{ 27, "INLINE_ALIGNMENT_TO_BOTTOM", 12, "InlineAlignment" },
	{ 29, "INLINE_ALIGNMENT_CENTER", 5, "InlineAlignment" },
	{ 30, "INLINE_ALIGNMENT_BOTTOM", 14, "InlineAlignment" },
	{ 32, "INLINE_ALIGNMENT_TEXT_MASK", 12, "InlineAlignment" },
	{ 38, "EULER_ORDER_ZYX", 5, "EulerOrder" },
	{ 39, "KEY_NONE", 0, "Key" },
	{ 40, "KEY_SPECIAL", 4194304, "Key" },
	{ 41, "KEY_ESCAPE", 4194305, "Key" },
	{ 45, "KEY_ENTER", 4194309, "Key" },
	{ 46, "KEY_KP_ENTER", 4194310, "Key" },
	{ 48, "KEY_DELETE", 4194312, "Key" },
	{ 61, "KEY_SHIFT", 4194325, "Key" },
	{ 68, "KEY_F1", 4194332, "Key" },
	{ 79, "KEY_F12", 4194343, "Key" },
	{ 102, "KEY_F35", 4194366, "Key" },
	{ 103, "KEY_KP_MULTIPLY", 4194433, "Key" },
	{ 108, "KEY_KP_0", 4194438, "Key" },
	{ 117, "KEY_KP_9", 4194447, "Key" },
	{ 118, "KEY_MENU", 4194370, "Key" },
	{ 120, "KEY_HELP", 4194373, "Key" },
	{ 121, "KEY_BACK", 4194376, "Key" },
	{ 128, "KEY_MEDIAPLAY", 4194388, "Key" },
	{ 140, "KEY_LAUNCH0", 4194400, "Key" },
	{ 155, "KEY_LAUNCHF", 4194415, "Key" },
	{ 159, "KEY_JIS_KANA", 4194419, "Key" },
	{ 160, "KEY_UNKNOWN", 8388607, "Key" },
	{ 161, "KEY_SPACE", 32, "Key" },
	{ 177, "KEY_0", 48, "Key" },
	{ 194, "KEY_A", 65, "Key" },
	{ 199, "KEY_F", 70, "Key" },
	{ 225, "KEY_QUOTELEFT", 96, "Key" },
	{ 229, "KEY_ASCIITILDE", 126, "Key" },
	{ 230, "KEY_YEN", 165, "Key" },
	{ 231, "KEY_SECTION", 167, "Key" },
	{ 232, "KEY_CODE_MASK", 8388607, "KeyModifierMask" },
	{ 233, "KEY_MODIFIER_MASK", 2130706432, "KeyModifierMask" },
	{ 234, "KEY_MASK_CMD_OR_CTRL", 16777216, "KeyModifierMask" },
	{ 235, "KEY_MASK_SHIFT", 33554432, "KeyModifierMask" },
	{ 240, "KEY_MASK_GROUP_SWITCH", 1073741824, "KeyModifierMask" },
	{ 243, "KEY_LOCATION_RIGHT", 2, "KeyLocation" },
	{ 244, "MOUSE_BUTTON_NONE", 0, "MouseButton" },
	{ 253, "MOUSE_BUTTON_XBUTTON2", 9, "MouseButton" },
	{ 254, "MOUSE_BUTTON_MASK_LEFT", 1, "MouseButtonMask" },
	{ 257, "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128, "MouseButtonMask" },
	{ 258, "MOUSE_BUTTON_MASK_MB_XBUTTON2", 256, "MouseButtonMask" },
	{ 259, "JOY_BUTTON_INVALID", -1, "JoyButton" },
	{ 280, "JOY_BUTTON_TOUCHPAD", 20, "JoyButton" },
	{ 281, "JOY_BUTTON_SDL_MAX", 21, "JoyButton" },
	{ 282, "JOY_BUTTON_MAX", 128, "JoyButton" },
	{ 283, "JOY_AXIS_INVALID", -1, "JoyAxis" },
	{ 290, "JOY_AXIS_SDL_MAX", 6, "JoyAxis" },
	{ 291, "JOY_AXIS_MAX", 10, "JoyAxis" },
	{ 292, "MIDI_MESSAGE_NONE", 0, "MIDIMessage" },
	{ 293, "MIDI_MESSAGE_NOTE_OFF", 8, "MIDIMessage" },
	{ 299, "MIDI_MESSAGE_PITCH_BEND", 14, "MIDIMessage" },
	{ 300, "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 240, "MIDIMessage" },
	{ 304, "MIDI_MESSAGE_TUNE_REQUEST", 246, "MIDIMessage" },
	{ 309, "MIDI_MESSAGE_ACTIVE_SENSING", 254, "MIDIMessage" },
	{ 310, "MIDI_MESSAGE_SYSTEM_RESET", 255, "MIDIMessage" },
	{ 311, "OK", 0, "Error" },
	{ 312, "FAILED", 1, "Error" },
	{ 322, "ERR_FILE_ALREADY_IN_USE", 11, "Error" },
	{ 333, "ERR_ALREADY_IN_USE", 22, "Error" },
	{ 357, "ERR_HELP", 46, "Error" },
	{ 359, "ERR_PRINTER_ON_FIRE", 48, "Error" },
	{ 360, "PROPERTY_HINT_NONE", 0, "PropertyHint" },
	{ 372, "PROPERTY_HINT_LAYERS_3D_NAVIGATION", 12, "PropertyHint" },
	{ 373, "PROPERTY_HINT_LAYERS_AVOIDANCE", 37, "PropertyHint" },
	{ 374, "PROPERTY_HINT_FILE", 13, "PropertyHint" },
	{ 392, "PROPERTY_HINT_ARRAY_TYPE", 31, "PropertyHint" },
	{ 393, "PROPERTY_HINT_DICTIONARY_TYPE", 38, "PropertyHint" },
	{ 394, "PROPERTY_HINT_LOCALE_ID", 32, "PropertyHint" },
	{ 399, "PROPERTY_HINT_TOOL_BUTTON", 39, "PropertyHint" },
	{ 400, "PROPERTY_HINT_ONESHOT", 40, "PropertyHint" },
	{ 401, "PROPERTY_HINT_MAX", 42, "PropertyHint" },
	{ 402, "PROPERTY_USAGE_NONE", 0, "PropertyUsageFlags" },
	{ 403, "PROPERTY_USAGE_STORAGE", 2, "PropertyUsageFlags" },
	{ 418, "PROPERTY_USAGE_CLASS_IS_ENUM", 65536, "PropertyUsageFlags" },
	{ 431, "PROPERTY_USAGE_SECRET", 536870912, "PropertyUsageFlags" },
	{ 432, "PROPERTY_USAGE_DEFAULT", 6, "PropertyUsageFlags" },
	{ 433, "PROPERTY_USAGE_NO_EDITOR", 2, "PropertyUsageFlags" },
	{ 434, "METHOD_FLAG_NORMAL", 1, "MethodFlags" },
	{ 441, "METHOD_FLAG_VIRTUAL_REQUIRED", 128, "MethodFlags" },
	{ 442, "METHOD_FLAGS_DEFAULT", 1, "MethodFlags" },
	{ 443, "TYPE_NIL", 0, "Variant.Type" },
	{ 464, "TYPE_STRING_NAME", 21, "Variant.Type" },
	{ 481, "TYPE_PACKED_VECTOR4_ARRAY", 38, "Variant.Type" },
	{ 482, "TYPE_MAX", 39, "Variant.Type" },
	{ 483, "OP_EQUAL", 0, "Variant.Operator" },
	{ 495, "OP_MODULE", 12, "Variant.Operator" },
	{ 502, "OP_BIT_NEGATE", 19, "Variant.Operator" },
	{ 506, "OP_NOT", 23, "Variant.Operator" },
	{ 508, "OP_MAX", 25, "Variant.Operator" },
};

// One enum as a run of neighbouring positions, from first_position up to but not including
// first_position + count.
struct PublishedEnum {
	const char *name;
	int32_t first_position;
	// Counts rows, including the invalid, mask and maximum entries. JoyButton has 24, from
	// JOY_BUTTON_INVALID at 259 to JOY_BUTTON_MAX at 282.
	int32_t count;
};

// The rows have to stay in table order and leave no gap, because each must begin where the one
// before ends: Key starts at 39 and has 193 rows, so KeyModifierMask starts at 232. The last one
// ends at 483 + 26 = 509, the size of the table. A constant added in the middle moves every later
// start here and every later position in the table above.
const PublishedEnum published_enums[] = {
	{ "Side", 0, 4 },
	{ "Corner", 4, 4 },
	{ "Orientation", 8, 2 },
	{ "ClockDirection", 10, 2 },
	{ "HorizontalAlignment", 12, 4 },
	{ "VerticalAlignment", 16, 4 },
	{ "InlineAlignment", 20, 13 },
	{ "EulerOrder", 33, 6 },
	{ "Key", 39, 193 },
	{ "KeyModifierMask", 232, 9 },
	{ "KeyLocation", 241, 3 },
	{ "MouseButton", 244, 10 },
	{ "MouseButtonMask", 254, 5 },
	{ "JoyButton", 259, 24 },
	{ "JoyAxis", 283, 9 },
	{ "MIDIMessage", 292, 19 },
	{ "Error", 311, 49 },
	{ "PropertyHint", 360, 42 },
	{ "PropertyUsageFlags", 402, 32 },
	{ "MethodFlags", 434, 9 },
	{ "Variant.Type", 443, 40 },
	{ "Variant.Operator", 483, 26 },
};

// Returns the enum name as a std::string, so that the comparisons below go by text and a failure
// prints it. The string copies the characters before the temporary UTF-8 buffer is gone.
std::string enum_at(int32_t p_position) {
	return std::string(String(CoreConstants::global_constant_enum_at(p_position)).utf8().get_data());
}

} // namespace

TEST_F(CoreConstantsTest, TheTableHoldsThePublishedConstantsAtTheirPositions) {
	// Stops the test on a wrong size, because the loop reads positions up to 508.
	ASSERT_EQ(CoreConstants::global_constant_count(), 509);
	for (const PublishedConstant &row : published) {
		SCOPED_TRACE(row.name);
		// An unknown name ends the test here, since the index query below would report an error
		// and answer -1.
		ASSERT_TRUE(CoreConstants::has_global_constant(StringName(row.name)));
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(row.name)), row.position);
		// The table is read in both directions, from name to position and from position to name.
		// Text is compared here, as the two pointers need not be equal.
		EXPECT_STREQ(CoreConstants::global_constant_name_at(row.position), row.name);
		EXPECT_EQ(CoreConstants::global_constant_value_at(row.position), row.value);
		EXPECT_EQ(enum_at(row.position), row.enum_name);
	}
}

TEST_F(CoreConstantsTest, EachEnumIsOneContiguousBlockAndEveryNameIsUnique) {
	// Running total of the rows seen so far, which is where the next enum has to start.
	int32_t expected_position = 0;
	for (const PublishedEnum &published_enum : published_enums) {
		SCOPED_TRACE(published_enum.name);
		// Checks the expectation table itself before it is held against the registry, so a slip in
		// a start or count is not mistaken for a registry error.
		ASSERT_EQ(published_enum.first_position, expected_position);
		EXPECT_TRUE(CoreConstants::has_global_enum(StringName(published_enum.name)));
		for (int32_t i = 0; i < published_enum.count; i++) {
			const int32_t position = published_enum.first_position + i;
			ASSERT_EQ(enum_at(position), published_enum.name) << position;
			// A name registered twice would map to its later position only.
			EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(CoreConstants::global_constant_name_at(position))), position);
		}
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName(published_enum.name), &values);
		// The map is keyed by name, so its size equals the count only if every row of the enum
		// arrives under a name of its own. For Key that is 193.
		EXPECT_EQ(int32_t(values.size()), published_enum.count);
		expected_position += published_enum.count;
	}
	EXPECT_EQ(expected_position, CoreConstants::global_constant_count());
	// Enums are found only in dotted form.
	EXPECT_FALSE(CoreConstants::has_global_enum(StringName("Variant::Type")));
	// The last part of a dotted name is not enough to find an enum.
	EXPECT_FALSE(CoreConstants::has_global_enum(StringName("Type")));
}

TEST_F(CoreConstantsTest, RulesOfTheKeyAndFlagValuesHoldForEveryRow) {
	// Positions 39 to 231 are the 193 rows of Key.
	for (int32_t position = 39; position <= 231; position++) {
		const int64_t value = CoreConstants::global_constant_value_at(position);
		// 0x7FFFFF is 8388607, the published KEY_CODE_MASK. A key has to fit in these 23 bits so
		// that it can be combined with modifier masks, which start at 16777216, without either
		// changing the other. A negative value would fail too, as its upper bits are set.
		EXPECT_EQ(value & ~int64_t(0x7FFFFF), 0) << CoreConstants::global_constant_name_at(position);
		// The range is the ASCII codes of the lower-case letters. Letter keys use the upper-case
		// codes, so KEY_A is 65, and 97 must not turn up as a second code for it. The neighbours
		// 96 and 126 are allowed.
		EXPECT_FALSE(value >= 0x61 && value <= 0x7A) << CoreConstants::global_constant_name_at(position);
	}
	// Row 402 is PROPERTY_USAGE_NONE, so the flag of bit k stands at 402 + k: bit 1 gives 2 at 403
	// and bit 29 gives 536870912 at 431. The two rows after that are combinations and follow no
	// such rule.
	for (int32_t k = 1; k <= 29; k++) {
		EXPECT_EQ(CoreConstants::global_constant_value_at(402 + k), int64_t(1) << k);
	}
	// The hints leave the number 41 unused: PROPERTY_HINT_ONESHOT is 40 and PROPERTY_HINT_MAX, on
	// the next row, is 42.
	for (int32_t position = 360; position <= 401; position++) {
		EXPECT_NE(CoreConstants::global_constant_value_at(position), 41);
	}
	// Eight single-bit flags from 1 at 434 to 128 at 441. METHOD_FLAGS_DEFAULT at 442 repeats the
	// 1 and is left out.
	for (int32_t k = 0; k <= 7; k++) {
		EXPECT_EQ(CoreConstants::global_constant_value_at(434 + k), int64_t(1) << k);
	}
	// In this enum the value is the distance from the first row, so ERR_ALREADY_IN_USE at 333 is
	// 22.
	for (int32_t i = 0; i < 49; i++) {
		EXPECT_EQ(CoreConstants::global_constant_value_at(311 + i), i);
	}
	// Includes TYPE_MAX, whose value 39 is thereby the number of types before it.
	for (int32_t i = 0; i <= 39; i++) {
		EXPECT_EQ(CoreConstants::global_constant_value_at(443 + i), i);
	}
	// The same rule for the operators, with OP_MAX as 25 on the last row of the table.
	for (int32_t i = 0; i <= 25; i++) {
		EXPECT_EQ(CoreConstants::global_constant_value_at(483 + i), i);
	}
}

TEST_F(CoreConstantsTest, EnumValuesAreAddedToTheCallersMapInPlace) {
	HashMap<StringName, int64_t> values;
	values[StringName("KEEP")] = 7;
	// A wrong value is put in first, to tell overwriting an entry from leaving an existing one
	// alone.
	values[StringName("VERTICAL")] = 99;
	CoreConstants::get_enum_values(StringName("Orientation"), &values);
	// KEEP stays, VERTICAL is replaced and HORIZONTAL is new, which makes three entries. A query
	// that cleared the map first would leave two.
	ASSERT_EQ(values.size(), 3u);
	EXPECT_EQ(values[StringName("KEEP")], 7);
	EXPECT_EQ(values[StringName("VERTICAL")], 1);
	EXPECT_EQ(values[StringName("HORIZONTAL")], 0);

	HashMap<StringName, int64_t> inline_values;
	CoreConstants::get_enum_values(StringName("InlineAlignment"), &inline_values);
	ASSERT_EQ(inline_values.size(), 13u);
	for (const auto &entry : inline_values) {
		// The two masks select one half of a value and are no alignments themselves.
		if (entry.key == StringName("INLINE_ALIGNMENT_IMAGE_MASK") || entry.key == StringName("INLINE_ALIGNMENT_TEXT_MASK")) {
			continue;
		}
		// Every other value splits into the object's point and the line's point.
		EXPECT_EQ((entry.value & 3) | (entry.value & 12), entry.value);
	}
	// INLINE_ALIGNMENT_CENTER is 5, made of 1 in the low pair of bits and 4 in the high pair.
	EXPECT_EQ(inline_values[StringName("INLINE_ALIGNMENT_CENTER")] & 3, 1);
	EXPECT_EQ(inline_values[StringName("INLINE_ALIGNMENT_BOTTOM")] & 12, 12);
}

TEST_F(CoreConstantsTest, UnknownNamesAndEnumsAreReportedOnlyByTheQueriesThatPromiseAnAnswer) {
	ErrorCapture capture;
	EXPECT_FALSE(CoreConstants::has_global_constant(StringName("NOT_A_CONSTANT")));
	EXPECT_FALSE(CoreConstants::has_global_enum(StringName("NotAnEnum")));
	// Asking whether something exists is an ordinary question, so a no is not an error.
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("NOT_A_CONSTANT")), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Trying to get index of non-existing constant.");
	EXPECT_EQ(capture.last().error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");

	HashMap<StringName, int64_t> values;
	values[StringName("KEEP")] = 1;
	// The C++ spelling is unknown to the registry, which only has Variant.Type. The refusal has to
	// leave the caller's entries as they were.
	CoreConstants::get_enum_values(StringName("Variant::Type"), &values);
	EXPECT_EQ(capture.last().message, "Trying to get values of non-existing enum.");
	EXPECT_EQ(values.size(), 1u);
	// Side does exist, so the missing map is the only reason left for a refusal.
	CoreConstants::get_enum_values(StringName("Side"), nullptr);
	EXPECT_EQ(capture.last().message, "Trying to get enum values with null map.");
	// One report for each of the three refused calls: the index, the unknown enum and the null
	// map.
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(CoreConstantsTest, AnEmptiedRegistryAnswersAsEmptyAndFillsAgainIdentically) {
	clear_global_constants();
	EXPECT_EQ(CoreConstants::global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::has_global_constant(StringName("OK")));
	EXPECT_FALSE(CoreConstants::has_global_enum(StringName("Error")));
	{
		ErrorCapture capture;
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("OK")), -1);
		EXPECT_EQ(capture.count(), 1u);
	}
	// Also leaves the table full for tests outside this fixture, which have no set-up to fill it.
	fill_global_constants();
	EXPECT_EQ(CoreConstants::global_constant_count(), 509);
	// The last constant is at 508 again, so the second fill counted from zero and did not continue
	// after the old rows.
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("OP_MAX")), 508);
}
