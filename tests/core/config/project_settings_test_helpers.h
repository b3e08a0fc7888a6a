#pragma once
// A fresh ProjectSettings for one test, and the fields that project setup would set.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

class ProjectSettingsTestAccess {
public:
	static void set_resource_folder(ProjectSettings *p_settings, const String &p_folder) { p_settings->resource_folder = p_folder; }
};

// The store exists for the guard's lifetime; the class is registered so that scripts' calls
// reach its bindings. Its change announcements go to a queue of the guard's own, so that
// none is left in the main queue for a later test to run after the store is gone.
class WithProjectSettings {
	CallQueue changes;
	CallQueue *previous_queue;
	ProjectSettings *settings;

public:
	WithProjectSettings() :
		previous_queue(MessageQueue::get_singleton() == MessageQueue::get_main_singleton() ? nullptr : MessageQueue::get_singleton()) {
		MessageQueue::set_thread_call_queue(&changes);
		ClassDB::register_abstract_class<ProjectSettings>();
		settings = memnew(ProjectSettings);
	}
	~WithProjectSettings() {
		memdelete(settings);
		changes.clear();
		MessageQueue::set_thread_call_queue(previous_queue);
	}
	// Runs the announcements queued since the last flush.
	void flush_changes() { changes.flush(); }
	WithProjectSettings(const WithProjectSettings &) = delete;
	WithProjectSettings &operator=(const WithProjectSettings &) = delete;

	ProjectSettings *operator->() const { return settings; }
	ProjectSettings *get() const { return settings; }
};
