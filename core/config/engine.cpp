#include "core/config/engine.h"

#include "core/config/engine_credits.h"
#include "core/io/logger.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "core/version.h"

Engine *Engine::singleton = nullptr;

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name) :
	name(p_name), ptr(p_ptr), class_name(p_class_name) {}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- Rates and limits ---

void Engine::set_physics_ticks_per_second(int32_t p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	ips = p_ips;
}

void Engine::set_max_physics_steps_per_frame(int32_t p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
}

void Engine::set_max_fps(int32_t p_fps) {
	// The rendering device's frame pacing takes the limit too, once it exists.
	_max_fps = p_fps > 0 ? p_fps : 0;
}

void Engine::set_audio_output_latency(int32_t p_msec) {
	_audio_output_latency = p_msec > 1 ? p_msec : 1;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = p_threshold < 0 ? 0 : p_threshold;
}

// --- Frame accounting ---

void Engine::increment_frames_drawn() {
	if (frame_server_synced) {
		server_syncs++;
	} else {
		server_syncs = 0;
	}
	frame_server_synced = false;
	frames_drawn++;
}

// --- Printing ---

void Engine::set_print_to_stdout(bool p_enabled) {
	print_output_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return print_output_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	error_output_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return error_output_enabled;
}

void Engine::print_header(const String &p_string) const {
	if (_print_header) {
		print_line(p_string);
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (_print_header) {
		print_rich(p_string);
	}
}

// --- Singleton registry ---

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name),
			"Can't register singleton '" + String(p_singleton.name) + "' because it already exists.");
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	for (const Singleton &entry : singletons) {
		p_singletons->push_back(entry);
	}
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	Object *const *E = singleton_ptrs.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, "Failed to retrieve non-existent singleton '" + String(p_name) + "'.");
	return *E;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &entry : singletons) {
		if (entry.name == p_name && entry.user_created) {
			return true;
		}
	}
	return false;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E != nullptr; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

// --- Build information ---

String Engine::make_version_string(int32_t p_major, int32_t p_minor, int32_t p_patch, const char *p_status, const char *p_build) {
	String text = String::num_int64(p_major) + "." + String::num_int64(p_minor);
	if (p_patch != 0) {
		text += "." + String::num_int64(p_patch);
	}
	return text + "-" + String(p_status) + " (" + String(p_build) + ")";
}

String Engine::get_version_string() const {
	return make_version_string(VEXON_VERSION_MAJOR, VEXON_VERSION_MINOR, VEXON_VERSION_PATCH, VEXON_VERSION_STATUS,
			VEXON_VERSION_BUILD);
}

String Engine::get_version_hash() const {
	return VEXON_VERSION_HASH[0] != '\0' ? String(VEXON_VERSION_HASH) : String("unknown");
}

Dictionary Engine::get_version_info() const {
	Dictionary info;
	info["major"] = VEXON_VERSION_MAJOR;
	info["minor"] = VEXON_VERSION_MINOR;
	info["patch"] = VEXON_VERSION_PATCH;
	info["hex"] = VEXON_VERSION_HEX;
	info["status"] = VEXON_VERSION_STATUS;
	info["build"] = VEXON_VERSION_BUILD;
	info["hash"] = get_version_hash();
	info["timestamp"] = VEXON_VERSION_TIMESTAMP;
	info["string"] = get_version_string();
	return info;
}

namespace {

// A credits list under its key.
struct NamedList {
	const char *key;
	const char *const *names; // Null-terminated.
};

// The lists, in order, each as an Array of its names.
Dictionary named_lists(const NamedList *p_lists, size_t p_count) {
	Dictionary info;
	for (size_t i = 0; i < p_count; i++) {
		Array names;
		for (const char *const *name = p_lists[i].names; *name != nullptr; name++) {
			names.push_back(String::utf8(*name));
		}
		info[p_lists[i].key] = names;
	}
	return info;
}

Array text_array(const char *const *p_texts, int32_t p_count) {
	Array texts;
	for (int32_t i = 0; i < p_count; i++) {
		texts.push_back(String::utf8(p_texts[i]));
	}
	return texts;
}

} // namespace

Dictionary Engine::get_author_info() const {
	static const NamedList authors[] = {
		{ "lead_developers", AUTHORS_LEAD_DEVELOPERS },
		{ "project_managers", AUTHORS_PROJECT_MANAGERS },
		{ "founders", AUTHORS_FOUNDERS },
		{ "developers", AUTHORS_DEVELOPERS },
	};
	return named_lists(authors, sizeof(authors) / sizeof(authors[0]));
}

Dictionary Engine::get_donor_info() const {
	static const NamedList donors[] = {
		{ "patrons", DONORS_PATRONS },
		{ "platinum_sponsors", DONORS_SPONSORS_PLATINUM },
		{ "gold_sponsors", DONORS_SPONSORS_GOLD },
		{ "silver_sponsors", DONORS_SPONSORS_SILVER },
		{ "diamond_members", DONORS_MEMBERS_DIAMOND },
		{ "titanium_members", DONORS_MEMBERS_TITANIUM },
		{ "platinum_members", DONORS_MEMBERS_PLATINUM },
		{ "gold_members", DONORS_MEMBERS_GOLD },
	};
	return named_lists(donors, sizeof(donors) / sizeof(donors[0]));
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	TypedArray<Dictionary> components;
	for (int32_t i = 0; i < COPYRIGHT_INFO_COUNT; i++) {
		const ComponentCopyright &component = COPYRIGHT_INFO[i];
		Array parts;
		for (int32_t p = 0; p < component.part_count; p++) {
			const ComponentCopyrightPart &part = component.parts[p];
			Dictionary part_info;
			part_info["files"] = text_array(part.files, part.file_count);
			part_info["copyright"] = text_array(part.copyright_statements, part.copyright_count);
			part_info["license"] = String::utf8(part.license);
			parts.push_back(part_info);
		}
		Dictionary component_info;
		component_info["name"] = String::utf8(component.name);
		component_info["parts"] = parts;
		components.push_back(component_info);
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (int32_t i = 0; i < LICENSE_COUNT; i++) {
		licenses[String::utf8(LICENSE_NAMES[i])] = String::utf8(LICENSE_BODIES[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String(ENGINE_LICENSE_TEXT);
}
