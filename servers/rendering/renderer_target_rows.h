// Declares, inside a renderer interface class, the pure virtual target operations of the
// table rows aimed at that renderer. The including header first defines
// VEXON_RS_TARGET_SELF to its registry member name, e.g.
//     #define VEXON_RS_TARGET_SELF canvas
//     #include "servers/rendering/renderer_target_rows.h"
// and this file undefines it again. No include guard: one use per interface class.
//
// The rows' parameters lose their default values here and take the target's types; a create
// gives the target an allocate (hands out the RID on the calling thread) and an initialize
// (builds the object).

#include "servers/rendering/rendering_server_rows.h"

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_TARGET_MATCH(m_target, ...) VEXON_RS_IF_SAME_TARGET(VEXON_RS_TARGET_SELF, m_target, __VA_ARGS__)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_TARGET_MATCH(m_target, virtual m_result m_target_name m_params = 0;)
// A multi-step create's steps are declared by the rows of those steps.
#define VEXON_RS_TARGET_NEW_CREATE(m_allocate, m_initialize, m_init_params)    \
	VEXON_RS_UNLESS_SHARED_ALLOCATE(m_allocate, virtual RID m_allocate() = 0;) \
	virtual void m_initialize m_init_params = 0;
#define VEXON_RS_TARGET_NEW_CREATE_EARLY(m_allocate, m_initialize, m_init_params) VEXON_RS_TARGET_NEW_CREATE(m_allocate, m_initialize, m_init_params)
#define VEXON_RS_TARGET_NEW_CREATE_MULTI(m_allocate, m_initialize, m_init_params)
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_TARGET_MATCH(m_target, VEXON_RS_CAT(VEXON_RS_TARGET_NEW_, m_kind)(m_allocate, m_initialize, m_init_params))
#undef VEXON_RS_TARGET_TYPE
#define VEXON_RS_TARGET_TYPE(m_server, m_target) m_target
// The tables come before the end of the rows.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
// clang-format on
#undef VEXON_RS_TARGET_TYPE
#define VEXON_RS_TARGET_TYPE(m_server, m_target) m_server
#undef VEXON_RS_TARGET_NEW_CREATE
#undef VEXON_RS_TARGET_NEW_CREATE_EARLY
#undef VEXON_RS_TARGET_NEW_CREATE_MULTI
#undef VEXON_RS_TARGET_MATCH
#undef VEXON_RS_TARGET_SELF
