// MissingResource: what it holds while recording and after, the order of its property
// list, and the class it is saved under.

#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MissingResourceTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
	}

	// Every listed property as "name:type:usage", in list order, without Object's "script",
	// which the object list always ends with.
	static std::vector<std::string> listed(const Object *p_object) {
		List<PropertyInfo> properties;
		p_object->get_property_list(&properties);
		std::vector<std::string> out;
		for (const PropertyInfo &p : properties) {
			if (p.name == "script") {
				continue;
			}
			out.push_back(text(p.name) + ":" + std::to_string(int32_t(p.type)) + ":" + std::to_string(p.usage));
		}
		return out;
	}
};

TEST_F(MissingResourceTest, HoldsOnlyWhatWasOfferedWhileRecording) {
	Ref<MissingResource> missing(Object::cast_to<MissingResource>(ClassDB::instantiate("MissingResource")));
	ASSERT_TRUE(missing.is_valid());
	bool valid = true;
	missing->set("speed", 3, &valid);
	EXPECT_FALSE(valid);
	missing->get("speed", &valid);
	EXPECT_FALSE(valid);

	missing->set_recording_properties(true);
	missing->set("speed", 3, &valid);
	EXPECT_TRUE(valid);
	missing->set("color", "red");
	missing->set("speed", 4); // Replaced in place, not added again.
	// A property of Resource stays Resource's.
	missing->set("resource_name", "kept");
	missing->set_recording_properties(false);

	EXPECT_EQ(text(missing->get_name()), "kept");
	missing->set("speed", 2.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(double(missing->get("speed")), 2.5);
	missing->set("other", 1, &valid);
	EXPECT_FALSE(valid);

	// Held names come last, in first-set order, typed by their value now, stored.
	std::vector<std::string> properties = listed(missing.ptr());
	const std::string stored = std::to_string(uint32_t(PROPERTY_USAGE_DEFAULT));
	ASSERT_GE(properties.size(), 4u);
	EXPECT_EQ(properties[properties.size() - 2], "speed:" + std::to_string(int32_t(Variant::FLOAT)) + ":" + stored);
	EXPECT_EQ(properties.back(), "color:" + std::to_string(int32_t(Variant::STRING)) + ":" + stored);
	EXPECT_EQ(properties.end()[-3], "recording_properties:" + std::to_string(int32_t(Variant::BOOL)) + ":0");
	EXPECT_EQ(properties.end()[-4], "original_class:" + std::to_string(int32_t(Variant::STRING)) + ":0");
	// Resource's own properties come before.
	size_t resource_name_at = 0;
	for (size_t i = 0; i < properties.size(); i++) {
		if (properties[i].rfind("resource_name:", 0) == 0) {
			resource_name_at = i;
		}
	}
	EXPECT_LT(resource_name_at, properties.size() - 4);
}

TEST_F(MissingResourceTest, IsSavedUnderItsOriginalClass) {
	Ref<MissingResource> missing;
	missing.instantiate();
	EXPECT_EQ(text(missing->get_save_class()), "");
	missing->set("original_class", "GoneClass");
	EXPECT_EQ(text(missing->get_save_class()), "GoneClass");
	EXPECT_EQ(text(String(missing->get("original_class"))), "GoneClass");
	missing->set("recording_properties", true);
	EXPECT_TRUE(missing->is_recording_properties());
}

} // namespace
