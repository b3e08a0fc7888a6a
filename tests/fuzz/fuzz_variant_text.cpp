// Fuzz target for the text value reader, which reads scenes, resources, configuration files
// and the text scripts hand to str_to_var, and for the writer behind it.
//
// The first byte chooses: bit 0 reads one value the way scripts do (objects refused), else a
// whole sectioned file item by item; bit 1 picks simple tags for the file reader. The rest is
// the text, decoded as UTF-8. Beyond never crashing, a value that reads is held to the round
// trip the savers rely on: its written text reads back as a value that writes the same text
// again, so no double drifts to a neighbour through its own shortest digits.

#include "tests/fuzz/fuzz_support.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_text_check_round_trip(const Variant &p_value) {
	String first;
	FUZZ_CHECK(VariantWriter::write_to_text(p_value, first) == OK);
	Variant back;
	String error;
	int32_t line = 0;
	FUZZ_CHECK(VariantParser::parse_script_text(first, back, error, line) == OK);
	String second;
	FUZZ_CHECK(VariantWriter::write_to_text(back, second) == OK);
	FUZZ_CHECK(first == second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(input.rest()), int64_t(input.rest_size()));

	if (options & 1) {
		Variant value;
		String error;
		int32_t line = 0;
		if (VariantParser::parse_script_text(text, value, error, line) == OK) {
			fuzz_text_check_round_trip(value);
		}
		return 0;
	}

	VariantParser::StreamString stream;
	stream.source = text;
	VariantParser::ResourceParser refuse_objects;
	refuse_objects.allow_objects = false;
	VariantParser::Tag tag;
	int32_t line = 0;
	// Every item consumes at least one character, so the loop ends with the text.
	for (int32_t items = 0; items <= text.length(); items++) {
		String error;
		String key;
		Variant value;
		const Error err = VariantParser::parse_tag_assign_eof(&stream, line, error, tag, key, value, &refuse_objects, (options & 2) != 0);
		if (err != OK) {
			break;
		}
		if (!key.is_empty()) {
			fuzz_text_check_round_trip(value);
		}
	}
	return 0;
}
