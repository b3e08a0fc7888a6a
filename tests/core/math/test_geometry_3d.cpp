/*
 * Tests the building of plane sets for boxes, cylinders and capsules, the convex meshes and corner
 * points derived from them, and nearest points between segments. Plane lists go straight from the
 * builders into build_convex_mesh, so a wrong normal or distance shows up as missing faces or
 * misplaced vertices. Some checks also depend on the order in which the builders emit planes.
 */
#include "core/math/geometry_3d.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

bool near3(const Vector3 &p_a, const Vector3 &p_b, real_t p_tolerance = 1e-5f) {
	return p_a.distance_to(p_b) <= p_tolerance;
}

TEST(Geometry3D, BoxPlanesMakeABoxMesh) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(planes.size(), 6);
	// The arguments are half sizes: the plane facing -y lies at distance 2, and the corners fall
	// at plus or minus 1, 2 and 3.
	EXPECT_TRUE(planes[3].normal == Vector3(0, -1, 0));
	EXPECT_EQ(planes[3].d, 2.0f);

	const Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh(planes);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	ASSERT_EQ(mesh.vertices.size(), 8u);
	std::set<std::tuple<float, float, float>> corners;
	for (const Vector3 &v : mesh.vertices) {
		corners.insert({ v.x, v.y, v.z });
		EXPECT_TRUE(std::fabs(v.x) == 1 && std::fabs(v.y) == 2 && std::fabs(v.z) == 3) << math_test::text_of(v);
	}
	// The set drops duplicates, so eight entries prove that the eight vertices are distinct.
	EXPECT_EQ(corners.size(), 8u);
	for (const Geometry3D::MeshData::Edge &edge : mesh.edges) {
		// Every edge needs a real second face, different from the first; otherwise the mesh would
		// not be closed.
		EXPECT_GE(edge.second_face, 0);
		EXPECT_NE(edge.first_face, edge.second_face);
	}
	for (uint32_t f = 0; f < mesh.faces.size(); f++) {
		// Faces come out in the order of the input planes when none is dropped.
		EXPECT_TRUE(mesh.faces[f].plane == planes[f]);
		EXPECT_EQ(mesh.faces[f].indices.size(), 4u);
	}

	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
	ASSERT_EQ(points.size(), 8);
	std::set<std::tuple<float, float, float>> point_set;
	for (const Vector3 &p : points) {
		point_set.insert({ p.x, p.y, p.z });
	}
	EXPECT_EQ(point_set, corners);
}

TEST(Geometry3D, CylinderAndCapsulePlanes) {
	const Vector<Plane> cylinder = Geometry3D::build_cylinder_planes(1, 2, 4, 1);
	// The four sides come first, then the two caps along axis 1, which is y. The radius 1 and half
	// the height 2 give the same distance of 1.
	const Vector3 normals[] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 } };
	ASSERT_EQ(cylinder.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(near3(cylinder[i].normal, normals[i])) << i << " " << math_test::text_of(cylinder[i].normal);
		EXPECT_EQ(cylinder[i].d, 1.0f) << i;
	}
	// Without sides only the two caps remain.
	EXPECT_EQ(Geometry3D::build_cylinder_planes(1, 2, 0, 2).size(), 2);

	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 2, 8, 2, 2);
	// Each of the 8 sides contributes one side plane and two mirrored pairs: 8 x (1 + 2 x 2) = 40.
	ASSERT_EQ(capsule.size(), 40);
	// Side 0 lies along x: its pole planes (j = lats) point along +z and, mirrored, -z.
	EXPECT_TRUE(near3(capsule[3].normal, Vector3(0, 0, 1)));
	// The pole lies at half the height plus the radius: 1 + 1 = 2.
	EXPECT_NEAR(capsule[3].d, 2.0f, 1e-6f);
	EXPECT_TRUE(near3(capsule[4].normal, Vector3(0, 0, -1)));
	EXPECT_NEAR(capsule[4].d, 2.0f, 1e-6f);

	// The capsule's polyhedron lies inside every one of its planes.
	const Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh(capsule);
	EXPECT_GT(mesh.faces.size(), 8u);
	for (const Vector3 &v : mesh.vertices) {
		for (const Plane &plane : capsule) {
			EXPECT_LE(plane.distance_to(v), 1e-3f);
		}
	}

	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 2, 4, 3).is_empty());
	EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 2, 4, 2, -1).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_axis = 3 is out of bounds (3 = 3).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_axis = -1 is out of bounds (3 = 3).");
}

TEST(Geometry3D, PlanesThatMissTheVolumeGiveNoFace) {
	Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	// The box reaches only about 1.41 along this diagonal, well short of 5.
	planes.push_back(Plane(Vector3(1, 1, 0).normalized(), 5)); // Beyond an edge: clipped away entirely.
	const Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh(planes);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_TRUE(Geometry3D::build_convex_mesh(Vector<Plane>()).faces.is_empty());
	// Planes facing nearly the same way never clip each other, so a parallel plane beyond
	// the box keeps a face of its own (cut to the box's sides).
	planes.push_back(Plane(Vector3(1, 0, 0), 5));
	EXPECT_EQ(Geometry3D::build_convex_mesh(planes).faces.size(), 7u);
}

TEST(Geometry3D, ClosestPointsBetweenSegments) {
	struct Case {
		const char *name;
		Vector3 p1, p2, q1, q2, c1, c2;
	};
	// For the parallel pair every offset along the overlap is equally near, so the expected points
	// pin the choice of the starting ends. The point row checks that a segment of zero length is
	// accepted.
	const Case cases[] = {
		{ "crossing", { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 1 }, { 0, 1, 1 }, { 0, 0, 0 }, { 0, 0, 1 } },
		{ "parallel", { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 0, 0, 0 }, { 0, 1, 0 } },
		{ "beyond both ends", { 0, 0, 0 }, { 1, 0, 0 }, { 3, 1, 0 }, { 3, 5, 0 }, { 1, 0, 0 }, { 3, 1, 0 } },
		{ "point and segment", { 2, 2, 0 }, { 2, 2, 0 }, { 0, 0, 0 }, { 4, 0, 0 }, { 2, 2, 0 }, { 2, 0, 0 } },
		{ "skew, interior", { 0, 0, 0 }, { 2, 2, 0 }, { 2, 0, 1 }, { 0, 2, 1 }, { 1, 1, 0 }, { 1, 1, 1 } },
	};
	for (const Case &c : cases) {
		Vector3 c1, c2;
		Geometry3D::get_closest_points_between_segments(c.p1, c.p2, c.q1, c.q2, c1, c2);
		EXPECT_TRUE(near3(c1, c.c1)) << c.name << " " << math_test::text_of(c1);
		EXPECT_TRUE(near3(c2, c.c2)) << c.name << " " << math_test::text_of(c2);
	}
}

} // namespace
