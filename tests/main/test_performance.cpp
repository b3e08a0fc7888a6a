// Performance: the built-in monitors read from their owners, the out-of-range indices, the
// custom monitors' order, arguments, results and reports, and the names tools read it by.

#include "main/performance.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/os/os.h"
#include "scene/main/node.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

using callable_test::RecordedCall;
using callable_test::recording_callable;

// Exercises a Performance object on the stack of each test: times that are set and read back,
// monitors read from elsewhere in the engine, and custom monitors that run a stored callable on
// each read. Failures are observed through ErrorCapture, which has to exist before the call that
// reports. This helper joins a report's error and message so that one comparison covers both.
std::string report_text(const CapturedReport &p_report) {
	return p_report.error + " | " + p_report.message;
}

} // namespace

TEST(Performance, BuiltInMonitorsReadTheirOwners) {
	Performance performance;
	ASSERT_EQ(Performance::get_singleton(), &performance);
	// These fractions are exact in binary, so the table can compare doubles with plain equality.
	performance.set_process_time(0.25);
	performance.set_physics_process_time(0.5);
	performance.set_navigation_process_time(0.125);

	struct Case {
		int32_t monitor;
		double expected;
	};
	// The expected object count is taken while this table is built. Creating or freeing an Object
	// between here and the loop would make that row fail.
	const Case cases[] = {
		{ Performance::TIME_PROCESS, 0.25 },
		{ Performance::TIME_PHYSICS_PROCESS, 0.5 },
		{ Performance::TIME_NAVIGATION_PROCESS, 0.125 },
		{ Performance::MEMORY_STATIC, 0.0 },
		{ Performance::MEMORY_STATIC_MAX, 0.0 },
		{ Performance::OBJECT_COUNT, double(ObjectDB::get_instance_count()) },
		// No scene tree is the main loop here, and there is no rendering or physics server.
		{ Performance::OBJECT_NODE_COUNT, 0.0 },
		{ Performance::RENDER_VIDEO_MEM_USED, 0.0 },
		{ Performance::PHYSICS_2D_ACTIVE_OBJECTS, 0.0 },
		{ Performance::NAVIGATION_OBSTACLE_COUNT, 0.0 },
		// Not monitors: the count itself, one past it and a negative index.
		{ Performance::MONITOR_MAX, 0.0 },
		{ 40, 0.0 },
		{ -1, 0.0 },
	};
	ErrorCapture errors;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.monitor);
		// The cast lets plain integers such as 40 and -1 reach get_monitor, which the enumeration
		// itself has no names for.
		EXPECT_EQ(performance.get_monitor(Performance::Monitor(c.monitor)), c.expected);
	}
	// Indices that are not monitors give 0 silently; they must not raise a report either.
	EXPECT_EQ(errors.count(), 0u);

	// Orphan nodes count without a tree.
	const double orphans = performance.get_monitor(Performance::OBJECT_ORPHAN_NODE_COUNT);
	// The node is never added to a tree, so it counts as an orphan until it is freed. Comparing
	// with a count taken beforehand keeps the check independent of orphans that already exist.
	Node *node = memnew(Node);
	EXPECT_EQ(performance.get_monitor(Performance::OBJECT_ORPHAN_NODE_COUNT), orphans + 1);
	memdelete(node);
	EXPECT_EQ(performance.get_monitor(Performance::OBJECT_ORPHAN_NODE_COUNT), orphans);
}

TEST(Performance, CustomMonitorsKeepOrderArgumentsAndResults) {
	Performance performance;
	std::vector<RecordedCall> calls;
	ErrorCapture errors;

	performance.add_custom_monitor("b", recording_callable(&calls));
	// The time is 0 until a first monitor is added, so any positive value shows that the add was
	// recorded.
	const uint64_t first_add = performance.get_monitor_modification_time();
	EXPECT_GT(first_add, 0u);
	Array arguments;
	arguments.push_back(1);
	arguments.push_back(2);
	performance.add_custom_monitor("a", recording_callable(&calls), arguments);
	// An empty callable is accepted at registration; this monitor is never read here, only listed
	// by name.
	performance.add_custom_monitor("c", Callable());

	// Called with exactly the stored arguments, every time it is read.
	EXPECT_EQ(int64_t(performance.get_custom_monitor("a")), 2);
	// The repeated read must run the callable again. Two reads of "a" and one of "b" make the
	// three recorded calls, and the results 2 and 0 match the number of arguments each received.
	EXPECT_EQ(int64_t(performance.get_custom_monitor("a")), 2);
	EXPECT_EQ(int64_t(performance.get_custom_monitor("b")), 0);
	ASSERT_EQ(calls.size(), 3u);
	EXPECT_EQ(calls[0].arguments, (std::vector<Variant>{ 1, 2 }));
	EXPECT_EQ(calls[1].arguments, (std::vector<Variant>{ 1, 2 }));
	EXPECT_TRUE(calls[2].arguments.empty());

	// A second add under one id keeps the first callable and the first time.
	errors.clear();
	const uint64_t before_duplicate = performance.get_monitor_modification_time();
	performance.add_custom_monitor("b", Callable());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(report_text(errors.last()), "Condition \"has_custom_monitor(p_id)\" is true. | Custom monitor with id 'b' already exists.");
	EXPECT_EQ(performance.get_monitor_modification_time(), before_duplicate);
	// Still 0 from the recording callable, which shows that the empty one from the refused add did
	// not replace it.
	EXPECT_EQ(int64_t(performance.get_custom_monitor("b")), 0);

	// The order of adding was b, a, c, so removing the middle one must leave b followed by c.
	performance.remove_custom_monitor("a");
	const Array names = performance.get_custom_monitor_names();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(StringName(names[0]), StringName("b"));
	EXPECT_EQ(StringName(names[1]), StringName("c"));
	EXPECT_FALSE(performance.has_custom_monitor("a"));
}

TEST(Performance, CustomMonitorFailuresAreReported) {
	Performance performance;
	ErrorCapture errors;

	EXPECT_EQ(performance.get_custom_monitor("missing"), Variant());
	EXPECT_EQ(report_text(errors.last()), "Condition \"!has_custom_monitor(p_id)\" is true. Returning: Variant() | Custom monitor with id 'missing' doesn't exists.");
	performance.remove_custom_monitor("missing");
	EXPECT_EQ(report_text(errors.last()), "Condition \"!has_custom_monitor(p_id)\" is true. | Custom monitor with id 'missing' doesn't exists.");
	// A refused removal does not count as a modification, so the time keeps its initial 0.
	EXPECT_EQ(performance.get_monitor_modification_time(), 0u);

	// A callable that cannot run: the report carries the call's error text, the result is nil.
	Object target;
	// Adding does not check that the method exists; the failure only appears when the monitor is
	// read.
	performance.add_custom_monitor("broken", Callable(&target, "no_such_method"));
	errors.clear();
	EXPECT_EQ(performance.get_custom_monitor("broken"), Variant());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"error\" is true. Returning: return_value");
	// rfind with position 0 can only match at the start, so this is a prefix test. The length
	// check after it requires some call error text behind the prefix.
	EXPECT_EQ(errors.last().message.rfind("Error calling from custom monitor 'broken' to callable: ", 0), 0u) << errors.last().message;
	EXPECT_GT(errors.last().message.size(), strlen("Error calling from custom monitor 'broken' to callable: "));
}

TEST(Performance, ToolsFindItsMethodsAndConstantsByName) {
	// The lookups below go through ClassDB by name, so the class has to be registered first.
	ClassDB::register_class<Performance>();
	for (const char *method : { "get_monitor", "add_custom_monitor", "remove_custom_monitor", "has_custom_monitor", "get_custom_monitor",
				 "get_monitor_modification_time", "get_custom_monitor_names" }) {
		EXPECT_TRUE(ClassDB::has_method("Performance", method)) << method;
	}
	// The numbers are pinned because inserting a monitor in the middle would shift all later ones.
	// MONITOR_MAX is 39, one past the last monitor at 38.
	const std::pair<const char *, int64_t> constants[] = { { "TIME_FPS", 0 }, { "OBJECT_ORPHAN_NODE_COUNT", 10 }, { "RENDER_VIDEO_MEM_USED", 14 },
		{ "AUDIO_OUTPUT_LATENCY", 23 }, { "PIPELINE_COMPILATIONS_SPECIALIZATION", 38 }, { "MONITOR_MAX", 39 } };
	for (const auto &constant : constants) {
		bool found = false;
		// The found flag is needed because 0 is a real value here, that of TIME_FPS, and cannot
		// signal a missing name.
		EXPECT_EQ(ClassDB::get_integer_constant("Performance", constant.first, &found), constant.second) << constant.first;
		EXPECT_TRUE(found) << constant.first;
	}
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Performance", "MONITOR_MAX"), StringName("Monitor"));
}
