// Tests of the parser's annotations: the registry, reading and placing annotations in the
// script head, class bodies, statements and match branches, argument validation, and the
// handlers, the export family included (run here on data types set by hand, as the
// analyzer will set them).

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Parses short annotated scripts and checks which node each annotation lands on, which errors come
// out, and what applying the annotation changes. Parsing attaches most annotations without running
// them, so the tests then set the data type and the resolved arguments by hand and call apply(),
// in that order. The export tests share a fixture that performs these steps, and the table-driven
// tests build a new parser for each case so that errors cannot carry over. The annotation
// registry, by contrast, is static and shared by all parsers, so a test that empties it must see
// it filled again.
typedef VXScriptParser::DataType ParserDataType;

// The parse result is ignored on purpose, because callers compare the full error list. The parser
// dies on return, so the errors leave as plain strings of the form "line:column message".
std::vector<std::string> annotation_errors(const char *p_source) {
	VXScriptParser parser;
	parser.parse(p_source, "res://t.vx", false);
	return parser_errors(parser);
}

// The names keep their leading "@" and the order in which the node stores them, so comparing the
// result also checks the order of several annotations on one target.
std::vector<std::string> annotation_names(const VXScriptParser::Node *p_node) {
	std::vector<std::string> names;
	for (const List<VXScriptParser::AnnotationNode *>::Element *E = p_node->annotations.front(); E; E = E->next()) {
		names.push_back(text(String(E->get()->name)));
	}
	return names;
}

// The source matters as much as the type: an EXPLICIT int is published as an int, while an
// INFERRED_WEAK one is published as NIL, as the last test shows.
ParserDataType explicit_builtin(Variant::Type p_type, ParserDataType::TypeSource p_source = ParserDataType::EXPLICIT) {
	ParserDataType type;
	type.kind = ParserDataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

// A parsed variable whose single annotation is applied with the given type and arguments,
// standing in for the analyzer.
struct ExportFixture {
	// The parser owns the nodes that the two pointers below refer to, so they stay valid only
	// while the fixture lives and the parser is neither cleared nor reused. The parser cannot be
	// copied, and so neither can the fixture.
	VXScriptParser parser;
	VXScriptParser::VariableNode *variable = nullptr;
	VXScriptParser::AnnotationNode *annotation = nullptr;
	bool applied = false;

	ExportFixture(const char *p_source, const ParserDataType &p_type, const std::vector<Variant> &p_arguments) {
		parser.parse(p_source, "res://t.vx", false);
		// Members can also be functions or groups, so the type is checked before the variable
		// pointer is read. If a source declared several variables, the last one would be used.
		for (int i = 0; i < parser.head->members.size(); i++) {
			if (parser.head->members[i].type == VXScriptParser::ClassNode::Member::VARIABLE) {
				variable = parser.head->members[i].variable;
			}
		}
		// Without a target or an annotation there is nothing to apply. The annotation pointer
		// stays null, which the table tests check before they go on, and applied stays false.
		if (variable == nullptr || variable->annotations.is_empty()) {
			return;
		}
		// The type has to be in place before apply(), because the export handlers choose their
		// result from it: "@export_enum" gives an INT property for an int variable but a STRING
		// property for a String one.
		variable->set_datatype(p_type);
		// Only the first annotation is applied. A test that puts two on one variable applies the
		// second itself.
		annotation = variable->annotations.front()->get();
		// Handlers work on the resolved arguments, not on the source text. The arguments written
		// in the source therefore only have to satisfy the parser, and a test may pass a different
		// list here.
		for (const Variant &argument : p_arguments) {
			annotation->resolved_arguments.push_back(argument);
		}
		applied = annotation->apply(&parser, variable, parser.head);
	}
};

} // namespace

TEST(VXScriptParserAnnotations, RegistryHoldsEveryAnnotationOnce) {
	// This is a reference into the shared table, not a copy, so it must not be used for lookups
	// once the table has been emptied further down; the later size check asks for the table anew.
	const HashMap<StringName, VXScriptParser::AnnotationInfo> &registry = VXScriptParser::get_valid_annotations();
	EXPECT_EQ(registry.size(), 34u);
	const VXScriptParser::AnnotationInfo &range = registry.get("@export_range");
	EXPECT_EQ(range.target_kind, uint32_t(VXScriptParser::TARGET_VARIABLE));
	// Four declared arguments with two defaults leave two required ones, which is why
	// "@export_range(0)" is rejected in the error table below for having fewer than 2. The vararg
	// flag lets calls go past the four.
	EXPECT_EQ(range.info.arguments.size(), 4);
	EXPECT_EQ(range.info.default_arguments.size(), 2);
	EXPECT_TRUE(range.info.flags & METHOD_FLAG_VARARG);
	EXPECT_EQ(registry.get("@warning_ignore").target_kind, 126u);

	ErrorCapture capture;
	// The second registration deliberately names a different target. The refusal must leave the
	// first entry as it was, so the target is read back afterwards.
	EXPECT_FALSE(VXScriptParser::register_annotation(MethodInfo("@tool"), VXScriptParser::TARGET_CLASS, nullptr));
	EXPECT_EQ(capture.last().message, "Annotation \"@tool\" already registered.");
	EXPECT_EQ(registry.get("@tool").target_kind, uint32_t(VXScriptParser::TARGET_SCRIPT));

	// Emptied at the module's shutdown, it is filled again by the next parser.
	VXScriptParser::clear_annotation_registry();
	// The getter is called before any new parser exists, so it must refill the empty table itself.
	EXPECT_EQ(VXScriptParser::get_valid_annotations().size(), 34u);
	VXScriptParser parser;
	EXPECT_EQ(parser.parse("@tool\n", "res://t.vx", false), OK);
	EXPECT_TRUE(parser.is_tool);
}

TEST(VXScriptParserAnnotations, AnnotationsReachTheirTargets) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("@tool\n@icon(\"icons/x.svg\")\n@static_unload\nextends Node\n@onready @export var x\n@rpc(\"any_peer\")\nfunc f():\n\t@warning_ignore(\"unused\")\n\tvar y\n\tmatch y:\n\t\t@warning_ignore(\"a\")\n\t\t1: pass\nclass Inner:\n\t@export\nvar z\n",
					  "res://a/b.vx", false),
			OK);
	EXPECT_TRUE(parser.is_tool);
	// "@tool" and "@icon" take effect during the parse, with no apply() call here. That is why the
	// head's annotation list below holds only "@static_unload".
	EXPECT_EQ(parser.head->icon_path, "icons/x.svg");
	EXPECT_EQ(parser.head->simplified_icon_path, "res://a/icons/x.svg");
	EXPECT_EQ(annotation_names(parser.head), std::vector<std::string>{ "@static_unload" });
	EXPECT_EQ(annotation_names(parser.head->get_member("x").variable), (std::vector<std::string>{ "@onready", "@export" }));
	EXPECT_EQ(annotation_names(parser.head->get_member("f").function), std::vector<std::string>{ "@rpc" });
	const VXScriptParser::SuiteNode *body = parser.head->get_member("f").function->body;
	// An annotation inside a function is attached to the statement after it and takes no slot of
	// its own, so statement 0 is "var y" and statement 1 is the match.
	EXPECT_EQ(annotation_names(body->statements[0]), std::vector<std::string>{ "@warning_ignore" });
	auto n_match = static_cast<const VXScriptParser::MatchNode *>(body->statements[1]);
	EXPECT_EQ(annotation_names(n_match->branches[0]), std::vector<std::string>{ "@warning_ignore" });
	// An annotation left at the end of an inner class goes to the next member outside it.
	EXPECT_EQ(annotation_names(parser.head->get_member("z").variable), std::vector<std::string>{ "@export" });
}

TEST(VXScriptParserAnnotations, GroupsBecomeMembersKeyedByPosition) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("var a\n@export_group(\"Stats\", \"stat_\")\nvar b\n@export_category(\"Main\")\n", "res://t.vx", false), OK);
	ASSERT_EQ(parser.head->members.size(), 4);
	// The number in the key is the member's index. The members are a (0), the group (1), b (2) and
	// the category (3), which gives "@group_1_" and "@group_3_". Keys built this way stay distinct
	// even when two groups share a title.
	EXPECT_TRUE(parser.head->has_member("@group_1_"));
	EXPECT_TRUE(parser.head->has_member("@group_3_"));
	VXScriptParser::AnnotationNode *group = parser.head->members[1].annotation;
	group->resolved_arguments.push_back("Stats");
	group->resolved_arguments.push_back("stat_");
	// A group has no variable to act on, so the target is null. The handler stores its result in
	// the annotation's own export_info, with the prefix "stat_" as the hint string.
	EXPECT_TRUE(group->apply(&parser, nullptr, parser.head));
	EXPECT_EQ(group->export_info.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(group->export_info.hint_string, "stat_");
	// The displayed name is the group's title, while lookups in the class still go by the
	// positional key.
	EXPECT_EQ(parser.head->members[1].get_name(), "Stats");
	// A group as the first line ends the head: a later "extends" belongs to the body.
	EXPECT_EQ(annotation_errors("@export_group(\"G\")\nextends Node\n"), std::vector<std::string>{ "2:1 Unexpected \"extends\" in class body." });
}

TEST(VXScriptParserAnnotations, AnnotationErrors) {
	// Positions are "line:column", both counted from 1, and a tab advances four columns, so "@rpc"
	// after one tab stands at 2:5 and "@export" after two at 3:9. Argument count errors stand at
	// the closing parenthesis: in "@export_range(0)" the name fills columns 1 to 13, the "(" is
	// 14, the "0" is 15 and the ")" is 16. A misplaced annotation can give two errors, one at the
	// wrong target and one at the annotation itself, in that order.
	const ParserErrorCase cases[] = {
		{ "@nope(1, 2)\nvar x\n", { "1:1 Unrecognized annotation: \"@nope\"." } },
		{ "@deprecated\nvar x\n", { "1:1 \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead." } },
		{ "var a\n@icon(\"x\")\nvar x\n", { "2:1 Annotation \"@icon\" must be at the top of the script, before \"extends\" and \"class_name\"." } },
		{ "func f():\n\t@rpc\n\tpass\n", { "2:5 Annotation \"@rpc\" is not allowed in this level." } },
		{ "@export_range(0)\nvar x\n", { "1:16 Annotation \"@export_range\" requires at least 2 arguments, but 1 were given." } },
		{ "@rpc(1, 2, 3, 4, 5)\nfunc f(): pass\n", { "1:19 Annotation \"@rpc\" requires at most 4 arguments, but 5 were given." } },
		{ "@export_enum(,)\nvar x\n", { "1:13 Expected expression as the annotation argument." } },
		{ "@icon(some_constant)\n", { "1:7 Argument 1 of annotation \"@icon\" must be a string literal." } },
		{ "@export\nfunc f(): pass\n", { "2:1 Annotation \"@export\" cannot be applied to a function.", "1:1 Annotation \"@export\" does not precede a valid target, so it will have no effect." } },
		{ "@export\nenum E {A}\n", { "2:1 Annotation \"@export\" cannot be applied to a enum.", "1:1 Annotation \"@export\" does not precede a valid target, so it will have no effect." } },
		{ "func f():\n\t@export\n\tpass\n", { "2:5 Annotation \"@export\" is not allowed in this level." } },
		{ "func f():\n\t@export_group(\"g\")\n\tpass\n", { "2:23 Unexpected standalone annotation." } },
		{ "@export_group(\"g\") var x\n", { "1:18 Expected newline after a standalone annotation." } },
		{ "var x\n@export\n", { "2:1 Annotation \"@export\" does not precede a valid target, so it will have no effect." } },
		{ "func f():\n\tmatch x:\n\t\t@export\n\t\t1: pass\n", { "3:9 Annotation \"@export\" is not allowed in this level." } },
		// Cut off before its ")", the annotation is still kept and waits for a target.
		{ "@export_range(0, 10\n", { "1:18 Expected \")\" after annotation arguments.", "1:1 Annotation \"@export_range\" does not precede a valid target, so it will have no effect." } },
	};
	for (const ParserErrorCase &test_case : cases) {
		// The whole list is compared, so an extra follow-up error fails the case just as a missing
		// one does.
		EXPECT_EQ(annotation_errors(test_case.source), test_case.errors) << test_case.source;
	}
}

TEST(VXScriptParserAnnotations, ApplyRunsTheHandlerOnce) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("@static_unload\n", "res://t.vx", false), OK);
	VXScriptParser::AnnotationNode *annotation = parser.head->annotations.front()->get();
	EXPECT_TRUE(annotation->apply(&parser, parser.head, nullptr));
	EXPECT_TRUE(parser.head->annotated_static_unload);
	// The flag is already set by now, and a handler run would report a second use, as the parser
	// below shows. Success without an error therefore means that the annotation remembers it was
	// applied and skips its handler.
	EXPECT_TRUE(annotation->apply(&parser, parser.head, nullptr));
	EXPECT_TRUE(parser.errors.is_empty());

	VXScriptParser twice;
	twice.parse("@static_unload\n@static_unload\n", "res://t.vx", false);
	// These are two separate annotation nodes, so each runs its handler. The second finds the flag
	// set by the first and reports the error at its own position, 2:1.
	for (List<VXScriptParser::AnnotationNode *>::Element *E = twice.head->annotations.front(); E; E = E->next()) {
		E->get()->apply(&twice, twice.head, nullptr);
	}
	EXPECT_EQ(parser_errors(twice), std::vector<std::string>{ "2:1 \"@static_unload\" annotation can only be used once per script." });
}

TEST(VXScriptParserAnnotations, RpcBuildsTheRemoteCallConfiguration) {
	struct RpcCase {
		std::vector<Variant> arguments;
		const char *config;
		std::vector<std::string> errors;
	};
	// The configuration always holds "rpc_mode", which is 2 unless "any_peer" turns it into 1; the
	// other keys appear only when an argument sets them. An unknown word such as "fast" is
	// reported and leaves the default in place. When "call_local" and "call_remote" are both
	// given, the later one decides the value, so "call_local" ends up false.
	const RpcCase cases[] = {
		{ { "any_peer", "call_local", "reliable", 2 }, "{ \"rpc_mode\": 1, \"call_local\": true, \"transfer_mode\": 2, \"channel\": 2 }", {} },
		{ {}, "{ \"rpc_mode\": 2 }", {} },
		{ { "fast" }, "{ \"rpc_mode\": 2 }", { "1:1 Invalid RPC argument. Must be one of: \"call_local\"/\"call_remote\" (local calls), \"any_peer\"/\"authority\" (permission), \"reliable\"/\"unreliable\"/\"unreliable_ordered\" (transfer mode)." } },
		{ { "call_local", "call_remote" }, "{ \"rpc_mode\": 2, \"call_local\": false }", { "1:1 Invalid RPC config. The locality (\"call_local\"/\"call_remote\") must be specified no more than once." } },
	};
	for (const RpcCase &test_case : cases) {
		VXScriptParser parser;
		// The bare "@rpc" is enough for every case, because the arguments are put into the
		// resolved list below.
		ASSERT_EQ(parser.parse("@rpc\nfunc f(): pass\n", "res://t.vx", false), OK);
		VXScriptParser::FunctionNode *function = parser.head->members[0].function;
		VXScriptParser::AnnotationNode *annotation = function->annotations.front()->get();
		for (const Variant &argument : test_case.arguments) {
			annotation->resolved_arguments.push_back(argument);
		}
		// apply() returns true even in the cases that report an error, so a caller has to look at
		// the parser's error list to notice a bad argument.
		EXPECT_TRUE(annotation->apply(&parser, function, parser.head));
		// Comparing the printed dictionary also checks the order of its keys and that no
		// unexpected key was added.
		EXPECT_EQ(text(function->rpc_config), test_case.config);
		EXPECT_EQ(parser_errors(parser), test_case.errors);
	}
}

TEST(VXScriptParserAnnotations, ExportsDescribeTheVariable) {
	struct ExportCase {
		const char *source;
		ParserDataType type;
		std::vector<Variant> arguments;
		Variant::Type exported_type;
		PropertyHint hint;
		const char *hint_string;
	};
	ParserDataType string_array = explicit_builtin(Variant::ARRAY);
	string_array.container_element_types.push_back(explicit_builtin(Variant::STRING));
	ParserDataType int_array = explicit_builtin(Variant::ARRAY);
	int_array.container_element_types.push_back(explicit_builtin(Variant::INT));
	// A dictionary lists its key type first and its value type second, and the hint string follows
	// the same order.
	ParserDataType string_to_int = explicit_builtin(Variant::DICTIONARY);
	string_to_int.container_element_types.push_back(explicit_builtin(Variant::STRING));
	string_to_int.container_element_types.push_back(explicit_builtin(Variant::INT));
	// This stands for a variable with no declared type. "@export_enum" then falls back to INT.
	ParserDataType weak = ParserDataType::make_variant();
	// An enum type is built by hand, with INT as the type its values are stored in. Its value
	// names are made readable for the hint, so "run_fast" with value 5 becomes "Run Fast:5".
	ParserDataType states;
	states.kind = ParserDataType::ENUM;
	states.type_source = ParserDataType::EXPLICIT;
	states.builtin_type = Variant::INT;
	states.native_type = "Player::State";
	states.enum_values["idle"] = 0;
	states.enum_values["run_fast"] = 5;
	// For containers the hint string describes the elements as type, "/", hint, ":" and the
	// element's own hint string. "4/13:F1,F2" is thus a String element with the file hint and the
	// filters F1,F2, and "2/1:0,10" an int element with a range. Without an element hint the
	// middle part is dropped, as in "2:", and a dictionary joins key and value with ";", as in
	// "4:;2:". "@export_multiline" on a plain Dictionary keeps its own hint and an empty string.
	const ExportCase cases[] = {
		{ "@export_file(\"F1\", \"F2\") var x: String", explicit_builtin(Variant::STRING), { "F1", "F2" }, Variant::STRING, PROPERTY_HINT_FILE, "F1,F2" },
		{ "@export_file(\"F1\", \"F2\") var x: Array[String]", string_array, { "F1", "F2" }, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "4/13:F1,F2" },
		{ "@export_file(\"F\") var x: PackedStringArray", explicit_builtin(Variant::PACKED_STRING_ARRAY), { "F" }, Variant::PACKED_STRING_ARRAY, PROPERTY_HINT_TYPE_STRING, "4/13:F" },
		{ "@export_placeholder(\"a, b\") var x: String", explicit_builtin(Variant::STRING), { "a, b" }, Variant::STRING, PROPERTY_HINT_PLACEHOLDER_TEXT, "a, b" },
		{ "@export_flags(\"Fire\", \"Water:4\") var x: int", explicit_builtin(Variant::INT), { "Fire", "Water:4" }, Variant::INT, PROPERTY_HINT_FLAGS, "Fire,Water:4" },
		{ "@export_flags(\"Fire\") var x: float", explicit_builtin(Variant::FLOAT), { "Fire" }, Variant::INT, PROPERTY_HINT_FLAGS, "Fire" },
		{ "@export_enum(\"Walk\", \"Run:5\") var x: int", explicit_builtin(Variant::INT), { "Walk", "Run:5" }, Variant::INT, PROPERTY_HINT_ENUM, "Walk,Run:5" },
		{ "@export_enum(\"Walk\") var x: String", explicit_builtin(Variant::STRING), { "Walk" }, Variant::STRING, PROPERTY_HINT_ENUM, "Walk" },
		{ "@export_enum(\"Walk\") var x", weak, { "Walk" }, Variant::INT, PROPERTY_HINT_ENUM, "Walk" },
		{ "@export_range(0, 10) var x: int", explicit_builtin(Variant::INT), { 0, 10 }, Variant::INT, PROPERTY_HINT_RANGE, "0,10" },
		{ "@export_range(0, 10) var x: Array[int]", int_array, { 0, 10 }, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2/1:0,10" },
		{ "@export_range(0, 1) var x: float", explicit_builtin(Variant::FLOAT), { 0, 1 }, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,1" },
		{ "@export_multiline var x: Dictionary", explicit_builtin(Variant::DICTIONARY), {}, Variant::DICTIONARY, PROPERTY_HINT_MULTILINE_TEXT, "" },
		{ "@export var x: Dictionary[String, int]", string_to_int, {}, Variant::DICTIONARY, PROPERTY_HINT_TYPE_STRING, "4:;2:" },
		{ "@export var x: Array[int]", int_array, {}, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2:" },
		{ "@export var x: int = 1", explicit_builtin(Variant::INT), {}, Variant::INT, PROPERTY_HINT_NONE, "" },
		{ "@export var x: State", states, {}, Variant::INT, PROPERTY_HINT_ENUM, "Idle:0,Run Fast:5" },
	};
	for (const ExportCase &test_case : cases) {
		ExportFixture fixture(test_case.source, test_case.type, test_case.arguments);
		// This must be an ASSERT, because the checks below read through the variable pointer,
		// which may be null when the source did not parse as expected.
		ASSERT_NE(fixture.annotation, nullptr) << test_case.source;
		EXPECT_TRUE(fixture.applied) << test_case.source << ": " << (fixture.parser.errors.is_empty() ? "" : text(fixture.parser.errors.front()->get().message));
		const PropertyInfo &info = fixture.variable->export_info;
		EXPECT_TRUE(fixture.variable->exported) << test_case.source;
		EXPECT_EQ(info.name, "x") << test_case.source;
		// The exported type can differ from the declared one: "@export_flags" on a float variable
		// is published as INT, whereas "@export_range" on a float stays FLOAT.
		EXPECT_EQ(info.type, test_case.exported_type) << test_case.source;
		EXPECT_EQ(info.hint, test_case.hint) << test_case.source;
		EXPECT_EQ(text(info.hint_string), test_case.hint_string) << test_case.source;
	}
	ExportFixture enum_export("@export var x: State", states, {});
	// Only this one bit is tested, since the usage may hold others as well.
	EXPECT_TRUE(enum_export.variable->export_info.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	// The type was given as "Player::State", but the published class name joins the parts with a
	// dot.
	EXPECT_EQ(enum_export.variable->export_info.class_name, StringName("Player.State"));
}

TEST(VXScriptParserAnnotations, ExportErrors) {
	struct ExportErrorCase {
		const char *source;
		ParserDataType type;
		std::vector<Variant> arguments;
		const char *error;
	};
	ParserDataType weak = ParserDataType::make_variant();
	// The flag cases probe both ends of the allowed range: 0 is just below the minimum of 1, and
	// 4294967296 is 2 ** 32, one more than the largest accepted value. The two untyped "@export"
	// cases differ only in having an initializer, which selects a different message.
	const ExportErrorCase cases[] = {
		{ "@export_flags(\"Water:0\") var x: int", explicit_builtin(Variant::INT), { "Water:0" }, "Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1." },
		{ "@export_flags(\"Water:4294967296\") var x: int", explicit_builtin(Variant::INT), { "Water:4294967296" }, "Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1." },
		{ "@export_flags(\"Water:x\") var x: int", explicit_builtin(Variant::INT), { "Water:x" }, "Invalid argument 1 of annotation \"@export_flags\": The flag value must be a valid integer." },
		{ "@export_flags(\"Water:\") var x: int", explicit_builtin(Variant::INT), { "Water:" }, "Invalid argument 1 of annotation \"@export_flags\": Expected flag value." },
		{ "@export_flags(\":4\") var x: int", explicit_builtin(Variant::INT), { ":4" }, "Invalid argument 1 of annotation \"@export_flags\": Expected flag name." },
		{ "@export_file(\"\") var x: String", explicit_builtin(Variant::STRING), { "" }, "Argument 1 of annotation \"@export_file\" is empty." },
		{ "@export_file(\"a,b\") var x: String", explicit_builtin(Variant::STRING), { "a,b" }, "Argument 1 of annotation \"@export_file\" contains a comma. Use separate arguments instead." },
		{ "@export_enum(\"A\") var x: float", explicit_builtin(Variant::FLOAT), { "A" }, "\"@export_enum\" annotation requires a variable of type \"int\", \"Array[int]\", \"PackedByteArray\", \"PackedInt32Array\", \"PackedInt64Array\", \"String\", \"Array[String]\", or \"PackedStringArray\", but type \"float\" was given instead." },
		{ "@export_color_no_alpha var x: Vector4", explicit_builtin(Variant::VECTOR4), {}, "\"@export_color_no_alpha\" annotation requires a variable of type \"Color\", \"Array[Color]\", or \"PackedColorArray\", but type \"Vector4\" was given instead." },
		{ "@export var x", weak, {}, "Cannot use simple \"@export\" annotation with variable without type or initializer, since type can't be inferred." },
		{ "@export var x = f()", weak, {}, "Cannot use simple \"@export\" annotation because the type of the initialized value can't be inferred." },
		{ "@export static var x: int", explicit_builtin(Variant::INT), {}, "Annotation \"@export\" cannot be applied to a static variable." },
	};
	for (const ExportErrorCase &test_case : cases) {
		ExportFixture fixture(test_case.source, test_case.type, test_case.arguments);
		ASSERT_NE(fixture.annotation, nullptr) << test_case.source;
		EXPECT_FALSE(fixture.applied) << test_case.source;
		// Exactly one error means two things: the source itself parsed without complaint, and the
		// handler stopped at the first problem it found.
		ASSERT_EQ(fixture.parser.errors.size(), 1) << test_case.source;
		EXPECT_EQ(text(fixture.parser.errors.front()->get().message), test_case.error) << test_case.source;
	}

	// 32 implicit flags pass; the 33rd needs an explicit value.
	std::vector<Variant> flags;
	// The loop makes F0 to F32, which is 33 names without a value. If each takes the next bit, the
	// 32nd gets 2 ** 31, and the 33rd would need 2 ** 32, which is above the largest value a flag
	// may have.
	for (int i = 0; i < 33; i++) {
		flags.push_back(vformat("F%d", i));
	}
	// The source holds a single placeholder argument; the count that matters is that of the
	// resolved list.
	ExportFixture too_many("@export_flags(\"a\") var x: int", explicit_builtin(Variant::INT), flags);
	EXPECT_FALSE(too_many.applied);
	EXPECT_EQ(text(too_many.parser.errors.front()->get().message), "Invalid argument 33 of annotation \"@export_flags\": Starting from argument 33, the flag value must be specified explicitly.");

	// A second export on one variable is refused, even after a failed first one.
	ExportFixture twice("@export_file(\"\") @export var x: String", explicit_builtin(Variant::STRING), { "" });
	VXScriptParser::AnnotationNode *second = twice.variable->annotations.back()->get();
	// The fixture has already applied the first annotation, which failed on its empty argument.
	// The refusal here shows that the variable stays marked as exported after such a failure.
	EXPECT_FALSE(second->apply(&twice.parser, twice.variable, twice.parser.head));
	EXPECT_EQ(text(twice.parser.errors.back()->get().message), "Annotation \"@export\" cannot be used with another \"@export\" annotation.");
}

TEST(VXScriptParserAnnotations, StorageAndCustomExports) {
	ExportFixture storage("@export_storage var hp: int", explicit_builtin(Variant::INT), {});
	EXPECT_TRUE(storage.applied);
	EXPECT_EQ(storage.variable->export_info.type, Variant::INT);
	EXPECT_EQ(storage.variable->export_info.name, "hp");
	// The usage is compared as a whole, so the variable is stored but gets no other flag, such as
	// one that would show it in the editor.
	EXPECT_EQ(storage.variable->export_info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	ExportFixture untyped("@export_storage var hp", ParserDataType::make_variant(), {});
	// With no type the property is published as NIL, and the extra flag tells readers that this
	// means "any value" and not "no value".
	EXPECT_EQ(untyped.variable->export_info.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NIL_IS_VARIANT));

	// The source leaves out the usage argument, but the resolved list must carry it, since the
	// handler reads only that list. The usage given there replaces the default one in the result.
	ExportFixture custom("@export_custom(PROPERTY_HINT_RANGE, \"0,10\") var x: int", explicit_builtin(Variant::INT), { PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE });
	EXPECT_TRUE(custom.applied);
	EXPECT_EQ(custom.variable->export_info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(custom.variable->export_info.hint_string, "0,10");
	EXPECT_EQ(custom.variable->export_info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
}

TEST(VXScriptParserAnnotations, DataTypesPrintAndPublishThemselves) {
	// A default-constructed type is unresolved. It still has to print and publish something
	// usable, so it is shown as a placeholder and exported as a Variant.
	ParserDataType unresolved;
	EXPECT_EQ(unresolved.to_string(), "<unresolved type>");
	PropertyInfo info = unresolved.to_property_info("v");
	EXPECT_EQ(info.type, Variant::NIL);
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));

	EXPECT_EQ(explicit_builtin(Variant::INT).to_property_info("v").usage, uint32_t(PROPERTY_USAGE_NONE));
	// A weakly inferred type is only a guess from the initializer and does not bind the variable,
	// so it is not published as a fixed type.
	EXPECT_EQ(explicit_builtin(Variant::INT, ParserDataType::INFERRED_WEAK).to_property_info("v").type, Variant::NIL);

	ParserDataType array = explicit_builtin(Variant::ARRAY);
	EXPECT_EQ(array.to_string(), "Array");
	array.container_element_types.push_back(explicit_builtin(Variant::INT));
	EXPECT_EQ(array.to_string(), "Array[int]");
	info = array.to_property_info("v");
	EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(info.hint_string, "int");

	ParserDataType dictionary = explicit_builtin(Variant::DICTIONARY);
	dictionary.container_element_types.push_back(explicit_builtin(Variant::STRING));
	// Only the key type has been set. The missing value type is filled in as Variant, both in the
	// printed name and in the hint string.
	EXPECT_EQ(dictionary.to_string(), "Dictionary[String, Variant]");
	info = dictionary.to_property_info("v");
	EXPECT_EQ(info.hint, PROPERTY_HINT_DICTIONARY_TYPE);
	EXPECT_EQ(info.hint_string, "String;Variant");

	ParserDataType enum_type;
	enum_type.kind = ParserDataType::ENUM;
	enum_type.type_source = ParserDataType::EXPLICIT;
	enum_type.native_type = "A::B";
	info = enum_type.to_property_info("v");
	EXPECT_EQ(info.class_name, StringName("A.B"));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_CLASS_IS_ENUM));
	enum_type.native_type = "res://x.vx/Node.ProcessMode";
	EXPECT_EQ(enum_type.to_string(), "Node.ProcessMode");

	ErrorCapture capture;
	// The array has one element type, at index 0, so index 1 is out of range. The call raises one
	// error, caught by the capture, and returns a Variant type that the caller can still use.
	EXPECT_EQ(array.get_container_element_type(1).kind, ParserDataType::VARIANT);
	EXPECT_EQ(capture.count(), 1u);

	// Copies are independent of their source.
	ParserDataType copy = array;
	// Element access through write detaches the vector from any storage it shares, so the change
	// reaches the copy alone.
	copy.container_element_types.write[0] = explicit_builtin(Variant::FLOAT);
	EXPECT_EQ(array.to_string(), "Array[int]");
	EXPECT_EQ(copy.to_string(), "Array[float]");
}
