// Storage of the translation slots; see message_translation.h.

#include "core/string/message_translation.h"

std::atomic<MessageTranslation::TranslateFunc> MessageTranslation::translate{ nullptr };
std::atomic<MessageTranslation::TranslatePluralFunc> MessageTranslation::translate_plural{ nullptr };
std::atomic<MessageTranslation::GuiTextFunc> MessageTranslation::gui_text{ nullptr };
