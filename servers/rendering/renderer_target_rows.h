// Declares, inside a renderer interface class, the pure virtual target operations of the
// table rows aimed at that renderer. The including header first defines
// VEXON_RS_TARGET_SELF to its registry member name, e.g.
//     #define VEXON_RS_TARGET_SELF canvas
//     #include "servers/rendering/renderer_target_rows.h"
// and this file undefines it again. No include guard: one use per interface class.
//
// The rows' parameters lose their default values here; a create gives the target an
// allocate (hands out the RID on the calling thread) and an initialize (builds the object).

#include "servers/rendering/rendering_server_rows.h"

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_TARGET_MATCH(m_target, ...) VEXON_RS_IF_SAME_TARGET(VEXON_RS_TARGET_SELF, m_target, __VA_ARGS__)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_TARGET_MATCH(m_target, virtual m_result m_target_name m_params = 0;)
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_TARGET_MATCH(m_target, virtual RID m_allocate() = 0; virtual void m_initialize m_init_params = 0;)
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
#undef VEXON_RS_TARGET_MATCH
#undef VEXON_RS_TARGET_SELF
