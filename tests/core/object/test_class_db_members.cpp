/*
 * Checks how the class database keeps signals, integer constants and enums for each class, and how
 * lookups walk from a derived class up to its ancestors. Every test initialises LoudEmitter, which
 * brings in Emitter, and then adds members by class name. No creator is registered, as no object
 * is made. A trailing true in a query limits it to the members of the named class itself.
 */
#include "core/object/class_db.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Signals, integer constants and enums of the class database.

namespace {

// Serves both String and StringName lists; the element type only needs a matching text overload.
template <typename T>
std::vector<std::string> texts(const List<T> &p_list) {
	std::vector<std::string> result;
	for (const T &entry : p_list) {
		result.push_back(text(entry));
	}
	return result;
}

class Emitter : public Object {
	VXCLASS(Emitter, Object);
};

class LoudEmitter : public Emitter {
	VXCLASS(LoudEmitter, Emitter);
};

} // namespace

TEST(ClassDBSignals, AddQueryAndReplace) {
	LoudEmitter::initialize_class();
	ClassDB::add_signal("Emitter", MethodInfo("fired", PropertyInfo(Variant::INT, "count")));
	ClassDB::add_signal("Emitter", MethodInfo("stopped"));
	ClassDB::add_signal("LoudEmitter", MethodInfo("shouted"));
	// A second signal of a name replaces the first.
	ClassDB::add_signal("Emitter", MethodInfo("fired", PropertyInfo(Variant::INT, "count"), PropertyInfo(Variant::BOOL, "again")));

	// Lookups go towards the ancestors only: the child finds fired, but the parent doesn't find
	// shouted. An unknown class answers false.
	EXPECT_TRUE(ClassDB::has_signal("LoudEmitter", "fired"));
	EXPECT_FALSE(ClassDB::has_signal("LoudEmitter", "fired", true));
	EXPECT_FALSE(ClassDB::has_signal("Emitter", "shouted"));
	EXPECT_FALSE(ClassDB::has_signal("Nowhere", "fired"));

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("LoudEmitter", "fired", &signal));
	// Two arguments show that the second version of fired, the one with again, is stored.
	EXPECT_EQ(signal.arguments.size(), 2);
	EXPECT_FALSE(ClassDB::get_signal("LoudEmitter", "missing", &signal));

	// A class's own signals come first, then those of its ancestors. A replaced signal keeps its
	// place: fired was added again after stopped and is still listed before it.
	List<MethodInfo> signals;
	ClassDB::get_signal_list("LoudEmitter", &signals);
	std::vector<std::string> listed;
	for (const MethodInfo &info : signals) {
		listed.push_back(text(info.name));
	}
	// Object's own signals come last.
	EXPECT_EQ(listed, (std::vector<std::string>{ "shouted", "fired", "stopped", "script_changed", "property_list_changed" }));

	ErrorCapture capture;
	ClassDB::add_signal("Nowhere", MethodInfo("lost"));
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");
	signals.clear();
	ClassDB::get_signal_list("Nowhere", &signals);
	// One report comes from the failed add and one from this query, which leaves the list empty.
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");
	EXPECT_TRUE(signals.is_empty());
}

TEST(ClassDBConstants, BindShadowAndRefuse) {
	LoudEmitter::initialize_class();
	ClassDB::bind_integer_constant("Emitter", StringName(), "LIMIT", 10);
	ClassDB::bind_integer_constant("Emitter", "Mode", "MODE_A", 0);
	ClassDB::bind_integer_constant("Emitter", "Mode", "MODE_B", 1);
	// A derived class may reuse a name from its parent: LIMIT is 99 seen from LoudEmitter and
	// stays 10 on Emitter. Within a single class a second bind is refused.
	ClassDB::bind_integer_constant("LoudEmitter", StringName(), "LIMIT", 99);

	ErrorCapture capture;
	ClassDB::bind_integer_constant("Emitter", "Other", "LIMIT", 20);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_FALSE(ClassDB::has_enum("Emitter", "Other")); // Nothing changed.
	ClassDB::bind_integer_constant("Nowhere", StringName(), "X", 1);
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");

	// Zero is both the answer for a missing constant and the real value of MODE_A, so only this
	// flag tells them apart. Callers that don't need it can leave the pointer out.
	bool success = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Emitter", "LIMIT", &success), 10);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("LoudEmitter", "LIMIT"), 99);
	EXPECT_EQ(ClassDB::get_integer_constant("LoudEmitter", "MODE_B"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("LoudEmitter", "MODE_C", &success), 0);
	EXPECT_FALSE(success);

	EXPECT_TRUE(ClassDB::has_integer_constant("LoudEmitter", "MODE_A"));
	EXPECT_FALSE(ClassDB::has_integer_constant("LoudEmitter", "MODE_A", true));
	List<String> constants;
	ClassDB::get_integer_constant_list("LoudEmitter", &constants);
	std::vector<std::string> listed = texts(constants);
	// Checked before the resize, which would otherwise pad a short list with empty strings. LIMIT
	// is listed twice, once for each level: shadowed names are not filtered out.
	ASSERT_GE(listed.size(), 5u);
	listed.resize(5); // Object's constants follow.
	EXPECT_EQ(listed, (std::vector<std::string>{ "LIMIT", "LIMIT", "MODE_A", "MODE_B", "NOTIFICATION_POSTINITIALIZE" }));

	// The walk finds the enum on Emitter, and with the walk turned off the answer is empty. LIMIT
	// was bound without an enum, so it has none to name.
	EXPECT_EQ(text(ClassDB::get_integer_constant_enum("LoudEmitter", "MODE_B")), "Mode");
	EXPECT_TRUE(ClassDB::get_integer_constant_enum("LoudEmitter", "MODE_B", true).is_empty());
	EXPECT_TRUE(ClassDB::get_integer_constant_enum("Emitter", "LIMIT").is_empty());
}

TEST(ClassDBConstants, EnumsAndBitfields) {
	LoudEmitter::initialize_class();
	ClassDB::bind_integer_constant("Emitter", "Flags", "FLAG_A", 1, false);
	ClassDB::bind_integer_constant("Emitter", "Flags", "FLAG_B", 2, true); // The latest decides.
	// A dotted enum name is cut to its second part: Emitter.Kind is kept as Kind, and A.B.C as B,
	// not C. Asking has_enum for Emitter.Kind therefore fails.
	ClassDB::bind_integer_constant("Emitter", "Emitter.Kind", "KIND_X", 0);
	ClassDB::bind_integer_constant("Emitter", "A.B.C", "DEEP", 0);
	ClassDB::bind_integer_constant("LoudEmitter", "Flags", "FLAG_C", 4, false);

	EXPECT_TRUE(ClassDB::has_enum("Emitter", "Kind"));
	EXPECT_FALSE(ClassDB::has_enum("Emitter", "Emitter.Kind"));
	EXPECT_TRUE(ClassDB::has_enum("Emitter", "B"));
	EXPECT_EQ(text(ClassDB::get_integer_constant_enum("Emitter", "DEEP")), "B");

	// Flags is listed once for each level that defines it, and ConnectFlags comes from Object.
	List<StringName> enums;
	ClassDB::get_enum_list("LoudEmitter", &enums);
	EXPECT_EQ(texts(enums), (std::vector<std::string>{ "Flags", "Flags", "Kind", "B", "ConnectFlags" }));

	// Derived first; both levels contribute.
	List<StringName> flags;
	ClassDB::get_enum_constants("LoudEmitter", "Flags", &flags);
	EXPECT_EQ(texts(flags), (std::vector<std::string>{ "FLAG_C", "FLAG_A", "FLAG_B" }));
	flags.clear();
	ClassDB::get_enum_constants("LoudEmitter", "Flags", &flags, true);
	EXPECT_EQ(texts(flags), (std::vector<std::string>{ "FLAG_C" }));

	// A non-bitfield enum of the name does not stop the walk.
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Emitter", "Flags"));
	// LoudEmitter's own Flags was bound as a plain enum, so looking at that level alone gives
	// false. The full walk goes on to Emitter, where the last bind, FLAG_B, made it a bitfield.
	EXPECT_TRUE(ClassDB::is_enum_bitfield("LoudEmitter", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("LoudEmitter", "Flags", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Emitter", "Kind"));
}
