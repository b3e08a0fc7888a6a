// Packing a surface: the arrays form (thirteen slots of packed arrays) into SurfaceData.
//
// The public operation validates the slots and the caller's flags and composes the format
// word; _surface_set_data then writes every present slot into the streams that the
// layout rule sized, in slot order, and derives the bounds, the bone bounds and the UV
// scale on the way. The record is written only once everything succeeded, so a refused
// surface leaves the caller's record as it was.
//
// Blend shapes are packed with the layout of their own format (float positions, plain
// octahedral normals and tangents), which is what the unpacker reads back; for the usual
// uncompressed 3D surface that is the surface's own vertex layout. Shapes grow the stored
// box, so a compressed surface with shapes quantises its positions against the grown box.
//
// Indices are written in the width the vertex count dictates. An index that does not fit
// that width (or is negative) is refused with a report instead of being cut to its low
// bits, which would silently draw other vertices.

#include "servers/rendering/rendering_server_surface_format.h"

#include "servers/rendering/rendering_server_surface_codec.h"

#include "core/math/color.h"
#include "core/os/error_macros.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

using RSF = RenderingServerSurfaceFormat;
using namespace rendering_server_surface_internal;

namespace {

// A slot of an arrays form that may be shorter than ARRAY_MAX (blend shapes): nil past
// its end.
Variant surface_slot(const Array &p_arrays, int p_slot) {
	return p_slot < p_arrays.size() ? p_arrays[p_slot] : Variant();
}

// A vector list of either dimension, as 2D (z dropped) or 3D (z = 0) vectors.
PackedVector2Array surface_vec2_list(const Variant &p_value) {
	if (p_value.get_type() == Variant::PACKED_VECTOR2_ARRAY) {
		return p_value;
	}
	// A value of some other type falls through as an empty list, which the size checks of the
	// packing code then refuse for a surface that has vertices.
	PackedVector2Array out;
	if (p_value.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		const PackedVector3Array in = p_value;
		out.resize(in.size());
		for (int64_t i = 0; i < in.size(); i++) {
			out.write[i] = Vector2(in[i].x, in[i].y);
		}
	}
	return out;
}
PackedVector3Array surface_vec3_list(const Variant &p_value) {
	if (p_value.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		return p_value;
	}
	PackedVector3Array out;
	if (p_value.get_type() == Variant::PACKED_VECTOR2_ARRAY) {
		const PackedVector2Array in = p_value;
		out.resize(in.size());
		for (int64_t i = 0; i < in.size(); i++) {
			out.write[i] = Vector3(in[i].x, in[i].y, 0.0f);
		}
	}
	return out;
}

// Bone indices given as integers or floats; a float outside the int32 range becomes -1,
// which the bone bounds then refuse when it carries weight.
PackedInt32Array surface_int_list(const Variant &p_value) {
	if (p_value.get_type() == Variant::PACKED_INT32_ARRAY) {
		return p_value;
	}
	PackedInt32Array out;
	if (p_value.get_type() == Variant::PACKED_FLOAT32_ARRAY) {
		const PackedFloat32Array in = p_value;
		out.resize(in.size());
		for (int64_t i = 0; i < in.size(); i++) {
			const float f = in[i];
			// The bounds are exclusive because 2147483648 does not fit an int32. NaN fails both
			// comparisons and so becomes -1 as well. In range, the cast truncates toward zero: 3.7
			// gives 3.
			out.write[i] = (f > -2147483648.0f && f < 2147483648.0f) ? int32_t(f) : -1;
		}
	}
	return out;
}

// Four numbers per vertex (tangents), or as many weights as bones, of either float width.
PackedFloat64Array surface_number_list(const Variant &p_value) {
	if (p_value.get_type() == Variant::PACKED_FLOAT64_ARRAY) {
		return p_value;
	}
	// Widening a float to a double is exact, so the tangents and weights taken from here are the
	// values the caller gave. Other types, nil included, give an empty list.
	PackedFloat64Array out;
	if (p_value.get_type() == Variant::PACKED_FLOAT32_ARRAY) {
		const PackedFloat32Array in = p_value;
		out.resize(in.size());
		for (int64_t i = 0; i < in.size(); i++) {
			out.write[i] = in[i];
		}
	}
	return out;
}

// A zero scale is the mark for UVs that are stored unscaled, so this asks about all four
// components together and lets tiny values count as zero.
bool uv_scale_is_zero(const Vector4 &p_scale) {
	return Math::abs(p_scale.x) < 0.00001f && Math::abs(p_scale.y) < 0.00001f && Math::abs(p_scale.z) < 0.00001f &&
			Math::abs(p_scale.w) < 0.00001f;
}

// Compressed UVs are stored as fractions; UVs outside [0, 1] are first scaled into it by
// twice their largest magnitude per component.
Vector4 compute_uv_scale(const Array &p_arrays, uint64_t p_format) {
	// The extremes start at zero rather than at the first UV, so each minimum is at most 0 and
	// each maximum at least 0. An absent set therefore leaves its half at zero and never forces
	// scaling by itself.
	Vector2 max_uv, min_uv, max_uv2, min_uv2;
	if (p_format & RSF::ARRAY_FORMAT_TEX_UV) {
		for (const Vector2 &uv : surface_vec2_list(p_arrays[RSF::ARRAY_TEX_UV])) {
			max_uv = Vector2(MAX(max_uv.x, uv.x), MAX(max_uv.y, uv.y));
			min_uv = Vector2(MIN(min_uv.x, uv.x), MIN(min_uv.y, uv.y));
		}
	}
	if (p_format & RSF::ARRAY_FORMAT_TEX_UV2) {
		for (const Vector2 &uv : surface_vec2_list(p_arrays[RSF::ARRAY_TEX_UV2])) {
			max_uv2 = Vector2(MAX(max_uv2.x, uv.x), MAX(max_uv2.y, uv.y));
			min_uv2 = Vector2(MIN(min_uv2.x, uv.x), MIN(min_uv2.y, uv.y));
		}
	}
	const Vector2 m(MAX(Math::abs(max_uv.x), Math::abs(min_uv.x)), MAX(Math::abs(max_uv.y), Math::abs(min_uv.y)));
	const Vector2 m2(MAX(Math::abs(max_uv2.x), Math::abs(min_uv2.x)), MAX(Math::abs(max_uv2.y), Math::abs(min_uv2.y)));
	// One decision covers both sets: if either leaves [0, 1], both are scaled. A UV2 set that
	// would fit by itself is then stored scaled too, which is why the result carries a pair of
	// factors for each.
	if (min_uv.x >= 0.0f && min_uv.y >= 0.0f && min_uv2.x >= 0.0f && min_uv2.y >= 0.0f && m.x <= 1.0f && m.y <= 1.0f &&
			m2.x <= 1.0f && m2.y <= 1.0f) {
		return Vector4();
	}
	// Twice the largest magnitude makes room for both signs around the middle. With u running from
	// -0.5 to 3 the magnitude is 3 and the factor 6.
	return Vector4(m.x * 2.0f, m.y * 2.0f, m2.x * 2.0f, m2.y * 2.0f);
}

// Writes one index list in the surface's width; false (after a report) for an index that
// the width cannot hold.
bool write_surface_indices(const PackedInt32Array &p_indices, uint32_t p_width, uint8_t *r_dst) {
	// Entries before a refused one have already been written, so after a false result the
	// destination holds a partial list and the caller must drop it. Both callers do.
	for (int64_t i = 0; i < p_indices.size(); i++) {
		const int32_t index = p_indices[i];
		ERR_FAIL_COND_V_MSG(index < 0, false, vformat("Index %d of the index array is negative (%d).", i, index));
		// The limit follows from the width: 65536 vertices are numbered 0 to 65535, so 65535 still
		// fits and 65536 does not. A width other than 2 is written as four bytes per index.
		if (p_width == 2) {
			ERR_FAIL_COND_V_MSG(index > 65535, false,
					vformat("Index %d of the index array (%d) does not fit the 16-bit indices of a surface of at most 65536 vertices.", i, index));
			put_u16(r_dst + i * 2, uint16_t(index));
		} else {
			put_u32(r_dst + i * 4, uint32_t(index));
		}
	}
	return true;
}

// The LOD thresholds in the order stored files expect: keys of different types by their
// type (so integer keys come before float keys), keys of one type by value. Few keys, so
// an insertion sort.
Array sorted_lod_keys(const Dictionary &p_lods) {
	Array keys = p_lods.keys();
	for (int32_t i = 1; i < keys.size(); i++) {
		// This has to be a copy, because the first shift below overwrites the place it was read
		// from.
		const Variant key = keys[i];
		int32_t j = i - 1;
		while (j >= 0) {
			const Variant &other = keys[j];
			// The keys 0.5, 2 and 0.25 end as 2, 0.25, 0.5: the integer 2 moves ahead of 0.5 by
			// type, then 0.25 passes 0.5 by value and stops at 2. Equal keys do not pass each
			// other.
			const bool less = key.get_type() != other.get_type() ? key.get_type() < other.get_type() : double(key) < double(other);
			if (!less) {
				break;
			}
			keys[j + 1] = other;
			j--;
		}
		keys[j + 1] = key;
	}
	return keys;
}

} // namespace

// Expects streams already sized for the format, strides and offsets it is given, and fills them
// slot by slot. An error return leaves the streams half written, so callers pass locals and throw
// them away. p_quantise_box matters only for compressed 3D positions: when given, it replaces the
// box measured here as the range they are stored in, while r_aabb still returns the measured one.
Error RenderingServerSurfaceFormat::_surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets,
		uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride,
		Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array,
		int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb,
		Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale, const AABB *p_quantise_box) {
	const uint32_t *offsets = p_offsets;
	const uint32_t vstride = p_vertex_stride;
	const uint32_t nstride = p_normal_stride;
	const uint32_t astride = p_attrib_stride;
	const uint32_t sstride = p_skin_stride;
	// The write pointers are taken once for the whole pass, so these vectors must not be resized
	// or reassigned below, or the pointers would dangle.
	uint8_t *vw = r_vertex_array.ptrw();
	uint8_t *aw = r_attrib_array.ptrw();
	uint8_t *sw = r_skin_array.ptrw();
	const bool compressed = (p_format & RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;
	const int bone_count = (p_format & RSF::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
	int max_bone = 0;

	// This must come before the slot loop, since the UV slots read the scale while they write. For
	// uncompressed surfaces the caller's value stays, and the callers here pass a zero vector.
	if (compressed && (p_format & (RSF::ARRAY_FORMAT_TEX_UV | RSF::ARRAY_FORMAT_TEX_UV2))) {
		r_uv_scale = compute_uv_scale(p_arrays, p_format);
	}

	for (int ai = 0; ai < RSF::ARRAY_MAX; ai++) {
		// Bit n of the format stands for slot n. Testing the format instead of the array lets a
		// slot count as present although its value is nil, as happens for tangents that are
		// generated from normals.
		if (!(p_format & (1ULL << ai))) {
			continue;
		}
		switch (ai) {
			case RSF::ARRAY_VERTEX: {
				if (p_format & RSF::ARRAY_FLAG_USE_2D_VERTICES) {
					const PackedVector2Array array = surface_vec2_list(surface_slot(p_arrays, ai));
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					Vector2 begin, end;
					for (int i = 0; i < p_vertex_array_len; i++) {
						const Vector2 v = array[i];
						put_f32(&vw[offsets[ai] + i * vstride], v.x);
						put_f32(&vw[offsets[ai] + i * vstride + 4], v.y);
						// The far corner starts slightly beyond the first vertex so that a single
						// point or a straight line still has some extent. The points (1, 2) and
						// (3, 2) give a box at (1, 2) of size 2 by 0.00001; its depth is exactly
						// 0.
						if (i == 0) {
							begin = v;
							end = v + Vector2(0.00001f, 0.00001f);
						} else {
							begin = Vector2(MIN(begin.x, v.x), MIN(begin.y, v.y));
							end = Vector2(MAX(end.x, v.x), MAX(end.y, v.y));
						}
					}
					r_aabb = AABB(Vector3(begin.x, begin.y, 0.0f), Vector3(end.x - begin.x, end.y - begin.y, 0.0f));
					break;
				}
				// A two-dimensional list that arrives here without the 2D flag is widened with z =
				// 0 and stored as three floats per vertex.
				const PackedVector3Array array = surface_vec3_list(surface_slot(p_arrays, ai));
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				Vector3 lo = array.is_empty() ? Vector3() : array[0];
				Vector3 hi = lo;
				for (const Vector3 &v : array) {
					lo = Vector3(MIN(lo.x, v.x), MIN(lo.y, v.y), MIN(lo.z, v.z));
					hi = Vector3(MAX(hi.x, v.x), MAX(hi.y, v.y), MAX(hi.z, v.z));
				}
				const Vector3 size = hi - lo;
				// Each side is kept at 0.00001 or more because the compressed path divides by it.
				// In a flat quad at y = 2 the height would be 0; with the minimum, its relative y
				// is 0 for all vertices instead of 0 / 0.
				r_aabb = AABB(lo, Vector3(MAX(size.x, 0.00001f), MAX(size.y, 0.00001f), MAX(size.z, 0.00001f)));

				if (!compressed) {
					for (int i = 0; i < p_vertex_array_len; i++) {
						for (int c = 0; c < 3; c++) {
							put_f32(&vw[offsets[ai] + i * vstride + c * 4], array[i][c]);
						}
					}
					break;
				}
				// Under compression the positions, normals and tangents are encoded together,
				// because the angle of the tangent frame is stored beside the position while its
				// axis goes to the normal region. The separate normal and tangent slots then have
				// nothing left to write.
				const bool has_frame = (p_format & RSF::ARRAY_FORMAT_NORMAL) != 0;
				PackedVector3Array normals;
				PackedFloat64Array tangents;
				if (has_frame) {
					ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
					const PackedVector3Array normal_array = p_arrays[RSF::ARRAY_NORMAL];
					ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					normals = normal_array;
					// A nil tangent slot is valid and leaves the tangents list empty, which the
					// loop below takes as the request to derive them. Given tangents need four
					// numbers per vertex: the direction and a sign.
					const Variant::Type tangent_type = p_arrays[RSF::ARRAY_TANGENT].get_type();
					ERR_FAIL_COND_V(tangent_type != Variant::PACKED_FLOAT32_ARRAY && tangent_type != Variant::PACKED_FLOAT64_ARRAY && tangent_type != Variant::NIL, ERR_INVALID_PARAMETER);
					if (tangent_type != Variant::NIL) {
						const PackedFloat64Array tangent_array = surface_number_list(p_arrays[RSF::ARRAY_TANGENT]);
						ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
						tangents = tangent_array;
					}
				}
				// With shapes the stored box can be larger than the measured one. For x from 0 to
				// 2 a vertex at 2 is stored as fraction 1; against a box from 0 to 4 the same
				// vertex becomes 0.5, and reading it back with the larger box gives 2 again.
				const AABB box = p_quantise_box ? *p_quantise_box : r_aabb;
				for (int i = 0; i < p_vertex_array_len; i++) {
					const Vector3 rel = (array[i] - box.position) / box.size;
					uint16_t angle = 0;
					if (has_frame) {
						const Vector3 n = normals[i];
						Vector3 t;
						float sign = 1.0f;
						if (tangents.is_empty()) {
							t = tangent_from_normal(n);
						} else {
							t = Vector3(float(tangents[i * 4]), float(tangents[i * 4 + 1]), float(tangents[i * 4 + 2]));
							sign = float(tangents[i * 4 + 3]);
						}
						Vector2 axis;
						float angle_code;
						tangent_frame_to_axis_angle(n, t, sign, axis, angle_code);
						// Both axis components share one 32-bit word, x in the low half and y in
						// the high half.
						put_u32(&vw[offsets[RSF::ARRAY_NORMAL] + i * nstride], uint32_t(q16(axis.x)) | (uint32_t(q16(axis.y)) << 16));
						angle = q16(angle_code);
					}
					// Eight bytes per vertex: three 16-bit fractions of the box, then the angle.
					// The angle stays 0 when the surface has no normals.
					uint8_t *dst = &vw[offsets[ai] + i * vstride];
					put_u16(dst, q16(rel.x));
					put_u16(dst + 2, q16(rel.y));
					put_u16(dst + 4, q16(rel.z));
					put_u16(dst + 6, angle);
				}
			} break;
			case RSF::ARRAY_NORMAL: {
				if (compressed) {
					break; // Written with the positions.
				}
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector3Array array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len; i++) {
					// Uncompressed normals and tangents live in the vertex stream too, but in a
					// region with its own stride, so the normal stride applies here and not the
					// position stride.
					put_u32(&vw[offsets[ai] + i * nstride], encode_normal(array[i]));
				}
			} break;
			case RSF::ARRAY_TANGENT: {
				if (compressed) {
					break; // Carried by the positions' angle codes.
				}
				// The lookup that tolerates short arrays is needed here: a blend shape may end
				// after its normals, yet its format carries the tangent bit because normals imply
				// tangents.
				const Variant::Type type = surface_slot(p_arrays, ai).get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY && type != Variant::NIL, ERR_INVALID_PARAMETER);
				// The bit is set but no tangents were given, so they are derived from the normals
				// with sign +1. This is the same rule the compressed path uses, and it needs a
				// normal for each vertex.
				if (type == Variant::NIL) {
					ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
					const PackedVector3Array normal_array = p_arrays[RSF::ARRAY_NORMAL];
					ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
					for (int i = 0; i < p_vertex_array_len; i++) {
						put_u32(&vw[offsets[ai] + i * nstride], encode_tangent(tangent_from_normal(normal_array[i]), 1.0f));
					}
					break;
				}
				const PackedFloat64Array array = surface_number_list(p_arrays[ai]);
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len; i++) {
					const Vector3 t = Vector3(float(array[i * 4]), float(array[i * 4 + 1]), float(array[i * 4 + 2]));
					put_u32(&vw[offsets[ai] + i * nstride], encode_tangent(t, float(array[i * 4 + 3])));
				}
			} break;
			case RSF::ARRAY_COLOR: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_COLOR_ARRAY, ERR_INVALID_PARAMETER);
				const PackedColorArray array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len; i++) {
					// Colours take four bytes in the attribute stream, in the order red, green,
					// blue, alpha.
					uint8_t *dst = &aw[offsets[ai] + i * astride];
					dst[0] = q8d(array[i].r);
					dst[1] = q8d(array[i].g);
					dst[2] = q8d(array[i].b);
					dst[3] = q8d(array[i].a);
				}
			} break;
			case RSF::ARRAY_TEX_UV:
			case RSF::ARRAY_TEX_UV2: {
				// A Vector3 list is accepted as well; its z is dropped by the conversion below.
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_VECTOR2_ARRAY, ERR_INVALID_PARAMETER);
				const PackedVector2Array array = surface_vec2_list(p_arrays[ai]);
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				// Taken from the scale that was computed before the loop, so both UV slots agree
				// on whether the stored numbers are scaled.
				const bool scaled = !uv_scale_is_zero(r_uv_scale);
				const Vector2 scale = ai == RSF::ARRAY_TEX_UV ? Vector2(r_uv_scale.x, r_uv_scale.y) : Vector2(r_uv_scale.z, r_uv_scale.w);
				for (int i = 0; i < p_vertex_array_len; i++) {
					uint8_t *dst = &aw[offsets[ai] + i * astride];
					Vector2 uv = array[i];
					if (!compressed) {
						put_f32(dst, uv.x);
						put_f32(dst + 4, uv.y);
						continue;
					}
					if (scaled) {
						// Dividing by twice the magnitude gives -0.5 to 0.5, and the offset moves
						// that to 0 to 1. With the factor 6, u = 3 is stored as 1, u = 0 as 0.5
						// and u = -0.5 as about 0.417.
						uv = Vector2(uv.x / scale.x + 0.5f, uv.y / scale.y + 0.5f);
					}
					put_u16(dst, q16(uv.x));
					put_u16(dst + 2, q16(uv.y));
				}
			} break;
			case RSF::ARRAY_CUSTOM0:
			case RSF::ARRAY_CUSTOM1:
			case RSF::ARRAY_CUSTOM2:
			case RSF::ARRAY_CUSTOM3: {
				const uint32_t type = RSF::surface_custom_format(p_format, ai - RSF::ARRAY_CUSTOM0);
				const uint8_t *src = nullptr;
				uint32_t element = 0;
				// Both holders are declared outside the branches because src points into one of
				// them and must stay valid until the copy loop is done.
				PackedByteArray bytes;
				PackedFloat32Array floats;
				if (type <= RSF::ARRAY_CUSTOM_RGBA_HALF) {
					ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
					bytes = p_arrays[ai];
					// The formats up to this one arrive as raw bytes, eight per vertex for this
					// one and four for those before it. They are copied as they are, without
					// conversion.
					if (type == RSF::ARRAY_CUSTOM_RGBA_HALF) {
						ERR_FAIL_COND_V(bytes.size() != p_vertex_array_len * 8, ERR_INVALID_PARAMETER);
						element = 8;
					} else {
						ERR_FAIL_COND_V(bytes.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
						element = 4;
					}
					src = bytes.ptr();
				} else {
					ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
					floats = p_arrays[ai];
					// The float formats follow directly in the enum, so the distance is the number
					// of floats per vertex. A type two places further gives s = 2: two floats,
					// hence 8 bytes, for each vertex.
					const int s = int(type) - int(RSF::ARRAY_CUSTOM_RGBA_HALF);
					const PackedFloat32Array &array = floats;
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * s, ERR_INVALID_PARAMETER);
					element = uint32_t(s) * 4;
					src = reinterpret_cast<const uint8_t *>(floats.ptr());
				}
				for (int i = 0; i < p_vertex_array_len; i++) {
					memcpy(&aw[offsets[ai] + i * astride], src + size_t(i) * element, element);
				}
			} break;
			case RSF::ARRAY_BONES: {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
				const PackedInt32Array array = surface_int_list(p_arrays[ai]);
				// Bones are stored flat, vertex after vertex, so the length must be exactly four
				// or eight times the vertex count, as the format's flag says.
				ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len; i++) {
					for (int j = 0; j < bone_count; j++) {
						// Storage keeps 16 bits, so -1 becomes 65535 and 70000 becomes 4464. The
						// bone bounds below go back to the unwrapped input and refuse such an
						// index where it has weight; with zero weight it passes. The highest
						// stored bone, weighted or not, decides how many boxes there are.
						const uint16_t bone = uint16_t(array[i * bone_count + j]);
						put_u16(&sw[offsets[ai] + i * sstride + j * 2], bone);
						max_bone = MAX(max_bone, int(bone));
					}
				}
			} break;
			case RSF::ARRAY_WEIGHTS: {
				const Variant::Type type = p_arrays[ai].get_type();
				ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY, ERR_INVALID_PARAMETER);
				if (type == Variant::PACKED_FLOAT32_ARRAY) {
					const PackedFloat32Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					for (int i = 0; i < p_vertex_array_len * bone_count; i++) {
						// The flat position splits into vertex and influence. With four bones, i =
						// 6 is vertex 1 and influence 2, which lands 4 bytes into that vertex's
						// weights.
						put_u16(&sw[offsets[ai] + (i / bone_count) * sstride + (i % bone_count) * 2], q16(array[i]));
					}
				} else {
					// Doubles get their own loop and encoder, so they are not narrowed to float
					// before being quantised.
					const PackedFloat64Array array = p_arrays[ai];
					ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
					for (int i = 0; i < p_vertex_array_len * bone_count; i++) {
						put_u16(&sw[offsets[ai] + (i / bone_count) * sstride + (i % bone_count) * 2], q16d(array[i]));
					}
				}
			} break;
			case RSF::ARRAY_INDEX: {
				uint8_t *iw = r_index_array.ptrw();
				ERR_FAIL_NULL_V(iw, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_index_array_len <= 0, ERR_INVALID_DATA);
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY, ERR_INVALID_PARAMETER);
				const PackedInt32Array indices = p_arrays[ai];
				ERR_FAIL_COND_V(indices.is_empty(), ERR_INVALID_PARAMETER);
				ERR_FAIL_COND_V(indices.size() != p_index_array_len, ERR_INVALID_PARAMETER);
				// For this slot the offsets entry holds the width of one index in bytes, not a
				// position in a stream.
				if (!write_surface_indices(indices, offsets[RSF::ARRAY_INDEX], iw)) {
					return ERR_INVALID_DATA;
				}
			} break;
		}
	}

	if (p_format & RSF::ARRAY_FORMAT_BONES) {
		// Bone boxes bound the rest positions each bone moves; the storages pose them to
		// bound a skinned instance without skinning its vertices.
		const int total_bones = max_bone + 1;
		// Only a list that arrives empty gets its boxes marked as unused; boxes the caller already
		// holds are extended instead.
		const bool first = r_bone_aabb.is_empty();
		r_bone_aabb.resize(total_bones);
		if (first) {
			for (int i = 0; i < total_bones; i++) {
				// A negative size marks a bone that no weighted vertex has touched yet. If only
				// bones 0 and 3 carry weight, four boxes result and those of 1 and 2 keep this
				// mark.
				r_bone_aabb.write[i].size = Vector3(-1, -1, -1);
			}
		}
		// The source arrays are read again rather than the packed streams, where positions may be
		// quantised and bone indices cut to 16 bits.
		const PackedVector3Array vertices = surface_vec3_list(p_arrays[RSF::ARRAY_VERTEX]);
		const PackedInt32Array bones = surface_int_list(p_arrays[RSF::ARRAY_BONES]);
		const PackedFloat64Array weights = surface_number_list(p_arrays[RSF::ARRAY_WEIGHTS]);
		bool any_valid = false;
		// Missing vertices or weights give empty lists and fail this test, so the bounds are
		// skipped without an error.
		if (!vertices.is_empty() && bones.size() == int64_t(vertices.size()) * bone_count && weights.size() == bones.size()) {
			AABB *bptr = r_bone_aabb.ptrw();
			for (int64_t i = 0; i < vertices.size(); i++) {
				for (int j = 0; j < bone_count; j++) {
					// An influence without weight does not move the vertex, so it must not enlarge
					// the bone's box. Its index is not checked either, which lets unused
					// influences hold any number.
					if (weights[i * bone_count + j] == 0.0) {
						continue;
					}
					const int idx = bones[i * bone_count + j];
					ERR_FAIL_INDEX_V(idx, total_bones, ERR_INVALID_DATA);
					if (bptr[idx].size.x < 0) {
						// The first vertex replaces the mark with a tiny box, whose positive size
						// sends later vertices to the expanding branch.
						bptr[idx] = AABB(vertices[i], Vector3(0.00001f, 0.00001f, 0.00001f));
						any_valid = true;
					} else {
						bptr[idx].expand_to(vertices[i]);
					}
				}
			}
		}
		// When no influence had weight the list would hold nothing but marks, so it is emptied and
		// the surface has no bone boxes at all.
		if (!any_valid && first) {
			r_bone_aabb.clear();
		}
	}
	return OK;
}

// Works in three stages: read the slots for the format and lengths, pack everything into local
// buffers, then copy those to the record. Only vertex and bone types are tested in the first
// stage; the other slots have their types and sizes checked by _surface_set_data while packing.
Error RenderingServerSurfaceFormat::mesh_create_surface_data_from_arrays(SurfaceData *r_surface, PrimitiveType p_primitive,
		const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format) {
	ERR_FAIL_INDEX_V(p_primitive, RenderingServer::PRIMITIVE_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_surface, ERR_INVALID_PARAMETER);

	uint64_t format = 0;
	// Without a vertex array this stays 0. Any other per-vertex slot that holds entries then fails
	// its size check, while an index list can still be packed.
	int array_len = 0;
	int index_array_len = 0;
	for (int i = 0; i < p_arrays.size(); i++) {
		if (p_arrays[i].get_type() == Variant::NIL) {
			continue;
		}
		format |= 1ULL << i;
		if (i == ARRAY_VERTEX) {
			const Variant::Type type = p_arrays[i].get_type();
			if (type == Variant::PACKED_VECTOR2_ARRAY) {
				array_len = int(PackedVector2Array(p_arrays[i]).size());
				format |= ARRAY_FLAG_USE_2D_VERTICES;
			} else if (type == Variant::PACKED_VECTOR3_ARRAY) {
				// Without this refusal the caller's flag would reach the format further down and
				// the z of each vertex would be dropped silently.
				ERR_FAIL_COND_V(p_compress_format & ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER);
				array_len = int(PackedVector3Array(p_arrays[i]).size());
			} else {
				ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array.");
			}
			// An empty list is not the way to ask for a surface without vertices; that is a nil
			// slot together with ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY.
			ERR_FAIL_COND_V(array_len == 0, ERR_INVALID_DATA);
		} else if (i == ARRAY_NORMAL) {
			if (p_arrays[ARRAY_TANGENT].get_type() == Variant::NIL) {
				format |= ARRAY_FORMAT_TANGENT; // Generated from the normals.
			}
		} else if (i == ARRAY_BONES) {
			if (p_arrays[i].get_type() != Variant::PACKED_INT32_ARRAY) {
				ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Bones array must be a PackedInt32Array.");
			}
			// The number of influences is inferred from the lengths. For 100 vertices, 800 entries
			// give 800 / 8 = 100 and select eight bones; 400 give 50 and leave four. The division
			// rounds down, so 803 selects eight too, but the exact size check in the packing code
			// then refuses it.
			const int64_t bone_entries = PackedInt32Array(p_arrays[i]).size();
			if (bone_entries / 8 == surface_vec3_list(p_arrays[ARRAY_VERTEX]).size()) {
				format |= ARRAY_FLAG_USE_8_BONE_WEIGHTS;
			}
		} else if (i == ARRAY_INDEX) {
			index_array_len = int(PackedInt32Array(p_arrays[i]).size());
		}
	}

	for (int i = 0; i < p_blend_shapes.size(); i++) {
		const Array shape = p_blend_shapes[i];
		uint64_t bsformat = 0;
		for (int j = 0; j < shape.size(); j++) {
			if (shape[j].get_type() != Variant::NIL) {
				bsformat |= 1ULL << MIN(j, int(ARRAY_MAX)); // Any slot past the last one mismatches.
			}
		}
		// Mirrors the rule for the main arrays, where normals alone also bring the tangent bit. A
		// shape with vertices and normals thus matches a surface built from vertices and normals,
		// while a shape with vertices alone does not.
		if (bsformat & ARRAY_FORMAT_NORMAL) {
			bsformat |= ARRAY_FORMAT_TANGENT;
		}
		ERR_FAIL_COND_V_MSG(bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK), ERR_INVALID_PARAMETER,
				"Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
	}

	// Bits 0..12 describe the arrays themselves; only the custom formats and flags above
	// them come from the caller.
	format |= p_compress_format & ~((1ULL << ARRAY_FORMAT_CUSTOM_BASE) - 1);
	// The version bits the caller sent are cleared before the current one is set, since merely
	// adding bits could mix two versions into a third number.
	format &= ~(uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT);
	format |= ARRAY_FLAG_FORMAT_VERSION_2;

	// One entry per slot: the start of its data within a stream, except for the index slot, which
	// receives the index width in bytes.
	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
	mesh_surface_make_offsets_from_format(format, array_len, index_array_len, offsets, vertex_element_size,
			normal_element_size, attrib_element_size, skin_element_size);

	// This is a warning and not a refusal: the surface is still built, and the flag added here
	// records in the stored format that it has no vertices.
	if (!(format & (ARRAY_FORMAT_VERTEX | ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY))) {
		ERR_PRINT("Mesh created without vertex array. This mesh will not be visible with the default shader. If using an empty vertex array is intentional, create the mesh with the ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
		format |= ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY;
	}
	// Compressed normals and tangents are written by the vertex slot, and only when the normal bit
	// is set. Without positions nothing would write them, and tangents without normals would be
	// lost, so both combinations are refused before packing.
	if ((format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && (format & (ARRAY_FORMAT_NORMAL | ARRAY_FORMAT_TANGENT))) {
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_VERTEX), ERR_INVALID_PARAMETER,
				"Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array.");
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_NORMAL), ERR_INVALID_PARAMETER,
				"Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array.");
	}

	Vector<uint8_t> vertex_array, attrib_array, skin_array, index_array;
	// Zeroed, so that bytes no slot writes (a 2D surface's normal region under compression)
	// are defined.
	vertex_array.resize_zeroed(int64_t(array_len) * (vertex_element_size + normal_element_size));
	attrib_array.resize_zeroed(int64_t(array_len) * attrib_element_size);
	skin_array.resize_zeroed(int64_t(array_len) * skin_element_size);
	// Uses the width chosen for the vertex count, so 300 indices take 600 bytes at width 2 and
	// 1200 at width 4. Without indices the buffer stays empty.
	index_array.resize_zeroed(int64_t(index_array_len) * offsets[ARRAY_INDEX]);

	// These results start empty and zero on purpose: the packing code extends bone boxes that
	// already exist and reads the UV scale even when it did not compute one.
	AABB aabb;
	Vector<AABB> bone_aabb;
	Vector4 uv_scale;
	const Error err = _surface_set_data(p_arrays, format, offsets, vertex_element_size, normal_element_size, attrib_element_size,
			skin_element_size, vertex_array, attrib_array, skin_array, array_len, index_array, index_array_len, aabb, bone_aabb, uv_scale);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Invalid array format for surface.");

	Vector<uint8_t> blend_shape_data;
	if (!p_blend_shapes.is_empty()) {
		// The mask drops the flags along with the other slots, so shapes are packed uncompressed
		// even if the surface itself is compressed.
		const uint64_t bs_format = format & ARRAY_FORMAT_BLEND_SHAPE_MASK;
		uint32_t bs_offsets[ARRAY_MAX];
		uint32_t bs_vertex, bs_normal, bs_attrib, bs_skin;
		mesh_surface_make_offsets_from_format(bs_format, array_len, 0, bs_offsets, bs_vertex, bs_normal, bs_attrib, bs_skin);
		for (int i = 0; i < p_blend_shapes.size(); i++) {
			Vector<uint8_t> block, no_attrib, no_skin, no_index;
			// Each shape fills one block of equal size, positions first and then normals and
			// tangents. With 100 vertices of 12 + 8 bytes a block has 2000 bytes, so the third
			// shape begins at byte 4000 of the joined data.
			block.resize(int64_t(array_len) * (bs_vertex + bs_normal));
			AABB bs_aabb;
			Vector4 bs_uv_scale;
			const Error err2 = _surface_set_data(p_blend_shapes[i], bs_format, bs_offsets, bs_vertex, bs_normal, 0, 0, block,
					no_attrib, no_skin, array_len, no_index, 0, bs_aabb, bone_aabb, bs_uv_scale);
			// The box that will be stored must cover the shapes too. It is still a local here, so
			// merging before the error test cannot change the caller's record.
			aabb.merge_with(bs_aabb);
			ERR_FAIL_COND_V_MSG(err2 != OK, ERR_INVALID_DATA, "Invalid blend shape array format for surface.");
			blend_shape_data.append_array(block);
		}
		// The decoder undoes compressed positions with the stored box, which the shapes may
		// have grown: quantise the positions again against the box that is stored.
		if ((format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && (format & ARRAY_FORMAT_VERTEX) && !(format & ARRAY_FLAG_USE_2D_VERTICES)) {
			// The second pass repeats all slots with the same input, so the bounds and scale it
			// returns add nothing new and are dropped. Its bone list must be a fresh one, because
			// the first pass has already filled bone_aabb. The merged box is what gets stored, not
			// own_aabb.
			AABB own_aabb;
			Vector<AABB> own_bone_aabb;
			Vector4 own_uv_scale;
			vertex_array.fill(0);
			const Error requantised = _surface_set_data(p_arrays, format, offsets, vertex_element_size, normal_element_size,
					attrib_element_size, skin_element_size, vertex_array, attrib_array, skin_array, array_len, index_array,
					index_array_len, own_aabb, own_bone_aabb, own_uv_scale, &aabb);
			ERR_FAIL_COND_V_MSG(requantised != OK, ERR_INVALID_DATA, "Invalid array format for surface.");
		}
	}

	Vector<SurfaceData::LOD> lods;
	// Levels of detail replace the index list and share the vertices, so a surface without indices
	// ignores them.
	if (index_array_len) {
		const Array keys = sorted_lod_keys(p_lods);
		for (int32_t i = 0; i < keys.size(); i++) {
			const float distance = float(double(keys[i]));
			// From here on, a bad level is reported and skipped while the others are still used;
			// it does not make the surface fail.
			ERR_CONTINUE(distance <= 0.0);
			const PackedInt32Array indices = p_lods[keys[i]];
			ERR_CONTINUE(indices.is_empty());
			const uint32_t index_count = uint32_t(indices.size());
			// A level must draw fewer indices than the full list. With 300 indices in the surface,
			// a level of 300 is skipped and one of 150 is kept.
			ERR_CONTINUE(index_count >= (uint32_t)index_array_len);
			SurfaceData::LOD lod;
			lod.edge_length = distance;
			lod.index_data.resize(int64_t(index_count) * offsets[ARRAY_INDEX]);
			// The half-filled level is a local of this round, so leaving the round discards it
			// before it can reach the list.
			ERR_CONTINUE_MSG(!write_surface_indices(indices, offsets[ARRAY_INDEX], lod.index_data.ptrw()),
					"The level of detail was left out: its indices do not fit the surface's index width.");
			lods.push_back(lod);
		}
	}

	// All failing returns lie above this point. Any new check belongs before it, or a refused
	// surface could leave the caller with a partly replaced record.
	SurfaceData &surface = *r_surface;
	surface.primitive = p_primitive;
	surface.format = format;
	surface.vertex_data = vertex_array;
	surface.attribute_data = attrib_array;
	surface.skin_data = skin_array;
	surface.vertex_count = uint32_t(array_len);
	surface.index_data = index_array;
	surface.index_count = uint32_t(index_array_len);
	surface.aabb = aabb;
	surface.blend_shape_data = blend_shape_data;
	surface.bone_aabbs = bone_aabb;
	surface.lods = lods;
	// A zero vector here tells that the compressed UVs were stored without scaling.
	surface.uv_scale = uv_scale;
	return OK;
}
