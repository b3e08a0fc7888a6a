#include "core/string/ustring.h"

#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <string>

using string_test::raw_string;
using string_test::text_of;

namespace {
struct EscapeCase {
	const char32_t *source;
	const char32_t *expected;
};

std::string trace_of(const char32_t *p_source) {
	return testing::PrintToString(std::u32string(p_source));
}

template <typename Convert, size_t N>
void expect_each(const EscapeCase (&p_cases)[N], Convert p_convert) {
	for (const EscapeCase &c : p_cases) {
		SCOPED_TRACE(trace_of(c.source));
		EXPECT_EQ(text_of(p_convert(raw_string(c.source))), std::u32string(c.expected));
	}
}
} // namespace

TEST(StringEscape, CEscapeAndItsInverse) {
	const EscapeCase cases[] = {
		{ U"tab\there", U"tab\\there" },
		{ U"say \"hi\"", U"say \\\"hi\\\"" },
		{ U"back\\slash", U"back\\\\slash" },
		{ U"\a\b\f\n\r\t\v'", U"\\a\\b\\f\\n\\r\\t\\v\\'" },
		{ U"\\n", U"\\\\n" }, // A backslash followed by 'n' is not a line feed.
		{ U"\\\\", U"\\\\\\\\" },
		{ U"plain", U"plain" },
		{ U"", U"" },
	};
	for (const EscapeCase &c : cases) {
		SCOPED_TRACE(trace_of(c.source));
		const String escaped = raw_string(c.source).c_escape();
		EXPECT_EQ(text_of(escaped), std::u32string(c.expected));
		EXPECT_EQ(text_of(escaped.c_unescape()), std::u32string(c.source));
	}
	// Escapes it does not know, and a lone trailing backslash, are kept.
	EXPECT_EQ(text_of(raw_string(U"\\q\\x41\\").c_unescape()), U"\\q\\x41\\");
	EXPECT_EQ(text_of(raw_string(U"a\\\\\\nb").c_unescape()), U"a\\\nb");

	EXPECT_EQ(text_of(raw_string(U"line\n\t\"q\" \\").c_escape_multiline()), U"line\n\t\\\"q\\\" \\\\");
	const String unchanged("nothing to escape");
	EXPECT_EQ(unchanged.c_escape().ptr(), unchanged.ptr());
	EXPECT_EQ(unchanged.c_unescape().ptr(), unchanged.ptr());
}

TEST(StringEscape, JsonEscapeIsValidJson) {
	EXPECT_EQ(text_of(raw_string(U"a\nb").json_escape()), U"a\\nb");
	EXPECT_EQ(text_of(raw_string(U"\"\\/").json_escape()), U"\\\"\\\\/");
	EXPECT_EQ(text_of(raw_string(U"\b\f\r\t").json_escape()), U"\\b\\f\\r\\t");
	// JSON has no \v and no raw control characters: they take the \u form.
	EXPECT_EQ(text_of(raw_string(U"\v").json_escape()), U"\\u000b");
	EXPECT_EQ(text_of(raw_string(U"\u0001x\u001f").json_escape()), U"\\u0001x\\u001f");
	EXPECT_EQ(text_of(raw_string(U"\u007f\u00e9\U0001F600").json_escape()), U"\u007f\u00e9\U0001F600");
	// No character below U+0020 survives.
	String all_controls;
	for (char32_t c = 1; c < 32; c++) {
		all_controls += c;
	}
	const String escaped = all_controls.json_escape();
	for (String::Size i = 0; i < escaped.length(); i++) {
		EXPECT_GE(escaped[i], char32_t(0x20));
	}
}

TEST(StringEscape, Xml) {
	EXPECT_EQ(String("a<b & c>").xml_escape(), "a&lt;b &amp; c&gt;");
	EXPECT_EQ(String("'q' \"d\"").xml_escape(), "'q' \"d\"");
	EXPECT_EQ(String("'q' \"d\"").xml_escape(true), "&apos;q&apos; &quot;d&quot;");

	const EscapeCase unescape[] = {
		{ U"&lt;&#65;&#x42;&amp;", U"<AB&" },
		{ U"&quot;&apos;&gt;", U"\"'>" },
		{ U"&#0;", U"&#0;" },
		{ U"&#X41;", U"&#X41;" }, // Only a lower-case x starts a hexadecimal reference.
		{ U"&#65", U"&#65" },
		{ U"&foo;", U"&foo;" },
		{ U"&#;", U"&#;" },
		{ U"&#x;", U"&#x;" },
		{ U"&#x1F600;", U"\U0001F600" },
		{ U"&#4294967296;", U"&#4294967296;" },
		{ U"&#x100000000;", U"&#x100000000;" },
		{ U"&amp;lt;", U"&lt;" }, // One level only.
		{ U"&", U"&" },
		{ U"&lt", U"&lt" },
	};
	PrintCapture prints;
	expect_each(unescape, [](const String &p_text) { return p_text.xml_unescape(); });
	EXPECT_EQ(prints.count(), 0u);
	EXPECT_TRUE(String().xml_unescape().is_empty());
}

// A reference to no character must not put an invalid code point into the text, where
// it would reach UTF-8 output unreported.
TEST(StringEscape, XmlReferencesToNoCharacterAreReported) {
	struct BadReference {
		const char32_t *source;
		const char32_t *report;
	};
	const BadReference cases[] = {
		{ U"&#x110000;", U"Unicode parsing error: Invalid unicode codepoint (110000)" },
		{ U"&#xD800;", U"Unicode parsing error: Unpaired surrogate (d800)" },
		{ U"&#57343;", U"Unicode parsing error: Unpaired surrogate (dfff)" },
		{ U"&#4294967295;", U"Unicode parsing error: Invalid unicode codepoint (ffffffff)" },
	};
	for (const BadReference &c : cases) {
		SCOPED_TRACE(trace_of(c.source));
		PrintCapture prints;
		EXPECT_EQ(text_of(raw_string(c.source).xml_unescape()), U"\uFFFD");
		ASSERT_EQ(prints.count(), 1u);
		EXPECT_EQ(prints.last().text, c.report);
		EXPECT_TRUE(prints.last().error);
	}
}

TEST(StringEscape, Uri) {
	const String source = raw_string(U"a b/\u00e9");
	EXPECT_EQ(source.uri_encode(), "a%20b%2F%C3%A9");
	EXPECT_EQ(String("a%20b%2F%C3%A9").uri_decode(), source);
	EXPECT_EQ(String("AZaz09-._~").uri_encode(), "AZaz09-._~");
	EXPECT_EQ(String("+&=?").uri_encode(), "%2B%26%3D%3F");
	EXPECT_EQ(raw_string(U"\U0001F600").uri_encode(), "%F0%9F%98%80");
	EXPECT_TRUE(String().uri_encode().is_empty());

	const EscapeCase decode[] = {
		{ U"a%20b+c", U"a b c" },
		{ U"%2f", U"/" },
		{ U"%2F", U"/" },
		{ U"100%", U"100%" },
		{ U"%zz", U"%zz" },
		{ U"%4G", U"%4G" },
		{ U"%4", U"%4" },
		{ U"%F0%9F%98%80", U"\U0001F600" },
		{ U"\u00e9", U"\u00e9" }, // Characters are read through their UTF-8 bytes.
		{ U"a%00b", U"a" },		  // The bytes end at a zero byte.
		{ U"%FF", U"\uFFFD" },
	};
	PrintCapture prints;
	expect_each(decode, [](const String &p_text) { return p_text.uri_decode(); });
	// Only the byte that is no UTF-8 is reported, as a repair.
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_EQ(prints.last().text,
			U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): Invalid UTF-8 leading byte (ff)");
	EXPECT_TRUE(prints.last().error);
}

TEST(StringEscape, PropertyNamesAndQuotes) {
	EXPECT_EQ(String("window/size").property_name_encode(), "window/size");
	EXPECT_EQ(String("").property_name_encode(), "");
	EXPECT_EQ(String("my key").property_name_encode(), "\"my key\"");
	EXPECT_EQ(String("a=b").property_name_encode(), "\"a=b\"");
	EXPECT_EQ(String("[x];").property_name_encode(), "\"[x];\"");
	EXPECT_EQ(String("say\"x\\").property_name_encode(), "\"say\\\"x\\\\\"");
	EXPECT_EQ(raw_string(U"caf\u00e9").property_name_encode(), raw_string(U"\"caf\u00e9\""));

	EXPECT_EQ(String("x").quote(), "\"x\"");
	EXPECT_EQ(String("x").quote("'"), "'x'");
	EXPECT_EQ(String().quote("<>"), "<><>");
	EXPECT_TRUE(String("\"x\"").is_quoted());
	EXPECT_TRUE(String("'x'").is_quoted());
	EXPECT_TRUE(String("\"").is_quoted());
	EXPECT_FALSE(String("\"x'").is_quoted());
	EXPECT_FALSE(String("x").is_quoted());
	EXPECT_FALSE(String().is_quoted());
}

TEST(StringEscape, ParseUrl) {
	String scheme, host, path, fragment;
	int port = -1;
	ASSERT_EQ(String("HTTPS://user:secret@Example.COM:8080/Path/to?q=1&r=2#Frag").parse_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, "https://");
	EXPECT_EQ(host, "example.com");
	EXPECT_EQ(port, 8080);
	EXPECT_EQ(path, "/Path/to?q=1&r=2");
	EXPECT_EQ(fragment, "Frag");

	ASSERT_EQ(String("[::1]:80").parse_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, "");
	EXPECT_EQ(host, "::1");
	EXPECT_EQ(port, 80);
	EXPECT_EQ(path, "");

	ASSERT_EQ(String("ws://[FE80::1]/socket").parse_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(host, "fe80::1");
	EXPECT_EQ(port, 0);
	EXPECT_EQ(path, "/socket");

	ASSERT_EQ(String("git+ssh://Host#top").parse_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, "git+ssh://");
	EXPECT_EQ(host, "host");
	EXPECT_EQ(path, "");
	EXPECT_EQ(fragment, "top");

	ErrorCapture capture;
	const char *const invalid[] = {
		"[::1", "a:b:c", "host:0", "host:65536", "host:4294967297", "host:99999999999999999999", "host:x", "host:",
		"/only/a/path", "http://", "user@:80",
		"a_b://x", // No scheme: "a_b" is the host and the empty text after its ':' no port.
	};
	for (const char *url : invalid) {
		SCOPED_TRACE(url);
		EXPECT_EQ(String(url).parse_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringEscape, ParseUrlKeepsTheCharactersOfItsParts) {
	// The parts are cut out of the text as they stand: an unpaired surrogate in the path
	// or fragment is neither reported nor repaired.
	const std::u32string lone(1, char32_t(0xd800));
	String scheme, host, path, fragment;
	int port = -1;
	PrintCapture printed;
	ASSERT_EQ(raw_string(U"http://h/p" + lone + U"#f" + lone).parse_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(text_of(path), U"/p" + lone);
	EXPECT_EQ(text_of(fragment), U"f" + lone);
	EXPECT_EQ(printed.count(), 0u);
}
