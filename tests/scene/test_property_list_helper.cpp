// PropertyListHelper: the names it accepts, the list it makes and the owner calls behind its
// value, setter and revert operations, on a small owner with a list of items.

#include "scene/property_list_helper.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Items with a text (accessors), a weight (accessors, stored even at its default) and a tag
// that the owner serves by its full name itself.
class ItemOwner : public Object {
	VXCLASS(ItemOwner, Object);

public:
	static PropertyListHelper base_helper;
	PropertyListHelper helper;
	std::vector<String> texts;
	std::vector<String> tags;
	int32_t weight_reads = 0;

	int get_item_count() const { return int(texts.size()); }
	void set_item_text(int p_index, const String &p_text) { texts.at(p_index) = p_text; }
	String get_item_text(int p_index) const { return texts.at(p_index); }
	void set_item_weight(int, double) {}
	double get_item_weight(int) const {
		const_cast<ItemOwner *>(this)->weight_reads++;
		return 0.0;
	}

	static void fill_base_helper(const String &p_prefix) {
		base_helper.set_prefix(p_prefix);
		base_helper.set_count_getter(&ItemOwner::get_item_count);
		base_helper.add_element_property(PropertyInfo(Variant::STRING, "text"), String(), &ItemOwner::set_item_text, &ItemOwner::get_item_text);
		base_helper.add_element_property(PropertyInfo(Variant::FLOAT, "weight", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL), 0.0, &ItemOwner::set_item_weight, &ItemOwner::get_item_weight);
		base_helper.add_element_property(PropertyInfo(Variant::STRING, "tag"), String("none"));
		PropertyListHelper::register_base_helper(&base_helper);
	}

	explicit ItemOwner(int p_count = 3) :
		texts(size_t(p_count)), tags(size_t(p_count), String("none")) {
		helper.setup_for_instance(base_helper, this);
	}

protected:
	// The hooks forward every name; the tag is served here, recognised by the helper.
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (helper.property_set_value(p_name, p_value)) {
			return true;
		}
		int32_t index = -1;
		if (String(p_name).ends_with("/tag") && helper.is_property_valid(p_name, &index) && index >= 0 && index < get_item_count()) {
			tags[size_t(index)] = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (helper.property_get_value(p_name, r_ret)) {
			return true;
		}
		int32_t index = -1;
		if (String(p_name).ends_with("/tag") && helper.is_property_valid(p_name, &index) && index >= 0 && index < get_item_count()) {
			r_ret = tags[size_t(index)];
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { helper.get_property_list(p_list); }
	bool _property_can_revert(const StringName &p_name) const { return helper.property_can_revert(p_name); }
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const { return helper.property_get_revert(p_name, r_value); }
};

PropertyListHelper ItemOwner::base_helper;

class PropertyListHelperTest : public testing::Test {
protected:
	ItemOwner *owner = nullptr;

	void SetUp() override {
		ItemOwner::fill_base_helper("item_");
		owner = memnew(ItemOwner);
	}
	void TearDown() override {
		memdelete(owner);
		PropertyListHelper::free_base_helpers();
		EXPECT_FALSE(ItemOwner::base_helper.has_properties());
	}

	std::vector<std::string> listed(uint32_t p_usage_bit = 0) const {
		List<PropertyInfo> properties;
		owner->helper.get_property_list(&properties);
		std::vector<std::string> names;
		for (const PropertyInfo &info : properties) {
			if (p_usage_bit == 0 || (info.usage & p_usage_bit)) {
				names.push_back(info.name.utf8().get_data());
			}
		}
		return names;
	}
};
} // namespace

TEST_F(PropertyListHelperTest, ElementsAreListedInOrderAndDefaultsAreNotStored) {
	EXPECT_EQ(listed(), (std::vector<std::string>{ "item_0/text", "item_0/weight", "item_0/tag", "item_1/text", "item_1/weight", "item_1/tag", "item_2/text", "item_2/weight", "item_2/tag" }));
	// At their defaults only the weight (stored even when null) keeps the storage usage, and
	// it is not even read.
	EXPECT_EQ(listed(PROPERTY_USAGE_STORAGE), (std::vector<std::string>{ "item_0/weight", "item_1/weight", "item_2/weight" }));
	EXPECT_EQ(owner->weight_reads, 0);

	owner->set("item_1/text", "one");
	owner->set("item_2/tag", "gold"); // Read back through the owner for the comparison.
	EXPECT_EQ(owner->texts[1], "one");
	EXPECT_EQ(listed(PROPERTY_USAGE_STORAGE), (std::vector<std::string>{ "item_0/weight", "item_1/text", "item_1/weight", "item_2/weight", "item_2/tag" }));

	owner->texts.clear();
	EXPECT_TRUE(listed().empty());
}

TEST_F(PropertyListHelperTest, NamesAreParsedStrictlyAndIndicesRangeChecked) {
	owner->texts = { "zero", "one", "two" };
	struct Case {
		const char *name;
		bool valid;	   // is_property_valid and property_can_revert.
		int32_t index; // Stored by is_property_valid when valid.
		bool served;   // property_get_value, property_set_value and property_get_revert.
	};
	const Case cases[] = {
		{ "item_1/text", true, 1, true },
		{ "item_+1/text", true, 1, true },
		{ "item_01/text", true, 1, true },
		{ "item_3/text", true, 3, false },
		{ "item_-1/text", true, -1, false },
		// Too large for an index: never an element, and never wrapped round onto one.
		{ "item_4294967297/text", true, INT32_MAX, false },
		{ "item_99999999999999999999999/text", true, INT32_MAX, false },
		{ "item_/text", false, 0, false },
		{ "item_x/text", false, 0, false },
		{ "item_+/text", false, 0, false },
		{ "item_1 /text", false, 0, false },
		{ "item_1", false, 0, false },
		{ "item_1/unknown", false, 0, false },
		{ "item_1/text/more", false, 0, false },
		{ "other_1/text", false, 0, false },
		{ "Item_1/text", false, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		int32_t index = -7;
		EXPECT_EQ(owner->helper.is_property_valid(c.name, &index), c.valid);
		EXPECT_EQ(owner->helper.property_can_revert(c.name), c.valid);
		if (c.valid) {
			EXPECT_EQ(index, c.index);
		}
		Variant value = "untouched";
		EXPECT_EQ(owner->helper.property_get_value(c.name, value), c.served);
		EXPECT_EQ(value, c.served ? Variant("one") : Variant("untouched"));
		Variant revert = "untouched";
		EXPECT_EQ(owner->helper.property_get_revert(c.name, revert), c.served);
		EXPECT_EQ(revert, c.served ? Variant(String()) : Variant("untouched"));
		EXPECT_EQ(owner->helper.property_set_value(c.name, "changed"), c.served);
		EXPECT_EQ(owner->texts, (std::vector<String>{ "zero", c.served ? "changed" : "one", "two" }));
		owner->texts[1] = "one";
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST_F(PropertyListHelperTest, APrefixMayContainASlash) {
	PropertyListHelper::free_base_helpers();
	ItemOwner::fill_base_helper("popup/item_");
	ItemOwner *popup_owner = memnew(ItemOwner);
	popup_owner->texts[2] = "two";
	EXPECT_EQ(popup_owner->get("popup/item_2/text"), Variant("two"));
	EXPECT_FALSE(popup_owner->helper.is_property_valid("item_2/text"));
	EXPECT_EQ(popup_owner->helper.property_can_revert("popup/item_0/tag"), true);
	memdelete(popup_owner);
}

TEST_F(PropertyListHelperTest, PropertiesWithoutAccessorsAreLeftToTheOwner) {
	owner->set("item_0/tag", "red");
	EXPECT_EQ(owner->tags[0], "red");
	// Read through the owner by the full name, without coming round here again.
	Variant value;
	EXPECT_TRUE(owner->helper.property_get_value("item_0/tag", value));
	EXPECT_EQ(value, Variant("red"));
	EXPECT_FALSE(owner->helper.property_set_value("item_0/tag", "blue"));
	EXPECT_EQ(owner->tags[0], "red");
	Variant revert;
	EXPECT_TRUE(owner->helper.property_get_revert("item_0/tag", revert));
	EXPECT_EQ(revert, Variant("none"));
}

TEST_F(PropertyListHelperTest, AnInstanceCopiesItsBaseAndSharesItsBinds) {
	// A second base helper with only a count getter still has it freed at shutdown.
	static PropertyListHelper bare;
	bare.set_count_getter(&ItemOwner::get_item_count);
	PropertyListHelper::register_base_helper(&bare);

	// A later change of the base does not reach an instance made before it.
	ItemOwner::base_helper.add_element_property(PropertyInfo(Variant::INT, "late"), 0);
	EXPECT_FALSE(owner->helper.is_property_valid("item_0/late"));
	ItemOwner *later = memnew(ItemOwner(1));
	EXPECT_TRUE(later->helper.is_property_valid("item_0/late"));
	memdelete(later);

	// Registering a name again replaces the record; instances made before keep calling the
	// old binds, which stay alive until shutdown.
	ItemOwner::base_helper.add_element_property(PropertyInfo(Variant::STRING, "text"), String("new default"), &ItemOwner::set_item_text, &ItemOwner::get_item_text);
	owner->set("item_2/text", "still served");
	EXPECT_EQ(owner->get("item_2/text"), Variant("still served"));
	Variant revert;
	ASSERT_TRUE(owner->helper.property_get_revert("item_2/text", revert));
	EXPECT_EQ(revert, Variant(String()));
}
