// TranslationDomain's script face: the lookups, the membership and the nine
// pseudolocalization settings as properties. The per-locale lookups are native only.

#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Registers the methods first and then ties pairs of them together as properties. add_property
// names each setter and getter by text, so the names bound in the first half link the two halves,
// and a rename has to be made in both. Setting a property from a script runs the same native
// setter that TranslationServer calls when it applies the project settings. The values steer
// pseudolocalize, which applies its enabled steps in a fixed order, whatever order the properties
// are set in.
void TranslationDomain::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method("get_translation_object", &TranslationDomain::get_translation_object);
	ClassDB::bind_method("add_translation", &TranslationDomain::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationDomain::remove_translation);
	ClassDB::bind_method("clear", &TranslationDomain::clear);
	// The trailing StringName() is the default for the context, so a script may pass the message
	// alone and reach the default context.
	ClassDB::bind_method("translate", &TranslationDomain::translate, StringName());
	// The context is optional here too; message, plural text and count have to be given.
	ClassDB::bind_method("translate_plural", &TranslationDomain::translate_plural, StringName());
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method("is_pseudolocalization_accents_enabled", &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method("set_pseudolocalization_accents_enabled", &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method("is_pseudolocalization_double_vowels_enabled", &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("set_pseudolocalization_double_vowels_enabled", &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("is_pseudolocalization_fake_bidi_enabled", &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("set_pseudolocalization_fake_bidi_enabled", &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("is_pseudolocalization_override_enabled", &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method("set_pseudolocalization_override_enabled", &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method("is_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("set_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("get_pseudolocalization_expansion_ratio", &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("set_pseudolocalization_expansion_ratio", &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("get_pseudolocalization_prefix", &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method("set_pseudolocalization_prefix", &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method("get_pseudolocalization_suffix", &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method("set_pseudolocalization_suffix", &TranslationDomain::set_pseudolocalization_suffix);
	// Runs the rewriting directly and does not consult the enabled switch, so a script can preview
	// a text while pseudolocalization is off.
	ClassDB::bind_method("pseudolocalize", &TranslationDomain::pseudolocalize);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	// Doubling runs before accents because only plain ASCII vowels count as vowels: "Save" becomes
	// "Saavee", and both copies are then accented.
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	// Each side gets length * ratio / 2 underscores, truncated: 20 characters at 0.5 give 5 before
	// and 5 after. The length is that of the original message, so doubled vowels add no padding.
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
	// When off, a placeholder is rewritten like other text: with override on, "%d" turns into "**"
	// and can no longer be filled in.
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
}
