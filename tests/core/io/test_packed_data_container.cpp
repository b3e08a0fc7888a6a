// Tests of packed data containers: the buffer layouts byte for byte, reads by index, key and
// iteration through the script paths (Variant's keyed access and object iteration), round
// trips through the stored "__data__" property, the refusal of what cannot be packed, and
// buffers that are cut short or point outside themselves.

#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// A buffer of little-endian words.
Vector<uint8_t> pdc_words(std::initializer_list<uint32_t> p_words) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_words.size()) * 4);
	int64_t at = 0;
	for (uint32_t word : p_words) {
		encode_uint32(word, bytes.ptrw() + at);
		at += 4;
	}
	return bytes;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function that returns
// void. A failed pack is therefore recorded, and the caller still gets the container.
Ref<PackedDataContainer> pdc_packed(const Variant &p_value) {
	Ref<PackedDataContainer> container;
	container.instantiate();
	EXPECT_EQ(container->pack(p_value), OK);
	return container;
}

// Goes through the property instead of pack(), so the bytes are taken as given. That is how the
// tests feed in buffers pack() would not write.
Ref<PackedDataContainer> pdc_with_data(const Vector<uint8_t> &p_data) {
	Ref<PackedDataContainer> container;
	container.instantiate();
	container->set("__data__", p_data);
	return container;
}

// What a script's "for x in value" yields, through the object iteration protocol.
std::vector<Variant> pdc_iterate(const Variant &p_value) {
	std::vector<Variant> out;
	Variant iter;
	bool valid = false;
	if (!p_value.iter_init(iter, valid)) {
		EXPECT_TRUE(valid);
		return out;
	}
	// iter_init has already placed the iterator on the first element, so each element is read
	// before advancing. Calling iter_next first would skip element 0.
	do {
		out.push_back(p_value.iter_get(iter, valid));
		EXPECT_TRUE(valid);
	} while (p_value.iter_next(iter, valid));
	return out;
}

// Keeps the value and the flag apart because nil alone says nothing: a stored nil reads as nil
// with valid set, while a missing key reads as nil with valid clear.
struct PdcRead {
	Variant value;
	bool valid = false;
};

// A script's "value[key]".
PdcRead pdc_at(const Variant &p_value, const Variant &p_key) {
	PdcRead read;
	read.value = p_value.get_keyed(p_key, read.valid);
	return read;
}

// Arrays and dictionaries nested in a container are read back as PackedDataContainerRef objects,
// not as Array or Dictionary values. This tells such a view from a plain value.
bool pdc_is_view(const Variant &p_value) {
	return Object::cast_to<PackedDataContainerRef>(p_value.get_live_object()) != nullptr;
}

class PackedDataContainerTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_abstract_class<PackedDataContainerRef>();
	}
};

} // namespace

// Offsets count bytes from the start of the buffer. An array has a tag, a count and one offset per
// element, so three elements take 8 + 3 * 4 = 20 bytes and the first record starts at 20. A
// dictionary has three words per entry (key hash, key offset, value offset), so one entry takes 8
// + 12 = 20 bytes; its key record fills 20 to 31 and its value starts at 32.
TEST_F(PackedDataContainerTest, PacksTheDocumentedLayouts) {
	EXPECT_EQ(pdc_packed(Array())->_get_data(), pdc_words({ 0xFFFFFFFE, 0 }));

	// The second "a" shares the record of the first.
	Array list;
	list.push_back(1);
	list.push_back("a");
	list.push_back("a");
	EXPECT_EQ(pdc_packed(list)->_get_data(), pdc_words({ 0xFFFFFFFE, 3, 20, 28, 28, 2, 1, 4, 1, 'a' }));

	Dictionary dict;
	dict["x"] = 1;
	EXPECT_EQ(pdc_packed(dict)->_get_data(), pdc_words({ 0xFFFFFFFF, 1, Variant("x").hash(), 20, 32, 4, 1, 'x', 2, 1 }));

	// Objects and RIDs have no packed form: each becomes a nil record of its own.
	Array opaque;
	opaque.push_back(RID());
	opaque.push_back(memnew(Resource));
	EXPECT_EQ(pdc_packed(opaque)->_get_data(), pdc_words({ 0xFFFFFFFE, 2, 16, 20, 0, 0 }));
}

TEST_F(PackedDataContainerTest, ReadsBackEveryKindOfValue) {
	Array inner;
	inner.push_back("deep");
	inner.push_back(2.5);
	Dictionary table;
	table["name"] = "crate";
	table[7] = Vector2(1, 2);
	table[Color(1, 0, 0)] = "red";
	Array root;
	root.push_back(table);
	root.push_back(inner);
	root.push_back(Vector2i(3, -4)); // Integer vectors and colours get value records too.
	root.push_back(Color(0.5, 0.25, 1));
	root.push_back(StringName("id"));
	root.push_back(PackedInt32Array({ 1, 2, 3 }));
	root.push_back(Variant());

	// Stored and loaded again through the property, as a resource file would.
	const Ref<PackedDataContainer> packed = pdc_with_data(pdc_packed(root)->get("__data__"));
	const Variant container = packed.ptr();
	EXPECT_EQ(packed->size(), 7);
	// Starts at 2 because elements 0 and 1 are containers and come back as views, which would not
	// compare equal to the originals. Index 6 is the stored nil, which must still read as valid.
	for (int32_t i = 2; i < 7; i++) {
		const PdcRead read = pdc_at(container, i);
		EXPECT_TRUE(read.valid) << i;
		EXPECT_TRUE(read.value.hash_compare(root[i])) << i;
	}

	const PdcRead table_read = pdc_at(container, 0);
	ASSERT_TRUE(table_read.valid && pdc_is_view(table_read.value));
	EXPECT_EQ(text(pdc_at(table_read.value, "name").value), "crate");
	EXPECT_EQ(Vector2(pdc_at(table_read.value, 7).value), Vector2(1, 2));
	EXPECT_EQ(text(pdc_at(table_read.value, Color(1, 0, 0)).value), "red");
	EXPECT_FALSE(pdc_at(table_read.value, "missing").valid);
	// Dictionary keys are matched as they are: 7.5 does not become the existing key 7, although a
	// float used as an array index is truncated.
	EXPECT_FALSE(pdc_at(table_read.value, 7.5).valid);

	const Variant inner_view = pdc_at(container, 1).value;
	ASSERT_TRUE(pdc_is_view(inner_view));
	EXPECT_EQ(Object::cast_to<PackedDataContainerRef>(inner_view.get_live_object())->size(), 2);
	const std::vector<Variant> inner_items = pdc_iterate(inner_view);
	ASSERT_EQ(inner_items.size(), 2u);
	EXPECT_EQ(text(inner_items[0]), "deep");
	EXPECT_EQ(double(inner_items[1]), 2.5);
}

TEST_F(PackedDataContainerTest, IndexesArraysAndFallsBackToPropertiesOnlyAtTheRoot) {
	Array nested;
	nested.push_back("n0");
	Array root;
	root.push_back("zero");
	root.push_back("one");
	root.push_back(nested);
	const Ref<PackedDataContainer> packed = pdc_packed(root);
	packed->set_name("crates");
	const Variant container = packed.ptr();
	const Variant view = pdc_at(container, 2).value;

	// Each row is one read on the root or on the nested view, so the same kind of key can be
	// compared on both. The strings show the difference: "resource_name" reaches the root's own
	// property, but on the view it finds nothing.
	struct Case {
		Variant on;
		Variant key;
		bool valid;
		const char *value; // Expected text; null for nil.
	};
	// The row with 1 << 32 has its low 32 bits all zero, so it lands on index 0 and not out of
	// range. The indices -1 and 3 lie just outside the three elements, and negative indices do not
	// count from the end.
	const Case cases[] = {
		{ container, 1.7, true, "one" }, // A float index is truncated toward zero.
		{ container, -1, false, nullptr },
		{ container, 3, false, nullptr },
		{ container, int64_t(1) << 32, true, "zero" }, // Taken as a 32-bit integer.
		{ container, "resource_name", true, "crates" },
		{ container, "no_such_property", false, nullptr },
		{ view, 0, true, "n0" },
		{ view, 1, false, nullptr },
		{ view, "resource_name", false, nullptr },
	};
	for (const Case &c : cases) {
		const PdcRead read = pdc_at(c.on, c.key);
		EXPECT_EQ(read.valid, c.valid) << text(String(c.key));
		if (c.value) {
			EXPECT_EQ(text(read.value), c.value) << text(String(c.key));
		} else {
			EXPECT_EQ(read.value.get_type(), Variant::NIL) << text(String(c.key));
		}
	}
}

TEST_F(PackedDataContainerTest, DictionariesIterateKeysByHashAndKeepContainerKeysAsViews) {
	Dictionary dict;
	for (int32_t i = 0; i < 20; i++) {
		dict[vformat("key%d", i)] = i;
	}
	// The temporary Ref is gone after this statement, so the Variant has to hold the container
	// alive for the reads that follow.
	const Variant container = pdc_packed(dict).ptr();
	const std::vector<Variant> keys = pdc_iterate(container);
	ASSERT_EQ(keys.size(), 20u);
	for (size_t i = 0; i < keys.size(); i++) {
		if (i > 0) {
			// Uses less-or-equal because two different keys may share a hash. The order follows
			// the hashes and not the order of insertion, so a test must not expect key0 first.
			EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
		}
		// Dropping the three letters of "key" leaves the number that was stored as the value, so
		// "key17" must read back 17. This ties each key to its own value whatever the order.
		EXPECT_EQ(int64_t(pdc_at(container, keys[i]).value), String(keys[i]).substr(3).to_int());
	}

	Array array_key;
	array_key.push_back(1);
	Dictionary odd;
	odd[array_key] = "found";
	const Variant odd_container = pdc_packed(odd).ptr();
	const std::vector<Variant> odd_keys = pdc_iterate(odd_container);
	ASSERT_EQ(odd_keys.size(), 1u);
	EXPECT_TRUE(pdc_is_view(odd_keys[0]));
	EXPECT_FALSE(pdc_at(odd_container, array_key).valid); // An Array never equals a view.

	EXPECT_TRUE(pdc_iterate(pdc_packed(Array()).ptr()).empty());
}

TEST_F(PackedDataContainerTest, RefusesWhatItCannotPackAndKeepsItsData) {
	const Ref<PackedDataContainer> packed = pdc_packed(Array());
	// Keeps the bytes of a successful pack so that each refusal below can be shown to leave the
	// container unchanged.
	const Vector<uint8_t> before = packed->_get_data();
	{
		ErrorCapture capture;
		EXPECT_EQ(packed->pack(5), ERR_INVALID_DATA);
		EXPECT_EQ(capture.last().error, "Condition \"p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY\" is true. Returning: ERR_INVALID_DATA");
		EXPECT_EQ(capture.last().message, "PackedDataContainer can pack only Array and Dictionary type.");
	}

	// A container that holds itself stops at the nesting limit instead of recursing forever.
	Array loop;
	loop.push_back(1);
	loop.push_back(loop);
	Dictionary dict_loop;
	dict_loop["self"] = dict_loop;
	for (const Variant &cyclic : { Variant(loop), Variant(dict_loop) }) {
		ErrorCapture capture;
		EXPECT_EQ(packed->pack(cyclic), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(capture.last().message, "Potential infinite recursion detected. Bailing.");
		EXPECT_EQ(packed->_get_data(), before);
	}
	// Each container holds a reference to itself, so its count would never reach zero on its own.
	// Clearing breaks the cycle and lets the memory go.
	loop.clear();
	dict_loop.clear();

	// Nesting up to the limit itself still packs.
	Array deepest;
	// The starting array is empty and each pass wraps it once, so the result has
	// ENCODED_VARIANT_MAX_DEPTH + 1 arrays, with the innermost at a depth equal to the limit.
	for (int32_t i = 0; i < ENCODED_VARIANT_MAX_DEPTH; i++) {
		Array outer;
		outer.push_back(deepest);
		deepest = outer;
	}
	EXPECT_EQ(packed->pack(deepest), OK);
}

TEST_F(PackedDataContainerTest, StaysInsideEmptyCutAndCorruptBuffers) {
	{
		// Never packed: the root record lies outside the (empty) buffer.
		const Ref<PackedDataContainer> empty = pdc_with_data(Vector<uint8_t>());
		ErrorCapture capture;
		const PdcRead read = pdc_at(Variant(empty.ptr()), 0);
		// A record outside the buffer reads as nil with valid still set, so the captured report is
		// what tells this from a stored nil.
		EXPECT_TRUE(read.valid);
		EXPECT_EQ(read.value.get_type(), Variant::NIL);
		EXPECT_EQ(capture.last().error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: Variant()");
		EXPECT_EQ(empty->size(), 0);
		EXPECT_EQ(capture.last().error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0");
	}

	struct Case {
		const char *what;
		Vector<uint8_t> data;
		int32_t size;
		bool index0_valid;
		size_t reports; // From size() and one read of [0] together.
	};
	// Some rows aim at 32-bit overflow: 0x40000000 elements times 4 bytes, and 0xFFFFFFFC + 4,
	// both wrap to 0 and would pass a plain size comparison. The cut dictionary needs 8 + 2 * 12 =
	// 32 bytes but has 24. The array pointing at itself causes no report, because a view is made
	// without following its elements.
	const Case cases[] = {
		{ "count word missing", pdc_words({ 0xFFFFFFFE }), 0, false, 2 },
		{ "count beyond the buffer", pdc_words({ 0xFFFFFFFE, 0x40000000, 8 }), 0, false, 2 },
		{ "dictionary entries cut", pdc_words({ 0xFFFFFFFF, 2, 0, 8, 8, 0 }), 0, false, 2 },
		{ "element past the end", pdc_words({ 0xFFFFFFFE, 1, 400 }), 1, true, 1 },
		{ "element offset that would wrap", pdc_words({ 0xFFFFFFFE, 1, 0xFFFFFFFC }), 1, true, 1 },
		{ "element that does not decode", pdc_words({ 0xFFFFFFFE, 1, 12, 4, 100 }), 1, false, 2 }, // The decoder reports too.
		{ "element pointing at its own array", pdc_words({ 0xFFFFFFFE, 1, 0 }), 1, true, 0 },
		{ "root that is a value", pdc_words({ 2, 9 }), -1, false, 0 },
	};
	for (const Case &c : cases) {
		const Ref<PackedDataContainer> container = pdc_with_data(c.data);
		ErrorCapture capture;
		EXPECT_EQ(container->size(), c.size) << c.what;
		EXPECT_EQ(pdc_at(Variant(container.ptr()), 0).valid, c.index0_valid) << c.what;
		// Counted before the iteration below, whose own reports would otherwise be added to the
		// total.
		EXPECT_EQ(capture.count(), c.reports) << c.what;
		pdc_iterate(Variant(container.ptr())); // Must stay inside the buffer too.
	}

	// Dictionary lookups check every offset they follow.
	const Ref<PackedDataContainer> bad_key = pdc_with_data(pdc_words({ 0xFFFFFFFF, 1, Variant(1).hash(), 20, 999 }));
	ErrorCapture capture;
	EXPECT_TRUE(pdc_at(Variant(bad_key.ptr()), 1).valid == false);
	EXPECT_EQ(pdc_iterate(Variant(bad_key.ptr())).size(), 1u);
}

TEST_F(PackedDataContainerTest, ViewsOutliveTheirHandleAndReadTheCurrentBuffer) {
	Array nested;
	nested.push_back("old");
	Array root;
	root.push_back(nested);
	Ref<PackedDataContainer> packed = pdc_packed(root);
	const Variant view = pdc_at(Variant(packed.ptr()), 0).value;

	// The replacement has the same shape as the first value, so the nested array starts at byte 12
	// (tag, count, one offset) in both buffers and the old view still lands on an array.
	Array replacement_inner;
	replacement_inner.push_back("new");
	Array replacement;
	replacement.push_back(replacement_inner);
	ASSERT_EQ(packed->pack(replacement), OK);
	EXPECT_EQ(text(pdc_at(view, 0).value), "new");

	packed.unref(); // The view keeps the container alive.
	EXPECT_EQ(text(pdc_at(view, 0).value), "new");
}

TEST_F(PackedDataContainerTest, ScriptFace) {
	EXPECT_TRUE(ClassDB::can_instantiate("PackedDataContainer"));
	EXPECT_FALSE(ClassDB::can_instantiate("PackedDataContainerRef"));

	List<PropertyInfo> properties;
	ClassDB::get_property_list("PackedDataContainer", &properties, true);
	// The checks on type and usage run only when the name matches, so this flag is needed to make
	// the test fail if the property is not listed at all.
	bool found = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == StringName("__data__")) {
			found = true;
			EXPECT_EQ(info.type, Variant::PACKED_BYTE_ARRAY);
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
	EXPECT_TRUE(found);

	Ref<PackedDataContainer> packed;
	packed.instantiate();
	Array list;
	list.push_back(4);
	Callable::CallError error;
	const Variant arg = list;
	const Variant *args[1] = { &arg };
	EXPECT_EQ(int64_t(packed->callp("pack", args, 1, error)), int64_t(OK));
	// A size of 1 shows that the bound pack() stored the list in this container.
	EXPECT_EQ(int64_t(packed->callp("size", nullptr, 0, error)), 1);
}
