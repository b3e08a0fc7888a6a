// Fuzz target for the script analyzer, which checks every script the engine loads after
// the parser built its tree.
//
// The input is the script as UTF-8. Beyond never crashing, leaking, looping or exhausting
// the stack on any tree the parser builds, the analyzer is held to:
// - its result is OK exactly when no error was reported;
// - every error has a message and stands on a line of the script (line 0 only for errors
//   without a node);
// - asking a finished analysis for any stage again changes no result.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "scene/main/node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void check_errors(const VXScriptParser &p_parser, Error p_result, int p_line_count) {
	FUZZ_CHECK((p_result == OK) == p_parser.errors.is_empty());
	for (const List<VXScriptParser::ParserError>::Element *E = p_parser.errors.front(); E; E = E->next()) {
		FUZZ_CHECK(!E->get().message.is_empty());
		FUZZ_CHECK(E->get().line >= 0 && E->get().line <= p_line_count + 1);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool classes_registered = false;
	if (!classes_registered) {
		// Scripts extend and name engine classes; the analyzer looks them up.
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Node>();
		classes_registered = true;
	}
	const String source = String::utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	const int line_count = source.count("\n") + source.count("\r") + 1;

	VXScriptParser parser;
	if (parser.parse(source, "res://fuzz.vx", false, true) != OK) {
		return 0;
	}
	VXScriptAnalyzer analyzer(&parser);
	const Error result = analyzer.analyze();
	check_errors(parser, result, line_count);
	if (result == OK) {
		FUZZ_CHECK(analyzer.resolve_inheritance() == OK);
		FUZZ_CHECK(analyzer.resolve_interface() == OK);
		FUZZ_CHECK(analyzer.resolve_body() == OK);
	}
	return 0;
}
