// Fuzz target for the input layer's readers of outside data: key texts as shortcut texts and
// stored data carry them, and MIDI messages as a device sends them. The first byte chooses:
// even, the rest is a key text (UTF-8); odd, the next byte is a status byte and the rest its
// data bytes. Beyond never crashing: a key value read from text prints as a text that reads
// back as the same value, and every MIDI event has a channel of 0 to 15.

#include "tests/fuzz/fuzz_support.h"

#include "core/input/input_event.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_receive_midi(const Ref<InputEvent> &p_event) {
	const InputEventMIDI *midi = Object::cast_to<InputEventMIDI>(p_event.ptr());
	FUZZ_CHECK(midi != nullptr);
	FUZZ_CHECK(midi->get_channel() >= 0 && midi->get_channel() <= 15);
	FUZZ_CHECK(midi->get_pitch() >= 0 && midi->get_pitch() <= ((0xFF << 7) | 0xFF)); // Bytes are not masked.
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		MIDIDriver::set_event_receiver(&fuzz_receive_midi);
		types_ready = true;
	}
	FuzzInput input(p_data, p_size);
	if ((input.take_byte() & 1) == 0) {
		String text;
		text.parse_utf8(reinterpret_cast<const char *>(input.rest()), int64_t(input.rest_size()));
		const Key key = find_keycode_from_string(text);
		FUZZ_CHECK(find_keycode_from_string(get_keycode_string(key)) == key);
		return 0;
	}
	const uint8_t status = input.take_byte();
	MIDIDriver::send_event(0, status, input.rest(), input.rest_size());
	return 0;
}
