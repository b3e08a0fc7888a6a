// Defines RenderingServerDefault's forwarders for the rows of one command table: the
// including source defines nothing else and includes exactly one table after this file,
// then rendering_server_rows_end.h. No include guard: one use per source.
//
// The kinds follow the server's forwarding rule: on the server thread, run whatever other
// threads queued and call the target; elsewhere record the call in the command queue and
// wait only when a result or a filled list is expected. Counted kinds add one to the change
// counter first, on the calling thread.

#include "core/os/thread.h"
#include "servers/rendering/rendering_server_default.h"

#include <type_traits>

#define VEXON_RS_TARGET_CLASS(m_target) std::remove_pointer_t<decltype(RendererRegistry::m_target)>
#define VEXON_RS_ON_SERVER_THREAD() (Thread::get_caller_id() == server_thread)
#define VEXON_RS_COUNT() changes.fetch_add(1, std::memory_order_relaxed)

#define VEXON_RS_FORWARD_COMMAND_UNCOUNTED(m_target, m_result, m_target_name, m_args)                                               \
	if (VEXON_RS_ON_SERVER_THREAD()) {                                                                                              \
		command_queue.flush_if_pending();                                                                                           \
		RendererRegistry::m_target->m_target_name m_args;                                                                           \
	} else {                                                                                                                        \
		command_queue.push(RendererRegistry::m_target, &VEXON_RS_TARGET_CLASS(m_target)::m_target_name VEXON_RS_COMMA_ARGS m_args); \
	}
#define VEXON_RS_FORWARD_COMMAND(m_target, m_result, m_target_name, m_args) \
	VEXON_RS_COUNT();                                                       \
	VEXON_RS_FORWARD_COMMAND_UNCOUNTED(m_target, m_result, m_target_name, m_args)
#define VEXON_RS_FORWARD_LIST_QUERY(m_target, m_result, m_target_name, m_args)                                                               \
	if (VEXON_RS_ON_SERVER_THREAD()) {                                                                                                       \
		command_queue.flush_if_pending();                                                                                                    \
		RendererRegistry::m_target->m_target_name m_args;                                                                                    \
	} else {                                                                                                                                 \
		command_queue.push_and_sync(RendererRegistry::m_target, &VEXON_RS_TARGET_CLASS(m_target)::m_target_name VEXON_RS_COMMA_ARGS m_args); \
	}
#define VEXON_RS_FORWARD_LIST_QUERY_COUNTED(m_target, m_result, m_target_name, m_args) \
	VEXON_RS_COUNT();                                                                  \
	VEXON_RS_FORWARD_LIST_QUERY(m_target, m_result, m_target_name, m_args)
// A synchronous command waits like a list query and counts a change.
#define VEXON_RS_FORWARD_SYNC_COMMAND(m_target, m_result, m_target_name, m_args) \
	VEXON_RS_FORWARD_LIST_QUERY_COUNTED(m_target, m_result, m_target_name, m_args)
#define VEXON_RS_FORWARD_QUERY(m_target, m_result, m_target_name, m_args)                                                                        \
	if (VEXON_RS_ON_SERVER_THREAD()) {                                                                                                           \
		command_queue.flush_if_pending();                                                                                                        \
		return RendererRegistry::m_target->m_target_name m_args;                                                                                 \
	}                                                                                                                                            \
	m_result result{};                                                                                                                           \
	command_queue.push_and_ret(RendererRegistry::m_target, &VEXON_RS_TARGET_CLASS(m_target)::m_target_name, &result VEXON_RS_COMMA_ARGS m_args); \
	return result;
#define VEXON_RS_FORWARD_QUERY_COUNTED(m_target, m_result, m_target_name, m_args) \
	VEXON_RS_COUNT();                                                             \
	VEXON_RS_FORWARD_QUERY(m_target, m_result, m_target_name, m_args)
#define VEXON_RS_FORWARD_ANY_THREAD(m_target, m_result, m_target_name, m_args) \
	return RendererRegistry::m_target->m_target_name m_args;

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	m_result RenderingServerDefault::m_name m_params {                                   \
		VEXON_RS_CAT(VEXON_RS_FORWARD_, m_kind)                                          \
		(m_target, m_result, m_target_name, m_args)                                      \
	}

// Creates: the RID comes from the target's allocator on the calling thread, so it can be
// handed out at once; its initialisation is ordered behind everything queued before it.
#define VEXON_RS_CREATE_INIT_NOW(m_target, m_initialize, m_init_args) RendererRegistry::m_target->m_initialize m_init_args
#define VEXON_RS_CREATE_INIT_QUEUED(m_target, m_initialize, m_init_args) \
	command_queue.push(RendererRegistry::m_target, &VEXON_RS_TARGET_CLASS(m_target)::m_initialize VEXON_RS_COMMA_ARGS m_init_args)
#define VEXON_RS_NEW_CREATE(m_target, m_allocate, m_initialize, m_init_args) \
	if (VEXON_RS_ON_SERVER_THREAD()) {                                       \
		VEXON_RS_CREATE_INIT_NOW(m_target, m_initialize, m_init_args);       \
	} else {                                                                 \
		VEXON_RS_CREATE_INIT_QUEUED(m_target, m_initialize, m_init_args);    \
	}
#define VEXON_RS_NEW_CREATE_EARLY(m_target, m_allocate, m_initialize, m_init_args)                   \
	if (VEXON_RS_ON_SERVER_THREAD() || RendererRegistry::compositor->can_create_resources_async()) { \
		VEXON_RS_CREATE_INIT_NOW(m_target, m_initialize, m_init_args);                               \
	} else {                                                                                         \
		VEXON_RS_CREATE_INIT_QUEUED(m_target, m_initialize, m_init_args);                            \
	}
// A multi-step create's forwarder is written by hand beside the table's other forwarders.
#define VEXON_RS_DEFINE_NEW_CREATE(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_args) \
	RID RenderingServerDefault::m_name m_params {                                                             \
		RID new_rid = RendererRegistry::m_target->m_allocate();                                               \
		VEXON_RS_CAT(VEXON_RS_NEW_, m_kind)                                                                   \
		(m_target, m_allocate, m_initialize, m_init_args) return new_rid;                                     \
	}
#define VEXON_RS_DEFINE_NEW_CREATE_EARLY VEXON_RS_DEFINE_NEW_CREATE
#define VEXON_RS_DEFINE_NEW_CREATE_MULTI(...)
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_CAT(VEXON_RS_DEFINE_NEW_, m_kind)                                                                 \
	(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_args)
