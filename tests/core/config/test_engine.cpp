/*
 * Exercises the Engine object by building local instances in each test, calling the setters and
 * reading the results back through the getters. Errors the engine reports are collected by an
 * ErrorCapture whose count grows through a test, so the expected counts are cumulative and depend
 * on the order of the calls. Credit, licence and version results are compared with the compiled-in
 * tables and macros, and those tables also get a consistency check of their own. The helpers at
 * the top turn engine strings, dictionaries and arrays into forms that the assertions can compare.
 */
#include "core/config/engine.h"

#include "core/config/engine_credits.h"
#include "core/io/logger.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant_internal.h"
#include "core/version.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/recording_logger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Goes through UTF-8, so text outside ASCII survives as bytes. The result is a copy and outlives
// the temporary buffer that utf8() returns.
std::string to_std(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The keys of a Dictionary, in its order.
std::vector<std::string> keys_of(const Dictionary &p_dictionary) {
	List<Variant> keys;
	p_dictionary.get_key_list(&keys);
	std::vector<std::string> names;
	for (const Variant &key : keys) {
		// stringify() lets a key of another Variant type be compared as text too.
		names.push_back(to_std(key.stringify()));
	}
	return names;
}

// The result refers to data held by p_value, so it may be used only while that Variant lives.
// ASSERT_EQ needs a void function, so the type check is a non-fatal EXPECT_EQ.
const Dictionary &as_dictionary(const Variant &p_value) {
	EXPECT_EQ(p_value.get_type(), Variant::DICTIONARY);
	return *VariantInternal::get_dictionary(&p_value);
}

// Follows the same lifetime rule as as_dictionary: the reference is good only as long as p_value
// is.
const Array &as_array(const Variant &p_value) {
	EXPECT_EQ(p_value.get_type(), Variant::ARRAY);
	return *VariantInternal::get_array(&p_value);
}

// Registered objects are never touched by the registry: any distinct addresses will do.
Object *fake_object(int &p_storage) {
	// The int is taken by reference, so two results compare equal exactly when they come from the
	// same variable.
	return reinterpret_cast<Object *>(&p_storage);
}

} // namespace

// The constructor sets the singleton pointer and the destructor clears it. The first check needs a
// process with no other Engine alive, so a test that left one behind would break this one.
TEST(Engine, StartsWithItsDefaultsAndIsTheSingletonWhileItLives) {
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	{
		Engine engine;
		EXPECT_EQ(Engine::get_singleton(), &engine);
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
		EXPECT_EQ(engine.get_physics_jitter_fix(), 0.5);
		EXPECT_EQ(engine.get_time_scale(), 1.0);
		EXPECT_EQ(engine.get_max_fps(), 0);
		EXPECT_EQ(engine.get_frames_per_second(), 1.0);
		EXPECT_EQ(engine.get_gpu_index(), -1);
		// The initial 0 is below what the setter stores: set_audio_output_latency(0) ends up as 1
		// in the clamping test.
		EXPECT_EQ(engine.get_audio_output_latency(), 0);
		EXPECT_EQ(engine.get_frame_delay(), 0u);
		EXPECT_EQ(engine.get_frames_drawn(), 0u);
		EXPECT_EQ(engine.get_physics_frames(), 0u);
		EXPECT_EQ(engine.get_process_frames(), 0u);
		EXPECT_EQ(engine.get_physics_interpolation_fraction(), 0.0);
		EXPECT_FALSE(engine.is_in_physics_frame());
		EXPECT_FALSE(engine.is_abort_on_gpu_errors_enabled());
		EXPECT_FALSE(engine.is_validation_layers_enabled());
		EXPECT_FALSE(engine.is_generate_spirv_debug_info_enabled());
		EXPECT_FALSE(engine.is_extra_gpu_memory_tracking_enabled());
		EXPECT_FALSE(engine.is_embedded_in_editor());
		EXPECT_TRUE(engine.is_printing_header());
		EXPECT_TRUE(engine.get_write_movie_path().is_empty());
		EXPECT_TRUE(engine.get_shader_cache_path().is_empty());
		EXPECT_EQ(engine.get_architecture_name(), "x86_64");
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);

	// The last one made is the singleton; an older one going leaves it be.
	Engine *older = new Engine;
	Engine *newer = new Engine;
	EXPECT_EQ(Engine::get_singleton(), newer);
	// The destructor must clear the pointer only when it points to the object being destroyed.
	// Clearing it regardless would leave nullptr here while newer is still alive.
	delete older;
	EXPECT_EQ(Engine::get_singleton(), newer);
	delete newer;
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

// Two policies are checked. The physics tick rate and step limit refuse values of 0 or less with a
// report and keep the old value, while the other limits are corrected silently.
TEST(Engine, RatesAndLimitsAreValidatedOrClamped) {
	Engine engine;
	ErrorCapture capture;

	engine.set_physics_ticks_per_second(0);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	// Fatal, because capture.last() has something to return only once a report exists.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_ips <= 0\" is true.");
	EXPECT_EQ(capture.last().message, "Engine iterations per second must be greater than 0.");

	engine.set_max_physics_steps_per_frame(-1);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"p_max_physics_steps <= 0\" is true.");
	EXPECT_EQ(capture.last().message, "Maximum number of physics steps per frame must be greater than 0.");

	engine.set_physics_ticks_per_second(120);
	engine.set_max_physics_steps_per_frame(3);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 3);

	// One setter call and the value its getter must then give. Results are widened to double so
	// that integer and floating-point limits fit one table; the integers used here convert
	// exactly.
	struct Clamp {
		const char *what;
		std::function<void(Engine &)> set;
		std::function<double(Engine &)> get;
		double stored;
	};
	// The rows share one engine and run in order, each storing over earlier values. A max fps of
	// -5 becomes 0, a latency of 0 becomes 1 and a jitter fix of -0.1 becomes 0. A jitter fix of 2
	// and a time scale of -3 are stored as given, so the time scale has no lower bound at 0.
	const Clamp clamps[] = {
		{ "max fps -5", [](Engine &e) { e.set_max_fps(-5); }, [](Engine &e) { return double(e.get_max_fps()); }, 0 },
		{ "max fps 144", [](Engine &e) { e.set_max_fps(144); }, [](Engine &e) { return double(e.get_max_fps()); }, 144 },
		{ "latency 0", [](Engine &e) { e.set_audio_output_latency(0); }, [](Engine &e) { return double(e.get_audio_output_latency()); }, 1 },
		{ "latency 15", [](Engine &e) { e.set_audio_output_latency(15); }, [](Engine &e) { return double(e.get_audio_output_latency()); }, 15 },
		{ "jitter -0.1", [](Engine &e) { e.set_physics_jitter_fix(-0.1); }, [](Engine &e) { return e.get_physics_jitter_fix(); }, 0 },
		{ "jitter 2", [](Engine &e) { e.set_physics_jitter_fix(2); }, [](Engine &e) { return e.get_physics_jitter_fix(); }, 2 },
		{ "time scale -3", [](Engine &e) { e.set_time_scale(-3); }, [](Engine &e) { return e.get_time_scale(); }, -3 },
	};
	for (const Clamp &c : clamps) {
		// Every row fails on the same assertion line, so the trace is what names the row.
		SCOPED_TRACE(c.what);
		c.set(engine);
		EXPECT_EQ(c.get(engine), c.stored);
	}
	EXPECT_EQ(capture.count(), 2u); // Clamping reports nothing.

	engine.set_time_scale(0.25);
	// Freezing masks the scale and does not overwrite it: the getter gives 0 while frozen, and
	// 0.25 returns without being set again.
	engine.set_freeze_time_scale(true);
	EXPECT_EQ(engine.get_time_scale(), 0.0);
	engine.set_freeze_time_scale(false);
	EXPECT_EQ(engine.get_time_scale(), 0.25);
}

// set_frame_server_synced marks the current frame, and increment_frames_drawn closes it, adding
// one to the run if it was marked and resetting the run to 0 if not. Closing must also drop the
// mark, or the third frame would count as synced. Marked, marked, unmarked therefore gives 2 and
// then 0, while the drawn frames go on to 3.
TEST(Engine, DrawnFramesCountTheRunOfServerSynchronisations) {
	Engine engine;
	engine.set_frame_server_synced();
	engine.increment_frames_drawn();
	engine.set_frame_server_synced();
	engine.increment_frames_drawn();
	EXPECT_EQ(engine.get_server_syncs(), 2);
	engine.increment_frames_drawn(); // A frame without one ends the run.
	EXPECT_EQ(engine.get_server_syncs(), 0);
	EXPECT_EQ(engine.get_frames_drawn(), 3u);
}

// Takes one registry through adding, a duplicate, lookups, removal and adding again. Each refused
// call adds one report, so moving a step changes the counts expected after it.
TEST(Engine, SingletonRegistryKeepsTheFirstAndReportsUnknownNames) {
	Engine engine;
	ErrorCapture capture;
	int a = 0, b = 0, c = 0;
	engine.add_singleton(Engine::Singleton("Alpha", fake_object(a), "AlphaClass"));
	Engine::Singleton user("Beta", fake_object(b));
	// Flagged before registration, so that is_singleton_user_created has both a true and a false
	// case to answer.
	user.user_created = true;
	engine.add_singleton(user);
	EXPECT_EQ(capture.count(), 0u);

	// The same name with a different object is refused, and the lookup below must still give a,
	// not c.
	engine.add_singleton(Engine::Singleton("Alpha", fake_object(c)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.last().message, "Can't register singleton 'Alpha' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Alpha"), fake_object(a));

	EXPECT_EQ(engine.get_singleton_object("Nope"), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Failed to retrieve non-existent singleton 'Nope'.");

	EXPECT_TRUE(engine.is_singleton_user_created("Beta"));
	EXPECT_FALSE(engine.is_singleton_user_created("Alpha"));
	EXPECT_FALSE(engine.is_singleton_user_created("Nope"));
	// The queries for Beta and Alpha report nothing; the unknown name alone takes the count from 2
	// to 3.
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");

	List<Engine::Singleton> listed;
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed.get(0).name, StringName("Alpha"));
	EXPECT_EQ(listed.get(0).class_name, StringName("AlphaClass"));
	EXPECT_FALSE(listed.get(0).user_created);
	EXPECT_FALSE(listed.get(0).editor_only);
	EXPECT_EQ(listed.get(1).name, StringName("Beta"));

	engine.remove_singleton("Alpha");
	EXPECT_FALSE(engine.has_singleton("Alpha"));
	// Removing a name that is already gone is reported, not silently accepted.
	engine.remove_singleton("Alpha");
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");
	// The name is free again.
	engine.add_singleton(Engine::Singleton("Alpha", fake_object(c)));
	EXPECT_EQ(engine.get_singleton_object("Alpha"), fake_object(c));
	listed.clear();
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), 2);
	// Alpha was registered again after Beta, so it now comes second. The list follows registration
	// order, not the alphabet, and a removed name does not get its old place back.
	EXPECT_EQ(listed.get(0).name, StringName("Beta"));
}

// A patch of 0 is dropped together with its dot: 4, 4, 0 gives 4.4 and 4, 4, 1 gives 4.4.1. A
// minor number of 0 stays, as in 10.0.
TEST(Engine, VersionTextLeavesOutAZeroPatch) {
	Engine engine;
	EXPECT_EQ(engine.get_version_string(), "4.4-stable (custom_build)");
	EXPECT_EQ(Engine::make_version_string(4, 4, 1, "stable", "custom_build"), "4.4.1-stable (custom_build)");
	EXPECT_EQ(Engine::make_version_string(10, 0, 0, "beta", "x"), "10.0-beta (x)");
	// 263168 is 0x040400, which matches major 4, minor 4 and patch 0 with one byte each.
	EXPECT_EQ(VEXON_VERSION_HEX, 263168);

	// Forty lower-case hexadecimal digits, or "unknown" when the build did not know.
	const std::string hash = to_std(engine.get_version_hash());
	if (hash != "unknown") {
		EXPECT_EQ(hash.size(), 40u);
		// npos means that no character outside the set was found, which also rules out upper-case
		// digits.
		EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
	}
}

TEST(Engine, VersionInfoListsItsKeysInOrder) {
	Engine engine;
	const Dictionary info = engine.get_version_info();
	const std::vector<std::string> expected_keys = { "major", "minor", "patch", "hex", "status", "build", "hash",
		"timestamp", "string" };
	// The vectors are compared element by element, so swapping two entries fails the test even
	// when no value changes.
	EXPECT_EQ(keys_of(info), expected_keys);
	EXPECT_EQ(info["major"], Variant(4));
	EXPECT_EQ(info["minor"], Variant(4));
	EXPECT_EQ(info["patch"], Variant(0));
	EXPECT_EQ(info["hex"], Variant(263168));
	EXPECT_EQ(info["status"], Variant("stable"));
	EXPECT_EQ(info["build"], Variant("custom_build"));
	EXPECT_EQ(info["hash"], Variant(engine.get_version_hash()));
	// The cast gives Variant a 64-bit integer whatever type the macro expands to.
	EXPECT_EQ(info["timestamp"], Variant(int64_t(VEXON_VERSION_TIMESTAMP)));
	EXPECT_EQ(info["string"], Variant("4.4-stable (custom_build)"));
	// Each call builds a new value.
	EXPECT_FALSE(engine.get_version_info().is_same_instance(info));
}

// For authors and donors only the group names and element types are checked, so editing the people
// listed does not break the test. Components and licences are compared with their tables.
TEST(Engine, CreditAndLicenceInfoFollowTheTables) {
	Engine engine;
	const Dictionary authors = engine.get_author_info();
	// The extra parentheses keep the commas of the initialiser list from being read as separators
	// between macro arguments.
	EXPECT_EQ(keys_of(authors), (std::vector<std::string>{ "lead_developers", "project_managers", "founders", "developers" }));
	const Dictionary donors = engine.get_donor_info();
	EXPECT_EQ(keys_of(donors), (std::vector<std::string>{ "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" }));
	for (const Dictionary *info : { &authors, &donors }) {
		List<Variant> keys;
		info->get_key_list(&keys);
		for (const Variant &key : keys) {
			const Array &names = as_array((*info)[key]);
			for (int32_t i = 0; i < names.size(); i++) {
				EXPECT_EQ(names[i].get_type(), Variant::STRING);
			}
		}
	}

	const TypedArray<Dictionary> components = engine.get_copyright_info();
	EXPECT_EQ(components.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(components.size(), COPYRIGHT_INFO_COUNT);
	// The engine first, then every library the program links, each under its licence.
	const std::pair<const char *, const char *> linked[] = {
		{ "Vexon Engine", "Expat" },
		{ "Mbed TLS", "Apache-2.0" },
		{ "zlib", "Zlib" },
		{ "Zstandard", "BSD-3-clause" },
		{ "Brotli", "Expat" },
		{ "MiniZip", "Zlib" },
		{ "Clipper", "BSL-1.0" },
		{ "Unicode Character Database", "Unicode" },
		{ "libpng", "Libpng" },
		{ "libwebp", "BSD-3-clause" },
		{ "libjpeg-turbo", "IJG" },
	};
	ASSERT_EQ(components.size(), int32_t(std::size(linked)));
	for (int32_t i = 0; i < components.size(); i++) {
		const Dictionary &component = as_dictionary(components[i]);
		EXPECT_EQ(component["name"], Variant(linked[i].first));
		// Looks at the first part only. Further parts of a component are compared with the table
		// in the next loop.
		EXPECT_EQ(as_dictionary(as_array(component["parts"])[0])["license"], Variant(linked[i].second)) << linked[i].first;
	}
	// The loop above ties names and licences to literals; this one checks that the dictionaries
	// mirror the nested tables. Together they notice both a changed table and a wrong conversion.
	for (int32_t i = 0; i < components.size(); i++) {
		const Dictionary &component = as_dictionary(components[i]);
		EXPECT_EQ(keys_of(component), (std::vector<std::string>{ "name", "parts" }));
		EXPECT_EQ(component["name"], Variant(COPYRIGHT_INFO[i].name));
		const Array &parts = as_array(component["parts"]);
		ASSERT_EQ(parts.size(), COPYRIGHT_INFO[i].part_count);
		for (int32_t p = 0; p < parts.size(); p++) {
			const Dictionary &part = as_dictionary(parts[p]);
			EXPECT_EQ(keys_of(part), (std::vector<std::string>{ "files", "copyright", "license" }));
			EXPECT_EQ(as_array(part["files"]).size(), COPYRIGHT_INFO[i].parts[p].file_count);
			EXPECT_EQ(as_array(part["copyright"]).size(), COPYRIGHT_INFO[i].parts[p].copyright_count);
			EXPECT_EQ(part["license"], Variant(COPYRIGHT_INFO[i].parts[p].license));
		}
	}

	const Dictionary licenses = engine.get_license_info();
	const std::vector<std::string> keys = keys_of(licenses);
	// A repeated licence name would fall on an existing key and make the dictionary smaller, so
	// equal counts also show that the names are distinct.
	ASSERT_EQ(keys.size(), size_t(LICENSE_COUNT));
	for (int i = 0; i < LICENSE_COUNT; i++) {
		EXPECT_EQ(keys[i], LICENSE_NAMES[i]);
		EXPECT_EQ(licenses[LICENSE_NAMES[i]], Variant(String::utf8(LICENSE_BODIES[i])));
	}
}

TEST(Engine, PrintSwitchesAreTheProcessWideOnesAndTheHeaderCanBeSilenced) {
	// The switches are process-wide variables that outlive the engine, so the guard is declared
	// before anything changes them.
	OutputSwitchesGuard restore;
	Engine engine;
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(print_output_enabled);
	EXPECT_FALSE(engine.is_printing_to_stdout());
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(false);
	EXPECT_FALSE(error_output_enabled);
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_error_messages(true);

	PrintCapture capture;
	// The assertions use PrintCapture; this second capture keeps the banners out of the test
	// program's own output.
	testing::internal::CaptureStdout();
	engine.print_header("banner");
	engine.print_header_rich("[b]rich banner[/b]");
	engine.set_print_header(false);
	engine.print_header("silenced");
	engine.print_header_rich("silenced");
	// The text is dropped, but the call is needed to end the capture, as another cannot start
	// before that.
	testing::internal::GetCapturedStdout();
	const std::vector<PrintCapture::Printed> printed = capture.printed();
	// Four header calls, two of them after set_print_header(false), must leave two entries, one
	// plain and one rich.
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].text, U"banner");
	EXPECT_FALSE(printed[0].rich);
	EXPECT_EQ(printed[1].text, U"[b]rich banner[/b]");
	EXPECT_TRUE(printed[1].rich);
}

// The tables are plain arrays with separate counts and licence names held as text, so the compiler
// cannot tell when they disagree. This test checks the links between them.
TEST(EngineCredits, TablesHoldTogether) {
	const char *const expected_licenses[] = { "Apache-2.0", "BSD-2-clause", "BSD-3-clause", "BSL-1.0", "CC0-1.0",
		"CC-BY-4.0", "Expat", "glslang", "FTL", "HarfBuzz", "MPL-2.0", "OFL-1.1", "Unicode", "Unlicense", "Zlib", "IJG", "Libpng" };
	// Fatal, so that the loop cannot run past the 17 entries of expected_licenses.
	ASSERT_EQ(LICENSE_COUNT, 17);
	for (int i = 0; i < LICENSE_COUNT; i++) {
		EXPECT_STREQ(LICENSE_NAMES[i], expected_licenses[i]);
		EXPECT_GT(strlen(LICENSE_BODIES[i]), 0u) << LICENSE_NAMES[i];
	}

	// Every component part names a licence of the table, and its counts match its arrays.
	ASSERT_GT(COPYRIGHT_INFO_COUNT, 0);
	EXPECT_STREQ(COPYRIGHT_INFO[0].name, "Vexon Engine");
	for (int i = 0; i < COPYRIGHT_INFO_COUNT; i++) {
		const ComponentCopyright &component = COPYRIGHT_INFO[i];
		SCOPED_TRACE(component.name);
		ASSERT_GT(component.part_count, 0);
		for (int p = 0; p < component.part_count; p++) {
			const ComponentCopyrightPart &part = component.parts[p];
			bool known = false;
			for (int l = 0; l < LICENSE_COUNT; l++) {
				// The match is exact and case-sensitive: a part naming "expat" would not find
				// "Expat".
				known = known || strcmp(part.license, LICENSE_NAMES[l]) == 0;
			}
			EXPECT_TRUE(known) << part.license;
			ASSERT_GT(part.file_count, 0);
			ASSERT_GT(part.copyright_count, 0);
			for (int f = 0; f < part.file_count; f++) {
				EXPECT_GT(strlen(part.files[f]), 0u);
			}
			for (int s = 0; s < part.copyright_count; s++) {
				EXPECT_GT(strlen(part.copyright_statements[s]), 0u);
			}
		}
	}

	Engine engine;
	// Only a phrase is looked for, so the rest of the licence text may change freely.
	EXPECT_NE(to_std(engine.get_license_text()).find("Permission is hereby granted"), std::string::npos);
}
