// ResourcePreloader: free names, renaming, the stored form and its damaged variants.

#include "scene/main/resource_preloader.h"

#include "core/object/class_db.h"
#include "scene/register_scene_types.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Pushes the arguments in order, each wrapped as a single Variant, so a PackedStringArray stays
// one nested element: preloader_array(two_names, 1) has size 2, not 3.
template <typename... V>
Array preloader_array(const V &...p_values) {
	Array array;
	(array.push_back(Variant(p_values)), ...);
	return array;
}

// SetUp runs before each test, so register_scene_types() has to bear repeated calls, and a
// preloader starts out with no entries from an earlier test.
class ResourcePreloaderTest : public testing::Test {
protected:
	ResourcePreloader *preloader = nullptr;

	void SetUp() override {
		register_scene_types();
		preloader = memnew(ResourcePreloader);
	}
	void TearDown() override { memdelete(preloader); }

	// The name given here is the resource's own, separate from the key it is stored under. The
	// tests use it to tell which resource ended up under a renamed or numbered key.
	static Ref<Resource> resource(const char *p_name) {
		Ref<Resource> made;
		made.instantiate();
		made->set_name(p_name);
		return made;
	}
	// The local Ref is gone after the return, so the resource lives on through the returned
	// Variant alone.
	static Variant resource_value(const char *p_name) {
		const Ref<Resource> made = resource(p_name);
		return Variant(static_cast<const Object *>(made.ptr()));
	}
	static std::vector<std::string> strings(const PackedStringArray &p_names) {
		std::vector<std::string> result;
		for (const String &name : p_names) {
			result.push_back(name.utf8().get_data());
		}
		return result;
	}
	// Gives the names in the preloader's own order, which is the order of adding; sorting happens
	// just in the stored form.
	std::vector<std::string> names() const { return strings(preloader->get_resource_list()); }
};
} // namespace

TEST_F(ResourcePreloaderTest, TakenNamesGetTheFirstFreeNumber) {
	preloader->add_resource("icon", resource("a"));
	preloader->add_resource("icon", resource("b"));
	preloader->add_resource("icon", resource("c"));
	EXPECT_EQ(names(), (std::vector<std::string>{ "icon", "icon 2", "icon 3" }));
	EXPECT_EQ(preloader->get_resource("icon 3")->get_name(), "c");
	// The number is appended to the name given, even when that name carries one.
	preloader->add_resource("icon 2", resource("d"));
	// "icon 2" is taken by the second add, so it serves as a plain base name and gets its own " 2"
	// instead of moving on to "icon 4".
	EXPECT_EQ(names().back(), "icon 2 2");
	// A freed name is taken again first.
	preloader->remove_resource("icon 2");
	// "icon" and "icon 3" are still there, so the search has to start again at 2 and find the gap
	// rather than continue after the highest number.
	preloader->add_resource("icon", resource("e"));
	EXPECT_EQ(preloader->get_resource("icon 2")->get_name(), "e");
}

TEST_F(ResourcePreloaderTest, RenamingMovesTheEntryToTheEndUnderAFreeName) {
	preloader->add_resource("a", resource("A"));
	preloader->add_resource("b", resource("B"));
	preloader->add_resource("c", resource("C"));
	// "b" is taken, so the entry of "a" becomes "b 2". It is put in anew and not renamed in place,
	// which turns a, b, c into b, c, b 2.
	preloader->rename_resource("a", "b");
	EXPECT_EQ(names(), (std::vector<std::string>{ "b", "c", "b 2" }));
	EXPECT_EQ(preloader->get_resource("b 2")->get_name(), "A");
	// The old entry has to leave before a free name is looked for; otherwise "c" would collide
	// with itself and come back as "c 2". The entry still moves to the end.
	preloader->rename_resource("c", "c");
	EXPECT_EQ(names(), (std::vector<std::string>{ "b", "b 2", "c" }));
}

TEST_F(ResourcePreloaderTest, MisuseIsReportedAndChangesNothing) {
	preloader->add_resource("a", resource("A"));
	struct Case {
		const char *what;
		// A plain function pointer is enough because the lambdas capture nothing; the preloader
		// comes in as the argument.
		void (*act)(ResourcePreloader *);
		const char *error;
	};
	const Case cases[] = {
		{ "add null", [](ResourcePreloader *p) { p->add_resource("b", Ref<Resource>()); }, "Condition \"p_resource.is_null()\" is true." },
		{ "remove absent", [](ResourcePreloader *p) { p->remove_resource("b"); }, "Condition \"!resources.has(p_name)\" is true." },
		{ "rename absent", [](ResourcePreloader *p) { p->rename_resource("b", "a"); }, "Condition \"!resources.has(p_from_name)\" is true." },
		{ "get absent", [](ResourcePreloader *p) { EXPECT_TRUE(p->get_resource("b").is_null()); }, "Condition \"!resources.has(p_name)\" is true. Returning: Ref<Resource>()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new capture for each case, so the count of 1 covers that case alone.
		ErrorCapture capture;
		c.act(preloader);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(names(), (std::vector<std::string>{ "a" }));
	}
	ErrorCapture capture;
	// Asking with has_resource() is the silent way to test for a name, where get_resource()
	// reports an absent one.
	EXPECT_FALSE(preloader->has_resource("b"));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ResourcePreloaderTest, TheStoredFormIsSortedAndLoadsBack) {
	const Ref<Resource> b = resource("B");
	const Ref<Resource> a = resource("A");
	preloader->add_resource("b", b);
	preloader->add_resource("a", a);
	preloader->add_resource("Z", resource("Z")); // Upper case sorts first by code point.
	EXPECT_EQ(names(), (std::vector<std::string>{ "b", "a", "Z" }));
	// The stored form is two parallel arrays, names at 0 and resources at 1. Both follow the
	// sorted names Z, a, b, so a is value 1 and b is value 2.
	const Array stored = preloader->get("resources");
	ASSERT_EQ(stored.size(), 2);
	EXPECT_EQ(strings(stored[0]), (std::vector<std::string>{ "Z", "a", "b" }));
	const Array values = stored[1];
	EXPECT_EQ(values[1].get_live_object(), a.ptr());
	EXPECT_EQ(values[2].get_live_object(), b.ptr());

	ResourcePreloader *copy = memnew(ResourcePreloader);
	copy->add_resource("old", resource("old"));
	// Loading replaces the contents instead of merging, so "old" is gone afterwards.
	copy->set("resources", stored);
	EXPECT_EQ(strings(copy->get_resource_list()), (std::vector<std::string>{ "Z", "a", "b" }));
	EXPECT_EQ(copy->get_resource("b"), b);
	memdelete(copy);

	List<PropertyInfo> properties;
	ClassDB::get_property_list("ResourcePreloader", &properties, true);
	ASSERT_EQ(properties.size(), 1);
	// Compares the whole flag word, so an extra usage flag fails the test as well as a lacking
	// one.
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
}

TEST_F(ResourcePreloaderTest, DamagedStoredFormsLeaveOnlyWhatIsSound) {
	struct Case {
		const char *what;
		Array data;
		const char *error;
		std::vector<std::string> names;
	};
	PackedStringArray two_names;
	two_names.push_back("x");
	two_names.push_back("y");
	Array one_resource;
	one_resource.push_back(resource_value("R"));
	// Values pair with names by index: 7 belongs to "x" and is skipped, while "Y" still loads
	// under "y".
	Array not_a_resource;
	not_a_resource.push_back(7);
	not_a_resource.push_back(resource_value("Y"));
	Array plain_object;
	// A plain Object is not reference counted, so the test frees it itself, after the loop has
	// finished with plain_object.
	Object *plain = memnew(Object);
	plain_object.push_back(plain);
	plain_object.push_back(resource_value("Y"));
	Array same_name;
	same_name.push_back(resource_value("first"));
	same_name.push_back(resource_value("second"));
	PackedStringArray twice;
	twice.push_back("x");
	twice.push_back("x");

	const Case cases[] = {
		{ "one element", preloader_array(two_names), "Condition \"p_data.size() != 2\" is true.", {} },
		{ "three elements", preloader_array(two_names, not_a_resource, 1), "Condition \"p_data.size() != 2\" is true.", {} },
		{ "sizes differ", preloader_array(two_names, one_resource), "Condition \"names.size() != resdata.size()\" is true.", {} },
		{ "a value that is no resource", preloader_array(two_names, not_a_resource), "Condition \"resource.is_null()\" is true. Continuing.", { "y" } },
		{ "an object that is no resource", preloader_array(two_names, plain_object), "Condition \"resource.is_null()\" is true. Continuing.", { "y" } },
		{ "wrong element types", preloader_array(3, "text"), "", {} },
		{ "a name twice", preloader_array(twice, same_name), "", { "x" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Added before each load to show that old entries go even when the new form is rejected:
		// "kept" is in none of the expected lists.
		preloader->add_resource("kept", resource("kept"));
		ErrorCapture capture;
		preloader->_set_resources(c.data);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(names(), c.names);
	}
	// Reads what the last case left behind, so "a name twice" has to stay last. The later value
	// wins over the earlier one under the same name.
	EXPECT_EQ(preloader->get_resource("x")->get_name(), "second");
	memdelete(plain);
}
