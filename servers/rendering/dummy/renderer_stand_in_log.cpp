// The stand-in renderers' shared call log.

#include "servers/rendering/dummy/renderer_stand_in_log.h"

// Gathers recorded calls under one mutex until a reader takes or clears them; a taken list is
// formatted without the lock.
RendererStandInLog &RendererStandInLog::get_shared() {
	static RendererStandInLog log;
	return log;
}

void RendererStandInLog::_append(const char *p_name, Array &&p_arguments) {
	Entry entry;
	entry.name = String(p_name);
	entry.arguments = std::move(p_arguments);
	// The entry is complete by now, so the lock covers only the push.
	MutexLock lock(mutex);
	entries.push_back(std::move(entry));
}

LocalVector<RendererStandInLog::Entry> RendererStandInLog::take() {
	MutexLock lock(mutex);
	LocalVector<Entry> taken = std::move(entries);
	// Leaves the log empty whatever state the move left it in.
	entries.clear();
	return taken;
}

void RendererStandInLog::clear() {
	MutexLock lock(mutex);
	entries.clear();
}

String RendererStandInLog::to_text(const LocalVector<Entry> &p_entries) {
	String text;
	for (const Entry &entry : p_entries) {
		text += entry.name + "(";
		for (int64_t i = 0; i < entry.arguments.size(); i++) {
			// Arguments 1 and 2 of f give "f(1, 2)".
			text += (i > 0 ? ", " : "") + entry.arguments[i].stringify();
		}
		text += ")\n";
	}
	return text;
}
