#pragma once
// The mesh surface format: how one surface of a mesh travels from scripts, importers and
// mesh resources (the arrays form: an Array of ARRAY_MAX slots, nil where a slot is absent)
// to the mesh storages (the packed form, SurfaceData: byte streams, counts, bounds and a
// 64-bit format word) and back.
//
// The packed vertex stream keeps positions in one region and normals/tangents in a second,
// so that a depth-only pass reads positions alone; colours, UVs and custom data share one
// interleaved attribute stream and bones/weights a skin stream. With
// ARRAY_FLAG_COMPRESS_ATTRIBUTES positions become 16-bit fractions of the surface's box and
// the normal/tangent pair becomes one axis plus an angle, halving the vertex stream.
//
// Everything here is stateless and runs on the caller's thread. The rendering server
// exposes these operations as its own: it derives from RenderingServerSurfaceFormat, so
// that RenderingServer::SurfaceData, RenderingServer::ARRAY_VERTEX and the static operations
// below are reachable under the server's name, and its virtual mesh operations call the
// static ones here.
//
// Readers of packed data treat it as outside data: every stream is checked against the
// sizes its format and counts require before a byte is read, and a record that does not
// fit is refused with a report.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/math/vector4.h"
#include "core/os/error_list.h"
#include "core/templates/packed_arrays.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

#include <cstdint>

class Array;
class Dictionary;
class String;

class RenderingServerSurfaceFormat {
public:
	enum ArrayType {
		ARRAY_VERTEX = 0,
		ARRAY_NORMAL = 1,
		ARRAY_TANGENT = 2,
		ARRAY_COLOR = 3,
		ARRAY_TEX_UV = 4,
		ARRAY_TEX_UV2 = 5,
		ARRAY_CUSTOM0 = 6,
		ARRAY_CUSTOM1 = 7,
		ARRAY_CUSTOM2 = 8,
		ARRAY_CUSTOM3 = 9,
		ARRAY_BONES = 10,
		ARRAY_WEIGHTS = 11,
		ARRAY_INDEX = 12,
		ARRAY_MAX = 13,
	};

	enum {
		ARRAY_WEIGHTS_SIZE = 4,
		ARRAY_CUSTOM_COUNT = ARRAY_BONES - ARRAY_CUSTOM0,
		NO_INDEX_ARRAY = -1,
		MAX_MESH_SURFACES = 256,
	};

	enum ArrayCustomFormat {
		ARRAY_CUSTOM_RGBA8_UNORM,
		ARRAY_CUSTOM_RGBA8_SNORM,
		ARRAY_CUSTOM_RG_HALF,
		ARRAY_CUSTOM_RGBA_HALF,
		ARRAY_CUSTOM_R_FLOAT,
		ARRAY_CUSTOM_RG_FLOAT,
		ARRAY_CUSTOM_RGB_FLOAT,
		ARRAY_CUSTOM_RGBA_FLOAT,
		ARRAY_CUSTOM_MAX,
	};

	// A bit field; 64 bits wide, since the layout version lives above bit 32.
	enum ArrayFormat : uint64_t {
		ARRAY_FORMAT_VERTEX = 1 << ARRAY_VERTEX,
		ARRAY_FORMAT_NORMAL = 1 << ARRAY_NORMAL,
		ARRAY_FORMAT_TANGENT = 1 << ARRAY_TANGENT,
		ARRAY_FORMAT_COLOR = 1 << ARRAY_COLOR,
		ARRAY_FORMAT_TEX_UV = 1 << ARRAY_TEX_UV,
		ARRAY_FORMAT_TEX_UV2 = 1 << ARRAY_TEX_UV2,
		ARRAY_FORMAT_CUSTOM0 = 1 << ARRAY_CUSTOM0,
		ARRAY_FORMAT_CUSTOM1 = 1 << ARRAY_CUSTOM1,
		ARRAY_FORMAT_CUSTOM2 = 1 << ARRAY_CUSTOM2,
		ARRAY_FORMAT_CUSTOM3 = 1 << ARRAY_CUSTOM3,
		ARRAY_FORMAT_BONES = 1 << ARRAY_BONES,
		ARRAY_FORMAT_WEIGHTS = 1 << ARRAY_WEIGHTS,
		ARRAY_FORMAT_INDEX = 1 << ARRAY_INDEX,

		ARRAY_FORMAT_BLEND_SHAPE_MASK = ARRAY_FORMAT_VERTEX | ARRAY_FORMAT_NORMAL | ARRAY_FORMAT_TANGENT,

		ARRAY_FORMAT_CUSTOM_BASE = ARRAY_INDEX + 1,
		ARRAY_FORMAT_CUSTOM_BITS = 3,
		ARRAY_FORMAT_CUSTOM_MASK = 0x7,
		ARRAY_FORMAT_CUSTOM0_SHIFT = ARRAY_FORMAT_CUSTOM_BASE + 0,
		ARRAY_FORMAT_CUSTOM1_SHIFT = ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS,
		ARRAY_FORMAT_CUSTOM2_SHIFT = ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * 2,
		ARRAY_FORMAT_CUSTOM3_SHIFT = ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * 3,

		ARRAY_COMPRESS_FLAGS_BASE = ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * ARRAY_CUSTOM_COUNT,
		ARRAY_FLAG_USE_2D_VERTICES = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 0),
		ARRAY_FLAG_USE_DYNAMIC_UPDATE = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 1),
		ARRAY_FLAG_USE_8_BONE_WEIGHTS = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 2),
		ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 3),
		ARRAY_FLAG_COMPRESS_ATTRIBUTES = 1 << (ARRAY_COMPRESS_FLAGS_BASE + 4),

		ARRAY_FLAG_FORMAT_VERSION_BASE = 35,
		ARRAY_FLAG_FORMAT_VERSION_SHIFT = ARRAY_FLAG_FORMAT_VERSION_BASE,
		ARRAY_FLAG_FORMAT_VERSION_1 = 0,
		ARRAY_FLAG_FORMAT_VERSION_2 = 1ULL << ARRAY_FLAG_FORMAT_VERSION_SHIFT,
		ARRAY_FLAG_FORMAT_CURRENT_VERSION = ARRAY_FLAG_FORMAT_VERSION_2,
		ARRAY_FLAG_FORMAT_VERSION_MASK = 0xFF,
	};

	enum PrimitiveType {
		PRIMITIVE_POINTS,
		PRIMITIVE_LINES,
		PRIMITIVE_LINE_STRIP,
		PRIMITIVE_TRIANGLES,
		PRIMITIVE_TRIANGLE_STRIP,
		PRIMITIVE_MAX,
	};

	enum BlendShapeMode {
		BLEND_SHAPE_MODE_NORMALIZED,
		BLEND_SHAPE_MODE_RELATIVE,
	};

	// One packed surface, as the mesh storages take and give it.
	struct SurfaceData {
		PrimitiveType primitive = PRIMITIVE_MAX;
		uint64_t format = ARRAY_FLAG_FORMAT_CURRENT_VERSION;
		Vector<uint8_t> vertex_data;	// Positions, then normals/tangents.
		Vector<uint8_t> attribute_data; // Colour, UVs and custom data, interleaved.
		Vector<uint8_t> skin_data;		// Bones, then weights, interleaved.
		uint32_t vertex_count = 0;
		Vector<uint8_t> index_data; // 16- or 32-bit indices, by the vertex count.
		uint32_t index_count = 0;
		AABB aabb;
		struct LOD {
			float edge_length = 0.0f;
			Vector<uint8_t> index_data;
		};
		Vector<LOD> lods;
		Vector<AABB> bone_aabbs; // Size (-1, -1, -1) marks a bone without vertices.
		// Applied by the storages to each bone box before the bone's pose.
		Transform3D bone_aabb_transform;
		Vector<uint8_t> blend_shape_data; // One vertex stream per blend shape.
		Vector4 uv_scale;				  // Zero: compressed UVs lie in [0, 1] unscaled.
		RID material;
	};

	// --- Layout -------------------------------------------------------------------------
	// The byte offsets of every slot and the element size of each stream. offsets[1] and
	// offsets[2] are absolute in the vertex stream; offsets[3..9] lie inside one attribute
	// element, offsets[10..11] inside one skin element; offsets[12] is the index width.
	static void mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len,
			uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size,
			uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size);
	static uint32_t mesh_surface_get_format_offset(uint64_t p_format, int p_vertex_len, int p_array_index);
	static uint32_t mesh_surface_get_format_vertex_stride(uint64_t p_format, int p_vertex_len);
	static uint32_t mesh_surface_get_format_normal_tangent_stride(uint64_t p_format, int p_vertex_len);
	static uint32_t mesh_surface_get_format_attribute_stride(uint64_t p_format, int p_vertex_len);
	static uint32_t mesh_surface_get_format_skin_stride(uint64_t p_format, int p_vertex_len);
	// 2 bytes when 1 <= vertex count <= 65536, else 4; the same for the LOD index lists.
	static uint32_t mesh_surface_index_width(int64_t p_vertex_len) {
		return (p_vertex_len > 0 && p_vertex_len <= 65536) ? 2 : 4;
	}

	// --- Arrays form to packed form -------------------------------------------------------
	// Fills every field of r_surface but material and bone_aabb_transform; leaves it
	// untouched on failure. p_lods maps a positive edge length to a PackedInt32Array.
	static Error mesh_create_surface_data_from_arrays(SurfaceData *r_surface, PrimitiveType p_primitive,
			const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format = 0);

	// --- Packed form to arrays form -------------------------------------------------------
	// ARRAY_MAX entries, or an empty Array when the record is refused.
	static Array mesh_create_arrays_from_surface_data(const SurfaceData &p_data);
	// One arrays form per blend shape; an empty typed Array when the data does not hold
	// exactly p_blend_shape_count blocks.
	static Array mesh_surface_data_get_blend_shape_arrays(const SurfaceData &p_data, int p_blend_shape_count);
	// Edge length to indices, for each LOD of the record.
	static Dictionary mesh_surface_data_get_lods(const SurfaceData &p_data);

	// --- Dictionary form --------------------------------------------------------------------
	static Dictionary surface_data_to_dictionary(const SurfaceData &p_data);
	// A default record after a report when a required key is missing.
	static SurfaceData dictionary_to_surface_data(const Dictionary &p_dictionary);

	// --- Older layout -----------------------------------------------------------------------
	// Rewrites a record stored with the interleaved vertex layout into the current one and
	// stamps the current version; a record that cannot be converted keeps its old version,
	// which the storages refuse.
	static void fix_surface_compatibility(SurfaceData &p_surface, const String &p_path);
	// The interleaved vertex stream as positions then normal/tangent pairs. Empty (after a
	// report) when the strides do not fit the stream.
	static Vector<uint8_t> upgrade_vertex_stream_layout(uint64_t p_format, const Vector<uint8_t> &p_data,
			uint32_t p_vertex_count, uint32_t p_src_stride, uint32_t p_position_size, uint32_t p_normal_size,
			uint32_t p_dst_vertex_stride, uint32_t p_dst_normal_tangent_stride);

	// The arrays form of raw streams; an empty Array (after a report) when a stream is
	// shorter than the format and counts require.
	static Array _get_array_from_surface(uint64_t p_format, const Vector<uint8_t> &p_vertex_data,
			const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, int p_vertex_len,
			const Vector<uint8_t> &p_index_data, int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale);

	// The custom format of custom slot p_custom (0..3) of a format word.
	static uint32_t surface_custom_format(uint64_t p_format, int p_custom) {
		return uint32_t(p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * p_custom)) & ARRAY_FORMAT_CUSTOM_MASK;
	}
	static uint32_t surface_format_version(uint64_t p_format) {
		return uint32_t(p_format >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) & ARRAY_FLAG_FORMAT_VERSION_MASK;
	}

private:
	// The reports of these operations name their owner as the server's callers know it.
	typedef RenderingServerSurfaceFormat RenderingServer;

	// Writes the slots of p_arrays present in p_format into streams the caller sized by the
	// layout rule; the stream bytes written before a failure stay. Compressed positions are
	// quantised against p_quantise_box when given, else against their own bounds.
	static Error _surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets,
			uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride,
			Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array,
			int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb,
			Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale, const AABB *p_quantise_box = nullptr);
};
