// Defines, inside a stand-in renderer class, the overrides of the table rows aimed at that
// renderer: each records its call in the stand-in's log and answers with an empty value;
// each create hands out a RID of the stand-in's own owner and builds its record when
// initialised. The including class first defines VEXON_RS_STAND_IN_SELF to its registry
// member name and has the members `objects` (a thread-safe RID_Owner) and `log`; this file
// undefines VEXON_RS_STAND_IN_SELF again. No include guard: one use per class.
//
// An initialize's first parameter is its RID ("RID <name>"); its arguments name that RID
// `new_rid`, which the override defines from the parameter.

#include "servers/rendering/rendering_server_rows.h"

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_STAND_IN_MATCH(m_target, ...) VEXON_RS_IF_SAME_TARGET(VEXON_RS_STAND_IN_SELF, m_target, __VA_ARGS__)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	VEXON_RS_STAND_IN_MATCH(                                                             \
			m_target, m_result m_target_name m_params override {                         \
				log->record(#m_target_name VEXON_RS_COMMA_ARGS m_args);                  \
				return m_result();                                                       \
			})
// The name of an initialize's RID parameter, its first, written "RID <name>": the type is
// pasted onto a prefix whose macro is empty, which leaves the name.
#define VEXON_RS_STAND_IN_FIRST(m_first, ...) m_first
#define VEXON_RS_STAND_IN_APPLY(m_macro, m_args) m_macro m_args
#define VEXON_RS_STAND_IN_RID_NAME(m_init_params) VEXON_RS_CAT(VEXON_RS_STAND_IN_NAME_OF_, VEXON_RS_STAND_IN_APPLY(VEXON_RS_STAND_IN_FIRST, m_init_params))
#define VEXON_RS_STAND_IN_NAME_OF_RID
// Creates hand out the stand-in's own RIDs. A multi-step create names steps that rows of
// their own declare, so it adds nothing here.
#define VEXON_RS_STAND_IN_NEW_CREATE(m_allocate, m_initialize, m_init_params, m_init_args) \
	RID m_allocate() override {                                                            \
		return objects.allocate_rid();                                                     \
	}                                                                                      \
	void m_initialize m_init_params override {                                             \
		const RID &new_rid = VEXON_RS_STAND_IN_RID_NAME(m_init_params);                    \
		objects.initialize_rid(new_rid);                                                   \
		log->record(#m_initialize VEXON_RS_COMMA_ARGS m_init_args);                        \
	}
#define VEXON_RS_STAND_IN_NEW_CREATE_EARLY(m_allocate, m_initialize, m_init_params, m_init_args) VEXON_RS_STAND_IN_NEW_CREATE(m_allocate, m_initialize, m_init_params, m_init_args)
#define VEXON_RS_STAND_IN_NEW_CREATE_MULTI(m_allocate, m_initialize, m_init_params, m_init_args)
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_STAND_IN_MATCH(m_target, VEXON_RS_CAT(VEXON_RS_STAND_IN_NEW_, m_kind)(m_allocate, m_initialize, m_init_params, m_init_args))
// A parameter typed differently for the target takes the target's type, as the interface
// declares it.
#undef VEXON_RS_TARGET_TYPE
#define VEXON_RS_TARGET_TYPE(m_server, m_target) m_target
// The tables first, then the end of their use: the order is not the sorted one.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"
#include "servers/rendering/rendering_server_rows_end.h"
// clang-format on
#undef VEXON_RS_TARGET_TYPE
#define VEXON_RS_TARGET_TYPE(m_server, m_target) m_server
#undef VEXON_RS_STAND_IN_FIRST
#undef VEXON_RS_STAND_IN_APPLY
#undef VEXON_RS_STAND_IN_RID_NAME
#undef VEXON_RS_STAND_IN_NAME_OF_RID
#undef VEXON_RS_STAND_IN_NEW_CREATE
#undef VEXON_RS_STAND_IN_NEW_CREATE_EARLY
#undef VEXON_RS_STAND_IN_NEW_CREATE_MULTI
#undef VEXON_RS_STAND_IN_MATCH
#undef VEXON_RS_STAND_IN_SELF
