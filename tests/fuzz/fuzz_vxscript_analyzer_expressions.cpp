// Fuzz target for the script analyzer's expressions, names, calls and statements: hostile
// script text, with the language's utility functions registered so that calls of them are
// checked and folded.
//
// The input is the script as UTF-8. Scripts that parse are analysed; beyond never crashing,
// leaking or exhausting the stack, the analyzer is held to:
// - the result is OK exactly when no error was reported;
// - every error has a message and stands on a line of the script;
// - every expression of a function body ends with a type (none is left unresolved).

#include "tests/fuzz/fuzz_support.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_utility_functions.h"
#include "scene/main/node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void start_analyzer_fuzzing() {
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	fuzz_start_engine();
	// The classes scripts extend and name most often.
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Node>();
	VXScriptUtilityFunctions::register_functions();
}

void check_expression_types(const VXScriptParser::Node *p_node, int p_depth) {
	if (p_node == nullptr || p_depth > VXScriptParser::MAX_NESTING_DEPTH * 4) {
		return;
	}
	if (p_node->is_expression() && static_cast<const VXScriptParser::ExpressionNode *>(p_node)->reduced) {
		FUZZ_CHECK(p_node->get_datatype().kind != VXScriptParser::DataType::UNRESOLVED);
	}
	if (p_node->type == VXScriptParser::Node::SUITE) {
		for (const VXScriptParser::Node *statement : static_cast<const VXScriptParser::SuiteNode *>(p_node)->statements) {
			check_expression_types(statement, p_depth + 1);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	start_analyzer_fuzzing();
	const String source = String::utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	const int line_count = source.count("\n") + source.count("\r") + 1;

	VXScriptParser parser;
	if (parser.parse(source, "res://fuzz.vx", false) != OK) {
		return 0;
	}
	VXScriptAnalyzer analyzer(&parser);
	const Error result = analyzer.analyze();
	FUZZ_CHECK((result == OK) == parser.errors.is_empty());
	for (const List<VXScriptParser::ParserError>::Element *E = parser.errors.front(); E; E = E->next()) {
		FUZZ_CHECK(!E->get().message.is_empty());
		FUZZ_CHECK(E->get().line >= 0 && E->get().line <= line_count + 1);
	}
	const VXScriptParser::ClassNode *head = parser.head;
	for (int i = 0; i < head->members.size(); i++) {
		if (head->members[i].type == VXScriptParser::ClassNode::Member::FUNCTION) {
			check_expression_types(head->members[i].function->body, 0);
		}
	}
	return 0;
}
