// Written types, type compatibility, operator result types, and the types of property
// records and constant values: the type rules that every other analyzer step relies on.

#include "tests/modules/vxscript/vxscript_analyzer_test_helpers.h"

#include "tests/test_host/error_capture.h"

using namespace vxscript_analyzer_test;

namespace {

using AnalyzerTypesTest = AnalyzerTest;

// These tests check the analyser's type rules in two ways: by analysing short scripts and reading
// back types and errors, and by calling analyser methods directly on types and nodes built by
// hand. The small builders here make those types, explicit unless a caller passes another source.
// Even the direct tests first analyse a one-line script, because the analyser they call belongs to
// it. Errors collect in that script's list, so a later check in the same test also sees the
// earlier ones.
DataType builtin(Variant::Type p_type, DataType::TypeSource p_source = DataType::EXPLICIT) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = p_source;
	type.builtin_type = p_type;
	return type;
}

// A native type needs both the OBJECT built-in type and the class name; the kind is what marks it
// as native.
DataType native(const char *p_class) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

// The array itself is explicit, but the element keeps the source it came with. The weakly typed
// row of the compatibility table depends on this.
DataType typed_array(const DataType &p_element) {
	DataType type = builtin(Variant::ARRAY);
	type.container_element_types.push_back(p_element);
	return type;
}

// One written type and what it must resolve to. An empty error list marks a case that must
// succeed, and only then is the text compared.
struct WrittenTypeCase {
	const char *type;
	const char *text; // The resolved type's text; empty when it must fail.
	std::vector<std::string> errors;
};

TEST_F(AnalyzerTypesTest, WrittenTypesResolveOrReportWhy) {
	// An error about the type as a whole is reported at column 6, the colon, while one about a
	// nested name is reported at that name. In "var x: int.Foo" the F stands at column 12, hence
	// 1:12. Array[Variant] collapses to a plain Array, but Dictionary[String, Variant] keeps both
	// element types.
	const WrittenTypeCase cases[] = {
		{ "int", "int", {} },
		{ "Variant", "Variant", {} },
		{ "Node2D", "Node2D", {} },
		{ "Array[int]", "Array[int]", {} },
		{ "Array[Variant]", "Array", {} },
		{ "Dictionary[String, Variant]", "Dictionary[String, Variant]", {} },
		{ "Inner", "Inner", {} },
		{ "Kind", "test.vx.Kind", {} },
		{ "Missing", "", { "1:6 Could not find type \"Missing\" in the current scope." } },
		{ "int.Foo", "", { "1:12 Name \"Foo\" is not a nested type of \"int\"." } },
		{ "int.A.B", "", { "1:14 Built-in types only contain enum types, which do not have nested types." } },
		{ "Variant.A.B", "", { "1:18 Variant only contains enum types, which do not have nested types." } },
		{ "Node.Foo", "", { "1:13 Could not find type \"Foo\" in \"Node\"." } },
		{ "Variant[int]", "", { "1:6 Only arrays and dictionaries can specify collection element types." } },
		{ "Node[int]", "", { "1:6 Only arrays and dictionaries can specify collection element types." } },
		{ "Array[int, int]", "", { "1:6 Typed arrays require exactly one collection element type." } },
		{ "Dictionary[int]", "", { "1:6 Typed dictionaries require exactly two collection element types." } },
		{ "helper", "", { "1:6 \"helper\" is a function but does not contain a type." } },
		{ "Kind.Foo", "", { "1:13 Could not find nested type \"Foo\" under base \"test.vx.Kind\"." } },
	};
	for (const WrittenTypeCase &c : cases) {
		const std::string source = std::string("var x: ") + c.type + "\nclass Inner:\n\tclass Deep:\n\t\tpass\nenum Kind { A }\nfunc helper():\n\tpass\n";
		SCOPED_TRACE(source);
		Analyzed script(source.c_str());
		// Even the failing types are valid syntax; their errors must come from analysis, not from
		// the parser.
		ASSERT_EQ(script.parsed, OK) << testing::PrintToString(script.errors());
		EXPECT_EQ(script.errors(), c.errors);
		const DataType type = script.type_of("x");
		if (c.errors.empty()) {
			EXPECT_EQ(text(type.to_string()), c.text);
			// A written type is a firm promise, so it must be hard. It describes the values x
			// holds, not the type as a value, so it must not be a meta type.
			EXPECT_TRUE(type.is_hard_type());
			EXPECT_FALSE(type.is_meta_type);
		} else {
			// A type that fails to resolve becomes Variant.
			EXPECT_EQ(type.kind, DataType::VARIANT);
		}
	}
}

TEST_F(AnalyzerTypesTest, ContainerAndVoidTypesInDetail) {
	Analyzed script("var a: Array[int]\nvar d: Dictionary[Variant, Node]\nfunc f() -> void:\n\tpass\nfunc g(x: Local):\n\tpass\n");
	const DataType a = script.type_of("a");
	// Asserted rather than expected, since the next lines index into the list.
	ASSERT_EQ(a.container_element_types.size(), 1);
	EXPECT_EQ(a.container_element_types[0].builtin_type, Variant::INT);
	EXPECT_FALSE(a.container_element_types[0].is_constant);
	// A Variant key is no constraint, but the value type still takes its place.
	const DataType d = script.type_of("d");
	ASSERT_EQ(d.container_element_types.size(), 2);
	EXPECT_EQ(d.container_element_types[0].kind, DataType::VARIANT);
	EXPECT_EQ(d.container_element_types[1].native_type, StringName("Node"));

	// A void return is stored as the built-in NIL type with an explicit source, not as Variant.
	const DataType f = script.type_of("f");
	EXPECT_EQ(f.kind, DataType::BUILTIN);
	EXPECT_EQ(f.builtin_type, Variant::NIL);
	EXPECT_EQ(f.type_source, DataType::EXPLICIT);
}

TEST_F(AnalyzerTypesTest, LocalsAsTypes) {
	// The statement step resolves the written type of each local once, in order.
	Analyzed script("func f():\n\tvar a = 1\n\tvar b: a\n");
	// Columns count a leading tab as four, so in the third line b is at column 9, its colon at 10
	// and the type name at 12.
	EXPECT_EQ(script.errors(), (std::vector<std::string>{ "3:12 Local variable \"a\" cannot be used as a type." }));
	const VXScriptParser::SuiteNode *body = first_function_body(script.parser);
	ASSERT_NE(body, nullptr);
	// The size is asserted because the second statement is then fetched by index and cast without
	// a check.
	ASSERT_EQ(body->statements.size(), 2);
	const VXScriptParser::VariableNode *b = static_cast<VXScriptParser::VariableNode *>(body->statements[1]);
	// The failed node keeps its in-progress mark: asking again is a cycle.
	script.analyzer->resolve_datatype(b->datatype_specifier);
	// Only the last error is compared, since the list still holds the one from the first pass.
	// Column 10 is the colon before the type.
	EXPECT_EQ(script.errors().back(), "3:10 Could not resolve datatype: Cyclic reference.");
}

TEST_F(AnalyzerTypesTest, LocalConstantsAsTypes) {
	// A constant resolved before its use is still no type unless it holds a script.
	Analyzed script("func f():\n\tconst C = 5\n\tvar early: C\n\tvar late: C\n");
	// Each use is reported on its own, at the type name: the longer variable name "early" puts C
	// at column 16, "late" at 15.
	EXPECT_EQ(script.errors(), (std::vector<std::string>{ "3:16 Local constant \"C\" is not a valid type.", "4:15 Local constant \"C\" is not a valid type." }));
}

// One question to the analyser: may a value of the source type be stored where the target type is
// expected? The label is printed when the answer is wrong.
struct CompatibilityCase {
	const char *label;
	DataType target;
	DataType source;
	// Whether implicit conversions count. With it a float fits an int; without it the same pair is
	// refused.
	bool implicit;
	bool fits;
};

TEST_F(AnalyzerTypesTest, TypeCompatibility) {
	Analyzed script("extends Node\n");
	// Two enums that differ only in name. A value of F must not fit E even with implicit
	// conversion, although a plain int does.
	DataType enum_value = VXScriptAnalyzer::make_enum_type("E", "A", false);
	DataType other_enum = VXScriptAnalyzer::make_enum_type("F", "A", false);
	// Direction matters: a Node2D fits a Node, but not the other way round. An untyped Array fits
	// Array[int], while Array[float] does not, even with implicit conversion, unless its element
	// type is only weakly inferred. The class of the analysed script extends Node, so it fits Node
	// but not Node2D.
	const CompatibilityCase cases[] = {
		{ "int <- float, implicit", builtin(Variant::INT), builtin(Variant::FLOAT), true, true },
		{ "int <- float, strict", builtin(Variant::INT), builtin(Variant::FLOAT), false, false },
		{ "float <- int, implicit", builtin(Variant::FLOAT), builtin(Variant::INT), true, true },
		{ "String <- StringName", builtin(Variant::STRING), builtin(Variant::STRING_NAME), true, true },
		{ "String <- int", builtin(Variant::STRING), builtin(Variant::INT), true, false },
		{ "Node <- null", native("Node"), builtin(Variant::NIL), false, true },
		{ "Node <- Node2D", native("Node"), native("Node2D"), false, true },
		{ "Node2D <- Node", native("Node2D"), native("Node"), false, false },
		{ "int <- enum value", builtin(Variant::INT), enum_value, false, true },
		{ "enum <- int", enum_value, builtin(Variant::INT), false, true },
		{ "enum <- other enum", enum_value, other_enum, true, false },
		{ "Array[int] <- Array[float]", typed_array(builtin(Variant::INT)), typed_array(builtin(Variant::FLOAT)), true, false },
		{ "Array[int] <- Array", typed_array(builtin(Variant::INT)), builtin(Variant::ARRAY), false, true },
		{ "Array <- Array[int]", builtin(Variant::ARRAY), typed_array(builtin(Variant::INT)), false, true },
		{ "Array[int] <- weakly typed Array[float]", typed_array(builtin(Variant::INT)), typed_array(builtin(Variant::FLOAT, DataType::INFERRED_WEAK)), false, true },
		{ "Node <- Variant", native("Node"), DataType::make_variant(), false, true },
		{ "class <- Node", script.parser.head->get_datatype(), native("Node"), true, false },
		{ "Node <- this class", native("Node"), VXScriptAnalyzer::type_from_metatype(script.parser.head->get_datatype()), false, true },
		{ "Node2D <- this class", native("Node2D"), VXScriptAnalyzer::type_from_metatype(script.parser.head->get_datatype()), false, false },
	};
	for (const CompatibilityCase &c : cases) {
		EXPECT_EQ(script.analyzer->check_type_compatibility(c.target, c.source, c.implicit), c.fits) << c.label;
	}
}

TEST_F(AnalyzerTypesTest, OperatorResultTypes) {
	Analyzed script("extends Node\n");
	VXScriptAnalyzer *analyzer = script.analyzer;
	// Every call below overwrites this flag. It starts as false, so the first check proves that
	// the call set it.
	bool valid = false;

	DataType sum = analyzer->get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::INT), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sum.builtin_type, Variant::INT);
	// The result is inferred, not written, so two explicit operands still give INFERRED_HARD
	// rather than EXPLICIT.
	EXPECT_EQ(sum.type_source, DataType::INFERRED_HARD);
	// One weak operand makes the result weak: an explicit int plus a weak float gives a weak
	// float.
	sum = analyzer->get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::FLOAT, DataType::INFERRED_WEAK), valid, nullptr);
	EXPECT_EQ(sum.builtin_type, Variant::FLOAT);
	EXPECT_EQ(sum.type_source, DataType::INFERRED_WEAK);

	// No evaluator: invalid only between hard operands.
	DataType none = analyzer->get_operation_type(Variant::OP_SUBTRACT, builtin(Variant::STRING), builtin(Variant::INT), valid, nullptr);
	EXPECT_FALSE(valid);
	EXPECT_EQ(none.kind, DataType::VARIANT);
	EXPECT_EQ(none.type_source, DataType::UNDETERMINED);
	// A weakly inferred operand may hold another type at run time, so the same subtraction is not
	// rejected here. The flag was false after the previous call, so this one must set it again.
	analyzer->get_operation_type(Variant::OP_SUBTRACT, builtin(Variant::STRING), builtin(Variant::INT, DataType::INFERRED_WEAK), valid, nullptr);
	EXPECT_TRUE(valid);

	// The logical operator gives a hard bool even when neither operand has a known type.
	const DataType logic = analyzer->get_operation_type(Variant::OP_AND, DataType(), DataType(), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(logic.builtin_type, Variant::BOOL);
	EXPECT_EQ(logic.type_source, DataType::INFERRED_HARD);

	// Two arrays of one element type add up to that typed array.
	const DataType joined = analyzer->get_operation_type(Variant::OP_ADD, typed_array(builtin(Variant::INT)), typed_array(builtin(Variant::INT)), valid, nullptr);
	EXPECT_TRUE(valid);
	ASSERT_EQ(joined.container_element_types.size(), 1);
	EXPECT_EQ(joined.container_element_types[0].builtin_type, Variant::INT);
	// The unary form takes a single operand type and reports through the same flag.
	const DataType negated = analyzer->get_operation_type(Variant::OP_NEGATE, builtin(Variant::INT), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(negated.builtin_type, Variant::INT);
}

TEST_F(AnalyzerTypesTest, TypesOfPropertyRecords) {
	Analyzed script("extends Node\n");
	const VXScriptAnalyzer *analyzer = script.analyzer;
	// NIL has several meanings in a property record. With this usage flag it stands for any value.
	EXPECT_EQ(analyzer->type_from_property(PropertyInfo(Variant::NIL, "r", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT)).kind, DataType::VARIANT);
	// Without the flag, NIL means that nothing is returned, the same built-in NIL type that a
	// written void gives.
	const DataType nil_return = analyzer->type_from_property(PropertyInfo(Variant::NIL, "r"));
	EXPECT_EQ(nil_return.kind, DataType::BUILTIN);
	EXPECT_EQ(nil_return.builtin_type, Variant::NIL);
	// With the second argument set to true, even an unflagged NIL is read as Variant.
	EXPECT_EQ(analyzer->type_from_property(PropertyInfo(Variant::NIL, "a"), true).kind, DataType::VARIANT);
	// An object record without a class name falls back to the base class Object.
	EXPECT_EQ(analyzer->type_from_property(PropertyInfo(Variant::OBJECT, "o")).native_type, StringName("Object"));

	// The hint string names the element type, and the resulting element counts as explicit, as if
	// it had been written in a script.
	const DataType ints = analyzer->type_from_property(PropertyInfo(Variant::ARRAY, "a", PROPERTY_HINT_ARRAY_TYPE, "int"));
	ASSERT_EQ(ints.container_element_types.size(), 1);
	EXPECT_EQ(ints.container_element_types[0].builtin_type, Variant::INT);
	EXPECT_EQ(ints.container_element_types[0].type_source, DataType::EXPLICIT);
	{
		// The unknown name raises an engine error, which the capture holds for checking. The block
		// ends the capture before the next checks.
		ErrorCapture capture;
		const DataType unknown = analyzer->type_from_property(PropertyInfo(Variant::ARRAY, "a", PROPERTY_HINT_ARRAY_TYPE, "Nothing"));
		// An element type that cannot be found leaves a plain untyped array instead of failing the
		// whole property.
		EXPECT_TRUE(unknown.container_element_types.is_empty());
		EXPECT_EQ(capture.last().message, "Could not find element type from property hint of a typed array.");
	}

	// An int record flagged as an enum takes its type from the class name: "A.B" is kept whole as
	// the native type, and the part after the dot becomes the enum's name, B.
	const DataType enum_property = analyzer->type_from_property(PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "A.B"));
	EXPECT_EQ(enum_property.kind, DataType::ENUM);
	EXPECT_EQ(enum_property.native_type, StringName("A.B"));
	EXPECT_EQ(enum_property.enum_type, StringName("B"));
	// The record describes a property that holds an enum value, so its type is neither the enum
	// itself nor a constant.
	EXPECT_FALSE(enum_property.is_meta_type);
	EXPECT_FALSE(enum_property.is_constant);
}

TEST_F(AnalyzerTypesTest, TypesOfConstantValues) {
	Analyzed script("extends Node\n");
	VXScriptAnalyzer *analyzer = script.analyzer;
	const DataType five = analyzer->type_from_variant(5, nullptr);
	EXPECT_EQ(five.kind, DataType::BUILTIN);
	EXPECT_EQ(five.builtin_type, Variant::INT);
	// The type of a constant counts as explicit although nobody wrote it, so rules for hard types
	// apply to it.
	EXPECT_EQ(five.type_source, DataType::EXPLICIT);
	EXPECT_TRUE(five.is_constant);

	EXPECT_TRUE(analyzer->type_from_variant(Array(), nullptr).container_element_types.is_empty());
	// A null object has no instance to take a class from, so the type stays unresolved instead of
	// becoming native.
	EXPECT_EQ(analyzer->type_from_variant(Variant(static_cast<Object *>(nullptr)), nullptr).kind, DataType::UNRESOLVED);

	// The test owns this node and must delete it. The checks in between use EXPECT, which carries
	// on after a failure, so the deletion is still reached.
	Node *node = memnew(Node);
	const DataType node_type = analyzer->type_from_variant(node, nullptr);
	EXPECT_EQ(node_type.kind, DataType::NATIVE);
	EXPECT_EQ(node_type.native_type, StringName("Node"));
	EXPECT_FALSE(node_type.is_meta_type);
	memdelete(node);
}

TEST_F(AnalyzerTypesTest, ConstantsConvertToTheTypeExpected) {
	Analyzed script("extends Node\n");
	VXScriptAnalyzer *analyzer = script.analyzer;
	// The literal is built by hand and has no source position, which is why errors on such nodes
	// read 0:0.
	VXScriptParser::LiteralNode one;
	one.value = 1;
	// Reducing first gives the node the constant value and type that the next call converts.
	analyzer->reduce_expression(&one);
	analyzer->update_const_expression_builtin_type(&one, builtin(Variant::FLOAT), "assign");
	// The value and the type must change together: the int 1 becomes a float in both.
	EXPECT_EQ(one.reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(one.get_datatype().builtin_type, Variant::FLOAT);
	EXPECT_TRUE(script.errors().empty());

	VXScriptParser::LiteralNode word;
	word.value = "s";
	analyzer->reduce_expression(&word);
	// The last argument is the verb put into the message, so "pass" yields "Cannot pass a value".
	analyzer->update_const_expression_builtin_type(&word, builtin(Variant::INT), "pass");
	EXPECT_EQ(script.errors(), std::vector<std::string>({ "0:0 Cannot pass a value of type \"String\" as \"int\"." }));
}

TEST_F(AnalyzerTypesTest, ConstantCollectionsFoldTypedAndReadOnly) {
	Analyzed script("extends Node\n");
	VXScriptAnalyzer *analyzer = script.analyzer;
	// The collections below store pointers to these literals, so the literals are declared first
	// and outlive them.
	VXScriptParser::LiteralNode one, two, key;
	one.value = 1;
	two.value = 2;
	key.value = "k";
	// The elements have to be reduced before any collection that contains them can be folded.
	for (VXScriptParser::LiteralNode *literal : { &one, &two, &key }) {
		analyzer->reduce_expression(literal);
	}

	VXScriptParser::ArrayNode array;
	array.elements.push_back(&one);
	array.elements.push_back(&two);
	// The array node is not reduced itself, so it is given its plain Array type by hand before the
	// element type is added.
	array.set_datatype(builtin(Variant::ARRAY));
	analyzer->update_array_literal_element_type(&array, builtin(Variant::INT));
	bool reduced = false;
	const Array folded = analyzer->make_expression_reduced_value(&array, reduced);
	EXPECT_TRUE(reduced);
	// A folded constant must keep its value, so the array is locked against changes.
	EXPECT_TRUE(folded.is_read_only());
	// The element type set on the node carries over to the folded array.
	EXPECT_EQ(folded.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(folded.size(), 2);

	// A later pair with an equal key replaces the earlier one.
	VXScriptParser::DictionaryNode dictionary;
	// Both pairs use the same key node, so folding gives one entry holding 2.
	dictionary.elements.push_back({ &key, &one });
	dictionary.elements.push_back({ &key, &two });
	// Reset, because true left over from the array would hide a dictionary that failed to fold.
	reduced = false;
	const Dictionary folded_dictionary = analyzer->make_expression_reduced_value(&dictionary, reduced);
	EXPECT_TRUE(reduced);
	EXPECT_EQ(folded_dictionary.size(), 1);
	EXPECT_EQ(folded_dictionary["k"], Variant(2));

	// A hard element that does not fit leaves the literal untyped.
	VXScriptParser::ArrayNode mixed;
	mixed.elements.push_back(&key);
	mixed.set_datatype(builtin(Variant::ARRAY));
	analyzer->update_array_literal_element_type(&mixed, builtin(Variant::INT));
	EXPECT_TRUE(mixed.get_datatype().container_element_types.is_empty());
	// The single bad element gives two errors, in this order: first the value that cannot become
	// an int, then the element that does not belong in Array[int].
	EXPECT_EQ(script.errors(), std::vector<std::string>({ "0:0 Cannot include a value of type \"String\" as \"int\".", "0:0 Cannot have an element of type \"String\" in an array of type \"Array[int]\"." }));
}

} // namespace
