// The operations RenderingServer builds once on its other operations: the small mesh
// builders (sphere, test cube, flat polygons, convex hulls), adding a surface given as
// arrays, the test and white textures, and instance_create2. The vertex arrays and images
// are made by static functions apart from the server, so that they can be checked without
// a renderer.

#include "servers/rendering_server.h"

#include "core/math/math_defs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstring>

RID RenderingServer::instance_create2(RID p_base, RID p_scenario) {
	const RID instance = instance_create();
	instance_set_base(instance, p_base);
	instance_set_scenario(instance, p_scenario);
	return instance;
}

// Every latitude ring spans a full turn, so the surface covers the sphere twice; kept as
// callers have always received it.
Array RenderingServer::make_sphere_arrays(int p_lats, int p_lons, real_t p_radius) {
	constexpr double pi = 3.141592653589793;
	PackedVector3Array vertices;
	PackedVector3Array normals;
	const double lat_step = 2.0 * pi / double(p_lats);
	const double lon_step = 2.0 * pi / double(p_lons);
	for (int i = 1; i <= p_lats; i++) {
		const double lat0 = double(i - 1) * lat_step - pi / 2.0;
		const double lat1 = double(i) * lat_step - pi / 2.0;
		const double z0 = std::sin(lat0);
		const double r0 = std::cos(lat0);
		const double z1 = std::sin(lat1);
		const double r1 = std::cos(lat1);
		for (int j = p_lons; j >= 1; j--) {
			const double lng0 = double(j - 1) * lon_step;
			const double lng1 = double(j) * lon_step;
			const double x0 = std::cos(lng0);
			const double y0 = std::sin(lng0);
			const double x1 = std::cos(lng1);
			const double y1 = std::sin(lng1);
			const Vector3 corners[4] = {
				Vector3(float(x1 * r0), float(z0), float(y1 * r0)),
				Vector3(float(x1 * r1), float(z1), float(y1 * r1)),
				Vector3(float(x0 * r1), float(z1), float(y0 * r1)),
				Vector3(float(x0 * r0), float(z0), float(y0 * r0)),
			};
			for (int corner : { 0, 1, 2, 2, 3, 0 }) {
				normals.push_back(corners[corner]);
				vertices.push_back(corners[corner] * p_radius);
			}
		}
	}
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	return arrays;
}

RID RenderingServer::make_sphere_mesh(int p_lats, int p_lons, real_t p_radius) {
	const RID mesh = mesh_create();
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, make_sphere_arrays(p_lats, p_lons, p_radius));
	return mesh;
}

Array RenderingServer::make_polygon_arrays(const Geometry3D::MeshData &p_mesh_data) {
	PackedVector3Array vertices;
	PackedVector3Array normals;
	const int32_t vertex_count = int32_t(p_mesh_data.vertices.size());
	for (const Geometry3D::MeshData::Face &face : p_mesh_data.faces) {
		if (face.indices.size() <= 2) {
			continue;
		}
		const Vector3 normal = face.plane.normal;
		for (uint32_t j = 2; j < face.indices.size(); j++) {
			const int32_t triangle[3] = { face.indices[0], face.indices[j - 1], face.indices[j] };
			// Mesh data from outside may name a vertex that is not there: the triangle is left
			// out whole, so that the surface stays a list of whole triangles.
			const bool inside = triangle[0] >= 0 && triangle[0] < vertex_count && triangle[1] >= 0 && triangle[1] < vertex_count && triangle[2] >= 0 && triangle[2] < vertex_count;
			ERR_CONTINUE_MSG(!inside, "A face names a vertex the mesh data does not have.");
			for (int32_t index : triangle) {
				vertices.push_back(p_mesh_data.vertices[uint32_t(index)]);
				normals.push_back(normal);
			}
		}
	}
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	return arrays;
}

void RenderingServer::mesh_add_surface_from_polygons(RID p_mesh, const Geometry3D::MeshData &p_mesh_data) {
	mesh_add_surface_from_arrays(p_mesh, PRIMITIVE_TRIANGLES, make_polygon_arrays(p_mesh_data));
}

void RenderingServer::mesh_add_convex_surface_from_planes(RID p_mesh, const Vector<Plane> &p_planes) {
	mesh_add_surface_from_polygons(p_mesh, Geometry3D::build_convex_mesh(p_planes));
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays,
		const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format) {
	SurfaceData surface;
	if (mesh_create_surface_data_from_arrays(&surface, p_primitive, p_arrays, p_blend_shapes, p_lods, p_compress_format) != OK) {
		return; // Reported by the packing.
	}
	mesh_add_surface(p_mesh, surface);
}

// Faces 0-2 look down the positive axes, 3-5 down the negative ones; each face's corners
// come from one pattern of signs, reversed on the negative faces to keep the winding.
Array RenderingServer::make_test_cube_arrays() {
	PackedVector3Array vertices;
	PackedVector3Array normals;
	PackedFloat32Array tangents;
	PackedVector2Array uvs;
	const Vector2 corner_uvs[4] = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) };
	for (int face = 0; face < 6; face++) {
		const int axis = face % 3;
		const real_t sign = face < 3 ? 1.0f : -1.0f;
		Vector3 corners[4];
		for (int j = 0; j < 4; j++) {
			const real_t m = real_t(1 - 2 * ((j >> 1) & 1));
			const Vector3 v(1, m, m * real_t(1 - 2 * (j & 1)));
			for (int k = 0; k < 3; k++) {
				if (face < 3) {
					corners[j][(axis + k) % 3] = v[k];
				} else {
					corners[3 - j][(axis + k) % 3] = -v[k];
				}
			}
		}
		Vector3 normal;
		normal[axis] = sign;
		for (int corner : { 0, 1, 2, 2, 3, 0 }) {
			vertices.push_back(corners[corner]);
			normals.push_back(normal);
			tangents.push_back(normal.y);
			tangents.push_back(normal.z);
			tangents.push_back(normal.x);
			tangents.push_back(1.0f);
			uvs.push_back(corner_uvs[corner]);
		}
	}
	PackedInt32Array indices;
	for (int32_t i = 0; i < vertices.size(); i++) {
		indices.push_back(i);
	}
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	arrays[ARRAY_TANGENT] = tangents;
	arrays[ARRAY_TEX_UV] = uvs;
	arrays[ARRAY_INDEX] = indices;
	return arrays;
}

RID RenderingServer::build_test_cube() {
	const RID mesh = mesh_create();
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, make_test_cube_arrays());
	mesh_surface_set_material(mesh, 0, test_material);
	return mesh;
}

// Two-pixel grid lines every 32 pixels over a diagonal ramp, so that filtering, wrapping and
// orientation show at a glance.
Ref<Image> RenderingServer::make_test_texture_image() {
	constexpr int32_t size = 256;
	Vector<uint8_t> pixels;
	pixels.resize(size * size * 3);
	uint8_t *w = pixels.ptrw();
	for (int32_t y = 0; y < size; y++) {
		for (int32_t x = 0; x < size; x++) {
			const int32_t r = 255 - (x + y) / 2;
			const bool grid = (x % 32) < 2 || (y % 32) < 2;
			uint8_t *pixel = &w[(y * size + x) * 3];
			pixel[0] = uint8_t(CLAMP(grid ? y : r, 0, 255));
			pixel[1] = uint8_t(CLAMP(grid ? r : x, 0, 255));
			pixel[2] = uint8_t(CLAMP(grid ? x : y, 0, 255));
		}
	}
	return Image::create_from_data(size, size, false, Image::FORMAT_RGB8, pixels);
}

Ref<Image> RenderingServer::make_white_texture_image() {
	Vector<uint8_t> pixels;
	pixels.resize(4 * 4 * 3);
	memset(pixels.ptrw(), 255, size_t(pixels.size()));
	return Image::create_from_data(4, 4, false, Image::FORMAT_RGB8, pixels);
}

RID RenderingServer::get_test_texture() {
	if (test_texture.is_null()) {
		test_texture = texture_2d_create(make_test_texture_image());
	}
	return test_texture;
}

RID RenderingServer::get_white_texture() {
	if (white_texture.is_null()) {
		white_texture = texture_2d_create(make_white_texture_image());
	}
	return white_texture;
}
