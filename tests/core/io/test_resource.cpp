/*
 * Exercises resources and the path cache together: which object a path leads to after moves,
 * refusals, take-overs and destruction, and what a copy shares with its source. The cache is
 * reached through static functions, so the expected entry counts cover all registered resources
 * alive at that point, not just those a test is looking at. Dropping a reference with unref runs a
 * destructor at a chosen moment, which is how the tests check that an entry goes with its object.
 * Captured error reports show either the exact wording of a refusal or that nothing was reported.
 */
#include "core/io/resource.h"

#include "core/os/thread.h"
#include "tests/core/io/resource_test_helpers.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Resource: paths and the take-over rule, the "changed" signal, duplication, copying,
// reloading and the script face.

namespace {

class ResourceTest : public testing::Test {
protected:
	// Runs before each test, as the framework makes a new fixture every time, so the registration
	// has to bear being repeated.
	void SetUp() override { register_test_resources(); }
};

// Counts how often "changed" reaches it.
class ResourceChangeListener : public Object {
	VXCLASS(ResourceChangeListener, Object);

protected:
	// The method is bound by name because the tests connect it through a Callable that holds the
	// listener and the string "on_changed".
	static void _bind_methods() { ClassDB::bind_method("on_changed", &ResourceChangeListener::on_changed); }

public:
	int32_t calls = 0;
	void on_changed() { calls++; }
};

TEST_F(ResourceTest, SetPathRegistersMovesAndUnregisters) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	a->set_path("res://a.tres");
	EXPECT_EQ(text(a->get_path()), "res://a.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://a.tres"), a);
	// path_changes counts calls of the path hook in the test class, which tells a real change from
	// a call that was ignored.
	EXPECT_EQ(a->path_changes, 1);

	// The same path again changes nothing, not even the hook.
	a->set_path("res://a.tres");
	EXPECT_EQ(a->path_changes, 1);

	a->set_path("res://moved.tres");
	EXPECT_FALSE(ResourceCache::has("res://a.tres"));
	EXPECT_EQ(ResourceCache::get_ref("res://moved.tres"), a);

	// An empty path removes the entry and still counts as a change, the third after the first path
	// and the move.
	a->set_path("");
	EXPECT_EQ(a->path_changes, 3);
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
}

TEST_F(ResourceTest, AnotherLiveResourceKeepsItsPathUnlessTakenOver) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	Ref<TestHolderResource> b = make_resource<TestHolderResource>();
	a->set_path("res://a.tres");
	b->set_path("res://b.tres");
	{
		ErrorCapture capture;
		// b already has a path and a cache entry here, so this also shows what a refused move does
		// to the old ones.
		b->set_path("res://a.tres");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Another resource is loaded from path 'res://a.tres' (possible cyclic resource inclusion).");
		EXPECT_EQ(capture.last().error, "Method/function failed.");
	}
	// B lost its old entry and got no new one; its hook was not called for the refusal.
	EXPECT_TRUE(b->get_path().is_empty());
	EXPECT_FALSE(ResourceCache::has("res://b.tres"));
	EXPECT_EQ(b->path_changes, 1);
	EXPECT_EQ(ResourceCache::get_ref("res://a.tres"), a);

	// The script face's take-over.
	Callable::CallError error;
	// callp takes an array of pointers to arguments, so the path needs a named Variant that
	// outlives the call.
	const Variant path = "res://a.tres";
	const Variant *args[1] = { &path };
	b->callp("take_over_path", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// The take-over clears the former holder's path as well. Otherwise two resources would carry
	// the same path with one entry between them.
	EXPECT_TRUE(a->get_path().is_empty());
	EXPECT_EQ(text(b->get_path()), "res://a.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://a.tres"), b);
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 1);

	// The former holder dies without touching the new holder's entry.
	a.unref();
	EXPECT_EQ(ResourceCache::get_ref("res://a.tres"), b);
}

TEST_F(ResourceTest, ADyingResourceDoesNotBlockItsPath) {
	Ref<TestHolderResource> successor = make_resource<TestHolderResource>();
	Ref<TestDyingResource> dying = make_resource<TestDyingResource>();
	dying->set_path("res://dying.tres");
	// Both variables start with the wrong answer, so the checks below fail if the hook is not
	// called at all.
	int32_t count_while_dying = -1;
	bool found_while_dying = true;
	dying->on_destroy = [&]() {
		// Count zero, entry still there until a lookup or the base destructor drops it.
		count_while_dying = ResourceCache::get_cached_resource_count();
		// The lookup must come back empty although the entry exists: handing out a reference now
		// would point to an object that is already being destroyed.
		found_while_dying = ResourceCache::get_ref("res://dying.tres").is_valid();
		ErrorCapture capture;
		successor->set_path("res://dying.tres");
		EXPECT_EQ(capture.count(), 0u);
	};
	dying.unref();
	EXPECT_EQ(count_while_dying, 1);
	EXPECT_FALSE(found_while_dying);
	// Checked after the destructor has finished. Clearing the path's entry without looking at who
	// holds it would have removed the successor here.
	EXPECT_EQ(ResourceCache::get_ref("res://dying.tres"), successor);
}

TEST_F(ResourceTest, OnlyTheRegisteredResourceLosesTheEntry) {
	Ref<TestLeafResource> owner = make_resource<TestLeafResource>();
	owner->set_path("res://shared.tres");

	// Loaded again while ignoring the cache: same path, not registered.
	Ref<TestLeafResource> stray = make_resource<TestLeafResource>();
	// set_path_cache stores the path without entering the resource in the cache, which gives two
	// live resources with one path and no error.
	stray->set_path_cache("res://shared.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://shared.tres"), owner);

	// Moving the stray elsewhere, and destroying it, leave the owner's entry alone.
	stray->set_path("res://stray.tres");
	EXPECT_EQ(ResourceCache::get_ref("res://shared.tres"), owner);
	// The stray gets the shared path back so that it is destroyed while carrying the owner's key,
	// the case where a removal by path alone would hit the wrong entry.
	stray->set_path_cache("res://shared.tres");
	stray.unref();
	EXPECT_EQ(ResourceCache::get_ref("res://shared.tres"), owner);

	// A registered resource that takes another path through set_path_cache leaves its old
	// entry: the table must not outlive it under a key it no longer carries.
	owner->set_path_cache("res://elsewhere.tres");
	EXPECT_FALSE(ResourceCache::has("res://shared.tres"));
	owner.unref();
	EXPECT_FALSE(ResourceCache::has("res://shared.tres"));
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
}

TEST_F(ResourceTest, IsBuiltIn) {
	const struct {
		const char *path;
		bool built_in;
	} cases[] = {
		{ "", true },
		{ "local://3", true },
		{ "res://scene.tscn::Mesh_1", true },
		{ "res://mesh.tres", false },
		{ "user://save.res", false },
	};
	Ref<Resource> resource = make_resource<Resource>();
	for (const auto &c : cases) {
		// set_path_cache changes the path without touching the cache, so one resource can go
		// through all the cases.
		resource->set_path_cache(c.path);
		EXPECT_EQ(resource->is_built_in(), c.built_in) << c.path;
	}
}

TEST_F(ResourceTest, ChangedConnectsOnceUnlessCounted) {
	Ref<Resource> resource = make_resource<Resource>();
	ResourceChangeListener *listener = memnew(ResourceChangeListener);
	const Callable callable(listener, "on_changed");

	// Covers every connect and disconnect below; the count of zero at the end shows that neither
	// the doubled connect nor the doubled disconnect was reported.
	ErrorCapture capture;
	resource->connect_changed(callable);
	resource->connect_changed(callable);
	// Setting the name emits "changed". One call after two connects shows that the second connect
	// added nothing.
	resource->set_name("renamed");
	EXPECT_EQ(listener->calls, 1);
	EXPECT_EQ(text(resource->get_name()), "renamed");

	resource->disconnect_changed(callable);
	resource->disconnect_changed(callable); // Not connected: nothing happens.
	resource->emit_changed();
	EXPECT_EQ(listener->calls, 1);

	// A counted connection counts every connect; it goes with the last disconnect.
	resource->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	resource->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	resource->disconnect_changed(callable);
	// Two connects and one disconnect leave a count of one, so the connection still stands.
	EXPECT_TRUE(resource->is_connected("changed", callable));
	resource->disconnect_changed(callable);
	EXPECT_FALSE(resource->is_connected("changed", callable));
	EXPECT_EQ(capture.count(), 0u);
	// The listener is a plain Object without a reference count, so the test has to free it.
	memdelete(listener);
}

TEST_F(ResourceTest, ChangedOutsideALoadEmitsOnAnyThread) {
	Ref<Resource> resource = make_resource<Resource>();
	ResourceChangeListener *listener = memnew(ResourceChangeListener);
	resource->connect_changed(Callable(listener, "on_changed"));
	Thread thread;
	// The thread gets a bare pointer, which stays valid because the local reference lives until
	// after the join.
	thread.start([](void *p_resource) { static_cast<Resource *>(p_resource)->emit_changed(); }, resource.ptr());
	thread.wait_to_finish();
	// The counter is a plain integer, read after the join. The call has already arrived by then,
	// so the signal was emitted directly on that thread and not put off.
	EXPECT_EQ(listener->calls, 1);
	memdelete(listener);
}

TEST_F(ResourceTest, DuplicateSharesOrCopiesByFlagAndUsage) {
	Ref<TestLeafResource> sub = make_resource<TestLeafResource>();
	Ref<TestLeafResource> always = make_resource<TestLeafResource>();
	Ref<TestLeafResource> never = make_resource<TestLeafResource>();
	Ref<TestLeafResource> in_array = make_resource<TestLeafResource>();
	sub->value = 5;
	Ref<TestHolderResource> source = make_resource<TestHolderResource>();
	source->sub = sub.ptr();
	source->always = always.ptr();
	source->never = never.ptr();
	source->items.push_back(Variant(in_array.ptr()));
	// The resource serves as a key here, so the copy must still find its entry by the original
	// object.
	source->table[Variant(in_array.ptr())] = 1;
	source->bytes.push_back(7);
	source->set_name("source");
	source->set_local_to_scene(true);
	// The path and the scene id are set so that the empty values expected in the copy show they
	// were left out, not merely unset.
	source->set_path("res://source.tres");
	source->set_scene_unique_id("abc");

	for (const bool deep : { false, true }) {
		SCOPED_TRACE(deep ? "deep" : "shallow");
		const Ref<TestHolderResource> copy = source->duplicate(deep);
		ASSERT_TRUE(copy.is_valid());
		EXPECT_NE(copy, source);
		EXPECT_EQ(text(copy->get_name()), "source");
		EXPECT_TRUE(copy->is_local_to_scene());
		EXPECT_TRUE(copy->get_path().is_empty());
		EXPECT_TRUE(copy->get_scene_unique_id().is_empty());

		// One line for both rounds: the shallow copy holds the same object, the deep copy another
		// one. The value of 5 must be there either way.
		EXPECT_EQ(resource_in(copy->sub) == sub, !deep);
		EXPECT_EQ(Ref<TestLeafResource>(resource_in(copy->sub))->value, 5);
		// Copied even in the shallow round, while the field "never" stays shared even in the deep
		// one. These two follow the usage of the property and not the flag.
		EXPECT_NE(resource_in(copy->always), always);
		EXPECT_TRUE(resource_in(copy->always).is_valid());
		EXPECT_EQ(resource_in(copy->never), never);

		// Containers are new; resources inside them stay shared either way.
		EXPECT_FALSE(copy->items.is_same_instance(source->items));
		EXPECT_EQ(resource_in(copy->items[0]), in_array);
		EXPECT_TRUE(copy->table.has(Variant(in_array.ptr())));
		// Writing 9 into the copy must leave the 7 in the source, which the second round of the
		// loop also relies on.
		copy->bytes.write[0] = 9;
		EXPECT_EQ(source->bytes[0], 7);
	}

	// An object that is no resource is not copied: the copy keeps its initial value.
	Ref<RefCounted> not_a_resource;
	not_a_resource.instantiate();
	source->sub = not_a_resource.ptr();
	const Ref<TestHolderResource> copy = source->duplicate(true);
	EXPECT_EQ(copy->sub.get_type(), Variant::NIL);
}

TEST_F(ResourceTest, DeepDuplicateOfACycleEnds) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	Ref<TestHolderResource> b = make_resource<TestHolderResource>();
	a->sub = b.ptr();
	b->sub = a.ptr();

	Ref<TestHolderResource> a_copy = a->duplicate(true);
	Ref<TestHolderResource> b_copy = resource_in(a_copy->sub);
	ASSERT_TRUE(b_copy.is_valid());
	EXPECT_NE(b_copy, b);
	// The copy of b leads back to the copy of a, not to the original or to yet another copy. An
	// object met again within one call must yield the copy already made, or the recursion would
	// not end.
	EXPECT_EQ(resource_in(b_copy->sub), a_copy);

	// Each pair holds references to one another, so neither count would reach zero by itself. The
	// cycles are broken by hand for the originals and the copies.
	a->release_all();
	a_copy->release_all();
}

TEST_F(ResourceTest, DuplicateOfAClassThatCannotBeMadeFails) {
	Ref<TestAbstractResource> abstract = memnew(TestAbstractResource);
	ErrorCapture capture;
	EXPECT_TRUE(abstract->duplicate().is_null());
	// The text holds the failed condition word for word, so renaming the variable r in duplicate
	// changes what is expected here.
	EXPECT_EQ(capture.last().error, "Condition \"r.is_null()\" is true. Returning: Ref<Resource>()");
}

TEST_F(ResourceTest, CopyFrom) {
	Ref<TestHolderResource> target = make_resource<TestHolderResource>();
	ErrorCapture capture;
	EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	// Emptied so that the count of zero below speaks for the next call alone.
	capture.clear();

	// Another class: refused silently, before the state is reset.
	EXPECT_EQ(target->copy_from(make_resource<TestLeafResource>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(target->resets, 0);
	EXPECT_EQ(capture.count(), 0u);

	Ref<TestHolderResource> source = make_resource<TestHolderResource>();
	source->set_name("source");
	source->items.push_back(1);
	source->set_path("res://copied_from.tres");
	EXPECT_EQ(target->copy_from(source), OK);
	// The state is reset once, before the values are taken over; the refused call above had left
	// this counter at zero.
	EXPECT_EQ(target->resets, 1);
	EXPECT_EQ(text(target->get_name()), "source");
	// The array is shared with the source, unlike after duplicate, so a later change to it through
	// one resource shows in the other.
	EXPECT_TRUE(target->items.is_same_instance(source->items)); // The values themselves.
	// The path is not taken over: the source is still registered under it.
	EXPECT_TRUE(target->get_path().is_empty());
}

TEST_F(ResourceTest, ReloadFromFileIgnoresPathsThatAreNoResourceFiles) {
	Ref<TestLeafResource> resource = make_resource<TestLeafResource>();
	resource->value = 3;
	ErrorCapture capture;
	for (const char *path : { "res://scene.tscn::Leaf_1", "user://leaf.tres", "" }) {
		resource->set_path_cache(path);
		resource->reload_from_file();
	}
	// No load was attempted (a failed one would be reported), and nothing changed.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(resource->value, 3);
}

TEST_F(ResourceTest, ATranslationRemappedResourceLeavesTheListWhenDestroyed) {
	// Under the address sanitizer a list left pointing at a dead member fails the next add.
	Ref<Resource> first = make_resource<Resource>();
	first->set_as_translation_remapped(true);
	// The second call must not enter the resource again, as a doubled entry could remain after the
	// destructor takes one out.
	first->set_as_translation_remapped(true);
	first.unref();
	Ref<Resource> second = make_resource<Resource>();
	second->set_as_translation_remapped(true);
	Ref<Resource> third = make_resource<Resource>();
	third->set_as_translation_remapped(true);
	// Taken out while the third is still in the list, so removal by hand is covered next to
	// removal by destruction.
	second->set_as_translation_remapped(false);
}

TEST_F(ResourceTest, ScriptOverridesTheOverridableOperations) {
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	script->instance_base_type = "Resource";
	// The script functions below capture this by reference, so it has to outlive the calls made on
	// the resource.
	std::vector<std::string> calls;
	script->instance_methods.insert("_reset_state", [&](Object *, const Variant **, int32_t p_argcount) {
		calls.push_back("reset " + std::to_string(p_argcount));
		return Variant();
	});
	script->instance_methods.insert("_set_path_cache", [&](Object *p_owner, const Variant **p_args, int32_t p_argcount) {
		// The path is stored before the script hears of it.
		calls.push_back("path " + text(String(*p_args[0])) + " " + std::to_string(p_argcount) + " " + text(Object::cast_to<Resource>(p_owner)->get_path()));
		return Variant();
	});
	script->instance_methods.insert("_get_rid", [](Object *, const Variant **, int32_t) { return Variant(RID::from_uint64(77)); });

	Ref<TestLeafResource> resource = make_resource<TestLeafResource>();
	EXPECT_EQ(resource->get_rid(), RID()); // No script: the native answer.
	resource->set_script(Variant(static_cast<Object *>(script.ptr())));
	ASSERT_NE(resource->get_script_instance(), nullptr);
	resource->reset_state();
	resource->set_path_cache("res://scripted.tres");
	// "reset 0" means called without arguments. The second entry gives the path received, the
	// argument count of 1 and the path read back from the resource during the call.
	EXPECT_EQ(calls, (std::vector<std::string>{ "reset 0", "path res://scripted.tres 1 res://scripted.tres" }));
	EXPECT_EQ(resource->get_rid(), RID::from_uint64(77));

	// A script without the method leaves the native default in place.
	script->instance_methods.clear();
	// The script is taken off and set again, so the answer checked below comes after the methods
	// were cleared and the script attached anew.
	resource->set_script(Variant());
	resource->set_script(Variant(static_cast<Object *>(script.ptr())));
	EXPECT_EQ(resource->get_rid(), RID());
}

TEST_F(ResourceTest, ScriptFace) {
	Ref<Resource> resource = make_resource<Resource>();
	List<PropertyInfo> properties;
	resource->get_property_list(&properties);
	HashMap<String, uint32_t> usage;
	for (const PropertyInfo &property : properties) {
		usage[property.name] = property.usage;
	}
	// The flags are compared as whole values and not bit by bit, so an extra flag fails the test
	// just as a missing one does.
	EXPECT_EQ(usage["resource_local_to_scene"], uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(usage["resource_path"], uint32_t(PROPERTY_USAGE_EDITOR));
	EXPECT_EQ(usage["resource_name"], uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(usage["resource_scene_unique_id"], uint32_t(PROPERTY_USAGE_NONE));
	EXPECT_TRUE(resource->has_signal("changed"));
	EXPECT_TRUE(resource->has_signal("setup_local_to_scene_requested"));

	resource->set("resource_name", "by property");
	EXPECT_EQ(text(resource->get_name()), "by property");
	Callable::CallError error;
	// Called without arguments, so the deep flag must have a default in the binding; without one
	// the call would report an error.
	const Variant copy = resource->callp("duplicate", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text(resource_in(copy)->get_name()), "by property");
	const Variant path = "res://x.tres";
	const Variant *args[1] = { &path };
	EXPECT_EQ(resource->callp("get_id_for_path", args, 1, error), Variant(String()));
	EXPECT_EQ(resource->callp("get_rid", nullptr, 0, error), Variant(RID()));
	// Outside any scene the call still succeeds and gives a value without a live object.
	EXPECT_EQ(resource->callp("get_local_scene", nullptr, 0, error).get_live_object(), nullptr);
}

} // namespace
