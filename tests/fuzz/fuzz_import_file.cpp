// Fuzz target for the reader of ".import" files, the sidecars of a data pack that send the
// load of a source asset to the resource made from it. The input is the file's text, decoded
// as UTF-8. Beyond never crashing or leaking, reading the same text twice gives the same
// answer: the reader keeps no state between files.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/resource_importer.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

Error fuzz_import_read(const ResourceFormatImporter &p_importer, const String &p_text, ResourceFormatImporter::PathAndType &r_pat, bool &r_valid) {
	VariantParser::StreamString stream;
	stream.source = p_text;
	return p_importer.parse_path_and_type(&stream, "res://fuzzed.png", r_pat, &r_valid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	Ref<ResourceFormatImporter> importer;
	importer.instantiate();
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));

	ResourceFormatImporter::PathAndType first;
	bool first_valid = false;
	const Error err = fuzz_import_read(*importer.ptr(), text, first, first_valid);
	ResourceFormatImporter::PathAndType second;
	bool second_valid = false;
	FUZZ_CHECK(fuzz_import_read(*importer.ptr(), text, second, second_valid) == err);
	FUZZ_CHECK(first.path == second.path && first.type == second.type && first.uid == second.uid);
	FUZZ_CHECK(first_valid == second_valid);
	return 0;
}
