// ResourceUID's text form, table and cache reader. See the header for the design.

#include "core/io/resource_uid.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

constexpr const char *UID_PREFIX = "uid://";
constexpr const char *UID_INVALID_TEXT = "uid://<invalid>";
// The digit alphabet of the text form: 'a'..'y' are 0..24, '0'..'8' are 25..33.
constexpr const char *UID_DIGITS = "abcdefghijklmnopqrstuvwxy012345678";
constexpr uint64_t UID_BASE = 34;

// The path buffer's size (length and terminator) is a signed 32-bit count.
constexpr int64_t UID_CACHE_MAX_PATH_BYTES = int64_t(INT32_MAX) - 1;
// An entry's fixed part: the id and the path length.
constexpr uint64_t UID_CACHE_ENTRY_HEADER_BYTES = 8 + 4;

uint64_t uid_file_bytes_left(const Ref<FileAccess> &p_file) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	return position < length ? length - position : 0;
}

} // namespace

ResourceUID *ResourceUID::singleton = nullptr;

String ResourceUID::id_to_text(ID p_id) const {
	if (p_id < 0) {
		return UID_INVALID_TEXT;
	}
	// At most 13 digits for a 63-bit id; produced least significant first.
	char digits[16];
	int count = 0;
	uint64_t rest = uint64_t(p_id);
	do {
		digits[count++] = UID_DIGITS[rest % UID_BASE];
		rest /= UID_BASE;
	} while (rest != 0);

	String text = UID_PREFIX;
	while (count > 0) {
		text += char32_t(digits[--count]);
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
	if (!p_text.begins_with(UID_PREFIX) || p_text == UID_INVALID_TEXT) {
		return INVALID_ID;
	}
	// The reader is more lenient than the writer: 'z' counts as '0' does (25) and '9' as 34.
	// Long texts wrap modulo 2^64; the sign bit is dropped at the end so the id stays valid.
	uint64_t value = 0;
	for (String::Size i = String::Size(strlen(UID_PREFIX)); i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		value *= UID_BASE;
		if (c >= 'a' && c <= 'z') {
			value += uint64_t(c - 'a');
		} else if (c >= '0' && c <= '9') {
			value += uint64_t(c - '0' + 25);
		} else {
			return INVALID_ID;
		}
	}
	return ID(value & uint64_t(INT64_MAX));
}

ResourceUID::ID ResourceUID::create_id() {
	while (true) {
		MutexLock lock(mutex);
		uint8_t bytes[sizeof(ID)];
		const Error err = crypto != nullptr ? crypto->get_random_bytes(bytes, sizeof(bytes)) : ERR_UNCONFIGURED;
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		uint64_t value = 0;
		for (uint8_t byte : bytes) {
			value = (value << 8) | byte;
		}
		const ID id = ID(value & uint64_t(INT64_MAX));
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	Cache c;
	c.cs = p_path.utf8();
	unique_ids[p_id] = c;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	CharString cs = p_path.utf8();
	CharString &stored = unique_ids[p_id].cs;
	// get_data answers "" for an empty buffer, so two empty paths compare equal.
	if (strcmp(cs.get_data(), stored.get_data()) != 0) {
		stored = cs;
	}
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	const Cache *cache = unique_ids.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!cache, String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	return String::utf8(cache->cs.get_data());
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	unique_ids.erase(p_id);
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}
	return load_from_file(f, p_reset);
}

Error ResourceUID::load_from_file(const Ref<FileAccess> &p_file, bool p_reset) {
	ERR_FAIL_COND_V(p_file.is_null(), ERR_INVALID_PARAMETER);
	MutexLock lock(mutex);
	if (p_reset) {
		unique_ids.clear();
	}

	const uint32_t entry_count = p_file->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		// A count the remaining bytes cannot hold is damage, not a reason to register
		// billions of zero ids; the complete entries before it stay.
		ERR_FAIL_COND_V_MSG(uid_file_bytes_left(p_file) < UID_CACHE_ENTRY_HEADER_BYTES, ERR_FILE_CORRUPT,
				vformat("The resource id cache \"%s\" ends after %d of its %d entries.", p_file->get_path(), int64_t(i), int64_t(entry_count)));
		const ID id = ID(p_file->get_64());
		const int64_t len = p_file->get_32();

		Cache c;
		if (len <= UID_CACHE_MAX_PATH_BYTES) {
			// Bytes the file does not hold cannot arrive: fail as the short read it would be,
			// before allocating a buffer for them.
			const int64_t rl = int64_t(MIN(uid_file_bytes_left(p_file), uint64_t(len)));
			ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
			c.cs.resize(len + 1);
		}
		ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;
		const int64_t rl = int64_t(p_file->get_buffer(reinterpret_cast<uint8_t *>(c.cs.ptrw()), uint64_t(len)));
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
		unique_ids[id] = c;
	}
	return OK;
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (!p_uid_or_path.begins_with(UID_PREFIX)) {
		return p_uid_or_path;
	}
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(singleton->text_to_id(p_uid_or_path));
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(singleton->text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID || singleton == nullptr) {
		return p_path;
	}
	return singleton->id_to_text(id);
}

String ResourceUID::get_cache_file() {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	const bool hidden = settings.get_setting_bool != nullptr &&
			settings.get_setting_bool("application/config/use_hidden_project_data_directory");
	return String("res://").path_join(hidden ? ".vexon" : "vexon").path_join("uid_cache.bin");
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	crypto = memnew(CryptoCore::RandomGenerator);
	crypto->init();
}

ResourceUID::~ResourceUID() {
	if (singleton == this) {
		singleton = nullptr;
	}
	if (crypto != nullptr) {
		memdelete(crypto);
	}
}
