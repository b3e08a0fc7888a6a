// Fuzz target for ConfigFile's reader, which reads settings files that users edit by hand and
// sidecars that tools write.
//
// The input is UTF-8 text (damaged bytes are repaired by the decoder, as for any file). Beyond
// never crashing or leaking, whatever was read must survive the save-and-load cycle: the text
// the document encodes to parses without error into the same sections and keys in the same
// order, with values of the same types, the same values where no float is involved, and the
// same text again when encoded once more (which pins every float to the bit: the writer gives
// the shortest digits that read back to the same double, and the reader rounds correctly).

#include "tests/fuzz/fuzz_support.h"

#include "core/io/config_file.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

// Exact values for the types whose text carries no float.
bool fuzz_config_same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	switch (p_a.get_type()) {
		case Variant::BOOL:
		case Variant::INT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
			return p_a == p_b;
		default:
			return true;
	}
}

void fuzz_config_check_same(const ConfigFile &p_a, const ConfigFile &p_b) {
	List<String> sections_a;
	List<String> sections_b;
	p_a.get_sections(&sections_a);
	p_b.get_sections(&sections_b);
	FUZZ_CHECK(sections_a.size() == sections_b.size());
	const List<String>::Element *section_b = sections_b.front();
	for (const String &section : sections_a) {
		FUZZ_CHECK(section == section_b->get());
		section_b = section_b->next();
		List<String> keys_a;
		List<String> keys_b;
		p_a.get_section_keys(section, &keys_a);
		p_b.get_section_keys(section, &keys_b);
		FUZZ_CHECK(!keys_a.is_empty() && keys_a.size() == keys_b.size());
		const List<String>::Element *key_b = keys_b.front();
		for (const String &key : keys_a) {
			FUZZ_CHECK(key == key_b->get());
			key_b = key_b->next();
			FUZZ_CHECK(fuzz_config_same_value(p_a.get_value(section, key), p_b.get_value(section, key)));
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));

	Ref<ConfigFile> config;
	config.instantiate();
	(void)config->parse(text);

	const String encoded = config->encode_to_text();
	Ref<ConfigFile> again;
	again.instantiate();
	FUZZ_CHECK(again->parse(encoded) == OK);
	fuzz_config_check_same(*config.ptr(), *again.ptr());
	FUZZ_CHECK(again->encode_to_text() == encoded);
	return 0;
}
