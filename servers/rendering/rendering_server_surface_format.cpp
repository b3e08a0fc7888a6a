// The layout rule of packed surfaces (which slot lands at which byte of which stream) and
// the dictionary form of a packed record that scripts exchange with the mesh storages.
//
// The layout rule walks the slots in order and adds each present slot's element size to the
// running size of its stream; the stream a slot belongs to is chosen by position alone, so
// an absent slot still moves the walk on to the next stream.

#include "servers/rendering/rendering_server_surface_format.h"

#include "core/os/error_macros.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

using RSF = RenderingServerSurfaceFormat;

// Stored files and scripts carry these values: the enums must not drift.
static_assert(RSF::ARRAY_FORMAT_CUSTOM3_SHIFT == 22 && RSF::ARRAY_COMPRESS_FLAGS_BASE == 25);
// The custom formats start at bit 13 and take four fields of three bits, so the flags begin at bit
// 25. The 2D flag is therefore 1 << 25 = 0x2000000, and the compression flag, four bits higher, is
// 0x20000000.
static_assert(RSF::ARRAY_FLAG_USE_2D_VERTICES == 0x2000000 && RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES == 0x20000000);
static_assert(RSF::ARRAY_FLAG_FORMAT_CURRENT_VERSION == 0x800000000ULL && RSF::ARRAY_FORMAT_INDEX == 4096);

namespace {

// Bytes per vertex of a custom slot, indexed by its ArrayCustomFormat. The format field is masked
// to three bits, so every value it can hold, 0 to 7, has an entry here. The order must follow the
// enum.
const uint32_t surface_custom_element_sizes[RSF::ARRAY_CUSTOM_MAX] = { 4, 4, 4, 8, 4, 8, 12, 16 };

} // namespace

// r_offsets must have room for ARRAY_MAX entries. For 100 uncompressed 3D vertices with normal,
// tangent, colour and one UV set, the vertex size is 12 and the normal size 8. The normal then
// lands at byte 1200 and the tangent at 1204, while colour is at 0 and UV at 4 of a 12-byte
// attribute element.
void RenderingServerSurfaceFormat::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len,
		int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size,
		uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) {
	r_vertex_element_size = 0;
	r_normal_element_size = 0;
	r_attrib_element_size = 0;
	r_skin_element_size = 0;
	const bool compressed = (p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) != 0;

	// Slot 0 sets this pointer on the first pass, so it is never null where it is dereferenced
	// below.
	uint32_t *size_ptr = nullptr;
	for (int i = 0; i < ARRAY_MAX; i++) {
		// An absent slot reports 0, which is also the offset of the first slot in a stream.
		// Callers have to test the format bit to tell the two apart.
		r_offsets[i] = 0;
		if (i == ARRAY_VERTEX) {
			size_ptr = &r_vertex_element_size;
		} else if (i == ARRAY_NORMAL) {
			size_ptr = &r_normal_element_size;
		} else if (i == ARRAY_COLOR) {
			size_ptr = &r_attrib_element_size;
		} else if (i == ARRAY_BONES) {
			size_ptr = &r_skin_element_size;
		}
		if (!(p_format & (1ULL << i))) {
			continue;
		}

		uint32_t elem_size = 0;
		switch (i) {
			case ARRAY_VERTEX:
				// The 2D flag wins over compression: 2D positions are two plain floats either way.
				// Only 3D positions shrink, from 12 bytes to 8.
				if ((p_format & ARRAY_FLAG_USE_2D_VERTICES) || !compressed) {
					elem_size = (p_format & ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12;
				} else {
					elem_size = 8; // Four uint16: x, y, z and the tangent frame's angle.
				}
				break;
			case ARRAY_NORMAL:
				elem_size = 4;
				break;
			case ARRAY_TANGENT:
				// A compressed tangent takes no bytes of its own. The four bytes of the normal
				// slot hold the frame's axis, and the angle travels with the position.
				elem_size = compressed ? 0 : 4;
				break;
			case ARRAY_COLOR:
				elem_size = 4;
				break;
			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2:
				elem_size = compressed ? 4 : 8;
				break;
			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3:
				// Each custom slot has its own format field, so two slots of one surface may
				// differ in size.
				elem_size = surface_custom_element_sizes[surface_custom_format(p_format, i - ARRAY_CUSTOM0)];
				break;
			case ARRAY_BONES:
			case ARRAY_WEIGHTS:
				// Four or eight influences per vertex at two bytes each, for bones and weights
				// alike.
				elem_size = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;
				break;
			case ARRAY_INDEX:
				// The index bit without any indices is reported, and the slot keeps the 0 set
				// above. Callers that only want strides clear the bit first to avoid this report.
				if (p_index_len <= 0) {
					ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
					break;
				}
				r_offsets[i] = mesh_surface_index_width(p_vertex_len);
				break;
		}
		// The index slot holds a width, not an offset. Leaving here keeps the shared code below
		// from overwriting it with the skin size and from adding to the skin stream.
		if (i == ARRAY_INDEX) {
			break;
		}

		r_offsets[i] = *size_ptr;
		// Normals and tangents form a second region behind all positions. The position size is
		// already final here because the vertex slot comes first in the walk; without positions
		// the region starts at byte 0.
		if (i == ARRAY_NORMAL || i == ARRAY_TANGENT) {
			r_offsets[i] += r_vertex_element_size * uint32_t(p_vertex_len);
		}
		*size_ptr += elem_size;
	}
}

// The vertex count matters only for normals and tangents, whose region starts after the positions.
// The index bit is cleared before the walk, so asking for ARRAY_INDEX gives 0 rather than the
// index width.
uint32_t RenderingServerSurfaceFormat::mesh_surface_get_format_offset(uint64_t p_format, int p_vertex_len, int p_array_index) {
	ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex, normal, attrib, skin;
	mesh_surface_make_offsets_from_format(p_format & ~uint64_t(ARRAY_FORMAT_INDEX), p_vertex_len, 0, offsets, vertex, normal, attrib, skin);
	return offsets[p_array_index];
}

namespace {

// Which of the four element sizes a stride getter answers.
enum SurfaceStride {
	// These values index the sizes array in surface_format_stride, so their order must match the
	// order in which that call passes its four outputs.
	SURFACE_STRIDE_VERTEX,
	SURFACE_STRIDE_NORMAL,
	SURFACE_STRIDE_ATTRIBUTE,
	SURFACE_STRIDE_SKIN,
};

// Runs the whole layout walk and keeps one of its sizes. The vertex count moves offsets but never
// changes a stride.
uint32_t surface_format_stride(uint64_t p_format, int p_vertex_len, SurfaceStride p_which) {
	uint32_t offsets[RSF::ARRAY_MAX];
	uint32_t sizes[4];
	RSF::mesh_surface_make_offsets_from_format(p_format & ~uint64_t(RSF::ARRAY_FORMAT_INDEX), p_vertex_len, 0, offsets,
			sizes[0], sizes[1], sizes[2], sizes[3]);
	return sizes[p_which];
}

} // namespace

uint32_t RenderingServerSurfaceFormat::mesh_surface_get_format_vertex_stride(uint64_t p_format, int p_vertex_len) {
	return surface_format_stride(p_format, p_vertex_len, SURFACE_STRIDE_VERTEX);
}
// Gives 8 for an uncompressed normal and tangent pair, and 4 when compressed, where only the axis
// is stored.
uint32_t RenderingServerSurfaceFormat::mesh_surface_get_format_normal_tangent_stride(uint64_t p_format, int p_vertex_len) {
	return surface_format_stride(p_format, p_vertex_len, SURFACE_STRIDE_NORMAL);
}
uint32_t RenderingServerSurfaceFormat::mesh_surface_get_format_attribute_stride(uint64_t p_format, int p_vertex_len) {
	return surface_format_stride(p_format, p_vertex_len, SURFACE_STRIDE_ATTRIBUTE);
}
uint32_t RenderingServerSurfaceFormat::mesh_surface_get_format_skin_stride(uint64_t p_format, int p_vertex_len) {
	return surface_format_stride(p_format, p_vertex_len, SURFACE_STRIDE_SKIN);
}

// --- Dictionary form ---

Dictionary RenderingServerSurfaceFormat::surface_data_to_dictionary(const SurfaceData &p_data) {
	Dictionary d;
	d["primitive"] = int64_t(p_data.primitive);
	// The format word is stored as a signed 64-bit integer and cast back on reading, so its bits
	// survive the round trip.
	d["format"] = int64_t(p_data.format);
	d["vertex_data"] = p_data.vertex_data;
	if (!p_data.attribute_data.is_empty()) {
		d["attribute_data"] = p_data.attribute_data;
	}
	if (!p_data.skin_data.is_empty()) {
		d["skin_data"] = p_data.skin_data;
	}
	d["vertex_count"] = int64_t(p_data.vertex_count);
	// Both index keys are written together, since the reader refuses a record that has index_data
	// without index_count.
	if (p_data.index_count != 0) {
		d["index_data"] = p_data.index_data;
		d["index_count"] = int64_t(p_data.index_count);
	}
	d["aabb"] = p_data.aabb;
	d["uv_scale"] = p_data.uv_scale;
	if (!p_data.lods.is_empty()) {
		Array lods;
		for (const SurfaceData::LOD &lod : p_data.lods) {
			Dictionary entry;
			entry["edge_length"] = lod.edge_length;
			entry["index_data"] = lod.index_data;
			lods.push_back(entry);
		}
		d["lods"] = lods;
	}
	if (!p_data.bone_aabbs.is_empty()) {
		Array boxes;
		for (const AABB &box : p_data.bone_aabbs) {
			boxes.push_back(box);
		}
		d["bone_aabbs"] = boxes;
	}
	if (!p_data.blend_shape_data.is_empty()) {
		d["blend_shape_data"] = p_data.blend_shape_data;
	}
	if (p_data.material.is_valid()) {
		d["material"] = p_data.material;
	}
	return d;
}

// A missing required key: the report names the record as the server's callers know it.
#define SURFACE_DICT_REQUIRE(m_key)                                                                                    \
	_ERR_CHECK(!p_dictionary.has(m_key),                                                                               \
			_ERR_AT(_ERR_COND_TEXT("!p_dictionary.has(\"" m_key "\")") _ERR_RET("RenderingServer::SurfaceData()"), "", \
					false, REPORT_ERROR),                                                                              \
			return SurfaceData())

RenderingServerSurfaceFormat::SurfaceData RenderingServerSurfaceFormat::dictionary_to_surface_data(const Dictionary &p_dictionary) {
	SURFACE_DICT_REQUIRE("primitive");
	SURFACE_DICT_REQUIRE("format");
	SURFACE_DICT_REQUIRE("vertex_data");
	SURFACE_DICT_REQUIRE("vertex_count");
	SURFACE_DICT_REQUIRE("aabb");

	// Stored data: a primitive outside the enum would reach the storages' draw calls.
	const int64_t primitive = p_dictionary["primitive"];
	// The value stays 64 bits wide until this test and is cast to the enum only afterwards, so a
	// huge number cannot wrap into the valid range.
	ERR_FAIL_INDEX_V(primitive, PRIMITIVE_MAX, SurfaceData());
	SurfaceData sd;
	sd.primitive = PrimitiveType(primitive);
	sd.format = uint64_t(int64_t(p_dictionary["format"]));
	sd.vertex_data = p_dictionary["vertex_data"];
	if (p_dictionary.has("attribute_data")) {
		sd.attribute_data = p_dictionary["attribute_data"];
	}
	if (p_dictionary.has("skin_data")) {
		sd.skin_data = p_dictionary["skin_data"];
	}
	sd.vertex_count = uint32_t(int64_t(p_dictionary["vertex_count"]));
	if (p_dictionary.has("index_data")) {
		// Index data without its count refuses the whole record. A count without data is ignored
		// and leaves the surface unindexed.
		SURFACE_DICT_REQUIRE("index_count");
		sd.index_data = p_dictionary["index_data"];
		sd.index_count = uint32_t(int64_t(p_dictionary["index_count"]));
	}
	sd.aabb = p_dictionary["aabb"];
	if (p_dictionary.has("uv_scale")) {
		sd.uv_scale = p_dictionary["uv_scale"];
	}
	if (p_dictionary.has("lods")) {
		const Array lods = p_dictionary["lods"];
		for (int32_t i = 0; i < lods.size(); i++) {
			const Dictionary lod = lods[i];
			// A level lacking either key is reported and skipped, and the remaining levels are
			// still read.
			ERR_CONTINUE(!lod.has("edge_length"));
			ERR_CONTINUE(!lod.has("index_data"));
			SurfaceData::LOD entry;
			entry.edge_length = float(double(lod["edge_length"]));
			entry.index_data = lod["index_data"];
			sd.lods.push_back(entry);
		}
	}
	if (p_dictionary.has("bone_aabbs")) {
		const Array boxes = p_dictionary["bone_aabbs"];
		for (int32_t i = 0; i < boxes.size(); i++) {
			sd.bone_aabbs.push_back(boxes[i]);
		}
	}
	if (p_dictionary.has("blend_shape_data")) {
		sd.blend_shape_data = p_dictionary["blend_shape_data"];
	}
	if (p_dictionary.has("material")) {
		sd.material = p_dictionary["material"];
	}
	return sd;
}

#undef SURFACE_DICT_REQUIRE
