// Fuzz target for ConfigFile's reader, which reads settings files that users edit by hand and
// sidecars that tools write.
//
// The input is UTF-8 text (damaged bytes are repaired by the decoder, as for any file). Beyond
// never crashing or leaking, whatever was read must survive the save-and-load cycle: the text
// the document encodes to parses without error into the same sections, and from then on
// encoding and parsing keep the text unchanged. (The first encoding may differ: the float
// reader is not correctly rounded for every text, so a double can come back as a neighbour.)

#include "tests/fuzz/fuzz_support.h"

#include "core/io/config_file.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		StringName::setup();
		Variant::register_types();
		types_ready = true;
	}
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));

	Ref<ConfigFile> config;
	config.instantiate();
	(void)config->parse(text);

	List<String> sections;
	config->get_sections(&sections);
	for (const String &section : sections) {
		List<String> keys;
		config->get_section_keys(section, &keys);
		FUZZ_CHECK(!keys.is_empty());
		for (const String &key : keys) {
			FUZZ_CHECK(config->has_section_key(section, key));
			FUZZ_CHECK(config->get_value(section, key, true).get_type() != Variant::NIL);
		}
	}

	const String encoded = config->encode_to_text();
	Ref<ConfigFile> again;
	again.instantiate();
	FUZZ_CHECK(again->parse(encoded) == OK);
	List<String> sections_again;
	again->get_sections(&sections_again);
	FUZZ_CHECK(sections_again.size() == sections.size());
	const String second = again->encode_to_text();
	Ref<ConfigFile> third;
	third.instantiate();
	FUZZ_CHECK(third->parse(second) == OK);
	FUZZ_CHECK(third->encode_to_text() == second);
	return 0;
}
