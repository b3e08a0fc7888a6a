// The two-way links between resources and the instances that use them: a registration round
// drops what was not registered again, either side may die first, and a callback may
// unlink trackers while the resource is telling them.

#include "servers/rendering/storage/dependency.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DepLog {
	std::vector<int> changes;
	std::vector<RID> deleted;
	bool clear_on_change = false;
};

void dep_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker) {
	DepLog *log = static_cast<DepLog *>(p_tracker->userdata);
	log->changes.push_back(p_notification);
	if (log->clear_on_change) {
		p_tracker->clear();
	}
}

void dep_deleted(const RID &p_rid, DependencyTracker *p_tracker) {
	static_cast<DepLog *>(p_tracker->userdata)->deleted.push_back(p_rid);
}

void dep_watch(DependencyTracker &r_tracker, DepLog &r_log) {
	r_tracker.userdata = &r_log;
	r_tracker.changed_callback = dep_changed;
	r_tracker.deleted_callback = dep_deleted;
}

} // namespace

TEST(Dependency, ARoundDropsWhatWasNotRegisteredAgain) {
	Dependency mesh, material;
	DependencyTracker tracker;
	tracker.update_begin();
	tracker.update_dependency(&mesh);
	tracker.update_dependency(&material);
	tracker.update_end();
	EXPECT_EQ(tracker.dependencies.size(), 2u);
	EXPECT_EQ(mesh.get_tracker_version(&tracker), 1u);

	tracker.update_begin();
	tracker.update_dependency(&mesh);
	tracker.update_end();
	EXPECT_EQ(tracker.dependencies.size(), 1u);
	EXPECT_TRUE(mesh.has_tracker(&tracker));
	EXPECT_EQ(mesh.get_tracker_version(&tracker), 2u);
	EXPECT_FALSE(material.has_tracker(&tracker));
}

TEST(Dependency, EitherSideMayGoFirst) {
	DepLog log;
	Dependency kept;
	{
		DependencyTracker tracker;
		dep_watch(tracker, log);
		tracker.update_dependency(&kept);
		{
			Dependency gone;
			tracker.update_dependency(&gone);
		}
		EXPECT_EQ(tracker.dependencies.size(), 1u);
	}
	kept.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH); // Nobody left to tell.
	EXPECT_TRUE(log.changes.empty());
}

TEST(Dependency, DeletionTellsEveryTrackerAndUnlinksThem) {
	DepLog first_log, second_log;
	DependencyTracker first, second;
	dep_watch(first, first_log);
	dep_watch(second, second_log);
	Dependency mesh;
	first.update_dependency(&mesh);
	second.update_dependency(&mesh);
	// The first tracker unlinks itself while being told; the second still hears.
	first_log.clear_on_change = true;
	mesh.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
	EXPECT_EQ(first_log.changes.size(), 1u);
	EXPECT_EQ(second_log.changes, std::vector<int>{ Dependency::DEPENDENCY_CHANGED_MESH });
	EXPECT_FALSE(mesh.has_tracker(&first));

	const RID rid = RID::from_uint64(7);
	mesh.deleted_notify(rid);
	EXPECT_TRUE(first_log.deleted.empty());
	EXPECT_EQ(second_log.deleted, std::vector<RID>{ rid });
	EXPECT_TRUE(second.dependencies.is_empty());
	EXPECT_FALSE(mesh.has_tracker(&second));
}
