// The class registration templates: what a concrete and an abstract registration write, and
// the custom-data hook that a family of classes inherits.

#include "core/object/class_db.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A family that records its file extension for the class that declares the hook.
class HookFamily : public Object {
	VXCLASS(HookFamily, Object);

public:
	static void custom_data_hook() { ClassDB::add_resource_base_extension("fam", "HookFamily"); }
};

class HookMember : public HookFamily {
	VXCLASS(HookMember, HookFamily);
};

// A second family that claims the same extension later.
class HookRival : public Object {
	VXCLASS(HookRival, Object);

public:
	static void custom_data_hook() { ClassDB::add_resource_base_extension("fam", "HookRival"); }
};

// Too big for any allocator: its creator cannot get the memory.
int huge_objects_constructed = 0;
class HugeObject : public Object {
	VXCLASS(HugeObject, Object);

public:
	char payload[size_t(1) << 46];
	HugeObject() { huge_objects_constructed++; }
};

std::vector<std::string> extensions_of(const char *p_class) {
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_class, &extensions);
	std::vector<std::string> result;
	for (const String &extension : extensions) {
		result.push_back(text(extension));
	}
	return result;
}

} // namespace

TEST(ClassRegistration, HookRunsForConcreteRegistrationsOnly) {
	// An abstract registration runs no hook, not even the class's own.
	ClassDB::register_abstract_class<HookFamily>();
	EXPECT_FALSE(ClassDB::is_resource_extension("fam"));

	// A member inherits the hook, which records for the family, not for the member.
	ClassDB::register_class<HookMember>();
	EXPECT_TRUE(ClassDB::is_resource_extension("fam"));
	ClassDB::register_class<HookRival>();
	ClassDB::register_class<HookMember>();
	EXPECT_EQ(extensions_of("HookFamily"), (std::vector<std::string>{ "fam" }));
	EXPECT_TRUE(extensions_of("HookRival").empty());
}

TEST(ClassRegistration, SecondRegistrationRestampsTheApi) {
	ClassDB::register_class<HookMember>(true);
	EXPECT_EQ(ClassDB::get_api_type("HookMember"), ClassDB::API_CORE);
	EXPECT_TRUE(ClassDB::is_virtual("HookMember"));

	ClassDB::set_current_api(ClassDB::API_EDITOR);
	ClassDB::register_abstract_class<HookMember>();
	ClassDB::set_current_api(ClassDB::API_CORE);
	// The abstract registration keeps the creator and the virtual flag.
	EXPECT_EQ(ClassDB::get_api_type("HookMember"), ClassDB::API_EDITOR);
	EXPECT_TRUE(ClassDB::can_instantiate("HookMember"));
	EXPECT_TRUE(ClassDB::is_virtual("HookMember"));
	// The base, only initialised on the way, stays unexposed and not creatable.
	EXPECT_FALSE(ClassDB::is_class_exposed("HookFamily"));
	EXPECT_FALSE(ClassDB::can_instantiate("HookFamily"));
}

TEST(ClassRegistration, AClassWithoutARecordIsReportedUnderTheTemplatesName) {
	// Initialised while the database was sealed: the class counts as initialised, but has no
	// record to fill.
	ErrorCapture capture;
	ClassDB::seal();
	HookRival::initialize_class();
	ClassDB::unseal();
	capture.clear();

	ClassDB::register_class<HookRival>();
	ClassDB::register_abstract_class<HookRival>();
	const std::vector<CapturedReport> reports = capture.reports();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "ClassDB::register_class");
	EXPECT_EQ(reports[0].line, 214);
	EXPECT_EQ(reports[1].function, "ClassDB::register_abstract_class");
	EXPECT_EQ(reports[1].line, 229);
	for (const CapturedReport &report : reports) {
		EXPECT_EQ(report.error, "Parameter \"t\" is null.");
		EXPECT_EQ(report.type, REPORT_ERROR);
	}
	// Nothing was written and no hook ran; the next registration goes ahead.
	EXPECT_FALSE(ClassDB::class_exists("HookRival"));
	EXPECT_FALSE(ClassDB::is_resource_extension("fam"));
	ClassDB::register_class<HookMember>();
	EXPECT_TRUE(ClassDB::can_instantiate("HookMember"));
}

TEST(ClassRegistration, AFailedAllocationMakesNothing) {
	ClassDB::register_class<HugeObject>();
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("HugeObject"), nullptr);
	EXPECT_EQ(huge_objects_constructed, 0);
	// Only the allocator's report.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
}
