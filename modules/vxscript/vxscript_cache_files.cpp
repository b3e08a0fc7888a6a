// Reading script files for the cache, and the digests that tell whether a parse is stale.
// The readers touch no shared state and take no lock; they never look inside a compiled
// script's bytes, whose layout is the token-stream reader's business.

#include "modules/vxscript/vxscript_cache.h"

#include "core/io/file_access.h"
#include "core/variant/variant.h"

uint32_t VXScriptCache::token_stream_digest(const Vector<uint8_t> &p_bytes) {
	uint32_t hash = 5381;
	const uint8_t *bytes = p_bytes.ptr();
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		hash = (hash * 33) ^ bytes[i];
	}
	return hash;
}

bool VXScriptCache::is_token_stream_path(const String &p_remapped_path) {
	return p_remapped_path.get_extension().to_lower() == "vxc";
}

String VXScriptCache::describe_error(Error p_error) {
	// The utility function keeps the one table of descriptions.
	Variant code = int64_t(p_error);
	const Variant *args[1] = { &code };
	Variant description;
	Callable::CallError ce;
	Variant::call_utility_function("error_string", &description, args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK ? String(description) : String("(invalid error code)");
}

String VXScriptCache::get_source_code(const String &p_path) {
	Error err = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V(err, "");
	ERR_FAIL_COND_V(file.is_null(), "");

	const uint64_t len = file->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(int64_t(len) + 1);
	uint8_t *bytes = buffer.ptrw();
	const uint64_t r = file->get_buffer(bytes, len);
	ERR_FAIL_COND_V(r != len, "");
	bytes[len] = 0;

	String source;
	if (source.parse_utf8(reinterpret_cast<const char *>(bytes), int64_t(len)) != OK) {
		ERR_FAIL_V_MSG("", "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	return source;
}

Vector<uint8_t> VXScriptCache::get_binary_tokens(const String &p_path) {
	Vector<uint8_t> buffer;
	Error err = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, buffer, "Failed to open binary VXScript file '" + p_path + "'.");
	ERR_FAIL_COND_V(file.is_null(), buffer);

	const uint64_t len = file->get_length();
	buffer.resize(int64_t(len));
	const uint64_t read = file->get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V_MSG(read != len, Vector<uint8_t>(), "Failed to read binary VXScript file '" + p_path + "'.");
	return buffer;
}
