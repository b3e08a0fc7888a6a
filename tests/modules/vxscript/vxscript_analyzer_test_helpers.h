#pragma once
// Shared by the analyzer tests: parsing and analysing a snippet, its errors as
// "line:column message" texts, finding members and written types in the tree, and a fixture
// with the engine classes that scripts extend registered.

#include "modules/vxscript/vxscript_analyzer.h"

#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "scene/2d/node_2d.h"
#include "scene/main/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vxscript_analyzer_test {

using DataType = VXScriptParser::DataType;

// One snippet parsed and analysed; owns both.
struct Analyzed {
	VXScriptParser parser;
	VXScriptAnalyzer *analyzer = nullptr;
	Error parsed = OK;
	Error result = OK;

	explicit Analyzed(const char *p_source, const char *p_path = "res://test.vx") {
		parsed = parser.parse(String::utf8(p_source), p_path, false, true);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		if (parsed == OK) {
			result = analyzer->analyze();
		}
	}
	~Analyzed() { memdelete(analyzer); }
	Analyzed(const Analyzed &) = delete;
	Analyzed &operator=(const Analyzed &) = delete;

	std::vector<std::string> errors() const { return parser_errors(parser); }

	// The head class, or the inner class of that name.
	VXScriptParser::ClassNode *class_named(const char *p_name = nullptr) const {
		if (p_name == nullptr) {
			return parser.head;
		}
		return parser.head->get_member(StringName(p_name)).m_class;
	}
	VXScriptParser::ClassNode::Member member(const char *p_name, const char *p_class = nullptr) const {
		return class_named(p_class)->get_member(StringName(p_name));
	}
	DataType type_of(const char *p_name, const char *p_class = nullptr) const {
		return member(p_name, p_class).get_datatype();
	}
};

// Error cases: a source and the errors it must report, all of them, in order.
struct AnalyzerErrorCase {
	const char *source;
	std::vector<std::string> errors;
};

inline std::string case_label(const char *p_source) {
	return std::string("source:\n") + p_source;
}

// The engine classes scripts of these tests extend or name.
class AnalyzerTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Node>();
		ClassDB::register_class<CanvasItem>();
		ClassDB::register_class<Node2D>();
	}
};

} // namespace vxscript_analyzer_test
