// The remote file-system client's side on disk: the mirrored files below
// "remote_filesystem_files" and the cache list "remote_filesystem.cache" beside them.
//
// The cache list is text: the version line "1", then one "path::server stamp::local time"
// line per file, both numbers as signed 64-bit decimals. An entry counts as held only while
// its local file still has the modification time recorded when it was written; a file
// changed since is deleted, so the server sends it afresh. Paths from the list get the same
// check as paths from the server, since deleting goes by them.

#include "core/io/remote_filesystem_client.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

namespace {

const char *const RFS_CACHE_FILE = "remote_filesystem.cache";
const char *const RFS_FILES_FOLDER = "remote_filesystem_files";

} // namespace

bool RemoteFilesystemClient::is_safe_relative_path(const String &p_path) {
	if (p_path.is_empty() || p_path.is_absolute_path() || p_path.begins_with("/") || p_path.begins_with("\\") || p_path.contains(":")) {
		return false;
	}
	for (const String &segment : p_path.replace("\\", "/").split("/")) {
		if (segment == "..") {
			return false;
		}
	}
	return true;
}

void RemoteFilesystemClient::_get_files_folder(String &r_folder) const {
	r_folder = cache_folder.path_join(RFS_FILES_FOLDER);
}

Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_read_cache_file() {
	Vector<FileCache> file_cache;
	Ref<FileAccess> f = FileAccess::open(cache_folder.path_join(RFS_CACHE_FILE), FileAccess::READ);
	if (f.is_null() || f->get_line().to_int() != 1) {
		return file_cache;
	}
	String files_folder;
	_get_files_folder(files_folder);
	while (!f->eof_reached()) {
		const PackedStringArray parts = f->get_line().split("::", true);
		if (parts.size() != 3) {
			break;
		}
		if (!is_safe_relative_path(parts[0])) {
			continue;
		}
		FileCache entry;
		entry.path = parts[0];
		entry.server_modified_time = uint64_t(parts[1].to_int());
		entry.modified_time = uint64_t(parts[2].to_int());
		const String local = files_folder.path_join(entry.path);
		if (!FileAccess::exists(local)) {
			continue;
		}
		if (FileAccess::get_modified_time(local) == entry.modified_time) {
			file_cache.push_back(entry);
		} else {
			DirAccess::remove_absolute(local);
		}
	}
	return file_cache;
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<FileCache> &p_cache) {
	const String path = cache_folder.path_join(RFS_CACHE_FILE);
	const String base_dir = path.get_base_dir();
	const Error err = DirAccess::make_dir_recursive_absolute(base_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_dir));

	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", path));
	f->store_line("1");
	for (const FileCache &entry : p_cache) {
		f->store_line(entry.path + "::" + String::num_int64(int64_t(entry.server_modified_time)) + "::" + String::num_int64(int64_t(entry.modified_time)));
	}
	return OK;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_bytes, uint64_t &r_modified_time) {
	String files_folder;
	_get_files_folder(files_folder);
	const String full_path = files_folder.path_join(p_path);
	const String base_dir = full_path.get_base_dir();
	if (!created_folders.has(base_dir)) {
		DirAccess::make_dir_recursive_absolute(base_dir);
		created_folders.insert(base_dir);
	}

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	f->store_buffer(p_bytes.ptr(), uint64_t(p_bytes.size()));
	const Error err = f->get_error();
	if (err != OK) {
		return err;
	}
	f->close();
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_delete_file(const String &p_path) {
	String files_folder;
	_get_files_folder(files_folder);
	return DirAccess::remove_absolute(files_folder.path_join(p_path));
}
