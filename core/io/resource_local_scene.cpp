// Per-scene copies of local-to-scene resources, and scene unique ids.
//
// Per-scene copies: each instantiation of a scene keeps one remap cache from a source
// resource to its copy (or to itself when used in place), so a resource referenced several
// times in one instance is copied once. Resources may reference each other in a cycle; a
// resource is therefore entered in the remap cache before its own sub-resources are walked,
// so that meeting it again on the way down finds the entry instead of copying for ever.
// Only local-to-scene resources are entered early: the walks descend through no others, so
// acyclic graphs come out as if every entry were made after its walk.
//
// Containers nested inside property values are walked to the depth the containers' own
// duplication stops at; a container that holds itself would otherwise never end.
//
// Scene unique ids: five characters drawn from one PCG32 number per id, from a generator of
// each thread's own, so threads need no lock. A thread that never seeded its generator seeds
// it on the first id from the clock, the date and the global random number; savers reseed it
// with the hash of the file path, so the ids a save generates depend only on that path and
// the order in which they are drawn.

#include "core/io/resource.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

namespace {

// The depth at which container walks stop, as container duplication does.
constexpr int32_t LOCAL_SCENE_WALK_MAX_DEPTH = 100;

using RemapCache = HashMap<Ref<Resource>, Ref<Resource>>;

// The remap cache's copy of a local-to-scene resource, made and entered when missing.
Ref<Resource> local_scene_copy_of(const Ref<Resource> &p_source, Node *p_for_scene, RemapCache &p_remap_cache) {
	const Ref<Resource> *known = p_remap_cache.getptr(p_source);
	if (known != nullptr) {
		return *known;
	}
	Ref<Resource> copy = p_source->duplicate_for_local_scene(p_for_scene, p_remap_cache);
	p_remap_cache[p_source] = copy;
	return copy;
}

// The local-to-scene resource a value holds, or null.
Ref<Resource> local_scene_resource_in(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return Ref<Resource>();
	}
	Resource *resource = Object::cast_to<Resource>(p_value.get_live_object());
	if (resource == nullptr || !resource->is_local_to_scene()) {
		return Ref<Resource>();
	}
	return Ref<Resource>(resource);
}

void remap_local_subresources_at(Variant &p_value, Node *p_for_scene, RemapCache &p_remap_cache, int32_t p_depth) {
	const bool is_container = p_value.get_type() == Variant::DICTIONARY || p_value.get_type() == Variant::ARRAY;
	if (is_container && p_depth > LOCAL_SCENE_WALK_MAX_DEPTH) {
		ERR_PRINT("Max recursion reached");
		return;
	}
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> local = local_scene_resource_in(p_value);
			if (local.is_valid()) {
				p_value = Variant(local_scene_copy_of(local, p_for_scene, p_remap_cache).ptr());
			}
		} break;
		case Variant::DICTIONARY: {
			Dictionary dictionary = p_value;
			const Array keys = dictionary.keys();
			for (int32_t i = 0; i < keys.size(); i++) {
				Variant key = keys[i];
				const Ref<Resource> local = local_scene_resource_in(key);
				if (local.is_valid()) {
					const Variant copy = Variant(local_scene_copy_of(local, p_for_scene, p_remap_cache).ptr());
					if (copy != key) {
						const Variant moved = dictionary[key];
						dictionary[copy] = moved;
						dictionary.erase(key);
						key = copy;
					}
				} else if (key.get_type() != Variant::OBJECT) {
					// A container used as a key is shared: its elements change in place.
					Variant walked_key = key;
					remap_local_subresources_at(walked_key, p_for_scene, p_remap_cache, p_depth + 1);
				}
				Variant value = dictionary[key];
				remap_local_subresources_at(value, p_for_scene, p_remap_cache, p_depth + 1);
				dictionary[key] = value;
			}
		} break;
		case Variant::ARRAY: {
			Array array = p_value;
			for (int32_t i = 0; i < array.size(); i++) {
				Variant element = array[i];
				remap_local_subresources_at(element, p_for_scene, p_remap_cache, p_depth + 1);
				array.set(i, element);
			}
		} break;
		default:
			break;
	}
}

void collect_subresources_at(const Variant &p_value, HashSet<Ref<Resource>> &r_resources, int32_t p_depth) {
	const bool is_container = p_value.get_type() == Variant::DICTIONARY || p_value.get_type() == Variant::ARRAY;
	if (is_container && p_depth > LOCAL_SCENE_WALK_MAX_DEPTH) {
		ERR_PRINT("Max recursion reached");
		return;
	}
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Resource *resource = Object::cast_to<Resource>(p_value.get_live_object());
			if (resource != nullptr) {
				r_resources.insert(Ref<Resource>(resource));
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			const Array keys = dictionary.keys();
			for (int32_t i = 0; i < keys.size(); i++) {
				collect_subresources_at(keys[i], r_resources, p_depth + 1);
				collect_subresources_at(dictionary[keys[i]], r_resources, p_depth + 1);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int32_t i = 0; i < array.size(); i++) {
				collect_subresources_at(array[i], r_resources, p_depth + 1);
			}
		} break;
		default:
			break;
	}
}

// --- Scene unique ids -----------------------------------------------------------------------

constexpr char SCENE_ID_ALPHABET[] = "abcdefghijklmnopqrstuvwxy012345678";
constexpr uint32_t SCENE_ID_BASE = sizeof(SCENE_ID_ALPHABET) - 1;
constexpr int32_t SCENE_ID_LENGTH = 5;
static_assert(SCENE_ID_BASE == 34, "25 letters without 'z', then the digits without '9'");

// Seed 0 marks a generator this thread never seeded.
thread_local RandomPCG scene_id_generator(0, RandomPCG::DEFAULT_INCREMENT);

uint32_t scene_id_rotl(uint32_t p_value, uint32_t p_shift) {
	return (p_value << p_shift) | (p_value >> (32 - p_shift));
}

// One block step of 32-bit MurmurHash3, without the final mixing.
uint32_t scene_id_mix(uint32_t p_k, uint32_t p_h) {
	p_k *= 0xCC9E2D51u;
	p_k = scene_id_rotl(p_k, 15);
	p_k *= 0x1B873593u;
	p_h ^= p_k;
	p_h = scene_id_rotl(p_h, 13);
	return p_h * 5u + 0xE6546B64u;
}

uint32_t scene_id_fresh_seed() {
	const OS *os = OS::get_singleton();
	uint32_t h = 0x7F07C65u;
	if (os != nullptr) {
		h = scene_id_mix(uint32_t(os->get_ticks_usec()), h);
		const OS::DateTime date = os->get_datetime();
		h = scene_id_mix(uint32_t(date.year), h);
		h = scene_id_mix(uint32_t(date.month), h);
		h = scene_id_mix(date.day, h);
		h = scene_id_mix(date.hour, h);
		h = scene_id_mix(date.minute, h);
		h = scene_id_mix(date.second, h);
	}
	return scene_id_mix(Math::rand(), h);
}

bool scene_id_char_is_valid(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9') || p_char == '_';
}

} // namespace

// --- Per-scene copies -------------------------------------------------------------------------

void remap_local_subresources(Variant &p_value, Node *p_for_scene, RemapCache &p_remap_cache) {
	remap_local_subresources_at(p_value, p_for_scene, p_remap_cache, 0);
}

void collect_subresources(const Variant &p_value, HashSet<Ref<Resource>> &r_resources) {
	collect_subresources_at(p_value, r_resources, 0);
}

Ref<Resource> Resource::duplicate_for_local_scene(Node *p_for_scene, RemapCache &p_remap_cache) {
	List<PropertyInfo> properties;
	get_property_list(&properties);

	Ref<Resource> r = Object::cast_to<Resource>(ClassDB::instantiate(get_class_name()));
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
	r->local_scene = p_for_scene;
	if (local_to_scene) {
		// Entered before the walk, so that a cycle back to this resource ends here.
		p_remap_cache[Ref<Resource>(this)] = r;
	}

	for (const PropertyInfo &property : properties) {
		if ((property.usage & PROPERTY_USAGE_STORAGE) == 0) {
			continue;
		}
		Variant value = get(property.name).duplicate(true);
		remap_local_subresources(value, p_for_scene, p_remap_cache);
		r->set(property.name, value);
	}
	return r;
}

void Resource::assign_local_scene(Node *p_for_scene, RemapCache &p_remap_cache) {
	List<PropertyInfo> properties;
	get_property_list(&properties);

	resource_local_hook();
	local_scene = p_for_scene;
	if (local_to_scene && !p_remap_cache.has(Ref<Resource>(this))) {
		// Entered before the walk, so that a cycle back to this resource ends here.
		p_remap_cache[Ref<Resource>(this)] = Ref<Resource>(this);
	}

	for (const PropertyInfo &property : properties) {
		if ((property.usage & PROPERTY_USAGE_STORAGE) == 0) {
			continue;
		}
		HashSet<Ref<Resource>> found;
		collect_subresources(get(property.name), found);
		for (const Ref<Resource> &resource : found) {
			if (!resource->is_local_to_scene() || p_remap_cache.has(resource)) {
				continue;
			}
			p_remap_cache[resource] = resource;
			resource->assign_local_scene(p_for_scene, p_remap_cache);
		}
	}
}

void Resource::setup_local_to_scene() {
	emit_signal("setup_local_to_scene_requested");
	_call_override(_setup_local_to_scene_op, nullptr, 0, nullptr);
}

// --- Scene unique ids -------------------------------------------------------------------------

String Resource::generate_scene_unique_id() {
	if (scene_id_generator.get_seed() == 0) {
		scene_id_generator.seed(scene_id_fresh_seed());
	}
	uint32_t n = scene_id_generator.rand();
	char id[SCENE_ID_LENGTH + 1] = {};
	for (int32_t i = 0; i < SCENE_ID_LENGTH; i++) {
		id[i] = SCENE_ID_ALPHABET[n % SCENE_ID_BASE];
		n /= SCENE_ID_BASE;
	}
	return String(id);
}

void Resource::seed_scene_unique_id(uint32_t p_seed) {
	scene_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int32_t i = 0; i < p_id.length() && is_valid; i++) {
		is_valid = scene_id_char_is_valid(p_id[i]);
	}
	if (!is_valid) {
		scene_unique_id = generate_scene_unique_id();
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}
