#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

// Constant-initialised, so owners made by other static initialisers already find it at 1.
std::atomic<uint64_t> RID_AllocBase::id_counter(1);

const char *RID_AllocBase::_element_limit_message(const char *p_description, char *r_buffer, size_t p_size) {
	snprintf(r_buffer, p_size, "Element limit for RID of type '%s' reached.", p_description);
	return r_buffer;
}

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_description, const std::type_info &p_type) {
	const char *type_name = p_description;
	char *demangled = nullptr;
	if (type_name == nullptr) {
		// The ABI's demangler returns a malloc'd buffer, which must go back to free().
		int status = 0;
		demangled = abi::__cxa_demangle(p_type.name(), nullptr, nullptr, &status);
		type_name = (status == 0 && demangled != nullptr) ? demangled : p_type.name();
	}
	// The report carries its own "ERROR: " prefix: it is a plain line on the error output
	// (and to the print handlers), not an error-macro report with a source location.
	print_error("ERROR: " + String::num_int64(p_count) + " RID allocations of type '" + String::utf8(type_name) + "' were leaked at exit.");
	::free(demangled);
}
