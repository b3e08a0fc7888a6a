#pragma once
// Fixtures shared by the mesh surface tests: an empty arrays form, little-endian reads of
// packed streams, and a small triangle with every kind of per-vertex data.

#include "servers/rendering/rendering_server_surface_format.h"

#include "core/math/color.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdint>

namespace surface_test {

using RSF = RenderingServerSurfaceFormat;

inline Array empty_arrays() {
	Array arrays;
	arrays.resize(RSF::ARRAY_MAX);
	return arrays;
}

inline uint16_t u16_at(const Vector<uint8_t> &p_data, int64_t p_offset) {
	return uint16_t(p_data[p_offset] | (p_data[p_offset + 1] << 8));
}
inline uint32_t u32_at(const Vector<uint8_t> &p_data, int64_t p_offset) {
	return uint32_t(u16_at(p_data, p_offset)) | (uint32_t(u16_at(p_data, p_offset + 2)) << 16);
}

inline PackedVector3Array vec3s(std::initializer_list<Vector3> p_list) {
	PackedVector3Array out;
	for (const Vector3 &v : p_list) {
		out.push_back(v);
	}
	return out;
}
template <typename T>
Vector<T> list_of(std::initializer_list<T> p_list) {
	Vector<T> out;
	for (const T &v : p_list) {
		out.push_back(v);
	}
	return out;
}

// A triangle with normals, tangents (one with a negative binormal sign), colours, both UV
// sets, two custom slots, four bones per vertex and indices.
inline Array full_triangle() {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, -1) });
	arrays[RSF::ARRAY_NORMAL] = vec3s({ Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0) });
	arrays[RSF::ARRAY_TANGENT] = list_of<float>({ 1, 0, 0, 1, 1, 0, 0, -1, 0, 0, 1, 1 });
	arrays[RSF::ARRAY_COLOR] = list_of<Color>({ Color(1, 0.5, 0, 1), Color(0, 0, 0, 0), Color(0.2, 0.4, 0.6, 0.8) });
	arrays[RSF::ARRAY_TEX_UV] = list_of<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(0.25, 1) });
	arrays[RSF::ARRAY_TEX_UV2] = list_of<Vector2>({ Vector2(0.5, 0.5), Vector2(0.75, 0.125), Vector2(1, 1) });
	arrays[RSF::ARRAY_CUSTOM0] = list_of<uint8_t>({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
	arrays[RSF::ARRAY_CUSTOM1] = list_of<float>({ 0.5f, -1.5f, 2.5f, 3.5f, 4.5f, 5.5f });
	arrays[RSF::ARRAY_BONES] = list_of<int32_t>({ 0, 1, 2, 3, 1, 0, 0, 0, 2, 0, 0, 0 });
	arrays[RSF::ARRAY_WEIGHTS] = list_of<float>({ 0.5, 0.25, 0.25, 0, 1, 0, 0, 0, 1, 0, 0, 0 });
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 1, 2 });
	return arrays;
}

// The compress flags that give full_triangle's custom slots their formats.
constexpr uint64_t full_triangle_custom_flags =
		(uint64_t(RSF::ARRAY_CUSTOM_RGBA8_UNORM) << RSF::ARRAY_FORMAT_CUSTOM0_SHIFT) |
		(uint64_t(RSF::ARRAY_CUSTOM_RG_FLOAT) << RSF::ARRAY_FORMAT_CUSTOM1_SHIFT);

} // namespace surface_test
