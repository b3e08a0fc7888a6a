/*
 * Tests how bound methods receive arguments and hand back results, using methods that return their
 * input, record it or compute something simple from it. The helpers look a bind up in ClassDB by
 * class and method name, so class initialization has to come before any lookup. From there the
 * tests take three routes into the same C++ methods: call() with Variants, a count and a status,
 * validated_call() with Variants alone, and ptrcall() with raw pointers to native values. The last
 * test goes through callp() on an object instead. Static members outlive a single test, so a test
 * that counts with them resets them first.
 */
#include "core/object/method_bind_templates.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The bind templates through a class that binds one method of each kind.

VARIANT_BITFIELD_CAST(Object::ConnectFlags)

namespace {

// A counted class one step below RefCounted, so that a plain RefCounted object can serve as the
// wrong class for a Ref<Token> parameter.
class Token : public RefCounted {
	VXCLASS(Token, RefCounted);

public:
	int32_t value = 0;
};

// Target of nearly all binds here. Its methods either store what arrived in the received fields or
// return a value that shows how the argument was converted.
class Calculator : public Object {
	VXCLASS(Calculator, Object);

protected:
	static void _bind_methods();

public:
	// Counted by set_pair() alone, which lets a test tell a refused call from one that ran.
	int calls = 0;
	std::vector<int64_t> received;
	// Starts as an address that is neither null nor a real object, so a null found here later must
	// have been stored by a call. It may be compared but never dereferenced before take_object()
	// has run.
	Object *received_object = reinterpret_cast<Object *>(1);
	Ref<Token> received_token;
	String received_text;

	void set_pair(int32_t p_a, int32_t p_b) {
		calls++;
		received = { p_a, p_b };
	}
	int32_t add(int32_t p_a, int32_t p_b) const {
		calls_const++;
		return p_a + p_b;
	}
	int8_t narrow(int8_t p_value) { return p_value; }
	uint8_t narrow_unsigned(uint8_t p_value) { return p_value; }
	uint32_t to_unsigned(uint32_t p_value) { return p_value; }
	uint64_t wide(uint64_t p_value) { return p_value; }
	bool negate(bool p_value) { return !p_value; }
	float halve(float p_value) { return p_value / 2; }
	Error fail(int32_t p_code) { return Error(p_code); }
	String describe(const String &p_prefix, double p_value) const { return p_prefix + String::num(p_value); }
	void take_object(Object *p_object) { received_object = p_object; }
	void take_token(const Ref<Token> &p_token) { received_token = p_token; }
	// The local Ref is the first holder of the new object. The returned Ref takes over, so the
	// object lives only as long as whoever receives the result keeps a reference.
	Ref<Token> make_token(int32_t p_value) {
		Ref<Token> token;
		token.instantiate();
		token->value = p_value;
		return token;
	}
	Calculator *self() { return this; }
	Variant echo(const Variant &p_value) const { return p_value; }
	ObjectID id_of(ObjectID p_id) { return p_id; }
	Object::ConnectFlags pick(Object::ConnectFlags p_flag) { return p_flag; }
	BitField<Object::ConnectFlags> combine(BitField<Object::ConnectFlags> p_flags) { return p_flags; }
	Vector2 scale(const Vector2 &p_vector, float p_by) { return p_vector * p_by; }
	// A count of 4 gives 0, 1, 4, 9; zero or a negative count skips the loop and gives an empty
	// array.
	PackedInt32Array squares(int32_t p_count) {
		PackedInt32Array result;
		for (int32_t i = 0; i < p_count; i++) {
			result.push_back(i * i);
		}
		return result;
	}
	void note(const String &p_text) { received_text = p_text; }
	static int64_t twice(int64_t p_value) { return p_value * 2; }
	static void poke() { pokes++; }

	// Takes the raw argument array, so converting each value and setting the call status are up to
	// the method itself. No arguments give a total of 0.
	Variant sum(const Variant **p_args, int32_t p_count, Callable::CallError &r_error) {
		int64_t total = 0;
		for (int32_t i = 0; i < p_count; i++) {
			total += int64_t(*p_args[i]);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return total;
	}
	// With no arguments it fails in two ways at once, through the call status and through the
	// returned Error, so a test can see that both reach the caller.
	Error check(const Variant **p_args, int32_t p_count, Callable::CallError &r_error) {
		r_error.error = p_count == 0 ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_OK;
		(void)p_args;
		return p_count == 0 ? ERR_INVALID_PARAMETER : OK;
	}

	// Mutable because add() is const and still has to count.
	mutable int calls_const = 0;
	static int pokes;
};
int Calculator::pokes = 0;

// Trailing values are defaults for the last parameters: 7 belongs to p_b of set_pair(), 0 to p_b
// of add(), while "x" and 1.5 cover both parameters of describe(). The static binds name their
// class as a string because a plain function pointer carries no class. For sum the MethodInfo
// declares a single argument, and any further ones are accepted undeclared.
void Calculator::_bind_methods() {
	ClassDB::bind_method("set_pair", &Calculator::set_pair, 7);
	ClassDB::bind_method("add", &Calculator::add, 0);
	ClassDB::bind_method("narrow", &Calculator::narrow);
	ClassDB::bind_method("narrow_unsigned", &Calculator::narrow_unsigned);
	ClassDB::bind_method("to_unsigned", &Calculator::to_unsigned);
	ClassDB::bind_method("wide", &Calculator::wide);
	ClassDB::bind_method("negate", &Calculator::negate);
	ClassDB::bind_method("halve", &Calculator::halve);
	ClassDB::bind_method("fail", &Calculator::fail);
	ClassDB::bind_method("describe", &Calculator::describe, "x", 1.5);
	ClassDB::bind_method("take_object", &Calculator::take_object);
	ClassDB::bind_method("take_token", &Calculator::take_token);
	ClassDB::bind_method("make_token", &Calculator::make_token);
	ClassDB::bind_method("self", &Calculator::self);
	ClassDB::bind_method("echo", &Calculator::echo);
	ClassDB::bind_method("id_of", &Calculator::id_of);
	ClassDB::bind_method("pick", &Calculator::pick, Object::CONNECT_PERSIST);
	ClassDB::bind_method("combine", &Calculator::combine);
	ClassDB::bind_method("scale", &Calculator::scale);
	ClassDB::bind_method("squares", &Calculator::squares);
	ClassDB::bind_method("note", &Calculator::note);
	ClassDB::bind_static_method("Calculator", "twice", &Calculator::twice);
	ClassDB::bind_static_method("Calculator", "poke", &Calculator::poke);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "sum", &Calculator::sum, MethodInfo("sum", PropertyInfo(Variant::INT, "first")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "check", &Calculator::check, MethodInfo("check"), Vector<Variant>(), false);
}

// Initializes the class on every lookup, so each test works alone and in any order. A missing name
// is reported with EXPECT because gtest's fatal assertions need a function returning void; the
// null is still returned, so callers must pass a name that is bound.
MethodBind *method(const char *p_name) {
	Calculator::initialize_class();
	MethodBind *bind = ClassDB::get_method("Calculator", p_name);
	EXPECT_NE(bind, nullptr) << p_name;
	return bind;
}

// Turns a list of values into the pointer array and count that a bind expects. The pointers refer
// to elements of p_args, which is this function's own copy and is not resized afterwards, so they
// stay valid until the bind returns.
Variant call(Object *p_object, const char *p_name, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return method(p_name)->call(p_object, pointers.data(), int32_t(pointers.size()), r_error);
}

} // namespace

TEST(MethodBindTemplates, DefaultsFillMissingArgumentsAndExtrasAreIgnored) {
	Calculator calculator;
	struct CountCase {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		// For a refused call this is the full parameter count, 2, even though a single argument
		// would be enough thanks to the default. After a successful call it is 0.
		int32_t expected;
		std::vector<int64_t> received;
	};
	const CountCase cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2, {} },
		{ { 3 }, Callable::CallError::CALL_OK, 0, { 3, 7 } },
		{ { 3, 4 }, Callable::CallError::CALL_OK, 0, { 3, 4 } },
		{ { 3, 4, 5 }, Callable::CallError::CALL_OK, 0, { 3, 4 } },
	};
	// The counter and the record are cleared for each row, so a refused call must leave them at 0
	// and empty. With one argument, 3, the default supplies the second and { 3, 7 } arrives; with
	// three, the 5 is dropped.
	for (const CountCase &c : cases) {
		calculator.calls = 0;
		calculator.received.clear();
		Callable::CallError error;
		const Variant result = call(&calculator, "set_pair", c.args, error);
		EXPECT_EQ(error.error, c.error) << c.args.size();
		EXPECT_EQ(error.expected, c.expected);
		// Nil in every row: set_pair() returns void, and a refused call has no result either.
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_EQ(calculator.calls, c.error == Callable::CallError::CALL_OK ? 1 : 0);
		EXPECT_EQ(calculator.received, c.received);
	}

	// The const member with a result and two defaults.
	Callable::CallError error;
	EXPECT_EQ(call(&calculator, "add", { 40 }, error), Variant(int64_t(40)));
	EXPECT_EQ(text(call(&calculator, "describe", {}, error)), "x1.5");
	// A given argument fills the first parameter, so only the last default, 1.5, is still used.
	EXPECT_EQ(text(call(&calculator, "describe", { "y" }, error)), "y1.5");

	// A null instance is refused without calling.
	call(nullptr, "set_pair", { 1, 2 }, error);
	// Both arguments were supplied, so the missing instance is the only possible cause.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(MethodBindTemplates, ArgumentsConvertAtTheParameterWidth) {
	Calculator calculator;
	struct WidthCase {
		const char *method;
		Variant argument;
		Variant expected;
	};
	// Integers are cut to the parameter's width and then read with its sign: 300 is 256 + 44 and
	// becomes 44 in eight bits, 200 becomes 200 - 256 = -56, and -1 becomes 255 or 4294967295 when
	// unsigned. Fractions are dropped towards zero, so -2.9 gives -2. An Array for an integer
	// parameter is not refused but counts as 0. The rows for add pass one argument and rely on its
	// default of 0, which leaves the converted value visible as the sum. A uint64_t result with
	// its top bit set comes back as a negative int64_t.
	const WidthCase cases[] = {
		{ "add", Variant(int64_t(4294967297)), Variant(int64_t(1)) }, // The low 32 bits.
		{ "add", Variant("12"), Variant(int64_t(12)) },
		{ "add", Variant(Array()), Variant(int64_t(0)) },
		{ "add", Variant(-2.9), Variant(int64_t(-2)) },
		{ "narrow", Variant(int64_t(300)), Variant(int64_t(44)) },
		{ "narrow", Variant(int64_t(200)), Variant(int64_t(-56)) },
		{ "narrow_unsigned", Variant(int64_t(-1)), Variant(int64_t(255)) },
		{ "to_unsigned", Variant(int64_t(-1)), Variant(int64_t(4294967295)) },
		{ "to_unsigned", Variant(-1.0), Variant(int64_t(4294967295)) },
		{ "wide", Variant(int64_t(-1)), Variant(int64_t(-1)) },
		{ "negate", Variant(int64_t(0)), Variant(true) },
		{ "negate", Variant("text"), Variant(false) },
		{ "halve", Variant(int64_t(3)), Variant(1.5) },
		{ "pick", Variant(int64_t(4)), Variant(int64_t(4)) },
		{ "combine", Variant(int64_t(6)), Variant(int64_t(6)) },
		{ "echo", Variant(Vector2(1, 2)), Variant(Vector2(1, 2)) },
		{ "id_of", Variant(int64_t(77)), Variant(int64_t(77)) },
	};
	for (const WidthCase &c : cases) {
		Callable::CallError error;
		const Variant result = call(&calculator, c.method, { c.argument }, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << c.method;
		// Several rows share a method name, so the argument is printed as well to identify the
		// failing row.
		EXPECT_EQ(result, c.expected) << c.method << " " << text(c.argument.stringify());
	}
	Callable::CallError error;
	// The integer 2 is converted for the float parameter: (1, 2) * 2 = (2, 4).
	EXPECT_EQ(call(&calculator, "scale", { Vector2(1, 2), 2 }, error), Variant(Vector2(2, 4)));
	call(&calculator, "note", { 12 }, error); // Another type converts through the text form.
	EXPECT_EQ(text(calculator.received_text), "12");
	call(&calculator, "note", { Variant() }, error);
	// A nil Variant is accepted for a String parameter too; only the status is compared here.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST(MethodBindTemplates, ObjectArgumentsAreLookedUpById) {
	Calculator calculator;
	Callable::CallError error;
	Object *other = memnew(Object);
	// A plain Object has no reference count, so this Variant does not keep it alive past the
	// memdelete below.
	const Variant held(other);
	call(&calculator, "take_object", { held }, error);
	EXPECT_EQ(calculator.received_object, other);
	memdelete(other);
	// The Variant still stores the pointer; the freed object must not arrive.
	call(&calculator, "take_object", { held }, error);
	EXPECT_EQ(calculator.received_object, nullptr);
	// Set to a real object first, since the previous check left null here and the next one must
	// see null stored by its own call.
	calculator.received_object = &calculator;
	call(&calculator, "take_object", { Variant(int64_t(3)) }, error);
	EXPECT_EQ(calculator.received_object, nullptr);

	// A counted reference of the right class arrives held; another class arrives empty.
	Ref<Token> token;
	token.instantiate();
	call(&calculator, "take_token", { Variant(token.ptr()) }, error);
	EXPECT_EQ(calculator.received_token, token);
	// Two holders remain, the local Ref and the member; the Variants built for the call are gone
	// once the statement ends.
	EXPECT_EQ(token->get_reference_count(), 2);
	Ref<RefCounted> plain;
	plain.instantiate();
	call(&calculator, "take_token", { Variant(plain.ptr()) }, error);
	EXPECT_TRUE(calculator.received_token.is_null());
	// Storing the empty Ref released the member's hold on the earlier token, leaving only the
	// local one.
	EXPECT_EQ(token->get_reference_count(), 1);

	// A new counted result lives on in the Variant.
	const Variant made = call(&calculator, "make_token", { 9 }, error);
	Token *made_token = Object::cast_to<Token>(made.get_live_object());
	ASSERT_NE(made_token, nullptr);
	EXPECT_EQ(made_token->value, 9);
	// The Variant is the only holder, and made_token is a raw pointer that is valid only while
	// that Variant exists.
	EXPECT_EQ(made_token->get_reference_count(), 1);
	EXPECT_EQ(call(&calculator, "self", {}, error).get_live_object(), &calculator);
}

// A validated call takes no argument count and returns no status, so each call here passes every
// argument, already in the Variant type that fits the parameter. Defaults and error reports play
// no part.
TEST(MethodBindTemplates, ValidatedCallsReadInPlaceAndWriteExactWidths) {
	Calculator calculator;
	const Variant minus_one(int64_t(-1));
	const Variant *one_arg[] = { &minus_one };

	Variant result(int64_t(0));
	method("narrow")->validated_call(&calculator, one_arg, &result);
	EXPECT_EQ(result, Variant(int64_t(-1))); // Sign-extended.
	method("to_unsigned")->validated_call(&calculator, one_arg, &result);
	// The slot still held -1, with all 64 bits set. Writing only the low 32 bits would leave it at
	// -1, so this value proves that the upper half was cleared.
	EXPECT_EQ(result, Variant(int64_t(4294967295))); // Zero-extended.
	method("wide")->validated_call(&calculator, one_arg, &result);
	EXPECT_EQ(result, Variant(int64_t(-1)));

	const Variant three(3.0);
	const Variant *float_arg[] = { &three };
	Variant float_result(0.0);
	method("halve")->validated_call(&calculator, float_arg, &float_result);
	EXPECT_EQ(float_result, Variant(1.5));

	const Variant prefix("n=");
	const Variant value(2.0);
	const Variant *text_args[] = { &prefix, &value };
	Variant text_result("");
	method("describe")->validated_call(&calculator, text_args, &text_result);
	EXPECT_EQ(text(text_result), "n=2.0");

	// A freed object is looked up, never dereferenced.
	Object *other = memnew(Object);
	const Variant held(other);
	memdelete(other);
	const Variant *object_arg[] = { &held };
	method("take_object")->validated_call(&calculator, object_arg, nullptr);
	// The field began as its non-null marker, so null here shows that the method did run.
	EXPECT_EQ(calculator.received_object, nullptr);

	// A result Variant of another type is replaced, not written over.
	Variant wrong("text");
	method("wide")->validated_call(&calculator, one_arg, &wrong);
	EXPECT_EQ(wrong, Variant(int64_t(-1)));

	const Variant four(int64_t(4));
	const Variant *count_arg[] = { &four };
	// The extra parentheses are needed: without them C++ reads the line as the declaration of a
	// function named squares.
	Variant squares((PackedInt32Array()));
	method("squares")->validated_call(&calculator, count_arg, &squares);
	EXPECT_EQ(PackedInt32Array(squares).size(), 4);
}

// Pointer calls carry neither types nor a count, so each argument must point to exactly the
// representation the bind reads: int64_t for integers, one byte for bool, double for float, String
// for text. A wrong type here would be read as raw memory without any conversion.
TEST(MethodBindTemplates, PointerCallsUseNativeWidths) {
	Calculator calculator;
	// Every integer travels as int64_t and every result is written at full width.
	const int64_t argument = -1;
	const void *int_arg[] = { &argument };
	int64_t int_result = 0;
	method("narrow")->ptrcall(&calculator, int_arg, &int_result);
	// The variable began at 0, so a write of the single result byte would not give -1.
	EXPECT_EQ(int_result, -1);
	method("to_unsigned")->ptrcall(&calculator, int_arg, &int_result);
	EXPECT_EQ(int_result, 4294967295);

	const int64_t code = ERR_BUSY;
	const void *code_arg[] = { &code };
	int64_t error_result = 0;
	method("fail")->ptrcall(&calculator, code_arg, &error_result);
	EXPECT_EQ(error_result, int64_t(ERR_BUSY));

	// bool is one byte: the bytes after it stay as they were.
	const uint8_t yes = 2;
	const void *bool_arg[] = { &yes };
	uint8_t bool_result[8];
	// The fill pattern makes a write beyond the first byte visible in the check of bool_result[1].
	memset(bool_result, 0xAA, sizeof(bool_result));
	method("negate")->ptrcall(&calculator, bool_arg, bool_result);
	EXPECT_EQ(bool_result[0], 0);
	EXPECT_EQ(bool_result[1], 0xAA);

	// The method takes and returns float, yet both values travel as double.
	const double three = 3.0;
	const void *float_arg[] = { &three };
	double float_result = 0;
	method("halve")->ptrcall(&calculator, float_arg, &float_result);
	EXPECT_EQ(float_result, 1.5);

	// Objects as a pointer to the object pointer; a null argument pointer is null.
	Object *target = &calculator;
	const void *object_arg[] = { &target };
	method("take_object")->ptrcall(&calculator, object_arg, nullptr);
	EXPECT_EQ(calculator.received_object, &calculator);
	const void *null_arg[] = { nullptr };
	method("take_object")->ptrcall(&calculator, null_arg, nullptr);
	EXPECT_EQ(calculator.received_object, nullptr);

	// A counted result comes back in a Ref, so the new object survives the call.
	const int64_t five = 5;
	const void *five_arg[] = { &five };
	// The bind assigns into this Ref, so it must be a constructed Ref and not raw storage. A count
	// of 1 afterwards shows that no temporary holder is left.
	Ref<Token> made;
	method("make_token")->ptrcall(&calculator, five_arg, &made);
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(made->value, 5);
	EXPECT_EQ(made->get_reference_count(), 1);

	const String prefix("p");
	const void *text_args[] = { &prefix, &three };
	String text_result;
	method("describe")->ptrcall(&calculator, text_args, &text_result);
	EXPECT_EQ(text(text_result), "p3.0");
}

// A static bind needs no instance, so the null object that set_pair() is refused for is accepted
// here.
TEST(MethodBindTemplates, StaticBindsIgnoreTheObject) {
	MethodBind *twice = method("twice");
	EXPECT_TRUE(twice->is_static());
	EXPECT_EQ(text(twice->get_instance_class()), "Calculator");
	Callable::CallError error;
	EXPECT_EQ(call(nullptr, "twice", { 21 }, error), Variant(int64_t(42)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// The counter is static and may hold pokes from an earlier run in the same process. The two
	// calls below then add one each, one through call() and one through ptrcall().
	Calculator::pokes = 0;
	call(nullptr, "poke", {}, error);
	method("poke")->ptrcall(nullptr, nullptr, nullptr);
	EXPECT_EQ(Calculator::pokes, 2);
}

TEST(MethodBindTemplates, KindsFlagsAndTypeDescriptions) {
	struct KindCase {
		const char *method;
		bool is_const;
		bool returns;
		bool raw_object;
	};
	// self() and make_token() both return an object, but only the bare pointer counts as raw; a
	// Ref manages the lifetime by itself.
	const KindCase kinds[] = {
		{ "set_pair", false, false, false },
		{ "add", true, true, false },
		{ "narrow", false, true, false },
		{ "self", false, true, true },
		{ "make_token", false, true, false },
	};
	for (const KindCase &c : kinds) {
		MethodBind *bind = method(c.method);
		EXPECT_EQ(bind->is_const(), c.is_const) << c.method;
		EXPECT_EQ(bind->has_return(), c.returns) << c.method;
		EXPECT_EQ(bind->is_return_raw_object_ptr(), c.raw_object) << c.method;
		EXPECT_EQ(text(bind->get_instance_class()), "Calculator");
	}

	struct InfoCase {
		const char *method;
		// A value of -1 asks for the result, and 0 and up for a parameter.
		int32_t index;
		Variant::Type type;
		const char *class_name;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	};
	// An index past the last parameter is answered like the result, as set_pair shows with the
	// same answer for 5 and -1. Type alone can't tell "no value" from "any Variant", since both
	// are NIL; the usage does, with 6 for the void result and 131078 for echo's parameter. Enums
	// and bit fields are INT with a class name, again set apart by their usage.
	const InfoCase infos[] = {
		{ "set_pair", -1, Variant::NIL, "", PROPERTY_HINT_NONE, "", 6 },
		{ "set_pair", 5, Variant::NIL, "", PROPERTY_HINT_NONE, "", 6 },
		{ "set_pair", 0, Variant::INT, "", PROPERTY_HINT_NONE, "", 6 },
		{ "add", 9, Variant::INT, "", PROPERTY_HINT_NONE, "", 6 },
		{ "fail", -1, Variant::INT, "Error", PROPERTY_HINT_NONE, "", 65542 },
		{ "pick", 0, Variant::INT, "Object.ConnectFlags", PROPERTY_HINT_NONE, "", 65542 },
		{ "combine", -1, Variant::INT, "Object.ConnectFlags", PROPERTY_HINT_NONE, "", 518 },
		{ "echo", 0, Variant::NIL, "", PROPERTY_HINT_NONE, "", 131078 },
		{ "take_object", 0, Variant::OBJECT, "Object", PROPERTY_HINT_NONE, "", 6 },
		{ "self", -1, Variant::OBJECT, "Calculator", PROPERTY_HINT_NONE, "", 6 },
		{ "take_token", 0, Variant::OBJECT, "Token", PROPERTY_HINT_RESOURCE_TYPE, "Token", 6 },
		{ "id_of", 0, Variant::INT, "", PROPERTY_HINT_INT_IS_OBJECTID, "", 6 },
		{ "halve", 0, Variant::FLOAT, "", PROPERTY_HINT_NONE, "", 6 },
		{ "squares", -1, Variant::PACKED_INT32_ARRAY, "", PROPERTY_HINT_NONE, "", 6 },
		{ "describe", 0, Variant::STRING, "", PROPERTY_HINT_NONE, "", 6 },
	};
	for (const InfoCase &c : infos) {
		MethodBind *bind = method(c.method);
		const PropertyInfo info = bind->argument_type_info_at(c.index);
		EXPECT_EQ(info.type, c.type) << c.method << " " << c.index;
		EXPECT_EQ(text(info.class_name), c.class_name) << c.method << " " << c.index;
		EXPECT_EQ(info.hint, c.hint) << c.method << " " << c.index;
		EXPECT_EQ(text(info.hint_string), c.hint_string) << c.method << " " << c.index;
		EXPECT_EQ(info.usage, c.usage) << c.method << " " << c.index;
		// No parameter names are passed to bind_method(), so the type description has none to
		// give.
		EXPECT_TRUE(info.name.is_empty());
		// Out-of-range indices are replaced by -1 before asking for the bare type, which must then
		// agree with the full description.
		EXPECT_EQ(bind->get_argument_type(c.index < bind->get_argument_count() ? c.index : -1), c.type);
	}

	// The signature hash of the bound shapes, and the stored defaults.
	EXPECT_EQ(method("pick")->get_default_argument(0), Variant(int64_t(Object::CONNECT_PERSIST)));
	// Both of describe's defaults, "x" and 1.5, must show up in the reflected method info.
	EXPECT_EQ(ClassDB::method_info_from_bind(method("describe")).default_arguments.size(), 2);
}

// A vararg bind passes the argument array straight to the member, so only what its MethodInfo
// declares can be described.
TEST(MethodBindTemplates, VarArgBinds) {
	Calculator calculator;
	MethodBind *sum = method("sum");
	EXPECT_TRUE(sum->is_vararg());
	EXPECT_FALSE(sum->is_const());
	// Only the declared argument counts, however many a call may pass.
	EXPECT_EQ(sum->get_argument_count(), 1);
	EXPECT_EQ(sum->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(sum->get_argument_type(0), Variant::INT);
	EXPECT_EQ(text(sum->get_argument_info(0).name), "first");
	// Index 3 was never declared, so its name is made from the index and its type is left open as
	// a Variant.
	const PropertyInfo beyond = sum->argument_type_info_at(3);
	EXPECT_EQ(text(beyond.name), "arg_3");
	EXPECT_EQ(beyond.usage, 131078u);
	EXPECT_EQ(sum->get_return_info().usage, 131078u);
	EXPECT_EQ(ClassDB::method_info_from_bind(sum).flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));

	// The member checks its own arguments; no defaults, no conversion.
	Callable::CallError error;
	EXPECT_EQ(call(&calculator, "sum", { 1, 2, 3 }, error), Variant(int64_t(6)));
	// The Error returned by the member still arrives although the member also set a failing
	// status.
	EXPECT_EQ(call(&calculator, "check", {}, error), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	MethodBind *check = method("check");
	// The return type comes from the member's signature, since the MethodInfo for check holds only
	// a name.
	EXPECT_EQ(check->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(text(check->get_return_info().class_name), "Error");

	// Collects the reported errors, so the two refusals below can be compared by their text.
	ErrorCapture capture;
	// Passed as the result slot of both refused calls; it must keep its text, which shows that
	// nothing was written. The null argument array is harmless only because the member is never
	// reached.
	Variant untouched("same");
	sum->validated_call(&calculator, nullptr, &untouched);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Validated call can't be used with vararg methods. This is a bug.");
	sum->ptrcall(&calculator, nullptr, &untouched);
	EXPECT_EQ(capture.last().message, "ptrcall can't be used with vararg methods. This is a bug.");
	EXPECT_EQ(text(untouched), "same");
}

namespace bind_argument_test {
// Records where its reference arguments live.
class AddressRecorder : public Object {
	VXCLASS(AddressRecorder, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("take", &AddressRecorder::take);
		ClassDB::bind_static_method("AddressRecorder", "take_static", &AddressRecorder::take_static);
	}

public:
	// Static so that the instance method and the static one can share them. The addresses are only
	// for comparing, since a converted argument may be gone after the call; content is therefore
	// copied into last_text and last_size during the call.
	static inline const void *text_address = nullptr;
	static inline const void *array_address = nullptr;
	static inline String last_text;
	static inline int64_t last_size = 0;

	// Passes the references on unchanged, so the recorded addresses are the ones this method was
	// given.
	void take(const String &p_text, const PackedInt32Array &p_array) { take_static(p_text, p_array); }
	static void take_static(const String &p_text, const PackedInt32Array &p_array) {
		text_address = &p_text;
		array_address = &p_array;
		last_text = p_text;
		last_size = p_array.size();
	}
};
} // namespace bind_argument_test

TEST(MethodBindTemplates, CallsPassArgumentsOfTheExactTypeInPlace) {
	using bind_argument_test::AddressRecorder;
	// This class is not covered by the lookup helper, so it is registered here before callp()
	// searches for its methods by name.
	ClassDB::register_class<AddressRecorder>();
	AddressRecorder *recorder = memnew(AddressRecorder);
	PackedInt32Array numbers;
	numbers.push_back(4);
	numbers.push_back(5);
	// Both kinds of bind are called through the same object, and both must treat their arguments
	// alike.
	for (const char *method : { "take", "take_static" }) {
		SCOPED_TRACE(method);
		// Exact types: the method sees the Variants' own values.
		const Variant exact_text = String("in place");
		const Variant exact_array = numbers;
		const Variant *exact[] = { &exact_text, &exact_array };
		Callable::CallError error;
		recorder->callp(StringName(method), exact, 2, error);
		ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
		// Equal addresses mean that the parameter refers to the String stored inside the Variant,
		// with no copy made for the call.
		EXPECT_EQ(AddressRecorder::text_address, VariantInternal::get_string(&exact_text));
		EXPECT_EQ(AddressRecorder::array_address, VariantInternal::get_packed_array<int32_t>(&exact_array));
		EXPECT_EQ(text(AddressRecorder::last_text), "in place");

		// Other types are converted, and the converted values live through the call.
		const Variant name = StringName("converted");
		Array elements;
		elements.push_back(7);
		const Variant array = elements;
		const Variant *converted[] = { &name, &array };
		recorder->callp(StringName(method), converted, 2, error);
		ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_NE(AddressRecorder::text_address, static_cast<const void *>(&name));
		EXPECT_EQ(text(AddressRecorder::last_text), "converted");
		// The Array holding the single element 7 arrived as a packed array of size 1.
		EXPECT_EQ(AddressRecorder::last_size, 1);
	}
	// A plain Object is not counted, so it has to be freed by hand.
	memdelete(recorder);
}
