// Defines, inside a stand-in renderer class, the overrides of the table rows aimed at that
// renderer: each records its call in the stand-in's log and answers with an empty value;
// each create hands out a RID of the stand-in's own owner and builds its record when
// initialised. The including class first defines VEXON_RS_STAND_IN_SELF to its registry
// member name and has the members `objects` (a thread-safe RID_Owner) and `log`; this file
// undefines VEXON_RS_STAND_IN_SELF again. No include guard: one use per class.
//
// An initialize names its RID parameter p_rid (the rows' convention), since its arguments
// are written with the new RID as `new_rid`.

#include "servers/rendering/rendering_server_rows.h"

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_STAND_IN_MATCH(m_target, ...) VEXON_RS_IF_SAME_TARGET(VEXON_RS_STAND_IN_SELF, m_target, __VA_ARGS__)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_STAND_IN_MATCH(                                                             \
			m_target, m_result m_target_name m_params override {                         \
				log->record(#m_target_name VEXON_RS_COMMA_ARGS m_args);                  \
				return m_result();                                                       \
			})
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args)                \
	VEXON_RS_STAND_IN_MATCH(                                                                                                  \
			m_target, RID m_allocate() override { return objects.allocate_rid(); } void m_initialize m_init_params override { \
				const RID &new_rid = p_rid;                                                                                   \
				objects.initialize_rid(new_rid);                                                                              \
				log->record(#m_initialize VEXON_RS_COMMA_ARGS m_init_args);                                                   \
			})
// The tables first, then the end of their use: the order is not the sorted one.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#include "servers/rendering/rendering_server_rows_end.h"
// clang-format on
#undef VEXON_RS_STAND_IN_MATCH
#undef VEXON_RS_STAND_IN_SELF
