// Variant: type names, construction, copying, assignment and release, the object slot, the
// packed-array holders, the block pools and the order of values.

#include "core/variant/variant.h"

#include "core/math/face3.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_pools.h"
#include "core/variant/variant_setget.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------------------

PagedAllocator<Variant::Pools::BucketSmall, true, Variant::Pools::PAGE_SIZE> &Variant::Pools::get_small() {
	// A function-local static is built on the first call, so a Variant created while other globals
	// are still being initialised already finds its pool.
	static PagedAllocator<BucketSmall, true, PAGE_SIZE> pool;
	return pool;
}

PagedAllocator<Variant::Pools::BucketMedium, true, Variant::Pools::PAGE_SIZE> &Variant::Pools::get_medium() {
	static PagedAllocator<BucketMedium, true, PAGE_SIZE> pool;
	return pool;
}

PagedAllocator<Variant::Pools::BucketLarge, true, Variant::Pools::PAGE_SIZE> &Variant::Pools::get_large() {
	static PagedAllocator<BucketLarge, true, PAGE_SIZE> pool;
	return pool;
}

namespace {

// A new block of a pool holding a copy of the value.
template <typename T, typename Bucket, T Bucket::*Member>
T *pool_new(PagedAllocator<Bucket, true, Variant::Pools::PAGE_SIZE> &p_pool, const T &p_value) {
	// Member tells which field of the bucket holds the value, so types of similar size can share
	// one pool.
	Bucket *bucket = p_pool.alloc();
	// Out of memory (reported): a pooled Variant cannot exist without its block.
	CRASH_COND(bucket == nullptr);
	// The block is raw storage, so the value is constructed in place. The returned pointer must go
	// back through pool_free to the same pool.
	return new (&(bucket->*Member)) T(p_value);
}

// Transform2D and AABB use the small pool, Basis and Transform3D the medium one, Projection the
// large one. clear_payload repeats this pairing, so moving a type to another pool means changing
// both places.
Transform2D *new_transform2d(const Transform2D &p_value) {
	return pool_new<Transform2D, Variant::Pools::BucketSmall, &Variant::Pools::BucketSmall::_transform2d>(Variant::Pools::get_small(), p_value);
}

AABB *new_aabb(const AABB &p_value) {
	return pool_new<AABB, Variant::Pools::BucketSmall, &Variant::Pools::BucketSmall::_aabb>(Variant::Pools::get_small(), p_value);
}

Basis *new_basis(const Basis &p_value) {
	return pool_new<Basis, Variant::Pools::BucketMedium, &Variant::Pools::BucketMedium::_basis>(Variant::Pools::get_medium(), p_value);
}

Transform3D *new_transform3d(const Transform3D &p_value) {
	return pool_new<Transform3D, Variant::Pools::BucketMedium, &Variant::Pools::BucketMedium::_transform3d>(Variant::Pools::get_medium(), p_value);
}

Projection *new_projection(const Projection &p_value) {
	return pool_new<Projection, Variant::Pools::BucketLarge, &Variant::Pools::BucketLarge::_projection>(Variant::Pools::get_large(), p_value);
}

// The values in the buckets need no destruction: the blocks go back as they are.
template <typename Bucket>
void pool_free(PagedAllocator<Bucket, true, Variant::Pools::PAGE_SIZE> &p_pool, void *p_block) {
	// clear_payload nulls a pooled pointer after freeing it, and a null pointer is skipped here.
	if (p_block != nullptr) {
		// The pointer given is the value's, not the bucket's. The cast back is right only while
		// each value sits at the very start of its bucket.
		p_pool.free(static_cast<Bucket *>(p_block));
	}
}

template <typename T>
Variant::PackedArrayRefBase *new_packed_holder(const Vector<T> &p_array) {
	// The holder gets its own Vector, but the element buffer is shared with p_array until one of
	// them is written.
	return memnew(Variant::PackedArrayRef<T>(p_array));
}

// An empty holder of the element type of a packed-array type.
Variant::PackedArrayRefBase *new_empty_packed_holder(Variant::Type p_type) {
	// The element type must match the one the constructors use for the same Variant type, since
	// readers pick the holder's type from the Variant's type alone.
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
			return memnew(Variant::PackedArrayRef<uint8_t>);
		case Variant::PACKED_INT32_ARRAY:
			return memnew(Variant::PackedArrayRef<int32_t>);
		case Variant::PACKED_INT64_ARRAY:
			return memnew(Variant::PackedArrayRef<int64_t>);
		case Variant::PACKED_FLOAT32_ARRAY:
			return memnew(Variant::PackedArrayRef<float>);
		case Variant::PACKED_FLOAT64_ARRAY:
			return memnew(Variant::PackedArrayRef<double>);
		case Variant::PACKED_STRING_ARRAY:
			return memnew(Variant::PackedArrayRef<String>);
		case Variant::PACKED_VECTOR2_ARRAY:
			return memnew(Variant::PackedArrayRef<Vector2>);
		case Variant::PACKED_VECTOR3_ARRAY:
			return memnew(Variant::PackedArrayRef<Vector3>);
		case Variant::PACKED_COLOR_ARRAY:
			return memnew(Variant::PackedArrayRef<Color>);
		case Variant::PACKED_VECTOR4_ARRAY:
			return memnew(Variant::PackedArrayRef<Vector4>);
		default:
			// Not reached from _copy_into_nil, which calls this only for packed-array types.
			return nullptr;
	}
}

bool is_packed_array_type(Variant::Type p_type) {
	// Relies on the packed types being contiguous in the enum, here 29 to 38 by the name table. A
	// packed type added outside that range would be copied as plain bytes and its holder never
	// released.
	return p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
}

// Drops one reference of a counted object, deleting it when that was the last one (unless
// its pre-delete step refuses).
void release_counted(Object *p_object) {
	// The cast is unchecked, so callers first ask the stored id whether the object is counted.
	RefCounted *counted = static_cast<RefCounted *>(p_object);
	if (counted->unreference()) {
		memdelete(p_object);
	}
}

// Indexed by Type, so the order must follow the enum exactly: entry 2 is "int", entry 28 is
// "Array". type_from_name builds its lookup from the same table.
const char *const type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

} // namespace

void Variant::PackedArrayRefBase::destroy(PackedArrayRefBase *p_holder) {
	// Despite its name, this gives up one reference and deletes the holder only when that was the
	// last.
	if (p_holder->refcount.unref()) {
		memdelete(p_holder);
	}
}

// ---------------------------------------------------------------------------------------
// Type names
// ---------------------------------------------------------------------------------------

String Variant::get_type_name(Type p_type) {
	// Out-of-range types, VARIANT_MAX among them, give an empty name instead of reading past the
	// table.
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return String();
	}
	return String(type_names[p_type]);
}

Variant::Type Variant::type_from_name(const String &p_type_name) {
	// Built once, safely even when several threads ask first; only read afterwards.
	static const HashMap<String, Type> names = []() {
		HashMap<String, Type> map;
		for (int i = 0; i < VARIANT_MAX; i++) {
			map.insert(String(type_names[i]), Type(i));
		}
		return map;
	}();
	const Type *type = names.getptr(p_type_name);
	// An unknown name gives VARIANT_MAX, which is no valid type, so callers must compare against
	// it before using the result as one.
	return type != nullptr ? *type : VARIANT_MAX;
}

bool Variant::is_type_shared(Type p_type) {
	// Packed arrays answer false, although copied Variants do share one holder for them.
	return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY;
}

bool Variant::is_ref_counted() const {
	// Answered from the id without touching the object, so it also works when the object is
	// already gone.
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_null() const {
	// Asks whether there is no object here, not whether the type is Nil: an int 5 gives true. A
	// freed object still gives false, because the stored pointer is not looked up; get_live_object
	// does that.
	return type != OBJECT || _get_obj().obj == nullptr;
}

// ---------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------

void Variant::ObjData::ref(const ObjData &p_from) {
	// Equal ids mean the same object, or none on both sides, so the count need not move.
	if (p_from.id == id) {
		return;
	}
	// The old object is kept aside and released last. Its destruction can run other code, which
	// must already find the new value in this slot.
	const ObjData old = *this;
	*this = p_from;
	if (id.is_ref_counted() && !static_cast<RefCounted *>(obj)->reference()) {
		// Dying on another thread: hold nothing.
		id = ObjectID();
		obj = nullptr;
	}
	// The copy taken at the top is used here, because id and obj now describe the new object.
	if (old.id.is_ref_counted()) {
		release_counted(old.obj);
	}
}

void Variant::ObjData::ref_pointer(Object *p_object) {
	// The same address under another id is another object (the first one was freed and its
	// memory reused): only the same id means nothing changes.
	if (p_object == obj && (p_object == nullptr || p_object->get_instance_id() == id)) {
		return;
	}
	const ObjData old = *this;
	// Unlike ref, which copies from a slot that already holds the object, this starts from a bare
	// pointer, so the id is read from the object and counting goes through init_ref.
	if (p_object != nullptr) {
		id = p_object->get_instance_id();
		obj = p_object;
		if (p_object->is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
			// init_ref refused, so no reference was taken. Keeping the id would make a later unref
			// give back one that this slot never had.
			id = ObjectID();
			obj = nullptr;
		}
	} else {
		id = ObjectID();
		obj = nullptr;
	}
	if (old.id.is_ref_counted()) {
		release_counted(old.obj);
	}
}

void Variant::ObjData::unref() {
	// Uncounted objects are not owned by the Variant: the slot forgets them and they live on.
	if (id.is_ref_counted()) {
		release_counted(obj);
	}
	// With the slot emptied, a second unref finds nothing to release.
	id = ObjectID();
	obj = nullptr;
}

void Variant::release_object() {
	_get_obj().unref();
}

Object *Variant::get_live_object() const {
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	// The id is looked up instead of trusting the stored pointer, which dangles once an uncounted
	// object has been freed elsewhere.
	return ObjectDB::get_instance(_get_obj().id);
}

Object *Variant::get_live_object_checked(bool &r_previously_freed) const {
	r_previously_freed = false;
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	Object *object = ObjectDB::get_instance(_get_obj().id);
	// True only when an id was stored and its object is gone. A non-object or an empty object slot
	// returns null with the flag false, so callers can tell "never set" from "freed".
	r_previously_freed = object == nullptr;
	return object;
}

// ---------------------------------------------------------------------------------------
// Copy, assignment and release
// ---------------------------------------------------------------------------------------

void Variant::_copy_into_nil(const Variant &p_variant) {
	// The object case below compares and releases whatever the slot held before, so leftover bytes
	// would be taken for an old object. This also wipes before reading the source, so p_variant
	// must not be this Variant, and any owned payload must be released beforehand.
	memset(_data._mem, 0, sizeof(_data._mem));
	type = p_variant.type;
	switch (p_variant.type) {
		case STRING:
			// The storage holds no live String yet, so the copy is constructed in place; an
			// assignment would treat the zeroed bytes as an existing object. The same goes for the
			// other class types below.
			new (_data._mem) String(*VariantInternal::get_string(&p_variant));
			break;
		case STRING_NAME:
			new (_data._mem) StringName(*VariantInternal::get_string_name(&p_variant));
			break;
		case NODE_PATH:
			new (_data._mem) NodePath(*VariantInternal::get_node_path(&p_variant));
			break;
		case CALLABLE:
			new (_data._mem) Callable(*VariantInternal::get_callable(&p_variant));
			break;
		case SIGNAL:
			new (_data._mem) Signal(*VariantInternal::get_signal(&p_variant));
			break;
		case DICTIONARY:
			new (_data._mem) Dictionary(*VariantInternal::get_dictionary(&p_variant));
			break;
		case ARRAY:
			new (_data._mem) Array(*VariantInternal::get_array(&p_variant));
			break;
		case TRANSFORM2D:
			// Each Variant gets a block of its own, so a later change to one copy does not show in
			// the other.
			_data._transform2d = new_transform2d(*p_variant._data._transform2d);
			break;
		case AABB:
			_data._aabb = new_aabb(*p_variant._data._aabb);
			break;
		case BASIS:
			_data._basis = new_basis(*p_variant._data._basis);
			break;
		case TRANSFORM3D:
			_data._transform3d = new_transform3d(*p_variant._data._transform3d);
			break;
		case PROJECTION:
			_data._projection = new_projection(*p_variant._data._projection);
			break;
		case OBJECT:
			// ref may end with an empty slot when the object is dying; the type stays OBJECT even
			// then.
			_get_obj().ref(p_variant._get_obj());
			break;
		default:
			if (is_packed_array_type(p_variant.type)) {
				// Only the holder's count goes up. Both Variants then point to the same holder,
				// and no elements are copied.
				PackedArrayRefBase *holder = p_variant._data.packed_array;
				// A holder whose count already reached zero is being destroyed: start a new one.
				_data.packed_array = holder->refcount.ref() ? holder : new_empty_packed_holder(p_variant.type);
			} else {
				// Values in place: nil, bool, numbers, vectors, rectangles, plane, quaternion,
				// colour, RID.
				memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			}
			break;
	}
}

void Variant::copy_value(const Variant &p_variant) {
	// ref already takes the new object before releasing the old one, so the detour through a
	// temporary is not needed.
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().ref(p_variant._get_obj());
		return;
	}
	// The current type owns nothing, so there is nothing to release and the bytes may be
	// overwritten directly.
	if (!needs_deinit[type]) {
		_copy_into_nil(p_variant);
		return;
	}
	// Copy first, release after: the source may live inside what this Variant owns (an
	// element of its own array), and releasing first could free it.
	Variant copy;
	copy._copy_into_nil(p_variant);
	// Leaves type as it was, so the next lines must replace type and data before anything else
	// looks at this Variant.
	clear_payload();
	type = copy.type;
	// Moves the payload as raw bytes: ownership passes from copy to this Variant and no count
	// changes.
	_data = copy._data;
	// Without this, the temporary's destructor would release the payload that now belongs here.
	copy.type = NIL;
}

Variant &Variant::_assign(const Variant &p_variant) {
	if (this == &p_variant) {
		return *this;
	}
	// Only equal types can reuse the existing payload. With different types, the old one must be
	// released and a new one built.
	if (type != p_variant.type) {
		copy_value(p_variant);
		return *this;
	}
	// Both sides hold live payloads of the same type, so each type's own assignment does the work
	// and no block or slot is set up anew.
	switch (type) {
		case STRING:
			*VariantInternal::get_string(this) = *VariantInternal::get_string(&p_variant);
			break;
		case STRING_NAME:
			*VariantInternal::get_string_name(this) = *VariantInternal::get_string_name(&p_variant);
			break;
		case NODE_PATH:
			*VariantInternal::get_node_path(this) = *VariantInternal::get_node_path(&p_variant);
			break;
		case CALLABLE:
			*VariantInternal::get_callable(this) = *VariantInternal::get_callable(&p_variant);
			break;
		case SIGNAL:
			*VariantInternal::get_signal(this) = *VariantInternal::get_signal(&p_variant);
			break;
		case DICTIONARY:
			*VariantInternal::get_dictionary(this) = *VariantInternal::get_dictionary(&p_variant);
			break;
		case ARRAY:
			*VariantInternal::get_array(this) = *VariantInternal::get_array(&p_variant);
			break;
		// The pooled values are copied into the block this Variant already owns.
		case TRANSFORM2D:
			*_data._transform2d = *p_variant._data._transform2d;
			break;
		case AABB:
			*_data._aabb = *p_variant._data._aabb;
			break;
		case BASIS:
			*_data._basis = *p_variant._data._basis;
			break;
		case TRANSFORM3D:
			*_data._transform3d = *p_variant._data._transform3d;
			break;
		case PROJECTION:
			*_data._projection = *p_variant._data._projection;
			break;
		case OBJECT:
			_get_obj().ref(p_variant._get_obj());
			break;
		default:
			if (is_packed_array_type(type)) {
				PackedArrayRefBase *from = p_variant._data.packed_array;
				// Both already share this holder, so the counts stay as they are.
				if (from == _data.packed_array) {
					break;
				}
				// Take the new holder first; when it is being destroyed keep the old one.
				if (from->refcount.ref()) {
					// Gives up this Variant's reference to the old holder, and may delete it.
					// Other Variants sharing that holder keep it.
					PackedArrayRefBase::destroy(_data.packed_array);
					_data.packed_array = from;
				}
			} else {
				// Covers the types stored in place; they own nothing, so overwriting the bytes is
				// a complete assignment.
				memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
			}
			break;
	}
	return *this;
}

void Variant::clear_payload() {
	// Releases what the value owns but does not change type. Strings, arrays and packed holders
	// are not marked as released, so a second call without a new type would release them twice.
	switch (type) {
		case STRING:
			VariantInternal::get_string(this)->~String();
			break;
		case TRANSFORM2D:
			// The pool must be the one the matching new_ function allocated from.
			pool_free(Pools::get_small(), _data._transform2d);
			_data._transform2d = nullptr;
			break;
		case AABB:
			pool_free(Pools::get_small(), _data._aabb);
			_data._aabb = nullptr;
			break;
		case BASIS:
			pool_free(Pools::get_medium(), _data._basis);
			_data._basis = nullptr;
			break;
		case TRANSFORM3D:
			pool_free(Pools::get_medium(), _data._transform3d);
			_data._transform3d = nullptr;
			break;
		case PROJECTION:
			pool_free(Pools::get_large(), _data._projection);
			_data._projection = nullptr;
			break;
		case STRING_NAME:
			// A name outliving the name table is inert and its destructor leaves it alone.
			VariantInternal::get_string_name(this)->~StringName();
			break;
		case NODE_PATH:
			VariantInternal::get_node_path(this)->~NodePath();
			break;
		case OBJECT:
			release_object();
			break;
		case CALLABLE:
			VariantInternal::get_callable(this)->~Callable();
			break;
		case SIGNAL:
			VariantInternal::get_signal(this)->~Signal();
			break;
		case DICTIONARY:
			VariantInternal::get_dictionary(this)->~Dictionary();
			break;
		case ARRAY:
			VariantInternal::get_array(this)->~Array();
			break;
		default:
			if (is_packed_array_type(type)) {
				// Drops this Variant's share of the holder; the elements go with the last one.
				PackedArrayRefBase::destroy(_data.packed_array);
			}
			break;
	}
}

// ---------------------------------------------------------------------------------------
// Constructors
// ---------------------------------------------------------------------------------------

Variant::Variant(ObjectID p_id) :
	type(INT) {
	// The id is kept as an integer, not as an object reference, so nothing is kept alive. An id
	// with its top bit set reads as a negative int, and casting back to unsigned restores it.
	_data._int = int64_t(uint64_t(p_id));
}

Variant::Variant(const char *p_string) :
	type(STRING) {
	// _mem is raw storage, so the value is constructed there by placement new. For types that own
	// something, clear_payload later runs the matching destructor.
	new (_data._mem) String(p_string);
}

Variant::Variant(const String &p_string) :
	type(STRING) {
	new (_data._mem) String(p_string);
}

Variant::Variant(const StringName &p_string) :
	type(STRING_NAME) {
	new (_data._mem) StringName(p_string);
}

Variant::Variant(const NodePath &p_node_path) :
	type(NODE_PATH) {
	new (_data._mem) NodePath(p_node_path);
}

Variant::Variant(const ::RID &p_rid) :
	type(RID) {
	// Inside Variant the plain name RID is the enum value, so the class needs the leading colons.
	// AABB has the same clash.
	new (_data._mem)::RID(p_rid);
}

Variant::Variant(const Object *p_object) :
	type(OBJECT) {
	// ref_pointer compares with and releases what the slot held, so the slot must be a valid empty
	// one first.
	new (_data._mem) ObjData();
	// The const is cast away because counting a reference changes the object. A null pointer
	// leaves an empty slot under type OBJECT, not a Nil Variant.
	_get_obj().ref_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) :
	type(CALLABLE) {
	new (_data._mem) Callable(p_callable);
}

Variant::Variant(const Signal &p_signal) :
	type(SIGNAL) {
	new (_data._mem) Signal(p_signal);
}

Variant::Variant(const Dictionary &p_dictionary) :
	type(DICTIONARY) {
	new (_data._mem) Dictionary(p_dictionary);
}

Variant::Variant(const Array &p_array) :
	type(ARRAY) {
	new (_data._mem) Array(p_array);
}

Variant::Variant(const Vector2 &p_vector2) :
	type(VECTOR2) {
	new (_data._mem) Vector2(p_vector2);
}

Variant::Variant(const Vector2i &p_vector2i) :
	type(VECTOR2I) {
	new (_data._mem) Vector2i(p_vector2i);
}

Variant::Variant(const Rect2 &p_rect2) :
	type(RECT2) {
	new (_data._mem) Rect2(p_rect2);
}

Variant::Variant(const Rect2i &p_rect2i) :
	type(RECT2I) {
	new (_data._mem) Rect2i(p_rect2i);
}

Variant::Variant(const Vector3 &p_vector3) :
	type(VECTOR3) {
	new (_data._mem) Vector3(p_vector3);
}

Variant::Variant(const Vector3i &p_vector3i) :
	type(VECTOR3I) {
	new (_data._mem) Vector3i(p_vector3i);
}

Variant::Variant(const Transform2D &p_transform) :
	type(TRANSFORM2D) {
	// The Variant stores only a pointer; the matrix itself lives in a pool block that this Variant
	// owns alone.
	_data._transform2d = new_transform2d(p_transform);
}

Variant::Variant(const Vector4 &p_vector4) :
	type(VECTOR4) {
	new (_data._mem) Vector4(p_vector4);
}

Variant::Variant(const Vector4i &p_vector4i) :
	type(VECTOR4I) {
	new (_data._mem) Vector4i(p_vector4i);
}

Variant::Variant(const Plane &p_plane) :
	type(PLANE) {
	new (_data._mem) Plane(p_plane);
}

Variant::Variant(const Quaternion &p_quaternion) :
	type(QUATERNION) {
	new (_data._mem) Quaternion(p_quaternion);
}

Variant::Variant(const ::AABB &p_aabb) :
	type(AABB) {
	_data._aabb = new_aabb(p_aabb);
}

Variant::Variant(const Basis &p_basis) :
	type(BASIS) {
	_data._basis = new_basis(p_basis);
}

Variant::Variant(const Transform3D &p_transform) :
	type(TRANSFORM3D) {
	_data._transform3d = new_transform3d(p_transform);
}

Variant::Variant(const Projection &p_projection) :
	type(PROJECTION) {
	_data._projection = new_projection(p_projection);
}

Variant::Variant(const Color &p_color) :
	type(COLOR) {
	new (_data._mem) Color(p_color);
}

Variant::Variant(const PackedByteArray &p_array) :
	type(PACKED_BYTE_ARRAY) {
	// Shares the caller's buffer, so building a Variant from a large array costs one small holder.
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedInt32Array &p_array) :
	type(PACKED_INT32_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedInt64Array &p_array) :
	type(PACKED_INT64_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedFloat32Array &p_array) :
	type(PACKED_FLOAT32_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedFloat64Array &p_array) :
	type(PACKED_FLOAT64_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedStringArray &p_array) :
	type(PACKED_STRING_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedVector2Array &p_array) :
	type(PACKED_VECTOR2_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedVector3Array &p_array) :
	type(PACKED_VECTOR3_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedColorArray &p_array) :
	type(PACKED_COLOR_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const PackedVector4Array &p_array) :
	type(PACKED_VECTOR4_ARRAY) {
	_data.packed_array = new_packed_holder(p_array);
}

Variant::Variant(const Vector<Face3> &p_face_array) :
	type(PACKED_VECTOR3_ARRAY) {
	PackedVector3Array vertices;
	const int64_t face_count = p_face_array.size();
	// With no faces, or when the memory cannot be had, the Variant still gets a valid holder, just
	// an empty one.
	if (face_count > 0 && vertices.resize(face_count * 3) == OK) {
		Vector3 *w = vertices.ptrw();
		for (int64_t i = 0; i < face_count; i++) {
			for (int k = 0; k < 3; k++) {
				// Faces are flattened to three vertices each, in order: vertex 1 of face 2 lands
				// at index 7.
				w[i * 3 + k] = p_face_array[i].vertex[k];
			}
		}
	}
	_data.packed_array = new_packed_holder(vertices);
}

Variant::Variant(const Vector<Plane> &p_array) :
	type(ARRAY) {
	Array *array = new (_data._mem) Array;
	array->resize(int32_t(p_array.size()));
	// Runs to the size the array really reached, so a failed resize does not lead to writes past
	// its end.
	for (int32_t i = 0; i < array->size(); i++) {
		(*array)[i] = Variant(p_array[i]);
	}
}

Variant::Variant(const Vector<StringName> &p_array) :
	type(PACKED_STRING_ARRAY) {
	PackedStringArray texts;
	// Names are stored as plain strings, so the type becomes PACKED_STRING_ARRAY. A failed resize
	// leaves it empty.
	if (!p_array.is_empty() && texts.resize(p_array.size()) == OK) {
		String *w = texts.ptrw();
		for (int64_t i = 0; i < p_array.size(); i++) {
			w[i] = String(p_array[i]);
		}
	}
	_data.packed_array = new_packed_holder(texts);
}

Variant::Variant(const Vector<Variant> &p_array) :
	type(ARRAY) {
	// The elements go one by one into a new untyped Array, whose storage is separate from the
	// vector's.
	Array *array = new (_data._mem) Array;
	array->resize(int32_t(p_array.size()));
	for (int32_t i = 0; i < array->size(); i++) {
		(*array)[i] = p_array[i];
	}
}

// ---------------------------------------------------------------------------------------
// Order and registration
// ---------------------------------------------------------------------------------------

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		// Across types only the enum order counts, not the value: int 5 sorts before float 2.5
		// because INT comes before FLOAT.
		return type < p_variant.type;
	}
	bool valid = true;
	Variant result;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	// The validity flag is not looked at; the truth of whatever result holds decides the order.
	return result.booleanize();
}

void Variant::register_types() {
	// In this order: the operators, the built-in methods, the members, the constructors by
	// type id, the pointer destructors and the utility functions. Each table is filled here
	// as its part of the Variant machinery is built.
	register_operators();
	register_builtin_methods();
	variant_setget_internal::register_variant_access();
	register_constructors();
	register_ptr_destructors();
	register_utility_functions();
}

void Variant::unregister_types() {
	// In this order: the built-in methods, the members and the utility functions. The
	// operator, constructor and pointer-destructor tables are plain static tables and stay;
	// each registry is released here as its part of the Variant machinery is built.
	unregister_builtin_methods();
	// Counterpart of register_variant_access in register_types.
	variant_setget_internal::unregister_named_setters_getters();
	unregister_utility_functions();
}
