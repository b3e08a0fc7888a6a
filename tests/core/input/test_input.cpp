// The event path of Input: the three event modes, the held sets, the action states with
// their frame bookkeeping, and the refusals.

#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/midi_driver.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/input/input_singleton_helpers.h"

namespace {

// Sets only the relative movement, which is the value the merging test adds up; the other fields
// keep their defaults.
Ref<InputEventMouseMotion> input_motion(const Vector2 &p_relative) {
	Ref<InputEventMouseMotion> motion = input_make<InputEventMouseMotion>();
	motion->set_relative(p_relative);
	return motion;
}

} // namespace

TEST_F(InputTest, EventModesQueueMergeOrApply) {
	// Accumulated (the default): consecutive motions merge, a key keeps its neighbours apart.
	input->parse_input_event(input_motion(Vector2(1, 0)));
	// Merges with the motion before it: (1, 0) and (2, 0) become (3, 0). The key then separates
	// them from (4, 0), so three events come out of four.
	input->parse_input_event(input_motion(Vector2(2, 0)));
	input->parse_input_event(input_key(Key::A, true));
	input->parse_input_event(input_motion(Vector2(4, 0)));
	// Parsing only queues in this mode: neither the dispatch callback nor the held keys change
	// before the flush.
	EXPECT_TRUE(dispatched().empty());
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	input->flush_buffered_events();
	// An assertion rather than an expectation, because the next line indexes the list and must not
	// run on an empty one.
	ASSERT_EQ(dispatched().size(), 3u);
	EXPECT_EQ(Object::cast_to<InputEventMouseMotion>(dispatched()[0].ptr())->get_relative(), Vector2(3, 0));
	EXPECT_TRUE(input->is_key_pressed(Key::A));

	// Agile: queued unmerged.
	dispatched().clear();
	input->set_use_accumulated_input(false);
	input->set_agile_event_flushing(true);
	input->parse_input_event(input_motion(Vector2(1, 0)));
	input->parse_input_event(input_motion(Vector2(2, 0)));
	EXPECT_TRUE(dispatched().empty());
	input->flush_buffered_events();
	EXPECT_EQ(dispatched().size(), 2u);

	// Immediate: applied inside the call.
	dispatched().clear();
	make_immediate();
	// A is still held from the first part, so this release has a visible effect without any flush.
	input->parse_input_event(input_key(Key::A, false));
	EXPECT_EQ(dispatched().size(), 1u);
	EXPECT_FALSE(input->is_key_pressed(Key::A));
}

TEST_F(InputTest, NullEventIsRefused) {
	ErrorCapture errors;
	input->parse_input_event(Ref<InputEvent>());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"p_event.is_null()\" is true.");
	// The flush shows that the null event was refused at the door and not left waiting in the
	// queue.
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched().empty());
}

TEST_F(InputTest, KeySetsFollowCodeLabelAndPhysicalKeySeparately) {
	make_immediate();
	// The bound event is stored as not pressed, yet a pressed one matches it: the binding says
	// which key, and the incoming event says whether it is down.
	bind("jump", input_key(Key::SPACE, false));

	// Only the physical key is filled in, so the sets for key code and label must stay without Q.
	Ref<InputEventKey> physical_only = input_make<InputEventKey>();
	physical_only->set_physical_keycode(Key::Q);
	physical_only->set_pressed(true);
	input->parse_input_event(physical_only);
	EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
	EXPECT_FALSE(input->is_key_pressed(Key::Q));
	EXPECT_FALSE(input->is_key_label_pressed(Key::Q));
	// Physical keys and labels do not count as "anything pressed".
	EXPECT_FALSE(input->is_anything_pressed());

	// An echo changes no held set but still drives actions and is dispatched.
	Ref<InputEventKey> echo = input_key(Key::SPACE, true);
	echo->set_echo(true);
	input->parse_input_event(echo);
	EXPECT_FALSE(input->is_key_pressed(Key::SPACE));
	EXPECT_TRUE(input->is_action_pressed("jump"));
	// The physical key and the echo make two: an event is dispatched even when it changes no held
	// key.
	EXPECT_EQ(dispatched().size(), 2u);
}

TEST_F(InputTest, MouseButtonsSetTheMaskAndThePosition) {
	make_immediate();
	Ref<InputEventMouseButton> button = input_make<InputEventMouseButton>();
	button->set_button_index(MouseButton::RIGHT);
	button->set_pressed(true);
	button->set_global_position(Vector2(5, 6));
	input->parse_input_event(button);
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(5, 6));
	EXPECT_TRUE(input->is_anything_pressed());

	button->set_canceled(true); // Pressed but canceled counts as a release.
	// The same object is sent again and still says pressed; only the canceled flag differs, and
	// that alone must clear the button from the mask.
	input->parse_input_event(button);
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::RIGHT));
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, ActionsHoldPerDeviceAndTakeTheStrongestSlot) {
	make_immediate();
	// Bound for all devices, so that devices 0 and 1 below both feed this one action.
	bind("accelerate", input_joy_motion(JoyAxis::TRIGGER_RIGHT, 1.0f, InputMap::ALL_DEVICES));
	map->action_set_deadzone("accelerate", 0.1f);

	input->parse_input_event(input_joy_motion(JoyAxis::TRIGGER_RIGHT, 0.4f, 0));
	input->parse_input_event(input_joy_motion(JoyAxis::TRIGGER_RIGHT, 0.9f, 1));
	// Device 0 gives 0.4 and device 1 gives 0.9; the action reports the larger, not the sum or the
	// latest.
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("accelerate"), 0.9f);
	// A value of 0.0 lies below the dead zone of 0.1 and so counts as a release, but for device 1
	// only.
	input->parse_input_event(input_joy_motion(JoyAxis::TRIGGER_RIGHT, 0.0f, 1));
	EXPECT_TRUE(input->is_action_pressed("accelerate")); // Device 0 still holds it.
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("accelerate"), 0.4f);

	// A release from any device cancels a press made by code.
	input->action_press("accelerate", 0.7f);
	// The strength given by code shows here even though device 0 still holds the trigger at 0.4.
	EXPECT_FLOAT_EQ(input->get_action_strength("accelerate"), 0.7f);
	// Device 0 was the last one holding the action, and its release also ends the press made by
	// code, so nothing keeps the action down.
	input->parse_input_event(input_joy_motion(JoyAxis::TRIGGER_RIGHT, 0.0f, 0));
	EXPECT_FALSE(input->is_action_pressed("accelerate"));
}

TEST_F(InputTest, JustPressedAndReleasedFollowTheFrameCounters) {
	make_immediate();
	bind("fire", input_key(Key::F, false));
	Engine *engine = Engine::get_singleton();

	input->parse_input_event(input_key(Key::F, true));
	input->parse_input_event(input_key(Key::F, false));
	// Pressed and released in one frame: both hold (without the legacy behaviour).
	EXPECT_TRUE(input->is_action_just_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));
	// From here the queries compare against the physics frame counter instead of the process one.
	engine->set_in_physics_frame(true);
	EXPECT_FALSE(input->is_action_just_pressed("fire")); // Not until the next physics step.
	// A press made outside a physics frame counts as just pressed in the physics step that
	// follows, so code running there does not miss it.
	engine->increment_physics_frames();
	EXPECT_TRUE(input->is_action_just_pressed("fire"));
	engine->set_in_physics_frame(false);
	// Back on the process counter, one frame further on, the press is no longer new.
	engine->increment_process_frames();
	EXPECT_FALSE(input->is_action_just_pressed("fire"));

	// Pressing a held action again does not restart "just pressed"; releasing an action that
	// was not pressed still makes it "just released".
	input->parse_input_event(input_key(Key::F, true));
	// Moves past the frame of the press, so a true answer below could only come from action_press
	// restarting it.
	engine->increment_process_frames();
	input->action_press("fire");
	EXPECT_FALSE(input->is_action_just_pressed("fire"));
	input->action_release("fire");
	input->action_release("fire");
	EXPECT_TRUE(input->is_action_just_released("fire"));
	EXPECT_FALSE(input->is_action_pressed("fire"));
}

TEST_F(InputTest, ExactMatchQueriesNeedAnExactEvent) {
	make_immediate();
	bind("save", input_key(Key::S, false, KeyModifierMask::CTRL));
	// The binding asks for Ctrl+S and the event carries Shift as well. The extra modifier is
	// accepted by the ordinary query but not by the exact one.
	input->parse_input_event(input_key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT));
	EXPECT_TRUE(input->is_action_pressed("save"));
	EXPECT_FALSE(input->is_action_pressed("save", true));
	// A press by code has no event to compare, and it satisfies the exact query too.
	input->action_press("save");
	EXPECT_TRUE(input->is_action_pressed("save", true));
}

TEST_F(InputTest, GetVectorRescalesOutsideTheDeadZone) {
	for (const char *action : { "left", "right", "up", "down" }) {
		// Each action gets a dead zone of 0.2, so the average used when get_vector is given none
		// is also 0.2. The actions need no bound events, since action_press drives them directly.
		map->add_action(action, 0.2f);
	}
	input->action_press("right", 0.5f);
	input->action_press("down", 0.5f);
	const Vector2 result = input->get_vector("left", "right", "up", "down", 0.2f);
	// The input (0.5, 0.5) has length 0.7071. Rescaled, that is (0.7071 - 0.2) / (1 - 0.2) =
	// 0.6339, and each component is 0.6339 * 0.7071 = 0.4482.
	EXPECT_NEAR(result.x, 0.44822f, 1e-4f);
	EXPECT_NEAR(result.y, 0.44822f, 1e-4f);
	// Without a dead zone the actions' own average applies (0.2 here, so the same result).
	EXPECT_EQ(input->get_vector("left", "right", "up", "down"), result);
	// The length 0.7071 is below a dead zone of 0.8, so the result is exactly zero.
	EXPECT_EQ(input->get_vector("left", "right", "up", "down", 0.8f), Vector2());
	input->action_press("right", 1.0f);
	input->action_press("down", 1.0f);
	// The raw vector (1, 1) has length 1.414 and must be cut back to 1, so diagonals are no
	// stronger than straight input.
	EXPECT_NEAR(input->get_vector("left", "right", "up", "down").length(), 1.0f, 1e-5f);
	EXPECT_FLOAT_EQ(input->get_axis("left", "right"), 1.0f);
}

TEST_F(InputTest, MissingActionsAreReportedWithASuggestion) {
	map->add_action("jump");
	ErrorCapture errors;
	EXPECT_FALSE(input->is_action_pressed("jupm"));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: false");
	// The message must equal the text the map itself suggests for the misspelled name, so the test
	// does not fix its wording.
	EXPECT_EQ(errors.last().message, text(map->suggest_actions("jupm")));
	EXPECT_EQ(input->get_action_strength("jupm"), 0.0f);
	EXPECT_EQ(errors.last().error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: 0.0");
	input->action_press("jupm");
	// There is no "Returning" part here because action_press has no result to give back.
	EXPECT_EQ(errors.last().error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true.");
	EXPECT_EQ(errors.count(), 3u);
}

TEST_F(InputTest, AnEventBeyondTheSlotLimitIsRefusedAndNotDispatched) {
	make_immediate();
	map->add_action("many");
	// Binds one event more than the limit. Button i sits at index i, so button 31 takes the last
	// usable slot and button 32 falls just outside.
	for (int32_t i = 0; i < Input::MAX_EVENT + 1; i++) {
		map->action_add_event("many", input_joy_button(JoyButton(i), false));
	}
	input->parse_input_event(input_joy_button(JoyButton(31), true));
	EXPECT_TRUE(input->is_action_pressed("many"));
	EXPECT_EQ(dispatched().size(), 1u);

	ErrorCapture errors;
	input->parse_input_event(input_joy_button(JoyButton(32), true));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"event_index >= (int)MAX_EVENT\" is true. Returning: false");
	EXPECT_EQ(errors.last().message, "Input singleton does not support more than 32 events assigned to an action.");
	// The count stays at 1 from the accepted press: refusal stops the event before the dispatch
	// callback.
	EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(InputTest, ErasingABoundEventOfAPressedActionReleasesIt) {
	make_immediate();
	bind("fire", input_key(Key::F, false));
	input->parse_input_event(input_key(Key::F, true));
	ASSERT_TRUE(input->is_action_pressed("fire"));
	// Passes a newly built, equal event, so the binding is found by matching and not by identity.
	// No key release is ever sent; the erase alone must end the press.
	map->action_erase_event("fire", input_key(Key::F, false));
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));
}

TEST_F(InputTest, RecomputingAnErasedActionToleratesItsMissingList) {
	make_immediate();
	bind("steer", input_joy_motion(JoyAxis::LEFT_X, 1.0f, InputMap::ALL_DEVICES));
	bind("brake", input_joy_button(JoyButton::B, false, InputMap::ALL_DEVICES));
	// Device 3 holds both actions before one of them is erased, so the disconnection finds a held
	// action whose event list no longer exists.
	input->parse_input_event(input_joy_motion(JoyAxis::LEFT_X, 0.8f, 3));
	input->parse_input_event(input_joy_button(JoyButton::B, true, 3));
	map->erase_action("steer");
	// The disconnection recomputes every action the device held, the erased one included.
	input->joy_connection_changed(3, false, "");
	EXPECT_FALSE(input->is_action_pressed("brake"));
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, ClearPressedStateFlushesThenReleasesEverything) {
	bind("fire", input_key(Key::F, false));
	input->parse_input_event(input_key(Key::F, true)); // Still queued.
	input->parse_input_event(input_joy_button(JoyButton::A, true));
	// Set directly and not through an event, so it adds nothing to the two dispatches counted
	// below.
	input->set_joy_axis(0, JoyAxis::LEFT_X, 0.5f);
	input->clear_pressed_state();
	// The queued key and button are applied and dispatched before the state is cleared; dropped
	// from the queue, they would never reach the callback.
	EXPECT_EQ(dispatched().size(), 2u);
	EXPECT_FALSE(input->is_key_pressed(Key::F));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::A));
	EXPECT_EQ(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.0f);
	EXPECT_FALSE(input->is_action_pressed("fire"));
	// The flush pressed the action and the clearing released it within one call, which still
	// registers as a release in this frame.
	EXPECT_TRUE(input->is_action_just_released("fire"));
}

TEST_F(InputTest, TheSingletonLivesWithTheObject) {
	// The fixture only constructs the object, so construction alone must register it as the
	// singleton.
	EXPECT_EQ(Input::get_singleton(), input);
}

TEST_F(InputTest, MidiMessagesArriveThroughTheQueue) {
	const uint8_t note[2] = { 60, 100 };
	// A static call with no driver object created by the test; the message still finds its way to
	// the current Input.
	MIDIDriver::send_event(0, 0x90, note, 2);
	EXPECT_TRUE(dispatched().empty()); // Queued: the driver's thread never applies events.
	input->flush_buffered_events();
	ASSERT_EQ(dispatched().size(), 1u);
	EXPECT_NE(Object::cast_to<InputEventMIDI>(dispatched()[0].ptr()), nullptr);
}

TEST_F(InputTest, LegacyJustPressedNeedsTheActionStillHeld) {
	WithProjectSettings settings;
	const char *setting = "input_devices/compatibility/legacy_just_pressed_behavior";
	settings->set(setting, true);
	// The fixture's object was built before the setting was on, so it must be replaced. TearDown
	// later deletes the new one through the same pointer.
	memdelete(input);
	input = memnew(Input);
	settings->set(setting, false); // Read once, at construction.
	// The new object starts in accumulated mode again, so the immediate mode has to be chosen
	// after the replacement.
	make_immediate();
	bind("fire", input_key(Key::F, false));
	input->parse_input_event(input_key(Key::F, true));
	input->parse_input_event(input_key(Key::F, false));
	// The same press and release within one frame gives true without the legacy setting; here the
	// action is no longer held, so the answer is false.
	EXPECT_FALSE(input->is_action_just_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));
}
