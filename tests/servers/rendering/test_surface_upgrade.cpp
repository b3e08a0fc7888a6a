// Upgrading surfaces saved with the interleaved vertex layout, and refusing the ones whose
// sizes do not add up.

#include "tests/servers/rendering/test_surface_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace surface_test;

namespace {

// An old-layout record: vertex k's bytes are k*16 + 0, 1, 2, ... so that every moved byte
// shows where it came from.
RSF::SurfaceData old_surface(uint64_t p_format, uint32_t p_vertices, uint32_t p_stride) {
	RSF::SurfaceData sd;
	sd.format = p_format; // Version field 0.
	sd.vertex_count = p_vertices;
	for (uint32_t k = 0; k < p_vertices; k++) {
		for (uint32_t b = 0; b < p_stride; b++) {
			sd.vertex_data.push_back(uint8_t(k * 32 + b));
		}
	}
	return sd;
}

} // namespace

TEST(SurfaceUpgrade, InterleavedStreamBecomesTwoRegions) {
	const uint64_t vnt = RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FORMAT_NORMAL | RSF::ARRAY_FORMAT_TANGENT;
	RSF::SurfaceData sd = old_surface(vnt, 3, 20);
	sd.blend_shape_data = sd.vertex_data;
	sd.blend_shape_data.append_array(sd.vertex_data);
	RSF::fix_surface_compatibility(sd, "res://old.mesh");
	EXPECT_EQ(RSF::surface_format_version(sd.format), 1u);
	EXPECT_EQ(sd.format & ~uint64_t(RSF::ARRAY_FLAG_FORMAT_CURRENT_VERSION), vnt);
	ASSERT_EQ(sd.vertex_data.size(), 60);
	Vector<uint8_t> expected;
	for (uint32_t k = 0; k < 3; k++) {
		for (uint32_t b = 0; b < 12; b++) {
			expected.push_back(uint8_t(k * 32 + b));
		}
	}
	for (uint32_t k = 0; k < 3; k++) {
		for (uint32_t b = 12; b < 20; b++) {
			expected.push_back(uint8_t(k * 32 + b));
		}
	}
	EXPECT_EQ(sd.vertex_data, expected);
	Vector<uint8_t> two = expected;
	two.append_array(expected);
	EXPECT_EQ(sd.blend_shape_data, two);
}

TEST(SurfaceUpgrade, RecordsThatNeedNoMoveKeepTheirBytes) {
	// 2D positions only: the stride equals the position size.
	RSF::SurfaceData flat = old_surface(RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FLAG_USE_2D_VERTICES, 4, 8);
	const Vector<uint8_t> flat_bytes = flat.vertex_data;
	RSF::fix_surface_compatibility(flat, String());
	EXPECT_EQ(flat.vertex_data, flat_bytes);
	EXPECT_EQ(RSF::surface_format_version(flat.format), 1u);

	// Only indices: nothing to convert, the version is still stamped.
	RSF::SurfaceData indices_only;
	indices_only.format = RSF::ARRAY_FORMAT_INDEX;
	indices_only.index_data = list_of<uint8_t>({ 0, 0, 0, 0 });
	indices_only.index_count = 1;
	RSF::fix_surface_compatibility(indices_only, String());
	EXPECT_EQ(indices_only.format, uint64_t(RSF::ARRAY_FORMAT_INDEX | RSF::ARRAY_FLAG_FORMAT_CURRENT_VERSION));

	// Already current: untouched.
	RSF::SurfaceData current = old_surface(RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FORMAT_NORMAL, 2, 16);
	current.format |= RSF::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
	const Vector<uint8_t> current_bytes = current.vertex_data;
	RSF::fix_surface_compatibility(current, String());
	EXPECT_EQ(current.vertex_data, current_bytes);
}

TEST(SurfaceUpgrade, MalformedRecordsKeepTheirVersionAndBytes) {
	const uint64_t vn = RSF::ARRAY_FORMAT_VERTEX | RSF::ARRAY_FORMAT_NORMAL;
	struct Case {
		const char *name;
		RSF::SurfaceData surface;
		const char *error; // Expected error text, or the start of the message after '!'.
	};
	RSF::SurfaceData future = old_surface(vn, 2, 16);
	future.format |= uint64_t(7) << RSF::ARRAY_FLAG_FORMAT_VERSION_SHIFT;
	RSF::SurfaceData bad_blend = old_surface(vn, 2, 16);
	bad_blend.blend_shape_data.resize(50);
	RSF::SurfaceData narrow = old_surface(vn, 3, 20);
	narrow.vertex_data.resize(20); // A stride of 6 bytes for 16 bytes of fields.
	RSF::SurfaceData padded = old_surface(vn, 2, 20);
	padded.blend_shape_data.resize(2 * 16 * 2); // Blocks sized by the fields, read at stride 20.
	const Case cases[] = {
		{ "future version", future, "!Cannot convert surface with version provided (7) to current version (1)" },
		{ "blend shape size", bad_blend, "Condition \"(p_surface.blend_shape_data.size() % divisor) != 0\" is true." },
		{ "stride below fields", narrow, "!Surface vertex data of 20 bytes for 3 vertices gives a stride of 6 bytes" },
		{ "blend blocks below stride", padded, "!Surface blend shape blocks are 32 bytes" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RSF::SurfaceData sd = c.surface;
		ErrorCapture capture;
		RSF::fix_surface_compatibility(sd, String());
		EXPECT_EQ(sd.format, c.surface.format);
		EXPECT_EQ(sd.vertex_data, c.surface.vertex_data);
		EXPECT_EQ(sd.blend_shape_data, c.surface.blend_shape_data);
		ASSERT_EQ(capture.count(), 1u);
		if (c.error[0] == '!') {
			EXPECT_EQ(capture.last().message.rfind(c.error + 1, 0), 0u) << capture.last().message;
		} else {
			EXPECT_EQ(capture.last().error, c.error);
		}
	}
}

TEST(SurfaceUpgrade, UpgradedSurfaceUnpacksLikeANewOne) {
	Array arrays = empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = vec3s({ Vector3(1, 2, 3), Vector3(-4, 5, 6) });
	arrays[RSF::ARRAY_NORMAL] = vec3s({ Vector3(0, 1, 0), Vector3(0, 0, -1) });
	RSF::SurfaceData fresh;
	ASSERT_EQ(RSF::mesh_create_surface_data_from_arrays(&fresh, RSF::PRIMITIVE_POINTS, arrays, Array(), Dictionary()), OK);

	// The same surface as the older layout stored it: each vertex's fields side by side.
	RSF::SurfaceData old = fresh;
	old.format &= ~uint64_t(RSF::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
	old.vertex_data.clear();
	for (int k = 0; k < 2; k++) {
		old.vertex_data.append_array(fresh.vertex_data.slice(k * 12, k * 12 + 12));
		old.vertex_data.append_array(fresh.vertex_data.slice(24 + k * 8, 24 + k * 8 + 8));
	}
	RSF::fix_surface_compatibility(old, String());
	EXPECT_EQ(old.format, fresh.format);
	EXPECT_EQ(old.vertex_data, fresh.vertex_data);
}
