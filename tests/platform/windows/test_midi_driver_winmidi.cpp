// WinMM MIDI input with played devices: which open, which fail, what names they get and
// which device index their messages carry; and the system's own list, empty under Wine.

#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/input/input_event.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The played devices: each opens or fails, and has capabilities or not.
struct FakeMidiDevice {
	const char *name;
	bool opens;
	bool has_caps;
};

struct FakeWinMM {
	static FakeWinMM &get() {
		static FakeWinMM winmm;
		return winmm;
	}
	std::vector<FakeMidiDevice> devices;
	std::vector<DWORD_PTR> instances; // Instance data passed to each successful open.
	// One entry per start, stop or close, in call order, with the handle in decimal: device 1 has
	// handle 0x100 + 1, so starting it records "start 257".
	std::vector<std::string> calls;

	static UINT WINAPI get_num_devs() { return UINT(get().devices.size()); }
	// The id indexes the device list unchecked, so callers must stay below get_num_devs(). Adding
	// 0x100 keeps the handle of device 0 from being null and lets the call log tell devices apart.
	// A failed open writes no handle and records no instance.
	static MMRESULT WINAPI open(LPHMIDIIN r_handle, UINT p_id, DWORD_PTR, DWORD_PTR p_instance, DWORD p_flags) {
		EXPECT_EQ(p_flags, DWORD(CALLBACK_FUNCTION));
		if (!get().devices[p_id].opens) {
			return MMSYSERR_ALLOCATED;
		}
		*r_handle = reinterpret_cast<HMIDIIN>(uintptr_t(0x100 + p_id));
		get().instances.push_back(p_instance);
		return MMSYSERR_NOERROR;
	}
	static MMRESULT WINAPI get_dev_caps(UINT_PTR p_id, LPMIDIINCAPSA r_caps, UINT) {
		if (!get().devices[p_id].has_caps) {
			return MMSYSERR_BADDEVICEID;
		}
		// strncpy fills the rest of the field with zeros, so a test name stays terminated as long
		// as it is shorter than the copied length.
		strncpy(r_caps->szPname, get().devices[p_id].name, sizeof(r_caps->szPname) - 1);
		return MMSYSERR_NOERROR;
	}
	static MMRESULT WINAPI get_error_text(MMRESULT, LPSTR r_text, UINT p_size) {
		strncpy(r_text, "The device is already in use.", p_size);
		return MMSYSERR_NOERROR;
	}
	static void record(const char *p_what, HMIDIIN p_handle) {
		get().calls.push_back(std::string(p_what) + " " + std::to_string(uintptr_t(p_handle)));
	}
	static MMRESULT WINAPI start(HMIDIIN p_handle) {
		record("start", p_handle);
		return MMSYSERR_NOERROR;
	}
	static MMRESULT WINAPI stop(HMIDIIN p_handle) {
		record("stop", p_handle);
		return MMSYSERR_NOERROR;
	}
	static MMRESULT WINAPI close(HMIDIIN p_handle) {
		record("close", p_handle);
		return MMSYSERR_NOERROR;
	}

	static MIDIDriverWinMidi::WinMMFunctions functions() {
		// Filled by position: the order here has to match the order of the members in
		// WinMMFunctions.
		return { &get_num_devs, &open, &get_dev_caps, &get_error_text, &start, &stop, &close };
	}
};

std::vector<Ref<InputEventMIDI>> &midi_events() {
	static std::vector<Ref<InputEventMIDI>> events;
	return events;
}

// The receiver is a bare function pointer, so the events go to a function-level static list.
// Holding a Ref keeps each event alive after the callback returns.
void record_midi_event(const Ref<InputEvent> &p_event) {
	midi_events().push_back(p_event);
}

class MIDIDriverWinMidiTest : public testing::Test {
protected:
	void SetUp() override {
		FakeWinMM::get() = FakeWinMM();
		midi_events().clear();
		MIDIDriver::set_event_receiver(&record_midi_event);
	}
	void TearDown() override {
		// The receiver is set for the driver class as a whole, not for one driver, so it is taken
		// away before the next test can run.
		MIDIDriver::set_event_receiver(nullptr);
		midi_events().clear();
	}
};

} // namespace

TEST_F(MIDIDriverWinMidiTest, TheSystemListsNoDeviceUnderWine) {
	if (getenv("VEXON_TEST_UNDER_WINE") == nullptr) {
		GTEST_SKIP() << "the machine's MIDI devices are unknown";
	}
	MIDIDriverWinMidi driver;
	EXPECT_EQ(driver.open(), OK);
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
	driver.close();
}

TEST_F(MIDIDriverWinMidiTest, SkipsDevicesThatFailAndNumbersTheOpenedOnes) {
	// The four devices cover each combination of opening and having capabilities. Only WinMM ids 1
	// and 2 open, and id 2 has no name to give, so it is listed as "ERROR".
	FakeWinMM::get().devices = { { "Busy Keys", false, true }, { "Pads", true, true }, { "Nameless", true, false }, { "Gone", false, false } };
	MIDIDriverWinMidi driver(FakeWinMM::functions());
	EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
	ErrorCapture errors;
	EXPECT_EQ(driver.open(), OK);

	const PackedStringArray names = driver.list_connected_inputs();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(text(names[0]), "Pads");
	EXPECT_EQ(text(names[1]), "ERROR");
	// The opened devices carry indices 0 and 1, not their WinMM ids 1 and 2.
	EXPECT_EQ(FakeWinMM::get().instances, (std::vector<DWORD_PTR>{ 0, 1 }));

	const std::vector<CapturedReport> reports = errors.reports();
	// "Busy Keys" gives two reports, the system's text and the one that names the device. "Gone"
	// has no capabilities to take a name from, so it gives only the first kind: 2 + 1 = 3.
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].error, "midiInOpen error: The device is already in use.");
	EXPECT_EQ(reports[1].error, "Can't open MIDI device \"Busy Keys\", is it being used by another application?");
	EXPECT_EQ(reports[2].error, "midiInOpen error: The device is already in use.");

	driver.close();
	EXPECT_EQ(driver.list_connected_inputs().size(), 0);
	// Both devices were started during open(). Closing goes device by device, each stopped before
	// its handle is closed.
	EXPECT_EQ(FakeWinMM::get().calls, (std::vector<std::string>{ "start 257", "start 258", "stop 257", "close 257", "stop 258", "close 258" }));
	driver.close(); // Nothing open: nothing happens.
	EXPECT_EQ(FakeWinMM::get().calls.size(), 6u);
}

// The callback is static and learns the device from its instance argument, here 1, so no driver
// object is needed. The message is packed from the low byte up: 0x643C90 gives status 0x90, pitch
// 0x3C and velocity 0x64, and the low half of the status byte is channel 0.
TEST_F(MIDIDriverWinMidiTest, PassesShortMessagesOnWithTheDeviceIndex) {
	// Note On 0x90 0x3C 0x64 from the second opened device.
	MIDIDriverWinMidi::midi_in_callback(nullptr, MIM_DATA, 1, 0x643C90, 1234);
	ASSERT_EQ(midi_events().size(), 1u);
	const Ref<InputEventMIDI> &note = midi_events()[0];
	EXPECT_EQ(note->get_device(), 1);
	EXPECT_EQ(note->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(note->get_channel(), 0);
	EXPECT_EQ(note->get_pitch(), 0x3C);
	EXPECT_EQ(note->get_velocity(), 0x64);

	// Everything but short data is ignored.
	for (UINT message : { UINT(MIM_OPEN), UINT(MIM_CLOSE), UINT(MIM_LONGDATA), UINT(MIM_ERROR), UINT(MIM_LONGERROR) }) {
		// The data word is the same valid Note On as before, so only the message type can be the
		// reason that no event is added.
		MIDIDriverWinMidi::midi_in_callback(nullptr, message, 0, 0x643C90, 0);
	}
	EXPECT_EQ(midi_events().size(), 1u);
}
