#pragma once
// Shared by the tests of expression, call and statement analysis: analysing a snippet,
// its errors as "line: message" texts, and finding the nodes whose types and folded values
// a test checks.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_utility_functions.h"
#include "tests/modules/vxscript/vxscript_analyzer_test_helpers.h"

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "tests/test_host/text_helpers.h"

#include <memory>
#include <string>
#include <vector>

// One analysed script; the parser owns the tree the analyzer wrote into.
struct AnalyzedScript {
	std::unique_ptr<VXScriptParser> parser = std::make_unique<VXScriptParser>();
	std::unique_ptr<VXScriptAnalyzer> analyzer;
	Error parse_error = OK;
	Error analyze_error = OK;

	std::vector<std::string> errors() const {
		std::vector<std::string> out;
		for (const List<VXScriptParser::ParserError>::Element *E = parser->errors.front(); E; E = E->next()) {
			out.push_back(std::to_string(E->get().line) + ": " + text(E->get().message));
		}
		return out;
	}

	const VXScriptParser::ClassNode::Member *member(const char *p_name) const {
		const StringName name(p_name);
		for (int i = 0; i < parser->head->members.size(); i++) {
			const VXScriptParser::ClassNode::Member &m = parser->head->members[i];
			if (m.type != VXScriptParser::ClassNode::Member::GROUP && m.type != VXScriptParser::ClassNode::Member::UNDEFINED && m.get_name() == String(name)) {
				return &m;
			}
		}
		return nullptr;
	}

	// The initializer of a member constant or variable.
	const VXScriptParser::ExpressionNode *initializer(const char *p_name) const {
		const VXScriptParser::ClassNode::Member *m = member(p_name);
		if (m == nullptr) {
			return nullptr;
		}
		if (m->type == VXScriptParser::ClassNode::Member::CONSTANT) {
			return m->constant->initializer;
		}
		if (m->type == VXScriptParser::ClassNode::Member::VARIABLE) {
			return m->variable->initializer;
		}
		return nullptr;
	}

	// A statement of a member function's body.
	VXScriptParser::Node *statement(const char *p_function, int p_index) const {
		const VXScriptParser::ClassNode::Member *m = member(p_function);
		if (m == nullptr || m->type != VXScriptParser::ClassNode::Member::FUNCTION || m->function->body == nullptr || p_index >= m->function->body->statements.size()) {
			return nullptr;
		}
		return m->function->body->statements[p_index];
	}
};

inline std::unique_ptr<AnalyzedScript> analyze_source(const char *p_source) {
	std::unique_ptr<AnalyzedScript> script = std::make_unique<AnalyzedScript>();
	script->parse_error = script->parser->parse(String::utf8(p_source), "res://analyzed.vx", false);
	script->analyzer = std::make_unique<VXScriptAnalyzer>(script->parser.get());
	if (script->parse_error == OK) {
		script->analyze_error = script->analyzer->analyze();
	}
	return script;
}

// The engine classes the snippets name, and the language's utility functions.
class AnalyzerReduceTest : public vxscript_analyzer_test::AnalyzerTest {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		AnalyzerTest::SetUp();
		VXScriptUtilityFunctions::register_functions();
	}
	void TearDown() override { VXScriptUtilityFunctions::unregister_functions(); }
};

// A table row: a script and every message its analysis must give, in order.
struct ReduceErrorCase {
	const char *source;
	std::vector<std::string> errors;
};

inline std::string type_text(const VXScriptParser::Node *p_node) {
	return p_node == nullptr ? std::string("<null>") : text(p_node->get_datatype().to_string());
}
