// Equality evaluators: every OP_EQUAL and OP_NOT_EQUAL cell, 119 each.
//
// Each type is equal to itself by its own exact equality: IEEE for every float and float
// component (NaN equal to nothing, 0.0 equal to -0.0), identity for interned names, element
// by element for packed arrays (no shortcut for shared storage, so a packed array holding a
// NaN differs from itself), and Array/Dictionary through their recursive comparison, which
// matches elements structurally. Mixed cells exist only for INT with FLOAT (the integer is
// rounded to the nearest double first) and for STRING with STRING_NAME (by text). NIL is
// equal only to NIL and to an OBJECT that holds no live object; every other pair has no
// cell, so a comparison across types is refused by Variant::evaluate rather than answered
// false.
//
// OP_NOT_EQUAL is, cell for cell, the negation of OP_EQUAL: the same comparison with the
// answer swapped, never a separate "!=" of the value type.

#include "core/variant/variant_op.h"

class Object;

namespace {

// The equality of a cell. The overloads spell out the conversions; every other pair uses
// the value type's own exact operator==.
template <typename A, typename B>
bool values_equal(const A &p_a, const B &p_b) {
	return p_a == p_b;
}
bool values_equal(const int64_t &p_a, const double &p_b) {
	return static_cast<double>(p_a) == p_b;
}
bool values_equal(const double &p_a, const int64_t &p_b) {
	return p_a == static_cast<double>(p_b);
}

template <typename A, typename B>
struct Equal {
	static bool compute(const A &p_a, const B &p_b) { return values_equal(p_a, p_b); }
};

template <typename A, typename B>
struct NotEqual {
	static bool compute(const A &p_a, const B &p_b) { return !values_equal(p_a, p_b); }
};

// An object is null when the Variant holds none or its object was freed (the Variant
// forms); the pointer form sees only whether the slot holds a pointer.
struct ObjectIsNull {
	static bool compute(Object *p_object, OperandNil) { return p_object == nullptr; }
	static bool compute(OperandNil, Object *p_object) { return p_object == nullptr; }
};

struct ObjectIsNotNull {
	static bool compute(Object *p_object, OperandNil) { return p_object != nullptr; }
	static bool compute(OperandNil, Object *p_object) { return p_object != nullptr; }
};

// Two objects are equal when they resolve to the same object; two freed ones are equal.
struct ObjectEqual {
	static bool compute(Object *p_a, Object *p_b) { return p_a == p_b; }
};

struct ObjectNotEqual {
	static bool compute(Object *p_a, Object *p_b) { return p_a != p_b; }
};

template <typename A, typename B = A>
using OperatorEvaluatorEquality = OperatorEvaluatorFromValues<Equal<A, B>, bool, A, B>;
template <typename A, typename B = A>
using OperatorEvaluatorInequality = OperatorEvaluatorFromValues<NotEqual<A, B>, bool, A, B>;
template <typename A, typename B>
using OperatorEvaluatorObjectIsNull = OperatorEvaluatorFromValues<ObjectIsNull, bool, A, B>;
template <typename A, typename B>
using OperatorEvaluatorObjectIsNotNull = OperatorEvaluatorFromValues<ObjectIsNotNull, bool, A, B>;
using OperatorEvaluatorObjectEquality = OperatorEvaluatorFromValues<ObjectEqual, bool, Object *, Object *>;
using OperatorEvaluatorObjectInequality = OperatorEvaluatorFromValues<ObjectNotEqual, bool, Object *, Object *>;

template <typename A, typename B = A>
void register_equality_pair() {
	constexpr Variant::Type type_a = OperatorOperand<A>::TYPE;
	constexpr Variant::Type type_b = OperatorOperand<B>::TYPE;
	register_operator_cell<OperatorEvaluatorEquality<A, B>>(Variant::OP_EQUAL, type_a, type_b);
	register_operator_cell<OperatorEvaluatorInequality<A, B>>(Variant::OP_NOT_EQUAL, type_a, type_b);
}

template <typename... T>
void register_equality_with_themselves() {
	(register_equality_pair<T>(), ...);
}

} // namespace

void register_equality_operators() {
	register_equality_with_themselves<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i,
			Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection, Color, StringName,
			NodePath, ::RID, Callable, Signal, Dictionary, Array>();
	register_equality_with_themselves<Vector<uint8_t>, Vector<int32_t>, Vector<int64_t>, Vector<float>, Vector<double>,
			Vector<String>, Vector<Vector2>, Vector<Vector3>, Vector<Color>, Vector<Vector4>>();
	register_equality_pair<int64_t, double>();
	register_equality_pair<double, int64_t>();
	register_equality_pair<String, StringName>();
	register_equality_pair<StringName, String>();

	register_operator_cell<OperatorEvaluatorObjectEquality>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_operator_cell<OperatorEvaluatorObjectInequality>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_operator_cell<OperatorEvaluatorObjectIsNull<Object *, OperandNil>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	register_operator_cell<OperatorEvaluatorObjectIsNull<OperandNil, Object *>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	register_operator_cell<OperatorEvaluatorObjectIsNotNull<Object *, OperandNil>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	register_operator_cell<OperatorEvaluatorObjectIsNotNull<OperandNil, Object *>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);

	// NIL equals NIL and nothing else but a null object.
	register_operator_cell<OperatorEvaluatorConstTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	register_operator_cell<OperatorEvaluatorConstFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
	for (int i = Variant::BOOL; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		if (type == Variant::OBJECT) {
			continue;
		}
		register_operator_cell<OperatorEvaluatorConstFalse>(Variant::OP_EQUAL, Variant::NIL, type);
		register_operator_cell<OperatorEvaluatorConstFalse>(Variant::OP_EQUAL, type, Variant::NIL);
		register_operator_cell<OperatorEvaluatorConstTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, type);
		register_operator_cell<OperatorEvaluatorConstTrue>(Variant::OP_NOT_EQUAL, type, Variant::NIL);
	}
}
