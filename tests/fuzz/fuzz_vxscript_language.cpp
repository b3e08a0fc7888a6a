// Fuzz target for the language's queries on script text the user is still editing: finding
// a function, re-indenting, validating, and reading the class name and base a file declares
// (which follows bases given as paths into other files).
//
// The first byte chooses the first and last line to re-indent (low and high nibble); the
// second splits the rest in two files, "res://fuzz.vx" and "res://other.vx", both served
// from memory, so that a script may extend the other, itself, or an inner class of either.
// Beyond never crashing, leaking or recursing without end, the queries are held to:
// - re-indenting keeps the number of lines and every line outside the range, and
//   re-indenting all lines twice changes nothing the second time;
// - a function found lies on a line of the text;
// - validation answers false exactly when it reports errors, every one with the path, and
//   lists functions only when it answers true.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_language.h"

#include "core/io/file_access_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

Vector<uint8_t> bytes_of(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_size));
	for (size_t i = 0; i < p_size; i++) {
		out.write[int64_t(i)] = p_data[i];
	}
	return out;
}

void check_reindent(const VXScriptLanguage &p_language, const String &p_source, int32_t p_from, int32_t p_to) {
	const Vector<String> before = p_source.split("\n");
	String code = p_source;
	p_language.auto_indent_code(code, p_from, p_to);
	const Vector<String> after = code.split("\n");
	FUZZ_CHECK(after.size() == before.size());
	for (int32_t i = 0; i < before.size(); i++) {
		if (i < p_from || i > p_to) {
			FUZZ_CHECK(after[i] == before[i]);
		}
	}

	String once = p_source;
	p_language.auto_indent_code(once, 0, before.size());
	String twice = once;
	p_language.auto_indent_code(twice, 0, before.size());
	FUZZ_CHECK(twice == once);
}

void check_validate(const VXScriptLanguage &p_language, const String &p_source) {
	List<String> functions;
	List<ScriptLanguage::ValidationError> errors;
	const bool valid = p_language.validate(p_source, "res://fuzz.vx", &functions, &errors);
	FUZZ_CHECK(valid == errors.is_empty());
	FUZZ_CHECK(valid || functions.is_empty());
	for (const ScriptLanguage::ValidationError &error : errors) {
		FUZZ_CHECK(error.path == "res://fuzz.vx");
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool files_from_memory = false;
	if (!files_from_memory) {
		files_from_memory = true;
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_RESOURCES);
	}
	FuzzInput input(p_data, p_size);
	const uint8_t lines = input.take_byte();
	const size_t split = input.take_byte() * input.rest_size() / 256;
	const uint8_t *rest = input.rest();
	FileAccessMemory::register_file("res://fuzz.vx", bytes_of(rest, split));
	FileAccessMemory::register_file("res://other.vx", bytes_of(rest + split, input.rest_size() - split));
	const String source = String::utf8(reinterpret_cast<const char *>(rest), int64_t(split));
	const int32_t line_count = int32_t(source.split("\n").size());

	VXScriptLanguage *language = memnew(VXScriptLanguage);
	check_reindent(*language, source, lines & 15, lines >> 4);
	const int32_t found = language->find_function("f", source);
	FUZZ_CHECK(found == -1 || (found >= 1 && found <= line_count));
	check_validate(*language, source);

	String base;
	String icon;
	bool is_abstract = true;
	bool is_tool = false;
	language->get_global_class_name("res://fuzz.vx", &base, &icon, &is_abstract, &is_tool);
	FUZZ_CHECK(!is_abstract);
	memdelete(language);
	FileAccessMemory::cleanup();
	return 0;
}
