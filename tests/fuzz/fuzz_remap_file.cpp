// Fuzz target for the reader of ".remap" files, the sidecars of a data pack that name the file
// really holding a resource's data. The input is the file's text, decoded as UTF-8. Beyond
// never crashing, the reader keeps the given path unless the text assigns something, and
// reading the same text twice gives the same answer. (The key reader is lenient: it drops
// characters such as line breaks inside a key, so "pa\nth=" assigns "path" too.)

#include "tests/fuzz/fuzz_support.h"

#include "core/io/resource_loader.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	const String path = "res://fuzzed.res";
	const String remapped = ResourceLoader::_remap_from_text(path, text);
	FUZZ_CHECK(remapped == path || text.contains("="));
	FUZZ_CHECK(ResourceLoader::_remap_from_text(path, text) == remapped);
	return 0;
}
