#pragma once
// The full version text printed by "--version": "4.4.stable.custom_build", then "." and the
// first nine digits of the build revision when the build knows it.

const char *full_version_text();
