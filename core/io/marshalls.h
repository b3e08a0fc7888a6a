#pragma once
// The binary form of a Variant: a self-describing run of little-endian bytes that files,
// settings, peers and the debugger all share.
//
// Every value is a 4-byte header (type code in the low byte, per-type flags in bits 16 to
// 19) and a payload; every encoding is a whole multiple of 4 bytes. Numbers go through the
// field codecs below, byte by byte, so the format does not depend on the host's alignment or
// byte order. Integers and floats take 32 bits when that loses nothing and 64 bits otherwise;
// real-valued math types are always written as floats but read in either width.
//
// encode_variant runs in two passes for its callers: with a null buffer it only measures,
// then it writes into a buffer of exactly that size. decode_variant trusts nothing in its
// input: every fixed-size read is checked against the bytes left, every count against what
// the input could still hold before anything is allocated, and nesting is bounded in both
// directions (ENCODED_VARIANT_MAX_DEPTH), so hostile input can neither overrun the buffer
// nor the stack, and a value that contains itself fails instead of recursing without end.
//
// An object travels either in full (class name and stored properties; the reader accepts
// it only when asked to) or as its instance id, which the reader turns into an
// EncodedObjectAsID placeholder without looking the object up.
//
// Both functions are plain functions without shared state: any thread may call them.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// The deepest nesting either direction accepts: the outermost value is depth 0.
constexpr int32_t ENCODED_VARIANT_MAX_DEPTH = 1024;

// Field codecs: one little-endian value at any byte address. They return the bytes taken.
int32_t encode_uint32(uint32_t p_value, uint8_t *p_buffer);
uint32_t decode_uint32(const uint8_t *p_buffer);
int32_t encode_uint64(uint64_t p_value, uint8_t *p_buffer);
uint64_t decode_uint64(const uint8_t *p_buffer);
int32_t encode_float(float p_value, uint8_t *p_buffer);
float decode_float(const uint8_t *p_buffer);
int32_t encode_double(double p_value, uint8_t *p_buffer);
double decode_double(const uint8_t *p_buffer);

// Writes p_variant into r_buffer (nothing when it is null) and sets r_len to the length of
// the whole encoding. A buffer must hold at least the length a measuring call reported.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects = false, int32_t p_depth = 0);
// Reads one value from the p_len bytes at p_buffer. On success r_len (when given) is the
// number of bytes the value took, pad included; on failure r_variant keeps its old value.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len = nullptr, bool p_allow_objects = false, int32_t p_depth = 0);

// Stands for an object that was written by its instance id: the reader never resolves ids
// from outside data itself, so the caller decides what, if anything, the id names.
class EncodedObjectAsID : public RefCounted {
	VXCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }
};
