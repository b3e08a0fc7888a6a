// The ".po" reader: one pass over the lines with a small state machine. An entry is added
// when the next entry starts ("msgctxt" or "msgid") or the file ends, so the checks of a
// complete entry (its number of plural texts) run at that point.

#include "core/io/translation_loader_po_internal.h"

#include "core/variant/vformat.h"

namespace {

enum PoStatus {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_CONTEXT,
	STATUS_READING_PLURAL,
};

// The text of a quoted string without its quotes, up to the first quote that no backslash
// escapes; -1 when the string is not closed.
int64_t po_closing_quote(const String &p_line) {
	for (int64_t i = 1; i < p_line.length(); i++) {
		if (p_line[i] == '\\') {
			i++;
		} else if (p_line[i] == '"') {
			return i;
		}
	}
	return -1;
}

} // namespace

Ref<Resource> translation_loader_po_internal::read_po(const Ref<FileAccess> &p_file, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config) {
	PoStatus status = STATUS_NONE;
	String msg_id, msg_str, msg_context;
	PackedStringArray msgs_plural;
	int32_t plural_forms = 0;
	int32_t plural_index = -1;
	bool skip_this = false;
	bool skip_next = false;
	bool entered_context = false;
	String &config = r_config;
	int32_t line = 1;

	while (true) {
		const uint64_t line_start = p_file->get_position();
		String l = p_file->get_line().strip_edges();
		// A file that fails without reaching its end (a read error) consumes nothing: it ends
		// here too, instead of yielding empty lines forever.
		const bool is_eof = p_file->eof_reached() || p_file->get_position() == line_start;

		if (is_eof && l.is_empty()) {
			if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
				ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected EOF while reading PO file at: %s:%d.", p_path, line));
			}
			break;
		}

		if (l.begins_with("msgctxt")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", p_path, line));
			// The entry before a context is complete here; its "msgid" line will not add it again.
			if (!skip_this && !msg_id.is_empty()) {
				if (status == STATUS_READING_STRING) {
					p_translation->add_message(msg_id, msg_str, msg_context);
				} else if (status == STATUS_READING_PLURAL) {
					ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, line));
					p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
				}
			}
			msg_context = "";
			l = l.substr(7).strip_edges();
			status = STATUS_READING_CONTEXT;
			entered_context = true;
		}

		if (l.begins_with("msgid_plural")) {
			if (plural_forms == 0) {
				ERR_FAIL_V_MSG(Ref<Resource>(), vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", p_path, line));
			} else if (status != STATUS_READING_ID) {
				ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", p_path, line));
			}
			l = l.substr(12).strip_edges();
			plural_index = -1;
			msgs_plural.clear();
			msgs_plural.resize(plural_forms);
			status = STATUS_READING_PLURAL;
		} else if (l.begins_with("msgid")) {
			ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", p_path, line));
			if (!msg_id.is_empty()) {
				if (!skip_this && !entered_context) {
					if (status == STATUS_READING_STRING) {
						p_translation->add_message(msg_id, msg_str, msg_context);
					} else if (status == STATUS_READING_PLURAL) {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, line));
						p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}
			} else if (config.is_empty()) {
				// The entry just read had no id: it was the header.
				config = msg_str;
				apply_plural_rule(config, p_translation);
				plural_forms = p_translation->get_plural_forms();
			}
			l = l.substr(5).strip_edges();
			status = STATUS_READING_ID;
			if (!entered_context) {
				msg_context = "";
			}
			msg_id = "";
			msg_str = "";
			skip_this = skip_next;
			skip_next = false;
			entered_context = false;
		}

		if (l.begins_with("msgstr[")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", p_path, line));
			plural_index++;
			l = l.substr(9).strip_edges();
		} else if (l.begins_with("msgstr")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", p_path, line));
			l = l.substr(6).strip_edges();
			status = STATUS_READING_STRING;
		}

		if (l.is_empty() || l.begins_with("#")) {
			if (l.contains("fuzzy")) {
				skip_next = true;
			}
		} else {
			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, Ref<Resource>(), vformat("Invalid line '%s' while parsing: %s:%d.", l, p_path, line));
			const int64_t end_pos = po_closing_quote(l);
			ERR_FAIL_COND_V_MSG(end_pos == -1, Ref<Resource>(), vformat("Expected '\"' at end of message while parsing: %s:%d.", p_path, line));
			const String text = l.substr(1, end_pos - 1).c_unescape();
			if (status == STATUS_READING_ID) {
				msg_id += text;
			} else if (status == STATUS_READING_STRING) {
				msg_str += text;
			} else if (status == STATUS_READING_CONTEXT) {
				msg_context += text;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, Ref<Resource>(), vformat("Unexpected plural form while parsing: %s:%d.", p_path, line));
				msgs_plural.write[plural_index] += text;
			}
		}

		line++;
		if (is_eof) {
			break;
		}
	}

	if (status == STATUS_READING_STRING) {
		if (!msg_id.is_empty()) {
			if (!skip_this) {
				p_translation->add_message(msg_id, msg_str, msg_context);
			}
		} else if (config.is_empty()) {
			config = msg_str;
		}
	} else if (status == STATUS_READING_PLURAL && !skip_this && !msg_id.is_empty()) {
		ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, line));
		p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
	}
	return p_translation;
}
