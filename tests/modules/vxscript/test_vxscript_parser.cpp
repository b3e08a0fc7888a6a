// Tests of the parser object: its entry points for source text and compiled scripts,
// reuse across parses, the token cursor's handling of tokenizer errors, the nesting limit
// that keeps hostile input from exhausting the stack, and ownership of the node arena.

#include "modules/vxscript/vxscript_parser.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <type_traits>

// Copying would give two owners of one node arena.
static_assert(!std::is_copy_constructible<VXScriptParser>::value && !std::is_copy_assignable<VXScriptParser>::value, "The parser owns its nodes alone.");

TEST(VXScriptParser, ParsingAgainStartsFromAFreshState) {
	VXScriptParser parser;
	EXPECT_EQ(parser.parse("@tool\nvar x = (\n", "res://a.vx", false), ERR_PARSE_ERROR);
	EXPECT_TRUE(parser.is_tool);
	EXPECT_FALSE(parser.errors.is_empty());
	EXPECT_EQ(parser.parse("var y\n", "res://b/../c.vx", false), OK);
	EXPECT_FALSE(parser.is_tool);
	EXPECT_TRUE(parser.errors.is_empty());
	EXPECT_EQ(parser.script_path, "res://c.vx");
	EXPECT_EQ(print_tree(parser), "class -: var y");

	// Only the head is read when the body is not asked for.
	EXPECT_EQ(parser.parse("class_name P extends Node\nvar y\n", "res://p.vx", false, false), OK);
	EXPECT_EQ(print_tree(parser), "class P < Node:");
}

TEST(VXScriptParser, CompiledScriptsGiveTheSameTree) {
	const char *source = "class_name P\nextends Node\n@export var speed: float = 1.5\nfunc f(a):\n\tfor i in a:\n\t\tif i > 2: return {\"k\": [i, $Path/To]}\n\tmatch a:\n\t\tvar b when b: pass\n";
	VXScriptParser from_text;
	ASSERT_EQ(from_text.parse(source, "res://p.vx", false), OK);
	VXScriptParser from_buffer;
	ASSERT_EQ(from_buffer.parse_binary(VXScriptTokenizerBuffer::parse_code_string(source, VXScriptTokenizerBuffer::COMPRESS_ZSTD), "res://p.vxc"), OK);
	EXPECT_EQ(print_tree(from_buffer), print_tree(from_text));
	EXPECT_EQ(from_buffer.head->qualified_name, "P");
}

TEST(VXScriptParser, ARejectedBufferLeavesTheParserUntouched) {
	Vector<uint8_t> buffer;
	for (char c : std::string("NOPE0000")) {
		buffer.push_back(uint8_t(c));
	}
	ErrorCapture capture;
	VXScriptParser parser;
	EXPECT_EQ(parser.parse_binary(buffer, "res://x.vxc"), ERR_INVALID_DATA);
	EXPECT_TRUE(parser.errors.is_empty());
	EXPECT_EQ(parser.head, nullptr);
	EXPECT_TRUE(parser.script_path.is_empty());
}

TEST(VXScriptParser, TokenizerErrorsBecomeParseErrors) {
	// Placed at the token consumed before the bad character; parsing goes on after it.
	VXScriptParser parser;
	EXPECT_EQ(parser.parse(String::utf8("var a = 1 + \xC2\xA4 2\nvar b\n"), "res://t.vx", false), ERR_PARSE_ERROR);
	EXPECT_EQ(parser_errors(parser), std::vector<std::string>{ "1:11 Invalid character \"\xC2\xA4\" (U+00A4)." });
	EXPECT_EQ(print_tree(parser), "class -: var a = (1 + 2); var b");

	// Errors before the first real token have no token to stand at yet.
	VXScriptParser leading;
	leading.parse(String::utf8("\xC2\xA4\nvar b\n"), "res://t.vx", false);
	EXPECT_EQ(parser_errors(leading), std::vector<std::string>{ "0:0 Invalid character \"\xC2\xA4\" (U+00A4)." });
}

TEST(VXScriptParser, DeepNestingIsRefusedWithoutExhaustingTheStack) {
	struct DeepCase {
		const char *open;
		const char *close;
	};
	const DeepCase cases[] = {
		{ "(", ")" },
		{ "[", "]" },
		{ "{1: ", "}" },
		{ "-", "" },
		{ "not ", "" },
		{ "f(", ")" },
		{ "func(): return ", "" },
	};
	for (const DeepCase &deep : cases) {
		String source = "var x = ";
		for (int i = 0; i < 3000; i++) {
			source += deep.open;
		}
		source += "1";
		for (int i = 0; i < 3000; i++) {
			source += deep.close;
		}
		source += "\nvar y\n";
		VXScriptParser parser;
		EXPECT_EQ(parser.parse(source, "res://t.vx", false), ERR_PARSE_ERROR) << deep.open;
		const std::vector<std::string> errors = parser_errors(parser);
		ASSERT_FALSE(errors.empty()) << deep.open;
		EXPECT_NE(errors.back().find("Code is nested too deeply (more than 128 levels); the rest of the script is skipped."), std::string::npos) << deep.open << ": " << errors.back();
	}

	// Deep blocks and classes meet the same limit.
	String blocks = "func f():\n";
	String classes;
	for (int i = 0; i < 300; i++) {
		blocks += String("\t").repeat(i + 1) + "if a:\n";
		classes += String("\t").repeat(i) + "class C:\n";
	}
	blocks += String("\t").repeat(301) + "pass\n";
	classes += String("\t").repeat(300) + "pass\n";
	for (const String &source : { blocks, classes }) {
		VXScriptParser parser;
		EXPECT_EQ(parser.parse(source, "res://t.vx", false), ERR_PARSE_ERROR);
		ASSERT_FALSE(parser.errors.is_empty());
		EXPECT_TRUE(parser.errors.back()->get().message.begins_with("Code is nested too deeply"));
	}

	// Errors reported after the parse (by the analyzer) are recorded again.
	VXScriptParser refused;
	refused.parse(blocks, "res://t.vx", false);
	const int refused_errors = refused.errors.size();
	refused.push_error("Later error.");
	EXPECT_EQ(refused.errors.size(), refused_errors + 1);

	// Nesting up to the limit is fine.
	String within = "var x = ";
	for (int i = 0; i < 100; i++) {
		within += "(";
	}
	within += "1";
	for (int i = 0; i < 100; i++) {
		within += ")";
	}
	VXScriptParser parser;
	EXPECT_EQ(parser.parse(within + "\n", "res://t.vx", false), OK);
}

TEST(VXScriptParser, FailedParsesFreeEveryNodeTheyMade) {
	// Nodes left out of the tree (a rejected cast, a dropped member, a failed super call)
	// stay in the arena; the sanitizer's leak check sees that they are freed with it.
	VXScriptParser parser;
	parser.parse("var x\nfunc x(): pass\nfunc f():\n\tvar c = a as\n\tvar d = super + 1\n\tvar e = b not c\n", "res://t.vx", false);
	EXPECT_FALSE(parser.errors.is_empty());
	parser.clear();
	EXPECT_EQ(parser.head, nullptr);
	EXPECT_TRUE(parser.errors.is_empty());
}

TEST(VXScriptParser, MembersAndLocalsLookUpTheirNames) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("func f(p):\n\tvar outer\n\tif p:\n\t\tvar inner\n", "res://t.vx", false), OK);
	const VXScriptParser::SuiteNode *body = first_function_body(parser);
	auto n_if = static_cast<const VXScriptParser::IfNode *>(body->statements[1]);
	EXPECT_TRUE(n_if->true_block->has_local("outer"));
	EXPECT_TRUE(n_if->true_block->has_local("p"));
	EXPECT_FALSE(body->has_local("inner"));
	const VXScriptParser::SuiteNode::Local &missing = body->get_local("nothing");
	EXPECT_EQ(missing.type, VXScriptParser::SuiteNode::Local::UNDEFINED);
	EXPECT_EQ(missing.get_name(), "<undefined>");
	EXPECT_EQ(missing.get_datatype().kind, VXScriptParser::DataType::UNRESOLVED);

	const VXScriptParser::ClassNode::Member member = parser.head->get_member("f");
	EXPECT_EQ(member.get_type_name(), "function");
	EXPECT_EQ(member.get_name(), "f");
	EXPECT_EQ(member.get_source_node(), member.function);
}
