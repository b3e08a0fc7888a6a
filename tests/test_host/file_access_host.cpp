/*
 * Reads and writes files through a C stdio stream, and answers questions about files by path
 * through std::filesystem. open_internal must succeed before the stream methods can work; they
 * report an error and return early while the stream is null. Reads, writes and seeks share
 * last_op, which tells when stdio needs a repositioning between reading and writing. The
 * path-based queries need no open file and run each name through fix_path first.
 */
#include "tests/test_host/file_access_host.h"

#include "core/os/error_macros.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path host_path(const String &p_path) {
	return std::filesystem::u8path(p_path.utf8().get_data());
}

// The one platform difference: Windows opens by wide path and seeks with its own names.
#ifdef _WIN32
FILE *host_fopen(const String &p_path, const wchar_t *p_mode) {
	return _wfopen(host_path(p_path).c_str(), p_mode);
}
#define VEXON_HOST_MODE(m) L##m
// The 64-bit calls are needed because long, which plain fseek takes, has 32 bits on Windows and
// cannot reach past 2 GiB.
#define VEXON_HOST_FSEEK _fseeki64
#define VEXON_HOST_FTELL _ftelli64
#else
FILE *host_fopen(const String &p_path, const char *p_mode) {
	return fopen(host_path(p_path).c_str(), p_mode);
}
#define VEXON_HOST_MODE(m) m
#define VEXON_HOST_FSEEK fseeko
#define VEXON_HOST_FTELL ftello
#endif

} // namespace

// C requires a positioning call between reading and writing on one stream. Seeking by 0 from the
// current position satisfies that without moving. NONE means the stream was just opened or
// positioned, so no seek is needed.
void FileAccessTestHost::_switch_to(LastOp p_op) const {
	if (last_op != LastOp::NONE && last_op != p_op) {
		VEXON_HOST_FSEEK(f, 0, SEEK_CUR);
	}
	last_op = p_op;
}

Error FileAccessTestHost::open_internal(const String &p_path, int32_t p_mode_flags) {
	close();
	path = p_path;
	path_absolute = fix_path(p_path);
	std::error_code ec;
	// On Unix systems fopen can open a folder for reading and fail only at the first read, so
	// folders are refused up front.
	if (std::filesystem::is_directory(host_path(path_absolute), ec)) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	// WRITE and WRITE_READ create the file or empty an existing one; READ and READ_WRITE need it
	// to exist.
	switch (p_mode_flags) {
		case READ:
			f = host_fopen(path_absolute, VEXON_HOST_MODE("rb"));
			break;
		case WRITE:
			f = host_fopen(path_absolute, VEXON_HOST_MODE("wb"));
			break;
		case READ_WRITE:
			f = host_fopen(path_absolute, VEXON_HOST_MODE("rb+"));
			break;
		case WRITE_READ:
			f = host_fopen(path_absolute, VEXON_HOST_MODE("wb+"));
			break;
		default:
			last_error = ERR_INVALID_PARAMETER;
			return last_error;
	}
	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : (errno == EACCES ? ERR_FILE_NO_PERMISSION : ERR_FILE_CANT_OPEN);
		return last_error;
	}
	eof = false;
	last_error = OK;
	last_op = LastOp::NONE;
	return OK;
}

// May be called repeatedly, since the pointer is cleared after closing; open_internal and the
// destructor both rely on that.
void FileAccessTestHost::close() {
	if (f != nullptr) {
		fclose(f);
		f = nullptr;
	}
}

FileAccessTestHost::~FileAccessTestHost() {
	close();
}

// Going past the end is no error here; eof is set only by a later read that comes up short.
void FileAccessTestHost::seek(uint64_t p_position) {
	ERR_FAIL_NULL(f);
	eof = false;
	last_error = VEXON_HOST_FSEEK(f, int64_t(p_position), SEEK_SET) == 0 ? OK : ERR_FILE_CANT_READ;
	last_op = LastOp::NONE;
}

// The offset counts from the end, so -4 lands four bytes before it.
void FileAccessTestHost::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(f);
	eof = false;
	last_error = VEXON_HOST_FSEEK(f, p_position, SEEK_END) == 0 ? OK : ERR_FILE_CANT_READ;
	last_op = LastOp::NONE;
}

uint64_t FileAccessTestHost::get_position() const {
	ERR_FAIL_NULL_V(f, 0);
	const int64_t position = VEXON_HOST_FTELL(f);
	return position < 0 ? 0 : uint64_t(position);
}

// Measures by seeking to the end and back. The seek also writes out buffered data, so bytes stored
// but not yet flushed are counted.
uint64_t FileAccessTestHost::get_length() const {
	ERR_FAIL_NULL_V(f, 0);
	const int64_t here = VEXON_HOST_FTELL(f);
	VEXON_HOST_FSEEK(f, 0, SEEK_END);
	const int64_t length = VEXON_HOST_FTELL(f);
	VEXON_HOST_FSEEK(f, here, SEEK_SET);
	last_op = LastOp::NONE;
	return length < 0 ? 0 : uint64_t(length);
}

uint64_t FileAccessTestHost::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V(f, -1);
	ERR_FAIL_COND_V(p_dst == nullptr && p_length > 0, -1);
	_switch_to(LastOp::READ);
	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	// Asking for 10 bytes with 6 left returns 6 and sets eof; asking for exactly 6 does not. feof
	// separates the end of the file from a read error.
	if (read < p_length) {
		eof = feof(f) != 0;
		last_error = eof ? ERR_FILE_EOF : ERR_FILE_CANT_READ;
	}
	return read;
}

bool FileAccessTestHost::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V(f, false);
	ERR_FAIL_COND_V(p_src == nullptr && p_length > 0, false);
	_switch_to(LastOp::WRITE);
	// True means the stream took all the bytes; they may still sit in its buffer until a flush, a
	// seek or close.
	return fwrite(p_src, 1, size_t(p_length), f) == p_length;
}

void FileAccessTestHost::flush() {
	ERR_FAIL_NULL(f);
	fflush(f);
}

Error FileAccessTestHost::resize(int64_t p_length) {
	ERR_FAIL_NULL_V(f, ERR_FILE_CANT_OPEN);
	ERR_FAIL_COND_V(p_length < 0, ERR_INVALID_PARAMETER);
	// The file is resized by path, behind the stream's back. Buffered bytes must go out first, or
	// a later flush could write them past the new end.
	fflush(f);
	std::error_code ec;
	std::filesystem::resize_file(host_path(path_absolute), uint64_t(p_length), ec);
	return ec ? ERR_FILE_CANT_WRITE : OK;
}

bool FileAccessTestHost::file_exists(const String &p_name) {
	std::error_code ec;
	const std::filesystem::file_status status = std::filesystem::status(host_path(fix_path(p_name)), ec);
	return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Gives whole seconds since the Unix epoch; 0 stands for a failed query as well as for a time
// before 1970.
uint64_t FileAccessTestHost::_get_modified_time(const String &p_file) {
	std::error_code ec;
	const auto written = std::filesystem::last_write_time(host_path(fix_path(p_file)), ec);
	if (ec) {
		return 0;
	}
	// C++17 has no conversion between the file clock and the system clock: carry the
	// distance from now across, which is exact to well under a second.
	const auto system_time = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(written - std::filesystem::file_time_type::clock::now());
	const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(system_time.time_since_epoch()).count();
	return seconds < 0 ? 0 : uint64_t(seconds);
}

BitField<FileAccess::UnixPermissionFlags> FileAccessTestHost::_get_unix_permissions(const String &p_file) {
	std::error_code ec;
	const std::filesystem::file_status status = std::filesystem::status(host_path(fix_path(p_file)), ec);
	if (ec || !std::filesystem::exists(status)) {
		return 0;
	}
	// The standard library's permission bits have the values of the Unix mode bits.
	return int64_t(status.permissions() & std::filesystem::perms::mask);
}

Error FileAccessTestHost::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	std::error_code ec;
	// The octal mask keeps the nine read, write and execute bits plus set-user-ID, set-group-ID
	// and sticky. The given bits replace the file's old ones.
	std::filesystem::permissions(host_path(fix_path(p_file)), std::filesystem::perms(int64_t(p_permissions) & 07777), ec);
	return ec ? FAILED : OK;
}

bool FileAccessTestHost::_get_read_only_attribute(const String &p_file) {
	std::error_code ec;
	const std::filesystem::file_status status = std::filesystem::status(host_path(fix_path(p_file)), ec);
	if (ec || !std::filesystem::exists(status)) {
		return false;
	}
	// Only the owner's write bit counts, so a file that just its group may write is still
	// read-only here.
	return (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// The options add or remove just the named bits. Mode 0664 becomes 0444 when made read-only and
// 0644 when made writable again, so the group's write bit does not return.
Error FileAccessTestHost::_set_read_only_attribute(const String &p_file, bool p_ro) {
	std::error_code ec;
	const std::filesystem::perms write_bits = std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;
	const std::filesystem::perm_options how = p_ro ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add;
	// Making a file writable again gives the owner's write bit back only.
	std::filesystem::permissions(host_path(fix_path(p_file)), p_ro ? write_bits : std::filesystem::perms::owner_write, how, ec);
	return ec ? FAILED : OK;
}

#undef VEXON_HOST_MODE
#undef VEXON_HOST_FSEEK
#undef VEXON_HOST_FTELL

// Pipes get the same class as the other access types, and open_internal treats them all alike.
void register_test_host_file_access() {
	FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_FILESYSTEM);
	FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_PIPE);
}
