/*
 * Exercises the static class registry behind Object: registration, hierarchy queries, creation by
 * name, compatibility names, resource extensions and cleanup. The VXCLASS fixtures form small
 * trees (Puppy under Dog under Animal, Circle under Shape under RefCounted), and registering a
 * leaf brings in its ancestors. Expected failures are read through an ErrorCapture, which has to
 * be alive before the call that reports. The current API and Service::installed are shared static
 * state, so a test that changes one sets it back before it ends.
 */
#include "core/object/method_bind_templates.h"

#include "core/object/ref_counted.h"
#include "tests/test_host/empty_object_table.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The test main empties the class database after every test: each test registers what it
// uses.

namespace {

// Keeps the iteration order, so a comparison with a vector literal checks order as well as
// content.
std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> result;
	for (const StringName &name : p_list) {
		result.push_back(text(name));
	}
	return result;
}

std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> result;
	for (const String &entry : p_list) {
		result.push_back(text(entry));
	}
	return result;
}

class Animal : public Object {
	VXCLASS(Animal, Object);

protected:
	// Records the codes in arrival order. Dog adds no handler of its own, and a Dog is expected to
	// record a notification once, not once per class level.
	void _notification(int p_what) { received.push_back(p_what); }

public:
	std::vector<int> received;
};

class Dog : public Animal {
	VXCLASS(Dog, Animal);
};

class Puppy : public Dog {
	VXCLASS(Puppy, Dog);
};

class Plant : public Object {
	VXCLASS(Plant, Object);
};

class Shape : public RefCounted {
	VXCLASS(Shape, RefCounted);
};

class Circle : public Shape {
	VXCLASS(Circle, Shape);
};

// Registered with a factory of its own.
class Service : public Object {
	VXCLASS(Service, Object);

public:
	static Object *installed;
	// Creates nothing: it hands out whatever installed points to, null included, so ownership
	// stays with the test that set the pointer.
	static Object *_create_ptr_func(bool) { return installed; }
};
Object *Service::installed = nullptr;

} // namespace

TEST(ClassDB, RegistrationBuildsTheHierarchy) {
	// Registering the most derived class is enough: Object, Animal and Dog get their records on
	// the way, parents before children, which gives the inheriter order checked at the end.
	ClassDB::register_class<Puppy>();
	ClassDB::register_class<Plant>();

	EXPECT_TRUE(ClassDB::class_exists("Object"));
	EXPECT_TRUE(ClassDB::class_exists("Animal"));
	EXPECT_FALSE(ClassDB::class_exists("Cat"));
	EXPECT_EQ(text(ClassDB::get_parent_class("Puppy")), "Dog");
	EXPECT_EQ(text(ClassDB::get_parent_class("Animal")), "Object");
	EXPECT_TRUE(ClassDB::get_parent_class("Object").is_empty());

	Vector<StringName> chain;
	// The chain runs from the class itself up to the root: Puppy, Dog, Animal, Object, hence four
	// entries.
	ASSERT_TRUE(ClassDB::get_inheritance_chain("Puppy", chain));
	ASSERT_EQ(chain.size(), 4);
	EXPECT_EQ(text(chain[0]), "Puppy");
	EXPECT_EQ(text(chain[3]), "Object");
	// An unknown class returns false and leaves the caller's vector as it was, still with four
	// entries.
	EXPECT_FALSE(ClassDB::get_inheritance_chain("Cat", chain));
	EXPECT_EQ(chain.size(), 4);

	struct ParentCase {
		const char *class_name;
		const char *ancestor;
		bool expected;
	};
	// A class counts as its own parent only when it is registered: Puppy / Puppy is true, Cat /
	// Cat is false.
	const ParentCase parent_cases[] = {
		{ "Puppy", "Animal", true },
		{ "Puppy", "Puppy", true },
		{ "Animal", "Puppy", false },
		{ "Plant", "Animal", false },
		{ "Plant", "Object", true },
		{ "Cat", "Cat", false },
		{ "Cat", "Object", false },
	};
	for (const ParentCase &c : parent_cases) {
		EXPECT_EQ(ClassDB::is_parent_class(c.class_name, c.ancestor), c.expected) << c.class_name << " / " << c.ancestor;
	}

	// Descendants at any depth, never the class itself, in registration order.
	List<StringName> inheriters;
	ClassDB::get_inheriters_from_class("Animal", &inheriters);
	EXPECT_EQ(names(inheriters), (std::vector<std::string>{ "Dog", "Puppy" }));
	// Cleared so that the next comparison doesn't depend on whether the query appends to the list
	// or replaces it.
	inheriters.clear();
	ClassDB::get_inheriters_from_class("Object", &inheriters);
	EXPECT_EQ(names(inheriters), (std::vector<std::string>{ "Animal", "Dog", "Puppy", "Plant" }));
}

// Character codes put upper case (B is 66, Z is 90) before the underscore (95) and that before
// lower case (a is 97). A case-insensitive order would place alpha before Beta.
TEST(ClassDB, ClassListIsSortedByCharacterCodes) {
	ClassDB::_add_class2("alpha", StringName());
	ClassDB::_add_class2("Zeta", StringName());
	// Added after its parent, yet expected ahead of it: neither registration order nor the
	// hierarchy affects this list.
	ClassDB::_add_class2("Beta", "Zeta");
	ClassDB::_add_class2("_under", StringName());
	List<StringName> list;
	ClassDB::get_class_list(&list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "Beta", "Zeta", "_under", "alpha" }));
}

TEST(ClassDB, DuplicateAndOrphanClassesAreReported) {
	ErrorCapture capture;
	// The two registrations of First differ in both API and parent, so the checks further down can
	// tell which record survived.
	ClassDB::set_current_api(ClassDB::API_EDITOR);
	ClassDB::_add_class2("First", StringName());
	ClassDB::set_current_api(ClassDB::API_CORE);
	ClassDB::_add_class2("First", "Object");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"classes.has(name)\" is true.");
	EXPECT_EQ(capture.last().message, "Class 'First' already exists.");
	// The first record is untouched.
	EXPECT_EQ(ClassDB::get_api_type("First"), ClassDB::API_EDITOR);
	EXPECT_TRUE(ClassDB::get_parent_class("First").is_empty());

	// An unknown parent: the class stays, as a root, even once the parent arrives.
	capture.clear();
	ClassDB::_add_class2("Child", "Missing");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!classes.has(ti.inherits)\" is true.");
	EXPECT_EQ(capture.last().message, "");
	ClassDB::_add_class2("Missing", StringName());
	EXPECT_TRUE(ClassDB::class_exists("Child"));
	// The parent's name is still answered, while the ancestor test, the chain (one entry, Child
	// itself) and the inheriters find no link between the two. A parent has to be registered
	// before its child for those queries to connect them.
	EXPECT_EQ(text(ClassDB::get_parent_class("Child")), "Missing");
	EXPECT_FALSE(ClassDB::is_parent_class("Child", "Missing"));
	Vector<StringName> chain;
	ASSERT_TRUE(ClassDB::get_inheritance_chain("Child", chain));
	EXPECT_EQ(chain.size(), 1);
	List<StringName> inheriters;
	ClassDB::get_inheriters_from_class("Missing", &inheriters);
	EXPECT_TRUE(inheriters.is_empty());
}

TEST(ClassDB, UnknownClassQueries) {
	ErrorCapture capture;
	// For callers that expect a miss: the same empty answer as get_parent_class, but without a
	// report.
	EXPECT_TRUE(ClassDB::get_parent_class_or_empty("Nowhere").is_empty());
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_TRUE(ClassDB::get_parent_class("Nowhere").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.last().message, "Cannot get class 'Nowhere'.");

	// API_NONE is also the true answer for a class registered under API_NONE, so only the report
	// tells an unknown class from such a one.
	EXPECT_EQ(ClassDB::get_api_type("Nowhere"), ClassDB::API_NONE);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.last().message, "Cannot get class 'Nowhere'.");

	// No class is registered in this test, so this covers the hashes of an empty database and says
	// nothing about their values once classes exist.
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), 0u);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EDITOR), 0u);
}

TEST(ClassDB, ResourceExtensionsAndNativeStructs) {
	// Shape, RefCounted, Dog and Animal come in as ancestors, which gives the extension queries
	// something to find both above and below a class.
	ClassDB::register_class<Circle>();
	ClassDB::register_class<Puppy>();
	ClassDB::add_resource_base_extension("shape", "Shape");
	ClassDB::add_resource_base_extension("circ", "Circle");
	ClassDB::add_resource_base_extension("shape", "Puppy"); // The first class stays.
	ClassDB::add_resource_base_extension("pup", "Puppy");

	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	EXPECT_EQ(texts(extensions), (std::vector<std::string>{ "shape", "circ", "pup" }));
	EXPECT_TRUE(ClassDB::is_resource_extension("circ"));
	EXPECT_FALSE(ClassDB::is_resource_extension("txt"));

	struct ExtensionCase {
		const char *class_name;
		std::vector<std::string> expected;
	};
	// The whole branch through a class is searched, upwards and downwards, and the results keep
	// registration order. Dog finds only pup, through Puppy below it, because the second claim on
	// shape was dropped. Plant isn't registered in this test and yields an empty list.
	const ExtensionCase cases[] = {
		{ "Circle", { "shape", "circ" } }, // Its own and its ancestors'.
		{ "Shape", { "shape", "circ" } },  // Its own and its descendants'.
		{ "RefCounted", { "shape", "circ" } },
		{ "Dog", { "pup" } },
		{ "Plant", {} },
	};
	for (const ExtensionCase &c : cases) {
		List<String> found;
		ClassDB::get_extensions_for_type(c.class_name, &found);
		EXPECT_EQ(texts(found), c.expected) << c.class_name;
	}

	ClassDB::register_native_struct("Glyph", "int32_t index;float advance", 8);
	// Unlike an extension, a native struct of a known name is replaced: the later size, 16, takes
	// the place of 8.
	ClassDB::register_native_struct("Glyph", "int32_t index;double advance", 16);
	EXPECT_EQ(ClassDB::get_native_struct_size("Glyph"), 16u);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("Caret"), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}

TEST(ClassDB, InstantiationSendsPostinitializeOnRequest) {
	ClassDB::register_class<Dog>();

	// The notification is sent before instantiate returns, so exactly one code is already recorded
	// when the caller first sees the object.
	Object *created = ClassDB::instantiate("Dog");
	Dog *dog = Object::cast_to<Dog>(created);
	ASSERT_NE(dog, nullptr);
	EXPECT_EQ(dog->received, std::vector<int>{ Object::NOTIFICATION_POSTINITIALIZE });
	// Dog isn't reference counted, so whoever asks for an instance has to free it.
	memdelete(dog);

	Object *direct = ClassDB::instantiate_direct("Dog");
	EXPECT_EQ(Object::cast_to<Dog>(direct)->received, std::vector<int>{ Object::NOTIFICATION_POSTINITIALIZE });
	memdelete(direct);

	// Here the notification is left to the caller, who can finish its own setup first and then has
	// to send it through notify_postinitialize.
	Dog *quiet = Object::cast_to<Dog>(ClassDB::instantiate_without_postinitialization("Dog"));
	ASSERT_NE(quiet, nullptr);
	EXPECT_TRUE(quiet->received.empty());
	quiet->notify_postinitialize();
	EXPECT_EQ(quiet->received, std::vector<int>{ Object::NOTIFICATION_POSTINITIALIZE });
	memdelete(quiet);

	// A counted object starts unheld, for the caller's first Ref.
	Ref<Shape> shape;
	ClassDB::register_class<Shape>();
	// The temporary Ref is gone by the end of this statement, so the single reference counted
	// below is the one held by shape. That Ref also frees the object, which is why no memdelete
	// follows.
	shape = Ref<Shape>(Object::cast_to<Shape>(ClassDB::instantiate("Shape")));
	ASSERT_TRUE(shape.is_valid());
	EXPECT_EQ(shape->get_reference_count(), 1);
}

TEST(ClassDB, InstantiationRefusals) {
	// Covers three ways to have no creator: registered as abstract, registered by initialize_class
	// alone, and not registered at all. The first two fail on the missing creation function, the
	// third one step earlier, on the missing record.
	ClassDB::register_abstract_class<Animal>();
	Animal::initialize_class();
	Plant::initialize_class(); // Registered, but not through a template: no creation function.

	struct RefusalCase {
		const char *class_name;
		const char *error;
		const char *message;
	};
	const RefusalCase cases[] = {
		{ "Animal", "Parameter \"ti->creation_func\" is null.", "Class 'Animal' or its base class cannot be instantiated." },
		{ "Plant", "Parameter \"ti->creation_func\" is null.", "Class 'Plant' or its base class cannot be instantiated." },
		{ "Ghost", "Parameter \"ti\" is null.", "Cannot get class 'Ghost'." },
	};
	for (const RefusalCase &c : cases) {
		// A fresh capture for each row, so the count of 2 stands for one report from each of the
		// two calls.
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate(c.class_name), nullptr);
		EXPECT_EQ(ClassDB::instantiate_without_postinitialization(c.class_name), nullptr);
		ASSERT_EQ(capture.count(), 2u) << c.class_name;
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST(ClassDB, CompatibilityClassesServeOldNames) {
	ClassDB::register_class<Dog>();
	ClassDB::register_abstract_class<Animal>();
	ClassDB::add_compatibility_class("Hound", "Dog");
	ClassDB::add_compatibility_class("Animal", "Dog"); // An abstract class served by another.
	// The target has no record, but the mapping is kept all the same, as the remap query below
	// shows.
	ClassDB::add_compatibility_class("Wolf", "Ghost");

	// Hound has no record and Animal has one without a creator; instantiate turns to the mapping
	// in both cases. The remap query is stricter and consults it only when the name has no record.
	for (const char *old_name : { "Hound", "Animal" }) {
		Object *object = ClassDB::instantiate(old_name);
		ASSERT_NE(Object::cast_to<Dog>(object), nullptr) << old_name;
		// The object reports its real class, not the name it was requested by.
		EXPECT_EQ(text(object->get_class()), "Dog");
		memdelete(object);
	}
	EXPECT_TRUE(ClassDB::is_class_enabled("Hound"));

	// A registered name is never remapped; an old name is, one step only.
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Animal")), "Animal");
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Hound")), "Dog");
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Wolf")), "Ghost");
	// With neither a record nor a mapping, the name comes back as given.
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Fox")), "Fox");

	// The message names the requested class, not the target.
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Wolf"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot get class 'Wolf'.");
}

TEST(ClassDB, CapabilityQueries) {
	ClassDB::register_class<Dog>();
	// The argument marks the class as virtual. It keeps its creator, so it can still be
	// instantiated.
	ClassDB::register_class<Puppy>(true);
	ClassDB::register_abstract_class<Shape>();
	// Registered as virtual first, then as abstract: the abstract registration keeps the
	// creator and the flag.
	ClassDB::register_class<Circle>(true);
	ClassDB::register_abstract_class<Circle>();
	Plant::initialize_class();

	struct CapabilityCase {
		const char *class_name;
		bool can_instantiate;
		bool is_abstract;
		bool is_virtual;
		bool exposed;
	};
	// In these rows is_abstract is the exact opposite of can_instantiate: it tells that a creator
	// is missing, not how the class was registered. Plant and Animal (the latter present only as
	// an ancestor of Dog) therefore count as abstract. They are not exposed either, as no
	// registration template ran for them.
	const CapabilityCase cases[] = {
		{ "Dog", true, false, false, true },
		{ "Puppy", true, false, true, true },
		{ "Shape", false, true, false, true },
		{ "Circle", true, false, true, true },
		{ "Plant", false, true, false, false },
		{ "Animal", false, true, false, false },
	};
	ErrorCapture capture;
	for (const CapabilityCase &c : cases) {
		EXPECT_EQ(ClassDB::can_instantiate(c.class_name), c.can_instantiate) << c.class_name;
		EXPECT_EQ(ClassDB::is_abstract(c.class_name), c.is_abstract) << c.class_name;
		EXPECT_EQ(ClassDB::is_virtual(c.class_name), c.is_virtual) << c.class_name;
		EXPECT_EQ(ClassDB::is_class_exposed(c.class_name), c.exposed) << c.class_name;
		EXPECT_TRUE(ClassDB::is_class_enabled(c.class_name)) << c.class_name;
	}
	// For a registered class a false answer is an ordinary result and must not be reported.
	EXPECT_EQ(capture.count(), 0u);

	struct UnknownCase {
		bool (*query)(const StringName &);
		const char *error;
	};
	// An unknown class makes the queries fail with two different error texts, but the message and
	// the false answer are the same.
	const UnknownCase unknown_cases[] = {
		{ &ClassDB::can_instantiate, "Method/function failed. Returning: false" },
		{ &ClassDB::is_abstract, "Method/function failed. Returning: false" },
		{ &ClassDB::is_virtual, "Method/function failed. Returning: false" },
		{ &ClassDB::is_class_enabled, "Parameter \"ti\" is null." },
		{ &ClassDB::is_class_exposed, "Parameter \"ti\" is null." },
	};
	for (const UnknownCase &c : unknown_cases) {
		capture.clear();
		EXPECT_FALSE(c.query("Ghost"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, "Cannot get class 'Ghost'.");
	}
}

TEST(ClassDB, CustomInstanceClassUsesItsFactory) {
	ClassDB::register_custom_instance_class<Service>();
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Service"), nullptr); // Nothing installed.
	// A null from the factory is passed on in silence, whereas a missing creator would have been
	// reported.
	EXPECT_EQ(capture.count(), 0u);
	// Lives on the stack, and instantiate only passes its address through, so it must not be given
	// to memdelete.
	Object installed;
	Service::installed = &installed;
	EXPECT_EQ(ClassDB::instantiate("Service"), &installed);
	// Reset while the local object still exists; otherwise the static pointer would dangle after
	// this test.
	Service::installed = nullptr;
	// The factory returns null again by now: the answer depends on having a creator, not on what
	// it would produce.
	EXPECT_TRUE(ClassDB::can_instantiate("Service"));
}

TEST(ClassDB, ApiIsStampedAtRegistration) {
	ClassDB::set_current_api(ClassDB::API_EDITOR);
	// Object gets its record on the way to Plant, so it is stamped with the editor API as well.
	ClassDB::register_class<Plant>();
	ClassDB::set_current_api(ClassDB::API_NONE);
	ClassDB::_add_class2("Late", StringName());
	// Switched once more before the checks, so the answers below can't come from the current
	// setting, and later tests start from the core API.
	ClassDB::set_current_api(ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_api_type("Plant"), ClassDB::API_EDITOR);
	EXPECT_EQ(ClassDB::get_api_type("Object"), ClassDB::API_EDITOR);
	EXPECT_EQ(ClassDB::get_api_type("Late"), ClassDB::API_NONE);
}

TEST(ClassDB, CleanupStartsANewLifetime) {
	ClassDB::register_class<Dog>();
	ClassDB::add_compatibility_class("Hound", "Dog");
	ClassDB::add_resource_base_extension("dog", "Dog");
	ClassDB::cleanup();
	EXPECT_FALSE(ClassDB::class_exists("Dog"));
	EXPECT_FALSE(ClassDB::class_exists("Object"));
	EXPECT_FALSE(ClassDB::is_resource_extension("dog"));
	// The mapping went with the classes, so the old name is returned unchanged instead of as Dog.
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Hound")), "Hound");

	// Initialising an object registers its classes again, without a creation function until
	// a registration template runs.
	Dog dog;
	// Dog was registered before the cleanup, so this works only if the check for an earlier
	// registration doesn't outlast the records themselves.
	dog.initialize();
	EXPECT_TRUE(ClassDB::is_parent_class("Dog", "Animal"));
	EXPECT_FALSE(ClassDB::can_instantiate("Dog"));
	// Fills in the creator of the record that initialize has just made.
	ClassDB::register_class<Dog>();
	EXPECT_TRUE(ClassDB::can_instantiate("Dog"));
}

TEST(ClassDB, ConcurrentFirstUseRegistersOnce) {
	ErrorCapture capture;
	// A start gate: the threads spin on it until all of them have been created, which makes their
	// first registrations overlap as far as possible.
	std::atomic<bool> go{ false };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&go, t]() {
			while (!go.load()) {
			}
			for (int i = 0; i < 50; i++) {
				// Each thread alternates between creating and querying, and neighbours are out of
				// step: with i = 0, thread 0 creates while thread 1 queries. Nothing is registered
				// beforehand, so the first creations add classes while other threads read.
				if ((t + i) % 2 == 0) {
					Puppy *puppy = memnew(Puppy);
					memdelete(puppy);
				} else {
					// The result depends on whether another thread has registered Puppy yet, so it
					// isn't checked here.
					ClassDB::is_parent_class("Puppy", "Dog");
					List<StringName> inheriters;
					ClassDB::get_inheriters_from_class("Object", &inheriters);
				}
			}
		});
	}
	go.store(true);
	for (std::thread &thread : threads) {
		thread.join();
	}
	// Adding a class twice is reported as a duplicate, so a count of zero shows that the racing
	// threads registered each class once.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(ClassDB::is_parent_class("Puppy", "Object"));
}

namespace leak_test {
// Stands for the engine's resource class in the leak report.
class Resource : public Object {
	VXCLASS(Resource, Object);

protected:
	// The leak report can't know this test type, so it can reach the path only through the bound
	// name.
	static void _bind_methods() { ClassDB::bind_method("get_path", &Resource::get_path); }

public:
	String get_path() const { return "res://leaked.tres"; }
};
} // namespace leak_test

TEST(ClassDB, LeakReportNamesResourcePaths) {
	// Set up before the object is made, so that objects from elsewhere can't add lines to the
	// report.
	WithEmptyObjectTable empty_table;
	Object *leaked = memnew(leak_test::Resource);
	const ObjectID id = leaked->get_instance_id();
	ErrorCapture capture;
	PrintCapture prints;
	ObjectDB::cleanup(true);
	// Two lines are printed in all; only the first, the one for the leaked object, is compared.
	ASSERT_EQ(prints.count(), 2u);
	const std::u32string line = prints.printed()[0].text;
	// The captured line is UTF-32. Narrowing it character by character loses nothing, as the
	// expected text is plain ASCII.
	EXPECT_EQ(std::string(line.begin(), line.end()), "Leaked instance: Resource:" + std::to_string(uint64_t(id)) + " - Resource path: res://leaked.tres");
	// The cleanup reports the leaked object without freeing it, so it still has to be deleted
	// here.
	memdelete(leaked);
}
