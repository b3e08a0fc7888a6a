#include "core/math/triangle_mesh.h"

#include "core/math/random_pcg.h"
#include "core/object/class_db.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Vector<Vector3> corners(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

// The closed box [-1, 1]^3 as 12 triangles; r_surfaces numbers each triangle by its face's
// axis. The surface list has an entry per corner, of which triangle i reads entry i.
Vector<Vector3> cube_faces(Vector<int32_t> *r_surfaces = nullptr) {
	Vector<Vector3> faces;
	for (int axis = 0; axis < 3; axis++) {
		for (int side = -1; side <= 1; side += 2) {
			const int u = (axis + 1) % 3;
			const int v = (axis + 2) % 3;
			Vector3 quad[4];
			for (int c = 0; c < 4; c++) {
				quad[c][axis] = real_t(side);
				quad[c][u] = (c == 1 || c == 2) ? 1.0f : -1.0f;
				quad[c][v] = c >= 2 ? 1.0f : -1.0f;
			}
			const int order[6] = { 0, 1, 2, 0, 2, 3 };
			for (int k : order) {
				faces.push_back(quad[k]);
			}
		}
	}
	if (r_surfaces) {
		for (int i = 0; i < faces.size(); i++) {
			r_surfaces->push_back(i < 12 ? i / 4 : -1);
		}
	}
	return faces;
}

TEST(TriangleMesh, SmallHierarchies) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	EXPECT_FALSE(mesh->is_valid());
	EXPECT_TRUE(mesh->get_faces().is_empty());

	// One triangle: a single leaf, which is the root.
	mesh->create(corners({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	ASSERT_TRUE(mesh->is_valid());
	EXPECT_EQ(mesh->get_bvh().size(), 1);
	EXPECT_EQ(mesh->get_max_depth(), 1);
	EXPECT_EQ(mesh->get_vertices().size(), 3);
	EXPECT_TRUE(mesh->get_triangles()[0].normal.is_equal_approx(Vector3(0, 0, -1)));
	EXPECT_TRUE(mesh->_validate());

	// Two triangles sharing an edge: four vertices; the root's left leaf has the smaller
	// centre along the pair's longest axis (x).
	mesh->create(corners({ Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(2, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0) }));
	ASSERT_EQ(mesh->get_bvh().size(), 3);
	EXPECT_EQ(mesh->get_vertices().size(), 4);
	EXPECT_EQ(mesh->get_max_depth(), 2);
	EXPECT_EQ(mesh->get_bvh()[2].left, 1);
	EXPECT_EQ(mesh->get_bvh()[2].right, 0);
	EXPECT_TRUE(mesh->_validate());

	// Three triangles along x: one on the left, the other two joined by node 3 under root 4.
	Vector<Vector3> three;
	for (int i = 0; i < 3; i++) {
		const Vector3 o(real_t(i) * 2, 0, 0);
		three.append_array(corners({ o, o + Vector3(1, 0, 0), o + Vector3(0, 1, 0) }));
	}
	mesh->create(three);
	ASSERT_EQ(mesh->get_bvh().size(), 5);
	EXPECT_EQ(mesh->get_max_depth(), 3);
	EXPECT_EQ(mesh->get_bvh()[3].left, 1);
	EXPECT_EQ(mesh->get_bvh()[3].right, 2);
	EXPECT_EQ(mesh->get_bvh()[4].left, 0);
	EXPECT_EQ(mesh->get_bvh()[4].right, 3);
	EXPECT_TRUE(mesh->_validate());
	EXPECT_EQ(mesh->get_faces().size(), 3);
}

TEST(TriangleMesh, WeldingAndDegenerateTriangles) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	// Corners 0.00004 apart near a grid point weld; corners across a half-step boundary
	// (0.00005 between grid points 0.0 and 0.0001) do not.
	mesh->create(corners({ Vector3(1, 0, 0), Vector3(1.00004f, 1, 0), Vector3(0, 0, 1), Vector3(1.00002f, 0, 0), Vector3(1, 1, 0), Vector3(0.00004f, 0, 1),
			Vector3(0.00006f, 0, 1), Vector3(3, 3, 3), Vector3(3, 3, 3) }));
	ASSERT_TRUE(mesh->is_valid());
	EXPECT_EQ(mesh->get_vertices().size(), 5);
	const Vector<Face3> faces = mesh->get_faces();
	EXPECT_TRUE(faces[1].vertex[0] == faces[0].vertex[0]);
	EXPECT_FALSE(faces[2].vertex[0] == faces[0].vertex[2]);
	// The third triangle, with two coincident corners, keeps its place with a zero normal.
	EXPECT_TRUE(mesh->get_triangles()[2].normal == Vector3());
	EXPECT_TRUE(mesh->_validate());

	// Identical centres still split by count.
	Vector<Vector3> same;
	for (int i = 0; i < 37; i++) {
		same.append_array(corners({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	}
	mesh->create(same);
	EXPECT_EQ(mesh->get_bvh().size(), 73);
	EXPECT_EQ(mesh->get_max_depth(), 7);
	EXPECT_TRUE(mesh->_validate());

	// NaN corners weld with each other and do not upset the build.
	Vector<Vector3> with_nan = corners({ Vector3(NAN, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(NAN, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0) });
	for (int i = 0; i < 30; i++) {
		with_nan.append_array(corners({ Vector3(real_t(i), NAN, 0), Vector3(1, 0, 0), Vector3(0, 1, real_t(i)) }));
	}
	mesh->create(with_nan);
	EXPECT_TRUE(mesh->is_valid());
	EXPECT_EQ(mesh->get_bvh().size(), 2 * 32 - 1);
}

TEST(TriangleMesh, BadInputIsReported) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	ErrorCapture capture;
	for (int count : { 0, 1, 2, 4 }) {
		Vector<Vector3> faces;
		faces.resize(count);
		mesh->create(faces);
		EXPECT_FALSE(mesh->is_valid());
		EXPECT_EQ(capture.last().error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
	}
	Vector<int32_t> surfaces;
	surfaces.push_back(1);
	mesh->create(cube_faces(), surfaces);
	EXPECT_FALSE(mesh->is_valid());
	EXPECT_EQ(capture.last().error, "Condition \"p_surface_indices.size() && p_surface_indices.size() != p_faces.size()\" is true.");
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_TRUE(mesh->get_faces().is_empty());
}

TEST(TriangleMesh, ClassIdentity) {
	ClassDB::register_class<TriangleMesh>();
	Ref<TriangleMesh> made(Object::cast_to<TriangleMesh>(ClassDB::instantiate("TriangleMesh")));
	ASSERT_TRUE(made.is_valid());
	EXPECT_TRUE(made->get_class() == "TriangleMesh");
	EXPECT_TRUE(made->is_class("RefCounted"));
}

TEST(TriangleMesh, RayAndSegmentQueries) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	Vector<int32_t> surfaces;
	mesh->create(cube_faces(&surfaces), surfaces);
	ASSERT_TRUE(mesh->is_valid());
	EXPECT_EQ(mesh->get_vertices().size(), 8);

	TriangleMesh::Hit hit;
	ASSERT_TRUE(mesh->intersect_ray(Vector3(5, 0.2f, 0.3f), Vector3(-2, 0, 0), hit));
	EXPECT_TRUE(hit.point.is_equal_approx(Vector3(1, 0.2f, 0.3f)));
	EXPECT_EQ(hit.surface_index, 0);
	EXPECT_NEAR(Math::abs(hit.normal.x), 1.0, 1e-6);
	ASSERT_TRUE(mesh->intersect_ray(Vector3(0, 0, 0), Vector3(0, 0, 1), hit)); // From inside.
	EXPECT_TRUE(hit.point.is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_EQ(hit.surface_index, 2);
	EXPECT_FALSE(mesh->intersect_ray(Vector3(5, 0, 0), Vector3(1, 0, 0), hit));
	EXPECT_FALSE(mesh->intersect_ray(Vector3(5, 0, 0), Vector3(), hit));

	ASSERT_TRUE(mesh->intersect_segment(Vector3(0.1f, -4, 0.2f), Vector3(0.1f, 4, 0.2f), hit));
	EXPECT_TRUE(hit.point.is_equal_approx(Vector3(0.1f, -1, 0.2f)));
	EXPECT_EQ(hit.surface_index, 1);
	EXPECT_FALSE(mesh->intersect_segment(Vector3(0.1f, -4, 0.2f), Vector3(0.1f, -2, 0.2f), hit));
	EXPECT_FALSE(mesh->intersect_segment(Vector3(-0.5f, 0, 0), Vector3(0.5f, 0, 0), hit));

	Ref<TriangleMesh> empty;
	empty.instantiate();
	EXPECT_FALSE(empty->intersect_ray(Vector3(), Vector3(1, 0, 0), hit));
}

// Random triangle soups: the hierarchy's answers equal a scan over every triangle.
TEST(TriangleMesh, QueriesMatchBruteForce) {
	RandomPCG rng(77);
	Vector<Vector3> soup;
	for (int i = 0; i < 400; i++) {
		const Vector3 o(rng.random(-20.0f, 20.0f), rng.random(-20.0f, 20.0f), rng.random(-20.0f, 20.0f));
		for (int c = 0; c < 3; c++) {
			soup.push_back(o + Vector3(rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f)));
		}
	}
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(soup);
	ASSERT_TRUE(mesh->_validate());
	EXPECT_EQ(mesh->get_max_depth(), int32_t(std::ceil(std::log2(400.0))) + 1);
	const Vector<Face3> faces = mesh->get_faces();

	int hits = 0;
	for (int q = 0; q < 200; q++) {
		const Vector3 from(rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f));
		const Vector3 to(rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f));
		real_t best = INFINITY;
		int32_t best_face = -1;
		for (int64_t f = 0; f < faces.size(); f++) {
			Vector3 p;
			if (faces[f].intersects_segment(from, to, &p) && from.distance_squared_to(p) < best) {
				best = from.distance_squared_to(p);
				best_face = int32_t(f);
			}
		}
		TriangleMesh::Hit hit;
		const bool got = mesh->intersect_segment(from, to, hit);
		ASSERT_EQ(got, best_face >= 0) << "query " << q;
		if (got) {
			hits++;
			EXPECT_EQ(hit.face_index, best_face);
		}
	}
	EXPECT_GT(hits, 20);

	// Convex volumes: boxes of planes, against clipping every triangle.
	for (int q = 0; q < 50; q++) {
		const Vector3 lo(rng.random(-25.0f, 20.0f), rng.random(-25.0f, 20.0f), rng.random(-25.0f, 20.0f));
		const Vector3 hi = lo + Vector3(rng.random(0.1f, 6.0f), rng.random(0.1f, 6.0f), rng.random(0.1f, 6.0f));
		const Plane planes[6] = { Plane(Vector3(1, 0, 0), hi.x), Plane(Vector3(-1, 0, 0), -lo.x), Plane(Vector3(0, 1, 0), hi.y),
			Plane(Vector3(0, -1, 0), -lo.y), Plane(Vector3(0, 0, 1), hi.z), Plane(Vector3(0, 0, -1), -lo.z) };
		Vector3 points[8];
		for (int c = 0; c < 8; c++) {
			points[c] = Vector3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
		}
		bool want = false;
		const AABB box(lo, hi - lo);
		for (int64_t f = 0; f < faces.size() && !want; f++) {
			// A triangle meets a box when it has a corner inside, one of its edges crosses the
			// box, or one of the box's edges crosses the triangle.
			const Face3 &t = faces[f];
			for (int e = 0; e < 3 && !want; e++) {
				want = box.has_point(t.vertex[e]) || box.intersects_segment(t.vertex[e], t.vertex[(e + 1) % 3]);
			}
			for (int c = 0; c < 8 && !want; c++) {
				for (int bit = 1; bit < 8 && !want; bit <<= 1) {
					want = !(c & bit) && t.intersects_segment(points[c], points[c | bit]);
				}
			}
		}
		EXPECT_EQ(mesh->intersect_convex_shape(planes, 6, points, 8), want) << "volume " << q;
	}
	const Plane everything[1] = { Plane(Vector3(0, 1, 0), 1000) };
	EXPECT_TRUE(mesh->inside_convex_shape(everything, 1));
	const Plane half[1] = { Plane(Vector3(0, 1, 0), 0) };
	EXPECT_FALSE(mesh->inside_convex_shape(half, 1));
}

} // namespace
