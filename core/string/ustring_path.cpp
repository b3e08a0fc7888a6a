// Path operations on String: taking paths apart, joining, normalising and relating them.
//
// These are text rules only; nothing here touches the file system. A path may carry a root
// that must survive every operation verbatim: a scheme ("res://", "user://", "http://"), a
// Windows drive ("C:/" or "C:\"), a network share ("//server/share/") or a leading
// separator. The operations find where that root ends first and work on the rest.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstring>

namespace {

constexpr bool is_separator(char32_t p_char) {
	return p_char == '/' || p_char == '\\';
}

// Position of the last separator of either kind, or -1.
String::Size last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

// The first '/' at or after p_from, else the first '\' there, else -1.
String::Size next_separator(const String &p_path, String::Size p_from) {
	const String::Size slash = p_path.find_char('/', p_from);
	return slash != -1 ? slash : p_path.find_char('\\', p_from);
}

String concat(const String &p_a, const char *p_separator, const String &p_b) {
	const String::Size a_len = p_a.length();
	const String::Size separator_len = String::Size(strlen(p_separator));
	const String::Size b_len = p_b.length();
	String result;
	if (result.resize(a_len + separator_len + b_len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	memcpy(w, p_a.get_data(), size_t(a_len) * sizeof(char32_t));
	for (String::Size i = 0; i < separator_len; i++) {
		w[a_len + i] = char32_t(uint8_t(p_separator[i]));
	}
	memcpy(w + a_len + separator_len, p_b.get_data(), size_t(b_len) * sizeof(char32_t));
	w[a_len + separator_len + b_len] = 0;
	return result;
}

// The segments of a directory path that begins and ends with '/'. The root alone has none.
PackedStringArray directory_segments(const String &p_dir) {
	const String inner = p_dir.substr(1, p_dir.length() - 2);
	return inner.is_empty() ? PackedStringArray() : inner.split("/");
}

} // namespace

String String::get_file() const {
	const Size sep = last_separator(*this);
	return sep == -1 ? *this : substr(sep + 1);
}

String String::get_extension() const {
	const Size dot = rfind_char('.');
	if (dot == -1 || dot < last_separator(*this)) {
		return String();
	}
	return substr(dot + 1);
}

String String::get_basename() const {
	const Size dot = rfind_char('.');
	if (dot == -1 || dot < last_separator(*this)) {
		return *this;
	}
	return left(dot);
}

String String::get_base_dir() const {
	// Where the root ends: it is kept even when nothing follows it.
	Size root_end = 0;
	Size at;
	if ((at = find("://")) != -1) {
		root_end = at + 3;
	} else if ((at = find(":/")) != -1 || (at = find(":\\")) != -1) {
		root_end = at + 2;
	} else {
		bool share = false;
		if (is_unc_path()) {
			// Two separators, the server, a separator, the share and the separator after it.
			const Size after_server = next_separator(*this, 2);
			const Size after_share = next_separator(*this, after_server + 1);
			if (after_share != -1) {
				root_end = after_share + 1;
				share = true;
			}
		}
		if (!share && begins_with("/")) {
			root_end = 1;
		}
	}
	const Size sep = last_separator(*this);
	return left(sep >= root_end ? sep : root_end);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (ends_with("/") || p_file.begins_with("/")) {
		return concat(*this, "", p_file);
	}
	return concat(*this, "/", p_file);
}

bool String::is_absolute_path() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	if (is_separator(get_data()[0])) {
		return true;
	}
	return len > 1 && (find(":/") != -1 || find(":\\") != -1);
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

bool String::is_unc_path() const {
	return begins_with("//") || begins_with("\\\\");
}

String String::simplify_path() const {
	// The root is kept verbatim; only what follows it is normalised.
	Size root_len = 0;
	const Size scheme = find("://");
	bool scheme_is_name = scheme > 0;
	for (Size i = 0; scheme_is_name && i < scheme; i++) {
		scheme_is_name = is_ascii_alphabet_char(get_data()[i]) || is_digit(get_data()[i]);
	}
	if (scheme_is_name) {
		root_len = scheme + 3;
	} else if (is_unc_path()) {
		root_len = 2;
	} else if (!is_empty() && is_separator(get_data()[0])) {
		root_len = 1;
	} else {
		Size drive = find(":/");
		if (drive == -1) {
			drive = find(":\\");
		}
		// A drive counts only before the first '/': without any '/' it is a plain segment.
		if (drive != -1 && drive < find_char('/')) {
			root_len = drive + 2;
		}
	}

	// Splitting without empty pieces also folds runs of separators into one.
	PackedStringArray segments = substr(root_len).replace("\\", "/").split("/", false);
	for (Size i = 0; i < segments.size(); i++) {
		if (segments[i] == ".") {
			segments.remove_at(i);
			i--;
		} else if (segments[i] == ".." && i > 0 && segments[i - 1] != "..") {
			segments.remove_at(i);
			segments.remove_at(i - 1);
			i -= 2;
		}
	}
	return concat(left(root_len), "", String("/").join(segments));
}

String String::relative_path_to(const String &p_target) const {
	String src = replace("\\", "/");
	String dst = p_target.replace("\\", "/");
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}
	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	}
	if (!src.begins_with("/") || !dst.begins_with("/")) {
		// Drive paths (or relative ones): the first segments must agree.
		const String src_root = src.get_slicec('/', 0);
		const String dst_root = dst.get_slicec('/', 0);
		if (src_root != dst_root) {
			return p_target;
		}
		src = src.substr(src_root.length());
		dst = dst.substr(dst_root.length());
	}

	const PackedStringArray src_segments = directory_segments(src);
	const PackedStringArray dst_segments = directory_segments(dst);
	Size common = 0;
	while (common < src_segments.size() && common < dst_segments.size() && src_segments[common] == dst_segments[common]) {
		common++;
	}
	String result = String("../").repeat(src_segments.size() - common);
	for (Size i = common; i < dst_segments.size(); i++) {
		result += dst_segments[i];
		result += "/";
	}
	return result.is_empty() ? String("./") : result;
}

String String::relative_path_to_file(const String &p_file) const {
	const String src = replace("\\", "/");
	const String dir = p_file.get_base_dir().replace("\\", "/");
	const String relative = src.relative_path_to(dir);
	if (relative == dir) {
		return p_file; // The two share no root.
	}
	return relative + p_file.get_file();
}
