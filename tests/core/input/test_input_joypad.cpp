// Joypads and the controller mapping database: parsing mapping texts (and the reports for
// bad entries), choosing a row by GUID, translating raw buttons, axes and hats, re-pointing
// joypads when rows go, the ignore list of the environment, and vibration requests.

#include "core/input/input.h"

#include "core/object/message_queue.h"
#include "tests/core/input/input_singleton_helpers.h"

namespace {

constexpr const char *INPUT_TEST_GUID = "0300000000000000000000000000abcd";

// Records "joy_connection_changed" emissions.
class InputJoyRecorder : public Object {
	VXCLASS(InputJoyRecorder, Object);

protected:
	// The method has to be registered under this name, because the Callable below refers to it by
	// name.
	static void _bind_methods() { ClassDB::bind_method("on_joy", &InputJoyRecorder::on_joy); }

public:
	std::vector<std::pair<int64_t, bool>> calls;
	void on_joy(int64_t p_device, bool p_connected) { calls.emplace_back(p_device, p_connected); }
};

// One event as the tests compare them: a button (pressed as 1 or 0) or an axis value.
struct InputJoySent {
	// Both kinds of event share one type, so a single list can also check the order in which
	// buttons and axes were sent.
	bool button = false;
	int32_t index = 0;
	float value = 0.0f;
	// Floats are compared exactly, so an expected value must be the very number the translation
	// produces.
	bool operator==(const InputJoySent &p_other) const {
		return button == p_other.button && index == p_other.index && value == p_other.value;
	}
};

// Google Test uses this operator to print the events when a comparison fails.
std::ostream &operator<<(std::ostream &p_stream, const InputJoySent &p_sent) {
	return p_stream << (p_sent.button ? "button " : "axis ") << p_sent.index << "=" << p_sent.value;
}

} // namespace

class InputJoypadTest : public InputTest {
protected:
	// Connects device 0 with one row of the given entries and returns nothing sent so far.
	void connect_with(const String &p_entries) {
		make_immediate();
		// The row is added before the joypad connects, because connecting is when a row is looked
		// up by GUID.
		input->add_joy_mapping(String(INPUT_TEST_GUID) + ",Test Pad," + p_entries);
		input->joy_connection_changed(0, true, "Raw Pad", INPUT_TEST_GUID);
		// Clearing last drops whatever was sent up to here, so the next sent() holds only the
		// effects of the test's own input.
		dispatched().clear();
	}
	// Returns what was sent since the previous call and empties the list, so consecutive checks
	// each see only their own step. Events of other classes are left out of the result but are
	// cleared too.
	std::vector<InputJoySent> sent() {
		std::vector<InputJoySent> result;
		for (const Ref<InputEvent> &event : dispatched()) {
			if (const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(event.ptr())) {
				result.push_back({ true, int32_t(button->get_button_index()), button->is_pressed() ? 1.0f : 0.0f });
			} else if (const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(event.ptr())) {
				result.push_back({ false, int32_t(motion->get_axis()), motion->get_axis_value() });
			}
		}
		dispatched().clear();
		return result;
	}
};

TEST_F(InputJoypadTest, MappingEntriesParseIntoBindings) {
	const int32_t base = input->get_mapping_count();
	// A mapping needs at least a GUID and a name. With only one field no row is stored, whereas a
	// GUID and a name without entries make a row with no bindings.
	input->parse_mapping("onlyguid");
	EXPECT_EQ(input->get_mapping_count(), base);
	input->parse_mapping("g,Name");
	ASSERT_EQ(input->get_mapping_count(), base + 1);
	EXPECT_TRUE(input->get_mapping(base).bindings.is_empty());

	// Nine pieces follow the name and six become bindings: the platform tag, the empty piece and
	// the lone x add none. Spaces are dropped even inside an entry, so "b 2" is button 2. A
	// trailing ~ inverts an axis, and a leading sign picks one half, on the input side or the
	// output side.
	input->parse_mapping("g,Name,a : b 2,righty:a3~,lefttrigger:+a3,+rightx:b9,dpup:h0.1,+a:b0,platform:Windows,,x");
	const Input::JoyDeviceMapping row = input->get_mapping(base + 1);
	EXPECT_EQ(text(row.guid), "g");
	EXPECT_EQ(text(row.name), "Name");
	// Asserted, because the lines below index the bindings and would read past the end of a
	// shorter list.
	ASSERT_EQ(row.bindings.size(), 6);
	EXPECT_EQ(row.bindings[0].input_kind, Input::KIND_BUTTON);
	EXPECT_EQ(row.bindings[0].input_index, 2);
	EXPECT_EQ(row.bindings[0].output_button, JoyButton::A);
	EXPECT_EQ(row.bindings[1].input_kind, Input::KIND_AXIS);
	EXPECT_TRUE(row.bindings[1].input_invert);
	EXPECT_EQ(row.bindings[1].input_axis_part, Input::PART_FULL);
	EXPECT_EQ(row.bindings[2].input_axis_part, Input::PART_POSITIVE_HALF);
	EXPECT_EQ(row.bindings[2].output_axis, JoyAxis::TRIGGER_LEFT);
	EXPECT_EQ(row.bindings[3].output_kind, Input::KIND_AXIS);
	EXPECT_EQ(row.bindings[3].output_axis_part, Input::PART_POSITIVE_HALF);
	EXPECT_EQ(row.bindings[3].input_index, 9);
	// In "h0.1" the number after the dot is the bit mask of the hat direction, here 1 for up.
	EXPECT_EQ(row.bindings[4].input_kind, Input::KIND_HAT);
	EXPECT_EQ(row.bindings[4].input_hat_mask, Input::HAT_BIT_UP);
	EXPECT_EQ(row.bindings[5].output_button, JoyButton::A); // A sign on a button output is ignored.
}

TEST_F(InputJoypadTest, BadEntriesAreReportedAndSkipped) {
	struct Case {
		const char *entry;
		const char *message_start;
	};
	// Each entry fails at a different step: no output name after the sign, a hat number with two
	// digits, an unknown input letter, and an input with nothing left. In the last one the sign
	// and the ~ are taken off first, so the message quotes an empty text.
	const Case cases[] = {
		{ "+:b0", "Invalid output entry \"+:b0\" in mapping:\n" },
		{ "dpup:h10.1", "Invalid had input \"h10.1\" in mapping:\n" },
		{ "a:x3", "Unrecognized input string \"x3\" in mapping:\n" },
		{ "a:+~", "Unrecognized input string \"\" in mapping:\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entry);
		ErrorCapture errors;
		const int32_t before = input->get_mapping_count();
		// A valid entry stands before the bad one, so the test can tell a skipped entry from a
		// dropped row.
		input->parse_mapping(String("g,Name,b:b1,") + c.entry);
		ASSERT_EQ(errors.count(), 1u);
		// rfind with position 0 looks only at the start of the text, which makes this a prefix
		// check. The mapping itself follows in the message and is not compared.
		EXPECT_EQ(errors.last().message.rfind(c.message_start, 0), 0u) << errors.last().message;
		ASSERT_EQ(input->get_mapping_count(), before + 1);
		EXPECT_EQ(input->get_mapping(before).bindings.size(), 1); // The good entry stays.
	}
	ErrorCapture errors;
	input->parse_mapping("g,Name,foo:b1,a:b,:b1");
	EXPECT_EQ(errors.count(), 0u); // Unknown outputs, short inputs and empty outputs are quiet.
}

TEST_F(InputJoypadTest, ConnectingPicksTheLastRowWithTheGuid) {
	// Two rows share one GUID and the later must win, so that an added row overrides one already
	// in the table. The name "Second" instead of "Raw" shows that the row also supplies the name.
	input->add_joy_mapping(String(INPUT_TEST_GUID) + ",First,a:b0");
	input->add_joy_mapping(String(INPUT_TEST_GUID) + ",Second,a:b1");
	input->joy_connection_changed(2, true, "Raw", INPUT_TEST_GUID);
	EXPECT_TRUE(input->is_joy_known(2));
	EXPECT_EQ(text(input->get_joy_name(2)), "Second");
	EXPECT_EQ(text(input->get_joy_guid(2)), INPUT_TEST_GUID);

	// Without a GUID the name's bytes stand in; without a row raw numbers pass.
	input->joy_connection_changed(3, true, "Pad", "");
	// The bytes of "Pad" in hexadecimal are 50, 61 and 64, joined into "506164".
	EXPECT_EQ(text(input->get_joy_guid(3)), "506164");
	EXPECT_FALSE(input->is_joy_known(3));
	EXPECT_EQ(text(input->get_joy_name(3)), "Pad");
	// The lowest free number is returned, and only 2 and 3 are taken.
	EXPECT_EQ(input->find_free_joy_id(), 0);
	EXPECT_EQ(input->get_connected_joypads().size(), 2);

	// Removing both rows leaves the joypad unmapped.
	input->remove_joy_mapping(INPUT_TEST_GUID);
	EXPECT_FALSE(input->is_joy_known(2));
}

TEST_F(InputJoypadTest, RemovingRowsBelowAJoypadMovesItsIndexDown) {
	const int32_t base = input->get_mapping_count();
	// The rows stand at base to base + 3 as gone, kept, gone, last. Removing both "gone" rows
	// moves "kept" down by one and "last" by two, so each joypad's index has to drop by the number
	// of removed rows below it.
	input->add_joy_mapping("gone,A,a:b0");
	input->add_joy_mapping("kept,B,a:b0");
	input->add_joy_mapping("gone,C,a:b0");
	input->add_joy_mapping("last,D,a:b0");
	input->joy_connection_changed(0, true, "x", "kept");
	input->joy_connection_changed(1, true, "x", "last");
	input->remove_joy_mapping("gone");
	EXPECT_EQ(input->get_mapping_count(), base + 2);
	EXPECT_EQ(text(input->get_mapping(base).guid), "kept");
	EXPECT_EQ(text(input->get_joy_name(0)), "B");
	EXPECT_EQ(text(input->get_joy_name(1)), "D");
	make_immediate();
	// The press goes through the joypad's stored row index. Left at base + 3, it would point past
	// the end of a table that now has base + 2 rows.
	input->joy_button(1, JoyButton(0), true);
	EXPECT_TRUE(input->is_joy_button_pressed(1, JoyButton::A));
}

TEST_F(InputJoypadTest, RawInputIsTranslatedThroughTheRow) {
	struct Step {
		const char *entries;
		char kind; // 'b' button, 'a' axis, 'h' hat
		int32_t raw;
		float value;
		std::vector<InputJoySent> expected;
	};
	// A trigger bound to a full axis is rescaled from -1..1 to 0..1: -1 gives (-1 + 1) / 2 = 0,
	// and 1 gives 1. Bound to the positive half, 0.6 passes as it is and -0.2 sends nothing, since
	// it lies on the other half. A button or hat bound to a signed axis output gives full travel
	// in that direction, 1 or -1.
	const Step steps[] = {
		{ "leftx:a0", 'a', 0, 0.25f, { { false, int32_t(JoyAxis::LEFT_X), 0.25f } } },
		{ "lefttrigger:a2", 'a', 2, -1.0f, { { false, int32_t(JoyAxis::TRIGGER_LEFT), 0.0f } } },
		{ "lefttrigger:a2", 'a', 2, 1.0f, { { false, int32_t(JoyAxis::TRIGGER_LEFT), 1.0f } } },
		{ "lefttrigger:+a3", 'a', 3, 0.6f, { { false, int32_t(JoyAxis::TRIGGER_LEFT), 0.6f } } },
		{ "lefttrigger:+a3", 'a', 3, -0.2f, {} },
		{ "+rightx:b9", 'b', 9, 1.0f, { { false, int32_t(JoyAxis::RIGHT_X), 1.0f } } },
		{ "-rightx:b4", 'b', 4, 1.0f, { { false, int32_t(JoyAxis::RIGHT_X), -1.0f } } },
		{ "a:b2", 'b', 2, 1.0f, { { true, int32_t(JoyButton::A), 1.0f } } },
		{ "a:b2", 'b', 7, 1.0f, {} },
		{ "-leftx:h0.8", 'h', 0, float(Input::HAT_BIT_LEFT), { { false, int32_t(JoyAxis::LEFT_X), -1.0f } } },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.entries);
		// Each row needs a new fixture state. Otherwise the mappings and held values of the row
		// before would remain, and a repeated value is not sent again. Google Test has already run
		// SetUp once and runs TearDown at the end, so the pairs stay balanced.
		TearDown();
		SetUp();
		connect_with(step.entries);
		if (step.kind == 'a') {
			input->joy_axis(0, JoyAxis(step.raw), step.value);
		} else if (step.kind == 'b') {
			input->joy_button(0, JoyButton(step.raw), step.value > 0.5f);
		} else {
			// For a hat the value column carries the direction mask, stored as a float and turned
			// back into an integer here.
			input->joy_hat(0, int32_t(step.value));
		}
		EXPECT_EQ(sent(), step.expected);
	}
}

TEST_F(InputJoypadTest, OneAxisDrivesBothDpadDirections) {
	connect_with("dpleft:-a0,dpright:+a0");
	const int32_t left = int32_t(JoyButton::DPAD_LEFT);
	const int32_t right = int32_t(JoyButton::DPAD_RIGHT);
	input->joy_axis(0, JoyAxis::LEFT_X, -0.8f);
	EXPECT_EQ(sent(), (std::vector<InputJoySent>{ { true, left, 1.0f } }));
	// The axis jumps from one side to the other in a single report, so one call must press the new
	// direction and also release the old one. Without the release, left would stay held. The press
	// of right comes first.
	input->joy_axis(0, JoyAxis::LEFT_X, 0.8f);
	EXPECT_EQ(sent(), (std::vector<InputJoySent>{ { true, right, 1.0f }, { true, left, 0.0f } }));
	// 0.3 is still on the right side but too small to count as a press, so right is released
	// before the axis is back at zero.
	input->joy_axis(0, JoyAxis::LEFT_X, 0.3f);
	EXPECT_EQ(sent(), (std::vector<InputJoySent>{ { true, right, 0.0f } }));
	input->joy_axis(0, JoyAxis::LEFT_X, 0.3f); // Same value: nothing.
	EXPECT_TRUE(sent().empty());
}

TEST_F(InputJoypadTest, UnmappedHatsAndButtonsPassRaw) {
	make_immediate();
	input->joy_connection_changed(0, true, "Raw", "nothing-matches");
	input->joy_hat(0, Input::HAT_BIT_UP);
	// Only the bits that changed send an event: up is still held and is not repeated, so the two
	// hat calls give two events in all.
	input->joy_hat(0, Input::HAT_BIT_UP | Input::HAT_BIT_RIGHT);
	EXPECT_EQ(sent(), (std::vector<InputJoySent>{ { true, int32_t(JoyButton::DPAD_UP), 1.0f }, { true, int32_t(JoyButton::DPAD_RIGHT), 1.0f } }));
	input->joy_button(0, JoyButton(40), true);
	input->joy_button(0, JoyButton(40), true);
	// The second press of the same button changes nothing and is not sent again.
	EXPECT_EQ(sent().size(), 1u);

	ErrorCapture errors;
	input->joy_button(0, JoyButton(128), true);
	// The limit is exclusive here: axis 10 is JoyAxis::MAX and is refused, although the event
	// class itself accepts that value.
	input->joy_axis(0, JoyAxis(10), 1.0f);
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_NE(errors.reports()[0].error.find("(int)JoyButton::MAX"), std::string::npos);
	EXPECT_NE(errors.reports()[1].error.find("(int)JoyAxis::MAX"), std::string::npos);
}

TEST_F(InputJoypadTest, DisconnectingClearsStateAndSignalsLater) {
	make_immediate();
	InputJoyRecorder *recorder = memnew(InputJoyRecorder);
	input->connect("joy_connection_changed", Callable(recorder, "on_joy"));
	input->joy_connection_changed(1, true, "Raw", "nothing-matches");
	// A button and an axis are put into use first, so that the disconnect has something to clear.
	input->joy_button(1, JoyButton::B, true);
	input->joy_axis(1, JoyAxis::RIGHT_Y, 0.5f);
	dispatched().clear();
	// The state is reset directly, so code that follows buttons only through events sees no
	// release. It has to listen for the connection signal instead.
	input->joy_connection_changed(1, false, "");
	EXPECT_TRUE(dispatched().empty()); // Nothing is released through events.
	EXPECT_FALSE(input->is_joy_button_pressed(1, JoyButton::B));
	EXPECT_EQ(input->get_joy_axis(1, JoyAxis::RIGHT_Y), 0.0f);
	EXPECT_TRUE(recorder->calls.empty());
	// The signal is queued and not emitted at once, so the recorder stays empty until this flush.
	// Both changes then arrive in the order they were made.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(recorder->calls, (std::vector<std::pair<int64_t, bool>>{ { 1, true }, { 1, false } }));
	// Deleted only after the flush, because the queued signals still had to reach it.
	memdelete(recorder);

	ErrorCapture errors;
	EXPECT_TRUE(input->get_joy_guid(9).is_empty());
	EXPECT_EQ(errors.last().error, "Condition \"!joy_names.has(p_device)\" is true. Returning: String()");
}

TEST_F(InputJoypadTest, VibrationRequestsOutsideTheRangeAreDropped) {
	input->start_joy_vibration(0, 0.5f, 0.25f, 2.0f);
	// One strength above 1 makes the whole request void. The earlier one stays as it was, with
	// strengths 0.5 and 0.25 and a duration of 2.
	input->start_joy_vibration(0, 1.5f, 0.0f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.5f, 0.25f));
	EXPECT_EQ(input->get_joy_vibration_duration(0), 2.0f);
	input->stop_joy_vibration(0);
	// Stopping makes the strength read as zero, the same result as for joypad 5, which never got a
	// request.
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
	EXPECT_EQ(input->get_joy_vibration_strength(5), Vector2());
}

TEST(InputJoypadEnvironment, ExtraRowsAndIgnoredDevicesComeFromTheEnvironment) {
	WithInputMap map;
	OS *os = OS::get_singleton();
	// The variables are set before the Input is created, as its constructor reads them, and
	// removed right after so that later tests do not see them. The rows are still there
	// afterwards, which shows that they were copied into the table. The empty line between them
	// adds no row.
	os->set_environment("SDL_GAMECONTROLLERCONFIG", "envguid,Env Pad,a:b3\n\nenvguid,Env Pad 2,a:b4");
	// The middle entry has no slash and gives no device pair; the entries around it must still
	// take effect.
	os->set_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES", "045e/028e,bad,12/34");
	Input *input = memnew(Input);
	os->unset_environment("SDL_GAMECONTROLLERCONFIG");
	os->unset_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");

	const int32_t count = input->get_mapping_count();
	ASSERT_GE(count, 2);
	// Rows from the environment go to the end of the table, after the built-in ones. As the last
	// row with a GUID wins, they can override a built-in row.
	EXPECT_EQ(text(input->get_mapping(count - 1).name), "Env Pad 2");
	EXPECT_EQ(text(input->get_mapping(count - 2).name), "Env Pad");
	// Stored with both halves byte-swapped; the query does not swap.
	EXPECT_TRUE(input->should_ignore_device(0x5E04, 0x8E02));
	EXPECT_FALSE(input->should_ignore_device(0x045E, 0x028E));
	// Short numbers are read as 16-bit values before the swap: 12 is 0x0012 and becomes 0x1200,
	// and 34 becomes 0x3400.
	EXPECT_TRUE(input->should_ignore_device(0x1200, 0x3400));
	memdelete(input);
}

TEST(InputJoypadBuiltins, TheBuiltInTableLoadsQuietlyAndEndsWithTheXInputRow) {
	WithInputMap map;
	// Created before the Input, so that a report raised while the constructor parses the built-in
	// table is counted.
	ErrorCapture errors;
	Input *input = memnew(Input);
	EXPECT_EQ(errors.count(), 0u);
	const int32_t count = input->get_mapping_count();
	ASSERT_GT(count, 1);
	// This holds while SDL_GAMECONTROLLERCONFIG is not set, since rows from there would come after
	// this one.
	EXPECT_EQ(text(input->get_mapping(count - 1).guid), "__XINPUT_DEVICE__");
	for (int32_t i = 0; i < count; i++) {
		EXPECT_TRUE(text(input->get_mapping(i).name).size() > 0) << i;
	}
	// XInput devices keep the name their driver gives them.
	input->joy_connection_changed(0, true, "Pad 1", "__XINPUT_DEVICE__");
	EXPECT_TRUE(input->is_joy_known(0));
	EXPECT_EQ(text(input->get_joy_name(0)), "Pad 1");
	// Accumulation is turned off before the press, so its effect can be read at once without a
	// flush.
	input->set_use_accumulated_input(false);
	input->joy_button(0, JoyButton(12), true); // Raw 12 is A on XInput devices.
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::A));
	memdelete(input);
	// Connecting the joypad queued a signal, so the queue is emptied here and nothing is carried
	// into the next test.
	MessageQueue::get_singleton()->flush();
}
