#pragma once
// Dependency and DependencyTracker: how a renderer resource (a mesh, a material...) tells
// the scene instances that use it that it changed or is going away, without knowing them.
//
// A resource embeds a Dependency; an instance keeps a DependencyTracker and registers it with
// each resource it uses. The link is two-way (the dependency maps trackers to the tracker's
// version at registration, the tracker keeps the set of its dependencies), so either side can
// be destroyed first and unlinks itself from the other. A tracker that re-registers its
// dependencies wraps the calls in update_begin/update_end: update_end drops the
// dependencies that were not registered again in that round.
//
// Threads: none of its own; both sides are touched by the thread that owns the renderers.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

class DependencyTracker;

class Dependency {
	friend class DependencyTracker;

	// Each registered tracker, with the tracker's version when it registered last.
	HashMap<DependencyTracker *, uint32_t> instances;

public:
	enum DependencyChangedNotification {
		DEPENDENCY_CHANGED_AABB,
		DEPENDENCY_CHANGED_MATERIAL,
		DEPENDENCY_CHANGED_MESH,
		DEPENDENCY_CHANGED_MULTIMESH,
		DEPENDENCY_CHANGED_MULTIMESH_VISIBLE_INSTANCES,
		DEPENDENCY_CHANGED_PARTICLES,
		DEPENDENCY_CHANGED_PARTICLES_INSTANCES,
		DEPENDENCY_CHANGED_DECAL,
		DEPENDENCY_CHANGED_SKELETON_DATA,
		DEPENDENCY_CHANGED_SKELETON_BONES,
		DEPENDENCY_CHANGED_LIGHT,
		DEPENDENCY_CHANGED_LIGHT_SOFT_SHADOW_AND_PROJECTOR,
		DEPENDENCY_CHANGED_REFLECTION_PROBE,
	};

	// Calls every registered tracker's changed callback with the change kind.
	void changed_notify(DependencyChangedNotification p_notification);
	// Tells every registered tracker that the resource p_rid is being deleted, then unlinks
	// them all.
	void deleted_notify(const RID &p_rid);

	bool has_tracker(const DependencyTracker *p_tracker) const;
	// The version the tracker had when it last registered; 0 when it is not registered.
	uint32_t get_tracker_version(const DependencyTracker *p_tracker) const;

	Dependency() = default;
	Dependency(const Dependency &) = delete;
	Dependency &operator=(const Dependency &) = delete;
	~Dependency();
};

class DependencyTracker {
	friend class Dependency;

public:
	typedef void (*ChangedCallback)(Dependency::DependencyChangedNotification, DependencyTracker *);
	typedef void (*DeletedCallback)(const RID &, DependencyTracker *);

	// Handed back to the callbacks: usually the instance that owns the tracker.
	void *userdata = nullptr;
	ChangedCallback changed_callback = nullptr;
	DeletedCallback deleted_callback = nullptr;
	// Raised by update_begin; registrations carry it.
	uint32_t instance_version = 0;
	HashSet<Dependency *> dependencies;

	void update_begin() { instance_version++; }
	// Registers with p_dependency under the current version.
	void update_dependency(Dependency *p_dependency);
	// Unlinks the dependencies that were not registered since update_begin.
	void update_end();
	// Unlinks every dependency.
	void clear();

	DependencyTracker() = default;
	DependencyTracker(const DependencyTracker &) = delete;
	DependencyTracker &operator=(const DependencyTracker &) = delete;
	~DependencyTracker() { clear(); }
};
