// Plane sets of the simple convex shapes, and the two ways back from planes to geometry:
// a polyhedron by clipping one big square per plane, and the corner points by intersecting
// every triple of planes.

#include "core/math/geometry_3d.h"

#include "core/os/error_macros.h"

#include <cmath>
#include <utility>

namespace {

// Turns shapes into bounding planes and planes back into geometry, all under one sign rule:
// normals point outward and a point is inside while its distance to each plane is not positive.
// The box, cylinder and capsule builders only emit such planes. The mesh builder cuts a square on
// each plane by the others and gathers the surviving rings into shared vertex and edge lists. The
// point builder needs no faces and tests plane triples directly. No state is kept between calls.
constexpr double PLANES_TAU = 6.283185307179586;

// The unit vector of side i of n around the axis, in the plane of the two other axes.
Vector3 planes_side_normal(int32_t p_i, int32_t p_sides, int32_t p_u, int32_t p_w) {
	const double angle = p_i * PLANES_TAU / p_sides;
	Vector3 normal;
	normal[p_u] = (real_t)std::cos(angle);
	normal[p_w] = (real_t)std::sin(angle);
	return normal;
}

// Half the size of the square each plane starts from; far beyond any collision shape.
constexpr real_t PLANES_START_HALF_SIZE = 1024;

} // namespace

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	// The flipped normal takes the same positive distance: with an x extent of 2, this plane keeps
	// x >= -2.
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
	return planes;
}

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int32_t p_sides, int32_t p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());
	// The cyclic choice keeps u, w and the axis right-handed: axis 1 gives u = 2 and w = 0.
	const int32_t u = (p_axis + 1) % 3;
	const int32_t w = (p_axis + 2) % 3;
	Vector<Plane> planes;
	for (int32_t i = 0; i < p_sides; i++) {
		// The sides touch the circle from outside, so corners stick out beyond p_radius: with 4
		// sides they lie at about 1.414 times the radius.
		planes.push_back(Plane(planes_side_normal(i, p_sides, u, w), p_radius));
	}
	Vector3 axis;
	axis[p_axis] = 1;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int32_t p_sides, int32_t p_lats, int32_t p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());
	const int32_t u = (p_axis + 1) % 3;
	const int32_t w = (p_axis + 2) % 3;
	Vector3 axis;
	axis[p_axis] = 1;
	// Mirrors a cap plane from the upper to the lower end.
	Vector3 mirror(1, 1, 1);
	mirror[p_axis] = -1;
	Vector<Plane> planes;
	for (int32_t i = 0; i < p_sides; i++) {
		const Vector3 normal = planes_side_normal(i, p_sides, u, w);
		planes.push_back(Plane(normal, p_radius));
		for (int32_t j = 1; j <= p_lats; j++) {
			// Blends linearly from the side normal to the axis, so the angles are uneven: with 3
			// lats they are about 26.6, 63.4 and 90 degrees. The last step is the axis itself,
			// whichever side it started from.
			Vector3 pn = normal + (axis - normal) * ((real_t)j / (real_t)p_lats);
			pn = pn.length_squared() == 0 ? Vector3() : pn.normalized();
			const Vector3 position = axis * p_height * 0.5f + pn * p_radius;
			// Tangent to the sphere around the cap's centre, half of p_height up the axis. With
			// height 2 and radius 0.5, the pole plane lies at 1.5.
			planes.push_back(Plane(pn, pn.dot(position)));
			const Vector3 mirrored = pn * mirror;
			planes.push_back(Plane(mirrored, mirrored.dot(position * mirror)));
		}
	}
	return planes;
}

Geometry3D::MeshData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	MeshData mesh;
	const int64_t count = p_planes.size();
	const Plane *planes = p_planes.ptr();
	for (int64_t i = 0; i < count; i++) {
		const Plane &p = planes[i];
		// A reference nearly parallel to the normal would make the cross product vanish, so
		// normals within about 18 degrees of the y axis use z.
		const Vector3 ref = std::fabs(p.normal.dot(Vector3(0, 1, 0))) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();
		const Vector3 centre = p.normal * p.d;
		const real_t size = PLANES_START_HALF_SIZE;

		LocalVector<Vector3> polygon;
		// The corners run clockwise seen from outside, and clipping preserves that order for the
		// face's indices.
		polygon.push_back(centre - up * size + right * size);
		polygon.push_back(centre - up * size - right * size);
		polygon.push_back(centre + up * size - right * size);
		polygon.push_back(centre + up * size + right * size);

		for (int64_t j = 0; j < count && polygon.size() >= 3; j++) {
			if (j == i) {
				continue;
			}
			const Plane &q = planes[j];
			// Nearly parallel planes facing the same way would only shave rounding noise.
			if (q.normal.dot(p.normal) > 0.95f) {
				continue;
			}
			LocalVector<Vector3> clipped;
			const uint32_t n = polygon.size();
			for (uint32_t k = 0; k < n; k++) {
				const Vector3 &a = polygon[k];
				const Vector3 &b = polygon[(k + 1) % n];
				const real_t da = q.distance_to(a);
				const real_t db = q.distance_to(b);
				// A corner exactly on the plane is kept here, and its zero product below adds no
				// second copy. For distances -1 and 3, a is kept and the crossing is added at t =
				// 0.25.
				if (da <= 0) {
					clipped.push_back(a);
				}
				if (da * db < 0) {
					const Vector3 rel = b - a;
					const real_t den = q.normal.dot(rel);
					if (std::fabs(den) >= 0.00001f) {
						const real_t t = -(q.normal.dot(a) - q.d) / den;
						clipped.push_back(a + rel * t);
					}
				}
			}
			polygon = std::move(clipped);
		}
		if (polygon.size() < 3) {
			// Skipped planes make face indices differ from plane indices; use the face's own plane
			// to relate them.
			continue;
		}

		MeshData::Face face;
		face.plane = p;
		for (uint32_t k = 0; k < polygon.size(); k++) {
			int32_t index = -1;
			for (uint32_t m = 0; m < mesh.vertices.size(); m++) {
				if (mesh.vertices[m].distance_to(polygon[k]) < 0.001f) {
					index = (int32_t)m;
					break;
				}
			}
			if (index < 0) {
				index = (int32_t)mesh.vertices.size();
				mesh.vertices.push_back(polygon[k]);
			}
			face.indices.push_back(index);
		}
		// The index this face will get when it is pushed below; its edges need it beforehand.
		const int32_t f = (int32_t)mesh.faces.size();
		const uint32_t corners = face.indices.size();
		for (uint32_t k = 0; k < corners; k++) {
			const int32_t a = face.indices[k];
			const int32_t b = face.indices[(k + 1) % corners];
			bool found = false;
			for (uint32_t e = 0; e < mesh.edges.size(); e++) {
				MeshData::Edge &edge = mesh.edges[e];
				// Neighbouring faces run along a shared edge in opposite directions, so both
				// orders must match.
				if ((edge.first_vertex == a && edge.second_vertex == b) || (edge.first_vertex == b && edge.second_vertex == a)) {
					edge.second_face = f;
					found = true;
					break;
				}
			}
			if (!found) {
				MeshData::Edge edge;
				edge.first_vertex = a;
				edge.second_vertex = b;
				edge.first_face = f;
				mesh.edges.push_back(edge);
			}
		}
		mesh.faces.push_back(face);
	}
	return mesh;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int32_t p_plane_count) {
	Vector<Vector3> points;
	// Descending indices visit each triple once: a box's 6 planes give 20 triples, of which 8
	// yield corners.
	for (int32_t i = p_plane_count - 1; i >= 0; i--) {
		for (int32_t j = i - 1; j >= 0; j--) {
			for (int32_t k = j - 1; k >= 0; k--) {
				Vector3 point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &point)) {
					continue;
				}
				bool outside = false;
				for (int32_t n = 0; n < p_plane_count && !outside; n++) {
					// The triple's own planes are left out, since rounding may put the point
					// slightly outside them; the tolerance does the same for further planes
					// through that corner.
					if (n != i && n != j && n != k && p_planes[n].distance_to(point) > 0.00001f) {
						outside = true;
					}
				}
				if (!outside) {
					points.push_back(point);
				}
			}
		}
	}
	return points;
}
