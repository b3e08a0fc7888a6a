// Key events: which key field identifies the key, modifier rules of presses and releases,
// the factory of the built-in bindings, and the texts.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

TEST(InputEventKey, PressesNeedTheBoundModifiersAndReleasesIgnoreThem) {
	// The binding is stored as released and still matches presses, so its own pressed state plays
	// no part.
	Ref<InputEventKey> stored = input_key(Key::A, false, KeyModifierMask::CTRL);

	// For a loose press the bound modifiers must be among those held: Ctrl is part of Ctrl+Shift,
	// so it matches. An exact match needs the same set and fails on the extra Shift, and a press
	// without Ctrl fails both ways.
	const InputMatch loose = input_match(stored, input_key(Key::A, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT));
	EXPECT_TRUE(loose.matched);
	EXPECT_EQ(loose.pressed, 1);
	EXPECT_EQ(loose.strength, 1.0f);
	EXPECT_EQ(loose.raw_strength, 1.0f);
	EXPECT_FALSE(input_match(stored, input_key(Key::A, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT), true).matched);
	EXPECT_FALSE(input_match(stored, input_key(Key::A, true)).matched);

	// A release matches although Ctrl is no longer held. Without this rule, letting go of Ctrl
	// before A would leave the action pressed. The exact form compares modifiers on releases too,
	// so there the same release is refused.
	const InputMatch release = input_match(stored, input_key(Key::A, false));
	EXPECT_TRUE(release.matched);
	EXPECT_EQ(release.pressed, 0);
	EXPECT_EQ(release.strength, 0.0f);
	EXPECT_EQ(release.raw_strength, 0.0f);
	EXPECT_FALSE(input_match(stored, input_key(Key::A, false), true).matched);

	const InputMatch other = input_match(stored, input_make<InputEventMouseButton>());
	EXPECT_FALSE(other.matched);
	EXPECT_EQ(other.strength, -2.0f); // Nothing written.
	// A null event gives false, and null is accepted for the three outputs.
	EXPECT_FALSE(stored->match_action_event(Ref<InputEvent>(), false, 0.5f, nullptr, nullptr, nullptr));
}

TEST(InputEventKey, TheFirstSetKeyFieldIdentifiesTheKey) {
	// This binding has only a physical key, so the match compares physical keys and then the
	// location. Left against right fails, while an unspecified location in the binding accepts
	// either side.
	Ref<InputEventKey> left_shift = input_make<InputEventKey>();
	left_shift->set_physical_keycode(Key::SHIFT);
	left_shift->set_location(KeyLocation::LEFT);
	Ref<InputEventKey> right = input_make<InputEventKey>();
	right->set_physical_keycode(Key::SHIFT);
	right->set_location(KeyLocation::RIGHT);
	right->set_keycode(Key::Q); // Ignored by a binding made by position.
	EXPECT_FALSE(left_shift->is_match(right));
	left_shift->set_location(KeyLocation::UNSPECIFIED);
	EXPECT_TRUE(left_shift->is_match(right));

	// A binding by key ignores the incoming position.
	Ref<InputEventKey> by_key = input_key(Key::Q, false);
	Ref<InputEventKey> elsewhere = input_key(Key::Q, true);
	// The event carries key Q at the position of A, as a French layout would send it. The binding
	// has a keycode, so only the keycodes are compared.
	elsewhere->set_physical_keycode(Key::A);
	EXPECT_TRUE(by_key->is_match(elsewhere));

	Ref<InputEventKey> by_label = input_make<InputEventKey>();
	// The label decides here because neither a keycode nor a physical key is set.
	by_label->set_key_label(Key::Z);
	Ref<InputEventKey> labelled = input_make<InputEventKey>();
	labelled->set_key_label(Key::Z);
	EXPECT_TRUE(by_label->is_match(labelled));

	// An event with no key field matches nothing, not even another empty one.
	EXPECT_FALSE(input_make<InputEventKey>()->is_match(input_make<InputEventKey>(), false));
}

// The pressed state is not compared: the stored event is released and the incoming one pressed.
// The extra Shift matters only in the exact form, where the modifier sets must be equal.
TEST(InputEventKey, IsMatchComparesModifiersOnlyWhenExact) {
	Ref<InputEventKey> stored = input_key(Key::S, false, KeyModifierMask::CTRL);
	Ref<InputEventKey> incoming = input_key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT);
	EXPECT_TRUE(stored->is_match(incoming, false));
	EXPECT_FALSE(stored->is_match(incoming, true));
	EXPECT_TRUE(stored->is_match(input_key(Key::S, false, KeyModifierMask::CTRL), true));
}

TEST(InputEventKey, CreateReferenceSplitsAKeyValue) {
	Ref<InputEventKey> save = InputEventKey::create_reference(Key::S | KeyModifierMask::CMD_OR_CTRL);
	EXPECT_TRUE(save->is_command_or_control_autoremap());
	// This expectation relies on a platform where the command bit stands for Ctrl.
	EXPECT_TRUE(save->is_ctrl_pressed());
	EXPECT_EQ(save->get_keycode(), Key::S);
	// The character is taken from the key value once the modifier bits are removed: S is 83.
	EXPECT_EQ(save->get_unicode(), char32_t(83));
	EXPECT_FALSE(save->is_pressed());
	// The command bit never shows in the mask: the key it stands for does.
	EXPECT_EQ(uint32_t(save->get_keycode_with_modifiers()), uint32_t(Key::S | KeyModifierMask::CTRL));

	// With the second argument true the key goes into the physical field only, so the keycode and
	// the character stay unset.
	Ref<InputEventKey> escape = InputEventKey::create_reference(Key::ESCAPE, true);
	EXPECT_EQ(escape->get_physical_keycode(), Key::ESCAPE);
	EXPECT_EQ(escape->get_keycode(), Key::NONE);
	EXPECT_EQ(escape->get_unicode(), char32_t(0));

	// Declared outside the block so that the event outlives the capture, which covers just the
	// call that warns.
	Ref<InputEventKey> mixed;
	{
		ErrorCapture capture;
		// The command bit already decides between Ctrl and Meta, so a separate Meta is dropped
		// with a warning. Alt does not conflict and is kept.
		mixed = InputEventKey::create_reference(Key::X | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::META | KeyModifierMask::ALT);
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
		EXPECT_EQ(capture.last().error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	}
	EXPECT_TRUE(mixed->is_alt_pressed());
	EXPECT_FALSE(mixed->is_meta_pressed());

	// Without the command bit, Ctrl and Meta can stand together and raise no conflict. The keypad
	// bit does not come back in the combined value.
	Ref<InputEventKey> plain = InputEventKey::create_reference(Key::G | KeyModifierMask::CTRL | KeyModifierMask::META | KeyModifierMask::KPAD);
	EXPECT_EQ(uint32_t(plain->get_keycode_with_modifiers()), uint32_t(Key::G | KeyModifierMask::CTRL | KeyModifierMask::META));
}

TEST(InputEventKey, TextsNameTheIdentifyingField) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	EXPECT_EQ(text(key->as_text()), "(Unset)");
	EXPECT_EQ(text(key->to_string()), "InputEventKey: keycode=(Unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false");

	// A character alone does not identify the key for as_text, but to_string falls back to it and
	// prints the code in hexadecimal.
	key->set_unicode(0x61);
	EXPECT_EQ(text(key->as_text()), "(Unset)");
	EXPECT_EQ(text(key->to_string()), "InputEventKey: keycode=U+61 (a), mods=none, physical=false, location=unspecified, pressed=false, echo=false");

	// From here each newly set field takes over the text from the one before: label, then physical
	// key, then keycode. The suffix tells which field was used, and a keycode has none.
	key->set_key_label(Key::A);
	EXPECT_EQ(text(key->as_text()), "A (Unicode)");
	key->set_physical_keycode(Key::SHIFT);
	key->set_location(KeyLocation::LEFT);
	EXPECT_EQ(text(key->as_text()), "Shift (Physical)");
	EXPECT_EQ(text(key->as_text_location()), "left");
	EXPECT_EQ(text(key->to_string()), "InputEventKey: keycode=4194325 (Shift), mods=none, physical=true, location=left, pressed=false, echo=false");

	key->set_keycode(Key::A);
	key->set_ctrl_pressed(true);
	key->set_shift_pressed(true);
	key->set_pressed(true);
	EXPECT_EQ(text(key->as_text()), "Ctrl+Shift+A");
	EXPECT_EQ(text(key->as_text_keycode()), "Ctrl+Shift+A");
	// The first Shift is the held modifier, the second is the physical key itself; the two are not
	// merged.
	EXPECT_EQ(text(key->as_text_physical_keycode()), "Ctrl+Shift+Shift");
	EXPECT_EQ(text(key->as_text_key_label()), "Ctrl+Shift+A");
	// Once a keycode is set, to_string reports physical=false although the physical key is still
	// stored. The location stays in the text.
	EXPECT_EQ(text(key->to_string()), "InputEventKey: keycode=65 (A), mods=Ctrl+Shift, physical=false, location=left, pressed=true, echo=false");

	Ref<InputEventKey> unset = input_make<InputEventKey>();
	unset->set_alt_pressed(true);
	EXPECT_EQ(text(unset->as_text_keycode()), "Alt+(Unset)");
}

// Each call passes the value a new event already holds, and still all seven notify. The setters do
// not compare old and new, so a listener must expect notifications without a change.
TEST(InputEventKey, SettersAnnounceEveryChange) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(key.ptr());
	key->set_pressed(false);
	key->set_keycode(Key::NONE);
	key->set_physical_keycode(Key::NONE);
	key->set_key_label(Key::NONE);
	key->set_unicode(0);
	key->set_location(KeyLocation::UNSPECIFIED);
	key->set_echo(false);
	EXPECT_EQ(counter->calls, 7);
	// The counter is a plain object without a Ref, so the test has to delete it itself.
	memdelete(counter);
}
