// Stand-ins for the two translation-server services Translation uses, until the server
// exists: the locale is kept as given and no locale counts as loaded.

#include "core/string/translation.h"

String translation_standardize_locale(const String &p_locale) {
	return p_locale;
}

bool translation_is_locale_loaded(const String &) {
	return false;
}
