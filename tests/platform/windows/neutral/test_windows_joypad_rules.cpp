/*
 * Checks the joypad rules that need no device: recognising products by GUID, building controller
 * names and GUID text, scaling raw input, and timing vibration. Most tests feed literal readings
 * and compare exact results. Two rules carry state from call to call: the slider counter, which
 * the axis offset function updates through its argument, and the vibration state, which each step
 * returns for the caller to pass to the next.
 */
#include "platform/windows/neutral/windows_joypad_rules.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace joypad_windows_internal;

namespace {

// Builds a product GUID with the "PIDVID" mark in bytes 2 to 7 of data4. The low half of p_data1
// is the vendor and the high half the product; the fields not set here keep their defaults.
JoypadGuid pidvid_guid(uint32_t p_data1) {
	JoypadGuid guid;
	guid.data1 = p_data1;
	memcpy(&guid.data4[2], "PIDVID", 6);
	return guid;
}

} // namespace

TEST(WindowsJoypadRules, TellsKnownXInputProductsAndPidVidGuids) {
	EXPECT_TRUE(is_known_xinput_product(pidvid_guid(0x028E045E)));
	EXPECT_TRUE(is_known_xinput_product(pidvid_guid(0x11FF28DE)));
	EXPECT_FALSE(is_known_xinput_product(pidvid_guid(0x05C4054C)));
	// The vendor and product alone do not decide: the same data1 with another data3 must be
	// refused.
	JoypadGuid other_tail = pidvid_guid(0x028E045E);
	other_tail.data3 = 1;
	EXPECT_FALSE(is_known_xinput_product(other_tail));

	EXPECT_TRUE(has_pidvid_signature(pidvid_guid(0)));
	JoypadGuid plain;
	EXPECT_FALSE(has_pidvid_signature(plain));
}

TEST(WindowsJoypadRules, BuildsTheControllerGuidTextFromTheProductGuid) {
	const JoypadGuid guid = pidvid_guid(0x05C4054C);
	EXPECT_EQ(product_guid_vendor(guid), 0x054C);
	EXPECT_EQ(product_guid_product(guid), 0x05C4);
	// Each id is written low byte first, so 0x054C becomes "4c05", and is followed by two zero
	// bytes.
	EXPECT_EQ(dinput_guid_text(0x054C, 0x05C4), "030000004c050000c405000000000000");
	EXPECT_EQ(dinput_guid_text(0, 0), "03000000000000000000000000000000");
}

TEST(WindowsJoypadRules, TrimsTheControllerWrapperOfNames) {
	EXPECT_EQ(trim_controller_name("Controller (XBOX 360 For Windows)"), "XBOX 360 For Windows");
	EXPECT_EQ(trim_controller_name("Arcade Stick"), "Arcade Stick");
	EXPECT_EQ(trim_controller_name(""), "");
}

TEST(WindowsJoypadRules, ScalesSticksTriggersAndAxesWithTheirDeadZones) {
	EXPECT_EQ(xinput_stick_value(32767, false), 1.0f);
	// The negative side has one step more than the positive one, yet must still end at exactly -1.
	EXPECT_EQ(xinput_stick_value(-32768, false), -1.0f);
	EXPECT_EQ(xinput_stick_value(32767, true), -1.0f);
	// Readings below 10 in size count as rest, and 10 is the first that passes, without being
	// rescaled from the edge of the dead zone.
	EXPECT_EQ(xinput_stick_value(9, false), 0.0f);
	EXPECT_EQ(xinput_stick_value(-9, true), 0.0f);
	EXPECT_EQ(xinput_stick_value(10, false), float(10 / 32767.0));

	// Triggers run from 0 to 255 and are spread over -1 to 1, so rest is -1 and not 0.
	EXPECT_EQ(xinput_trigger_value(0), -1.0f);
	EXPECT_EQ(xinput_trigger_value(9), -1.0f);
	EXPECT_EQ(xinput_trigger_value(10), 10 * 2.0f / 255.0f - 1.0f);
	EXPECT_EQ(xinput_trigger_value(255), 1.0f);

	EXPECT_EQ(dinput_axis_value(32768), 1.0f);
	EXPECT_EQ(dinput_axis_value(-32768), -1.0f);
	EXPECT_EQ(dinput_axis_value(9), 0.0f);
	EXPECT_EQ(dinput_axis_value(-10), float(-10 / 32768.0));
}

TEST(WindowsJoypadRules, TurnsPointOfViewAnglesIntoHatMasks) {
	// Angles are in hundredths of a degree, clockwise from up. Bits 1, 2, 4 and 8 are up, right,
	// down and left, and diagonals join two: 4500 gives 1 | 2 = 3. An angle between the eight
	// directions, like 4000, gives 0, as do both centred values.
	const uint32_t cases[][2] = { { 0, 1 }, { 4500, 3 }, { 9000, 2 }, { 13500, 6 }, { 18000, 4 }, { 22500, 12 },
		{ 27000, 8 }, { 31500, 9 }, { 4000, 0 }, { 0xFFFF, 0 }, { 0xFFFFFFFF, 0 } };
	for (const auto &c : cases) {
		EXPECT_EQ(pov_to_hat_mask(c[0]), int32_t(c[1])) << c[0];
	}
}

TEST(WindowsJoypadRules, GivesAxisOffsetsWithTwoSlidersAtMost) {
	// Counts the sliders placed so far. The third gets -1 and leaves the count at 2, so the calls
	// must run in this order.
	int32_t sliders = 0;
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::X, sliders), 0);
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::RZ, sliders), 20);
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::SLIDER, sliders), 24);
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::SLIDER, sliders), 28);
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::SLIDER, sliders), -1);
	EXPECT_EQ(sliders, 2);
	EXPECT_EQ(dinput_axis_offset(DInputAxisKind::OTHER, sliders), -1);
}

TEST(WindowsJoypadRules, StartsAndStopsVibrationByRequestAndDuration) {
	VibrationState idle;
	// A new request without end: the strong magnitude drives the left motor.
	VibrationStep step = vibration_step(idle, 1000, 0.5f, 1.0f, 0.0f, 1000);
	EXPECT_TRUE(step.send);
	EXPECT_EQ(step.left_motor, 65535);
	// Half of 65535 is 32767.5, and the fraction is dropped.
	EXPECT_EQ(step.right_motor, 32767);
	EXPECT_TRUE(step.after.vibrating);
	// An end time of 0 marks vibration without end, which is why the very late tick in the next
	// check sends nothing.
	EXPECT_EQ(step.after.end_time, 0u);
	EXPECT_FALSE(vibration_step(step.after, 1000, 0.5f, 1.0f, 0.0f, 99999999).send);

	// With a duration the motors stop once the tick reaches request + duration.
	step = vibration_step(idle, 1000, 0.5f, 1.0f, 0.25f, 1000);
	// The duration is in seconds and the ticks in microseconds: 1000 + 0.25 * 1000000 = 251000.
	EXPECT_EQ(step.after.end_time, 251000u);
	const VibrationState running = step.after;
	EXPECT_FALSE(vibration_step(running, 1000, 0.5f, 1.0f, 0.25f, 250999).send);
	step = vibration_step(running, 1000, 0.5f, 1.0f, 0.25f, 251000);
	EXPECT_TRUE(step.send);
	EXPECT_EQ(step.left_motor, 0);
	EXPECT_EQ(step.right_motor, 0);
	EXPECT_FALSE(step.after.vibrating);
	// The state takes the tick of the stop as its timestamp, not the 1000 of the request.
	EXPECT_EQ(step.after.timestamp, 251000u);

	// A request of zero magnitudes stops the motors at once.
	step = vibration_step(running, 2000, 0.0f, 0.0f, 0.0f, 2000);
	EXPECT_TRUE(step.send);
	EXPECT_EQ(step.left_motor, 0);
	EXPECT_FALSE(step.after.vibrating);
	EXPECT_EQ(step.after.timestamp, 2000u);
}
