// Defines, inside a dummy storage class, a neutral override of every table row aimed at that
// storage: allocations answer the empty RID and every other operation its result type's
// neutral answer (neutral_answer.h), so a row added to a table needs no dummy code. The
// storage then overrides the few operations whose state it keeps. The including class
// includes neutral_answer.h at file scope and defines VEXON_RS_TARGET_SELF to its registry
// member name, as for
// renderer_target_rows.h; this file undefines it again. No include guard: one use per class.
//
// The overrides ignore their named parameters, so the unused-parameter warning is off for
// them alone.

#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/rendering_server_rows.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_NEUTRAL_MATCH(m_target, ...) VEXON_RS_IF_SAME_TARGET(VEXON_RS_TARGET_SELF, m_target, __VA_ARGS__)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_NEUTRAL_MATCH(                                                              \
			m_target, m_result m_target_name m_params override { return dummy_storage_internal::neutral_answer<m_result>(); })
#define VEXON_RS_NEUTRAL_NEW_CREATE(m_allocate, m_initialize, m_init_params) \
	VEXON_RS_UNLESS_SHARED_ALLOCATE(                                         \
			m_allocate, RID m_allocate() override { return RID(); })         \
	void m_initialize m_init_params override {}
#define VEXON_RS_NEUTRAL_NEW_CREATE_EARLY(m_allocate, m_initialize, m_init_params) VEXON_RS_NEUTRAL_NEW_CREATE(m_allocate, m_initialize, m_init_params)
#define VEXON_RS_NEUTRAL_NEW_CREATE_MULTI(m_allocate, m_initialize, m_init_params)
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_NEUTRAL_MATCH(m_target, VEXON_RS_CAT(VEXON_RS_NEUTRAL_NEW_, m_kind)(m_allocate, m_initialize, m_init_params))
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
#undef VEXON_RS_NEUTRAL_NEW_CREATE
#undef VEXON_RS_NEUTRAL_NEW_CREATE_EARLY
#undef VEXON_RS_NEUTRAL_NEW_CREATE_MULTI
#undef VEXON_RS_NEUTRAL_MATCH
#undef VEXON_RS_TARGET_SELF
#pragma GCC diagnostic pop
