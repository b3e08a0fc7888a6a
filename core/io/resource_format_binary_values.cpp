// Reading one stored value of a binary resource file: a type code, then a payload whose
// layout the code fixes. Arrays and dictionaries read their elements by recursion, bounded
// by MAX_NESTING_DEPTH. Every count is checked against the bytes left before the array it
// sizes is allocated, counting the fewest bytes an element can take.
//
// Packed arrays of numbers are read in one block straight into their storage. The writer
// stores each element in the file's byte order, so in a big-endian file the block is then
// swapped element by element; a little-endian file (every file the engine writes unless
// asked otherwise) costs no pass.

#include "core/io/resource_format_binary.h"

#include "core/io/resource_format_binary_codes.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <algorithm>

using namespace resource_format_binary;

// _read_reals writes through a float pointer into the vectors' storage, so padding or a double
// component would put every value after the first in the wrong place.
static_assert(sizeof(Vector2) == 2 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float) && sizeof(Vector4) == 4 * sizeof(float),
		"Packed vector arrays are read as blocks of single-precision components");
static_assert(sizeof(Color) == 4 * sizeof(float), "Packed color arrays are read as blocks of singles");

namespace {

// Reverses the bytes of each p_width-byte element of a block read from a big-endian file.
void swap_elements(uint8_t *p_data, uint64_t p_count, uint32_t p_width) {
	// With a width of 4, the bytes 00 00 00 05 become 05 00 00 00. The index is 64-bit, so the
	// offsets do not wrap on large blocks.
	for (uint64_t i = 0; i < p_count; i++) {
		std::reverse(p_data + i * p_width, p_data + (i + 1) * p_width);
	}
}

} // namespace

// Fills p_dst with p_count reals of the width the file uses. A short read is not reported here;
// callers find it by testing eof_reached afterwards.
void ResourceLoaderBinary::_read_reals(float *p_dst, uint64_t p_count) {
	if (file->real_is_double) {
		// File reals are twice as wide as the destination, so a block read is impossible: each is
		// read alone and narrowed to single precision.
		for (uint64_t i = 0; i < p_count; i++) {
			p_dst[i] = float(file->get_double());
		}
		return;
	}
	file->get_buffer(reinterpret_cast<uint8_t *>(p_dst), p_count * sizeof(float));
	if (file->is_big_endian()) {
		swap_elements(reinterpret_cast<uint8_t *>(p_dst), p_count, sizeof(float));
	}
}

namespace {

// Reads a count and that many fixed-size elements into a new packed array.
template <typename T>
bool read_block_array(const Ref<FileAccess> &p_file, uint32_t p_count, uint32_t p_element_width, Vector<T> &r_array) {
	r_array.resize(p_count);
	uint8_t *data = reinterpret_cast<uint8_t *>(r_array.ptrw());
	// Computed in 64 bits: 300,000,000 colors take 4,800,000,000 bytes, more than 32 bits can
	// hold.
	const uint64_t bytes = uint64_t(p_count) * sizeof(T);
	if (p_count > 0 && p_file->get_buffer(data, bytes) != bytes) {
		return false;
	}
	if (p_file->is_big_endian()) {
		// Three colors are 48 bytes, which makes 12 swaps of 4 bytes.
		swap_elements(data, bytes / p_element_width, p_element_width);
	}
	return true;
}

} // namespace

// Works in two steps: the first switch finds the least size of an element so that the count can be
// checked, the second allocates and reads. A new packed code needs a case in both, and one in
// parse_variant.
Error ResourceLoaderBinary::_parse_packed(uint32_t p_code, Variant &r_value) {
	const uint32_t count = file->get_32();
	// Only the vector arrays depend on this width; float and color arrays have a fixed one. 1000
	// Vector3 need 12,000 bytes in a file of singles and 24,000 in a file of doubles.
	const uint64_t real_width = file->real_is_double ? 8 : 4;
	uint64_t least_bytes = 0; // What one element takes at the least.
	switch (p_code) {
		case VARIANT_PACKED_BYTE_ARRAY:
			least_bytes = 1;
			break;
		case VARIANT_PACKED_INT32_ARRAY:
		case VARIANT_PACKED_FLOAT32_ARRAY:
		// A string takes at least its 32-bit length, so even an array of empty strings uses four
		// bytes for each.
		case VARIANT_PACKED_STRING_ARRAY:
			least_bytes = 4;
			break;
		case VARIANT_PACKED_INT64_ARRAY:
		case VARIANT_PACKED_FLOAT64_ARRAY:
			least_bytes = 8;
			break;
		case VARIANT_PACKED_COLOR_ARRAY:
			least_bytes = 16;
			break;
		case VARIANT_PACKED_VECTOR2_ARRAY:
			least_bytes = 2 * real_width;
			break;
		case VARIANT_PACKED_VECTOR3_ARRAY:
			least_bytes = 3 * real_width;
			break;
		case VARIANT_PACKED_VECTOR4_ARRAY:
			least_bytes = 4 * real_width;
			break;
		default:
			DEV_ASSERT(false);
			break;
	}
	if (!_fits(count, least_bytes)) {
		return _corrupt(vformat("a packed array of %d elements is longer than the file", int64_t(count)));
	}

	bool ok = true;
	switch (p_code) {
		case VARIANT_PACKED_BYTE_ARRAY: {
			Vector<uint8_t> bytes;
			ok = read_block_array(file, count, 1, bytes);
			// The loop starts at the remainder and counts up to 4: 5 bytes give i = 1, 2, 3 and
			// skip three bytes, 8 bytes give i = 0 and skip none. Without it the next value would
			// be read from the padding.
			for (uint32_t i = count % 4; ok && i != 0 && i < 4; i++) {
				file->get_8(); // Padding to a multiple of four.
			}
			r_value = bytes;
		} break;
		case VARIANT_PACKED_INT32_ARRAY: {
			Vector<int32_t> values;
			ok = read_block_array(file, count, 4, values);
			r_value = values;
		} break;
		case VARIANT_PACKED_INT64_ARRAY: {
			Vector<int64_t> values;
			ok = read_block_array(file, count, 8, values);
			r_value = values;
		} break;
		case VARIANT_PACKED_FLOAT32_ARRAY: {
			Vector<float> values;
			ok = read_block_array(file, count, 4, values);
			r_value = values;
		} break;
		case VARIANT_PACKED_FLOAT64_ARRAY: {
			Vector<double> values;
			ok = read_block_array(file, count, 8, values);
			r_value = values;
		} break;
		case VARIANT_PACKED_COLOR_ARRAY: {
			Vector<Color> values;
			ok = read_block_array(file, count, 4, values);
			r_value = values;
		} break;
		case VARIANT_PACKED_STRING_ARRAY: {
			Vector<String> values;
			values.resize(count);
			String *strings = values.ptrw();
			// Stops at the first string that fails, so a damaged file does not cause a failed read
			// for each remaining element.
			for (uint32_t i = 0; ok && i < count; i++) {
				strings[i] = _read_string(&ok);
			}
			r_value = values;
		} break;
		case VARIANT_PACKED_VECTOR2_ARRAY: {
			Vector<Vector2> values;
			values.resize(count);
			_read_reals(reinterpret_cast<float *>(values.ptrw()), uint64_t(count) * 2);
			r_value = values;
		} break;
		case VARIANT_PACKED_VECTOR3_ARRAY: {
			Vector<Vector3> values;
			values.resize(count);
			_read_reals(reinterpret_cast<float *>(values.ptrw()), uint64_t(count) * 3);
			r_value = values;
		} break;
		case VARIANT_PACKED_VECTOR4_ARRAY: {
			Vector<Vector4> values;
			values.resize(count);
			_read_reals(reinterpret_cast<float *>(values.ptrw()), uint64_t(count) * 4);
			r_value = values;
		} break;
		default:
			break;
	}
	// The vector cases never set ok, so the end-of-file test is what catches their short reads.
	// r_value may already hold a partly filled array here; the returned error decides whether it
	// counts.
	if (!ok || file->eof_reached()) {
		return _corrupt("a packed array ends past the end of the file");
	}
	return OK;
}

// Reads the elements through parse_variant, which comes back here for nested containers. The
// member nesting counts the containers open around the current one.
Error ResourceLoaderBinary::_parse_container(uint32_t p_code, Variant &r_value) {
	const uint32_t count = file->get_32() & CONTAINER_COUNT_MASK;
	// An element is at least its four-byte code; a dictionary entry is two elements.
	if (!_fits(count, p_code == VARIANT_DICTIONARY ? 8 : 4)) {
		return _corrupt(vformat("a container of %d elements is longer than the file", int64_t(count)));
	}
	// The outermost container sees 0, so exactly MAX_NESTING_DEPTH levels pass. This return and
	// the one above come before the increment and leave the counter balanced.
	if (nesting >= MAX_NESTING_DEPTH) {
		return _corrupt(vformat("arrays and dictionaries nest deeper than %d levels", int64_t(MAX_NESTING_DEPTH)));
	}
	nesting++;
	Error err = OK;
	if (p_code == VARIANT_DICTIONARY) {
		Dictionary dictionary;
		for (uint32_t i = 0; err == OK && i < count; i++) {
			// Key and value must be new in each round: parse_variant assigns nothing for a stored
			// nil or an empty reference, so a reused variable would keep the previous entry's
			// content.
			Variant key;
			err = parse_variant(key);
			Variant value;
			if (err == OK) {
				err = parse_variant(value);
			}
			if (err == OK) {
				// When a key occurs twice the later value wins, so the dictionary can end up with
				// fewer entries than count.
				dictionary[key] = value;
			}
		}
		r_value = dictionary;
	} else {
		Array array;
		// Sized first so that each element is parsed in place; one that parse_variant leaves
		// unassigned stays nil.
		array.resize(count);
		for (uint32_t i = 0; err == OK && i < count; i++) {
			err = parse_variant(array[i]);
		}
		r_value = array;
	}
	// Reached after a failed element too, since the loops end through err instead of returning.
	nesting--;
	if (err != OK) {
		r_value = Variant();
	}
	// Whatever the element's error was, the caller gets ERR_FILE_CORRUPT. For a missing
	// dependency, _parse_object has also put the specific code in the member error.
	ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
	return OK;
}

// Resolves a reference to a resource. Several kinds of missing target leave r_value unassigned and
// still return OK, so one lost reference need not stop the whole load.
Error ResourceLoaderBinary::_parse_object(Variant &r_value) {
	const uint32_t kind = file->get_32();
	switch (kind) {
		case OBJECT_EMPTY:
			return OK; // The nil value stands for the empty reference.
		case OBJECT_EXTERNAL_RESOURCE: {
			bool ok = true;
			const String type = _read_string(&ok);
			String path = ok ? _read_string(&ok) : String();
			if (!ok) {
				return _corrupt("an external reference ends past the end of the file");
			}
			// A path stored relative is taken from this file's folder: "b.res" in a file under
			// "levels" becomes "levels/b.res". This comes before the remap lookup, which therefore
			// sees the full path.
			if (!path.contains("://") && path.is_relative_path()) {
				path = localize(resource_path.get_base_dir().path_join(path));
			}
			if (const String *remapped = path_remaps.getptr(path)) {
				path = *remapped;
			}
			Ref<Resource> res = ResourceLoader::load(path, type, external_cache_mode);
			if (res.is_null()) {
				WARN_PRINT(vformat("Couldn't load resource: %s.", path));
			}
			r_value = Variant(res.ptr());
			return OK;
		}
		case OBJECT_INTERNAL_RESOURCE: {
			const uint32_t index = file->get_32();
			String path;
			// The stored number is either a position in internal_resources, whose entry gives the
			// path, or the id itself: 3 becomes the resource path followed by "::3".
			if (indexed_internal_refs) {
				ERR_FAIL_INDEX_V((int)index, internal_resources.size(), ERR_PARSE_ERROR);
				path = internal_resources[index].path;
			} else {
				path = resource_path + "::" + String::num_int64(index);
			}
			// Nothing is loaded from here; the resource must already be in the cache. The writer's
			// order, sub-resources before the resources that use them, provides for that.
			if (const Ref<Resource> *res = internal_cache.getptr(path)) {
				r_value = Variant(res->ptr());
			} else {
				WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
			}
			return OK;
		}
		case OBJECT_EXTERNAL_RESOURCE_INDEX: {
			const uint32_t index = file->get_32();
			// Unlike a bad internal index, which fails the parse, a bad external one only warns
			// and leaves the value unassigned.
			if (index >= uint32_t(external_resources.size())) {
				WARN_PRINT("Broken external resource! (index out of size)");
				return OK;
			}
			const ExtResource &entry = external_resources[index];
			if (entry.load_request.is_null()) {
				return OK;
			}
			Ref<Resource> res = ResourceLoader::_complete_load(*entry.load_request, nullptr);
			if (res.is_valid()) {
				r_value = Variant(res.ptr());
				return OK;
			}
			if (ResourceLoader::is_cleaning_tasks()) {
				return OK;
			}
			// The loader's setting decides: either the loss is reported and parsing goes on
			// without the resource, or the load ends with an error.
			if (!ResourceLoader::get_abort_on_missing_resources()) {
				ResourceLoader::report_missing_dependency(local_path, entry.path, entry.type);
				return OK;
			}
			error = ERR_FILE_MISSING_DEPENDENCIES;
			ERR_PRINT(vformat("Can't load dependency: '%s'.", entry.path));
			return error;
		}
		default:
			ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
}

// Pass in a nil r_value: the nil code and unresolved references do not assign it.
Error ResourceLoaderBinary::parse_variant(Variant &r_value) {
	const uint32_t code = file->get_32();
	if (file->eof_reached()) {
		return _corrupt("a value starts past the end of the file");
	}
	bool ok = true;
	switch (code) {
		case VARIANT_NIL:
			break;
		case VARIANT_BOOL:
			r_value = file->get_32() != 0;
			break;
		case VARIANT_INT:
			// The cast through int32_t keeps the sign: the stored word FFFFFFFF gives -1, not
			// 4294967295.
			r_value = int64_t(int32_t(file->get_32()));
			break;
		case VARIANT_INT64:
			r_value = int64_t(file->get_64());
			break;
		case VARIANT_FLOAT:
			r_value = double(file->get_real());
			break;
		case VARIANT_DOUBLE:
			r_value = file->get_double();
			break;
		case VARIANT_STRING:
			r_value = _read_string(&ok);
			break;
		case VARIANT_STRING_NAME:
			r_value = StringName(_read_string(&ok));
			break;
		case VARIANT_VECTOR2: {
			Vector2 v;
			_read_reals(&v.x, 2);
			r_value = v;
		} break;
		case VARIANT_VECTOR2I: {
			// Read in its own statement because C++ does not fix the order in which arguments are
			// evaluated; two reads in one call could exchange x and y.
			const int32_t x = int32_t(file->get_32());
			r_value = Vector2i(x, int32_t(file->get_32()));
		} break;
		case VARIANT_RECT2: {
			float c[4];
			_read_reals(c, 4);
			r_value = Rect2(c[0], c[1], c[2], c[3]);
		} break;
		case VARIANT_RECT2I: {
			int32_t c[4];
			for (int32_t &v : c) {
				v = int32_t(file->get_32());
			}
			r_value = Rect2i(c[0], c[1], c[2], c[3]);
		} break;
		case VARIANT_VECTOR3: {
			Vector3 v;
			_read_reals(&v.x, 3);
			r_value = v;
		} break;
		case VARIANT_VECTOR3I: {
			int32_t c[3];
			for (int32_t &v : c) {
				v = int32_t(file->get_32());
			}
			r_value = Vector3i(c[0], c[1], c[2]);
		} break;
		case VARIANT_VECTOR4: {
			Vector4 v;
			_read_reals(&v.x, 4);
			r_value = v;
		} break;
		case VARIANT_VECTOR4I: {
			int32_t c[4];
			for (int32_t &v : c) {
				v = int32_t(file->get_32());
			}
			r_value = Vector4i(c[0], c[1], c[2], c[3]);
		} break;
		case VARIANT_PLANE: {
			float c[4];
			_read_reals(c, 4);
			r_value = Plane(c[0], c[1], c[2], c[3]);
		} break;
		case VARIANT_QUATERNION: {
			float c[4];
			_read_reals(c, 4);
			r_value = Quaternion(c[0], c[1], c[2], c[3]);
		} break;
		case VARIANT_AABB: {
			float c[6];
			_read_reals(c, 6);
			r_value = AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
		} break;
		case VARIANT_TRANSFORM2D: {
			float c[6];
			_read_reals(c, 6);
			Transform2D t;
			t.columns[0] = Vector2(c[0], c[1]);
			t.columns[1] = Vector2(c[2], c[3]);
			t.columns[2] = Vector2(c[4], c[5]);
			r_value = t;
		} break;
		case VARIANT_BASIS:
		case VARIANT_TRANSFORM3D: {
			// A basis fills the first nine values, row by row; a 3D transform adds its origin in
			// the last three.
			float c[12] = {};
			_read_reals(c, code == VARIANT_BASIS ? 9 : 12);
			Basis basis;
			for (int32_t row = 0; row < 3; row++) {
				basis.rows[row] = Vector3(c[row * 3], c[row * 3 + 1], c[row * 3 + 2]);
			}
			if (code == VARIANT_BASIS) {
				r_value = basis;
			} else {
				r_value = Transform3D(basis, Vector3(c[9], c[10], c[11]));
			}
		} break;
		case VARIANT_PROJECTION: {
			float c[16];
			_read_reals(c, 16);
			Projection p;
			// Stored by columns, unlike the basis above: column 2 starts at c[8].
			for (int32_t column = 0; column < 4; column++) {
				p.columns[column] = Vector4(c[column * 4], c[column * 4 + 1], c[column * 4 + 2], c[column * 4 + 3]);
			}
			r_value = p;
		} break;
		case VARIANT_COLOR: {
			Color color;
			// Color components are singles even when the file's reals are doubles, so _read_reals
			// would read the wrong width here.
			color.r = file->get_float();
			color.g = file->get_float();
			color.b = file->get_float();
			color.a = file->get_float();
			r_value = color;
		} break;
		case VARIANT_NODE_PATH: {
			const uint32_t name_count = file->get_16();
			const uint16_t sub_word = file->get_16();
			// One 16-bit word holds both the subname count and the absolute flag, so the flag is
			// removed before counting.
			uint32_t sub_count = sub_word & ~NODE_PATH_ABSOLUTE;
			// Older files store a count one lower than the subnames that follow: a stored 0 means
			// one is read. Skipping this would leave that name to be taken for the next value.
			if (format_version < FORMAT_VERSION_NODE_PATH_COUNT_FIXED) {
				sub_count++;
			}
			Vector<StringName> names;
			Vector<StringName> subnames;
			for (uint32_t i = 0; ok && i < name_count; i++) {
				names.push_back(_read_name(&ok));
			}
			for (uint32_t i = 0; ok && i < sub_count; i++) {
				subnames.push_back(_read_name(&ok));
			}
			if (!ok) {
				return _corrupt("a node path names a string that is not in the file");
			}
			r_value = NodePath(names, subnames, (sub_word & NODE_PATH_ABSOLUTE) != 0);
		} break;
		case VARIANT_RID:
			// Comes back as a plain integer, not as an RID.
			r_value = int64_t(file->get_32());
			break;
		// Callables and signals have no payload to read; they load as empty ones.
		case VARIANT_CALLABLE:
			r_value = Callable();
			break;
		case VARIANT_SIGNAL:
			r_value = Signal();
			break;
		case VARIANT_OBJECT: {
			const Error err = _parse_object(r_value);
			if (err != OK) {
				return err;
			}
		} break;
		// Containers and packed arrays return their helper's result directly, so the check after
		// the switch does not apply to them.
		case VARIANT_ARRAY:
		case VARIANT_DICTIONARY:
			return _parse_container(code, r_value);
		case VARIANT_PACKED_BYTE_ARRAY:
		case VARIANT_PACKED_INT32_ARRAY:
		case VARIANT_PACKED_INT64_ARRAY:
		case VARIANT_PACKED_FLOAT32_ARRAY:
		case VARIANT_PACKED_FLOAT64_ARRAY:
		case VARIANT_PACKED_STRING_ARRAY:
		case VARIANT_PACKED_VECTOR2_ARRAY:
		case VARIANT_PACKED_VECTOR3_ARRAY:
		case VARIANT_PACKED_VECTOR4_ARRAY:
		case VARIANT_PACKED_COLOR_ARRAY:
			return _parse_packed(code, r_value);
		default:
			// An unknown code gives no payload length, so the value cannot be skipped and reading
			// cannot go on.
			ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	// One check serves all the fixed-size cases, whose reads do not report a short file
	// themselves; the value made from such reads is dropped.
	if (!ok || file->eof_reached()) {
		r_value = Variant();
		return _corrupt("a value ends past the end of the file");
	}
	return OK;
}
