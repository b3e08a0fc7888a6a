// MIDI messages into input events, through a platform driver that opens nothing.

#include "core/os/midi_driver.h"

#include "core/input/input_event.h"
#include "core/os/os.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Touches no device: opening adds one invented input name and closing empties the list. Each
// further open without a close would add the name again.
class NullMIDIDriver : public MIDIDriver {
public:
	Error open() override {
		connected_inputs.push_back("Test Keyboard");
		return OK;
	}
	void close() override { connected_inputs.clear(); }
};

// Collects what the driver hands on, for the life of the fixture.
class MIDIDriverTest : public testing::Test {
protected:
	// Static because the receiver is a static function with no fixture to reach. The list
	// therefore outlives a single test and has to be cleared in TearDown.
	static std::vector<Ref<InputEventMIDI>> received;
	static void receive(const Ref<InputEvent> &p_event) { received.push_back(Ref<InputEventMIDI>(p_event)); }

	void SetUp() override { MIDIDriver::set_event_receiver(&receive); }
	void TearDown() override {
		MIDIDriver::set_event_receiver(nullptr);
		received.clear();
	}

	// Sends one raw message and returns the event it produced. The list is emptied first, so a
	// null result means that this message was dropped, whatever was sent before.
	Ref<InputEventMIDI> send(uint8_t p_status, std::vector<uint8_t> p_data, int32_t p_device = 0) {
		received.clear();
		MIDIDriver::send_event(p_device, p_status, p_data.data(), p_data.size());
		return received.empty() ? Ref<InputEventMIDI>() : received.back();
	}
};

std::vector<Ref<InputEventMIDI>> MIDIDriverTest::received;

} // namespace

TEST_F(MIDIDriverTest, ChannelMessagesFillTheirFields) {
	// The status byte holds two values: in 0x93 the upper half, 9, is note-on and the lower half,
	// 3, is the channel.
	Ref<InputEventMIDI> note = send(0x93, { 60, 100 }, 2);
	ASSERT_TRUE(note.is_valid());
	EXPECT_EQ(note->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(note->get_channel(), 3);
	EXPECT_EQ(note->get_pitch(), 60);
	EXPECT_EQ(note->get_velocity(), 100);
	EXPECT_EQ(note->get_device(), 2);

	// The bend is a 14-bit value with its low seven bits first: 0x00 + (0x40 << 7) = 8192, the
	// centre position.
	Ref<InputEventMIDI> bend = send(0xE0, { 0x00, 0x40 });
	EXPECT_EQ(bend->get_message(), MIDIMessage::PITCH_BEND);
	EXPECT_EQ(bend->get_pitch(), 8192);

	Ref<InputEventMIDI> control = send(0xB1, { 7, 127 });
	EXPECT_EQ(control->get_channel(), 1);
	EXPECT_EQ(control->get_controller_number(), 7);
	EXPECT_EQ(control->get_controller_value(), 127);

	Ref<InputEventMIDI> program = send(0xC5, { 12, 99 });
	EXPECT_EQ(program->get_instrument(), 12);
	EXPECT_EQ(program->get_pitch(), 0); // Only byte 0 is used.

	Ref<InputEventMIDI> touch = send(0xA2, { 64, 33 });
	EXPECT_EQ(touch->get_pitch(), 64);
	EXPECT_EQ(touch->get_pressure(), 33);
}

TEST_F(MIDIDriverTest, SystemAndDataBytesCarryNoChannel) {
	// From 0xF0 up the lower half of the status byte is part of the message kind, so the 8 in 0xF8
	// must not show up as a channel.
	Ref<InputEventMIDI> clock = send(0xF8, {});
	ASSERT_TRUE(clock.is_valid());
	EXPECT_EQ(clock->get_message(), MIDIMessage::TIMING_CLOCK);
	EXPECT_EQ(clock->get_channel(), 0);

	// A data byte where a status byte belongs still passes on, as no message.
	Ref<InputEventMIDI> stray = send(0x40, {});
	ASSERT_TRUE(stray.is_valid());
	EXPECT_EQ(stray->get_message(), MIDIMessage::NONE);
	EXPECT_EQ(stray->get_channel(), 0);
}

TEST_F(MIDIDriverTest, ShortMessagesAreReportedAndDropped) {
	ErrorCapture capture;
	EXPECT_TRUE(send(0xC5, {}).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
	// Song position needs two data bytes, so a single one is as short as none.
	EXPECT_TRUE(send(0xF2, { 1 }).is_null());
	// A count without the bytes behind it is refused, not read.
	MIDIDriver::send_event(0, 0x90, nullptr, 2);
	// This call bypasses send(), but the list is still empty from the clear in the send just
	// before it.
	EXPECT_TRUE(received.empty());
	EXPECT_EQ(capture.count(), 3u);
}

TEST(MIDIDriver, ExpectedDataFollowsTheMessageKind) {
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::NOTE_OFF), 2u);
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::SONG_POSITION_POINTER), 2u);
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::CHANNEL_PRESSURE), 1u);
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::QUARTER_FRAME), 1u);
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::SYSTEM_EXCLUSIVE), 0u);
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage(0xF4)), 0u);
}

TEST(MIDIDriver, ThePlatformDriverIsTheSingletonWhileItLives) {
	// Holds only if no other driver is alive at this point; the inner block ends this test's own
	// driver before the last check.
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		NullMIDIDriver driver;
		EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
		EXPECT_TRUE(driver.list_connected_inputs().is_empty());
		// The OS layer's MIDI operations reach the driver.
		ErrorCapture capture;
		OS::get_singleton()->open_midi_inputs();
		EXPECT_EQ(OS::get_singleton()->get_connected_midi_inputs().size(), 1);
		OS::get_singleton()->close_midi_inputs();
		EXPECT_TRUE(driver.list_connected_inputs().is_empty());
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}
