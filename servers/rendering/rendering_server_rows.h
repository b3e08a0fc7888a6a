#pragma once
// The row vocabulary of the rendering server's command tables.
//
// Several hundred rendering operations share one shape: a virtual on RenderingServer, a
// forwarder on RenderingServerDefault that runs the call at once on the server thread or
// queues it elsewhere, a virtual on the renderer object that does the work, a stand-in of
// that renderer which records the call, and a script binding. Writing each by hand five
// times invites drift, so every operation is one row of a table
// (rendering_server_canvas.inc, rendering_server_scene.inc, rendering_server_storage.inc)
// and each of those five places includes the tables with its own meaning of the rows.
//
// Rows. `target` is a member of RendererRegistry (canvas, viewport, scene,
// camera_attributes, light_storage, material_storage, mesh_storage, particles_storage,
// texture_storage, gi, fog, utilities, compositor); `params` is the parenthesised parameter
// list with names, `args` the parenthesised names in order; a default value is written
// `VEXON_RS_DEFAULT(value)` after the parameter name, so that only the interface declaration
// carries it. Types with a comma outside parentheses need a typedef.
//
//   VEXON_RS_OP(kind, target, result, name, target_name, params, args)
//     kind is one of:
//       COMMAND             counted; runs at once on the server thread, else queued (push)
//       COMMAND_UNCOUNTED   as COMMAND without counting a change
//       SYNC_COMMAND        counted; off the server thread the caller waits (push_and_sync)
//       QUERY               returns the target's result; off the server thread push_and_ret
//       QUERY_COUNTED       as QUERY and counts a change
//       LIST_QUERY          fills the caller's list; off the server thread push_and_sync
//       LIST_QUERY_COUNTED  as LIST_QUERY and counts a change
//       ANY_THREAD          calls the target directly on the calling thread, no queue
//     `target_name` is the target's operation, usually the same as `name`.
//
//   VEXON_RS_NEW(kind, target, name, allocate, initialize, params, init_params, init_args)
//     a create: `allocate()` on the target hands out the RID on the calling thread, then
//     `initialize` builds the object at once on the server thread or queued elsewhere.
//     `init_params` is the initialize's parameter list (its first parameter is the RID),
//     `init_args` its arguments, where the new RID is named `new_rid`.
//     kind is one of:
//       CREATE        as above; no change counted, no flush
//       CREATE_EARLY  also initialises at once on other threads when the compositor can
//                     create resources on any thread
//       CREATE_MULTI  set up by several target operations in a fixed order, which the row
//                     cannot name: the forwarder is written by hand (next to the table's
//                     other forwarders), and `allocate`/`initialize` only name the first
//                     steps, which another row of the target declares. Consumers that
//                     declare target operations skip these rows. Their `init_args`
//                     list new_rid and then the create's own arguments, which only the
//                     script binding reads.
//
// Several creates of one target may share its allocate (every texture create reserves its
// RID with texture_allocate). Such an allocate has a probe below; the target's interface
// declares it by hand and the consumers that declare target operations skip it.
//
// A parameter whose type differs between the server and its target is written
// `VEXON_RS_TARGET_TYPE(server type, target type) p_name`; the target's declaration takes the
// second type and the call converts the value.
//
// A consumer defines VEXON_RS_OP and VEXON_RS_NEW (and VEXON_RS_DEFAULT), includes the tables, and
// undefines them again with rendering_server_rows_end.h.

// The server's type of a parameter; renderer_target_rows.h gives the target's instead.
#define VEXON_RS_TARGET_TYPE(m_server, m_target) m_server

// Keeps its arguments unless m_allocate is an allocate shared by several creates.
#define VEXON_RS_UNLESS_SHARED_ALLOCATE(m_allocate, ...) VEXON_RS_CAT(VEXON_RS_UNLESS_, VEXON_RS_SECOND(VEXON_RS_CAT(VEXON_RS_SHARED_ALLOCATE_, m_allocate), 0))(__VA_ARGS__)
#define VEXON_RS_UNLESS_0(...) __VA_ARGS__
#define VEXON_RS_UNLESS_1(...)
#define VEXON_RS_SHARED_ALLOCATE_texture_allocate ~, 1

// Glue for consumers: pastes a kind onto a prefix to pick the consumer's macro for it.
#define VEXON_RS_CAT(m_a, m_b) VEXON_RS_CAT_(m_a, m_b)
#define VEXON_RS_CAT_(m_a, m_b) m_a##m_b
// Removes the parentheses of a list: VEXON_RS_UNPAREN (a, b) gives a, b.
#define VEXON_RS_UNPAREN(...) __VA_ARGS__
// A comma followed by the list's items, or nothing for an empty list.
#define VEXON_RS_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__

// Keeps its arguments only when two target names are the same token:
// VEXON_RS_IF_SAME_TARGET(canvas, canvas, text) gives text, (canvas, viewport, text) nothing.
// Each target has one equality probe; a pair without one falls to the 0 branch.
#define VEXON_RS_IF_SAME_TARGET(m_a, m_b, ...) VEXON_RS_CAT(VEXON_RS_IF_, VEXON_RS_SECOND(VEXON_RS_CAT(VEXON_RS_SAME_, VEXON_RS_CAT(m_a, VEXON_RS_CAT(__, m_b))), 0))(__VA_ARGS__)
#define VEXON_RS_SECOND(...) VEXON_RS_SECOND_(__VA_ARGS__, 0, )
#define VEXON_RS_SECOND_(m_first, m_second, ...) m_second
#define VEXON_RS_IF_0(...)
#define VEXON_RS_IF_1(...) __VA_ARGS__
#define VEXON_RS_SAME_canvas__canvas ~, 1
#define VEXON_RS_SAME_viewport__viewport ~, 1
#define VEXON_RS_SAME_scene__scene ~, 1
#define VEXON_RS_SAME_camera_attributes__camera_attributes ~, 1
#define VEXON_RS_SAME_light_storage__light_storage ~, 1
#define VEXON_RS_SAME_material_storage__material_storage ~, 1
#define VEXON_RS_SAME_mesh_storage__mesh_storage ~, 1
#define VEXON_RS_SAME_particles_storage__particles_storage ~, 1
#define VEXON_RS_SAME_texture_storage__texture_storage ~, 1
#define VEXON_RS_SAME_gi__gi ~, 1
#define VEXON_RS_SAME_fog__fog ~, 1
#define VEXON_RS_SAME_utilities__utilities ~, 1
#define VEXON_RS_SAME_compositor__compositor ~, 1
