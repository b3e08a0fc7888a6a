#include "core/math/convex_hull.h"

#include "core/math/convex_hull_exact.h"
#include "core/math/convex_hull_internal.h"
#include "core/math/random_pcg.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using convex_hull_internal::Fraction128;
using convex_hull_internal::Fraction64;
using convex_hull_internal::Integer128;

Vector<Vector3> to_vector(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

Vector3 hull_centroid(const Geometry3D::MeshData &p_mesh) {
	Vector3 c;
	for (const Vector3 &v : p_mesh.vertices) {
		c += v;
	}
	return c / real_t(p_mesh.vertices.size());
}

// The structural facts every closed hull with volume must satisfy: Euler's formula, two
// distinct faces per edge, planar faces through their corners with outward normals, every
// input point behind every plane, and every hull vertex an input point.
void expect_closed_hull(const Vector<Vector3> &p_points, const Geometry3D::MeshData &p_mesh, real_t p_tolerance) {
	const int64_t v = p_mesh.vertices.size();
	const int64_t e = p_mesh.edges.size();
	const int64_t f = p_mesh.faces.size();
	EXPECT_EQ(v - e + f, 2);
	for (const Geometry3D::MeshData::Edge &edge : p_mesh.edges) {
		EXPECT_LT(edge.first_vertex, edge.second_vertex);
		EXPECT_GE(edge.first_face, 0);
		EXPECT_GE(edge.second_face, 0);
		EXPECT_NE(edge.first_face, edge.second_face);
	}
	const Vector3 centre = hull_centroid(p_mesh);
	for (const Geometry3D::MeshData::Face &face : p_mesh.faces) {
		ASSERT_GE(face.indices.size(), 3u);
		EXPECT_NEAR(face.plane.normal.length(), 1.0, 1e-5);
		EXPECT_LT(face.plane.distance_to(centre), 0) << "normals face outward";
		for (int32_t index : face.indices) {
			EXPECT_NEAR(face.plane.distance_to(p_mesh.vertices[index]), 0, p_tolerance);
		}
		for (const Vector3 &p : p_points) {
			EXPECT_LE(face.plane.distance_to(p), p_tolerance);
		}
	}
	for (const Vector3 &hv : p_mesh.vertices) {
		bool found = false;
		for (const Vector3 &p : p_points) {
			found = found || hv.distance_to(p) <= p_tolerance;
		}
		EXPECT_TRUE(found) << "hull vertex " << hv.x << ", " << hv.y << ", " << hv.z << " is not an input point";
	}
}

TEST(ConvexHull, ExactComparisons) {
	// 64-bit fractions: signs first, then cross products in 128 bits.
	EXPECT_EQ(Fraction64(1, 3).compare(Fraction64(2, 6)), 0);
	EXPECT_LT(Fraction64(-1, 3).compare(Fraction64(1, 1000000)), 0);
	EXPECT_GT(Fraction64(1, -3).compare(Fraction64(-1, 2)), 0);
	EXPECT_TRUE(Fraction64(0, 0).is_nan());
	EXPECT_TRUE(Fraction64(-5, 0).is_negative_infinity());
	const int64_t big = INT64_C(1) << 62;
	EXPECT_LT(Fraction64(big - 1, big).compare(Fraction64(big, big + 1)), 0);

	// 128-bit integers and fractions.
	EXPECT_EQ((Integer128::mul(big, 8) - Integer128::mul(big, 4)).ucmp(Integer128::mul(big, 4)), 0);
	EXPECT_EQ(Integer128::mul(-3, 5).get_sign(), -1);
	EXPECT_DOUBLE_EQ(Integer128::mul(big, -4).to_double(), -std::ldexp(1.0, 64));
	Integer128 low, high;
	Integer128::mul_256(Integer128(0, 1), Integer128(0, 1), low, high); // 2^64 * 2^64
	EXPECT_TRUE(low == Integer128());
	EXPECT_TRUE(high == Integer128(1, 0));
	const Fraction128 third(Integer128(1), Integer128(3));
	EXPECT_LT(third.compare(Fraction128(Integer128(1), Integer128(2))), 0);
	EXPECT_GT(third.compare(Fraction128(Integer128(-1), Integer128(2))), 0);
	EXPECT_EQ(Fraction128(Integer128(-4), Integer128(-2)).compare(int64_t(2)), 0);
	EXPECT_LT(third.compare(int64_t(1)), 0);
	EXPECT_GT(Fraction128(int64_t(7)).compare(third), 0);
}

TEST(ConvexHull, CubeWithInteriorAndDuplicatePoints) {
	Vector<Vector3> points;
	for (int i = 0; i < 8; i++) {
		points.push_back(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
	}
	points.push_back(Vector3(0, 0, 0));
	points.push_back(Vector3(0.5f, -0.25f, 0.1f));
	points.push_back(Vector3(1, 1, 1)); // A duplicate corner.
	points.push_back(Vector3(1, 0, 0)); // On a face.
	points.push_back(Vector3(1, 1, 0)); // On an edge.
	Geometry3D::MeshData mesh;
	ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	ASSERT_EQ(mesh.faces.size(), 6u);
	std::set<std::pair<int, int>> normals;
	for (const Geometry3D::MeshData::Face &face : mesh.faces) {
		EXPECT_EQ(face.indices.size(), 4u);
		const Vector3 n = face.plane.normal;
		const int axis = Math::abs(n.x) > 0.5f ? 0 : (Math::abs(n.y) > 0.5f ? 1 : 2);
		normals.insert({ axis, n[axis] > 0 ? 1 : -1 });
		EXPECT_NEAR(face.plane.d, 1.0, 1e-4);
	}
	EXPECT_EQ(normals.size(), 6u);
	expect_closed_hull(points, mesh, 1e-3f);
}

TEST(ConvexHull, TetrahedronAndOctahedron) {
	Geometry3D::MeshData mesh;
	const Vector<Vector3> tetra = to_vector({ Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 1) });
	ASSERT_EQ(ConvexHullComputer::convex_hull(tetra, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.faces.size(), 4u);
	for (const Geometry3D::MeshData::Face &face : mesh.faces) {
		EXPECT_EQ(face.indices.size(), 3u);
	}
	expect_closed_hull(tetra, mesh, 1e-3f);

	const Vector<Vector3> octa = to_vector({ Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1) });
	ASSERT_EQ(ConvexHullComputer::convex_hull(octa, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 6u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	EXPECT_EQ(mesh.faces.size(), 8u);
	expect_closed_hull(octa, mesh, 1e-3f);
}

// Random clouds in boxes of every axis order (the quantisation picks long, middle and short
// axes and flips the grid's handedness for some orders), inside a sphere and on its surface.
TEST(ConvexHull, RandomCloudsAreClosedHulls) {
	RandomPCG rng(12345);
	const Vector3 scales[] = {
		Vector3(1, 2, 3), Vector3(3, 2, 1), Vector3(2, 3, 1), Vector3(1, 3, 2), Vector3(3, 1, 2), Vector3(2, 1, 3), Vector3(1, 1, 1), Vector3(100, 0.5f, 7)
	};
	for (const Vector3 &scale : scales) {
		for (int shape = 0; shape < 2; shape++) {
			Vector<Vector3> points;
			for (int i = 0; i < 200; i++) {
				Vector3 p(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f));
				if (shape == 1 && p.length_squared() > 0.01f) {
					p.normalize();
				}
				points.push_back(p * scale + Vector3(5, -3, 2));
			}
			Geometry3D::MeshData mesh;
			ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
			EXPECT_GE(mesh.vertices.size(), 4u);
			expect_closed_hull(points, mesh, 0.002f * scale.length());
		}
	}
}

TEST(ConvexHull, ComputerArraysLinkUp) {
	RandomPCG rng(3);
	Vector<Vector3> points;
	for (int i = 0; i < 100; i++) {
		points.push_back(Vector3(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f)));
	}
	ConvexHullComputer ch;
	EXPECT_EQ(ch.compute_hull(points.ptr(), int32_t(points.size()), 0, 0), 0);
	ASSERT_EQ(ch.edges.size() % 2, 0u);
	uint32_t face_edges = 0;
	for (uint32_t i = 0; i < ch.edges.size(); i++) {
		const ConvexHullComputer::Edge &e = ch.edges[i];
		EXPECT_EQ(e.reverse_offset, i % 2 ? -1 : 1);
		EXPECT_EQ(e.get_reverse_edge()->get_reverse_edge(), &e);
		EXPECT_EQ(e.get_next_edge_of_vertex()->get_source_vertex(), e.get_source_vertex());
	}
	for (int32_t start : ch.faces) {
		const ConvexHullComputer::Edge *e = &ch.edges[uint32_t(start)];
		uint32_t n = 0;
		do {
			e = e->get_next_edge_of_face();
			ASSERT_LE(++n, ch.edges.size());
		} while (e != &ch.edges[uint32_t(start)]);
		face_edges += n;
	}
	EXPECT_EQ(face_edges, ch.edges.size()) << "every half-edge bounds exactly one face";
}

TEST(ConvexHull, DegenerateInputs) {
	Geometry3D::MeshData mesh;
	mesh.vertices.push_back(Vector3(9, 9, 9));
	EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_TRUE(mesh.vertices.is_empty());

	// One point, however often it is given.
	for (int copies : { 1, 2, 3, 50 }) {
		Vector<Vector3> points;
		for (int i = 0; i < copies; i++) {
			points.push_back(Vector3(1, 2, 3));
		}
		ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
		ASSERT_EQ(mesh.vertices.size(), 1u);
		EXPECT_TRUE(mesh.vertices[0].is_equal_approx(Vector3(1, 2, 3)));
		EXPECT_TRUE(mesh.edges.is_empty());
		EXPECT_TRUE(mesh.faces.is_empty());
	}

	{
		// Two points: one edge with the same face on both sides, and a warning.
		ErrorCapture capture;
		ASSERT_EQ(ConvexHullComputer::convex_hull(to_vector({ Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(1, 2, 3) }), mesh), OK);
		EXPECT_EQ(mesh.vertices.size(), 2u);
		ASSERT_EQ(mesh.edges.size(), 1u);
		EXPECT_EQ(mesh.edges[0].first_face, 0);
		EXPECT_EQ(mesh.edges[0].second_face, 0);
		ASSERT_EQ(mesh.faces.size(), 1u);
		EXPECT_EQ(mesh.faces[0].indices.size(), 2u);
		EXPECT_TRUE(mesh.faces[0].plane.normal == Vector3());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Too few vertices per face.");
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
	}

	{
		// Collinear points along an axis stay collinear on the grid: the two ends joined by
		// one edge. Along a slant the grid's rounding makes a sliver polygon of input points.
		ErrorCapture capture;
		Vector<Vector3> line;
		Vector<Vector3> slant;
		for (int i = 0; i < 20; i++) {
			const real_t t = real_t((i * 7) % 20);
			line.push_back(Vector3(1, 2, 3) + Vector3(0, 0, 2) * t);
			slant.push_back(Vector3(1, 2, 3) + Vector3(0.5f, -1, 2) * t);
		}
		ASSERT_EQ(ConvexHullComputer::convex_hull(line, mesh), OK);
		ASSERT_EQ(mesh.vertices.size(), 2u);
		EXPECT_EQ(mesh.edges.size(), 1u);
		EXPECT_TRUE((mesh.vertices[0] - mesh.vertices[1]).abs().is_equal_approx(Vector3(0, 0, 38)));
		EXPECT_EQ(capture.count(), 1u);
		ASSERT_EQ(ConvexHullComputer::convex_hull(slant, mesh), OK);
		EXPECT_LE(mesh.vertices.size(), 4u);
		for (const Vector3 &v : mesh.vertices) {
			EXPECT_NEAR(v.cross(Vector3(0.5f, -1, 2)).length(), (Vector3(1, 2, 3)).cross(Vector3(0.5f, -1, 2)).length(), 0.1);
		}
	}

	{
		// Coplanar points: a flat polygon with a face on each side.
		Vector<Vector3> plane;
		for (int x = 0; x < 5; x++) {
			for (int y = 0; y < 5; y++) {
				plane.push_back(Vector3(real_t(x), real_t(y), real_t(x + y)));
			}
		}
		ASSERT_EQ(ConvexHullComputer::convex_hull(plane, mesh), OK);
		EXPECT_EQ(mesh.vertices.size(), 4u);
		EXPECT_EQ(mesh.edges.size(), 4u);
		ASSERT_EQ(mesh.faces.size(), 2u);
		EXPECT_TRUE(mesh.faces[0].plane.normal.is_equal_approx(-mesh.faces[1].plane.normal));
	}

	// Two points apart only along the shortest axis, inside a larger cloud.
	{
		Vector<Vector3> points = to_vector({ Vector3(0, 0, 0), Vector3(0, 0, 0.5f), Vector3(4, 0, 0), Vector3(0, 3, 0), Vector3(4, 3, 1) });
		ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
		expect_closed_hull(points, mesh, 1e-3f);
	}

	// Non-finite coordinates neither crash nor loop; what comes out is some finite count.
	{
		ErrorCapture capture;
		const real_t nan = NAN;
		const real_t inf = INFINITY;
		const Vector<Vector3> bad[] = {
			to_vector({ Vector3(nan, 0, 0), Vector3(1, 1, 1), Vector3(2, 0, 1), Vector3(0, 2, 3) }),
			to_vector({ Vector3(0, 0, 0), Vector3(nan, nan, nan), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }),
			to_vector({ Vector3(0, 0, 0), Vector3(inf, 0, 0), Vector3(1, -inf, 0), Vector3(0, 1, 1) }),
			to_vector({ Vector3(-3e38f, 0, 0), Vector3(3e38f, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1) }),
		};
		for (const Vector<Vector3> &points : bad) {
			EXPECT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
			EXPECT_LE(mesh.vertices.size(), uint32_t(points.size()));
		}
	}
}

// Clouds made to be degenerate: coarse lattices (many duplicates and coplanar runs), points
// on a line or in a plane (axis-aligned, so exact on the grid, and slanted), all in random
// sizes. Each must give a consistent structure and, when it has volume, a closed hull.
TEST(ConvexHull, DegenerateCloudsStayConsistent) {
	RandomPCG rng(99);
	for (int round = 0; round < 120; round++) {
		const int count = 1 + int(rng.rand() % 200);
		const int kind = round % 4;
		const Vector3 slant(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f));
		Vector<Vector3> points;
		for (int i = 0; i < count; i++) {
			const real_t a = real_t(rng.rand() % 4), b = real_t(rng.rand() % 3), c = real_t(rng.rand() % 5);
			switch (kind) {
				case 0:
					points.push_back(Vector3(a, b, c));
					break;
				case 1:
					points.push_back(Vector3(a, 0, c)); // In the plane y = 0.
					break;
				case 2:
					points.push_back(Vector3(0, a * 3 + b, 0)); // On the y axis.
					break;
				default:
					points.push_back(Vector3(1, 2, 3) + slant * a + Vector3(0, 0, 1).cross(slant) * b); // A slanted plane.
					break;
			}
		}
		ConvexHullInternal hull;
		hull.build(points.ptr(), count);
		ASSERT_TRUE(hull._validate()) << "round " << round;

		ErrorCapture capture; // Flat results warn about two-sided faces.
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
		ASSERT_LE(mesh.vertices.size(), uint32_t(count));
		for (const CapturedReport &report : capture.reports()) {
			EXPECT_EQ(report.error, "Too few vertices per face.");
		}
		if (kind == 0 && mesh.vertices.size() > 3 && mesh.faces.size() > 2) {
			expect_closed_hull(points, mesh, 1e-3f);
		}
		if (kind == 1) {
			EXPECT_LE(mesh.faces.size(), 2u);
		}
		if (kind == 3) {
			// Off the grid's axes the rounding thickens the plane into a sliver, whose
			// corners are still input points.
			for (const Vector3 &v : mesh.vertices) {
				real_t nearest = INFINITY;
				for (const Vector3 &p : points) {
					nearest = MIN(nearest, v.distance_to(p));
				}
				EXPECT_LT(nearest, 1e-3f);
			}
		}
		if (kind == 2) {
			EXPECT_LE(mesh.vertices.size(), 2u);
		}
	}
}

TEST(ConvexHull, Shrinking) {
	Vector<Vector3> cube;
	for (int i = 0; i < 8; i++) {
		cube.push_back(Vector3(i & 1 ? 2 : -2, i & 2 ? 1 : -1, i & 4 ? 3 : -3));
	}
	ConvexHullComputer ch;
	const real_t moved = ch.compute_hull(cube.ptr(), 8, 0.5f, 0);
	EXPECT_FLOAT_EQ(moved, 0.5f);
	ASSERT_EQ(ch.vertices.size(), 8u);
	for (const Vector3 &v : ch.vertices) {
		EXPECT_NEAR(Math::abs(v.x), 1.5, 1e-3);
		EXPECT_NEAR(Math::abs(v.y), 0.5, 1e-3);
		EXPECT_NEAR(Math::abs(v.z), 2.5, 1e-3);
	}

	// The clamp limits the distance to a share of the nearest face's distance (1 here).
	EXPECT_NEAR(ch.compute_hull(cube.ptr(), 8, 5, 0.25f), 0.25, 1e-4);
	for (const Vector3 &v : ch.vertices) {
		EXPECT_NEAR(Math::abs(v.y), 0.75, 1e-3);
	}

	// A random cloud stays closed and inside its unshrunk hull.
	RandomPCG rng(5);
	Vector<Vector3> cloud;
	for (int i = 0; i < 150; i++) {
		cloud.push_back(Vector3(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f)));
	}
	Geometry3D::MeshData original;
	ASSERT_EQ(ConvexHullComputer::convex_hull(cloud, original), OK);
	ASSERT_NEAR(ch.compute_hull(cloud.ptr(), int32_t(cloud.size()), 0.1f, 0), 0.1, 1e-6);
	ASSERT_GE(ch.vertices.size(), 4u);
	for (const Vector3 &v : ch.vertices) {
		for (const Geometry3D::MeshData::Face &face : original.faces) {
			EXPECT_LE(face.plane.distance_to(v), -0.1f + 2e-3f);
		}
	}

	// Nothing to shrink without volume; a grid step's worth of nothing leaves the hull.
	const Vector3 flat[] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0) };
	EXPECT_EQ(ch.compute_hull(flat, 4, 0.5f, 0), 0);
	EXPECT_EQ(ch.vertices.size(), 4u);
	EXPECT_EQ(ch.compute_hull(flat, 1, 0.5f, 0), 0);
	EXPECT_FLOAT_EQ(ch.compute_hull(cube.ptr(), 8, 1e-6f, 0), 1e-6f);
	EXPECT_EQ(ch.vertices.size(), 8u);
	EXPECT_NEAR(ch.vertices[0].length(), Vector3(2, 1, 3).length(), 1e-3);

	// Shrinking past the hull's own thickness fails and outputs nothing.
	EXPECT_LT(ch.compute_hull(cube.ptr(), 8, 50, 0), 0);
	EXPECT_TRUE(ch.vertices.is_empty());
}

} // namespace
