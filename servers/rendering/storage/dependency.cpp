// Dependency and DependencyTracker: the two-way links between resources and instances.

#include "servers/rendering/storage/dependency.h"

#include "core/templates/local_vector.h"

// Writes each link twice, in the resource's map and in the tracker's set, and every removal here
// clears both sides. Registering stamps the link with the tracker's version, and ending a round
// drops links whose stamp differs.
void Dependency::changed_notify(DependencyChangedNotification p_notification) {
	// A callback may unlink trackers, so walk a copy of the current set.
	LocalVector<DependencyTracker *> trackers;
	for (const auto &E : instances) {
		trackers.push_back(E.key);
	}
	for (DependencyTracker *tracker : trackers) {
		if (tracker->changed_callback != nullptr) {
			tracker->changed_callback(p_notification, tracker);
		}
	}
}

void Dependency::deleted_notify(const RID &p_rid) {
	LocalVector<DependencyTracker *> trackers;
	for (const auto &E : instances) {
		trackers.push_back(E.key);
	}
	for (DependencyTracker *tracker : trackers) {
		if (tracker->deleted_callback != nullptr) {
			tracker->deleted_callback(p_rid, tracker);
		}
	}
	// Reads the live map, not the copy, so trackers a callback has unlinked are skipped.
	for (const auto &E : instances) {
		E.key->dependencies.erase(this);
	}
	instances.clear();
}

bool Dependency::has_tracker(const DependencyTracker *p_tracker) const {
	return instances.has(const_cast<DependencyTracker *>(p_tracker));
}

uint32_t Dependency::get_tracker_version(const DependencyTracker *p_tracker) const {
	const uint32_t *version = instances.getptr(const_cast<DependencyTracker *>(p_tracker));
	// A tracker registered before its first update_begin also gives 0; has_tracker tells the two
	// apart.
	return version != nullptr ? *version : 0;
}

Dependency::~Dependency() {
	for (const auto &E : instances) {
		E.key->dependencies.erase(this);
	}
}

void DependencyTracker::update_dependency(Dependency *p_dependency) {
	dependencies.insert(p_dependency);
	// Registering again only overwrites the stamp.
	p_dependency->instances[this] = instance_version;
}

void DependencyTracker::update_end() {
	LocalVector<Dependency *> stale;
	for (Dependency *dependency : dependencies) {
		// At version 5, a link stamped 4 is stale. Erasing waits for the second loop, since it
		// would alter the set being walked.
		if (dependency->instances[this] != instance_version) {
			stale.push_back(dependency);
		}
	}
	for (Dependency *dependency : stale) {
		dependency->instances.erase(this);
		dependencies.erase(dependency);
	}
}

void DependencyTracker::clear() {
	for (Dependency *dependency : dependencies) {
		// The tracker's own set is emptied after the walk.
		dependency->instances.erase(this);
	}
	dependencies.clear();
}
