#pragma once
// The script-binding casts of the input enumerations that more than one binding file needs.
// A cast may be defined once per translation unit and the unity build puts several binding
// files into one, so they live here rather than in each file.

#include "core/input/input_enums.h"
#include "core/object/method_bind_templates.h"
#include "core/os/keyboard.h"

VARIANT_ENUM_CAST(Key)
VARIANT_ENUM_CAST(MouseButton)
VARIANT_BITFIELD_CAST(MouseButtonMask)
VARIANT_ENUM_CAST(JoyButton)
VARIANT_ENUM_CAST(JoyAxis)
