// Shortcut: skipping what is not an event, exact matching, the shared array, and the
// refusal of shortcut events.

#include "core/input/shortcut.h"

#include "core/object/property_info.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Checks Shortcut through its events array, which can hold any Variant. Reading operations skip
// what is not an event, while set_events looks through the whole array and refuses it if it
// contains a shortcut event. An ordinary event is compared with the stored ones, but an
// InputEventShortcut matches by the shortcut it carries. This helper builds arrays of mixed values
// for both cases.
Array input_events_array(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

} // namespace

TEST(Shortcut, AnEmptyShortcutMatchesOnlyItsOwnShortcutEvent) {
	Ref<Shortcut> shortcut = input_make<Shortcut>();
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(text(shortcut->get_as_text()), "None");
	EXPECT_FALSE(shortcut->matches_event(input_key(Key::A, true)));
	EXPECT_FALSE(shortcut->matches_event(Ref<InputEvent>()));

	Ref<InputEventShortcut> own = input_make<InputEventShortcut>();
	own->set_shortcut(shortcut);
	// This matches although the shortcut holds no events. The other shortcut below is just as
	// empty and does not match, so identity decides, not content.
	EXPECT_TRUE(shortcut->matches_event(own));
	Ref<InputEventShortcut> other = input_make<InputEventShortcut>();
	other->set_shortcut(input_make<Shortcut>());
	EXPECT_FALSE(shortcut->matches_event(other));

	// Elements that are not events are skipped by every reading operation.
	shortcut->set_events(input_events_array({ Variant(), Variant(5), Variant(input_make<Shortcut>().ptr()) }));
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(text(shortcut->get_as_text()), "None");
}

TEST(Shortcut, MatchesExactlyAndShowsTheFirstEvent) {
	Ref<Shortcut> shortcut = input_make<Shortcut>();
	// The null comes first, so both the validity check and the text must move past it to reach
	// Ctrl+S.
	shortcut->set_events(input_events_array({ Variant(), Variant(input_key(Key::S, false, KeyModifierMask::CTRL).ptr()),
			Variant(input_key(Key::F2, false).ptr()) }));
	EXPECT_TRUE(shortcut->has_valid_event());
	EXPECT_EQ(text(shortcut->get_as_text()), "Ctrl+S");
	// The stored event is not pressed and the incoming one is, so the pressed state does not
	// affect the match. An extra Shift does, as the next line shows.
	EXPECT_TRUE(shortcut->matches_event(input_key(Key::S, true, KeyModifierMask::CTRL)));
	EXPECT_FALSE(shortcut->matches_event(input_key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT)));
	EXPECT_TRUE(shortcut->matches_event(input_key(Key::F2, true)));
}

TEST(Shortcut, TheEventsArrayIsSharedWithItsHolder) {
	Ref<Shortcut> shortcut = input_make<Shortcut>();
	Array events;
	shortcut->set_events(events);
	// The event is added after set_events and through the getter, yet the caller's own array grows
	// to 1: all three refer to the same array.
	shortcut->get_events().push_back(Variant(input_key(Key::K, false).ptr()));
	EXPECT_TRUE(shortcut->matches_event(input_key(Key::K, true)));
	EXPECT_EQ(events.size(), 1);
}

TEST(Shortcut, ShortcutEventsAreRefusedAnywhereInTheArray) {
	Ref<Shortcut> shortcut = input_make<Shortcut>();
	const Array kept = input_events_array({ Variant(input_key(Key::A, false).ptr()) });
	shortcut->set_events(kept);

	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(shortcut.ptr());
	{
		ErrorCapture capture;
		// The valid key comes first, so a check of the first element alone would accept the array.
		// The refusal stores nothing: the text stays "A" and no change is counted.
		shortcut->set_events(input_events_array({ Variant(input_key(Key::B, false).ptr()), Variant(input_make<InputEventShortcut>().ptr()) }));
		EXPECT_EQ(capture.last().error, "Condition \"ies.is_valid()\" is true.");
		EXPECT_EQ(capture.last().message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	EXPECT_EQ(counter->calls, 0);
	EXPECT_EQ(text(shortcut->get_as_text()), "A");
	// Setting the array it already holds still counts as a change. It also proves that the counter
	// is connected, which gives the 0 above its meaning.
	shortcut->set_events(kept);
	EXPECT_EQ(counter->calls, 1);
	memdelete(counter);
}

TEST(Shortcut, TheEventsPropertyIsATypedResourceArray) {
	ClassDB::register_class<Shortcut>();
	PropertyInfo info;
	// An assertion, because the checks below read info, which means nothing if the property was
	// not found.
	ASSERT_TRUE(ClassDB::get_property_info("Shortcut", "events", &info));
	EXPECT_EQ(info.type, Variant::ARRAY);
	EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(text(info.hint_string), "24/17:InputEvent");
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}
