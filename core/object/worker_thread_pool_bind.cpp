// WorkerThreadPool's script face: seven methods, bound by name alone. Kept apart from the
// pool itself so that only this file instantiates the binding templates.

#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method("add_task", &WorkerThreadPool::add_task, false, String());
	ClassDB::bind_method("is_task_completed", &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method("wait_for_task_completion", &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method("add_group_task", &WorkerThreadPool::add_group_task, -1, false, String());
	ClassDB::bind_method("is_group_task_completed", &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method("get_group_processed_element_count", &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method("wait_for_group_task_completion", &WorkerThreadPool::wait_for_group_task_completion);
}
