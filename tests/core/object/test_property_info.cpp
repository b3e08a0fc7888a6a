/*
 * Checks that property and method descriptions survive the trip into a Dictionary and back, and
 * that a method's compatibility hash keeps fixed values. Each round trip builds a description,
 * converts it implicitly to a Dictionary, checks keys and stored types, then rebuilds it with
 * from_dict and compares. The hash cases compare against literal results, so a changed algorithm
 * fails even if it still agrees with itself.
 */
#include "core/object/property_info.h"

#include "core/variant/variant_internal.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys keep the order in which the Dictionary lists them, so comparing the result with a literal
// vector checks the order as well as the set of keys.
std::vector<std::string> keys_of(const Dictionary &p_dict) {
	List<Variant> keys;
	p_dict.get_key_list(&keys);
	std::vector<std::string> result;
	for (const Variant &key : keys) {
		result.push_back(text(key));
	}
	return result;
}

// Checks the stored type before the raw read, so a number kept as FLOAT or BOOL fails here instead
// of being converted quietly.
int64_t int_of(const Variant &p_value) {
	EXPECT_EQ(p_value.get_type(), Variant::INT);
	return *VariantInternal::get_int(&p_value);
}

} // namespace

TEST(PropertyInfo, ConstructionAndDefaults) {
	const PropertyInfo empty;
	EXPECT_EQ(empty.type, Variant::NIL);
	EXPECT_EQ(empty.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(empty.hint, PROPERTY_HINT_NONE);

	// The resource hint takes the class from the hint string, whatever else was given.
	const PropertyInfo texture(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Ignored");
	EXPECT_EQ(text(texture.class_name), "Texture2D");
	// Without the resource hint the hint string is left alone and the last argument becomes the
	// class name.
	const PropertyInfo node(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Node");
	EXPECT_EQ(text(node.class_name), "Node");

	EXPECT_EQ(PROPERTY_HINT_MAX, 42);
	EXPECT_EQ(uint32_t(PROPERTY_USAGE_SECRET), 536870912u);
	EXPECT_EQ(uint32_t(METHOD_FLAGS_DEFAULT), 1u);
	EXPECT_EQ(uint32_t(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED), 140u);
}

TEST(PropertyInfo, DictionaryFormInBothDirections) {
	const PropertyInfo info(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SECRET, "Mover");
	const Dictionary dict = info;
	EXPECT_EQ(keys_of(dict), (std::vector<std::string>{ "name", "class_name", "type", "hint", "hint_string", "usage" }));
	EXPECT_EQ(dict["name"].get_type(), Variant::STRING);
	EXPECT_EQ(dict["class_name"].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(int_of(dict["type"]), Variant::INT);
	EXPECT_EQ(int_of(dict["hint"]), PROPERTY_HINT_RANGE);
	// 536870912 for the secret bit plus 6 for the default usage.
	EXPECT_EQ(int_of(dict["usage"]), 536870918);
	EXPECT_EQ(PropertyInfo::from_dict(dict), info);

	// An empty Dictionary is valid input: each missing key leaves its field at the default.
	const PropertyInfo defaults = PropertyInfo::from_dict(Dictionary());
	EXPECT_EQ(defaults, PropertyInfo());

	// No resource rule on the way back, and unknown keys are ignored.
	Dictionary resource;
	resource["hint"] = int32_t(PROPERTY_HINT_RESOURCE_TYPE);
	resource["hint_string"] = "Texture2D";
	resource["colour"] = "red";
	const PropertyInfo read = PropertyInfo::from_dict(resource);
	EXPECT_TRUE(read.class_name.is_empty());
	EXPECT_EQ(read.hint, PROPERTY_HINT_RESOURCE_TYPE);
	// A text class name is interned.
	Dictionary named;
	named["class_name"] = "Node";
	EXPECT_EQ(PropertyInfo::from_dict(named).class_name, StringName("Node"));

	List<PropertyInfo> list;
	list.push_back(info);
	list.push_back(PropertyInfo());
	const Array converted = convert_property_list(&list);
	ASSERT_EQ(converted.size(), 2);
	EXPECT_EQ(converted.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(converted[1].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(PropertyInfo::from_dict(*VariantInternal::get_dictionary(&converted[0])), info);
}

TEST(MethodInfo, DictionaryFormInBothDirections) {
	MethodInfo method("move", PropertyInfo(Variant::VECTOR2, "to"), PropertyInfo(Variant::FLOAT, "speed"));
	// The id is written to the Dictionary but not read back: 7 goes in, and back.id is 0 below.
	method.id = 7;
	method.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	method.return_val = PropertyInfo(Variant::BOOL, "");
	method.default_arguments.push_back(Variant(2.5));
	// Metadata has no key in the Dictionary form, so this entry is lost on the way back.
	method.arguments_metadata.push_back(9);

	const Dictionary dict = method;
	EXPECT_EQ(keys_of(dict), (std::vector<std::string>{ "name", "args", "default_args", "flags", "id", "return" }));
	EXPECT_EQ(int_of(dict["id"]), 7);
	EXPECT_EQ(Array(dict["args"]).get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	// Default values may be of any type, so this array stays untyped, while args holds only
	// Dictionaries.
	EXPECT_FALSE(Array(dict["default_args"]).is_typed());
	EXPECT_EQ(int_of(dict["flags"]), 5);

	const MethodInfo back = MethodInfo::from_dict(dict);
	EXPECT_EQ(text(back.name), "move");
	EXPECT_EQ(back.id, 0);
	EXPECT_EQ(back.flags, method.flags);
	EXPECT_EQ(back.return_val, method.return_val);
	ASSERT_EQ(back.arguments.size(), 2);
	EXPECT_EQ(back.arguments.front()->get(), method.arguments.front()->get());
	EXPECT_EQ(back.arguments.back()->get(), method.arguments.back()->get());
	ASSERT_EQ(back.default_arguments.size(), 1);
	EXPECT_EQ(back.default_arguments[0], Variant(2.5));
	EXPECT_TRUE(back.arguments_metadata.is_empty());
	// The hashes match although the id and the argument metadata were dropped, so neither takes
	// part in the hash.
	EXPECT_EQ(back.compatibility_hash(), method.compatibility_hash());

	// Argument entries that are not Dictionaries still count as (default) arguments.
	Dictionary odd;
	Array args;
	args.push_back(3);
	args.push_back("x");
	odd["args"] = args;
	const MethodInfo read = MethodInfo::from_dict(odd);
	ASSERT_EQ(read.arguments.size(), 2);
	// The number 3 describes no property, yet it keeps its place as a default PropertyInfo;
	// skipping it would shift the arguments after it.
	EXPECT_EQ(read.arguments.front()->get(), PropertyInfo());
	EXPECT_EQ(read.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	EXPECT_EQ(read.return_val, PropertyInfo());
}

TEST(MethodInfo, CompatibilityHashes) {
	struct HashCase {
		const char *what;
		MethodInfo method;
		uint32_t expected;
	};
	MethodInfo returns_string("m");
	returns_string.return_val.type = Variant::STRING;
	MethodInfo const_method("m");
	// Or-ing keeps the default flag, so only the const bit differs from the first case: 1 becomes
	// 5.
	const_method.flags |= METHOD_FLAG_CONST;
	MethodInfo two_args("m", PropertyInfo(Variant::STRING_NAME, "a"), PropertyInfo(Variant::NIL, "b"));
	two_args.return_val.type = Variant::BOOL;
	const HashCase cases[] = {
		{ "no return, no arguments", MethodInfo("m"), 0xbfdd6d64 },
		{ "returns STRING", returns_string, 0xa95946ab },
		{ "one INT argument", MethodInfo("m", PropertyInfo(Variant::INT, "a")), 0x4cad1009 },
		{ "const", const_method, 0xf17ee1d5 },
		{ "bool from StringName and Variant", two_args, 0xb5b6a97d },
	};
	for (const HashCase &c : cases) {
		EXPECT_EQ(c.method.compatibility_hash(), c.expected) << c.what;
	}

	// Names, the static and virtual flags and hints do not enter the hash; a class name and
	// a Variant return do.
	MethodInfo renamed("other", PropertyInfo(Variant::INT, "z", PROPERTY_HINT_RANGE, "0,1"));
	renamed.flags |= METHOD_FLAG_STATIC | METHOD_FLAG_VIRTUAL;
	EXPECT_EQ(renamed.compatibility_hash(), 0x4cad1009u);
	MethodInfo classed("m", PropertyInfo(Variant::INT, "a", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
	EXPECT_NE(classed.compatibility_hash(), 0x4cad1009u);
	MethodInfo returns_variant("m");
	// The type stays NIL, so this usage bit alone separates returning a Variant from returning
	// nothing.
	returns_variant.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_NE(returns_variant.compatibility_hash(), 0xbfdd6d64u);
	MethodInfo with_default("m", PropertyInfo(Variant::INT, "a"));
	// Adding a default value to an otherwise equal method must change the hash.
	with_default.default_arguments.push_back(Variant(int64_t(1)));
	EXPECT_NE(with_default.compatibility_hash(), 0x4cad1009u);
}
