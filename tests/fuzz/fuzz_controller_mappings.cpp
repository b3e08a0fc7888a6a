// Fuzz target for controller mapping texts, which come from the environment and from
// scripts. The first byte drives the raw input that follows; the rest is one mapping text
// (UTF-8), registered with an empty GUID so that a joypad record with no GUID takes it.
// Beyond never crashing: the row is added exactly when the text has two fields, every
// binding it keeps names a real output, and raw input through it yields only standard
// buttons and axes.

#include "tests/fuzz/fuzz_support.h"

#include "core/input/input.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_check_mapped_event(const Ref<InputEvent> &p_event) {
	if (const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		FUZZ_CHECK(int32_t(button->get_button_index()) >= 0 && int32_t(button->get_button_index()) < int32_t(JoyButton::MAX));
	} else if (const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(p_event.ptr())) {
		FUZZ_CHECK(int32_t(motion->get_axis()) >= 0 && int32_t(motion->get_axis()) < int32_t(JoyAxis::MAX));
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static Input *input = nullptr;
	if (input == nullptr) {
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		input->set_event_dispatch_callback(&fuzz_check_mapped_event);
		input->get_joy_name(0); // A record with an empty GUID.
	}

	FuzzInput data(p_data, p_size);
	const uint8_t drive = data.take_byte();
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(data.rest()), int64_t(data.rest_size()));
	const String mapping = "," + text;

	const int32_t before = input->get_mapping_count();
	input->add_joy_mapping(mapping, true);
	FUZZ_CHECK(input->get_mapping_count() == before + 1);
	const Input::JoyDeviceMapping row = input->get_mapping(before);
	for (const Input::JoyBinding &binding : row.bindings) {
		FUZZ_CHECK(binding.output_kind == Input::KIND_BUTTON || binding.output_kind == Input::KIND_AXIS);
		FUZZ_CHECK(binding.input_kind == Input::KIND_BUTTON || binding.input_kind == Input::KIND_AXIS || binding.input_kind == Input::KIND_HAT);
	}

	// Raw input through the new row: a button, an axis swept across its range, the hat.
	input->joy_button(0, JoyButton(drive % 16), true);
	input->joy_button(0, JoyButton(drive % 16), false);
	for (const float value : { -1.0f, -0.3f, 0.0f, 0.6f, 1.0f }) {
		input->joy_axis(0, JoyAxis(drive % 10), value);
	}
	input->joy_hat(0, drive & 0x0F);
	input->joy_hat(0, 0);

	input->remove_joy_mapping("");
	FUZZ_CHECK(input->get_mapping_count() == before);
	FUZZ_CHECK(!input->is_joy_known(0));
	return 0;
}
