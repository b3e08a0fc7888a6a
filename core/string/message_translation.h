#pragma once
// Where code below the translation server reaches it: String's built-in GUI texts and
// Object::tr sit lower in the layer order than the server, so the server installs its
// lookups here when it is created and removes them when it goes. While no server is
// installed every text is its own translation.
//
// The slots are atomic: the server may come and go on the main thread while other
// threads translate.

#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <atomic>

struct MessageTranslation {
	// A message through the named translation domain (the empty name is the project's).
	using TranslateFunc = String (*)(const StringName &p_domain, const StringName &p_message, const StringName &p_context);
	using TranslatePluralFunc = String (*)(const StringName &p_domain, const StringName &p_message, const StringName &p_plural, int p_n, const StringName &p_context);
	// A built-in GUI text: the tool translation, else the project's.
	using GuiTextFunc = String (*)(const String &p_text, const String &p_context);

	static std::atomic<TranslateFunc> translate;
	static std::atomic<TranslatePluralFunc> translate_plural;
	static std::atomic<GuiTextFunc> gui_text;
};
