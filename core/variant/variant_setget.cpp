// Named members of the value types and the entry points that reach them by name.
//
// A member is described by a small accessor struct (how to read and write it on the bare
// value) and one of three templates turns it into the six operations of its record: float
// members (32-bit inside the value, a double in a Variant), int members (32-bit inside, 64-bit
// in a Variant) and value members (a vector, Basis, ... exchanged as themselves). Computed
// members (Rect2's `end`, Color's 8-bit, HSV and Okhsl views) differ only in their accessor.
//
// The tables are two arrays per type, records and names in the same order, scanned linearly:
// at most 14 names, which beats a hash table at that size. A name is kept as its static text
// and that text's hash (the hash a StringName stores), so a lookup compares one 32-bit number
// per entry and the text only on a hash match. The tables hold no StringName: the name table
// may be stopped and restarted while they live (the tests do), and held names would dangle.

#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant_callable.h"

namespace {

// Holds one record list per type id, kept in step with member_names: record i belongs to name i.
// Pushing to or clearing one array without the other would pair names with the wrong members.
LocalVector<VariantSetterGetterInfo> member_setters_getters[Variant::VARIANT_MAX];
struct SetgetMemberName {
	const char *text = nullptr; // A static literal.
	// Must come from the same hash function a StringName uses: find_member compares the numbers
	// first and skips the entry when they differ, whatever its text says.
	uint32_t hash = 0;
};

// An empty list carries meaning: type_has_members reads it as a type without named members, and
// set_named then goes on to its Object and Dictionary branches.
LocalVector<SetgetMemberName> member_names[Variant::VARIANT_MAX];

// Makes r_ret hold a value of the type: in place when it already does, else a fresh default.
void setget_retype(Variant *r_ret, Variant::Type p_type) {
	// The test lets a caller reuse one result across many reads of the same member type without
	// rebuilding it each time.
	if (r_ret->get_type() != p_type) {
		VariantInternal::retype(r_ret, p_type);
	}
}

// Acc supplies a static get and set on a bare B, and the template adds the unpacking and
// conversion around them. No function here checks the base's type, so the record must be
// registered under the type id that belongs to B.
template <typename B, typename Acc>
struct SetgetFloatMember {
	// Reaches the B inside the Variant without a type test. This holds because records are looked
	// up by the base's own type, or fetched by a caller that has proven it.
	static B &base(Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }
	static const B &base(const Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (p_value->get_type() == Variant::FLOAT) {
			// The double is rounded to the nearest 32-bit float, so a member does not always read
			// back as written: 0.1 comes back as 0.10000000149011612.
			Acc::set(base(p_base), float(*VariantInternal::get_float(p_value)));
		} else if (p_value->get_type() == Variant::INT) {
			// An integer is accepted too, but a float holds whole numbers exactly only up to
			// 16777216: storing 16777217 gives 16777216.
			Acc::set(base(p_base), float(*VariantInternal::get_int(p_value)));
		} else {
			// A bool, a string or any other type ends here before the base is touched, so a
			// refused write leaves the old member in place.
			r_valid = false;
			return;
		}
		r_valid = true;
	}
	// Takes a result of any type, unlike validated_getter. For example, reading a Vector2's x into
	// a String Variant turns that Variant into a FLOAT.
	static void getter(const Variant *p_base, Variant *r_ret) {
		// Read before the result changes: the result may be the base itself.
		const double member = double(Acc::get(base(p_base)));
		// When the result is the base, this call ends the base's life as a B; only the local
		// double carries the member past it.
		setget_retype(r_ret, Variant::FLOAT);
		*VariantInternal::get_float(r_ret) = member;
	}
	// The value must already be a FLOAT. An INT is not converted here as it is in setter, so the
	// caller has to settle the type before using this entry.
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		Acc::set(base(p_base), float(*VariantInternal::get_float(p_value)));
	}
	// The result must hold a FLOAT beforehand, since nothing here changes its type. It therefore
	// cannot be the base, which holds a B.
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		*VariantInternal::get_float(r_ret) = double(Acc::get(base(p_base)));
	}
	// Both pointers are to bare values, not Variants, and the new value is read as an 8-byte
	// double although the member is a 4-byte float. Passing the address of a float would read past
	// it.
	static void ptr_setter(void *p_base, const void *p_value) {
		// The change is made on a copy that is then stored whole. The other components are written
		// back with the values read here, so two threads setting different components of one value
		// can lose a write.
		B value = *static_cast<const B *>(p_base);
		Acc::set(value, float(*static_cast<const double *>(p_value)));
		*static_cast<B *>(p_base) = value;
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		*static_cast<double *>(r_value) = double(Acc::get(*static_cast<const B *>(p_base)));
	}
	static constexpr Variant::Type TYPE = Variant::FLOAT;
};

// The same six operations for 32-bit integer members. What differs from the float version is the
// narrowing: it goes through the shared int32 conversions, so out-of-range input gives a defined
// result.
template <typename B, typename Acc>
struct SetgetIntMember {
	static B &base(Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }
	static const B &base(const Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (p_value->get_type() == Variant::INT) {
			// Keeps the low 32 bits instead of refusing large numbers: 4294967297 is stored as 1,
			// and 2147483648 as -2147483648.
			Acc::set(base(p_base), variant_setget_internal::int32_from_int(*VariantInternal::get_int(p_value)));
		} else if (p_value->get_type() == Variant::FLOAT) {
			// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. A value out of
			// range, such as 3000000000.0, gives INT32_MIN, and the write still counts as valid.
			Acc::set(base(p_base), variant_setget_internal::int32_from_float(*VariantInternal::get_float(p_value)));
		} else {
			r_valid = false;
			return;
		}
		r_valid = true;
	}
	static void getter(const Variant *p_base, Variant *r_ret) {
		// Held in a local because the retype below may replace the base when both arguments are
		// the same Variant. Widening keeps the sign and the value.
		const int64_t member = int64_t(Acc::get(base(p_base)));
		setget_retype(r_ret, Variant::INT);
		*VariantInternal::get_int(r_ret) = member;
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		// Validated means that the types are proven, not the range: a 64-bit value is still cut to
		// its low 32 bits here.
		Acc::set(base(p_base), variant_setget_internal::int32_from_int(*VariantInternal::get_int(p_value)));
	}
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		*VariantInternal::get_int(r_ret) = int64_t(Acc::get(base(p_base)));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		B value = *static_cast<const B *>(p_base);
		// The caller passes a 64-bit integer even though the member has 32 bits, and the value
		// wraps exactly as in the checked setter.
		Acc::set(value, variant_setget_internal::int32_from_int(*static_cast<const int64_t *>(p_value)));
		*static_cast<B *>(p_base) = value;
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		*static_cast<int64_t *>(r_value) = int64_t(Acc::get(*static_cast<const B *>(p_base)));
	}
	static constexpr Variant::Type TYPE = Variant::INT;
};

// For members that are themselves Variant types. B is the owner and M the member, and the two
// differ in the registrations below, so the value and the base of an accepted write are never the
// same Variant.
template <typename B, typename M, typename Acc>
struct SetgetValueMember {
	static B &base(Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }
	static const B &base(const Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }
	// Derived from M, so the type test in setter, the retype in getter and the member_type of the
	// record cannot disagree.
	static constexpr Variant::Type TYPE = VariantInternalAccessor<M>::TYPE;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		// The match must be exact, with no conversion as for numbers: a Vector2i offered as the
		// position of a Rect2 is refused and the rectangle stays as it was.
		if (p_value->get_type() != TYPE) {
			r_valid = false;
			return;
		}
		Acc::set(base(p_base), *VariantInternalAccessor<M>::get(p_value));
		r_valid = true;
	}
	static void getter(const Variant *p_base, Variant *r_ret) {
		// The member is read before the result changes: the result may be the base itself.
		const M member = Acc::get(base(p_base));
		setget_retype(r_ret, TYPE);
		*VariantInternalAccessor<M>::get(r_ret) = member;
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		Acc::set(base(p_base), *VariantInternalAccessor<M>::get(p_value));
	}
	// Assigns straight into the M the result already holds. A caller whose result may have another
	// type needs getter, which retypes it first.
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		*VariantInternalAccessor<M>::get(r_ret) = Acc::get(base(p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		B value = *static_cast<const B *>(p_base);
		Acc::set(value, *static_cast<const M *>(p_value));
		*static_cast<B *>(p_base) = value;
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		*static_cast<M *>(r_value) = Acc::get(*static_cast<const B *>(p_base));
	}
};

// Turns one member template into a record of plain function pointers. These carry no state, so
// whatever tells one member from another has to be a template argument, not a runtime value.
template <typename Member>
VariantSetterGetterInfo setget_record() {
	VariantSetterGetterInfo info;
	info.setter = &Member::setter;
	info.getter = &Member::getter;
	info.validated_setter = &Member::validated_setter;
	info.validated_getter = &Member::validated_getter;
	info.ptr_setter = &Member::ptr_setter;
	info.ptr_getter = &Member::ptr_getter;
	info.member_type = Member::TYPE;
	return info;
}

// The one place that adds to the two parallel arrays, one push to each per call. It does not look
// for duplicates: a name registered twice gets two entries, of which find_member returns the
// first.
void register_member_accessor(Variant::Type p_type, const char *p_name, const VariantSetterGetterInfo &p_info) {
	member_setters_getters[p_type].push_back(p_info);
	SetgetMemberName name;
	name.text = p_name;
	// Computed once at registration, so that a lookup never has to hash the stored text.
	name.hash = String::hash(p_name);
	member_names[p_type].push_back(name);
}

// A plain field reached through an expression on `b`.
#define VEXON_SETGET_FIELD(m_name, m_base, m_type, m_expr)  \
	struct m_name {                                         \
		static m_type get(const m_base &b) {                \
			return m_expr;                                  \
		}                                                   \
		static void set(m_base &b, const m_type &p_value) { \
			m_expr = p_value;                               \
		}                                                   \
	};
// A computed member: a getter and a setter method of the base.
#define VEXON_SETGET_METHODS(m_name, m_base, m_type, m_get, m_set) \
	struct m_name {                                                \
		static m_type get(const m_base &b) {                       \
			return b.m_get();                                      \
		}                                                          \
		static void set(m_base &b, const m_type &p_value) {        \
			b.m_set(p_value);                                      \
		}                                                          \
	};

// One accessor type per member, since the templates above take the member as a type argument.
// Several reach into nested storage: the x, y and origin of a Transform2D are its columns 0, 1 and
// 2, and the x, y and z of a Plane are the components of its normal. The METHODS entries leave
// computing and any limiting of values to the base's own getter and setter.
VEXON_SETGET_FIELD(SetgetV2x, Vector2, float, b.x)
VEXON_SETGET_FIELD(SetgetV2y, Vector2, float, b.y)
VEXON_SETGET_FIELD(SetgetV2ix, Vector2i, int32_t, b.x)
VEXON_SETGET_FIELD(SetgetV2iy, Vector2i, int32_t, b.y)
VEXON_SETGET_FIELD(SetgetV3x, Vector3, float, b.x)
VEXON_SETGET_FIELD(SetgetV3y, Vector3, float, b.y)
VEXON_SETGET_FIELD(SetgetV3z, Vector3, float, b.z)
VEXON_SETGET_FIELD(SetgetV3ix, Vector3i, int32_t, b.x)
VEXON_SETGET_FIELD(SetgetV3iy, Vector3i, int32_t, b.y)
VEXON_SETGET_FIELD(SetgetV3iz, Vector3i, int32_t, b.z)
VEXON_SETGET_FIELD(SetgetV4x, Vector4, float, b.x)
VEXON_SETGET_FIELD(SetgetV4y, Vector4, float, b.y)
VEXON_SETGET_FIELD(SetgetV4z, Vector4, float, b.z)
VEXON_SETGET_FIELD(SetgetV4w, Vector4, float, b.w)
VEXON_SETGET_FIELD(SetgetV4ix, Vector4i, int32_t, b.x)
VEXON_SETGET_FIELD(SetgetV4iy, Vector4i, int32_t, b.y)
VEXON_SETGET_FIELD(SetgetV4iz, Vector4i, int32_t, b.z)
VEXON_SETGET_FIELD(SetgetV4iw, Vector4i, int32_t, b.w)
VEXON_SETGET_FIELD(SetgetR2pos, Rect2, Vector2, b.position)
VEXON_SETGET_FIELD(SetgetR2size, Rect2, Vector2, b.size)
VEXON_SETGET_METHODS(SetgetR2end, Rect2, Vector2, get_end, set_end)
VEXON_SETGET_FIELD(SetgetR2ipos, Rect2i, Vector2i, b.position)
VEXON_SETGET_FIELD(SetgetR2isize, Rect2i, Vector2i, b.size)
VEXON_SETGET_METHODS(SetgetR2iend, Rect2i, Vector2i, get_end, set_end)
VEXON_SETGET_FIELD(SetgetAabbPos, ::AABB, Vector3, b.position)
VEXON_SETGET_FIELD(SetgetAabbSize, ::AABB, Vector3, b.size)
VEXON_SETGET_METHODS(SetgetAabbEnd, ::AABB, Vector3, get_end, set_end)
VEXON_SETGET_FIELD(SetgetT2x, Transform2D, Vector2, b.columns[0])
VEXON_SETGET_FIELD(SetgetT2y, Transform2D, Vector2, b.columns[1])
VEXON_SETGET_FIELD(SetgetT2o, Transform2D, Vector2, b.columns[2])
VEXON_SETGET_FIELD(SetgetPlaneX, Plane, float, b.normal.x)
VEXON_SETGET_FIELD(SetgetPlaneY, Plane, float, b.normal.y)
VEXON_SETGET_FIELD(SetgetPlaneZ, Plane, float, b.normal.z)
VEXON_SETGET_FIELD(SetgetPlaneD, Plane, float, b.d)
VEXON_SETGET_FIELD(SetgetPlaneNormal, Plane, Vector3, b.normal)
VEXON_SETGET_FIELD(SetgetQx, Quaternion, float, b.x)
VEXON_SETGET_FIELD(SetgetQy, Quaternion, float, b.y)
VEXON_SETGET_FIELD(SetgetQz, Quaternion, float, b.z)
VEXON_SETGET_FIELD(SetgetQw, Quaternion, float, b.w)
VEXON_SETGET_FIELD(SetgetT3basis, Transform3D, Basis, b.basis)
VEXON_SETGET_FIELD(SetgetT3origin, Transform3D, Vector3, b.origin)
VEXON_SETGET_FIELD(SetgetProjX, Projection, Vector4, b.columns[0])
VEXON_SETGET_FIELD(SetgetProjY, Projection, Vector4, b.columns[1])
VEXON_SETGET_FIELD(SetgetProjZ, Projection, Vector4, b.columns[2])
VEXON_SETGET_FIELD(SetgetProjW, Projection, Vector4, b.columns[3])
VEXON_SETGET_FIELD(SetgetColR, Color, float, b.r)
VEXON_SETGET_FIELD(SetgetColG, Color, float, b.g)
VEXON_SETGET_FIELD(SetgetColB, Color, float, b.b)
VEXON_SETGET_FIELD(SetgetColA, Color, float, b.a)
VEXON_SETGET_METHODS(SetgetColR8, Color, int32_t, get_r8, set_r8)
VEXON_SETGET_METHODS(SetgetColG8, Color, int32_t, get_g8, set_g8)
VEXON_SETGET_METHODS(SetgetColB8, Color, int32_t, get_b8, set_b8)
VEXON_SETGET_METHODS(SetgetColA8, Color, int32_t, get_a8, set_a8)
VEXON_SETGET_METHODS(SetgetColH, Color, float, get_h, set_h)
VEXON_SETGET_METHODS(SetgetColS, Color, float, get_s, set_s)
VEXON_SETGET_METHODS(SetgetColV, Color, float, get_v, set_v)
VEXON_SETGET_METHODS(SetgetColOkH, Color, float, get_ok_hsl_h, set_ok_hsl_h)
VEXON_SETGET_METHODS(SetgetColOkS, Color, float, get_ok_hsl_s, set_ok_hsl_s)
VEXON_SETGET_METHODS(SetgetColOkL, Color, float, get_ok_hsl_l, set_ok_hsl_l)

#undef VEXON_SETGET_FIELD
#undef VEXON_SETGET_METHODS

// Basis stores rows; its members are columns.
template <int C>
struct SetgetBasisColumn {
	// A column has one element in each stored row, so there is no Vector3 in the Basis to refer
	// to. It has to be put together on a read and spread over the rows on a write, which is why
	// this is not a field accessor.
	static Vector3 get(const Basis &b) { return b.get_column(C); }
	static void set(Basis &b, const Vector3 &p_value) { b.set_column(C, p_value); }
};

// This helper and the two below pick the member template. The type id and B are passed separately
// and nothing compares them, so a mismatched pair would compile and then read the wrong payload.
template <typename B, typename Acc>
void setget_float(Variant::Type p_type, const char *p_name) {
	register_member_accessor(p_type, p_name, setget_record<SetgetFloatMember<B, Acc>>());
}
template <typename B, typename Acc>
void setget_int(Variant::Type p_type, const char *p_name) {
	register_member_accessor(p_type, p_name, setget_record<SetgetIntMember<B, Acc>>());
}
// M must be spelled out here because the Variant type of the member is derived from it; the number
// helpers have theirs fixed as FLOAT or INT.
template <typename B, typename M, typename Acc>
void setget_value(Variant::Type p_type, const char *p_name) {
	register_member_accessor(p_type, p_name, setget_record<SetgetValueMember<B, M, Acc>>());
}

} // namespace

namespace variant_setget_internal {

// Fills both member arrays from scratch. The order within a type is the order in which
// get_property_list reports the members. A second call without unregister_named_setters_getters in
// between would append every name again.
void register_named_setters_getters() {
	setget_float<Vector2, SetgetV2x>(Variant::VECTOR2, "x");
	setget_float<Vector2, SetgetV2y>(Variant::VECTOR2, "y");
	setget_int<Vector2i, SetgetV2ix>(Variant::VECTOR2I, "x");
	setget_int<Vector2i, SetgetV2iy>(Variant::VECTOR2I, "y");
	setget_float<Vector3, SetgetV3x>(Variant::VECTOR3, "x");
	setget_float<Vector3, SetgetV3y>(Variant::VECTOR3, "y");
	setget_float<Vector3, SetgetV3z>(Variant::VECTOR3, "z");
	setget_int<Vector3i, SetgetV3ix>(Variant::VECTOR3I, "x");
	setget_int<Vector3i, SetgetV3iy>(Variant::VECTOR3I, "y");
	setget_int<Vector3i, SetgetV3iz>(Variant::VECTOR3I, "z");
	setget_float<Vector4, SetgetV4x>(Variant::VECTOR4, "x");
	setget_float<Vector4, SetgetV4y>(Variant::VECTOR4, "y");
	setget_float<Vector4, SetgetV4z>(Variant::VECTOR4, "z");
	setget_float<Vector4, SetgetV4w>(Variant::VECTOR4, "w");
	setget_int<Vector4i, SetgetV4ix>(Variant::VECTOR4I, "x");
	setget_int<Vector4i, SetgetV4iy>(Variant::VECTOR4I, "y");
	setget_int<Vector4i, SetgetV4iz>(Variant::VECTOR4I, "z");
	setget_int<Vector4i, SetgetV4iw>(Variant::VECTOR4I, "w");
	setget_value<Rect2, Vector2, SetgetR2pos>(Variant::RECT2, "position");
	setget_value<Rect2, Vector2, SetgetR2size>(Variant::RECT2, "size");
	setget_value<Rect2, Vector2, SetgetR2end>(Variant::RECT2, "end");
	setget_value<Rect2i, Vector2i, SetgetR2ipos>(Variant::RECT2I, "position");
	setget_value<Rect2i, Vector2i, SetgetR2isize>(Variant::RECT2I, "size");
	setget_value<Rect2i, Vector2i, SetgetR2iend>(Variant::RECT2I, "end");
	setget_value<::AABB, Vector3, SetgetAabbPos>(Variant::AABB, "position");
	setget_value<::AABB, Vector3, SetgetAabbSize>(Variant::AABB, "size");
	setget_value<::AABB, Vector3, SetgetAabbEnd>(Variant::AABB, "end");
	setget_value<Transform2D, Vector2, SetgetT2x>(Variant::TRANSFORM2D, "x");
	setget_value<Transform2D, Vector2, SetgetT2y>(Variant::TRANSFORM2D, "y");
	setget_value<Transform2D, Vector2, SetgetT2o>(Variant::TRANSFORM2D, "origin");
	// The first three names and "normal" share storage. Setting x alone changes one component of
	// the normal; it neither normalises the vector again nor adjusts d.
	setget_float<Plane, SetgetPlaneX>(Variant::PLANE, "x");
	setget_float<Plane, SetgetPlaneY>(Variant::PLANE, "y");
	setget_float<Plane, SetgetPlaneZ>(Variant::PLANE, "z");
	setget_float<Plane, SetgetPlaneD>(Variant::PLANE, "d");
	setget_value<Plane, Vector3, SetgetPlaneNormal>(Variant::PLANE, "normal");
	setget_float<Quaternion, SetgetQx>(Variant::QUATERNION, "x");
	setget_float<Quaternion, SetgetQy>(Variant::QUATERNION, "y");
	setget_float<Quaternion, SetgetQz>(Variant::QUATERNION, "z");
	setget_float<Quaternion, SetgetQw>(Variant::QUATERNION, "w");
	setget_value<Basis, Vector3, SetgetBasisColumn<0>>(Variant::BASIS, "x");
	setget_value<Basis, Vector3, SetgetBasisColumn<1>>(Variant::BASIS, "y");
	setget_value<Basis, Vector3, SetgetBasisColumn<2>>(Variant::BASIS, "z");
	setget_value<Transform3D, Basis, SetgetT3basis>(Variant::TRANSFORM3D, "basis");
	setget_value<Transform3D, Vector3, SetgetT3origin>(Variant::TRANSFORM3D, "origin");
	setget_value<Projection, Vector4, SetgetProjX>(Variant::PROJECTION, "x");
	setget_value<Projection, Vector4, SetgetProjY>(Variant::PROJECTION, "y");
	setget_value<Projection, Vector4, SetgetProjZ>(Variant::PROJECTION, "z");
	setget_value<Projection, Vector4, SetgetProjW>(Variant::PROJECTION, "w");
	setget_float<Color, SetgetColR>(Variant::COLOR, "r");
	setget_float<Color, SetgetColG>(Variant::COLOR, "g");
	setget_float<Color, SetgetColB>(Variant::COLOR, "b");
	setget_float<Color, SetgetColA>(Variant::COLOR, "a");
	// The same channels as r, g, b and a, offered as integers. The value is first cut to 32 bits
	// by the int template and then handed to the colour's own setter.
	setget_int<Color, SetgetColR8>(Variant::COLOR, "r8");
	setget_int<Color, SetgetColG8>(Variant::COLOR, "g8");
	setget_int<Color, SetgetColB8>(Variant::COLOR, "b8");
	setget_int<Color, SetgetColA8>(Variant::COLOR, "a8");
	setget_float<Color, SetgetColH>(Variant::COLOR, "h");
	setget_float<Color, SetgetColS>(Variant::COLOR, "s");
	setget_float<Color, SetgetColV>(Variant::COLOR, "v");
	setget_float<Color, SetgetColOkH>(Variant::COLOR, "ok_hsl_h");
	setget_float<Color, SetgetColOkS>(Variant::COLOR, "ok_hsl_s");
	setget_float<Color, SetgetColOkL>(Variant::COLOR, "ok_hsl_l");
}

// Clears names and records together, which keeps the arrays in step and allows a later
// registration to start from empty. Record pointers obtained from find_member must not be used
// after this.
void unregister_named_setters_getters() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		member_setters_getters[i].clear();
		member_names[i].clear();
	}
}

// Registering named members appends, while indexed registration overwrites its records in place.
// Repeating the whole start-up therefore needs the member tables emptied first.
void register_variant_access() {
	register_named_setters_getters();
	register_indexed_access();
	register_keyed_access();
}

// Expects a type id below VARIANT_MAX and does not check it. The static functions of Variant test
// the id before calling, and set_named and get_named pass the type of a live Variant.
const VariantSetterGetterInfo *find_member(Variant::Type p_type, const StringName &p_name) {
	const LocalVector<SetgetMemberName> &names = member_names[p_type];
	const uint32_t hash = p_name.hash();
	for (uint32_t i = 0; i < names.size(); i++) {
		// The hash settles most entries with one comparison. The text is still needed, because two
		// different names can share a hash and would otherwise reach each other's member.
		if (names[i].hash == hash && p_name == names[i].text) {
			// Points into the table itself, so the record lives until the tables are cleared and
			// must not be freed by the caller.
			return &member_setters_getters[p_type][i];
		}
	}
	return nullptr;
}

bool type_has_members(Variant::Type p_type) {
	return !member_names[p_type].is_empty();
}

} // namespace variant_setget_internal

using variant_setget_internal::find_member;

// Tries the three kinds of named storage in turn: the member table, then object properties, then
// dictionary entries. A type with a member table stops there, so an unknown name on a Vector2 is
// simply invalid.
void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (variant_setget_internal::type_has_members(type)) {
		const VariantSetterGetterInfo *info = find_member(type, p_member);
		if (info == nullptr) {
			r_valid = false;
			return;
		}
		// The setter decides validity itself, so a known name with a value of the wrong type also
		// comes back as invalid.
		info->setter(this, &p_value, r_valid);
		return;
	}
	if (type == OBJECT) {
		Object *object = get_live_object();
		// Set before the call so that an object that is null or no longer alive leaves the write
		// reported as failed.
		r_valid = false;
		if (object != nullptr) {
			object->set(p_member, p_value, &r_valid);
		}
		return;
	}
	if (type == DICTIONARY) {
		// The name becomes a key, and the dictionary's own answer becomes the validity of the
		// write.
		r_valid = VariantInternal::get_dictionary(this)->set(Variant(p_member), p_value);
		return;
	}
	r_valid = false;
}

// Unlike set_named, an unknown member name does not end the search: it falls through to the
// built-in methods. A name found in the member table wins over a method of the same name.
Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	Variant ret;
	if (variant_setget_internal::type_has_members(type)) {
		const VariantSetterGetterInfo *info = find_member(type, p_member);
		if (info != nullptr) {
			info->getter(this, &ret);
			r_valid = true;
			return ret;
		}
	}
	if (type == OBJECT) {
		const Object *object = get_live_object();
		if (object == nullptr) {
			r_valid = false;
			// The failure is returned as a String Variant alongside a false r_valid, so a caller
			// must look at the flag and not take a non-nil result for success.
			return "Instance base is null.";
		}
		r_valid = false;
		return object->get(p_member, &r_valid);
	}
	if (type == DICTIONARY) {
		const Variant *value = VariantInternal::get_dictionary(this)->getptr(Variant(p_member));
		r_valid = value != nullptr;
		// A missing key and a key holding nil both return nil; only r_valid tells them apart.
		// Dictionaries return here and never reach the method lookup below.
		return value != nullptr ? *value : Variant();
	}
	if (has_builtin_method(type, p_member)) {
		r_valid = true;
		// Reading a method name without calling it gives a Callable made from this value and the
		// name, which can be called later.
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return ret;
}

// Appends to the list without clearing it, so the caller may gather the properties of several
// values in one list.
void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	if (type == DICTIONARY) {
		const Dictionary &dictionary = *VariantInternal::get_dictionary(this);
		List<Variant> keys;
		dictionary.get_key_list(&keys);
		for (const Variant &key : keys) {
			// Property names are text, so other keys are left out: {"a": 1, 2: "b"} lists only
			// "a", with the type INT of its current value.
			if (key.get_type() == STRING || key.get_type() == STRING_NAME) {
				p_list->push_back(PropertyInfo(dictionary.get_valid(key).get_type(), String(key)));
			}
		}
		return;
	}
	if (type == OBJECT) {
		const Object *obj = get_live_object();
		// A null or dead object is reported as an error and adds nothing to the list.
		ERR_FAIL_NULL(obj);
		obj->get_property_list(p_list);
		return;
	}
	// Reads the two arrays by the same index. A type without members has an empty list, so the
	// loop adds nothing.
	for (uint32_t i = 0; i < member_names[type].size(); i++) {
		p_list->push_back(PropertyInfo(member_setters_getters[type][i].member_type, member_names[type][i].text));
	}
}

// Answers for the member table only. Object properties and dictionary keys belong to single
// values, not to a type, and give false here.
bool Variant::has_member(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return find_member(p_type, p_member) != nullptr;
}

Variant::Type Variant::get_member_type(Type p_type, const StringName &p_member) {
	// The two failures look different to the caller: a bad type id returns VARIANT_MAX, an unknown
	// name returns NIL.
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const VariantSetterGetterInfo *info = find_member(p_type, p_member);
	return info != nullptr ? info->member_type : NIL;
}

// The returned function checks neither the base nor the value, so the caller must match them to
// p_type and to get_member_type. Null means that there is no such member and has to be tested
// before calling.
Variant::ValidatedSetter Variant::get_member_validated_setter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantSetterGetterInfo *info = find_member(p_type, p_member);
	return info != nullptr ? info->validated_setter : nullptr;
}

// The result passed to the returned function must already hold the type given by get_member_type.
Variant::ValidatedGetter Variant::get_member_validated_getter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantSetterGetterInfo *info = find_member(p_type, p_member);
	return info != nullptr ? info->validated_getter : nullptr;
}

// The returned function works on the bare value, with float members passed as double and int
// members as int64_t.
Variant::PTRSetter Variant::get_member_ptr_setter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantSetterGetterInfo *info = find_member(p_type, p_member);
	return info != nullptr ? info->ptr_setter : nullptr;
}

// The output buffer must have room for the widened form: eight bytes for a float or int member,
// although the value stores four.
Variant::PTRGetter Variant::get_member_ptr_getter(Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantSetterGetterInfo *info = find_member(p_type, p_member);
	return info != nullptr ? info->ptr_getter : nullptr;
}
