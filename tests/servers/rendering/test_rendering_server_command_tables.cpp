// The canvas, viewport, scene, environment and light operations as the front end forwards
// them: each reaches the renderer the interface names for it, under that renderer's name for
// the operation, and counts a change or not by its kind. The expectations are written from
// the interface's lists (the number of operations of each renderer, the queries and which of
// them count), not from the command tables, so that a row with a wrong target or kind shows.
// Behind the front end stand small recording renderers made from the tables themselves.

#include "servers/rendering/rendering_server_default.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/thread.h"
#include "servers/rendering/environment/renderer_fog.h"
#include "servers/rendering/environment/renderer_gi.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_registry.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/rendering/storage/light_storage.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {
// What the recording renderers received, in order: "target:operation".
struct TablesLog {
	std::mutex mutex;
	std::vector<std::string> calls;
	uint64_t next_rid = 0;

	void add(const char *p_target, const char *p_operation) {
		std::lock_guard<std::mutex> lock(mutex);
		calls.push_back(std::string(p_target) + ":" + p_operation);
	}
	RID allocate(const char *p_target, const char *p_operation) {
		add(p_target, p_operation);
		std::lock_guard<std::mutex> lock(mutex);
		return RID::from_uint64(++next_rid);
	}
	std::vector<std::string> take() {
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<std::string> taken;
		taken.swap(calls);
		return taken;
	}
};
TablesLog tables_log;

// A recording renderer of one target: every operation of the tables aimed at it logs its
// name and answers the empty value of its result.
#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_IF_SAME_TARGET(                                                             \
			VEXON_TABLES_SELF, m_target, m_result m_target_name m_params override {      \
				tables_log.add(#m_target, #m_target_name);                               \
				return m_result();                                                       \
			})
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_IF_SAME_TARGET(                                                                                   \
			VEXON_TABLES_SELF, m_target,                                                                       \
			RID m_allocate() override { return tables_log.allocate(#m_target, #m_allocate); } void m_initialize m_init_params override { tables_log.add(#m_target, #m_initialize); })

// The recorders ignore the arguments they receive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class TablesCanvas : public RendererCanvasCull {
public:
#define VEXON_TABLES_SELF canvas
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesViewport : public RendererViewport {
public:
#define VEXON_TABLES_SELF viewport
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesScene : public RenderingMethod {
public:
#define VEXON_TABLES_SELF scene
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesLightStorage : public RendererLightStorage {
public:
	bool free(RID) override { return false; }
	void lightmap_free(RID) override {}
	RID lightmap_instance_create(RID) override { return RID(); }
	void lightmap_instance_free(RID) override {}
	RS::LightType light_get_type(RID) const override { return RS::LIGHT_OMNI; }
	uint32_t light_get_shadow_caster_mask(RID) const override { return 0; }
	Color light_get_color(RID) override { return Color(); }
	bool reflection_probe_instance_postprocess_step(RID) override { return true; }
#define VEXON_TABLES_SELF light_storage
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesCameraAttributes : public RendererCameraAttributes {
public:
#define VEXON_TABLES_SELF camera_attributes
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesFog : public RendererFog {
public:
#define VEXON_TABLES_SELF fog
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
class TablesGI : public RendererGI {
public:
#define VEXON_TABLES_SELF gi
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#undef VEXON_TABLES_SELF
};
#pragma GCC diagnostic pop
#include "servers/rendering/rendering_server_rows_end.h"

// Calls an operation with the empty value of each parameter.
template <typename R, typename... P>
void tables_call(RenderingServer *p_server, R (RenderingServer::*p_operation)(P...)) {
	(p_server->*p_operation)(std::decay_t<P>()...);
}

struct TablesOperation {
	const char *name;
	void (*call)(RenderingServer *);
};

// Every operation of the canvas table, then of the scene table, called with empty values.
#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	{ #m_name, [](RenderingServer *p_server) { tables_call(p_server, &RenderingServer::m_name); } },
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	{ #m_name, [](RenderingServer *p_server) { tables_call(p_server, &RenderingServer::m_name); } },
const TablesOperation tables_canvas_operations[] = {
#include "servers/rendering/rendering_server_canvas.inc"
};
const TablesOperation tables_scene_operations[] = {
#include "servers/rendering/rendering_server_scene.inc"
};
#include "servers/rendering/rendering_server_rows_end.h"

class RenderingServerCommandTables : public testing::Test {
protected:
	WithProjectSettings settings;
	TablesCanvas canvas;
	TablesViewport viewport;
	TablesScene scene;
	TablesLightStorage light_storage;
	TablesCameraAttributes camera_attributes;
	TablesFog fog;
	TablesGI gi;
	RenderingServerDefault *server = nullptr;

	void SetUp() override {
		RendererRegistry::canvas = &canvas;
		RendererRegistry::viewport = &viewport;
		RendererRegistry::scene = &scene;
		RendererRegistry::light_storage = &light_storage;
		RendererRegistry::camera_attributes = &camera_attributes;
		RendererRegistry::fog = &fog;
		RendererRegistry::gi = &gi;
		server = memnew(RenderingServerDefault(false));
		tables_log.take();
	}
	void TearDown() override {
		memdelete(server);
		RendererRegistry::canvas = nullptr;
		RendererRegistry::viewport = nullptr;
		RendererRegistry::scene = nullptr;
		RendererRegistry::light_storage = nullptr;
		RendererRegistry::camera_attributes = nullptr;
		RendererRegistry::fog = nullptr;
		RendererRegistry::gi = nullptr;
	}

	// Calls each operation on the server thread; per target, how many operations reached
	// it, and the names of the operations that did not count a change.
	void call_all(const TablesOperation *p_operations, size_t p_count, std::map<std::string, int> &r_targets, std::set<std::string> &r_uncounted) {
		for (size_t i = 0; i < p_count; i++) {
			const std::string name = p_operations[i].name;
			server->draw(false, 0.0);
			p_operations[i].call(server);
			if (!server->has_changed()) {
				r_uncounted.insert(name);
			}
			const std::vector<std::string> calls = tables_log.take();
			ASSERT_FALSE(calls.empty()) << name;
			// A create allocates, then initialises; either names the target.
			r_targets[calls.front().substr(0, calls.front().find(':'))]++;
		}
	}
};

// The operations that leave the change count alone: the creates and the queries that do not
// count. Every other operation, three queries of the scene side and two of the canvas side
// among them, counts one change.
std::set<std::string> tables_uncounted_canvas_operations() {
	return { "viewport_create", "viewport_get_update_mode", "viewport_get_render_target", "viewport_get_texture",
		"viewport_is_using_hdr_2d", "viewport_get_measured_render_time_cpu", "viewport_get_measured_render_time_gpu",
		"viewport_find_attached_to_screen", "canvas_create", "canvas_texture_create", "canvas_item_create",
		"canvas_item_get_instance_shader_parameter", "canvas_item_get_instance_shader_parameter_default_value",
		"canvas_item_get_instance_shader_parameter_list", "canvas_light_create", "canvas_light_occluder_create",
		"canvas_occluder_polygon_create" };
}
std::set<std::string> tables_uncounted_scene_operations() {
	return { "directional_light_create", "omni_light_create", "spot_light_create", "reflection_probe_create",
		"lightmap_create", "lightmap_get_probe_capture_points", "lightmap_get_probe_capture_sh",
		"lightmap_get_probe_capture_tetrahedra", "lightmap_get_probe_capture_bsp_tree", "fog_volume_create",
		"camera_create", "sky_create", "compositor_effect_create", "compositor_create", "environment_create",
		"camera_attributes_create", "scenario_create", "instance_create", "instances_cull_aabb", "instances_cull_ray",
		"instances_cull_convex", "instance_geometry_get_shader_parameter", "instance_geometry_get_shader_parameter_default_value",
		"instance_geometry_get_shader_parameter_list" };
}
} // namespace

TEST_F(RenderingServerCommandTables, CanvasOperationsReachTheirRendererAndCountByKind) {
	ASSERT_TRUE(Thread::is_main_thread());
	std::map<std::string, int> targets;
	std::set<std::string> uncounted;
	call_all(tables_canvas_operations, std::size(tables_canvas_operations), targets, uncounted);
	EXPECT_EQ(std::size(tables_canvas_operations), 161u);
	EXPECT_EQ(targets, (std::map<std::string, int>{ { "viewport", 57 }, { "canvas", 104 } }));
	EXPECT_EQ(uncounted, tables_uncounted_canvas_operations());
}

TEST_F(RenderingServerCommandTables, SceneOperationsReachTheirRendererAndCountByKind) {
	std::map<std::string, int> targets;
	std::set<std::string> uncounted;
	call_all(tables_scene_operations, std::size(tables_scene_operations), targets, uncounted);
	EXPECT_EQ(std::size(tables_scene_operations), 157u);
	EXPECT_EQ(targets, (std::map<std::string, int>{ { "scene", 96 }, { "light_storage", 50 }, { "camera_attributes", 6 }, { "fog", 4 }, { "gi", 1 } }));
	EXPECT_EQ(uncounted, tables_uncounted_scene_operations());
}

TEST_F(RenderingServerCommandTables, OperationsThatTheRendererNamesOtherwiseReachItsName) {
	// Creates allocate on the calling thread and initialise under the kind's own name; the
	// camera feed of an environment is the scene method's camera feed operation.
	server->environment_create();
	server->environment_set_camera_id(RID(), 3);
	server->directional_light_create();
	server->canvas_texture_create();
	EXPECT_EQ(tables_log.take(), (std::vector<std::string>{ "scene:environment_allocate", "scene:environment_initialize", "scene:environment_set_camera_feed_id", "light_storage:directional_light_allocate", "light_storage:directional_light_initialize", "canvas:canvas_texture_allocate", "canvas:canvas_texture_initialize" }));
}

TEST_F(RenderingServerCommandTables, CallsFromAnotherThreadWaitForTheServerThreadInOrder) {
	RID item;
	std::thread worker([&]() {
		item = server->canvas_item_create();
		server->canvas_item_set_modulate(item, Color(1, 0, 0));
		// A query queues behind both and returns once the server thread has run them.
		server->viewport_get_update_mode(RID());
	});
	// The worker's allocate ran on its own thread at once; the rest waits for a flush here.
	std::vector<std::string> seen;
	while (seen.size() < 4) {
		server->sync();
		for (const std::string &call : tables_log.take()) {
			seen.push_back(call);
		}
		std::this_thread::yield();
	}
	worker.join();
	EXPECT_TRUE(item.is_valid());
	EXPECT_EQ(seen, (std::vector<std::string>{ "canvas:canvas_item_allocate", "canvas:canvas_item_initialize", "canvas:canvas_item_set_modulate", "viewport:viewport_get_update_mode" }));
}

TEST_F(RenderingServerCommandTables, OlderSignaturesCallTheCurrentOperationWithTheValueItGained) {
	class AntialiasedCanvas : public TablesCanvas {
	public:
		int antialiased = -1;
		void canvas_item_add_rect(RID, const Rect2 &, const Color &, bool p_antialiased) override { antialiased = p_antialiased ? 1 : 0; }
	};
	AntialiasedCanvas antialiased_canvas;
	RendererRegistry::canvas = &antialiased_canvas;
	ClassDB::register_abstract_class<RenderingServer>();

	MethodInfo older;
	for (Variant::Type type : { Variant::RID, Variant::RECT2, Variant::COLOR }) {
		older.arguments.push_back(PropertyInfo(type, String()));
	}
	const MethodBind *bind = ClassDB::get_method_with_compatibility("RenderingServer", "canvas_item_add_rect", older.compatibility_hash());
	ASSERT_NE(bind, nullptr);
	const Variant item = RID::from_uint64(7);
	const Variant rect = Rect2(0, 0, 4, 4);
	const Variant color = Color(1, 1, 1);
	const Variant *arguments[] = { &item, &rect, &color };
	Callable::CallError error;
	bind->call(server, arguments, 3, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(antialiased_canvas.antialiased, 0);
	antialiased_canvas.antialiased = -1;
	const RID native_item = RID::from_uint64(7);
	const Rect2 native_rect(0, 0, 4, 4);
	const Color native_color(1, 1, 1);
	const void *pointers[] = { &native_item, &native_rect, &native_color };
	bind->ptrcall(server, pointers, nullptr);
	EXPECT_EQ(antialiased_canvas.antialiased, 0);
}

TEST_F(RenderingServerCommandTables, ScriptCallsCarryEachArgumentAtItsNativeWidth) {
	class WidthLightStorage : public TablesLightStorage {
	public:
		uint32_t mask = 0;
		void light_set_cull_mask(RID, uint32_t p_mask) override { mask = p_mask; }
	};
	class WidthViewport : public TablesViewport {
	public:
		int width = 0;
		int height = 0;
		void viewport_set_size(RID, int p_width, int p_height) override {
			width = p_width;
			height = p_height;
		}
	};
	class WidthCanvas : public TablesCanvas {
	public:
		float height = 0.0f;
		double slice_end = 0.0;
		void canvas_light_set_height(RID, float p_height) override { height = p_height; }
		void canvas_item_add_animation_slice(RID, double, double, double p_slice_end, double) override { slice_end = p_slice_end; }
	};
	WidthLightStorage width_light_storage;
	WidthViewport width_viewport;
	WidthCanvas width_canvas;
	RendererRegistry::light_storage = &width_light_storage;
	RendererRegistry::viewport = &width_viewport;
	RendererRegistry::canvas = &width_canvas;
	ClassDB::register_abstract_class<RenderingServer>();
	Callable::CallError error;

	// An unsigned 32-bit mask keeps all its bits.
	const Variant rid = RID::from_uint64(3);
	const Variant all_bits = int64_t(0xFFFFFFFF);
	const Variant *mask_arguments[] = { &rid, &all_bits };
	ClassDB::get_method("RenderingServer", "light_set_cull_mask")->call(server, mask_arguments, 2, error);
	EXPECT_EQ(width_light_storage.mask, 0xFFFFFFFFu);

	// A 64-bit integer for an int parameter arrives cut to its low 32 bits.
	const RID native_rid = RID::from_uint64(3);
	const int64_t wide = (int64_t(1) << 32) + 5;
	const int64_t narrow = 7;
	const void *size_arguments[] = { &native_rid, &wide, &narrow };
	ClassDB::get_method("RenderingServer", "viewport_set_size")->ptrcall(server, size_arguments, nullptr);
	EXPECT_EQ(width_viewport.width, 5);
	EXPECT_EQ(width_viewport.height, 7);

	// A float parameter takes the nearest 32-bit float; a double one the value whole.
	const Variant tenth = 0.1;
	const Variant *height_arguments[] = { &rid, &tenth };
	ClassDB::get_method("RenderingServer", "canvas_light_set_height")->validated_call(server, height_arguments, nullptr);
	EXPECT_EQ(width_canvas.height, 0.1f);
	const Variant length = 1.0;
	const Variant begin = 0.0;
	const Variant end = 0.1;
	const Variant *slice_arguments[] = { &rid, &length, &begin, &end };
	ClassDB::get_method("RenderingServer", "canvas_item_add_animation_slice")->call(server, slice_arguments, 4, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(width_canvas.slice_end, 0.1);
}

TEST_F(RenderingServerCommandTables, ScriptFormsConvertWhatScriptsCannotHold) {
	class FormScene : public TablesScene {
	public:
		size_t planes = 0;
		Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID) override {
			planes = size_t(p_convex.size());
			Vector<ObjectID> found;
			found.push_back(ObjectID(uint64_t(1) << 40));
			return found;
		}
		void instance_geometry_get_shader_parameter_list(RID, List<PropertyInfo> *p_parameters) override {
			p_parameters->push_back(PropertyInfo(Variant::COLOR, "tint"));
		}
	};
	FormScene form_scene;
	RendererRegistry::scene = &form_scene;
	ClassDB::register_abstract_class<RenderingServer>();
	Callable::CallError error;
	const MethodBind *convex = ClassDB::get_method("RenderingServer", "instances_cull_convex");
	ASSERT_NE(convex, nullptr);

	// Object ids come back whole, as 64-bit integers; the scenario defaults to none.
	Array planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 1));
	const Variant plane_list = planes;
	const Variant *plane_arguments[] = { &plane_list };
	const Variant found = convex->call(server, plane_arguments, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(form_scene.planes, 1u);
	EXPECT_EQ(found, Variant(PackedInt64Array({ int64_t(1) << 40 })));

	// An element that is not a plane is named, and the query never runs.
	form_scene.planes = 0;
	tables_log.take();
	Array mixed = planes;
	mixed.push_back(Vector3(1, 2, 3));
	const Variant mixed_list = mixed;
	const Variant *mixed_arguments[] = { &mixed_list };
	ErrorCapture capture;
	const Variant refused = convex->call(server, mixed_arguments, 1, error);
	EXPECT_EQ(refused, Variant(PackedInt64Array()));
	EXPECT_EQ(form_scene.planes, 0u);
	EXPECT_EQ(capture.last().error, "Condition \"v.get_type() != Variant::PLANE\" is true. Returning: PackedInt64Array()");

	// A parameter list becomes an array of dictionaries, typed so.
	const Variant instance = RID::from_uint64(9);
	const Variant *list_arguments[] = { &instance };
	const Array parameters = ClassDB::get_method("RenderingServer", "instance_geometry_get_shader_parameter_list")->call(server, list_arguments, 1, error);
	ASSERT_EQ(parameters.size(), 1);
	EXPECT_EQ(parameters.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(Dictionary(parameters[0])["name"], Variant("tint"));
	EXPECT_EQ(Dictionary(parameters[0])["type"], Variant(int64_t(Variant::COLOR)));
}
