#pragma once
// The numbers of the binary resource format that its reader and its writer must agree on:
// magics, versions, header flags and the type codes of stored values.
//
// The value codes are this format's own and are not Variant's type numbers: they were
// fixed when the format was, and gaps are codes that older writers used and no reader
// accepts any more. Never renumber or reuse one; files in the field carry them.

#include <cstdint>

namespace resource_format_binary {

// The first four bytes: a plain file, or one whose rest is a block-compressed stream.
constexpr char MAGIC_PLAIN[4] = { 'R', 'S', 'R', 'C' };
constexpr char MAGIC_COMPRESSED[4] = { 'R', 'S', 'C', 'C' };
// Compressed files are Zstandard streams of blocks of this size.
constexpr uint32_t COMPRESSED_BLOCK_SIZE = 4096;

// What the writer puts in the header, and the highest values the reader accepts.
constexpr uint32_t ENGINE_VERSION_MAJOR = 4;
constexpr uint32_t ENGINE_VERSION_MINOR = 4;
constexpr uint32_t FORMAT_VERSION = 6;
// Files older than this store one sub-name more in node paths than their count says.
constexpr uint32_t FORMAT_VERSION_NODE_PATH_COUNT_FIXED = 3;
// Header words after the optional script class, always written as zero and skipped.
constexpr int RESERVED_FIELDS = 11;

// Header flags.
enum Flags : uint32_t {
	FORMAT_FLAG_NAMED_SCENE_IDS = 1,  // Internal references are indices into the internal table.
	FORMAT_FLAG_UIDS = 2,			  // The header id is valid and external entries end with an id.
	FORMAT_FLAG_REAL_T_IS_DOUBLE = 4, // Reals are stored as doubles.
	FORMAT_FLAG_HAS_SCRIPT_CLASS = 8, // The header carries the main resource's script class.
};

// A string reference with this bit set is an inline string of the low 31 bits' length;
// without it, an index into the string table.
constexpr uint32_t STRING_REFERENCE_INLINE = 0x80000000u;
// Array and dictionary counts ignore this bit.
constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFFu;
// Node path sub-name counts carry the absolute flag in this bit.
constexpr uint16_t NODE_PATH_ABSOLUTE = 0x8000u;

// Type codes of stored values.
enum VariantCode : uint32_t {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,
};

// Kinds of object references (code VARIANT_OBJECT).
enum ObjectKind : uint32_t {
	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1, // Type and path inline; only older writers made these.
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,
};

} // namespace resource_format_binary
