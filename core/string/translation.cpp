// Translation's table, lookups and locale; the script face is in translation_bind.cpp.
//
// The table is an insertion-ordered HashMap, so every listing follows the order in which
// sources were first added and replacing a translation keeps its place.

#include "core/string/translation.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"

// Answers lookups from an insertion-ordered map of source text to translated text, after giving an
// attached script the chance to answer. get_message and get_plural_message pack their arguments as
// Variants and pass them here, and they go on to their own answer only when this returns false. A
// plural lookup that nobody took over ends in get_message, so the script is then offered the
// singular lookup too. The adding, erasing and listing methods work on the same map, while
// set_locale stores the locale first and then announces it from the main thread.
bool Translation::_offer_lookup(OverridableLookup &p_op, const Variant **p_args, int32_t p_argcount, StringName &r_ret) const {
	if (ScriptInstance *instance = get_script_instance()) {
		Callable::CallError error;
		const Variant ret = instance->callp(p_op.name, p_args, p_argcount, error);
		// Only a call that succeeded counts as an answer. An empty name returned by the script is
		// still an answer, so the map is not consulted after it.
		if (error.error == Callable::CallError::CALL_OK) {
			r_ret = ret;
			return true;
		}
	}
	if (!p_op.looked_up) {
		p_op.looked_up = true;
		// Native-extension classes fill p_op.extension_call here, by name and hash, once they exist.
	}
	return false;
}

void Translation::set_locale(const String &p_locale) {
	// Stored before the notification, which reads this field rather than taking the locale as an
	// argument.
	locale = translation_standardize_locale(p_locale);
	if (Thread::is_main_thread()) {
		_notify_locale_change();
	} else if (MessageQueue::get_singleton() != nullptr) {
		// Off the main thread the announcement is queued. It reads the locale when it runs, so it
		// sees the latest value, not the one set here. Without a queue the locale still changes,
		// but nothing is announced.
		MessageQueue::get_singleton()->push_callable(Callable(memnew((CallableCustomMethodPointer<Translation, void>)(this, &Translation::_notify_locale_change))));
	}
}

void Translation::_notify_locale_change() {
	OS *os = OS::get_singleton();
	// With no OS object or no main loop there is nobody to tell, and the change stays silent.
	MainLoop *loop = os != nullptr ? os->get_main_loop() : nullptr;
	if (loop != nullptr && translation_is_locale_loaded(locale)) {
		loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &) {
	// The context is dropped, so one source text has one entry: adding "Open" for a menu and then
	// "Open" for a door leaves the second translation for both.
	translation_map[p_src_text] = p_xlated_text;
}

void Translation::add_plural_message(const StringName &p_src_text, const PackedStringArray &p_plural_xlated_texts, const StringName &) {
	WARN_PRINT("Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	// Must come before the read of element 0 below.
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	// Only the first form is kept: from "Datei", "Dateien" the map stores "Datei".
	translation_map[p_src_text] = StringName(p_plural_xlated_texts[0]);
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	// Named locals, because args holds their addresses and they must live until the offer returns.
	const Variant src = p_src_text;
	const Variant context = p_context;
	const Variant *args[2] = { &src, &context };
	StringName answer;
	if (_offer_lookup(_get_message_op, args, 2, answer)) {
		return answer;
	}
	if (p_context != StringName()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}
	// getptr leaves the map unchanged on a miss, whereas indexing would add an entry. A source
	// stored with an empty translation looks the same to the caller as a missing one.
	const StringName *found = translation_map.getptr(p_src_text);
	return found != nullptr ? *found : StringName();
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context) const {
	const Variant src = p_src_text;
	const Variant plural = p_plural_text;
	const Variant n = p_n;
	const Variant context = p_context;
	const Variant *args[4] = { &src, &plural, &n, &context };
	StringName answer;
	if (_offer_lookup(_get_plural_message_op, args, 4, answer)) {
		return answer;
	}
	WARN_PRINT("Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	// Count and context are not passed on, so counts of 1 and 5 get the same text.
	return get_message(p_src_text);
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	if (p_context != StringName()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}
	translation_map.erase(p_src_text);
}

void Translation::get_message_key_list(List<StringName> *r_messages) const {
	for (const auto &pair : translation_map) {
		r_messages->push_back(pair.key);
	}
}

int32_t Translation::get_message_count() const {
	return int32_t(translation_map.size());
}

PackedStringArray Translation::get_message_list() const {
	List<StringName> keys;
	// Goes through the virtual method, so a derived class that overrides the key list changes this
	// listing as well.
	get_message_key_list(&keys);
	PackedStringArray list;
	for (const StringName &key : keys) {
		list.push_back(String(key));
	}
	return list;
}

PackedStringArray Translation::get_translated_message_list() const {
	PackedStringArray list;
	for (const auto &pair : translation_map) {
		list.push_back(String(pair.value));
	}
	return list;
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const auto &pair : translation_map) {
		messages[pair.key] = pair.value;
	}
	return messages;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	const Array keys = p_messages.keys();
	for (int64_t i = 0; i < keys.size(); i++) {
		const Variant &key = keys[i];
		// Writes into the existing map without clearing it: setting "b" on a map that holds "a"
		// leaves both, and a key already present gets the new value.
		translation_map[StringName(key)] = StringName(p_messages[key]);
	}
}
