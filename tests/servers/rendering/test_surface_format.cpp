// The mesh surface layout rule, the stored codes of single fields, and the dictionary form
// of a packed record.

#include "servers/rendering/rendering_server_surface_codec.h"
#include "tests/servers/rendering/test_surface_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace surface_test;
using namespace rendering_server_surface_internal;

namespace {

// One row of the layout table: a format and vertex count, and the bytes per vertex expected in
// each stream. The normal stride covers normal and tangent together and is counted apart from the
// position stride, though both live in the vertex stream.
struct LayoutCase {
	const char *name;
	uint64_t format;
	int vertices;
	uint32_t vertex, normal, attrib, skin;
	std::vector<std::pair<int, uint32_t>> offsets; // slot, expected offset
};

} // namespace

TEST(SurfaceFormat, LayoutRulePlacesEverySlot) {
	const uint64_t vnt = RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FORMAT_NORMAL | RSF::ARRAY_FORMAT_TANGENT;
	// Custom 0 is given three floats, 12 bytes, on purpose: compression halves the UVs from 8 to 4
	// bytes but leaves this slot alone, so the stride falls from 32 to 24.
	const uint64_t attribs = RSF::ARRAY_FORMAT_COLOR | RSF::ARRAY_FORMAT_TEX_UV | RSF::ARRAY_FORMAT_TEX_UV2 |
			RSF::ARRAY_FORMAT_CUSTOM0 | (uint64_t(RSF::ARRAY_CUSTOM_RGB_FLOAT) << RSF::ARRAY_FORMAT_CUSTOM0_SHIFT);
	const uint64_t skin8 = RSF::ARRAY_FORMAT_BONES | RSF::ARRAY_FORMAT_WEIGHTS | RSF::ARRAY_FLAG_USE_8_BONE_WEIGHTS;
	// Normals start after all positions, so their offset depends on the vertex count: 10 * 12 =
	// 120 plain, 10 * 8 = 80 compressed. Tangents follow 4 bytes later. Attribute and skin offsets
	// count from the start of one vertex instead, so eight 16-bit bone indices put the weights at
	// 16.
	const LayoutCase cases[] = {
		{ "vertex normal tangent", vnt, 10, 12, 8, 0, 0, { { 1, 120 }, { 2, 124 } } },
		{ "compressed frame", vnt | RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 10, 8, 4, 0, 0, { { 1, 80 }, { 2, 84 } } },
		{ "2D positions", RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FLAG_USE_2D_VERTICES | RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 4, 8, 0, 0, 0, {} },
		{ "attributes", attribs, 5, 0, 0, 32, 0, { { 3, 0 }, { 4, 4 }, { 5, 12 }, { 6, 20 } } },
		{ "compressed attributes", attribs | RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 5, 0, 0, 24, 0, { { 4, 4 }, { 5, 8 }, { 6, 12 } } },
		{ "eight bones", skin8, 3, 0, 0, 0, 32, { { 10, 0 }, { 11, 16 } } },
		{ "four bones", skin8 & ~uint64_t(RSF::ARRAY_FLAG_USE_8_BONE_WEIGHTS), 3, 0, 0, 0, 16, { { 11, 8 } } },
	};
	for (const LayoutCase &c : cases) {
		SCOPED_TRACE(c.name);
		uint32_t offsets[RSF::ARRAY_MAX], v, n, a, s;
		RSF::mesh_surface_make_offsets_from_format(c.format, c.vertices, 0, offsets, v, n, a, s);
		EXPECT_EQ(v, c.vertex);
		EXPECT_EQ(n, c.normal);
		EXPECT_EQ(a, c.attrib);
		EXPECT_EQ(s, c.skin);
		for (const auto &expected : c.offsets) {
			EXPECT_EQ(offsets[expected.first], expected.second) << "slot " << expected.first;
			// The single-slot query must agree with the full table, as must the four stride
			// queries below; a change to one path alone shows up here.
			EXPECT_EQ(RSF::mesh_surface_get_format_offset(c.format, c.vertices, expected.first), expected.second);
		}
		EXPECT_EQ(RSF::mesh_surface_get_format_vertex_stride(c.format, c.vertices), c.vertex);
		EXPECT_EQ(RSF::mesh_surface_get_format_normal_tangent_stride(c.format, c.vertices), c.normal);
		EXPECT_EQ(RSF::mesh_surface_get_format_attribute_stride(c.format, c.vertices), c.attrib);
		EXPECT_EQ(RSF::mesh_surface_get_format_skin_stride(c.format, c.vertices), c.skin);
	}
}

TEST(SurfaceFormat, IndexWidthFollowsVertexCount) {
	// With 65536 vertices the highest index is 65535, which still fits 16 bits; one more vertex
	// needs 4 bytes. Zero vertices also give 4, as the index range is then unknown.
	const std::pair<int, uint32_t> cases[] = { { 1, 2 }, { 65536, 2 }, { 65537, 4 }, { 0, 4 } };
	for (const auto &c : cases) {
		uint32_t offsets[RSF::ARRAY_MAX], v, n, a, s;
		// The index count must not be zero here, or the slot is reported as an error and its
		// offset left at 0, as the last part of this test shows.
		RSF::mesh_surface_make_offsets_from_format(RSF::ARRAY_FORMAT_INDEX, c.first, 3, offsets, v, n, a, s);
		EXPECT_EQ(offsets[RSF::ARRAY_INDEX], c.second) << c.first << " vertices";
	}

	ErrorCapture capture;
	uint32_t offsets[RSF::ARRAY_MAX], v, n, a, s;
	RSF::mesh_surface_make_offsets_from_format(RSF::ARRAY_FORMAT_INDEX, 3, 0, offsets, v, n, a, s);
	EXPECT_EQ(offsets[RSF::ARRAY_INDEX], 0u);
	EXPECT_EQ(capture.last().error, "index_array_len==NO_INDEX_ARRAY");
	// ARRAY_MAX is the first slot number out of range; the query reports it and returns 0, which
	// is also a valid offset, so the value alone does not tell a caller of the failure.
	EXPECT_EQ(RSF::mesh_surface_get_format_offset(RSF::ARRAY_FORMAT_VERTEX, 3, RSF::ARRAY_MAX), 0u);
	EXPECT_EQ(capture.last().error, "Index p_array_index = 13 is out of bounds (ARRAY_MAX = 13).");
}

TEST(SurfaceFormat, FieldCodesAreBitExact) {
	// The x code is in the low 16 bits and y in the high ones. (0, 0, 1) maps to (0.5, 0.5), and
	// 32767.5 is cut to 32767.
	EXPECT_EQ(encode_normal(Vector3(0, 0, 1)), 32767u | (32767u << 16));
	EXPECT_EQ(encode_normal(Vector3(0, 0, -1)), 65535u | (65535u << 16));
	EXPECT_TRUE(decode_normal(65535u | (65535u << 16)).is_equal_approx(Vector3(0, 0, -1)));
	EXPECT_EQ(encode_tangent(Vector3(1, 0, 0), 1.0f), 65535u | (49151u << 16));
	// The negative sign mirrors y from 0.75 to 0.25, so 16383.75 is cut to 16383. Which half of
	// the range y falls in is what carries the sign.
	EXPECT_EQ(encode_tangent(Vector3(1, 0, 0), -1.0f), 65535u | (16383u << 16));
	float sign = 0;
	EXPECT_LT(decode_tangent(65535u | (16383u << 16), &sign).distance_to(Vector3(1, 0, 0)), 0.001f);
	EXPECT_EQ(sign, -1.0f);
	EXPECT_EQ(q16(1.0f), 65535);
	// 0.99999 * 65535 is about 65534.3. Cutting gives 65534, where rounding up would wrongly reach
	// full scale.
	EXPECT_EQ(q16(0.99999f), 65534);
	EXPECT_EQ(q16(-3.0f), 0);
	// Input below the range is clamped to 0, and so is NaN, which compares false with everything
	// and needs this outcome pinned down.
	EXPECT_EQ(q16(std::nanf("")), 0);
	EXPECT_EQ(q8d(0.5), 127);
}

// Sends a frame through the same 16-bit codes that a compressed surface stores and asks for the
// normal, tangent and binormal sign back. The normals must have unit length, because the dot
// products are compared with 1.
TEST(SurfaceFormat, CompressedFrameKeepsBinormalSign) {
	const Vector3 normals[] = { Vector3(0, 0, 1), Vector3(0.6f, 0.8f, 0), Vector3(-1, 0, 0) };
	for (const Vector3 &n : normals) {
		for (float sign : { 1.0f, -1.0f }) {
			const Vector3 t = tangent_from_normal(n);
			Vector2 axis;
			float angle_code;
			tangent_frame_to_axis_angle(n, t, sign, axis, angle_code);
			// The sign is held in the half of the range the angle falls in, so the angle must keep
			// clear of 0.5. The bounds leave a gap after cutting: 0.500008 gives code 32768 and
			// 0.49999 gives 32766.
			EXPECT_TRUE(sign > 0 ? angle_code >= 0.500008f : angle_code <= 0.49999f);
			Vector3 n2, t2;
			float sign2;
			axis_angle_to_tangent_frame(Vector3::octahedron_decode(Vector2(d16(q16(axis.x)), d16(q16(axis.y)))),
					d16(q16(angle_code)), n2, t2, sign2);
			EXPECT_EQ(sign2, sign);
			EXPECT_NEAR(n2.dot(n), 1.0f, 0.001f);
			EXPECT_NEAR(t2.dot(t), 1.0f, 0.001f);
		}
	}
}

TEST(SurfaceFormat, DictionaryFormRoundTrips) {
	RSF::SurfaceData minimal;
	minimal.primitive = RSF::PRIMITIVE_TRIANGLES;
	minimal.vertex_data = list_of<uint8_t>({ 1, 2, 3 });
	minimal.vertex_count = 1;
	Dictionary d = RSF::surface_data_to_dictionary(minimal);
	Array keys = d.keys();
	// Empty streams and zero counts add no key of their own, so a minimal record has these six,
	// checked in the order they were added.
	ASSERT_EQ(keys.size(), 6);
	const char *expected_keys[] = { "primitive", "format", "vertex_data", "vertex_count", "aabb", "uv_scale" };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(String(keys[i]), String(expected_keys[i]));
	}

	RSF::SurfaceData full = minimal;
	// The byte values and lengths are arbitrary and fit no real layout. The dictionary form
	// carries streams across without holding them against the format or the counts.
	full.attribute_data = list_of<uint8_t>({ 9 });
	full.index_data = list_of<uint8_t>({ 0, 0 });
	full.index_count = 1;
	full.aabb = AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
	full.uv_scale = Vector4(1, 2, 3, 4);
	RSF::SurfaceData::LOD lod;
	lod.edge_length = 0.5f;
	lod.index_data = list_of<uint8_t>({ 7, 0 });
	full.lods.push_back(lod);
	// A size of -1 marks a bone without vertices and must survive the trip as it is.
	full.bone_aabbs.push_back(AABB(Vector3(), Vector3(-1, -1, -1)));
	full.blend_shape_data = list_of<uint8_t>({ 5, 5 });
	const RSF::SurfaceData back = RSF::dictionary_to_surface_data(RSF::surface_data_to_dictionary(full));
	EXPECT_EQ(back.primitive, full.primitive);
	EXPECT_EQ(back.format, full.format);
	EXPECT_EQ(back.vertex_data, full.vertex_data);
	EXPECT_EQ(back.attribute_data, full.attribute_data);
	EXPECT_EQ(back.index_data, full.index_data);
	EXPECT_EQ(back.index_count, 1u);
	EXPECT_EQ(back.aabb, full.aabb);
	EXPECT_EQ(back.uv_scale, full.uv_scale);
	ASSERT_EQ(back.lods.size(), 1);
	EXPECT_EQ(back.lods[0].edge_length, 0.5f);
	EXPECT_EQ(back.lods[0].index_data, lod.index_data);
	EXPECT_EQ(back.bone_aabbs, full.bone_aabbs);
	EXPECT_EQ(back.blend_shape_data, full.blend_shape_data);

	ErrorCapture capture;
	// Removes a required key from the minimal record's dictionary. The result is a default record,
	// recognisable by its primitive of PRIMITIVE_MAX.
	d.erase("vertex_count");
	const RSF::SurfaceData refused = RSF::dictionary_to_surface_data(d);
	EXPECT_EQ(refused.primitive, RSF::PRIMITIVE_MAX);
	EXPECT_EQ(capture.last().error, "Condition \"!p_dictionary.has(\"vertex_count\")\" is true. Returning: RenderingServer::SurfaceData()");
	Dictionary bad_primitive = RSF::surface_data_to_dictionary(full);
	bad_primitive["primitive"] = 9;
	EXPECT_TRUE(RSF::dictionary_to_surface_data(bad_primitive).vertex_data.is_empty());
	EXPECT_EQ(capture.last().error, "Index primitive = 9 is out of bounds (PRIMITIVE_MAX = 5).");
	Dictionary with_bad_lod = RSF::surface_data_to_dictionary(full);
	Array lods;
	// A level without an edge length is skipped with a report and conversion goes on, unlike the
	// missing key and bad primitive above, which reject the whole record.
	lods.push_back(Dictionary());
	with_bad_lod["lods"] = lods;
	EXPECT_TRUE(RSF::dictionary_to_surface_data(with_bad_lod).lods.is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!lod.has(\"edge_length\")\" is true. Continuing.");
}
