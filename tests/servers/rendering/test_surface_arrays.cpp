// Packing the arrays form into SurfaceData and reading it back: every attribute kind, the
// compressed forms, blend shapes, levels of detail, bone bounds, and the refusals.

#include "tests/servers/rendering/test_surface_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace surface_test;

namespace {

// Packs p_arrays as triangles and hands the record back by value. The status is checked with
// EXPECT_EQ because a fatal assertion cannot be used in a function that returns a value, so after
// a failed pack the caller still goes on with whatever the record holds.
RSF::SurfaceData pack_ok(const Array &p_arrays, uint64_t p_flags = 0, const Array &p_blend_shapes = Array(),
		const Dictionary &p_lods = Dictionary()) {
	RSF::SurfaceData sd;
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&sd, RSF::PRIMITIVE_TRIANGLES, p_arrays, p_blend_shapes, p_lods, p_flags), OK);
	return sd;
}

// The size check comes first so that the loop cannot index past the end of p_want. A failed
// ASSERT_EQ returns from this helper only; the calling test carries on. A tolerance of 0 asks for
// a distance of exactly zero, which suits data stored as whole floats.
void expect_vec3s_near(const PackedVector3Array &p_got, const PackedVector3Array &p_want, float p_tolerance) {
	ASSERT_EQ(p_got.size(), p_want.size());
	for (int64_t i = 0; i < p_got.size(); i++) {
		EXPECT_NEAR(p_got[i].distance_to(p_want[i]), 0.0f, p_tolerance) << "element " << i;
	}
}

} // namespace

TEST(SurfaceArrays, UncompressedSurfaceRoundTripsEveryAttribute) {
	const Array arrays = full_triangle();
	const RSF::SurfaceData sd = pack_ok(arrays, full_triangle_custom_flags);
	// Full_triangle fills every slot but custom 2 and custom 3. Subtracting a bit from a mask that
	// has it set clears just that bit, so the result is the exact set of slot bits the packed
	// format must carry.
	const uint64_t all_slots = (1u << RSF::ARRAY_MAX) - 1 - RSF::ARRAY_FORMAT_CUSTOM2 - RSF::ARRAY_FORMAT_CUSTOM3;
	EXPECT_EQ(sd.format & ((1u << RSF::ARRAY_MAX) - 1), all_slots);
	EXPECT_EQ(RSF::surface_format_version(sd.format), 1u);
	EXPECT_EQ(sd.vertex_count, 3u);
	// Per vertex, 12 bytes are the position as three floats and 8 are the normal and tangent, two
	// 16-bit codes each. The positions of all three vertices come first, so the normals start at
	// byte 36.
	EXPECT_EQ(sd.vertex_data.size(), 3 * (12 + 8));
	// Per vertex: colour 4, UV 8, UV2 8, custom 0 as four bytes, custom 1 as two floats. That
	// makes 32 bytes, 96 for the triangle.
	EXPECT_EQ(sd.attribute_data.size(), 3 * (4 + 8 + 8 + 4 + 8));
	// Four 16-bit bone indices followed by four 16-bit weights for every vertex.
	EXPECT_EQ(sd.skin_data.size(), 3 * 16);
	EXPECT_EQ(sd.index_data, list_of<uint8_t>({ 0, 0, 1, 0, 2, 0 }));
	// The corner is the smallest value on each axis, and z reaches -1 through vertex 2. The second
	// vector is a size, not the far corner: x runs 0 to 2, y 0 to 3, z -1 to 0.
	EXPECT_EQ(sd.aabb, AABB(Vector3(0, 0, -1), Vector3(2, 3, 1)));
	// The first normal (0, 0, 1) and tangent (1, 0, 0, +1), region B of the vertex stream.
	EXPECT_EQ(u32_at(sd.vertex_data, 36), 32767u | (32767u << 16));
	// The tangent's direction (1, 0, 0) maps to (1, 0.5) in octahedral form. The sign is folded
	// into y: for a positive sign y becomes 0.5 * 0.5 + 0.5 = 0.75, and 0.75 * 65535 = 49151.25 is
	// cut to 49151.
	EXPECT_EQ(u32_at(sd.vertex_data, 40), 65535u | (49151u << 16));
	// Colour (1, 0.5, 0, 1) as bytes, weights as 16-bit fractions.
	EXPECT_EQ(sd.attribute_data.slice(0, 4), list_of<uint8_t>({ 255, 127, 0, 255 }));
	// Byte 8 is the first weight of vertex 0, just past its four bone indices. Fractions are cut,
	// not rounded: 0.5 * 65535 = 32767.5 gives 32767, and 0.25 * 65535 = 16383.75 gives 16383.
	EXPECT_EQ(u16_at(sd.skin_data, 8), 32767);
	EXPECT_EQ(u16_at(sd.skin_data, 10), 16383);
	// The number of boxes is the highest bone index used plus one, here 3 + 1, even though bone 3
	// has no weight anywhere.
	EXPECT_EQ(sd.bone_aabbs.size(), 4);
	EXPECT_EQ(sd.bone_aabbs[3].size, Vector3(-1, -1, -1));	// Bone 3 only ever has weight 0.
	EXPECT_EQ(sd.bone_aabbs[1].position, Vector3(0, 0, 0)); // Vertices 0 and 1.
	EXPECT_EQ(sd.bone_aabbs[1].size.x, 2.0f);

	const Array back = RSF::mesh_create_arrays_from_surface_data(sd);
	ASSERT_EQ(back.size(), RSF::ARRAY_MAX);
	expect_vec3s_near(back[RSF::ARRAY_VERTEX], arrays[RSF::ARRAY_VERTEX], 0);
	// Normals come back through two 16-bit codes, so they are compared with a small tolerance
	// while the positions above must match exactly.
	expect_vec3s_near(back[RSF::ARRAY_NORMAL], arrays[RSF::ARRAY_NORMAL], 0.0001f);
	const PackedFloat32Array tangents = back[RSF::ARRAY_TANGENT];
	ASSERT_EQ(tangents.size(), 12);
	// Tangents are four floats per vertex with the binormal sign last, so element 7 is the sign of
	// vertex 1, the one vertex built with -1.
	EXPECT_EQ(tangents[7], -1.0f);
	EXPECT_NEAR(tangents[4], 1.0f, 0.0001f);
	const PackedColorArray colors = back[RSF::ARRAY_COLOR];
	// The stored byte for 0.5 is 127, so the reader gives 127 / 255, about 0.498. The loss happens
	// when packing; decoding adds none.
	EXPECT_EQ(colors[0], Color(1, float(127.0 / 255.0), 0, 1));
	EXPECT_EQ(PackedVector2Array(back[RSF::ARRAY_TEX_UV]), PackedVector2Array(arrays[RSF::ARRAY_TEX_UV]));
	EXPECT_EQ(PackedVector2Array(back[RSF::ARRAY_TEX_UV2]), PackedVector2Array(arrays[RSF::ARRAY_TEX_UV2]));
	EXPECT_EQ(PackedByteArray(back[RSF::ARRAY_CUSTOM0]), PackedByteArray(arrays[RSF::ARRAY_CUSTOM0]));
	EXPECT_EQ(PackedFloat32Array(back[RSF::ARRAY_CUSTOM1]), PackedFloat32Array(arrays[RSF::ARRAY_CUSTOM1]));
	EXPECT_EQ(PackedInt32Array(back[RSF::ARRAY_BONES]), PackedInt32Array(arrays[RSF::ARRAY_BONES]));
	const PackedFloat32Array weights = back[RSF::ARRAY_WEIGHTS];
	EXPECT_FLOAT_EQ(weights[0], float(32767.0 / 65535.0));
	EXPECT_EQ(PackedInt32Array(back[RSF::ARRAY_INDEX]), PackedInt32Array(arrays[RSF::ARRAY_INDEX]));
}

// Compression stores positions as 16-bit fractions of the surface's box and normal plus tangent as
// one axis and angle. The first half checks the scaled UV path and the stored codes, the second a
// surface without normals whose UVs need no scale.
TEST(SurfaceArrays, CompressedSurfaceQuantisesAgainstItsBox) {
	Array arrays = full_triangle();
	arrays[RSF::ARRAY_TEX_UV] = list_of<Vector2>({ Vector2(-2, 0.5), Vector2(1, 0), Vector2(0, 0.25) });
	const RSF::SurfaceData sd = pack_ok(arrays, full_triangle_custom_flags | RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
	// Twelve bytes are six 16-bit codes: three for the position, two for the frame's axis and one
	// for its angle. The uncompressed form takes 20 bytes for the same data.
	EXPECT_EQ(sd.vertex_data.size(), 3 * (8 + 4));
	// The scale is twice the largest magnitude on each axis, so that values of either sign fit. UV
	// x reaches 2 and gives 4, UV y reaches 0.5 and gives 1. UV2 stays within [0, 1] but is scaled
	// as well, because the first set leaves that range.
	EXPECT_EQ(sd.uv_scale, Vector4(4, 1, 2, 2));
	// Vertex 0 sits on the box's minimum in x and y, vertex 2 on its maximum in y.
	EXPECT_EQ(u16_at(sd.vertex_data, 0), 0);
	EXPECT_EQ(u16_at(sd.vertex_data, 2), 0);
	// Positions are 8 bytes apart here, so vertex 2 starts at byte 16 and its y code sits 2 bytes
	// in.
	EXPECT_EQ(u16_at(sd.vertex_data, 16 + 2), 65535);
	// The x code of vertex 1, whose x of 2 is the box's maximum.
	EXPECT_EQ(u16_at(sd.vertex_data, 8), 65535);

	const Array back = RSF::mesh_create_arrays_from_surface_data(sd);
	ASSERT_EQ(back.size(), RSF::ARRAY_MAX);
	// The longest side of the box is 3, so one 16-bit step is 3 / 65535, about 0.00005, well
	// inside the tolerance.
	expect_vec3s_near(back[RSF::ARRAY_VERTEX], arrays[RSF::ARRAY_VERTEX], 0.0002f);
	expect_vec3s_near(back[RSF::ARRAY_NORMAL], arrays[RSF::ARRAY_NORMAL], 0.002f);
	const PackedFloat32Array tangents = back[RSF::ARRAY_TANGENT];
	ASSERT_EQ(tangents.size(), 12);
	EXPECT_EQ(tangents[3], 1.0f);
	EXPECT_EQ(tangents[7], -1.0f);
	const PackedVector2Array uvs = back[RSF::ARRAY_TEX_UV];
	// With a scale of 4 one step is 4 / 65535, about 0.00006. The value -2 lies on the lower end
	// of the range that the scale covers.
	EXPECT_NEAR(uvs[0].x, -2.0f, 0.0002f);
	EXPECT_NEAR(uvs[0].y, 0.5f, 0.0001f);

	// Without normals only the positions come back from the vertex stream; UVs in [0, 1]
	// are stored unscaled as multiples of 1 / 65535.
	Array plain = empty_arrays();
	plain[RSF::ARRAY_VERTEX] = arrays[RSF::ARRAY_VERTEX];
	plain[RSF::ARRAY_TEX_UV] = list_of<Vector2>({ Vector2(0.3f, 1), Vector2(0, 0), Vector2(1, 0.7f) });
	const RSF::SurfaceData sd2 = pack_ok(plain, RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
	// A zero scale is the mark for UVs stored without scaling; the reader must not multiply by it.
	EXPECT_EQ(sd2.uv_scale, Vector4());
	const Array back2 = RSF::mesh_create_arrays_from_surface_data(sd2);
	EXPECT_EQ(back2[RSF::ARRAY_NORMAL].get_type(), Variant::NIL);
	EXPECT_EQ(back2[RSF::ARRAY_TANGENT].get_type(), Variant::NIL);
	// 0.3 * 65535 is just over 19660.5 and is cut to 19660, so the expected value is that code's
	// fraction and not 0.3.
	EXPECT_EQ(PackedVector2Array(back2[RSF::ARRAY_TEX_UV])[0], Vector2(float(19660.0 / 65535.0), 1));
}

TEST(SurfaceArrays, TwoDimensionalSurfacesStayTwoDimensional) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = list_of<Vector2>({ Vector2(1, 2), Vector2(-3, 4), Vector2(5, -6) });
	// The compress flag must make no difference to 2D positions: both passes ask for exact
	// equality after the round trip. The box is flat in z, and its size is 5 - (-3) = 8 by 4 -
	// (-6) = 10.
	for (uint64_t flags : { uint64_t(0), uint64_t(RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES) }) {
		const RSF::SurfaceData sd = pack_ok(arrays, flags);
		EXPECT_TRUE(sd.format & RSF::ARRAY_FLAG_USE_2D_VERTICES);
		EXPECT_EQ(sd.aabb, AABB(Vector3(-3, -6, 0), Vector3(8, 10, 0)));
		const Array back = RSF::mesh_create_arrays_from_surface_data(sd);
		EXPECT_EQ(PackedVector2Array(back[RSF::ARRAY_VERTEX]), PackedVector2Array(arrays[RSF::ARRAY_VERTEX]));
	}
}

// The arrays hold normals but no tangents, and the number of bones per vertex is worked out from
// the array lengths: 400 entries for 50 vertices mean eight, 200 mean four. The caller passes no
// flag for either.
TEST(SurfaceArrays, NormalsAloneGetGeneratedTangentsAndEightBonesAreDetected) {
	Array arrays = empty_arrays();
	PackedVector3Array vertices, normals;
	PackedInt32Array bones;
	PackedFloat32Array weights;
	for (int i = 0; i < 50; i++) {
		vertices.push_back(Vector3(i, 0, 0));
		normals.push_back(Vector3(0, 1, 0));
		for (int j = 0; j < 8; j++) {
			bones.push_back(j);
			// All the weight goes to bone 0, which leaves seven bones that are listed for every
			// vertex yet move none.
			weights.push_back(j == 0 ? 1.0f : 0.0f);
		}
	}
	arrays[RSF::ARRAY_VERTEX] = vertices;
	arrays[RSF::ARRAY_NORMAL] = normals;
	arrays[RSF::ARRAY_BONES] = bones;
	arrays[RSF::ARRAY_WEIGHTS] = weights;
	const RSF::SurfaceData sd = pack_ok(arrays);
	EXPECT_TRUE(sd.format & RSF::ARRAY_FORMAT_TANGENT);
	EXPECT_TRUE(sd.format & RSF::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
	// Eight 16-bit indices and eight 16-bit weights are 32 bytes per vertex.
	EXPECT_EQ(sd.skin_data.size(), 50 * 32);
	const PackedFloat32Array tangents = RSF::mesh_create_arrays_from_surface_data(sd)[RSF::ARRAY_TANGENT];
	ASSERT_EQ(tangents.size(), 200);
	EXPECT_EQ(tangents[3], 1.0f);
	// Any unit direction at right angles to the normal would do as a generated tangent, so the
	// test checks for a zero dot product and not for one particular vector.
	EXPECT_NEAR(Vector3(tangents[0], tangents[1], tangents[2]).dot(Vector3(0, 1, 0)), 0.0f, 0.001f);
	// Bones 1..7 carry no weight: their boxes keep the no-vertex mark.
	ASSERT_EQ(sd.bone_aabbs.size(), 8);
	EXPECT_EQ(sd.bone_aabbs[0].position, Vector3(0, 0, 0));
	EXPECT_NEAR(sd.bone_aabbs[0].size.x, 49.0f, 0.001f);
	EXPECT_EQ(sd.bone_aabbs[5].size, Vector3(-1, -1, -1));

	// Cutting both arrays to 200 entries changes the reading to four bones per vertex. The two
	// must shrink together, and only the format flag is looked at here, since the remaining
	// entries no longer line up with the vertices they were made for.
	bones.resize(200);
	weights.resize(200);
	arrays[RSF::ARRAY_BONES] = bones;
	arrays[RSF::ARRAY_WEIGHTS] = weights;
	EXPECT_FALSE(pack_ok(arrays).format & RSF::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
}

// An index of -1 is tolerated where its weight is 0 and refused as soon as the weight counts,
// because only weighted bones take part in growing the bone boxes.
TEST(SurfaceArrays, BoneIndexOutsideBonesIsRefusedOnlyWhenWeighted) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(1, 1, 1) });
	arrays[RSF::ARRAY_BONES] = list_of<int32_t>({ 0, -1, 0, 0 });
	arrays[RSF::ARRAY_WEIGHTS] = list_of<float>({ 1, 0, 0, 0 });
	const RSF::SurfaceData sd = pack_ok(arrays);
	// Stored in 16 bits, -1 becomes 65535. The highest stored index plus one then gives 65536
	// boxes.
	EXPECT_EQ(sd.bone_aabbs.size(), 65536);
	EXPECT_EQ(u16_at(sd.skin_data, 2), 65535);

	arrays[RSF::ARRAY_WEIGHTS] = list_of<float>({ 0.5, 0.5, 0, 0 });
	ErrorCapture capture;
	RSF::SurfaceData refused;
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&refused, RSF::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary()), ERR_INVALID_DATA);
	// One failure makes two reports: first the bounds check on the bone index, then the packer's
	// message that the surface is invalid. The order matters to the two checks below.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index idx = -1 is out of bounds (total_bones = 65536).");
	EXPECT_EQ(capture.reports()[1].message, "Invalid array format for surface.");
	EXPECT_EQ(refused.vertex_count, 0u);
}

TEST(SurfaceArrays, IndicesNeverLoseHighBits) {
	// A small surface has 16-bit indices: an index beyond them is refused, not cut.
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	// Cut to 16 bits, 65538 would become 2, a perfectly valid index for this triangle. The damage
	// would go unseen, which is why this value is a telling one.
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 1, 65536 + 2 });
	ErrorCapture capture;
	RSF::SurfaceData sd;
	// A value the packer would not produce from three vertices. Finding it intact afterwards shows
	// that a refused call leaves the caller's record alone.
	sd.vertex_count = 77;
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&sd, RSF::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary()), ERR_INVALID_DATA);
	EXPECT_EQ(sd.vertex_count, 77u);
	EXPECT_NE(capture.reports()[0].message.find("does not fit the 16-bit indices"), std::string::npos);
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, -1, 2 });
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&sd, RSF::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary()), ERR_INVALID_DATA);

	// A level of detail with such an index is left out, the surface kept.
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 1, 2, 2, 1, 0 });
	Dictionary lods;
	lods[0.5] = list_of<int32_t>({ 0, 1, 70000 });
	capture.clear();
	EXPECT_TRUE(pack_ok(arrays, 0, Array(), lods).lods.is_empty());
	EXPECT_EQ(capture.count(), 2u);

	// A large surface has 32-bit indices and keeps every index whole.
	PackedVector3Array many;
	// Above 65536 vertices the indices become 32 bits wide, so three of them take 12 bytes. The
	// positions themselves do not matter here.
	many.resize(70000);
	arrays[RSF::ARRAY_VERTEX] = many;
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 69999, 65536 });
	const RSF::SurfaceData big = pack_ok(arrays);
	EXPECT_EQ(big.index_data.size(), 12);
	EXPECT_EQ(PackedInt32Array(RSF::mesh_create_arrays_from_surface_data(big)[RSF::ARRAY_INDEX]), list_of<int32_t>({ 0, 69999, 65536 }));
}

// Six levels go in, out of order, and three survive. A bad level is reported and skipped while the
// surface still packs with OK, so callers have to compare the number of levels if they care about
// a loss.
TEST(SurfaceArrays, LevelsOfDetailAreSortedAndChecked) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 1, 2, 2, 1, 0 });
	Dictionary lods;
	lods[0.5] = list_of<int32_t>({ 0, 1, 2 });
	lods[0.1] = list_of<int32_t>({ 2, 1, 0 });
	lods[-1.0] = list_of<int32_t>({ 0, 1, 2 });
	// An integer key is accepted as a distance, and so is a triangle that repeats one vertex: a
	// level's indices are not checked for shape.
	lods[2] = list_of<int32_t>({ 1, 1, 1 });
	lods[0.7] = list_of<int32_t>({ 0, 1, 2, 2, 1, 0 }); // As many as the surface.
	lods[0.9] = PackedInt32Array();
	ErrorCapture capture;
	const RSF::SurfaceData sd = pack_ok(arrays, 0, Array(), lods);
	ASSERT_EQ(sd.lods.size(), 3);
	EXPECT_EQ(sd.lods[0].edge_length, 2.0f); // Integer keys sort before float keys.
	EXPECT_EQ(sd.lods[1].edge_length, 0.1f);
	EXPECT_EQ(sd.lods[2].edge_length, 0.5f);
	EXPECT_EQ(sd.lods[1].index_data, list_of<uint8_t>({ 2, 0, 1, 0, 0, 0 }));
	std::vector<std::string> errors;
	for (const CapturedReport &report : capture.reports()) {
		errors.push_back(report.error);
	}
	// The reports come in sorted key order, not in the order of insertion: -1.0, then 0.7 with as
	// many indices as the surface, then the empty 0.9.
	EXPECT_EQ(errors, (std::vector<std::string>{ "Condition \"distance <= 0.0\" is true. Continuing.", "Condition \"index_count >= (uint32_t)index_array_len\" is true. Continuing.", "Condition \"indices.is_empty()\" is true. Continuing." }));

	const Dictionary back = RSF::mesh_surface_data_get_lods(sd);
	// Edge lengths are kept as 32-bit floats, so the key read back is 0.1f widened. It differs
	// from the double 0.1 used when packing, hence the f suffix.
	EXPECT_EQ(PackedInt32Array(back[0.1f]), list_of<int32_t>({ 2, 1, 0 }));
	EXPECT_EQ(back.size(), 3);
}

TEST(SurfaceArrays, BlendShapesRoundTripAndMustMatchTheSurface) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(0, 0, 0), Vector3(1, 0, 0) });
	arrays[RSF::ARRAY_NORMAL] = vec3s({ Vector3(0, 0, 1), Vector3(0, 0, 1) });
	arrays[RSF::ARRAY_COLOR] = list_of<Color>({ Color(1, 1, 1), Color(1, 1, 1) });
	Array shape = empty_arrays();
	shape[RSF::ARRAY_VERTEX] = vec3s({ Vector3(0, -5, 0), Vector3(1, 5, 0) });
	shape[RSF::ARRAY_NORMAL] = vec3s({ Vector3(0, 1, 0), Vector3(1, 0, 0) });
	Array shapes;
	shapes.push_back(shape);
	// The second shape is only the vertex and normal slots of the base. A shape may be shorter
	// than the full slot count, which the main arrays may not.
	shapes.push_back(arrays.slice(0, 2));
	const RSF::SurfaceData sd = pack_ok(arrays, 0, shapes);
	// Two shapes of two vertices, 20 bytes each: 12 for the position and 8 for normal and tangent.
	// The tangent takes its place although only normals were given.
	EXPECT_EQ(sd.blend_shape_data.size(), 2 * 2 * 20);
	EXPECT_NEAR(sd.aabb.size.y, 10.0f, 0.0001f); // Grown to hold the shapes.

	const Array back = RSF::mesh_surface_data_get_blend_shape_arrays(sd, 2);
	ASSERT_EQ(back.size(), 2);
	const Array first = back[0];
	expect_vec3s_near(first[RSF::ARRAY_VERTEX], shape[RSF::ARRAY_VERTEX], 0);
	expect_vec3s_near(first[RSF::ARRAY_NORMAL], shape[RSF::ARRAY_NORMAL], 0.0001f);
	EXPECT_EQ(first[RSF::ARRAY_COLOR].get_type(), Variant::NIL);

	// A compressed surface keeps its shapes in the shapes' own float layout, which the
	// reader decodes the same way.
	const RSF::SurfaceData compressed = pack_ok(arrays, RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, shapes);
	EXPECT_EQ(compressed.blend_shape_data, sd.blend_shape_data);
	// The base is quantised against this grown box, so its y step is 10 / 65535, about 0.00015.
	// That stays under the 0.0002 allowed below, but a taller shape would make the base coarser.
	EXPECT_EQ(compressed.aabb, sd.aabb);
	// The base positions still decode against the grown box.
	expect_vec3s_near(RSF::mesh_create_arrays_from_surface_data(compressed)[RSF::ARRAY_VERTEX], arrays[RSF::ARRAY_VERTEX], 0.0002f);
	expect_vec3s_near(Array(RSF::mesh_surface_data_get_blend_shape_arrays(compressed, 2)[0])[RSF::ARRAY_VERTEX], shape[RSF::ARRAY_VERTEX], 0);

	ErrorCapture capture;
	// The block is 80 bytes and one shape takes 40, so it holds two shapes and a request for three
	// must fail. The result is still an array typed to hold arrays, only empty.
	const Array wrong_count = RSF::mesh_surface_data_get_blend_shape_arrays(sd, 3);
	EXPECT_TRUE(wrong_count.is_empty());
	EXPECT_EQ(wrong_count.get_typed_builtin(), uint32_t(Variant::ARRAY));
	EXPECT_EQ(capture.last().error, "Condition \"blend_shape_count != (uint32_t)p_blend_shape_count\" is true. Returning: result");

	// The base has colours too, so this is not a mismatch in the plain sense: shapes may carry
	// vertex, normal and tangent data and nothing else.
	shape[RSF::ARRAY_COLOR] = arrays[RSF::ARRAY_COLOR];
	shapes[0] = shape;
	RSF::SurfaceData refused;
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&refused, RSF::PRIMITIVE_TRIANGLES, arrays, shapes, Dictionary()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
}

TEST(SurfaceArrays, MalformedArraysAreRefused) {
	Array vertices = empty_arrays();
	vertices[RSF::ARRAY_VERTEX] = vec3s({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	// Arrays share their storage when assigned, so each variant starts from a duplicate. Without
	// it the edits would pile up in vertices, which the table also uses as the well-formed input.
	Array tangents_only = vertices.duplicate();
	tangents_only[RSF::ARRAY_TANGENT] = list_of<float>({ 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1 });
	Array normals_only = empty_arrays();
	normals_only[RSF::ARRAY_NORMAL] = vec3s({ Vector3(0, 0, 1) });
	Array short_colors = vertices.duplicate();
	short_colors[RSF::ARRAY_COLOR] = list_of<Color>({ Color() });
	Array wrong_vertex = empty_arrays();
	wrong_vertex[RSF::ARRAY_VERTEX] = list_of<float>({ 1, 2, 3 });
	Array empty_vertex = empty_arrays();
	empty_vertex[RSF::ARRAY_VERTEX] = PackedVector3Array();
	Array float_bones = vertices.duplicate();
	float_bones[RSF::ARRAY_BONES] = list_of<float>({ 0, 0, 0, 0 });
	Array short_custom = vertices.duplicate();
	short_custom[RSF::ARRAY_CUSTOM0] = list_of<uint8_t>({ 1, 2, 3 });
	// Drops the last slot, the indices. The count of slots must be exact even when the missing one
	// would have been empty.
	Array twelve = vertices.slice(0, 12);

	struct Case {
		const char *name;
		// Kept as a plain int so that the table can hold 5, one past the last valid primitive; it
		// is cast only at the call.
		int primitive;
		Array arrays;
		uint64_t flags;
		Error error;
		const char *report; // The error text, or the message when it starts with '!'.
	};
	const Case cases[] = {
		{ "primitive", 5, vertices, 0, ERR_INVALID_PARAMETER, "Index p_primitive = 5 is out of bounds (RenderingServer::PRIMITIVE_MAX = 5)." },
		{ "twelve slots", 3, twelve, 0, ERR_INVALID_PARAMETER, "Condition \"p_arrays.size() != RenderingServer::ARRAY_MAX\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "vertex type", 3, wrong_vertex, 0, ERR_INVALID_DATA, "!Vertex array must be a PackedVector2Array or PackedVector3Array." },
		{ "empty vertices", 3, empty_vertex, 0, ERR_INVALID_DATA, "Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA" },
		{ "3D with 2D flag", 3, vertices, RSF::ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER, "Condition \"p_compress_format & ARRAY_FLAG_USE_2D_VERTICES\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "bones as floats", 3, float_bones, 0, ERR_INVALID_DATA, "!Bones array must be a PackedInt32Array." },
		{ "compressed tangents without normals", 3, tangents_only, RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, ERR_INVALID_PARAMETER, "!Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array." },
		{ "compressed normals without vertices", 3, normals_only, RSF::ARRAY_FLAG_COMPRESS_ATTRIBUTES, ERR_INVALID_PARAMETER, "!Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array." },
		{ "short colours", 3, short_colors, 0, ERR_INVALID_DATA, "!Invalid array format for surface." },
		{ "short custom", 3, short_custom, 0, ERR_INVALID_DATA, "!Invalid array format for surface." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		RSF::SurfaceData sd;
		EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&sd, RSF::PrimitiveType(c.primitive), c.arrays, Array(), Dictionary(), c.flags), c.error);
		// PRIMITIVE_MAX is what a new record starts with, so it also serves as the sign that
		// nothing was written.
		EXPECT_EQ(sd.primitive, RSF::PRIMITIVE_MAX); // Untouched.
		if (c.report[0] == '!') {
			// Skips the '!' marker. The last report is the one compared, since a refusal may log
			// an inner failure before the outer one.
			EXPECT_EQ(capture.last().message, c.report + 1);
		} else {
			EXPECT_EQ(capture.last().error, c.report);
		}
	}
}

// Without vertices there is no count from which to prove that 16 bits are enough, so indices take
// 4 bytes each, 12 in all. The pack succeeds with a single warning, and the indices still read
// back.
TEST(SurfaceArrays, IndexOnlySurfaceWarnsAndUsesWideIndices) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_INDEX] = list_of<int32_t>({ 0, 1, 2 });
	ErrorCapture capture;
	const RSF::SurfaceData sd = pack_ok(arrays);
	EXPECT_TRUE(sd.format & RSF::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	EXPECT_EQ(sd.index_data.size(), 12);
	EXPECT_EQ(capture.count(), 1u);
	// Searching backwards from position 0 can only match at the start, so this is a test for a
	// prefix.
	EXPECT_EQ(capture.last().error.rfind("Mesh created without vertex array.", 0), 0u);
	EXPECT_EQ(PackedInt32Array(RSF::mesh_create_arrays_from_surface_data(sd)[RSF::ARRAY_INDEX]), list_of<int32_t>({ 0, 1, 2 }));
}

TEST(SurfaceArrays, ShortStreamsAreRefusedNotOverread) {
	const RSF::SurfaceData good = pack_ok(full_triangle(), full_triangle_custom_flags);
	struct Case {
		const char *name;
		// Breaks one thing in an intact record. The lambdas below capture nothing, so they convert
		// to this plain function pointer.
		void (*damage)(RSF::SurfaceData &);
	};
	// The index case claims four indices, 8 bytes, while the stream has 6. The vertex count case
	// picks a number whose product with the 20-byte stride, about 43 thousand million, does not
	// fit in 32 bits, so a size computed too narrowly could wrap and pass.
	const Case cases[] = {
		{ "vertex", [](RSF::SurfaceData &sd) { sd.vertex_data.resize(sd.vertex_data.size() - 1); } },
		{ "attribute", [](RSF::SurfaceData &sd) { sd.attribute_data.resize(sd.attribute_data.size() - 1); } },
		{ "skin", [](RSF::SurfaceData &sd) { sd.skin_data.clear(); } },
		{ "index", [](RSF::SurfaceData &sd) { sd.index_count = 4; } },
		{ "vertex count", [](RSF::SurfaceData &sd) { sd.vertex_count = 0x7FFFFFFF; } },
		{ "empty vertex", [](RSF::SurfaceData &sd) { sd.vertex_data.clear(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh copy for every case, so that one damage does not carry over and hide the next.
		RSF::SurfaceData sd = good;
		c.damage(sd);
		ErrorCapture capture;
		EXPECT_TRUE(RSF::mesh_create_arrays_from_surface_data(sd).is_empty());
		EXPECT_EQ(capture.count(), 1u);
	}
	// The same streams with a blend shape block cut short.
	RSF::SurfaceData sd = good;
	// One shape of this triangle takes 3 * 20 = 60 bytes, and 10 is no multiple of that.
	sd.blend_shape_data.resize(10);
	ErrorCapture capture;
	EXPECT_TRUE(RSF::mesh_surface_data_get_blend_shape_arrays(sd, 1).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"(blend_shape_data.size() % divisor) != 0\" is true. Returning: result");
}
