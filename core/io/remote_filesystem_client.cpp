// The remote file-system exchange. All integers are little-endian, texts UTF-8.
//
// Client to server: "VRFS", the protocol version 1 (32-bit), the password as 32 bytes (the
// low 8 bits of its first 32 characters, zeros after), the tag count and the tags (each a
// 32-bit byte count and its bytes: the platform, then its texture formats), then the list of
// held files: its text's byte count (32-bit; 0 and nothing more for an empty list), the
// Zstd-compressed size (32-bit) and the compressed text, one "path::stamp\n" per file.
//
// Server to client: the entry count (32-bit); per entry a path (32-bit byte count and bytes)
// and a 64-bit stamp, 0 meaning removed; then, for each entry with a stamp, in entry order,
// a 64-bit byte count and the file's bytes.
//
// Once contents start arriving a failure no longer aborts: the failed file and every later
// changed file are deleted locally and left out of the cache list, so the next run asks for
// them again.

#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/os/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

#include <cstring>

RemoteFilesystemConnection::CreateFunc RemoteFilesystemConnection::create_func = nullptr;

namespace {

constexpr uint32_t RFS_PROTOCOL_VERSION = 1;
constexpr int32_t RFS_PASSWORD_SIZE = 32;
// This engine runs on Windows only; the server picks the export it mirrors by this tag.
const char *const RFS_PLATFORM_TAG = "windows";
// A received path longer than any file system takes is a broken or hostile server.
constexpr uint32_t RFS_MAX_PATH_BYTES = 32767;
// Contents are read in pieces of this size, so the buffer grows with what really arrives.
constexpr uint64_t RFS_CONTENT_PIECE = 1 << 16;

// Frees the connection when the synchronization returns, which closes it.
struct RfsConnectionHolder {
	RemoteFilesystemConnection *connection = nullptr;
	~RfsConnectionHolder() {
		if (connection != nullptr) {
			memdelete(connection);
		}
	}
};

void rfs_put_32(Vector<uint8_t> &r_out, uint32_t p_value) {
	for (int32_t i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void rfs_put_bytes(Vector<uint8_t> &r_out, const uint8_t *p_bytes, int64_t p_size) {
	const int64_t at = r_out.size();
	r_out.resize(at + p_size);
	if (p_size > 0) {
		memcpy(r_out.ptrw() + at, p_bytes, size_t(p_size));
	}
}

void rfs_put_text(Vector<uint8_t> &r_out, const String &p_text) {
	const CharString utf8 = p_text.utf8();
	rfs_put_32(r_out, uint32_t(utf8.length()));
	rfs_put_bytes(r_out, reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

bool rfs_connected(RemoteFilesystemConnection *p_connection) {
	return p_connection->get_status() == RemoteFilesystemConnection::STATUS_CONNECTED;
}

// Reads a little-endian integer of p_size bytes; false when the bytes do not come.
bool rfs_get_uint(RemoteFilesystemConnection *p_connection, int32_t p_size, uint64_t &r_value) {
	uint8_t bytes[8] = {};
	if (p_connection->get_data(bytes, p_size) != OK) {
		return false;
	}
	r_value = 0;
	for (int32_t i = p_size - 1; i >= 0; i--) {
		r_value = (r_value << 8) | bytes[i];
	}
	return true;
}

// The header, the password and the tags.
Vector<uint8_t> rfs_build_greeting(const String &p_password) {
	Vector<uint8_t> out;
	rfs_put_bytes(out, reinterpret_cast<const uint8_t *>("VRFS"), 4);
	rfs_put_32(out, RFS_PROTOCOL_VERSION);
	uint8_t password[RFS_PASSWORD_SIZE] = {};
	for (int32_t i = 0; i < RFS_PASSWORD_SIZE && i < p_password.length(); i++) {
		password[i] = uint8_t(p_password[i]);
	}
	rfs_put_bytes(out, password, RFS_PASSWORD_SIZE);
	memset(password, 0, sizeof(password));

	Vector<String> tags;
	tags.push_back(RFS_PLATFORM_TAG);
	const int32_t family = OS::get_singleton() != nullptr ? OS::get_singleton()->get_texture_compression_family() : 0;
	if (family == 0) {
		tags.push_back("bptc");
		tags.push_back("s3tc");
	} else if (family == 1) {
		tags.push_back("etc2");
		tags.push_back("astc");
	}
	rfs_put_32(out, uint32_t(tags.size()));
	for (const String &tag : tags) {
		rfs_put_text(out, tag);
	}
	return out;
}

// The list of held files, compressed, or a zero size when there are none.
bool rfs_build_file_list(const Vector<RemoteFilesystemClient::FileCache> &p_cache, Vector<uint8_t> &r_out) {
	if (p_cache.is_empty()) {
		rfs_put_32(r_out, 0);
		return true;
	}
	String list;
	for (const RemoteFilesystemClient::FileCache &entry : p_cache) {
		list += entry.path + "::" + String::num_int64(int64_t(entry.server_modified_time)) + "\n";
	}
	const CharString utf8 = list.utf8();
	ERR_FAIL_COND_V_MSG(utf8.length() > INT32_MAX / 2, false, "The remote filesystem cache lists too many files to send.");
	const int32_t plain_size = int32_t(utf8.length());
	Vector<uint8_t> compressed;
	ERR_FAIL_COND_V(compressed.resize(Compression::get_max_compressed_buffer_size(plain_size, Compression::MODE_ZSTD)) != OK, false);
	const int32_t compressed_size = Compression::compress(compressed.ptrw(), reinterpret_cast<const uint8_t *>(utf8.get_data()), plain_size, Compression::MODE_ZSTD);
	ERR_FAIL_COND_V_MSG(compressed_size < 0, false, "Could not compress the remote filesystem file list.");
	rfs_put_32(r_out, uint32_t(plain_size));
	rfs_put_32(r_out, uint32_t(compressed_size));
	rfs_put_bytes(r_out, compressed.ptr(), compressed_size);
	return true;
}

// One entry's path into r_path; false when the connection ended first. A length of zero or
// beyond any file system's gives an empty path, which the caller refuses.
bool rfs_get_path(RemoteFilesystemConnection *p_connection, String &r_path) {
	r_path = String();
	uint64_t length = 0;
	if (!rfs_get_uint(p_connection, 4, length)) {
		return false;
	}
	if (length == 0 || length > RFS_MAX_PATH_BYTES) {
		return true;
	}
	Vector<char> bytes;
	bytes.resize(int64_t(length));
	if (p_connection->get_data(reinterpret_cast<uint8_t *>(bytes.ptrw()), int32_t(length)) != OK) {
		return false;
	}
	r_path = String::utf8(bytes.ptr(), int64_t(length));
	return true;
}

} // namespace

bool RemoteFilesystemClient::_receive_contents(RemoteFilesystemConnection *p_connection, const String &p_path, Vector<uint8_t> &r_bytes) {
	uint64_t size = 0;
	if (!rfs_get_uint(p_connection, 8, size)) {
		ERR_FAIL_V_MSG(false, vformat("Error retrieving file from remote filesystem: '%s'.", p_path));
	}
	ERR_FAIL_COND_V_MSG(size > uint64_t(INT64_MAX), false,
			vformat("Error retrieving file from remote filesystem: '%s'. The server sent a size of %s bytes, more than this client can hold.", p_path, String::num_uint64(size)));
	// Grown piece by piece: a size the server merely claims costs nothing.
	uint64_t received = 0;
	while (received < size) {
		const uint64_t piece = MIN(RFS_CONTENT_PIECE, size - received);
		ERR_FAIL_COND_V_MSG(r_bytes.resize(int64_t(received + piece)) != OK, false,
				vformat("Error retrieving file from remote filesystem: '%s'. Out of memory at %s of its %s bytes.", p_path, String::num_uint64(received), String::num_uint64(size)));
		if (p_connection->get_data(r_bytes.ptrw() + received, int32_t(piece)) != OK) {
			ERR_FAIL_V_MSG(false, vformat("Error retrieving file from remote filesystem: '%s'.", p_path));
		}
		received += piece;
	}
	return true;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int32_t p_port, const String &p_password, String &r_cache_folder) {
	cache_folder = r_cache_folder;
	{
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ERR_FAIL_COND_V_MSG(da.is_null() || da->change_dir(cache_folder) != OK, ERR_FILE_CANT_OPEN,
				vformat("Unable to open the remote filesystem cache folder: '%s'.", cache_folder));
		cache_folder = da->get_current_dir(true);
	}

	RfsConnectionHolder holder;
	holder.connection = connection_factory != nullptr ? connection_factory() : RemoteFilesystemConnection::create();
	ERR_FAIL_NULL_V_MSG(holder.connection, ERR_UNAVAILABLE, "No TCP connection is available to reach a remote filesystem server in this build.");
	RemoteFilesystemConnection *tcp_client = holder.connection;

	String address;
	const bool resolved = tcp_client->resolve_host(p_host, address);
	ERR_FAIL_COND_V_MSG(!resolved, ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", address, p_port));
	const Error err = tcp_client->connect_to_host(address, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	while (tcp_client->get_status() == RemoteFilesystemConnection::STATUS_CONNECTING) {
		tcp_client->poll();
		OS::get_singleton()->delay_usec(100);
	}
	if (tcp_client->get_status() != RemoteFilesystemConnection::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
		return ERR_CANT_CONNECT;
	}

	print_verbose("Remote Filesystem: Connection OK.");
	print_verbose("Remote Filesystem: Sending header");
	print_verbose("Remote Filesystem: Sending password");
	print_verbose("Remote Filesystem: Tags.");
	Vector<uint8_t> greeting = rfs_build_greeting(p_password);
	tcp_client->put_data(greeting.ptr(), int32_t(greeting.size()));
	memset(greeting.ptrw(), 0, size_t(greeting.size())); // It holds the password.

	print_verbose("Remote Filesystem: Sending file list");
	const Vector<FileCache> file_cache = _read_cache_file();
	Vector<uint8_t> list;
	if (!rfs_build_file_list(file_cache, list)) {
		return ERR_CANT_CREATE;
	}
	tcp_client->put_data(list.ptr(), int32_t(list.size()));

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != RemoteFilesystemConnection::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	uint64_t entry_count = 0;
	const bool got_count = rfs_get_uint(tcp_client, 4, entry_count);
	ERR_FAIL_COND_V_MSG(!got_count || !rfs_connected(tcp_client), ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	// The count is the server's word: entries are kept only as they arrive.
	Vector<FileCache> received;
	HashSet<String> received_paths;
	for (uint64_t i = 0; i < entry_count; i++) {
		String file;
		const bool got_path = rfs_get_path(tcp_client, file);
		ERR_FAIL_COND_V_MSG(got_path && (file == String() || !is_safe_relative_path(file)), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		uint64_t stamp = 0;
		const bool got_stamp = got_path && rfs_get_uint(tcp_client, 8, stamp);
		ERR_FAIL_COND_V_MSG(!got_stamp || !rfs_connected(tcp_client), ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		FileCache entry;
		entry.path = file;
		entry.server_modified_time = stamp;
		received.push_back(entry);
		received_paths.insert(file);
	}

	Vector<FileCache> new_file_cache;
	bool failed = false;
	for (const FileCache &entry : received) {
		if (entry.server_modified_time == 0 || failed) {
			_delete_file(entry.path);
			continue;
		}
		Vector<uint8_t> bytes;
		if (!_receive_contents(tcp_client, entry.path, bytes)) {
			failed = true;
		}
		if (!rfs_connected(tcp_client)) {
			_delete_file(entry.path);
			failed = true;
			continue;
		}
		if (failed) {
			_delete_file(entry.path);
			continue;
		}
		FileCache stored = entry;
		if (_store_file(entry.path, bytes, stored.modified_time) != OK) {
			failed = true;
		} else {
			new_file_cache.push_back(stored);
		}
	}

	print_verbose("Remote Filesystem: Updating the cache file.");
	for (const FileCache &entry : file_cache) {
		if (!received_paths.has(entry.path)) {
			new_file_cache.push_back(entry);
		}
	}
	const Error store_err = _store_cache_file(new_file_cache);
	ERR_FAIL_COND_V_MSG(store_err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");
	_get_files_folder(r_cache_folder);
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int32_t p_port, const String &p_password, String &r_cache_folder) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_folder);
	created_folders.clear();
	cache_folder = String();
	return err;
}
