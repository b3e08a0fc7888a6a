// FileAccess's static services: opening (mounted packs first for reads), existence and
// attribute queries, whole-file reads, digests and the script-level opening forms with their
// per-thread last-open error.
//
// Queries never open a file: they ask an unopened accessor of the path's family, and a path
// the packs provide gets the packs' fixed answers (no time, no permissions, nothing settable),
// since a pack file has no attributes of its own.

#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// Decides who serves a path: the mounted packs or the accessor that create_for_path picks. open
// tries the packs when the mode lacks WRITE, and the whole-file readers and digests go through it,
// so they see packed files too. Attribute calls ask is_in_packs first and turn to the path's own
// accessor only if it says no. The script forms leave their error in this per-thread slot, where
// get_open_error finds it until the next such call on that thread overwrites it.
thread_local Error last_file_open_error = OK;

// The pack directory when it is there and not switched off.
PackedData *active_packs() {
	PackedData *packs = PackedData::get_singleton();
	return packs != nullptr && !packs->is_disabled() ? packs : nullptr;
}

// A packed folder counts as well as a packed file, so attribute calls on a folder that a pack
// provides do not reach the path's own accessor.
bool is_in_packs(const String &p_path) {
	PackedData *packs = active_packs();
	return packs != nullptr && (packs->has_path(p_path) || packs->has_directory(p_path));
}

// Feeds a file to a digest in blocks; the context type supplies start, update and finish.
template <typename Context, int32_t SIZE>
String file_digest(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		// An empty string means the file did not open; an empty file still gets the digest of zero
		// bytes.
		return String();
	}
	Context context;
	context.start();
	constexpr uint64_t BLOCK = 32768;
	Vector<uint8_t> block;
	block.resize(BLOCK);
	// With reads filled as far as the file allows, 40000 bytes come as 32768 and then 7232. That
	// is not below 4096, so a third read, answering 0, ends the loop.
	while (true) {
		const uint64_t read = file->get_buffer(block.ptrw(), BLOCK);
		if (read > 0 && read <= BLOCK) {
			context.update(block.ptr(), size_t(read));
		}
		// An accessor that fails answers an impossible count; that ends the digest too.
		if (read < 4096 || read > BLOCK) {
			break;
		}
	}
	unsigned char hash[SIZE];
	context.finish(hash);
	return String::hex_encode_buffer(hash, SIZE);
}

} // namespace

Ref<FileAccess> FileAccess::open(const String &p_path, int32_t p_mode_flags, Error *r_error) {
	PackedData *packs = active_packs();
	// A mode holding the WRITE bit bypasses the packs, so writing to a packed path goes to the
	// path's own accessor.
	if (!(p_mode_flags & WRITE) && packs != nullptr) {
		Ref<FileAccess> file = packs->try_open_path(p_path);
		// Null from the packs is not a failure yet: the path is tried as an ordinary file next,
		// and r_error then reports that second attempt.
		if (file.is_valid()) {
			if (r_error != nullptr) {
				*r_error = OK;
			}
			return file;
		}
	}

	Ref<FileAccess> file = create_for_path(p_path);
	if (file.is_null()) {
		// Only a platform that left a family without an accessor gets here.
		if (r_error != nullptr) {
			*r_error = ERR_UNAVAILABLE;
		}
		return Ref<FileAccess>();
	}
	const Error err = file->open_internal(p_path, p_mode_flags);
	if (r_error != nullptr) {
		*r_error = err;
	}
	// An accessor that failed to open is dropped here, so callers can rely on a non-null result
	// being open.
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return file;
}

bool FileAccess::exists(const String &p_name) {
	PackedData *packs = active_packs();
	// Only has_path is asked, since a packed folder is not a file; is_in_packs would accept both.
	if (packs != nullptr && packs->has_path(p_name)) {
		return true;
	}
	Ref<FileAccess> file = create_for_path(p_name);
	return file.is_valid() && file->file_exists(p_name);
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	if (is_in_packs(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_modified_time(p_file);
}

BitField<FileAccess::UnixPermissionFlags> FileAccess::get_unix_permissions(const String &p_file) {
	if (is_in_packs(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	// The refusal comes before an accessor is made, so a file on disk under the same path keeps
	// its permissions while a pack covers it.
	if (is_in_packs(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	// False is also the answer when no accessor can be made; only the printed error tells the two
	// cases apart.
	if (is_in_packs(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (is_in_packs(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	if (is_in_packs(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	if (is_in_packs(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_read_only_attribute(p_file, p_ro);
}

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		// A caller that passed r_error gets the code without a message. Otherwise the failure is
		// printed, because an empty result alone looks like an empty file.
		if (r_error != nullptr) {
			return Vector<uint8_t>();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", String(p_path)));
	}
	Vector<uint8_t> data;
	const uint64_t length = f->get_length();
	// r_error keeps the OK that open stored, which is how a caller tells an empty file from a
	// failed open.
	if (length == 0) {
		return data;
	}
	if (data.resize(Vector<uint8_t>::Size(length)) != OK) {
		if (r_error != nullptr) {
			*r_error = ERR_OUT_OF_MEMORY;
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't allocate %d bytes for the file '%s'.", int64_t(length), p_path));
	}
	// A file that shrank since its length was taken keeps its missing tail zeroed.
	uint64_t read = f->get_buffer(data.ptrw(), length);
	// With length 100, a read of 60 leaves bytes 60 to 99 to be zeroed. As a uint64_t, -1 is the
	// largest value, so it exceeds length, becomes 0 and all 100 bytes are zeroed.
	read = read > length ? 0 : read; // A failed read answers -1.
	if (read < length) {
		memset(data.ptrw() + read, 0, size_t(length - read));
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	// Passing &err keeps get_file_as_bytes from printing its own message when the open fails; the
	// one below appears only if this caller gave no r_error.
	const Vector<uint8_t> bytes = get_file_as_bytes(p_path, &err);
	if (r_error != nullptr) {
		*r_error = err;
	}
	if (err != OK) {
		if (r_error != nullptr) {
			return String();
		}
		ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", String(p_path)));
	}
	String text;
	if (bytes.is_empty()) {
		return text;
	}
	// The size is passed along because the bytes end where the file ends, with no terminating zero
	// added.
	text.parse_utf8(reinterpret_cast<const char *>(bytes.ptr()), bytes.size());
	return text;
}

String FileAccess::get_md5(const String &p_file) {
	// The two template arguments must belong together: SIZE dimensions the buffer that the
	// context's finish fills.
	return file_digest<CryptoCore::MD5Context, CryptoCore::MD5_SIZE>(p_file);
}

String FileAccess::get_sha256(const String &p_file) {
	return file_digest<CryptoCore::SHA256Context, CryptoCore::SHA256_SIZE>(p_file);
}

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> file = open(p_path, p_mode_flags, &err);
	// Stored on success too, so an earlier failure does not linger after a good open.
	last_file_open_error = err;
	return err == OK ? file : Ref<FileAccess>();
}

// The script forms of the encrypted files: the block carries its magic; the flags WRITE
// alone write a new block, every other mode reads and checks one.
namespace {
// p_open is the one step in which the key and password forms differ. It runs only once the base
// file is open; if that fails, the base's own error is what the script sees.
template <typename Open>
Ref<FileAccess> open_encrypted_over(const String &p_path, FileAccess::ModeFlags p_mode_flags, const Open &p_open) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, p_mode_flags, &err);
	if (file.is_null()) {
		last_file_open_error = err;
		return Ref<FileAccess>();
	}
	Ref<FileAccessEncrypted> encrypted;
	encrypted.instantiate();
	const FileAccessEncrypted::Mode mode = p_mode_flags == FileAccess::WRITE ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ;
	// When writing, OK means only that the accessor is ready: the block is encrypted into the base
	// at close, so the error stored here says nothing about that later step.
	err = p_open(encrypted, file, mode);
	last_file_open_error = err;
	return err == OK ? Ref<FileAccess>(encrypted) : Ref<FileAccess>();
}
} // namespace

Ref<FileAccess> FileAccess::_open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	// Capturing by reference is enough, as open_encrypted_over calls the lambda before it returns
	// and does not keep it.
	return open_encrypted_over(p_path, p_mode_flags, [&](const Ref<FileAccessEncrypted> &p_encrypted, const Ref<FileAccess> &p_file, FileAccessEncrypted::Mode p_mode) {
		return p_encrypted->open_and_parse(p_file, p_key, p_mode, true, p_iv);
	});
}

Ref<FileAccess> FileAccess::_open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	return open_encrypted_over(p_path, p_mode_flags, [&](const Ref<FileAccessEncrypted> &p_encrypted, const Ref<FileAccess> &p_file, FileAccessEncrypted::Mode p_mode) {
		// The password form has no way to pass an IV; a caller that must choose one needs
		// _open_encrypted.
		return p_encrypted->open_and_parse_password(p_file, p_pass, p_mode);
	});
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode, Error *r_error) {
	Ref<FileAccessCompressed> file;
	file.instantiate();
	// The tag and the compression mode are set before reopen, so they are in place when the path
	// is opened.
	file->configure("VCPF", Compression::Mode(p_compress_mode));
	Ref<FileAccess> access = file;
	const Error err = access->reopen(p_path, p_mode_flags);
	if (r_error != nullptr) {
		*r_error = err;
	}
	return err == OK ? access : Ref<FileAccess>();
}

Ref<FileAccess> FileAccess::_open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	// The thread's slot serves as r_error directly; open_compressed writes it on success as well
	// as on failure.
	return open_compressed(p_path, p_mode_flags, p_compress_mode, &last_file_open_error);
}

Ref<FileAccess> FileAccess::_create_temp(int32_t p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_file_open_error);
}

Vector<uint8_t> FileAccess::_get_file_as_bytes(const String &p_path) {
	// Because the pointer is not null, a failed open prints nothing from get_file_as_bytes: the
	// script gets empty bytes and has to ask get_open_error for the reason.
	return get_file_as_bytes(p_path, &last_file_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
	return get_file_as_string(p_path, &last_file_open_error);
}

Error FileAccess::get_open_error() {
	// Reading does not reset the value, and engine code calling open directly leaves it alone, so
	// it describes the last script form used on this thread.
	return last_file_open_error;
}
