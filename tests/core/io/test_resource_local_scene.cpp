/*
 * Builds small graphs of leaf and holder resources and checks what duplicating, assigning and
 * collecting do to them. The caller's remap cache links a source resource to its copy, or to
 * itself when it is assigned in place, so a resource met again through a second reference or a
 * cycle is handled once. Expectations then compare object identity, so a copy, a shared original
 * and a skipped resource can be told apart. The tests at the end cover the setup signal and scene
 * unique ids, whose generator state belongs to the calling thread.
 */
#include "core/io/resource.h"

#include "core/os/thread.h"
#include "tests/core/io/resource_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Per-scene copies of local-to-scene resources, and scene unique ids.

namespace {

using RemapCache = HashMap<Ref<Resource>, Ref<Resource>>;

class ResourceLocalSceneTest : public testing::Test {
protected:
	// Stands for the instantiated scene: only ever compared, never used as a node.
	int scene_token = 0;
	// The address is never null, so a resource marked with it differs from one whose
	// get_local_scene() is still nullptr.
	Node *scene() { return reinterpret_cast<Node *>(&scene_token); }

	void SetUp() override { register_test_resources(); }
};

class SetUpCounter : public Object {
	VXCLASS(SetUpCounter, Object);

protected:
	// The signal's Callable finds the method by its name, so count has to be bound here for the
	// connection to reach it.
	static void _bind_methods() { ClassDB::bind_method("count", &SetUpCounter::count); }

public:
	int32_t calls = 0;
	void count() { calls++; }
};

Ref<TestLeafResource> make_leaf(bool p_local, int64_t p_value = 0) {
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	leaf->set_local_to_scene(p_local);
	leaf->value = p_value;
	return leaf;
}

TEST_F(ResourceLocalSceneTest, CopiesALocalResourceUsedTwiceOnceAndSharesTheRest) {
	Ref<TestLeafResource> local = make_leaf(true, 4);
	Ref<TestLeafResource> shared = make_leaf(false);
	Ref<TestHolderResource> source = make_resource<TestHolderResource>();
	source->set_local_to_scene(true);
	source->set_name("holder");
	// The same local leaf is reachable in four ways: through sub, twice in items and once in the
	// nested array. All four must lead to a single copy.
	source->sub = local.ptr();
	source->never = shared.ptr();
	source->items.push_back(Variant(local.ptr()));
	source->items.push_back(Variant(local.ptr()));
	Array nested;
	nested.push_back(Variant(local.ptr()));
	source->items.push_back(nested);

	RemapCache remap;
	Ref<TestHolderResource> copy = source->duplicate_for_local_scene(scene(), remap);
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_local_scene(), scene());
	EXPECT_EQ(text(copy->get_name()), "holder");
	EXPECT_TRUE(copy->is_local_to_scene());

	const Ref<TestLeafResource> local_copy = resource_in(copy->sub);
	ASSERT_TRUE(local_copy.is_valid());
	EXPECT_NE(local_copy, local);
	EXPECT_EQ(local_copy->value, 4);
	EXPECT_EQ(local_copy->get_local_scene(), scene());
	EXPECT_EQ(resource_in(copy->items[0]), local_copy);
	EXPECT_EQ(resource_in(copy->items[1]), local_copy);
	EXPECT_EQ(resource_in(Array(copy->items[2])[0]), local_copy);
	EXPECT_EQ(remap[local], local_copy);
	// The source keeps its own values: containers were copied before the walk.
	EXPECT_EQ(resource_in(source->items[0]), local);
	// An Array shares its storage when it is stored in another, so nested is still the array
	// inside source->items. Finding the original leaf here shows that the inner level was copied
	// as well, not just the outer one.
	EXPECT_EQ(resource_in(nested[0]), local);

	// A leaf that is not local to scene is passed on as the same object: it gets no cache entry
	// and no scene.
	EXPECT_EQ(resource_in(copy->never), shared);
	EXPECT_FALSE(remap.has(shared));
	EXPECT_EQ(shared->get_local_scene(), nullptr);
}

TEST_F(ResourceLocalSceneTest, ADictionaryKeyedByALocalResourceIsKeyedByItsCopy) {
	Ref<TestLeafResource> key = make_leaf(true, 1);
	Ref<TestLeafResource> value = make_leaf(true, 2);
	Ref<TestLeafResource> plain_key = make_leaf(false);
	Dictionary table;
	table[Variant(key.ptr())] = "kept";
	table[Variant(plain_key.ptr())] = Variant(value.ptr());
	// The walk rewrites the Variant it is given, so it works on a deep duplicate and table keeps
	// its original keys and values.
	Variant walked = table.duplicate(true);

	RemapCache remap;
	remap_local_subresources(walked, scene(), remap);
	const Dictionary result = walked;
	ASSERT_EQ(result.size(), 2);
	// Replacing a key moves its entry: the old key must be gone, while the size stays 2 and "kept"
	// is found under the copy.
	EXPECT_FALSE(result.has(Variant(key.ptr())));
	const Ref<Resource> key_copy = remap[key];
	ASSERT_TRUE(key_copy.is_valid());
	EXPECT_EQ(result[Variant(key_copy.ptr())], Variant("kept"));
	EXPECT_EQ(resource_in(result[Variant(plain_key.ptr())]), remap[value]);
	EXPECT_NE(remap[value], value);
}

TEST_F(ResourceLocalSceneTest, ResourcesInACycleAreCopiedAndAssignedOnce) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	Ref<TestHolderResource> b = make_resource<TestHolderResource>();
	a->set_local_to_scene(true);
	b->set_local_to_scene(true);
	a->sub = b.ptr();
	// Closes the cycle: a refers to b through sub, and b refers back to a through its array. While
	// b is being walked, the cache has to answer for a, or the copying would never end.
	b->items.push_back(Variant(a.ptr()));

	RemapCache remap;
	Ref<TestHolderResource> a_copy = a->duplicate_for_local_scene(scene(), remap);
	Ref<TestHolderResource> b_copy = resource_in(a_copy->sub);
	ASSERT_TRUE(b_copy.is_valid());
	EXPECT_NE(b_copy, b);
	EXPECT_EQ(resource_in(b_copy->items[0]), a_copy);
	EXPECT_EQ(remap.size(), 2u);

	RemapCache in_place;
	// A fresh cache is needed, since remap already links a and b to their copies. In-place
	// assignment links each one to itself, and a hook count of 1 shows that meeting a again
	// through b did not run its hook twice.
	a->assign_local_scene(scene(), in_place);
	EXPECT_EQ(in_place[a], a);
	EXPECT_EQ(in_place[b], b);
	EXPECT_EQ(a->local_hooks, 1);
	EXPECT_EQ(b->local_hooks, 1);
	EXPECT_EQ(b->get_local_scene(), scene());

	// The holders of each pair keep one another referenced, so their counts could not drop to zero
	// without this. The cache holds references to both sources and copies too.
	a->release_all();
	a_copy->release_all();
	remap.clear();
}

TEST_F(ResourceLocalSceneTest, AssignLocalSceneMarksLocalSubresourcesOnly) {
	Ref<TestLeafResource> local = make_leaf(true);
	Ref<TestLeafResource> shared = make_leaf(false);
	Ref<TestHolderResource> holder = make_resource<TestHolderResource>();
	// The local leaf sits on the key side and the shared one on the value side, so this also shows
	// that keys are walked. The holder itself is not marked local here, yet as the root of the
	// call it is assigned and its hook runs.
	holder->table[Variant(local.ptr())] = Variant(shared.ptr());

	RemapCache remap;
	holder->assign_local_scene(scene(), remap);
	EXPECT_EQ(holder->get_local_scene(), scene());
	EXPECT_EQ(holder->local_hooks, 1);
	EXPECT_EQ(local->get_local_scene(), scene());
	EXPECT_EQ(remap[local], local);
	EXPECT_FALSE(remap.has(shared));
	EXPECT_EQ(shared->get_local_scene(), nullptr);
}

TEST_F(ResourceLocalSceneTest, CollectSubresourcesStopsAtTheResourcesFound) {
	Ref<TestLeafResource> in_key = make_leaf(false);
	Ref<TestLeafResource> deep = make_leaf(false);
	Ref<TestHolderResource> holder = make_resource<TestHolderResource>();
	Ref<TestLeafResource> behind_holder = make_leaf(false);
	holder->sub = behind_holder.ptr();
	Array inner;
	inner.push_back(Variant(deep.ptr()));
	Dictionary table;
	table[Variant(in_key.ptr())] = inner;
	table["holder"] = Variant(holder.ptr());
	Array outer;
	outer.push_back(table);
	outer.push_back(Variant(deep.ptr()));

	HashSet<Ref<Resource>> found;
	collect_subresources(outer, found);
	// deep is reached twice, under in_key and directly in outer, but the set counts it once:
	// in_key, deep and holder make 3. The holder is recorded without looking into its sub.
	EXPECT_EQ(found.size(), 3u);
	EXPECT_TRUE(found.has(in_key));
	EXPECT_TRUE(found.has(deep));
	EXPECT_TRUE(found.has(holder));
	EXPECT_FALSE(found.has(behind_holder));
}

TEST_F(ResourceLocalSceneTest, AContainerHoldingItselfIsWalkedToALimit) {
	Ref<TestLeafResource> leaf = make_leaf(false);
	Array looped;
	looped.push_back(Variant(leaf.ptr()));
	looped.push_back(looped);
	Variant value = looped;
	HashSet<Ref<Resource>> found;
	RemapCache remap;
	{
		ErrorCapture capture;
		collect_subresources(value, found);
		remap_local_subresources(value, scene(), remap);
		// One report comes from each of the two walks. Both return, and what they found before the
		// limit stays valid: the leaf is collected once, but not being local it gets no entry in
		// remap.
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Max recursion reached");
	}
	EXPECT_EQ(found.size(), 1u);
	EXPECT_EQ(remap.size(), 0u);
	looped.clear(); // Ends the container's cycle of references.
}

TEST_F(ResourceLocalSceneTest, SetupLocalToSceneAsksForSetUp) {
	Ref<Resource> resource = make_resource<Resource>();
	SetUpCounter *counter = memnew(SetUpCounter);
	resource->connect("setup_local_to_scene_requested", Callable(counter, "count"));
	resource->setup_local_to_scene();
	EXPECT_EQ(counter->calls, 1);
	memdelete(counter);
}

TEST_F(ResourceLocalSceneTest, GeneratedIdsHaveFiveCharactersAndRepeatAfterReseeding) {
	// 25 letters and 9 digits make 34 symbols; 'z' and '9' are not among them.
	const std::string alphabet = "abcdefghijklmnopqrstuvwxy012345678";
	for (int32_t i = 0; i < 2000; i++) {
		const std::string id = text(Resource::generate_scene_unique_id());
		ASSERT_EQ(id.size(), 5u);
		ASSERT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
	}
	Resource::seed_scene_unique_id(String("res://level.tscn").hash());
	std::vector<std::string> first;
	for (int32_t i = 0; i < 4; i++) {
		first.push_back(text(Resource::generate_scene_unique_id()));
	}
	Resource::seed_scene_unique_id(String("res://level.tscn").hash());
	for (int32_t i = 0; i < 4; i++) {
		EXPECT_EQ(text(Resource::generate_scene_unique_id()), first[i]);
	}

	// Every thread has its own generator: a thread's seeding leaves this one's sequence alone.
	Resource::seed_scene_unique_id(7);
	const std::string main_first = text(Resource::generate_scene_unique_id());
	std::string thread_first;
	Thread thread;
	thread.start(
			[](void *p_out) {
				Resource::seed_scene_unique_id(7);
				*static_cast<std::string *>(p_out) = text(Resource::generate_scene_unique_id());
				// If the generator were shared, this seeding would change what the main thread
				// draws next, and main_second would no longer match.
				Resource::seed_scene_unique_id(99);
			},
			&thread_first);
	thread.wait_to_finish();
	EXPECT_EQ(thread_first, main_first);
	const std::string main_second = text(Resource::generate_scene_unique_id());
	// Replays the main thread's sequence from seed 7. The first id is thrown away so that the
	// second can be compared with main_second.
	Resource::seed_scene_unique_id(7);
	Resource::generate_scene_unique_id();
	EXPECT_EQ(text(Resource::generate_scene_unique_id()), main_second);
}

TEST_F(ResourceLocalSceneTest, SetSceneUniqueIdAcceptsLettersDigitsAndUnderscores) {
	Ref<Resource> resource = make_resource<Resource>();
	ErrorCapture capture;
	resource->set_scene_unique_id("Abc_9");
	EXPECT_EQ(text(resource->get_scene_unique_id()), "Abc_9");
	resource->set_scene_unique_id("");
	EXPECT_TRUE(resource->get_scene_unique_id().is_empty());
	EXPECT_EQ(capture.count(), 0u);

	for (const char *bad : { "a-b", "ab c", "é" }) {
		// The id was empty before the loop and "a-b" has three characters, so a length of 5 shows
		// that a refused id gives way to another one rather than being kept or leaving the field
		// as it was. Decoding as UTF-8 makes "é" one letter, which is still refused.
		resource->set_scene_unique_id(String::utf8(bad));
		EXPECT_EQ(resource->get_scene_unique_id().length(), 5) << bad;
		EXPECT_EQ(capture.last().message, "The scene unique ID must contain only letters, numbers, and underscores.");
		EXPECT_EQ(capture.last().error, "Condition \"!is_valid\" is true.");
	}
}

} // namespace
