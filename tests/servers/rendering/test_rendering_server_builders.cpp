// The builders' output: the test cube's faces, winding, normals, tangents and UVs; the
// sphere's vertex count and radius; flat polygon fans and mesh data that names vertices it
// does not have; the test and white texture images.

#include "servers/rendering_server.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every triangle winds the same way about its normal (counter-clockwise seen from outside
// is the engine's front face only when the cross product opposes the normal).
int winding_sign(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_normal) {
	const real_t d = (p_b - p_a).cross(p_c - p_a).dot(p_normal);
	return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

} // namespace

TEST(RenderingServerBuilders, TestCubeIsClosedAndConsistentlyWound) {
	const Array arrays = RenderingServer::make_test_cube_arrays();
	const PackedVector3Array vertices = arrays[RenderingServer::ARRAY_VERTEX];
	const PackedVector3Array normals = arrays[RenderingServer::ARRAY_NORMAL];
	const PackedFloat32Array tangents = arrays[RenderingServer::ARRAY_TANGENT];
	const PackedVector2Array uvs = arrays[RenderingServer::ARRAY_TEX_UV];
	const PackedInt32Array indices = arrays[RenderingServer::ARRAY_INDEX];
	ASSERT_EQ(vertices.size(), 36);
	ASSERT_EQ(normals.size(), 36);
	ASSERT_EQ(tangents.size(), 36 * 4);
	ASSERT_EQ(uvs.size(), 36);
	ASSERT_EQ(indices.size(), 36);
	std::set<std::pair<int, int>> faces_seen;
	int first_winding = 0;
	for (int i = 0; i < 36; i++) {
		EXPECT_EQ(indices[i], i);
		const Vector3 n = normals[i];
		EXPECT_FLOAT_EQ(n.length(), 1.0f);
		const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
		// Each vertex lies on the face its normal names, and the face is a side of the cube.
		EXPECT_FLOAT_EQ(vertices[i][axis], n[axis]) << i;
		EXPECT_EQ(Vector3(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2]), Vector3(n.y, n.z, n.x));
		EXPECT_EQ(tangents[i * 4 + 3], 1.0f);
		faces_seen.insert({ axis, n[axis] > 0 ? 1 : -1 });
		if (i % 3 == 0) {
			const int w = winding_sign(vertices[i], vertices[i + 1], vertices[i + 2], n);
			EXPECT_NE(w, 0) << "degenerate triangle at " << i;
			if (i == 0) {
				first_winding = w;
			}
			EXPECT_EQ(w, first_winding) << "triangle at " << i << " winds the other way";
		}
	}
	EXPECT_EQ(faces_seen.size(), 6u);
	EXPECT_EQ(uvs[0], Vector2(0, 0));
	EXPECT_EQ(uvs[1], Vector2(0, 1));
	EXPECT_EQ(uvs[2], Vector2(1, 1));
	EXPECT_EQ(uvs[4], Vector2(1, 0));
}

TEST(RenderingServerBuilders, SphereHasSixVerticesPerCellOnItsRadius) {
	const Array arrays = RenderingServer::make_sphere_arrays(4, 8, 2.5f);
	const PackedVector3Array vertices = arrays[RenderingServer::ARRAY_VERTEX];
	const PackedVector3Array normals = arrays[RenderingServer::ARRAY_NORMAL];
	ASSERT_EQ(vertices.size(), 4 * 8 * 6);
	ASSERT_EQ(normals.size(), vertices.size());
	for (int64_t i = 0; i < vertices.size(); i++) {
		EXPECT_NEAR(normals[i].length(), 1.0f, 1e-5f);
		EXPECT_NEAR((vertices[i] - normals[i] * 2.5f).length(), 0.0f, 1e-5f);
	}
	EXPECT_TRUE(arrays[RenderingServer::ARRAY_INDEX].get_type() == Variant::NIL);
}

TEST(RenderingServerBuilders, PolygonFacesBecomeFlatFans) {
	Geometry3D::MeshData data;
	data.vertices = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0), Vector3(5, 5, 5) };
	Geometry3D::MeshData::Face quad;
	quad.plane = Plane(Vector3(0, 0, 1), 0);
	quad.indices = { 0, 1, 2, 3 };
	Geometry3D::MeshData::Face line; // Two indices: no area, left out.
	line.plane = Plane(Vector3(1, 0, 0), 0);
	line.indices = { 0, 4 };
	data.faces = { quad, line };

	const Array arrays = RenderingServer::make_polygon_arrays(data);
	const PackedVector3Array vertices = arrays[RenderingServer::ARRAY_VERTEX];
	const PackedVector3Array normals = arrays[RenderingServer::ARRAY_NORMAL];
	ASSERT_EQ(vertices.size(), 6);
	const Vector3 expected[6] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0) };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(vertices[i], expected[i]);
		EXPECT_EQ(normals[i], Vector3(0, 0, 1));
	}
}

// Mesh data from outside may be damaged: a triangle naming a missing vertex is left out
// whole and reported; the others remain.
TEST(RenderingServerBuilders, FacesNamingMissingVerticesAreLeftOut) {
	Geometry3D::MeshData data;
	data.vertices = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) };
	Geometry3D::MeshData::Face face;
	face.plane = Plane(Vector3(0, 0, 1), 0);
	face.indices = { 0, 1, 2, 7 }; // The second triangle of the fan names vertex 7.
	data.faces = { face };
	ErrorCapture errors;
	const Array arrays = RenderingServer::make_polygon_arrays(data);
	EXPECT_EQ(PackedVector3Array(arrays[RenderingServer::ARRAY_VERTEX]).size(), 3);
	EXPECT_EQ(PackedVector3Array(arrays[RenderingServer::ARRAY_NORMAL]).size(), 3);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "A face names a vertex the mesh data does not have.");
}

TEST(RenderingServerBuilders, TestTextureIsAGridOverARamp) {
	const Ref<Image> image = RenderingServer::make_test_texture_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 256);
	EXPECT_EQ(image->get_height(), 256);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	EXPECT_FALSE(image->has_mipmaps());
	const Vector<uint8_t> data = image->get_data();
	ASSERT_EQ(data.size(), 256 * 256 * 3);
	struct Pixel {
		int x, y;
		uint8_t red, green, blue;
	};
	const Pixel pixels[] = {
		{ 0, 0, 0, 255, 0 }, // Grid: red y, green the ramp, blue x.
		{ 33, 100, 100, 255 - 66, 33 },
		{ 2, 2, 255 - 2, 2, 2 }, // Off the grid: red the ramp, green x, blue y.
		{ 255, 255, 0, 255, 255 },
		{ 40, 200, 255 - 120, 40, 200 },
	};
	for (const Pixel &p : pixels) {
		const int offset = (p.y * 256 + p.x) * 3;
		EXPECT_EQ(data[offset], p.red) << p.x << "," << p.y;
		EXPECT_EQ(data[offset + 1], p.green) << p.x << "," << p.y;
		EXPECT_EQ(data[offset + 2], p.blue) << p.x << "," << p.y;
	}
	const Ref<Image> white = RenderingServer::make_white_texture_image();
	EXPECT_EQ(white->get_width(), 4);
	const Vector<uint8_t> white_data = white->get_data();
	ASSERT_EQ(white_data.size(), 48);
	for (uint8_t byte : white_data) {
		EXPECT_EQ(byte, 255);
	}
}
