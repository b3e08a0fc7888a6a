#include "core/io/rotated_file_logger.h"

#include "core/io/dir_access.h"
#include "core/os/time.h"
#include "core/templates/rb_set.h"

#include <cstdio>

namespace {

constexpr size_t LOG_STACK_BUFFER_SIZE = 512;

bool rotated_log_is_digit_or_semicolon(char32_t p_char) {
	return (p_char >= '0' && p_char <= '9') || p_char == ';';
}

bool rotated_log_is_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

} // namespace

String strip_terminal_colour_sequences(const String &p_text) {
	const String::Size length = p_text.length();
	const char32_t *chars = p_text.get_data();
	String result;
	String::Size copied_from = 0;
	for (String::Size i = 0; i < length; i++) {
		if (chars[i] != 0x1b || i + 1 >= length || chars[i + 1] != '[') {
			continue;
		}
		String::Size end = i + 2;
		while (end < length && rotated_log_is_digit_or_semicolon(chars[end])) {
			end++;
		}
		if (end >= length || !rotated_log_is_letter(chars[end])) {
			continue; // Not a complete sequence: kept as it is.
		}
		result += p_text.substr(copied_from, i - copied_from);
		copied_from = end + 1;
		i = end;
	}
	if (copied_from == 0) {
		return p_text;
	}
	return result + p_text.substr(copied_from);
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int32_t p_max_log_files) :
	log_path(p_base_path.simplify_path()),
	max_log_files(p_max_log_files > 1 ? p_max_log_files : 1) {
	start_new_file();
}

void RotatedFileLogger::prune_backups() {
	const int32_t max_backups = max_log_files - 1;
	const String base_name = log_path.get_file().get_basename();
	const String extension = log_path.get_extension();
	const String own_name = log_path.get_file();

	Ref<DirAccess> da = DirAccess::open(log_path.get_base_dir());
	if (da.is_null()) {
		return;
	}
	RBSet<String> backups;
	da->list_dir_begin();
	for (String name = da->get_next_entry(); !name.is_empty(); name = da->get_next_entry()) {
		if (!da->current_is_dir() && name.begins_with(base_name) && name.get_extension() == extension && name != own_name) {
			backups.insert(name);
		}
	}
	da->list_dir_end();

	// The names differ only in their fixed-width date, so the smallest are the oldest.
	int64_t excess = int64_t(backups.size()) - max_backups;
	for (RBSet<String>::Element *e = backups.front(); e && excess > 0; e = e->next(), excess--) {
		da->remove(e->get());
	}
}

void RotatedFileLogger::start_new_file() {
	file.unref();
	const String log_dir = log_path.get_base_dir();
	if (!FileAccess::exists(log_path)) {
		// An accessor for the folder's own family, so that a log file named by an absolute
		// path (on the command line) works as well as one under "user://".
		Ref<DirAccess> da = DirAccess::create_for_path(log_dir);
		if (da.is_valid()) {
			da->make_dir_recursive(log_dir);
		}
	} else if (max_log_files > 1) {
		const Time *time = Time::get_singleton();
		const String stamp = time ? time->get_datetime_string_from_system().replace(":", ".") : String();
		String backup_name = log_path.get_basename() + stamp;
		if (!log_path.get_extension().is_empty()) {
			backup_name += "." + log_path.get_extension();
		}
		Ref<DirAccess> da = DirAccess::open(log_dir);
		if (da.is_valid()) {
			da->copy(log_path, backup_name);
		}
		prune_backups();
	}

	file = FileAccess::open(log_path, FileAccess::WRITE);
	if (file.is_valid()) {
		// The log outlives every other object of a run; it must not be counted as a leak.
		file->leave_object_db();
	}
}

void RotatedFileLogger::log_format(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	MutexLock lock(write_lock);
	if (file.is_null()) {
		return;
	}

	char stack_buffer[LOG_STACK_BUFFER_SIZE];
	char *buffer = stack_buffer;
	va_list list;
	va_copy(list, p_list);
	const int length = vsnprintf(stack_buffer, LOG_STACK_BUFFER_SIZE, p_format, list);
	va_end(list);
	if (length < 0) {
		return; // A format the C library refuses: nothing sensible to write.
	}
	if (size_t(length) >= LOG_STACK_BUFFER_SIZE) {
		buffer = static_cast<char *>(memalloc(size_t(length) + 1));
		if (!buffer) {
			return;
		}
		va_copy(list, p_list);
		vsnprintf(buffer, size_t(length) + 1, p_format, list);
		va_end(list);
	}

	file->store_string(strip_terminal_colour_sequences(String::utf8(buffer, length)));
	if (buffer != stack_buffer) {
		memfree(buffer);
	}
	if (p_err || flush_on_print) {
		file->flush();
	}
}

void RotatedFileLogger::log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
		const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) {
	// Both lines of the block under one hold of the lock, so that no other thread's line
	// falls between them.
	MutexLock lock(write_lock);
	Logger::log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

RotatedFileLogger::~RotatedFileLogger() {
	MutexLock lock(write_lock);
	file.unref();
}
