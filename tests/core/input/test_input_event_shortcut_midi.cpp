// Shortcut events, which always read as a press, and MIDI events' texts.

#include "core/input/input_event.h"

#include "core/input/shortcut.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

TEST(InputEventShortcut, ReadsAsAPressAndShowsItsShortcut) {
	Ref<InputEventShortcut> event = input_make<InputEventShortcut>();
	// No setter was called and no shortcut is set yet; the event reads as pressed from the start.
	EXPECT_TRUE(event->is_pressed());

	Ref<Shortcut> shortcut = input_make<Shortcut>();
	Array events;
	// The temporary Ref ends with this statement, so the array's Variant must hold the event from
	// then on.
	events.push_back(Variant(input_key(Key::S, false, KeyModifierMask::CTRL).ptr()));
	shortcut->set_events(events);
	event->set_shortcut(shortcut);
	EXPECT_EQ(text(event->as_text()), "Input Event with Shortcut=Ctrl+S");
	EXPECT_EQ(text(event->to_string()), "InputEventShortcut: shortcut=Ctrl+S");

	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(event.ptr());
	// Clearing the shortcut notifies just as setting one does.
	event->set_shortcut(Ref<Shortcut>());
	EXPECT_EQ(counter->calls, 1);
	memdelete(counter);

	ErrorCapture capture;
	EXPECT_EQ(text(event->as_text()), "None");
	EXPECT_EQ(capture.last().error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
	// Without a shortcut both texts return "None" and each reports an error, which makes the count
	// 2.
	EXPECT_EQ(text(event->to_string()), "None");
	EXPECT_EQ(capture.count(), 2u);
}

TEST(InputEventMIDI, TextsFollowTheMessageKind) {
	Ref<InputEventMIDI> midi = input_make<InputEventMIDI>();
	EXPECT_EQ(text(midi->to_string()),
			"InputEventMIDI: channel=0, message=0, pitch=0, velocity=0, pressure=0, controller_number=0, controller_value=0, instrument=0");
	// The message kind selects the fields shown. Note On lists channel, pitch and velocity, while
	// as_text gives only the channel and the kind's number, 9.
	midi->set_message(MIDIMessage::NOTE_ON);
	midi->set_pitch(60);
	midi->set_velocity(100);
	EXPECT_EQ(text(midi->to_string()), "InputEventMIDI: Note On: channel=0, pitch=60, velocity=100");
	EXPECT_EQ(text(midi->as_text()), "MIDI Input on Channel=0 Message=9");

	// This kind has no short form, so all fields are printed. Pitch and velocity still hold the
	// values of the earlier note, as changing the kind does not reset them.
	midi->set_message(MIDIMessage::PROGRAM_CHANGE);
	midi->set_instrument(5);
	EXPECT_EQ(text(midi->to_string()),
			"InputEventMIDI: channel=0, message=12, pitch=60, velocity=100, pressure=0, controller_number=0, controller_value=0, instrument=5");
	midi->set_message(MIDIMessage::PITCH_BEND);
	midi->set_channel(15);
	EXPECT_EQ(text(midi->to_string()), "InputEventMIDI: Pitch Bend: channel=15, pitch=60");
}
