// The value encoding of binary resource records: a type code, then a payload the code fixes.
//
// The writer picks the smallest code that keeps a value exact: integers in 32 bits when
// they fit, floats as singles when a single holds them bit for bit. Reals are always written
// as singles, since the engine computes in single precision. Every multi-byte number goes
// out in the file's byte order; packed arrays are converted into one buffer in that order
// and stored with one call, so that large meshes do not cost a call per component.
//
// Values nest (arrays of dictionaries of arrays); the reader's nesting limit keeps a
// container that holds itself from overflowing the stack, and fails the save instead.

#include "core/io/resource_format_binary_saver.h"

#include "core/io/file_access.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace resource_format_binary;

namespace {

// Stores p_values as reals (singles), one call for the lot.
template <size_t N>
bool binary_saver_store_reals(const Ref<FileAccess> &p_file, const real_t (&p_values)[N]) {
	bool ok = true;
	for (real_t value : p_values) {
		// The store comes before "&& ok", so that a failed value does not stop the ones after it
		// from being attempted, while the failure is still remembered.
		ok = p_file->store_real(value) && ok;
	}
	return ok;
}

// A value fits when the round trip through float gives it back unchanged. 0.5 does; 0.1 does not,
// since the nearest single widens to about 0.10000000149, and neither does 16777217, which rounds
// to 16777216. Infinities pass and are stored as singles.
bool binary_saver_fits_single(double p_value) {
	// Converting a double outside the float range is undefined, so the range comes first;
	// NaN never compares equal and so always takes the double form.
	if (std::isnan(p_value) || (std::isfinite(p_value) && std::fabs(p_value) > double(FLT_MAX))) {
		return false;
	}
	return double(float(p_value)) == p_value;
}

} // namespace

// Stores p_count words of p_width bytes each in the file's byte order. p_words must point to
// p_count * p_width bytes, but may be null when the count is zero, because an empty array returns
// before the copy.
void ResourceFormatSaverBinaryInstance::_store_words(const Ref<FileAccess> &p_file, const void *p_words, int64_t p_count, int32_t p_width) {
	if (p_count <= 0) {
		return;
	}
	// The words are copied first, since swapping in place would alter the value being saved.
	LocalVector<uint8_t> bytes;
	bytes.resize(uint32_t(p_count * p_width));
	memcpy(bytes.ptr(), p_words, size_t(p_count * p_width));
	// The words sit in memory in the host's order; only a file of the other order swaps.
	const uint16_t probe = 1;
	uint8_t first = 0;
	memcpy(&first, &probe, 1);
	const bool host_big_endian = first == 0;
	if (p_file->is_big_endian() != host_big_endian) {
		// Each word is reversed from both ends towards the middle: the bytes 01 02 03 04 become 04
		// 03 02 01 after two swaps, and an 8-byte word takes four.
		for (int64_t i = 0; i < p_count; i++) {
			uint8_t *word = bytes.ptr() + i * p_width;
			for (int32_t a = 0, b = p_width - 1; a < b; a++, b--) {
				const uint8_t swap = word[a];
				word[a] = word[b];
				word[b] = swap;
			}
		}
	}
	_stored(p_file->store_buffer(bytes.ptr(), bytes.size()));
}

// Writes a length word, the UTF-8 bytes and a closing zero. The length counts bytes, not
// characters, and includes the zero: "abc" stores 4 and then four bytes, while an empty string
// stores 1 and a lone zero. p_bit_on_len marks the length so that a reader can tell an inline
// string from a string table index.
void ResourceFormatSaverBinaryInstance::save_unicode_string(const Ref<FileAccess> &p_file, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	const uint32_t length = uint32_t(utf8.length()) + 1;
	_stored(p_file->store_32(p_bit_on_len ? (length | STRING_REFERENCE_INLINE) : length));
	if (length > 1) {
		_stored(p_file->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), length - 1));
	}
	_stored(p_file->store_8(0));
}

// Writes one value and calls itself for the contents of containers. The resource and string maps
// must be complete beforehand: this method only looks things up, and what it cannot find is
// written as an empty object or an inline string. A reader finds the next value only by consuming
// the payload its code calls for, so code and payload must always match.
void ResourceFormatSaverBinaryInstance::write_variant(const Ref<FileAccess> &p_file, const Variant &p_property, HashMap<Ref<Resource>, int32_t> &p_resource_map, HashMap<Ref<Resource>, int32_t> &p_external_resources, HashMap<StringName, int32_t> &p_string_map, const PropertyInfo &p_hint) {
	(void)p_hint;
	const Ref<FileAccess> &f = p_file;
	switch (p_property.get_type()) {
		case Variant::NIL: {
			_stored(f->store_32(VARIANT_NIL));
		} break;
		case Variant::BOOL: {
			_stored(f->store_32(VARIANT_BOOL));
			// A bool takes a whole 32-bit word, like the codes around it.
			_stored(f->store_32(bool(p_property) ? 1 : 0));
		} break;
		case Variant::INT: {
			// For example, -1 shifts to 0x7FFFFFFF and fits, and the lowest 32-bit value shifts to
			// 0. 2147483648 shifts to 0x100000000, one past the limit, and takes the 64-bit form.
			// The sum is unsigned, so a large negative value wraps to a huge number and fails the
			// test as it should.
			const int64_t value = p_property;
			// The value fits 32 bits when shifting it up by 2^31 lands in 0 .. 2^32 - 1.
			if (uint64_t(value) + 0x80000000ull <= 0xFFFFFFFFull) {
				_stored(f->store_32(VARIANT_INT));
				_stored(f->store_32(uint32_t(int32_t(value))));
			} else {
				_stored(f->store_32(VARIANT_INT64));
				_stored(f->store_64(uint64_t(value)));
			}
		} break;
		case Variant::FLOAT: {
			const double value = p_property;
			if (binary_saver_fits_single(value)) {
				_stored(f->store_32(VARIANT_FLOAT));
				_stored(f->store_real(float(value)));
			} else {
				_stored(f->store_32(VARIANT_DOUBLE));
				_stored(f->store_double(value));
			}
		} break;
		case Variant::STRING: {
			_stored(f->store_32(VARIANT_STRING));
			save_unicode_string(f, p_property);
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_property;
			_stored(f->store_32(VARIANT_VECTOR2));
			// The array size is deduced from the braces, so the number and order of the components
			// listed here are the stored layout.
			_stored(binary_saver_store_reals(f, { v.x, v.y }));
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_property;
			const int32_t words[] = { v.x, v.y };
			_stored(f->store_32(VARIANT_VECTOR2I));
			// Integer vectors go through _store_words, which takes the word count and the width;
			// the count must match the array above.
			_store_words(f, words, 2, 4);
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_property;
			_stored(f->store_32(VARIANT_RECT2));
			_stored(binary_saver_store_reals(f, { r.position.x, r.position.y, r.size.x, r.size.y }));
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_property;
			const int32_t words[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			_stored(f->store_32(VARIANT_RECT2I));
			_store_words(f, words, 4, 4);
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_property;
			_stored(f->store_32(VARIANT_VECTOR3));
			_stored(binary_saver_store_reals(f, { v.x, v.y, v.z }));
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_property;
			const int32_t words[] = { v.x, v.y, v.z };
			_stored(f->store_32(VARIANT_VECTOR3I));
			_store_words(f, words, 3, 4);
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_property;
			_stored(f->store_32(VARIANT_VECTOR4));
			_stored(binary_saver_store_reals(f, { v.x, v.y, v.z, v.w }));
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_property;
			const int32_t words[] = { v.x, v.y, v.z, v.w };
			_stored(f->store_32(VARIANT_VECTOR4I));
			_store_words(f, words, 4, 4);
		} break;
		case Variant::PLANE: {
			const Plane p = p_property;
			_stored(f->store_32(VARIANT_PLANE));
			// The normal comes first and the distance last.
			_stored(binary_saver_store_reals(f, { p.normal.x, p.normal.y, p.normal.z, p.d }));
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_property;
			_stored(f->store_32(VARIANT_QUATERNION));
			_stored(binary_saver_store_reals(f, { q.x, q.y, q.z, q.w }));
		} break;
		case Variant::AABB: {
			const ::AABB b = p_property;
			_stored(f->store_32(VARIANT_AABB));
			// Position and then size, six reals in all.
			_stored(binary_saver_store_reals(f, { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z }));
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_property;
			_stored(f->store_32(VARIANT_TRANSFORM2D));
			// Three columns of two reals, the origin being the last column.
			_stored(binary_saver_store_reals(f, { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y }));
		} break;
		case Variant::BASIS: {
			const Basis b = p_property;
			_stored(f->store_32(VARIANT_BASIS));
			// A basis is written row by row, nine reals in all.
			for (int32_t i = 0; i < 3; i++) {
				_stored(binary_saver_store_reals(f, { b.rows[i].x, b.rows[i].y, b.rows[i].z }));
			}
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_property;
			_stored(f->store_32(VARIANT_TRANSFORM3D));
			for (int32_t i = 0; i < 3; i++) {
				_stored(binary_saver_store_reals(f, { t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z }));
			}
			// The origin follows the nine basis reals, which makes twelve.
			_stored(binary_saver_store_reals(f, { t.origin.x, t.origin.y, t.origin.z }));
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_property;
			_stored(f->store_32(VARIANT_PROJECTION));
			// A projection is written column by column, unlike the rows of a basis: four columns
			// of four reals.
			for (int32_t i = 0; i < 4; i++) {
				_stored(binary_saver_store_reals(f, { p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w }));
			}
		} break;
		case Variant::COLOR: {
			const Color c = p_property;
			_stored(f->store_32(VARIANT_COLOR));
			// Colour components are floats whatever real_t is, hence store_float instead of the
			// helper for reals.
			_stored(f->store_float(c.r));
			_stored(f->store_float(c.g));
			_stored(f->store_float(c.b));
			_stored(f->store_float(c.a));
		} break;
		case Variant::STRING_NAME: {
			_stored(f->store_32(VARIANT_STRING_NAME));
			// The text is written in full here; among the values, only node paths refer to the
			// string table.
			save_unicode_string(f, String(StringName(p_property)));
		} break;
		case Variant::NODE_PATH: {
			const NodePath node_path = p_property;
			const Vector<StringName> names = node_path.get_names();
			const Vector<StringName> subnames = node_path.get_subnames();
			_stored(f->store_32(VARIANT_NODE_PATH));
			_stored(f->store_16(uint16_t(names.size())));
			// The subname count shares its 16-bit word with the absolute flag, so the flag's bit
			// is cleared from the count before it is set on purpose.
			uint16_t subname_word = uint16_t(subnames.size()) & uint16_t(~NODE_PATH_ABSOLUTE);
			if (node_path.is_absolute()) {
				subname_word |= NODE_PATH_ABSOLUTE;
			}
			_stored(f->store_16(subname_word));
			// Names come first and subnames second. The two counts above tell a reader where one
			// list ends and the other begins.
			for (const Vector<StringName> *part : { &names, &subnames }) {
				for (const StringName &name : *part) {
					// Collecting has normally put each part into the table, so an index is enough.
					// A part the table lacks is written inline, with the marked length word
					// standing where the index would be.
					const int32_t *index = p_string_map.getptr(name);
					if (index != nullptr) {
						_stored(f->store_32(uint32_t(*index)));
					} else {
						save_unicode_string(f, name, true);
					}
				}
			}
		} break;
		case Variant::RID: {
			const ::RID rid = p_property;
			_stored(f->store_32(VARIANT_RID));
			WARN_PRINT("Can't save RIDs.");
			// The id is still written after the warning, because the code promises a 32-bit
			// payload.
			_stored(f->store_32(uint32_t(rid.get_id())));
		} break;
		case Variant::OBJECT: {
			_stored(f->store_32(VARIANT_OBJECT));
			Resource *res = Object::cast_to<Resource>(p_property.get_live_object());
			// A null reference, an object that is not a resource and a resource marked to be
			// skipped are all stored as empty.
			if (res == nullptr || _skips_save(res)) {
				_stored(f->store_32(OBJECT_EMPTY));
				break;
			}
			const Ref<Resource> ref(res);
			const int32_t *internal = p_resource_map.getptr(ref);
			// A built-in resource has no file of its own to refer to, so it can only be named by
			// its place in this file's internal table. Without an entry there, the reference is
			// stored as empty and reported.
			if (res->is_built_in()) {
				if (internal == nullptr) {
					_stored(f->store_32(OBJECT_EMPTY));
					ERR_PRINT("Resource was not pre cached for the resource section, most likely due to circular reference.");
					break;
				}
				_stored(f->store_32(OBJECT_INTERNAL_RESOURCE));
				_stored(f->store_32(uint32_t(*internal)));
				break;
			}
			// The order of these tests matters. When bundling, the root also has an internal
			// index, so its path has to be compared before that index is used, or a reference back
			// to the root would be written as an ordinary internal one.
			const int32_t *external = p_external_resources.getptr(ref);
			if (external != nullptr) {
				_stored(f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX));
				_stored(f->store_32(uint32_t(*external)));
			} else if (res->get_path() == path) {
				// The resource being saved, met again below itself: reported while collecting.
				_stored(f->store_32(OBJECT_EMPTY));
			} else if (internal != nullptr) {
				// Bundled into this file.
				_stored(f->store_32(OBJECT_INTERNAL_RESOURCE));
				_stored(f->store_32(uint32_t(*internal)));
			} else {
				// Neither table holds it, so there is no index to write.
				_stored(f->store_32(OBJECT_EMPTY));
			}
		} break;
		case Variant::CALLABLE: {
			// Only the code is written; this type has no payload.
			_stored(f->store_32(VARIANT_CALLABLE));
			WARN_PRINT("Can't save Callables.");
		} break;
		case Variant::SIGNAL: {
			_stored(f->store_32(VARIANT_SIGNAL));
			WARN_PRINT("Can't save Signals.");
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_property;
			// Nothing is written for a refused container, not even its code. The bytes that follow
			// are then useless, but nesting_failed makes _write return an error and save discards
			// the temporary file.
			if (!_enter_container()) {
				break;
			}
			_stored(f->store_32(VARIANT_DICTIONARY));
			// The count is limited to the mask's bits, so the rest of the word stays clear.
			_stored(f->store_32(uint32_t(dict.size()) & CONTAINER_COUNT_MASK));
			List<Variant> keys;
			dict.get_key_list(&keys);
			// Each key is directly followed by its value, so a dictionary of 3 entries is followed
			// by 6 encoded values.
			for (const Variant &key : keys) {
				write_variant(f, key, p_resource_map, p_external_resources, p_string_map);
				write_variant(f, dict[key], p_resource_map, p_external_resources, p_string_map);
			}
			nesting--;
		} break;
		case Variant::ARRAY: {
			const Array array = p_property;
			if (!_enter_container()) {
				break;
			}
			_stored(f->store_32(VARIANT_ARRAY));
			_stored(f->store_32(uint32_t(array.size()) & CONTAINER_COUNT_MASK));
			// Each element carries its own type code, so an array may mix types.
			for (const Variant &element : array) {
				write_variant(f, element, p_resource_map, p_external_resources, p_string_map);
			}
			nesting--;
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> bytes = p_property;
			const uint32_t length = uint32_t(bytes.size());
			_stored(f->store_32(VARIANT_PACKED_BYTE_ARRAY));
			// The length word holds the real byte count, without the padding added below.
			_stored(f->store_32(length));
			if (length > 0) {
				_stored(f->store_buffer(bytes.ptr(), length));
			}
			const uint8_t padding[4] = {};
			// Zero bytes fill the data up to a multiple of four: 5 bytes get 3 more, 7 get 1, and
			// 8 get none.
			if (length % 4 != 0) {
				_stored(f->store_buffer(padding, 4 - length % 4));
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const Vector<int32_t> values = p_property;
			_stored(f->store_32(VARIANT_PACKED_INT32_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			// The count is already stored, so an empty array is complete even though this call
			// then writes nothing.
			_store_words(f, values.ptr(), values.size(), 4);
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const Vector<int64_t> values = p_property;
			_stored(f->store_32(VARIANT_PACKED_INT64_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			// The width is 8 here, so that a swap reverses whole 64-bit words and not each half
			// separately.
			_store_words(f, values.ptr(), values.size(), 8);
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const Vector<float> values = p_property;
			_stored(f->store_32(VARIANT_PACKED_FLOAT32_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			// Floats are copied as raw bits, so NaN and negative zero keep their exact patterns.
			_store_words(f, values.ptr(), values.size(), 4);
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const Vector<double> values = p_property;
			_stored(f->store_32(VARIANT_PACKED_FLOAT64_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			_store_words(f, values.ptr(), values.size(), 8);
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const Vector<String> values = p_property;
			_stored(f->store_32(VARIANT_PACKED_STRING_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			// Strings differ in length and carry their own length words, so they cannot share one
			// buffer as the numeric arrays do.
			for (const String &value : values) {
				save_unicode_string(f, value);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const Vector<Vector2> values = p_property;
			// The components are laid out one after another, so that the whole array is stored
			// with a single call.
			LocalVector<real_t> components;
			components.reserve(uint32_t(values.size() * 2));
			for (const Vector2 &v : values) {
				components.push_back(v.x);
				components.push_back(v.y);
			}
			_stored(f->store_32(VARIANT_PACKED_VECTOR2_ARRAY));
			// The count is in vectors, not components: 3 vectors store a 3, followed by 6 reals or
			// 24 bytes.
			_stored(f->store_32(uint32_t(values.size())));
			// The width of 4 holds only while real_t is a single, as it must be for the vector
			// arrays below too.
			_store_words(f, components.ptr(), components.size(), 4);
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const Vector<Vector3> values = p_property;
			LocalVector<real_t> components;
			components.reserve(uint32_t(values.size() * 3));
			for (const Vector3 &v : values) {
				components.push_back(v.x);
				components.push_back(v.y);
				components.push_back(v.z);
			}
			_stored(f->store_32(VARIANT_PACKED_VECTOR3_ARRAY));
			// Again a count of vectors; each takes three reals, or 12 bytes.
			_stored(f->store_32(uint32_t(values.size())));
			_store_words(f, components.ptr(), components.size(), 4);
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const Vector<Color> values = p_property;
			// Colours are gathered as float and not real_t, matching how a single colour is
			// stored.
			LocalVector<float> components;
			components.reserve(uint32_t(values.size() * 4));
			for (const Color &c : values) {
				components.push_back(c.r);
				components.push_back(c.g);
				components.push_back(c.b);
				components.push_back(c.a);
			}
			_stored(f->store_32(VARIANT_PACKED_COLOR_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			_store_words(f, components.ptr(), components.size(), 4);
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const Vector<Vector4> values = p_property;
			LocalVector<real_t> components;
			components.reserve(uint32_t(values.size() * 4));
			for (const Vector4 &v : values) {
				components.push_back(v.x);
				components.push_back(v.y);
				components.push_back(v.z);
				components.push_back(v.w);
			}
			_stored(f->store_32(VARIANT_PACKED_VECTOR4_ARRAY));
			_stored(f->store_32(uint32_t(values.size())));
			// Four reals per vector, so 2 vectors store a count of 2 and then 32 bytes.
			_store_words(f, components.ptr(), components.size(), 4);
		} break;
		default: {
			ERR_PRINT("Invalid variant.");
		}
	}
}
