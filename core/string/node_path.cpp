// NodePath parsing, text form, comparison and the derived paths.

#include "core/string/node_path.h"

#include "core/os/memory.h"

namespace {

// "." and ".." are compared by text and interned where needed, never kept in statics: a
// static name would outlive a restart of the name table.
bool is_dot(const StringName &p_name) {
	return p_name == ".";
}

bool is_dot_dot(const StringName &p_name) {
	return p_name == "..";
}

// Builds the joined text by appending and interns only the finished string, so the name table gets
// one new entry at most and no partial ones. An empty list gives the empty name.
StringName join_names(const Vector<StringName> &p_names, const char *p_separator) {
	String joined;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return StringName(joined);
}

// A name keeps its characters exactly as the path text has them: the checked copy would
// turn surrogates (which UTF-16 decoding keeps) into U+FFFD with a report.
StringName name_of_range(const String &p_path, int64_t p_from, int64_t p_to) {
	return StringName(p_path.substr(p_from, p_to - p_from));
}

} // namespace

// Expects data to be null: it overwrites the pointer without releasing it. When ref() refuses
// because the count has already reached zero, data stays null and this handle is an empty path.
void NodePath::_share(const NodePath &p_path) {
	if (p_path.data != nullptr && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

// The pointer is cleared even when other handles keep the record alive, so a second call, or the
// destructor after an explicit call, does nothing.
void NodePath::release_data() {
	if (data == nullptr) {
		return;
	}
	if (data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

// Splits the text at its first ':' into names and sub-names. Sub-names are parsed first, into a
// local list, so invalid text returns before a record exists and leaves the path empty. For
// "/a//b:c:d" the names are a and b, the sub-names c and d, and absolute is true.
void NodePath::_parse(const String &p_path) {
	const int64_t len = p_path.length();
	if (len == 0) {
		return;
	}
	const char32_t *chars = p_path.get_data();
	const bool absolute = chars[0] == '/';

	// Sub-names: every ':'-separated piece after the first ':'. An empty piece between two
	// ':' makes the whole text invalid; a trailing ':' adds nothing.
	Vector<StringName> subpath;
	int64_t names_end = len;
	for (int64_t i = 0; i < len; i++) {
		if (chars[i] == ':') {
			names_end = i;
			break;
		}
	}
	if (names_end < len) {
		int64_t from = names_end + 1;
		// Runs one step past the last character so that the end of the text closes the final piece
		// just as a ':' would. "a:b:" yields only b, while "a::b" is rejected at its second ':'.
		for (int64_t i = from; i <= len; i++) {
			if (i < len && chars[i] != ':') {
				continue;
			}
			if (i == from) {
				if (i == len) {
					break;
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			subpath.push_back(name_of_range(p_path, from, i));
			from = i + 1;
		}
	}

	// Names: the maximal runs of characters other than '/' before the first ':'.
	const int64_t start = absolute ? 1 : 0;
	// Counts the starts of runs so the array can be sized once. The filling loop below must split
	// by the same rule, or slots would stay empty or the index check would fail.
	int64_t name_count = 0;
	for (int64_t i = start; i < names_end; i++) {
		if (chars[i] != '/' && (i == start || chars[i - 1] == '/')) {
			name_count++;
		}
	}
	// Text such as ":" holds nothing to store, so it gets no record and equals the default path.
	// "/" does get one, for its absolute flag.
	if (name_count == 0 && !absolute && subpath.is_empty()) {
		return;
	}

	data = memnew(SharedData);
	data->refcount.init();
	data->absolute = absolute;
	data->subpath = subpath;
	if (name_count == 0) {
		return;
	}
	data->path.resize(name_count);
	StringName *names = data->path.ptrw();
	int64_t slot = 0;
	int64_t from = start;
	for (int64_t i = start; i <= names_end; i++) {
		if (i < names_end && chars[i] != '/') {
			continue;
		}
		if (i > from) {
			ERR_FAIL_INDEX(slot, data->path.size());
			names[slot++] = name_of_range(p_path, from, i);
		}
		from = i + 1;
	}
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) :
	NodePath(p_path, Vector<StringName>(), p_absolute) {}

// Follows the same rule as parsing: nothing to store means no record. Names are taken as given, so
// a '/' or ':' inside one is not split; get_as_property_path relies on this.
NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(SharedData);
	data->refcount.init();
	data->path = p_path;
	data->subpath = p_subpath;
	data->absolute = p_absolute;
}

// Self-assignment must return early: releasing first could free the very record that is about to
// be shared.
NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}
	release_data();
	_share(p_path);
	return *this;
}

bool NodePath::is_absolute() const {
	return data != nullptr && data->absolute;
}

int32_t NodePath::get_name_count() const {
	return data != nullptr ? int32_t(data->path.size()) : 0;
}

int32_t NodePath::get_subname_count() const {
	return data != nullptr ? int32_t(data->subpath.size()) : 0;
}

Vector<StringName> NodePath::get_names() const {
	return data != nullptr ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data != nullptr ? data->subpath : Vector<StringName>();
}

StringName NodePath::get_name(int32_t p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

StringName NodePath::get_subname(int32_t p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	// An empty name marks the cache as unfilled, so a path without names joins again on each call,
	// with the same empty result.
	if (data->joined_names.is_empty()) {
		data->joined_names = join_names(data->path, "/");
	}
	return data->joined_names;
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (data->joined_subnames.is_empty()) {
		data->joined_subnames = join_names(data->subpath, ":");
	}
	return data->joined_subnames;
}

// XOR ignores order and the border between names and sub-names: "a/b", "b/a" and "a:b" hash alike.
// Equal hashes therefore never prove equal paths; operator== decides.
void NodePath::update_hash() const {
	uint32_t h = data->absolute ? 1 : 0;
	for (const StringName &name : data->path) {
		h ^= name.hash();
	}
	for (const StringName &name : data->subpath) {
		h ^= name.hash();
	}
	data->hash_value = h;
	data->hash_valid = true;
}

uint32_t NodePath::hash() const {
	if (data == nullptr) {
		return 0;
	}
	if (!data->hash_valid) {
		update_hash();
	}
	return data->hash_value;
}

// Writes the normalised form rather than the parsed text: "a//b:" comes back as "a/b".
NodePath::operator String() const {
	if (data == nullptr) {
		return String();
	}
	String text;
	if (data->absolute) {
		text = "/";
	}
	for (int64_t i = 0; i < data->path.size(); i++) {
		if (i > 0) {
			text += "/";
		}
		text += String(data->path[i]);
	}
	for (const StringName &name : data->subpath) {
		text += ":";
		text += String(name);
	}
	return text;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	// A record always holds a name, a sub-name or the absolute flag, so an empty path cannot equal
	// a path that has one.
	if (data == nullptr || p_path.data == nullptr) {
		return false;
	}
	if (data->absolute != p_path.data->absolute || data->path.size() != p_path.data->path.size() ||
			data->subpath.size() != p_path.data->subpath.size()) {
		return false;
	}
	for (int64_t i = 0; i < data->path.size(); i++) {
		if (data->path[i] != p_path.data->path[i]) {
			return false;
		}
	}
	for (int64_t i = 0; i < data->subpath.size(); i++) {
		if (data->subpath[i] != p_path.data->subpath[i]) {
			return false;
		}
	}
	return true;
}

// "a/b:c" becomes ":a/b:c", whose first sub-name is the single name "a/b". The absolute flag is
// not carried over, and a path without names is returned unchanged.
NodePath NodePath::get_as_property_path() const {
	if (data == nullptr || data->path.is_empty()) {
		return *this;
	}
	Vector<StringName> subnames;
	subnames.push_back(join_names(data->path, "/"));
	subnames.append_array(data->subpath);
	return NodePath(Vector<StringName>(), subnames, false);
}

// Climbs with one ".." per name left after the common prefix, then descends to the target. From
// "/a/b/c" to "/a/d:x" one name is shared, giving "../../d:x". This path's own sub-names play no
// part.
NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> &from = data->path;
	const Vector<StringName> &to = p_np.data->path;
	int64_t common = 0;
	while (common < from.size() && common < to.size() && from[common] == to[common]) {
		common++;
	}

	Vector<StringName> names;
	const StringName dot_dot("..");
	for (int64_t i = common; i < from.size(); i++) {
		names.push_back(dot_dot);
	}
	for (int64_t i = common; i < to.size(); i++) {
		names.push_back(to[i]);
	}
	// Both paths name the same node; "." keeps the result from being empty.
	if (names.is_empty()) {
		names.push_back(StringName("."));
	}
	return NodePath(names, p_np.get_subnames(), false);
}

// For "a/b/c:d:e" the total is 5, so slice(1, -1) covers positions 1 to 4, end excluded.
// Subtracting the 3 names gives sub-name bounds 0 and 1, and the result is "b/c:d". The default
// end clamps to the total.
NodePath NodePath::slice(int32_t p_begin, int32_t p_end) const {
	const int64_t name_count = get_name_count();
	const int64_t total = name_count + get_subname_count();

	int64_t begin = CLAMP<int64_t>(p_begin, -total, total);
	if (begin < 0) {
		begin += total;
	}
	int64_t end = CLAMP<int64_t>(p_end, -total, total);
	if (end < 0) {
		end += total;
	}
	const int64_t sub_begin = MAX<int64_t>(begin - name_count, 0);
	const int64_t sub_end = MAX<int64_t>(end - name_count, 0);

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(sub_begin, sub_end);
	// Only a slice that still begins at the first element can stay absolute.
	return NodePath(names, subnames, is_absolute() && begin == 0);
}

// Needs a record. It resets the hash but not the joined names, which suits the new record
// collapsed() passes, where those caches are still unfilled.
void NodePath::collapse_dots() {
	Vector<StringName> &names = data->path;
	int64_t i = 0;
	while (i < names.size()) {
		// A last remaining name is kept even if it is ".", so the list never runs empty here.
		if (names.size() == 1) {
			break;
		}
		const StringName name = names[i];
		if (is_dot(name)) {
			names.remove_at(i);
			continue;
		}
		// A ".." cancels only a real name before it; leading ones, as in "../../a", stay. In
		// "a/b/../c" the pair at 1 and 2 goes, and i steps back to 1, where c now stands.
		if (i > 0 && is_dot_dot(name) && !is_dot(names[i - 1]) && !is_dot_dot(names[i - 1])) {
			names.remove_at(i - 1);
			names.remove_at(i - 1);
			if (names.is_empty()) {
				names.push_back(StringName("."));
				break;
			}
			i--;
			continue;
		}
		i++;
	}
	data->hash_valid = false;
}

NodePath NodePath::collapsed() const {
	if (data == nullptr) {
		return NodePath();
	}
	// Builds a separate record, so the edits do not reach handles sharing this one. It is never
	// null, because the source record has content.
	NodePath result(data->path, data->subpath, data->absolute);
	result.collapse_dots();
	return result;
}

void NodePath::prepend_dot() {
	if (data == nullptr || data->path.is_empty()) {
		return;
	}
	if (!is_dot(data->path[0])) {
		data->path.insert(0, StringName("."));
		data->hash_valid = false;
		// The names changed, so their joined form must be rebuilt; the sub-names did not, and
		// their cache stays valid.
		data->joined_names = StringName();
	}
}
