/*
 * Answers folder queries and changes with std::filesystem. Paths given to the file operations go
 * through _resolve, which makes them absolute, simplifies them and rejects those outside the
 * accessor's root. change_dir keeps its result in current_dir, the start of later relative paths.
 * A listing is a snapshot: list_dir_begin fills it, get_next_entry moves an index over it, and the
 * current-entry queries look at the name handed out last. The disk operations take an error_code,
 * so their failures become return values instead of exceptions.
 */
#include "tests/test_host/dir_access_host.h"

#include "core/os/os.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Going through UTF-8 explicitly keeps non-ASCII names intact on Windows, where a plain narrow
// string would be read in the active code page.
fs::path host_dir_to_fs(const String &p_path) {
	return fs::u8path(p_path.utf8().get_data());
}

// The generic form has forward slashes on every platform, which the textual comparisons with the
// root rely on.
String host_dir_from_fs(const fs::path &p_path) {
	return String::utf8(p_path.generic_u8string().c_str());
}

String host_dir_strip_slash(const String &p_path) {
	String path = p_path;
	// Keep "/" and "C:/" whole: they name a root, not a folder with a trailing slash.
	while (path.length() > 1 && path.ends_with("/") && !path.ends_with(":/")) {
		path = path.substr(0, path.length() - 1);
	}
	return path;
}

// Compares text only, so both paths must already be simplified and stripped. The added slash keeps
// "/proj2" from counting as inside "/proj"; a root such as "/" already has one.
bool host_dir_is_inside(const String &p_path, const String &p_root) {
	return p_path == p_root || p_path.begins_with(p_root.ends_with("/") ? p_root : p_root + "/");
}

} // namespace

String DirAccessTestHost::_root() const {
	if (get_access_type() == ACCESS_FILESYSTEM) {
		return String();
	}
	String root = get_root_folder();
	if (root.is_empty() || root.is_relative_path()) {
		// No project folder: "res://" stands for the working folder, as fix_path's empty
		// resource path makes every such path relative to it.
		std::error_code error;
		const fs::path cwd = fs::current_path(error);
		root = error ? String("/") : host_dir_from_fs(cwd).path_join(root);
	}
	// Brings the root into the same form as the paths from _resolve, or host_dir_is_inside would
	// not match them.
	return host_dir_strip_slash(root.replace("\\", "/").simplify_path());
}

// The fallbacks are computed anew on each call and not stored, so until change_dir succeeds a
// filesystem accessor follows the process's working folder.
String DirAccessTestHost::_current() const {
	if (!current_dir.is_empty()) {
		return current_dir;
	}
	if (get_access_type() != ACCESS_FILESYSTEM) {
		return _root();
	}
	std::error_code error;
	const fs::path cwd = fs::current_path(error);
	return error ? String("/") : host_dir_strip_slash(host_dir_from_fs(cwd));
}

bool DirAccessTestHost::_resolve(const String &p_path, String &r_path) const {
	String path = p_path.replace("\\", "/");
	const String prefix = get_root_prefix();
	if (!prefix.is_empty() && path.begins_with(prefix)) {
		const String fixed = fix_path(path);
		// Without project settings fix_path leaves "res://" alone: the root stands in.
		path = fixed.begins_with(prefix) || fixed.is_relative_path() ? _root().path_join(path.substr(prefix.length())) : fixed;
	} else if (path.begins_with("res://") || path.begins_with("user://")) {
		// Another accessor's prefix is translated too, but the root check at the end still applies
		// to the outcome.
		path = fix_path(path);
	}
	if (path.is_relative_path()) {
		path = _current().path_join(path);
	}
	// Simplifying has to come before the root check: "/proj/../x" begins with "/proj/" until its
	// ".." is resolved.
	r_path = host_dir_strip_slash(path.simplify_path());
	return get_access_type() == ACCESS_FILESYSTEM || host_dir_is_inside(r_path, _root());
}

// With four entries, listing_next from 1 to 4 gives an entry, while 0 (nothing fetched yet), -1
// and 5 give null. The pointer is good only until the listing changes.
const DirAccessTestHost::Entry *DirAccessTestHost::_current_entry() const {
	// listing_next points past the entry that get_next_entry returned last.
	if (listing_next <= 0 || listing_next > int64_t(listing.size())) {
		return nullptr;
	}
	return &listing[size_t(listing_next - 1)];
}

Error DirAccessTestHost::list_dir_begin() {
	list_dir_end();
	std::error_code error;
	fs::directory_iterator it(host_dir_to_fs(_current()), error);
	if (error) {
		return ERR_CANT_OPEN;
	}
	listing.push_back({ ".", true, false });
	listing.push_back({ "..", true, false });
	// A failed increment turns the iterator into the end iterator, so the loop also stops on a
	// read error. The check after the loop tells the two apart and drops the partial listing.
	for (; it != fs::directory_iterator(); it.increment(error)) {
		Entry entry;
		entry.name = host_dir_from_fs(it->path().filename());
		// Kept apart from the loop's error: an entry whose type cannot be read is listed as a
		// non-folder and does not fail the whole listing.
		std::error_code status_error;
		entry.is_dir = it->is_directory(status_error); // Through links, as the platform answers.
		entry.is_hidden = entry.name.begins_with(".");
		listing.push_back(entry);
	}
	if (error) {
		listing.clear();
		return ERR_CANT_OPEN;
	}
	// Directory order differs between systems; the tests get one order everywhere.
	std::sort(listing.begin() + 2, listing.end(), [](const Entry &p_a, const Entry &p_b) { return p_a.name < p_b.name; });
	listing_next = 0;
	return OK;
}

// An empty string means the end, or that no listing is open.
String DirAccessTestHost::get_next_entry() {
	if (listing_next < 0 || listing_next >= int64_t(listing.size())) {
		if (listing_next >= 0) {
			// With four entries this stores 5, because at 4 _current_entry would still answer for
			// the last one.
			listing_next = int64_t(listing.size()) + 1; // Past the end: no current entry.
		}
		return String();
	}
	return listing[size_t(listing_next++)].name;
}

bool DirAccessTestHost::current_is_dir() const {
	const Entry *entry = _current_entry();
	return entry && entry->is_dir;
}

bool DirAccessTestHost::current_entry_is_hidden() const {
	const Entry *entry = _current_entry();
	return entry && entry->is_hidden;
}

void DirAccessTestHost::list_dir_end() {
	listing.clear();
	listing_next = -1;
}

int32_t DirAccessTestHost::count_drives() {
#ifdef _WIN32
	int32_t count = 0;
	for (char letter = 'A'; letter <= 'Z'; letter++) {
		std::error_code error;
		count += fs::is_directory(fs::path(std::string(1, letter) + ":/"), error) ? 1 : 0;
	}
	return count;
#else
	return 0;
#endif
}

String DirAccessTestHost::get_drive_at(int32_t p_drive) {
#ifdef _WIN32
	int32_t index = 0;
	for (char letter = 'A'; letter <= 'Z'; letter++) {
		std::error_code error;
		// The index advances only for drives that exist: with C: and E: present, 1 gives "E:".
		if (fs::is_directory(fs::path(std::string(1, letter) + ":/"), error) && index++ == p_drive) {
			return String(std::string(1, letter).c_str()) + ":";
		}
	}
#endif
	(void)p_drive;
	return String();
}

Error DirAccessTestHost::change_dir(String p_dir) {
	String path;
	if (!_resolve(p_dir, path)) {
		return ERR_INVALID_PARAMETER;
	}
	std::error_code error;
	if (get_access_type() == ACCESS_USERDATA && path == _root()) {
		// The platform makes the user-data folder at start-up; the test host when first asked.
		fs::create_directories(host_dir_to_fs(path), error);
	}
	// This check also catches a failed creation above, and current_dir stays as it was unless the
	// folder exists.
	if (!fs::is_directory(host_dir_to_fs(path), error)) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = path;
	return OK;
}

String DirAccessTestHost::get_current_dir(bool p_include_drive) const {
	const String current = _current();
	const String prefix = get_root_prefix();
	if (!prefix.is_empty()) {
		const String root = _root();
		return prefix + current.substr(root.length()).lstrip("/");
	}
	if (!p_include_drive) {
		const String::Size colon = current.find(":/");
		// Only a leading drive is cut: "C:/a" gives "/a", but "/x:/y" stays whole because its
		// first slash comes before the colon.
		if (colon > 0 && current.find("/") == colon + 1) {
			return current.substr(colon + 1);
		}
	}
	return current;
}

Error DirAccessTestHost::make_dir(String p_dir) {
	String path;
	if (!_resolve(p_dir, path)) {
		return ERR_INVALID_PARAMETER;
	}
	std::error_code error;
	if (fs::exists(host_dir_to_fs(path), error)) {
		return ERR_ALREADY_EXISTS;
	}
	// Makes the last folder of the path only; a missing parent ends in ERR_CANT_CREATE.
	return fs::create_directory(host_dir_to_fs(path), error) ? OK : ERR_CANT_CREATE;
}

bool DirAccessTestHost::file_exists(String p_file) {
	String path;
	std::error_code error;
	return _resolve(p_file, path) && fs::exists(host_dir_to_fs(path), error) && !fs::is_directory(host_dir_to_fs(path), error);
}

bool DirAccessTestHost::dir_exists(String p_dir) {
	String path;
	std::error_code error;
	return _resolve(p_dir, path) && fs::is_directory(host_dir_to_fs(path), error);
}

uint64_t DirAccessTestHost::get_space_left() {
	std::error_code error;
	const fs::space_info info = fs::space(host_dir_to_fs(_current()), error);
	return error ? 0 : uint64_t(info.available);
}

Error DirAccessTestHost::rename(String p_from, String p_to) {
	String from;
	String to;
	if (!_resolve(p_from, from) || !_resolve(p_to, to)) {
		return ERR_INVALID_PARAMETER;
	}
	std::error_code error;
	fs::rename(host_dir_to_fs(from), host_dir_to_fs(to), error);
	return error ? FAILED : OK;
}

Error DirAccessTestHost::remove(String p_name) {
	String path;
	if (!_resolve(p_name, path)) {
		return ERR_INVALID_PARAMETER;
	}
	// Removes a file, a link or an empty folder; a folder with contents stays and fails.
	std::error_code error;
	// fs::remove returns false without an error when nothing is there, so a missing path also
	// gives FAILED.
	return fs::remove(host_dir_to_fs(path), error) && !error ? OK : FAILED;
}

bool DirAccessTestHost::is_link(String p_file) {
	String path;
	std::error_code error;
	// symlink_status looks at the link itself; a plain status would follow it and never report a
	// link.
	return _resolve(p_file, path) && fs::is_symlink(fs::symlink_status(host_dir_to_fs(path), error));
}

// Hands back p_file unchanged when the path is refused or is not a link. A link's target is
// returned as stored, without being resolved.
String DirAccessTestHost::read_link(String p_file) {
	String path;
	if (!_resolve(p_file, path)) {
		return p_file;
	}
	std::error_code error;
	const fs::path target = fs::read_symlink(host_dir_to_fs(path), error);
	return error ? p_file : host_dir_from_fs(target);
}

Error DirAccessTestHost::create_link(String p_source, String p_target) {
	String source;
	String target;
	if (!_resolve(p_source, source) || !_resolve(p_target, target)) {
		return ERR_INVALID_PARAMETER;
	}
	std::error_code error;
	// p_source is what the link points to and p_target is the link to make. Windows has separate
	// kinds of link for folders and files, so the source decides which call is used.
	if (fs::is_directory(host_dir_to_fs(source), error)) {
		fs::create_directory_symlink(host_dir_to_fs(source), host_dir_to_fs(target), error);
	} else {
		fs::create_symlink(host_dir_to_fs(source), host_dir_to_fs(target), error);
	}
	if (!error) {
		return OK;
	}
	// Wine and unprivileged Windows accounts may not make links at all.
	const bool unsupported = error == std::errc::operation_not_supported || error == std::errc::function_not_supported ||
			error == std::errc::operation_not_permitted || error == std::errc::permission_denied;
	return unsupported ? ERR_UNAVAILABLE : FAILED;
}

void register_test_host_dir_access() {
	DirAccess::make_default<DirAccessTestHost>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessTestHost>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessTestHost>(DirAccess::ACCESS_FILESYSTEM);
}
