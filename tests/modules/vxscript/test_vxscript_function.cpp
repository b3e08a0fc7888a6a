// The function record's own parts: declared types and their tests, default values, the
// record's tables and owned lambdas, and the debugger's scope replay.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// VMBase and VMDerived form a two-level native hierarchy, so a type declared as VMBase can be
// tested against an instance of a subclass and against a plain Object, which is not one.
class VMBase : public Object {
	VXCLASS(VMBase, Object);
};

class VMDerived : public VMBase {
	VXCLASS(VMDerived, VMBase);
};

// Builds the declared side of a type test: an ARRAY type whose element type sits in container slot
// 0. array_typed() builds the matching runtime value.
VXScriptDataType typed_array_of(Variant::Type p_element) {
	VXScriptDataType type = VXScriptDataType::make_builtin(Variant::ARRAY);
	type.set_container_element_type(0, VXScriptDataType::make_builtin(p_element));
	return type;
}

Array array_typed(Variant::Type p_element) {
	Array array;
	// The empty class name and nil script say that the element type is fully given by the builtin
	// type alone.
	array.set_typed(p_element, StringName(), Variant());
	return array;
}

// Runtime counterpart of a declared dictionary type. The key's type, class name and script come
// first, then the same three for the value.
Dictionary dictionary_typed(Variant::Type p_key, Variant::Type p_value) {
	Dictionary dictionary;
	dictionary.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
	return dictionary;
}

// Scope events: (line, slot, added, name).
void add_event(VXScriptFunction &r_function, int32_t p_line, int32_t p_pos, bool p_added, const char *p_name) {
	// Events are stored in the order of the calls, and the tests add them by ascending line, as a
	// replay from top to bottom needs.
	VXScriptFunction::StackDebug event;
	event.line = p_line;
	event.pos = p_pos;
	event.added = p_added;
	event.identifier = StringName(p_name);
	r_function.stack_debug.push_back(event);
}

// Copies the replayed variables into a vector of plain pairs, so that one comparison checks names,
// slots and order together. The list starts empty here; the case of a list that already has
// entries is tested by calling the function directly.
std::vector<std::pair<std::string, int32_t>> live_at(const VXScriptFunction &p_function, int32_t p_line) {
	List<Pair<StringName, int32_t>> stackvars;
	p_function.debug_get_stack_member_state(p_line, &stackvars);
	std::vector<std::pair<std::string, int32_t>> out;
	for (const Pair<StringName, int32_t> &entry : stackvars) {
		out.emplace_back(String(entry.first).utf8().get_data(), entry.second);
	}
	return out;
}

} // namespace

TEST(VXScriptDataType, IsTypeWithAndWithoutConversion) {
	VMDerived *derived = memnew(VMDerived);
	Object *plain = memnew(Object);
	Object *gone = memnew(VMDerived);
	// The variant is made while the object lives and the object is deleted right after, so stale
	// still has type OBJECT but refers to something freed. Creating it after the delete would read
	// a dead pointer.
	const Variant stale = gone;
	memdelete(gone);

	VXScriptDataType key_string_value_int = VXScriptDataType::make_builtin(Variant::DICTIONARY);
	// For dictionaries, container slot 0 is the key type and slot 1 the value type.
	key_string_value_int.set_container_element_type(0, VXScriptDataType::make_builtin(Variant::STRING));
	key_string_value_int.set_container_element_type(1, VXScriptDataType::make_builtin(Variant::INT));
	Dictionary keys_only;
	// NIL as the value type leaves the values untyped while the keys stay typed as String. The
	// declared type above still accepts this dictionary, although its own value type is int.
	keys_only.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());

	struct Case {
		const char *name;
		VXScriptDataType type;
		Variant value;
		// Expected result of is_type() with conversion off; the next field is the result with it
		// on.
		bool exact;
		bool converted;
	};
	const Case cases[] = {
		{ "untyped takes a freed object", VXScriptDataType(), stale, true, true },
		{ "float refuses an int unless converting", VXScriptDataType::make_builtin(Variant::FLOAT), 1, false, true },
		{ "float refuses a string", VXScriptDataType::make_builtin(Variant::FLOAT), String("1"), false, false },
		{ "Array[int] refuses an untyped array", typed_array_of(Variant::INT), Array(), false, false },
		{ "Array[int] takes Array[int]", typed_array_of(Variant::INT), array_typed(Variant::INT), true, true },
		{ "Array[int] refuses Array[float]", typed_array_of(Variant::INT), array_typed(Variant::FLOAT), false, false },
		{ "dictionary types match", key_string_value_int, dictionary_typed(Variant::STRING, Variant::INT), true, true },
		{ "dictionary value type differs", key_string_value_int, dictionary_typed(Variant::STRING, Variant::FLOAT), false, false },
		{ "untyped dictionary refused", key_string_value_int, Dictionary(), false, false },
		{ "only the typed keys are compared", key_string_value_int, keys_only, true, true },
		{ "native takes a derived object", VXScriptDataType::make_native(StringName("VMBase")), derived, true, true },
		{ "native takes a null object", VXScriptDataType::make_native(StringName("VMBase")), Variant(static_cast<Object *>(nullptr)), true, true },
		{ "native takes nil", VXScriptDataType::make_native(StringName("VMBase")), Variant(), true, true },
		{ "native refuses another class", VXScriptDataType::make_native(StringName("VMBase")), plain, false, false },
		{ "native refuses a freed object", VXScriptDataType::make_native(StringName("VMBase")), stale, false, false },
		{ "native refuses a non-object", VXScriptDataType::make_native(StringName("VMBase")), 3, false, false },
	};
	// Each row is asked twice. The int 1 against float gives false, then true, since an int
	// converts to float. Every other row expects the same answer both times, so allowing
	// conversion does not loosen the container or object checks.
	for (const Case &c : cases) {
		EXPECT_EQ(c.type.is_type(c.value, false), c.exact) << c.name;
		EXPECT_EQ(c.type.is_type(c.value, true), c.converted) << c.name;
	}
	// The rows hold variants pointing at these two objects, so they are deleted only after the
	// loop. Plain Objects are not reference counted and need the explicit delete.
	memdelete(plain);
	memdelete(derived);
}

TEST(VXScriptDataType, ContainerElementTypes) {
	VXScriptDataType type;
	// Setting slot 1 on an empty list must grow it to two entries and leave slot 0 untyped, rather
	// than fail or store the type at index 0.
	type.set_container_element_type(1, VXScriptDataType::make_builtin(Variant::INT));
	ASSERT_EQ(type.container_element_types.size(), 2);
	EXPECT_FALSE(type.container_element_types[0].has_type);
	EXPECT_EQ(type.container_element_types[1].builtin_type, Variant::INT);

	// Both getters give an untyped result for index 5 of a two-entry list. This one does so as
	// part of its normal use, while the plain getter below also reports the bad index.
	EXPECT_FALSE(type.get_container_element_type_or_variant(5).has_type);
	ErrorCapture capture;
	EXPECT_FALSE(type.get_container_element_type(5).has_type);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("p_index"), std::string::npos);
}

// Untyped and native object types default to nil, and a builtin type to its zero value. Typed
// containers start out empty but must carry their element types, or the default would fail the
// type test of its own declaration.
TEST(VXScriptDataType, DefaultValues) {
	EXPECT_EQ(VXScriptFunction::_get_default_variant_for_data_type(VXScriptDataType()).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::_get_default_variant_for_data_type(VXScriptDataType::make_native(StringName("Object"))).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::_get_default_variant_for_data_type(VXScriptDataType::make_builtin(Variant::INT)), Variant(0));

	const Array array = VXScriptFunction::_get_default_variant_for_data_type(typed_array_of(Variant::INT));
	EXPECT_TRUE(array.is_empty());
	// The array stores its element type as an unsigned number, hence the cast of the enum value.
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::INT));

	VXScriptDataType dictionary_type = VXScriptDataType::make_builtin(Variant::DICTIONARY);
	dictionary_type.set_container_element_type(0, VXScriptDataType::make_builtin(Variant::STRING));
	dictionary_type.set_container_element_type(1, VXScriptDataType::make_builtin(Variant::INT));
	const Dictionary dictionary = VXScriptFunction::_get_default_variant_for_data_type(dictionary_type);
	EXPECT_EQ(dictionary.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(dictionary.get_typed_value_builtin(), uint32_t(Variant::INT));
}

// The raw pointers and counts read during execution are copies of what the vectors hold, so they
// have to be taken after the vectors are filled. Here finish() does that, and the last code word
// is then OPCODE_END, which the test never emits itself.
TEST(VXScriptFunctionRecord, CachedTablesFollowTheVectors) {
	Assembler a(1);
	a.op(OPCODE_ASSIGN, { local(0), a.constant(String("c")) });
	a.name(StringName("n"));
	VXScriptFunction *f = a.get();
	// Set before finish() so that the cached count sees it. The count is one less than the
	// vector's size: two entries here give _default_arg_count 1.
	f->default_arguments = Vector<int32_t>{ 0, 1 };
	a.finish();
	EXPECT_EQ(f->_code_size, f->code.size());
	EXPECT_EQ(f->_code_ptr[f->_code_size - 1], int32_t(OPCODE_END));
	EXPECT_EQ(f->_constant_count, 1);
	EXPECT_EQ(f->_global_names_count, 1);
	EXPECT_EQ(f->_default_arg_count, 1);
	EXPECT_EQ(f->_operator_funcs_count, 0);
	// An empty vector yields a null pointer along with the zero count, so code must look at the
	// count before it reads the table.
	EXPECT_EQ(f->_operator_funcs_ptr, nullptr);
}

// Run under the leak checker: the nested lambda records go with the outer one.
TEST(VXScriptFunctionRecord, DestroyingARecordDestroysItsLambdas) {
	// The records nest three deep and only the outermost is deleted, so its destructor has to
	// reach the innermost one through the middle one. Pushing a record into lambdas hands over its
	// ownership; deleting inner here as well would free it twice.
	VXScriptFunction *outer = memnew(VXScriptFunction);
	VXScriptFunction *inner = memnew(VXScriptFunction);
	inner->lambdas.push_back(memnew(VXScriptFunction));
	outer->lambdas.push_back(inner);
	outer->cache_tables();
	EXPECT_EQ(outer->_lambdas_count, 1);
	memdelete(outer);
}

TEST(VXScriptFunctionRecord, StackMemberStateReplaysScopes) {
	VXScriptFunction f;
	add_event(f, 2, 3, true, "a");
	add_event(f, 3, 4, true, "b");
	add_event(f, 4, 5, true, "a"); // An inner block redeclares a.
	add_event(f, 6, 5, false, "a");
	EXPECT_TRUE(live_at(f, 2).empty());
	EXPECT_EQ(live_at(f, 3), (std::vector<std::pair<std::string, int32_t>>{ { "a", 3 } }));
	// The inner a hides the outer one by changing its slot from 3 to 5, yet keeps the outer one's
	// place ahead of b.
	EXPECT_EQ(live_at(f, 5), (std::vector<std::pair<std::string, int32_t>>{ { "a", 5 }, { "b", 4 } }));
	EXPECT_EQ(live_at(f, 7), (std::vector<std::pair<std::string, int32_t>>{ { "a", 3 }, { "b", 4 } }));

	// A name that left scope and comes back takes a later place in the order.
	VXScriptFunction g;
	add_event(g, 2, 3, true, "a");
	add_event(g, 4, 3, false, "a");
	add_event(g, 5, 3, true, "b");
	add_event(g, 6, 4, true, "a");
	EXPECT_EQ(live_at(g, 7), (std::vector<std::pair<std::string, int32_t>>{ { "b", 3 }, { "a", 4 } }));

	// Pairs already in the list stay in front.
	List<Pair<StringName, int32_t>> stackvars;
	stackvars.push_back(Pair<StringName, int32_t>(StringName("x"), 9));
	g.debug_get_stack_member_state(7, &stackvars);
	// One pair was there before the call, and the replay appends b and a, which makes three.
	ASSERT_EQ(stackvars.size(), 3);
	EXPECT_EQ(stackvars.front()->get().first, StringName("x"));
}

TEST(VXScriptFunctionRecord, StackMemberStateSkipsARemovalOfAnUnknownName) {
	VXScriptFunction f;
	// This removal has no earlier addition to undo. It must be reported and skipped, with the
	// replay going on to the next event.
	add_event(f, 2, 3, false, "ghost");
	add_event(f, 3, 3, true, "a");
	ErrorCapture capture;
	EXPECT_EQ(live_at(f, 10), (std::vector<std::pair<std::string, int32_t>>{ { "a", 3 } }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!sdmap.has(sd.identifier)\" is true. Continuing.");
}
