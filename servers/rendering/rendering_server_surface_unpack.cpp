// Unpacking a surface: SurfaceData back into the arrays form, and its blend shapes and
// levels of detail into the forms scripts read.
//
// This is the exact inverse of the packer up to quantisation. Packed records also come
// from saved resources, so before decoding, every stream is checked against the size that
// the format word and the counts require; a record that is too short is refused with a
// report (an empty Array) rather than read past its end. Longer streams are accepted: the
// layout only says where the data starts.

#include "servers/rendering/rendering_server_surface_format.h"

#include "servers/rendering/rendering_server_surface_codec.h"

#include "core/math/color.h"
#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

using RSF = RenderingServerSurfaceFormat;
using namespace rendering_server_surface_internal;

namespace {

// Tells whether UVs were stored unscaled. All four components must be close to zero, so a scale on
// one UV set makes both sets count as scaled.
bool unpack_uv_scale_is_zero(const Vector4 &p_scale) {
	return Math::abs(p_scale.x) < 0.00001f && Math::abs(p_scale.y) < 0.00001f && Math::abs(p_scale.z) < 0.00001f &&
			Math::abs(p_scale.w) < 0.00001f;
}

} // namespace

// Works in two passes: first every stream the format uses is measured against the layout, then
// each present slot is decoded into its own packed array. The decoding loops do no bounds checks
// of their own, so a new slot or element size needs a matching check in the first pass.
Array RenderingServerSurfaceFormat::_get_array_from_surface(uint64_t p_format, const Vector<uint8_t> &p_vertex_data,
		const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, int p_vertex_len,
		const Vector<uint8_t> &p_index_data, int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) {
	// A negative count would make the required sizes below negative, and any stream would then
	// pass the checks.
	ERR_FAIL_COND_V_MSG(p_vertex_len < 0 || p_index_len < 0, Array(), "Negative vertex or index count in surface data.");
	uint32_t offsets[ARRAY_MAX];
	uint32_t vstride, nstride, astride, sstride;
	mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, offsets, vstride, nstride, astride, sstride);

	// Every stream must hold what the layout places in it before anything is decoded.
	const int64_t vc = p_vertex_len;
	const bool compressed = (p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;
	const bool has_vertex = p_format & ARRAY_FORMAT_VERTEX;
	// Only compressed 3D positions have the fourth 16-bit value that holds the frame's angle. 2D
	// positions stay plain floats, so a frame cannot be rebuilt from them.
	const bool frame_in_vertex = compressed && has_vertex && !(p_format & ARRAY_FLAG_USE_2D_VERTICES) && (p_format & ARRAY_FORMAT_NORMAL);
	// Uncompressed normals and tangents can stand without positions, but a compressed pair needs
	// the angle from the position element.
	const bool has_normal_region = (p_format & (ARRAY_FORMAT_NORMAL | ARRAY_FORMAT_TANGENT)) && (!compressed || frame_in_vertex);
	if (has_vertex || has_normal_region) {
		// The product is computed in 64 bits, so large counts do not wrap. For example, 100
		// vertices with 12-byte positions and 8-byte normal and tangent pairs need 2000 bytes.
		ERR_FAIL_COND_V_MSG(p_vertex_data.size() < vc * (vstride + nstride), Array(),
				vformat("Surface vertex data is %d bytes; its format and %d vertices need %d.", p_vertex_data.size(), vc, vc * (vstride + nstride)));
	}
	if (p_format & (ARRAY_FORMAT_COLOR | ARRAY_FORMAT_TEX_UV | ARRAY_FORMAT_TEX_UV2 | ARRAY_FORMAT_CUSTOM0 | ARRAY_FORMAT_CUSTOM1 | ARRAY_FORMAT_CUSTOM2 | ARRAY_FORMAT_CUSTOM3)) {
		ERR_FAIL_COND_V_MSG(p_attrib_data.size() < vc * astride, Array(),
				vformat("Surface attribute data is %d bytes; its format and %d vertices need %d.", p_attrib_data.size(), vc, vc * astride));
	}
	if (p_format & (ARRAY_FORMAT_BONES | ARRAY_FORMAT_WEIGHTS)) {
		ERR_FAIL_COND_V_MSG(p_skin_data.size() < vc * sstride, Array(),
				vformat("Surface skin data is %d bytes; its format and %d vertices need %d.", p_skin_data.size(), vc, vc * sstride));
	}
	// The vertex count decides the width, not the index count: with 65536 vertices the highest
	// index is 65535, which still fits 16 bits.
	const uint32_t index_width = mesh_surface_index_width(p_vertex_len);
	if ((p_format & ARRAY_FORMAT_INDEX) && p_index_len > 0) {
		ERR_FAIL_COND_V_MSG(p_index_data.size() < int64_t(p_index_len) * index_width, Array(),
				vformat("Surface index data is %d bytes; %d indices need %d.", p_index_data.size(), p_index_len, int64_t(p_index_len) * index_width));
	}

	// These pointers may be null for empty streams. They are read only inside slots whose stream
	// passed its check, and only when there are vertices.
	const uint8_t *r = p_vertex_data.ptr();
	const uint8_t *ar = p_attrib_data.ptr();
	const uint8_t *sr = p_skin_data.ptr();
	const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;

	Array ret;
	// Slots skipped by the loop stay nil, which is how the arrays form marks an absent slot.
	ret.resize(ARRAY_MAX);
	for (int i = 0; i < ARRAY_MAX; i++) {
		if (!(p_format & (1ULL << i))) {
			continue;
		}
		switch (i) {
			case ARRAY_VERTEX: {
				// This test comes before the compression test because 2D positions are stored as
				// floats even in a compressed surface.
				if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
					PackedVector2Array arr;
					arr.resize(vc);
					for (int64_t j = 0; j < vc; j++) {
						const uint8_t *src = &r[offsets[i] + j * vstride];
						arr.write[j] = Vector2(get_f32(src), get_f32(src + 4));
					}
					ret[i] = arr;
					break;
				}
				PackedVector3Array arr;
				arr.resize(vc);
				if (!compressed) {
					for (int64_t j = 0; j < vc; j++) {
						const uint8_t *src = &r[offsets[i] + j * vstride];
						arr.write[j] = Vector3(get_f32(src), get_f32(src + 4), get_f32(src + 8));
					}
					ret[i] = arr;
					break;
				}
				// The angle lies in the position element and the axis in the normal region, so
				// normals and tangents are rebuilt here in the same pass as the positions.
				PackedVector3Array normals;
				PackedFloat32Array tangents;
				if (frame_in_vertex) {
					normals.resize(vc);
					tangents.resize(vc * 4);
				}
				for (int64_t j = 0; j < vc; j++) {
					const uint8_t *src = &r[offsets[i] + j * vstride];
					// Each code is a fraction of the box along one axis. With a box at -1 of size
					// 2, code 0 gives -1 and code 65535 gives 1.
					arr.write[j] = Vector3(p_aabb.size.x * d16(get_u16(src)) + p_aabb.position.x,
							p_aabb.size.y * d16(get_u16(src + 2)) + p_aabb.position.y,
							p_aabb.size.z * d16(get_u16(src + 4)) + p_aabb.position.z);
					if (frame_in_vertex) {
						const Vector3 axis = decode_normal(get_u32(&r[offsets[ARRAY_NORMAL] + j * nstride]));
						Vector3 normal, tangent;
						float sign;
						// The angle code sits in bytes 6 and 7, after x, y and z. A code near 0.75
						// gives sign +1 and an angle of about half pi; a code near 0.25 gives the
						// same angle with sign -1.
						axis_angle_to_tangent_frame(axis, d16(get_u16(src + 6)), normal, tangent, sign);
						normals.write[j] = normal;
						tangents.write[j * 4] = tangent.x;
						tangents.write[j * 4 + 1] = tangent.y;
						tangents.write[j * 4 + 2] = tangent.z;
						tangents.write[j * 4 + 3] = sign;
					}
				}
				ret[i] = arr;
				if (frame_in_vertex) {
					// Both later slots are filled from here, the tangent even when its own format
					// bit is clear. Their cases below must leave these values alone.
					ret[ARRAY_NORMAL] = normals;
					ret[ARRAY_TANGENT] = tangents;
				}
			} break;
			case ARRAY_NORMAL: {
				if (compressed) {
					break; // Decoded with the positions, or not stored.
				}
				PackedVector3Array arr;
				arr.resize(vc);
				for (int64_t j = 0; j < vc; j++) {
					arr.write[j] = decode_normal(get_u32(&r[offsets[i] + j * nstride]));
				}
				ret[i] = arr;
			} break;
			case ARRAY_TANGENT: {
				// A compressed tangent was already written by the vertex case, if the surface has
				// a frame at all.
				if (compressed) {
					break;
				}
				PackedFloat32Array arr;
				arr.resize(vc * 4);
				for (int64_t j = 0; j < vc; j++) {
					float sign;
					// The decoder returns the direction and recovers the binormal sign from v; the
					// sign becomes the fourth float of each tangent.
					const Vector3 t = decode_tangent(get_u32(&r[offsets[i] + j * nstride]), &sign);
					arr.write[j * 4] = t.x;
					arr.write[j * 4 + 1] = t.y;
					arr.write[j * 4 + 2] = t.z;
					arr.write[j * 4 + 3] = sign;
				}
				ret[i] = arr;
			} break;
			case ARRAY_COLOR: {
				PackedColorArray arr;
				arr.resize(vc);
				for (int64_t j = 0; j < vc; j++) {
					const uint8_t *src = &ar[offsets[i] + j * astride];
					arr.write[j] = Color(d8(src[0]), d8(src[1]), d8(src[2]), d8(src[3]));
				}
				ret[i] = arr;
			} break;
			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2: {
				PackedVector2Array arr;
				arr.resize(vc);
				const bool scaled = !unpack_uv_scale_is_zero(p_uv_scale);
				// One vector serves both UV sets: x and y scale the first, z and w the second.
				const Vector2 scale = i == ARRAY_TEX_UV ? Vector2(p_uv_scale.x, p_uv_scale.y) : Vector2(p_uv_scale.z, p_uv_scale.w);
				for (int64_t j = 0; j < vc; j++) {
					const uint8_t *src = &ar[offsets[i] + j * astride];
					if (!compressed) {
						arr.write[j] = Vector2(get_f32(src), get_f32(src + 4));
						continue;
					}
					Vector2 uv(d16(get_u16(src)), d16(get_u16(src + 2)));
					if (scaled) {
						// Scaled UVs are centred on zero, and the scale is the full width of their
						// range. With a scale of 4, code 0 gives -2 and code 65535 gives 2.
						uv = Vector2((uv.x - 0.5f) * scale.x, (uv.y - 0.5f) * scale.y);
					}
					arr.write[j] = uv;
				}
				ret[i] = arr;
			} break;
			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3: {
				const uint32_t type = surface_custom_format(p_format, i - ARRAY_CUSTOM0);
				// Relies on the enum order: the four byte and half-float formats come first. Their
				// bytes are handed over undecoded, 8 per vertex for RGBA half and 4 for the
				// others.
				if (type <= ARRAY_CUSTOM_RGBA_HALF) {
					const uint32_t s = type == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
					PackedByteArray arr;
					arr.resize(vc * s);
					for (int64_t j = 0; j < vc; j++) {
						memcpy(arr.ptrw() + j * s, &ar[offsets[i] + j * astride], s);
					}
					ret[i] = arr;
				} else {
					// The float formats follow in order of component count, so the subtraction
					// gives it directly: R is 4 - 3 = 1 and RGBA is 7 - 3 = 4.
					const uint32_t s = type - ARRAY_CUSTOM_RGBA_HALF;
					PackedFloat32Array arr;
					arr.resize(vc * s);
					for (int64_t j = 0; j < vc; j++) {
						for (uint32_t k = 0; k < s; k++) {
							arr.write[j * s + k] = get_f32(&ar[offsets[i] + j * astride + k * 4]);
						}
					}
					ret[i] = arr;
				}
			} break;
			case ARRAY_BONES: {
				PackedInt32Array arr;
				// The output is flat, with 4 or 8 entries per vertex, and the weights below use
				// the same arrangement so that entry k of both arrays belongs together.
				arr.resize(vc * bone_count);
				for (int64_t j = 0; j < vc; j++) {
					for (int k = 0; k < bone_count; k++) {
						arr.write[j * bone_count + k] = get_u16(&sr[offsets[i] + j * sstride + k * 2]);
					}
				}
				ret[i] = arr;
			} break;
			case ARRAY_WEIGHTS: {
				PackedFloat32Array arr;
				arr.resize(vc * bone_count);
				for (int64_t j = 0; j < vc; j++) {
					for (int k = 0; k < bone_count; k++) {
						arr.write[j * bone_count + k] = d16(get_u16(&sr[offsets[i] + j * sstride + k * 2]));
					}
				}
				ret[i] = arr;
			} break;
			case ARRAY_INDEX: {
				PackedInt32Array arr;
				// With the index bit set but no indices, this slot becomes an empty array instead
				// of nil.
				arr.resize(p_index_len);
				const uint8_t *ir = p_index_data.ptr();
				for (int64_t j = 0; j < p_index_len; j++) {
					arr.write[j] = index_width == 2 ? int32_t(get_u16(ir + j * 2)) : int32_t(get_u32(ir + j * 4));
				}
				ret[i] = arr;
			} break;
		}
	}
	return ret;
}

Array RenderingServerSurfaceFormat::mesh_create_arrays_from_surface_data(const SurfaceData &p_data) {
	const Vector<uint8_t> &vertex_data = p_data.vertex_data;
	// An empty vertex stream is refused whenever the format claims positions, even if the vertex
	// count is 0.
	ERR_FAIL_COND_V(vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX), Array());
	// The counts are unsigned 32-bit values passed on as int, so larger ones must be stopped
	// before the casts below turn them negative.
	ERR_FAIL_COND_V_MSG(p_data.vertex_count > uint32_t(INT32_MAX) || p_data.index_count > uint32_t(INT32_MAX), Array(),
			"Surface data with more than 2^31 vertices or indices.");
	return _get_array_from_surface(p_data.format, vertex_data, p_data.attribute_data, p_data.skin_data,
			int(p_data.vertex_count), p_data.index_data, int(p_data.index_count), p_data.aabb, p_data.uv_scale);
}

// Splits the blend shape bytes into equal blocks, one per shape, and decodes each like a small
// surface that has only positions, normals and tangents.
Array RenderingServerSurfaceFormat::mesh_surface_data_get_blend_shape_arrays(const SurfaceData &p_data, int p_blend_shape_count) {
	Array result;
	// The type is set before the first check, so callers get a typed array on failure too.
	result.set_typed(Variant::ARRAY, StringName(), Variant());
	const SurfaceData &sd = p_data;
	ERR_FAIL_COND_V(sd.vertex_count == 0, result);
	ERR_FAIL_COND_V_MSG(sd.vertex_count > uint32_t(INT32_MAX), result, "Surface data with more than 2^31 vertices.");
	const Vector<uint8_t> &blend_shape_data = sd.blend_shape_data;
	if (blend_shape_data.is_empty()) {
		return result;
	}
	// The mask also drops the compression flag, so the blocks are read as uncompressed floats and
	// octahedral codes even when the surface itself is compressed.
	const uint64_t bs_format = sd.format & ARRAY_FORMAT_BLEND_SHAPE_MASK;
	uint32_t offsets[ARRAY_MAX];
	uint32_t vstride, nstride, astride, sstride;
	mesh_surface_make_offsets_from_format(bs_format, int(sd.vertex_count), 0, offsets, vstride, nstride, astride, sstride);
	// Bytes per shape. With all three slots and 100 vertices this is (12 + 8) * 100 = 2000, so
	// 6000 bytes hold three shapes.
	const int64_t divisor = int64_t(vstride + nstride) * sd.vertex_count;
	// A zero size must be caught before it is used as the divisor of the remainder below.
	ERR_FAIL_COND_V_MSG(divisor == 0, result, "Blend shape data on a surface without positions, normals or tangents.");
	ERR_FAIL_COND_V((blend_shape_data.size() % divisor) != 0, result);
	const uint32_t blend_shape_count = uint32_t(blend_shape_data.size() / divisor);
	ERR_FAIL_COND_V(blend_shape_count != (uint32_t)p_blend_shape_count, result);

	for (uint32_t i = 0; i < blend_shape_count; i++) {
		const Vector<uint8_t> block = blend_shape_data.slice(i * divisor, (i + 1) * divisor);
		// The attribute and skin streams can be empty because the masked format has no slots in
		// them.
		result.push_back(_get_array_from_surface(bs_format, block, Vector<uint8_t>(), Vector<uint8_t>(), int(sd.vertex_count),
				Vector<uint8_t>(), 0, sd.aabb, sd.uv_scale));
	}
	return result;
}

Dictionary RenderingServerSurfaceFormat::mesh_surface_data_get_lods(const SurfaceData &p_data) {
	const SurfaceData &sd = p_data;
	ERR_FAIL_COND_V(sd.vertex_count == 0, Dictionary());
	Dictionary ret;
	// Matches mesh_surface_index_width, given that a zero vertex count was refused above.
	const uint32_t width = sd.vertex_count > 65536 ? 4 : 2;
	for (const SurfaceData::LOD &lod : sd.lods) {
		// A level stores no index count, so it is derived from the byte size: 600 bytes of 16-bit
		// indices give 300. Leftover bytes too few for a whole index are ignored.
		const int64_t count = lod.index_data.size() / width;
		PackedInt32Array indices;
		indices.resize(count);
		const uint8_t *src = lod.index_data.ptr();
		for (int64_t j = 0; j < count; j++) {
			indices.write[j] = width == 2 ? int32_t(get_u16(src + j * 2)) : int32_t(get_u32(src + j * 4));
		}
		// The edge length is the key, so a later level with the same length replaces the earlier
		// one.
		ret[double(lod.edge_length)] = indices;
	}
	return ret;
}
