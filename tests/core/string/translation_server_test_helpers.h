#pragma once
// Shared by the translation tests: a translation that answers contexts and plural forms
// (the base class ignores both), and a project-settings store that the OS layer's settings
// access reads, recording which settings were asked for.

#include "core/os/os.h"
#include "core/string/translation.h"
#include "core/variant/variant.h"

#include <map>
#include <string>
#include <vector>

namespace translation_test {

// Messages keyed by context and source; a plural entry holds the singular form for n == 1
// and the plural form otherwise.
class ContextTranslation : public Translation {
	VXCLASS(ContextTranslation, Translation);

	std::map<std::string, std::string> singular;
	std::map<std::string, std::pair<std::string, std::string>> plural;

	static std::string key(const StringName &p_context, const StringName &p_message) {
		return String(p_context).utf8().get_data() + std::string("\x04") + String(p_message).utf8().get_data();
	}
	static StringName name(const std::string &p_text) { return StringName(String::utf8(p_text.c_str())); }

public:
	void add(const char *p_message, const char *p_translated, const char *p_context = "") {
		singular[key(StringName(p_context), StringName(p_message))] = p_translated;
	}
	void add_plural(const char *p_message, const char *p_one, const char *p_other, const char *p_context = "") {
		plural[key(StringName(p_context), StringName(p_message))] = { p_one, p_other };
	}
	StringName get_message(const StringName &p_message, const StringName &p_context = StringName()) const override {
		const auto found = singular.find(key(p_context, p_message));
		return found == singular.end() ? StringName() : name(found->second);
	}
	StringName get_plural_message(const StringName &p_message, const StringName &p_plural, int p_n, const StringName &p_context = StringName()) const override {
		(void)p_plural;
		const auto found = plural.find(key(p_context, p_message));
		if (found == plural.end()) {
			return StringName();
		}
		return name(p_n == 1 ? found->second.first : found->second.second);
	}
};

inline Ref<ContextTranslation> make_translation(const char *p_locale) {
	Ref<ContextTranslation> translation;
	translation.instantiate();
	translation->set_locale(p_locale);
	return translation;
}

// The project settings of a test, installed for the scope's lifetime.
class ScopedSettings {
	static std::map<std::string, Variant> &values() {
		static std::map<std::string, Variant> map;
		return map;
	}
	static std::vector<std::string> &asked() {
		static std::vector<std::string> list;
		return list;
	}
	static bool has_setting(const String &p_name) {
		const std::string name = p_name.utf8().get_data();
		asked().push_back(name);
		return values().count(name) != 0;
	}
	static Variant get_setting(const String &p_name) {
		const auto found = values().find(p_name.utf8().get_data());
		return found == values().end() ? Variant() : found->second;
	}

public:
	ScopedSettings() {
		values().clear();
		asked().clear();
		OS::ProjectSettingsAccess access;
		access.has_setting = &has_setting;
		access.get_setting = &get_setting;
		OS::set_project_settings_access(access);
	}
	~ScopedSettings() {
		OS::set_project_settings_access(OS::ProjectSettingsAccess());
		values().clear();
		asked().clear();
	}
	ScopedSettings(const ScopedSettings &) = delete;
	ScopedSettings &operator=(const ScopedSettings &) = delete;

	void set(const char *p_name, const Variant &p_value) { values()[p_name] = p_value; }
	// The settings asked for whose name begins with p_prefix, in order.
	std::vector<std::string> asked_with_prefix(const std::string &p_prefix) const {
		std::vector<std::string> out;
		for (const std::string &name : asked()) {
			if (name.compare(0, p_prefix.size(), p_prefix) == 0) {
				out.push_back(name);
			}
		}
		return out;
	}
};

} // namespace translation_test
