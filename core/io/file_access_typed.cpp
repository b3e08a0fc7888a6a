// The typed encoding layer of FileAccess, built on the two raw primitives only.
//
// Every fixed-width value is assembled in a little-endian byte image and handed to exactly
// one primitive call, so an accessor that forwards to a wrapper or a pack pays one virtual
// call per value. Bytes a short read did not deliver stay zero, which is why the callers ask
// eof_reached() rather than trusting a value's range.
//
// Text readers collect bytes and decode UTF-8 once at the end, so a multi-byte character
// split across the collecting loop is never mangled. Lengths that come from the file itself
// (Pascal strings, get_var blocks) are clamped to what the file still holds before anything
// is allocated: a hostile length field costs at most the file's own size.

#include "core/io/file_access.h"

#include "core/io/marshalls.h"
#include "core/os/error_macros.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// The growable byte buffer get_line collects into: 256 bytes inline, then a Vector that
// doubles, so short lines cost no allocation.
struct CharBuffer {
	static constexpr uint32_t STACK_SIZE = 256;
	char stack_buffer[STACK_SIZE];
	Vector<char> vector;
	char *buffer = stack_buffer;
	uint32_t capacity = STACK_SIZE;
	uint32_t written = 0;

	bool grow() {
		uint64_t new_capacity = capacity;
		while (new_capacity <= written) {
			new_capacity *= 2;
		}
		if (new_capacity > uint64_t(INT32_MAX) || vector.resize(Vector<char>::Size(new_capacity)) != OK) {
			return false;
		}
		if (buffer == stack_buffer) {
			memcpy(vector.ptrw(), stack_buffer, written);
		}
		buffer = vector.ptrw();
		capacity = uint32_t(vector.size());
		ERR_FAIL_COND_V(written >= capacity, false);
		return true;
	}

	void push_back(char p_char) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		buffer[written++] = p_char;
	}
};

template <typename T>
T file_swap_bytes(T p_value) {
	T result = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		result = T((result << 8) | ((p_value >> (8 * i)) & 0xFF));
	}
	return result;
}

// Reads sizeof(T) bytes with one primitive call; missing bytes read as zero.
template <typename T>
T file_read_le(const FileAccess *p_file) {
	uint8_t image[sizeof(T)] = {};
	p_file->get_buffer(image, sizeof(T));
	T value = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		value = T(value | (T(image[i]) << (8 * i)));
	}
	return p_file->big_endian ? file_swap_bytes(value) : value;
}

template <typename T>
bool file_write_le(FileAccess *p_file, T p_value) {
	if (p_file->big_endian) {
		p_value = file_swap_bytes(p_value);
	}
	uint8_t image[sizeof(T)];
	for (size_t i = 0; i < sizeof(T); i++) {
		image[i] = uint8_t(p_value >> (8 * i));
	}
	return p_file->store_buffer(image, sizeof(T));
}

float half_bits_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t fraction = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (fraction == 0) {
			bits = sign;
		} else {
			// Subnormal: normalise the fraction, lowering the exponent once per shift.
			uint32_t shifts = 0;
			while (!(fraction & 0x400)) {
				fraction <<= 1;
				shifts++;
			}
			bits = sign | ((113 - shifts) << 23) | ((fraction & 0x3FF) << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7F800000 | (fraction << 13);
	} else {
		bits = sign | ((uint32_t(p_half & 0x7FFF) + 0x1C000) << 13);
	}
	float result;
	memcpy(&result, &bits, sizeof(result));
	return result;
}

// Narrows by truncation: formats that store halves expect the same bits on every platform,
// which rounding modes would not guarantee.
uint16_t float_to_half_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = bits & 0x7F800000;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 0x47800000) {
		const bool is_nan = exponent == 0x7F800000 && mantissa != 0;
		return uint16_t(sign | (is_nan ? 0x7FFF : 0x7C00));
	}
	if (exponent <= 0x38000000) {
		return 0;
	}
	return uint16_t(sign | ((exponent - 0x38000000) >> 13) | (mantissa >> 13));
}

// How many bytes a length field may claim: never more than the file still holds.
uint64_t file_bytes_left(const FileAccess *p_file) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	return position < length ? length - position : 0;
}

} // namespace

uint8_t FileAccess::get_8() const {
	return file_read_le<uint8_t>(this);
}

uint16_t FileAccess::get_16() const {
	return file_read_le<uint16_t>(this);
}

uint32_t FileAccess::get_32() const {
	return file_read_le<uint32_t>(this);
}

uint64_t FileAccess::get_64() const {
	return file_read_le<uint64_t>(this);
}

float FileAccess::get_half() const {
	return half_bits_to_float(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

float FileAccess::get_real() const {
	return real_is_double ? float(get_double()) : get_float();
}

Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
	Vector<uint8_t> data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	const Error err = data.resize(Vector<uint8_t>::Size(p_length));
	ERR_FAIL_COND_V_MSG(err != OK, data, vformat("Can't resize data to %d elements.", p_length));
	const uint64_t read = get_buffer(data.ptrw(), uint64_t(p_length));
	if (read < uint64_t(p_length)) {
		data.resize(Vector<uint8_t>::Size(read));
	}
	return data;
}

String FileAccess::get_line() const {
	CharBuffer line;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\n' || c == '\0' || get_error() != OK) {
			break;
		}
		if (c != '\r') {
			line.push_back(char(c));
		}
		c = get_8();
	}
	// Decoded by count, so a line whose growth failed still ends inside the buffer.
	return String::utf8(line.buffer, line.written);
}

String FileAccess::get_token() const {
	CharBuffer token;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c <= ' ') {
			if (token.written > 0) {
				break;
			}
		} else {
			token.push_back(char(c));
		}
		c = get_8();
	}
	return String::utf8(token.buffer, token.written);
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// A quoted field may hold line breaks: keep taking lines until the quotes pair up.
	String line;
	int64_t quotes = 0;
	while (!eof_reached()) {
		const String next = get_line();
		for (int64_t i = 0; i < next.length(); i++) {
			quotes += next[i] == '"';
		}
		line += next + "\n";
		if (quotes % 2 == 0) {
			break;
		}
	}
	if (!line.is_empty()) {
		line = line.substr(0, line.length() - 1);
	}

	const char32_t delim = p_delim[0];
	Vector<String> fields;
	String current;
	bool in_quote = false;
	const int64_t length = line.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			fields.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < length && line[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}
	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	fields.push_back(current);
	return fields;
}

String FileAccess::get_as_utf8_string(bool p_skip_cr) const {
	const uint64_t len = get_length();
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(Vector<uint8_t>::Size(len + 1)) != OK, String());
	const uint64_t r = len == 0 ? 0 : get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());
	buffer.write[Vector<uint8_t>::Size(len)] = 0;
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(buffer.ptr()), -1, p_skip_cr);
	return text;
}

String FileAccess::get_as_text(bool p_skip_cr) const {
	const uint64_t original = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	const String text = get_as_utf8_string(p_skip_cr);
	const_cast<FileAccess *>(this)->seek(original);
	return text;
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, 1);
}

bool FileAccess::store_16(uint16_t p_dest) {
	return file_write_le(this, p_dest);
}

bool FileAccess::store_32(uint32_t p_dest) {
	return file_write_le(this, p_dest);
}

bool FileAccess::store_64(uint64_t p_dest) {
	return file_write_le(this, p_dest);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(float_to_half_bits(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_real(float p_real) {
	return store_float(p_real);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString utf8 = p_string.utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);
	String line;
	for (int64_t i = 0; i < p_values.size(); i++) {
		const String &value = p_values[i];
		if (value.contains("\"") || value.contains(p_delim) || value.contains("\n")) {
			line += "\"" + value.replace("\"", "\"\"") + "\"";
		} else {
			line += value;
		}
		if (i + 1 < p_values.size()) {
			line += p_delim;
		}
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	if (!store_32(uint32_t(utf8.length()))) {
		return false;
	}
	return utf8.length() == 0 || store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

String FileAccess::get_pascal_string() {
	// The count is a claim of the file; decode only the bytes that really arrive.
	const uint64_t claimed = get_32();
	const uint64_t count = MIN(claimed, file_bytes_left(this));
	if (count == 0) {
		return String();
	}
	Vector<char> buffer;
	ERR_FAIL_COND_V_MSG(buffer.resize(Vector<char>::Size(count + 1)) != OK, String(), vformat("Can't allocate %d bytes for a string.", int64_t(count)));
	const uint64_t read = get_buffer(reinterpret_cast<uint8_t *>(buffer.ptrw()), count);
	buffer.write[Vector<char>::Size(MIN(read, count))] = '\0';
	return String::utf8(buffer.ptr(), Vector<char>::Size(MIN(read, count)));
}

bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
	if (p_buffer.is_empty()) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), uint64_t(p_buffer.size()));
}

Variant FileAccess::get_var(bool p_allow_objects) const {
	// The length is unsigned and may claim more than the file holds: read only what is
	// there, so a damaged header cannot make us allocate gigabytes.
	const uint64_t len = get_32();
	const uint64_t available = MIN(len, file_bytes_left(this));
	const Vector<uint8_t> buff = get_buffer(int64_t(available));
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant value;
	const Error err = decode_variant(value, buff.ptr(), int32_t(len), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return value;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int32_t len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	ERR_FAIL_COND_V(buff.resize(len) != OK, false);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	if (!store_32(uint32_t(len))) {
		return false;
	}
	return len == 0 || store_buffer(buff.ptr(), uint64_t(len));
}
