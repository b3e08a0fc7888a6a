#include "core/config/engine_credits.h"

// --- The engine's own licence ---

// The terms of the Expat licence, which the engine is under and which components name.
#define EXPAT_TERMS                                                            \
	"Permission is hereby granted, free of charge, to any person obtaining\n"  \
	"a copy of this software and associated documentation files (the\n"        \
	"\"Software\"), to deal in the Software without restriction, including\n"  \
	"without limitation the rights to use, copy, modify, merge, publish,\n"    \
	"distribute, sublicense, and/or sell copies of the Software, and to\n"     \
	"permit persons to whom the Software is furnished to do so, subject to\n"  \
	"the following conditions:\n"                                              \
	"\n"                                                                       \
	"The above copyright notice and this permission notice shall be\n"         \
	"included in all copies or substantial portions of the Software.\n"        \
	"\n"                                                                       \
	"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,\n"      \
	"EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF\n"     \
	"MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.\n" \
	"IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY\n"   \
	"CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,\n"   \
	"TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE\n"      \
	"SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n"

const char *const ENGINE_LICENSE_TEXT = "Copyright (c) Vexon Engine contributors.\n\n" EXPAT_TERMS;

// --- Components ---
// The engine itself and what the program links in. Libraries come from the system's
// packages rather than the source tree, so their file patterns name their headers.

namespace {

const char *const engine_files[] = { "*" };
const char *const engine_copyright[] = { "Vexon Engine contributors." };
const ComponentCopyrightPart engine_parts[] = {
	{ "Expat", engine_files, engine_copyright, 1, 1 },
};

const char *const mbedtls_files[] = { "mbedtls/*", "psa/*" };
const char *const mbedtls_copyright[] = { "The Mbed TLS Contributors" };
const ComponentCopyrightPart mbedtls_parts[] = {
	{ "Apache-2.0", mbedtls_files, mbedtls_copyright, 2, 1 },
};

const char *const zlib_files[] = { "zlib.h", "zconf.h" };
const char *const zlib_copyright[] = { "1995-2024, Jean-loup Gailly and Mark Adler" };
const ComponentCopyrightPart zlib_parts[] = {
	{ "Zlib", zlib_files, zlib_copyright, 2, 1 },
};

const char *const zstd_files[] = { "zstd.h" };
const char *const zstd_copyright[] = { "Meta Platforms, Inc. and affiliates." };
const ComponentCopyrightPart zstd_parts[] = {
	{ "BSD-3-clause", zstd_files, zstd_copyright, 1, 1 },
};

const char *const brotli_files[] = { "brotli/*" };
const char *const brotli_copyright[] = { "2009-2016, The Brotli Authors." };
const ComponentCopyrightPart brotli_parts[] = {
	{ "Expat", brotli_files, brotli_copyright, 1, 1 },
};

const char *const minizip_files[] = { "minizip/*" };
const char *const minizip_copyright[] = {
	"1998-2010, Gilles Vollant",
	"2007-2008, Even Rouault",
	"2009-2010, Mathias Svensson",
};
const ComponentCopyrightPart minizip_parts[] = {
	{ "Zlib", minizip_files, minizip_copyright, 1, 3 },
};

const char *const clipper_files[] = { "polyclipping/clipper.hpp" };
const char *const clipper_copyright[] = { "2010-2017, Angus Johnson" };
const ComponentCopyrightPart clipper_parts[] = {
	{ "BSL-1.0", clipper_files, clipper_copyright, 1, 1 },
};

const char *const unicode_files[] = { "core/string/char_range.inc" };
const char *const unicode_copyright[] = { "1991-2024, Unicode, Inc." };
const ComponentCopyrightPart unicode_parts[] = {
	{ "Unicode", unicode_files, unicode_copyright, 1, 1 },
};

const char *const libpng_files[] = { "png.h", "pngconf.h" };
const char *const libpng_copyright[] = {
	"1995-2022 The PNG Reference Library Authors.",
	"2018-2019 Cosmin Truta",
	"2000-2018 Glenn Randers-Pehrson",
	"1996-1997 Andreas Dilger",
	"1995-1996 Guy Eric Schalnat, Group 42, Inc.",
};
const ComponentCopyrightPart libpng_parts[] = {
	{ "Libpng", libpng_files, libpng_copyright, 2, 5 },
};

const char *const libwebp_files[] = { "webp/*" };
const char *const libwebp_copyright[] = { "2010, Google Inc." };
const ComponentCopyrightPart libwebp_parts[] = {
	{ "BSD-3-clause", libwebp_files, libwebp_copyright, 1, 1 },
};

// The program links only the library's JPEG interface, which is under the IJG terms; its
// TurboJPEG layer (BSD-3-clause) and SIMD code (Zlib) are left out of the Windows build.
const char *const libjpeg_ijg_files[] = { "jpeglib.h", "jconfig.h", "jmorecfg.h", "jerror.h" };
const char *const libjpeg_ijg_copyright[] = {
	"1991-2020, Thomas G. Lane, Guido Vollbeding",
	"2009-2023, D. R. Commander",
};
const ComponentCopyrightPart libjpeg_turbo_parts[] = {
	{ "IJG", libjpeg_ijg_files, libjpeg_ijg_copyright, 4, 2 },
};

} // namespace

// Every library linked into the program (cmake/dependencies.cmake) has its entry here.
const ComponentCopyright COPYRIGHT_INFO[] = {
	{ "Vexon Engine", engine_parts, 1 },
	{ "Mbed TLS", mbedtls_parts, 1 },
	{ "zlib", zlib_parts, 1 },
	{ "Zstandard", zstd_parts, 1 },
	{ "Brotli", brotli_parts, 1 },
	{ "MiniZip", minizip_parts, 1 },
	{ "Clipper", clipper_parts, 1 },
	{ "Unicode Character Database", unicode_parts, 1 },
	// The image codecs of drivers/png, modules/webp and modules/jpg.
	{ "libpng", libpng_parts, 1 },
	{ "libwebp", libwebp_parts, 1 },
	{ "libjpeg-turbo", libjpeg_turbo_parts, 1 },
};
const int32_t COPYRIGHT_INFO_COUNT = int32_t(sizeof(COPYRIGHT_INFO) / sizeof(COPYRIGHT_INFO[0]));

// --- Licences ---
// Short licences are given whole; the long ones by their standard notice, which names
// where the full terms are published.

const char *const LICENSE_NAMES[] = {
	"Apache-2.0",
	"BSD-2-clause",
	"BSD-3-clause",
	"BSL-1.0",
	"CC0-1.0",
	"CC-BY-4.0",
	"Expat",
	"glslang",
	"FTL",
	"HarfBuzz",
	"MPL-2.0",
	"OFL-1.1",
	"Unicode",
	"Unlicense",
	"Zlib",
	// The licences of the image codec libraries.
	"IJG",
	"Libpng",
};
static_assert(sizeof(LICENSE_NAMES) / sizeof(LICENSE_NAMES[0]) == LICENSE_COUNT, "one name per licence");

#define BSD_CONDITIONS_1_2                                                             \
	"Redistribution and use in source and binary forms, with or without\n"             \
	"modification, are permitted provided that the following conditions are met:\n"    \
	"\n"                                                                               \
	"1. Redistributions of source code must retain the above copyright notice, this\n" \
	"   list of conditions and the following disclaimer.\n"                            \
	"\n"                                                                               \
	"2. Redistributions in binary form must reproduce the above copyright notice,\n"   \
	"   this list of conditions and the following disclaimer in the documentation\n"   \
	"   and/or other materials provided with the distribution.\n"                      \
	"\n"
#define BSD_DISCLAIMER                                                                 \
	"THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"\n"  \
	"AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE\n"      \
	"IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE\n" \
	"DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE\n"   \
	"FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL\n"     \
	"DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR\n"     \
	"SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER\n"     \
	"CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY,\n"  \
	"OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE\n"  \
	"OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\n"

const char *const LICENSE_BODIES[] = {
	// Apache-2.0
	"Licensed under the Apache License, Version 2.0 (the \"License\");\n"
	"you may not use this file except in compliance with the License.\n"
	"You may obtain a copy of the License at\n"
	"\n"
	"    http://www.apache.org/licenses/LICENSE-2.0\n"
	"\n"
	"Unless required by applicable law or agreed to in writing, software\n"
	"distributed under the License is distributed on an \"AS IS\" BASIS,\n"
	"WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.\n"
	"See the License for the specific language governing permissions and\n"
	"limitations under the License.\n",
	// BSD-2-clause
	BSD_CONDITIONS_1_2 BSD_DISCLAIMER,
	// BSD-3-clause
	BSD_CONDITIONS_1_2
	"3. Neither the name of the copyright holder nor the names of its\n"
	"   contributors may be used to endorse or promote products derived from\n"
	"   this software without specific prior written permission.\n"
	"\n" BSD_DISCLAIMER,
	// BSL-1.0
	"Boost Software License - Version 1.0\n"
	"\n"
	"Permission is hereby granted, free of charge, to any person or organization\n"
	"obtaining a copy of the software and accompanying documentation covered by\n"
	"this license (the \"Software\") to use, reproduce, display, distribute,\n"
	"execute, and transmit the Software, and to prepare derivative works of the\n"
	"Software, and to permit third-parties to whom the Software is furnished to\n"
	"do so, all subject to the following:\n"
	"\n"
	"The copyright notices in the Software and this entire statement, including\n"
	"the above license grant, this restriction and the following disclaimer,\n"
	"must be included in all copies of the Software, in whole or in part, and\n"
	"all derivative works of the Software, unless such copies or derivative\n"
	"works are solely in the form of machine-executable object code generated by\n"
	"a source language processor.\n"
	"\n"
	"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
	"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
	"FITNESS FOR A PARTICULAR PURPOSE, TITLE AND NON-INFRINGEMENT. IN NO EVENT\n"
	"SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE SOFTWARE BE LIABLE\n"
	"FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE,\n"
	"ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER\n"
	"DEALINGS IN THE SOFTWARE.\n",
	// CC0-1.0
	"Creative Commons CC0 1.0 Universal public domain dedication.\n"
	"The legal code is published at\n"
	"https://creativecommons.org/publicdomain/zero/1.0/legalcode\n",
	// CC-BY-4.0
	"Creative Commons Attribution 4.0 International.\n"
	"The legal code is published at\n"
	"https://creativecommons.org/licenses/by/4.0/legalcode\n",
	// Expat
	EXPAT_TERMS,
	// glslang
	"glslang is distributed under several licences, file by file (BSD-3-clause,\n"
	"BSD-2-clause, Expat, Apache-2.0 and others); its LICENSE.txt gives the\n"
	"terms of each: https://github.com/KhronosGroup/glslang\n",
	// FTL
	"The FreeType Project LICENSE.\n"
	"The full terms are published at\n"
	"https://gitlab.freedesktop.org/freetype/freetype/-/raw/master/docs/FTL.TXT\n",
	// HarfBuzz
	"HarfBuzz is licensed under the so-called \"Old MIT\" license.\n"
	"The full terms are in its COPYING file: https://github.com/harfbuzz/harfbuzz\n",
	// MPL-2.0
	"This Source Code Form is subject to the terms of the Mozilla Public\n"
	"License, v. 2.0. If a copy of the MPL was not distributed with this\n"
	"file, You can obtain one at https://mozilla.org/MPL/2.0/.\n",
	// OFL-1.1
	"This Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
	"This license is available with a FAQ at: https://openfontlicense.org\n",
	// Unicode
	"UNICODE LICENSE V3.\n"
	"The full terms are published at https://www.unicode.org/license.txt\n",
	// Unlicense
	"This is free and unencumbered software released into the public domain.\n"
	"\n"
	"Anyone is free to copy, modify, publish, use, compile, sell, or\n"
	"distribute this software, either in source code form or as a compiled\n"
	"binary, for any purpose, commercial or non-commercial, and by any\n"
	"means.\n"
	"\n"
	"In jurisdictions that recognize copyright laws, the author or authors\n"
	"of this software dedicate any and all copyright interest in the\n"
	"software to the public domain. We make this dedication for the benefit\n"
	"of the public at large and to the detriment of our heirs and\n"
	"successors. We intend this dedication to be an overt act of\n"
	"relinquishment in perpetuity of all present and future rights to this\n"
	"software under copyright law.\n"
	"\n"
	"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,\n"
	"EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF\n"
	"MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.\n"
	"IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR\n"
	"OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,\n"
	"ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR\n"
	"OTHER DEALINGS IN THE SOFTWARE.\n"
	"\n"
	"For more information, please refer to <https://unlicense.org/>\n",
	// Zlib
	"This software is provided 'as-is', without any express or implied\n"
	"warranty.  In no event will the authors be held liable for any damages\n"
	"arising from the use of this software.\n"
	"\n"
	"Permission is granted to anyone to use this software for any purpose,\n"
	"including commercial applications, and to alter it and redistribute it\n"
	"freely, subject to the following restrictions:\n"
	"\n"
	"1. The origin of this software must not be misrepresented; you must not\n"
	"   claim that you wrote the original software. If you use this software\n"
	"   in a product, an acknowledgment in the product documentation would be\n"
	"   appreciated but is not required.\n"
	"2. Altered source versions must be plainly marked as such, and must not be\n"
	"   misrepresented as being the original software.\n"
	"3. This notice may not be removed or altered from any source distribution.\n",
	// IJG
	"This software is based in part on the work of the Independent JPEG Group.\n"
	"The full terms of the IJG licence are in the README.ijg file of libjpeg-turbo:\n"
	"https://github.com/libjpeg-turbo/libjpeg-turbo/blob/main/README.ijg\n",
	// Libpng
	"PNG Reference Library License version 2.\n"
	"The full terms are published at\n"
	"http://www.libpng.org/pub/png/src/libpng-LICENSE.txt\n",
};
static_assert(sizeof(LICENSE_BODIES) / sizeof(LICENSE_BODIES[0]) == LICENSE_COUNT, "one text per licence");

#undef EXPAT_TERMS
#undef BSD_CONDITIONS_1_2
#undef BSD_DISCLAIMER

// --- Credits ---
// The project credits its contributors as a group (see the engine licence); the lists are
// there for the names the project chooses to add.

const char *const AUTHORS_LEAD_DEVELOPERS[] = { nullptr };
const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
const char *const AUTHORS_FOUNDERS[] = { nullptr };
const char *const AUTHORS_DEVELOPERS[] = { "Vexon Engine contributors", nullptr };

const char *const DONORS_PATRONS[] = { nullptr };
const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
const char *const DONORS_MEMBERS_GOLD[] = { nullptr };
