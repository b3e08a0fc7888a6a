// The three call forms of every registered built-in method of the containers, the packed
// arrays, Callable, Signal, NodePath and RID agree: the call by name, the validated entry and
// the pointer entry give the same result, leave the base in the same state, make the same
// calls on the targets and report the same number of errors. Every base is built afresh for
// each form, so a method that changes its base starts from the same value in each.
//
// Integer arguments are tried small (valid positions and offsets) and as negative numbers
// whose low 32 bits are small, so that a form which narrowed a 64-bit index, or widened a
// 32-bit one, would part from the others.

#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/object/message_queue.h"
#include "core/variant/variant_call.h"

#include "tests/core/variant/callable_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace variant_call_container_forms_test {
namespace {

using callable_test::RecordingObject;
using container_test::make_array;
using container_test::make_dictionary;
using variant_test::text;

// The object that Callable and Signal bases and arguments point at, and the state it keeps
// between forms (its recorded calls, connections, queued deferred calls), cleared after each.
struct FormsTargets {
	// Owned by this struct: made in the constructor and freed in the destructor. The Callables and
	// Signals handed out below refer to it, so none of them may be called or emitted after the
	// struct is gone.
	RecordingObject *object = nullptr;
	// The custom Callable keeps recording through the address of this vector, so the struct has to
	// stay where it was built; a copied or moved one would still record into the old vector.
	std::vector<callable_test::RecordedCall> custom_calls;
	Callable custom; // Records into custom_calls.

	Callable record() const { return Callable(object, "record"); }
	Signal signal() const { return Signal(object, "property_list_changed"); }

	// What the targets saw since the last reset, and then a clean slate.
	std::vector<Variant> take_calls() {
		// Deferred calls are still queued at this point. Flushing first puts them among the calls
		// of the form that queued them; otherwise they would run later and be counted against the
		// next form.
		MessageQueue::get_main_singleton()->flush();
		std::vector<Variant> seen;
		for (const callable_test::RecordedCall &call : object->calls) {
			// Each call is flattened to its method name followed by its arguments, so record(1,
			// "x") adds three values: "record", 1 and "x". Two forms then compare as plain lists.
			seen.push_back(call.method);
			seen.insert(seen.end(), call.arguments.begin(), call.arguments.end());
		}
		// Custom calls follow all the object's calls and are headed by the peer id instead of a
		// method name. The order within each recorder is kept, but not how the two interleaved.
		for (const callable_test::RecordedCall &call : custom_calls) {
			seen.push_back(call.peer_id);
			seen.insert(seen.end(), call.arguments.begin(), call.arguments.end());
		}
		object->calls.clear();
		custom_calls.clear();
		// A form that ran connect leaves a connection behind, and the next form would then start
		// from a connected signal. The check comes first because other methods leave nothing to
		// disconnect.
		if (object->is_connected("property_list_changed", record())) {
			object->disconnect("property_list_changed", record());
		}
		return seen;
	}

	FormsTargets() {
		object = memnew(RecordingObject);
		custom = callable_test::recording_callable(&custom_calls);
	}
	~FormsTargets() { memdelete(object); }
};

// A maker receives the targets so that Callable and Signal bases can point at the live object;
// makers of the other types ignore them.
typedef std::function<Variant(FormsTargets &)> BaseMaker;

// Several samples repeat a value, so forward and backward searches can give different positions. A
// type without a sample records a failure and yields NIL, and the run goes on.
Variant packed_sample(Variant::Type p_type) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
			// Sixteen bytes leave room for an eight-byte read or write at the small offset 1,
			// which ends at byte 9.
			return PackedByteArray({ 1, 2, 3, 0xFF, 0, 0x80, 0x3C, 0x00, 0xFE, 0xFF, 0x41, 0x00, 0x7F, 0x10, 0x20, 0x30 });
		case Variant::PACKED_INT32_ARRAY:
			// The value 1 stands at positions 1 and 4. With the small arguments a search is for 1
			// from position 2, so forwards it meets position 4 and backwards position 1.
			return PackedInt32Array({ 3, 1, 2, -5, 1 });
		case Variant::PACKED_INT64_ARRAY:
			// 2^40 has only zeros in its low 32 bits, so a form that cut elements to 32 bits would
			// turn it into 0.
			return PackedInt64Array({ 3, 1, 2, int64_t(1) << 40, 1 });
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array({ 1.5f, -2.0f, 0.1f, 2.5f });
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array({ 1.5, -2.0, 0.1, 2.5 });
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray({ "b", "a", "", "b" });
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array({ Vector2(1, 2), Vector2(0, 1), Vector2(1, 1) });
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array({ Vector3(1, 2, 3), Vector3(1, 1, 9), Vector3(0, 5, 5) });
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray({ Color(1, 0, 0, 1), Color(0.5f, 0.25f, 1, 1), Color(0, 0, 0, 0) });
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array({ Vector4(1, 2, 3, 4), Vector4(0, 0, 0, 1) });
		default:
			ADD_FAILURE() << "no packed sample of type " << text(Variant::get_type_name(p_type));
			return Variant();
	}
}

// A value of a declared argument type; p_index varies the values between arguments.
Variant forms_argument(Variant::Type p_type, int p_index, bool p_wide, FormsTargets &p_targets) {
	switch (p_type) {
		// A declared NIL means any value is accepted. The integer 2 occurs in the second array
		// base and is a key of the filled dictionary, so lookups can succeed; a later argument
		// gets a string instead.
		case Variant::NIL:
			return p_index == 0 ? Variant(2) : Variant("x");
		case Variant::BOOL:
			return p_index % 2 == 0;
		// For index 1 the small value is 2 and the wide one is -4294967296 + 1 + 1 = -4294967294.
		// Cut to 32 bits the wide value also becomes 2, so a narrowing form would act on a valid
		// position while the others see a negative one.
		case Variant::INT:
			// Negative as 64 bits, 1 + p_index in the low 32 bits.
			return p_wide ? int64_t(-4294967296) + 1 + p_index : int64_t(1 + p_index);
		case Variant::FLOAT:
			return 2.5 + p_index;
		case Variant::STRING:
			return "b";
		case Variant::STRING_NAME:
			return StringName("record");
		// This and the vector and color values below each equal an element of the matching packed
		// sample, so has, find and count have something to match.
		case Variant::VECTOR2:
			return Vector2(1, 2);
		case Variant::VECTOR3:
			return Vector3(1, 1, 9);
		case Variant::VECTOR4:
			return Vector4(0, 0, 0, 1);
		case Variant::COLOR:
			return Color(0.5f, 0.25f, 1, 1);
		case Variant::CALLABLE:
			return p_targets.record();
		case Variant::ARRAY:
			return make_array({ 1, "x" });
		// The key "a" is also in the filled dictionary base, so a merge meets a key that both
		// sides hold.
		case Variant::DICTIONARY:
			return make_dictionary({ { "a", 1 } });
		default:
			return packed_sample(p_type);
	}
}

// The bases of each type, made afresh for every form.
std::vector<BaseMaker> forms_bases(Variant::Type p_type) {
	// The first base of each type is its empty or null value, which takes every method through its
	// empty case; the later ones hold content.
	switch (p_type) {
		case Variant::ARRAY:
			return {
				[](FormsTargets &) { return Variant(Array()); },
				[](FormsTargets &) { return Variant(make_array({ 3, 1, 2, 3 })); },
				[](FormsTargets &) { return Variant(make_array({ "b", "a", make_array({ 1 }) })); },
			};
		case Variant::DICTIONARY:
			return {
				[](FormsTargets &) { return Variant(Dictionary()); },
				[](FormsTargets &) { return Variant(make_dictionary({ { "a", 1 }, { 2, "x" }, { "b", make_array({ 1 }) } })); },
			};
		// A null Callable, one naming a method of the object, and a custom one: three kinds whose
		// calls take different routes.
		case Variant::CALLABLE:
			return {
				[](FormsTargets &) { return Variant(Callable()); },
				[](FormsTargets &p_targets) { return Variant(p_targets.record()); },
				[](FormsTargets &p_targets) { return Variant(p_targets.custom); },
			};
		case Variant::SIGNAL:
			return {
				[](FormsTargets &) { return Variant(Signal()); },
				[](FormsTargets &p_targets) { return Variant(p_targets.signal()); },
			};
		// This path has three names and two subnames, so index 1 is valid for both get_name and
		// get_subname.
		case Variant::NODE_PATH:
			return {
				[](FormsTargets &) { return Variant(NodePath()); },
				[](FormsTargets &) { return Variant(NodePath("/root/a/b:c:d")); },
			};
		// The id 2^40 needs more than 32 bits, so a form that truncated it would return 0.
		case Variant::RID:
			return {
				[](FormsTargets &) { return Variant(::RID()); },
				[](FormsTargets &) { return Variant(::RID::from_uint64(uint64_t(1) << 40)); },
			};
		// The remaining types are the packed arrays. The empty one is built by the type's
		// constructor without arguments, which keeps this branch free of a case per type.
		default:
			return {
				[p_type](FormsTargets &) {
					Variant empty;
					Callable::CallError ce;
					Variant::construct(p_type, empty, nullptr, 0, ce);
					return empty;
				},
				[p_type](FormsTargets &) { return packed_sample(p_type); },
			};
	}
}

// A Variant of a type holding its default value, ready to receive a result in place.
Variant forms_result_of_type(Variant::Type p_type) {
	// NIL stands both for a result of any type and for no result. Starting from a string exposes
	// an entry that should write a result but leaves the slot alone, since the old text would then
	// be compared.
	if (p_type == Variant::NIL) {
		return "held before";
	}
	// The slot must already hold the declared type, because the pointer form writes straight into
	// the stored value and does not set the Variant's type.
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_type, result, nullptr, 0, ce);
	return result;
}

struct FormsOutcome {
	Variant result;
	// Kept as a bare pointer because the pointer form never puts an object into a Variant; all
	// three forms are compared by address.
	Object *object = nullptr; // An OBJECT result.
	Variant base;
	std::vector<Variant> calls;
	size_t reports = 0; // Error reports and printed lines.
};

struct FormsCall {
	Variant::Type type;
	StringName method;
	// Refers to an element of the caller's list of makers, so a call description must not outlive
	// that list.
	const BaseMaker &make_base;
	std::vector<Variant> args;
	bool is_static;
	bool is_vararg;
	Variant::Type return_type;
};

// The pointers lead into p_args, which must stay alive and unchanged in size while they are used.
std::vector<const Variant *> forms_pointers(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

// The outcome of this form is the one the other two are measured against.
FormsOutcome forms_by_name(const FormsCall &p_call, FormsTargets &p_targets) {
	FormsOutcome outcome;
	outcome.base = p_call.make_base(p_targets);
	std::vector<const Variant *> pointers = forms_pointers(p_call.args);
	Callable::CallError ce;
	// Each form reseeds with the same number just before its call, so methods that draw random
	// numbers, such as shuffle and pick_random, see the same sequence in all three.
	Math::seed(7);
	{
		// The captures open after the base is built, so only reports from the call and its
		// deferred calls count. Both counts are read before the scope ends.
		ErrorCapture capture;
		PrintCapture printed;
		if (p_call.is_static) {
			Variant::call_static_by_name(p_call.type, p_call.method, pointers.data(), int(pointers.size()), outcome.result, ce);
		} else {
			outcome.base.callp(p_call.method, pointers.data(), int(pointers.size()), outcome.result, ce);
		}
		outcome.calls = p_targets.take_calls();
		outcome.reports = capture.count() + printed.count();
	}
	// A vararg method may report a call error as part of its normal outcome, as when the null
	// Callable is called, so only fixed signatures must answer CALL_OK. Bad indices in those show
	// up as reports instead.
	if (!p_call.is_vararg) {
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	if (p_call.return_type == Variant::OBJECT) {
		outcome.object = outcome.result.get_live_object();
	}
	return outcome;
}

FormsOutcome forms_validated(const FormsCall &p_call, FormsTargets &p_targets) {
	FormsOutcome outcome;
	outcome.base = p_call.make_base(p_targets);
	outcome.result = forms_result_of_type(p_call.return_type);
	std::vector<const Variant *> pointers = forms_pointers(p_call.args);
	Math::seed(7);
	ErrorCapture capture;
	PrintCapture printed;
	// The validated entry has no error argument: it relies on arguments of the declared types and
	// a prepared result slot. A static method gets a null base, though a base is still built and
	// compared.
	Variant::get_validated_builtin_method(p_call.type, p_call.method)(p_call.is_static ? nullptr : &outcome.base, pointers.data(), int(pointers.size()), &outcome.result);
	outcome.calls = p_targets.take_calls();
	outcome.reports = capture.count() + printed.count();
	if (p_call.return_type == Variant::OBJECT) {
		outcome.object = outcome.result.get_live_object();
	}
	return outcome;
}

FormsOutcome forms_pointer(const FormsCall &p_call, FormsTargets &p_targets) {
	FormsOutcome outcome;
	outcome.base = p_call.make_base(p_targets);
	outcome.result = forms_result_of_type(p_call.return_type);
	std::vector<const void *> raw;
	for (size_t i = 0; i < p_call.args.size(); i++) {
		// Vararg methods take every argument as a whole Variant, even declared ones such as the
		// peer id of rpc_id. The vararg test comes first, so the extra arguments never ask for a
		// type past the declared ones. A fixed argument goes as a pointer to its stored value
		// unless it is declared NIL.
		const bool any = p_call.is_vararg || Variant::get_builtin_method_argument_type(p_call.type, p_call.method, int(i)) == Variant::NIL;
		raw.push_back(any ? static_cast<const void *>(&p_call.args[i]) : VariantInternal::get_opaque_pointer(&p_call.args[i]));
	}
	// An object result is a bare pointer slot: no reference is taken.
	Object *object_slot = nullptr;
	// The result pointer has three shapes: the whole Variant for NIL, the address of the bare slot
	// for an object, and the stored value inside the prepared Variant for anything else.
	void *result = &outcome.result;
	if (p_call.return_type == Variant::OBJECT) {
		result = &object_slot;
	} else if (p_call.return_type != Variant::NIL) {
		result = VariantInternal::get_opaque_pointer(&outcome.result);
	}
	Math::seed(7);
	ErrorCapture capture;
	PrintCapture printed;
	void *raw_base = p_call.is_static ? nullptr : VariantInternal::get_opaque_pointer(&outcome.base);
	Variant::get_ptr_builtin_method(p_call.type, p_call.method)(raw_base, raw.data(), result, int(raw.size()));
	outcome.calls = p_targets.take_calls();
	outcome.reports = capture.count() + printed.count();
	outcome.object = object_slot;
	return outcome;
}

// The types are compared first, so a form that answered the integer 1 where another gave the float
// 1.0 does not pass as equal.
bool forms_same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

// Runs every method of p_type on every base, twice (small and wide integers); returns how
// many methods it visited.
int check_forms_of_type(Variant::Type p_type) {
	// One set of targets serves every call of this run, which works because each form ends with
	// take_calls and so hands on a clean state.
	FormsTargets targets;
	const std::vector<BaseMaker> bases = forms_bases(p_type);
	List<StringName> methods;
	Variant::get_builtin_method_list(p_type, &methods);
	for (const StringName &method : methods) {
		SCOPED_TRACE(text(Variant::get_type_name(p_type)) + "." + text(method));
		const bool is_vararg = Variant::is_builtin_method_vararg(p_type, method);
		const bool has_result = Variant::has_builtin_method_return_value(p_type, method);
		for (int wide = 0; wide < 2; wide++) {
			std::vector<Variant> args;
			// The arguments are built once for each integer size and shared by every base and
			// form; only the bases are made afresh.
			for (int i = 0; i < Variant::get_builtin_method_argument_count(p_type, method); i++) {
				args.push_back(forms_argument(Variant::get_builtin_method_argument_type(p_type, method, i), i, wide != 0, targets));
			}
			// Two undeclared values of different types follow the declared ones, so rpc_id is
			// called with an integer, "extra" and a vector.
			if (is_vararg) {
				args.push_back("extra");
				args.push_back(Vector2(1, 2));
			}
			for (size_t b = 0; b < bases.size(); b++) {
				SCOPED_TRACE("base " + std::to_string(b) + (wide ? ", wide integers" : ""));
				const FormsCall call = { p_type, method, bases[b], args, Variant::is_builtin_method_static(p_type, method), is_vararg,
					Variant::get_builtin_method_return_type(p_type, method) };
				const FormsOutcome by_name = forms_by_name(call, targets);
				const FormsOutcome validated = forms_validated(call, targets);
				const FormsOutcome pointer = forms_pointer(call, targets);
				if (has_result && call.return_type == Variant::OBJECT) {
					EXPECT_EQ(validated.object, by_name.object);
					EXPECT_EQ(pointer.object, by_name.object);
				} else if (has_result) {
					// Only the by-name result is checked against the declared type, since it alone
					// starts without one. A declared NIL allows any type, so there is nothing to
					// check.
					if (call.return_type != Variant::NIL) {
						EXPECT_EQ(by_name.result.get_type(), call.return_type);
					}
					EXPECT_TRUE(forms_same(validated.result, by_name.result)) << text(validated.result) << " is not " << text(by_name.result);
					EXPECT_TRUE(forms_same(pointer.result, by_name.result)) << text(pointer.result) << " is not " << text(by_name.result);
				}
				EXPECT_TRUE(forms_same(validated.base, by_name.base)) << text(validated.base) << " is not " << text(by_name.base);
				EXPECT_TRUE(forms_same(pointer.base, by_name.base)) << text(pointer.base) << " is not " << text(by_name.base);
				// Equal results are not enough: a form that called a target once too often, or
				// with other arguments, is caught here.
				EXPECT_EQ(validated.calls, by_name.calls);
				EXPECT_EQ(pointer.calls, by_name.calls);
				EXPECT_EQ(validated.reports, by_name.reports);
				EXPECT_EQ(pointer.reports, by_name.reports);
				// The base left by the by-name form is compared with a fresh one from the same
				// maker. The other two forms were already matched to it, so one comparison covers
				// them all.
				if (Variant::is_builtin_method_const(p_type, method) && !is_vararg) {
					EXPECT_TRUE(forms_same(by_name.base, bases[b](targets))) << "a const method changed its base";
				}
			}
		}
	}
	// The callers compare this with a fixed number, so a method added to or dropped from the
	// registry fails the test even when its forms agree.
	return int(methods.size());
}

TEST(VariantCallContainerForms, ArrayAndDictionaryMethodsAgreeInEveryForm) {
	EXPECT_EQ(check_forms_of_type(Variant::ARRAY), 50);
	EXPECT_EQ(check_forms_of_type(Variant::DICTIONARY), 33);
}

TEST(VariantCallContainerForms, PackedArrayMethodsAgreeInEveryForm) {
	// Sixty is the 21 methods shared with the typed arrays, which lack only to_byte_array here,
	// plus 39 of the byte array's own.
	EXPECT_EQ(check_forms_of_type(Variant::PACKED_BYTE_ARRAY), 60);
	// The loop relies on the typed packed arrays being consecutive in the enum, from the 32-bit
	// integers to the four-component vectors.
	for (int type = Variant::PACKED_INT32_ARRAY; type <= Variant::PACKED_VECTOR4_ARRAY; type++) {
		EXPECT_EQ(check_forms_of_type(Variant::Type(type)), 22);
	}
}

TEST(VariantCallContainerForms, CallableSignalPathAndHandleMethodsAgreeInEveryForm) {
	EXPECT_EQ(check_forms_of_type(Variant::CALLABLE), 21);
	EXPECT_EQ(check_forms_of_type(Variant::SIGNAL), 10);
	EXPECT_EQ(check_forms_of_type(Variant::NODE_PATH), 11);
	EXPECT_EQ(check_forms_of_type(Variant::RID), 2);
}

} // namespace
} // namespace variant_call_container_forms_test
