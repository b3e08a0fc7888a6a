// The field codecs of the binary Variant encoding and the script face of EncodedObjectAsID.
// The codecs assemble values byte by byte, so they read and write at any address and give
// the same bytes on every host; the encoder and decoder touch the buffer through nothing else.

#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

#include <cstring>

int32_t encode_uint32(uint32_t p_value, uint8_t *p_buffer) {
	for (int32_t i = 0; i < 4; i++) {
		p_buffer[i] = uint8_t(p_value >> (8 * i));
	}
	return 4;
}

uint32_t decode_uint32(const uint8_t *p_buffer) {
	uint32_t value = 0;
	for (int32_t i = 0; i < 4; i++) {
		value |= uint32_t(p_buffer[i]) << (8 * i);
	}
	return value;
}

int32_t encode_uint64(uint64_t p_value, uint8_t *p_buffer) {
	for (int32_t i = 0; i < 8; i++) {
		p_buffer[i] = uint8_t(p_value >> (8 * i));
	}
	return 8;
}

uint64_t decode_uint64(const uint8_t *p_buffer) {
	uint64_t value = 0;
	for (int32_t i = 0; i < 8; i++) {
		value |= uint64_t(p_buffer[i]) << (8 * i);
	}
	return value;
}

int32_t encode_float(float p_value, uint8_t *p_buffer) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return encode_uint32(bits, p_buffer);
}

float decode_float(const uint8_t *p_buffer) {
	const uint32_t bits = decode_uint32(p_buffer);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

int32_t encode_double(double p_value, uint8_t *p_buffer) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return encode_uint64(bits, p_buffer);
}

double decode_double(const uint8_t *p_buffer) {
	const uint64_t bits = decode_uint64(p_buffer);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method("set_object_id", &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method("get_object_id", &EncodedObjectAsID::get_object_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}
