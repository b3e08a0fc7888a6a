#pragma once
// Error reporting: the one report function every check in the engine ends in, the list of
// registered error handlers, and the family of check macros.
//
// A check that passes costs one predicted branch: every text of a report (the checked
// expression, the returned value, the function and file) is a literal fixed at the call
// site, and nothing is built unless the check fails. The macros choose the text; the
// report functions only add the index text of out-of-bounds reports.
//
// The forms, each as an error report:
//   ERR_FAIL_COND[_V]          "Condition \"<cond>\" is true." [" Returning: <value>"]; returns
//   ERR_CONTINUE / ERR_BREAK   the condition text + " Continuing." / " Breaking."
//   ERR_FAIL_NULL[_V]          "Parameter \"<param>\" is null."; returns
//   ERR_FAIL[_V]               "Method/function failed." [" Returning: <value>"]; returns
//   ERR_FAIL_INDEX[_V]         "Index <i> = <n> is out of bounds (<size> = <n>)."; returns
//   CRASH_COND / CRASH_NOW / CRASH_BAD_INDEX   the same with "FATAL: " in front, then the
//                              process stops at once (standard output flushed, then a trap)
//   ERR_PRINT / WARN_PRINT     the run-time message as the error text; carries on
// Suffixes: _MSG adds an explanatory message (it never goes into the error text), _EDMSG
// adds one and sets the editor-notify flag, _ED sets the flag on the print forms, _ONCE
// reports only the first failure of that call site. Forms that no caller needs yet can be
// composed from the building blocks _ERR_CHECK, _ERR_AT and _ERR_ONCE_AT below.
//
// Macro arguments may be evaluated more than once: pass expressions without side effects.

#include "core/typedefs.h"

#include <atomic>
#include <cstdint>

// The kind of a report. Passed unchanged to the loggers (which print it as "ERROR",
// "WARNING", "SCRIPT ERROR" or "SHADER ERROR") and to the handlers.
enum ErrorReportType : int32_t {
	REPORT_ERROR = 0,
	REPORT_WARNING = 1,
	REPORT_SCRIPT_ERROR = 2,
	REPORT_SHADER_ERROR = 3,
};

// A handler receives every report after it was printed. The message pointer is exactly the
// one the reporter passed (it may be null).
typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file,
		int32_t p_line, const char *p_error, const char *p_message, bool p_editor_notify,
		ErrorReportType p_type);

// One registered handler. The registrant owns the entry and must remove it before the
// entry's storage ends; the list itself never allocates or frees entries.
struct ErrorHandlerEntry {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerEntry *next = nullptr; // Maintained by the list.
};

// Registers an entry at the front of the list (moving it there when already listed).
// Thread-safe: the list is guarded by the engine-wide recursive lock, so a handler may
// report or change the list from within its callback.
void add_error_handler(ErrorHandlerEntry *p_handler);
// Unlinks an entry; an entry that is not listed leaves the list unchanged.
void remove_error_handler(const ErrorHandlerEntry *p_handler);

// The central report. The message (may be null or empty) is printed in place of the error
// text when it is non-empty; both reach the handlers unchanged.
void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_error,
		const char *p_message, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
// The same with an empty message: the form of the checks that carry no explanation.
void err_print_error_no_message(const char *p_function, const char *p_file, int32_t p_line,
		const char *p_error, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
// The print forms pass their run-time text as the error text, with no message.
inline void err_print_error(const char *p_function, const char *p_file, int32_t p_line,
		const char *p_error, bool p_editor_notify, ErrorReportType p_type) {
	err_print_error_no_message(p_function, p_file, p_line, p_error, p_editor_notify, p_type);
}

// Builds "Index <index_expr> = <index> is out of bounds (<size_expr> = <size>)." (with
// "FATAL: " in front when fatal) and reports it as an error with the given message.
void err_print_index_error(const char *p_function, const char *p_file, int32_t p_line, int64_t p_index,
		int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "",
		bool p_editor_notify = false, bool p_fatal = false);

// String forms of the reports, so that every message and print macro also takes a String
// built at run time (vformat, concatenation). The text is handed on as UTF-8. Defined with String (core/string/ustring_error.cpp), so
// that this header and the report machinery need nothing of it.
class String;
void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_error,
		const String &p_message, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const String &p_error,
		bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
void err_print_index_error(const char *p_function, const char *p_file, int32_t p_line, int64_t p_index,
		int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message,
		bool p_editor_notify = false, bool p_fatal = false);

// Flushes standard output, so that what a program printed before a fatal stop is not lost.
void err_flush_stdout();

#define FUNCTION_STR __FUNCTION__

#if defined(__GNUC__) || defined(__clang__)
#define GENERATE_TRAP() __builtin_trap()
#else
#define GENERATE_TRAP() (*(volatile int *)nullptr = 0)
#endif

// --- Building blocks ---------------------------------------------------------------------

// True the first time the enclosing call site runs it, false ever after (one flag per site,
// since every expansion defines its own lambda).
#define _ERR_FIRST_AT_SITE() \
	([]() -> bool { static std::atomic<bool> _reported(false); return !_reported.exchange(true, std::memory_order_relaxed); }())

// A report from this call site, as an expression.
#define _ERR_AT(m_error, m_msg, m_notify, m_type) \
	err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_error, m_msg, m_notify, m_type)
// The same, reported only the first time this call site fails.
#define _ERR_ONCE_AT(m_error, m_msg, m_notify, m_type) \
	(_ERR_FIRST_AT_SITE() ? _ERR_AT(m_error, m_msg, m_notify, m_type) : (void)0)
// An out-of-bounds index report from this call site.
#define _ERR_INDEX_AT(m_index, m_size, m_index_str, m_size_str, m_msg, m_notify, m_fatal)  \
	err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, static_cast<int64_t>(m_index), \
			static_cast<int64_t>(m_size), m_index_str, m_size_str, m_msg, m_notify, m_fatal)
// Stops the process after a fatal report.
#define _ERR_CRASH()        \
	do {                    \
		err_flush_stdout(); \
		GENERATE_TRAP();    \
	} while (0)

// When the condition holds: make the report (an expression), then take the action
// (return, return a value, continue, break or crash). Written as an if/else so that
// continue and break act on the caller's loop and a trailing else cannot bind to it.
#define _ERR_CHECK(m_cond, m_report, ...) \
	if (unlikely(m_cond)) {               \
		m_report;                         \
		__VA_ARGS__;                      \
	} else                                \
		((void)0)

#define _ERR_COND_TEXT(m_cond_str) "Condition \"" m_cond_str "\" is true."
#define _ERR_NULL_TEXT(m_param_str) "Parameter \"" m_param_str "\" is null."
#define _ERR_FAIL_TEXT "Method/function failed."
#define _ERR_RET(m_retval_str) " Returning: " m_retval_str

// --- Condition checks ----------------------------------------------------------------------

#define ERR_FAIL_COND(m_cond) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond), "", false, REPORT_ERROR), return)
#define ERR_FAIL_COND_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond), m_msg, false, REPORT_ERROR), return)
#define ERR_FAIL_COND_EDMSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond), m_msg, true, REPORT_ERROR), return)

#define ERR_FAIL_COND_V(m_cond, m_retval) \
	_ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) _ERR_RET(#m_retval), "", false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	_ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) _ERR_RET(#m_retval), m_msg, false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg) \
	_ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) _ERR_RET(#m_retval), m_msg, true, REPORT_ERROR), return m_retval)

#define ERR_CONTINUE(m_cond) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Continuing.", "", false, REPORT_ERROR), continue)
#define ERR_CONTINUE_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Continuing.", m_msg, false, REPORT_ERROR), continue)
#define ERR_CONTINUE_EDMSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Continuing.", m_msg, true, REPORT_ERROR), continue)

#define ERR_BREAK(m_cond) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Breaking.", "", false, REPORT_ERROR), break)
#define ERR_BREAK_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Breaking.", m_msg, false, REPORT_ERROR), break)
#define ERR_BREAK_EDMSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) " Breaking.", m_msg, true, REPORT_ERROR), break)

// Once-only condition checks: later failures at the site are silent but act the same.
#define ERR_FAIL_COND_ONCE_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_ONCE_AT(_ERR_COND_TEXT(#m_cond), m_msg, false, REPORT_ERROR), return)
#define ERR_FAIL_COND_V_ONCE_MSG(m_cond, m_retval, m_msg) \
	_ERR_CHECK(m_cond, _ERR_ONCE_AT(_ERR_COND_TEXT(#m_cond) _ERR_RET(#m_retval), m_msg, false, REPORT_ERROR), return m_retval)
#define ERR_CONTINUE_ONCE_MSG(m_cond, m_msg) \
	_ERR_CHECK(m_cond, _ERR_ONCE_AT(_ERR_COND_TEXT(#m_cond) " Continuing.", m_msg, false, REPORT_ERROR), continue)

// Warning forms of the condition checks: the same texts and control flow, reported as warnings.
#define WARN_FAIL_COND_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond), m_msg, false, REPORT_WARNING), return)
#define WARN_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	_ERR_CHECK(m_cond, _ERR_AT(_ERR_COND_TEXT(#m_cond) _ERR_RET(#m_retval), m_msg, false, REPORT_WARNING), return m_retval)

// --- Null parameter checks -----------------------------------------------------------------

#define ERR_FAIL_NULL(m_param) _ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), "", false, REPORT_ERROR), return)
#define ERR_FAIL_NULL_MSG(m_param, m_msg) _ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), m_msg, false, REPORT_ERROR), return)
#define ERR_FAIL_NULL_EDMSG(m_param, m_msg) _ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), m_msg, true, REPORT_ERROR), return)
#define ERR_FAIL_NULL_V(m_param, m_retval) \
	_ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), "", false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg) \
	_ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), m_msg, false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg) \
	_ERR_CHECK((m_param) == nullptr, _ERR_AT(_ERR_NULL_TEXT(#m_param), m_msg, true, REPORT_ERROR), return m_retval)

// --- Unconditional failures ----------------------------------------------------------------

#define ERR_FAIL() _ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT, "", false, REPORT_ERROR), return)
#define ERR_FAIL_MSG(m_msg) _ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT, m_msg, false, REPORT_ERROR), return)
#define ERR_FAIL_EDMSG(m_msg) _ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT, m_msg, true, REPORT_ERROR), return)
#define ERR_FAIL_V(m_retval) _ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT _ERR_RET(#m_retval), "", false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_V_MSG(m_retval, m_msg) \
	_ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT _ERR_RET(#m_retval), m_msg, false, REPORT_ERROR), return m_retval)
#define ERR_FAIL_V_EDMSG(m_retval, m_msg) \
	_ERR_CHECK(true, _ERR_AT(_ERR_FAIL_TEXT _ERR_RET(#m_retval), m_msg, true, REPORT_ERROR), return m_retval)

// --- Index checks --------------------------------------------------------------------------
// The _UNSIGNED forms skip the "< 0" test, which an unsigned index cannot fail.

#define _ERR_BAD_INDEX(m_index, m_size) ((m_index) < 0 || (m_index) >= (m_size))
#define _ERR_BAD_UNSIGNED_INDEX(m_index, m_size) ((m_index) >= (m_size))

#define ERR_FAIL_INDEX(m_index, m_size) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, false), return)
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, m_msg, false, false), return)
#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, m_msg, true, false), return)
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, false), return m_retval)
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, m_msg, false, false), return m_retval)
#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, m_msg, true, false), return m_retval)
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size) \
	_ERR_CHECK(_ERR_BAD_UNSIGNED_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, false), return)
#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval) \
	_ERR_CHECK(_ERR_BAD_UNSIGNED_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, false), return m_retval)

// --- Fatal checks --------------------------------------------------------------------------

#define CRASH_COND(m_cond) _ERR_CHECK(m_cond, _ERR_AT("FATAL: " _ERR_COND_TEXT(#m_cond), "", false, REPORT_ERROR), _ERR_CRASH())
#define CRASH_COND_MSG(m_cond, m_msg) _ERR_CHECK(m_cond, _ERR_AT("FATAL: " _ERR_COND_TEXT(#m_cond), m_msg, false, REPORT_ERROR), _ERR_CRASH())
#define CRASH_NOW() _ERR_CHECK(true, _ERR_AT("FATAL: " _ERR_FAIL_TEXT, "", false, REPORT_ERROR), _ERR_CRASH())
#define CRASH_NOW_MSG(m_msg) _ERR_CHECK(true, _ERR_AT("FATAL: " _ERR_FAIL_TEXT, m_msg, false, REPORT_ERROR), _ERR_CRASH())
#define CRASH_BAD_INDEX(m_index, m_size) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, true), _ERR_CRASH())
#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg) \
	_ERR_CHECK(_ERR_BAD_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, m_msg, false, true), _ERR_CRASH())
#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size) \
	_ERR_CHECK(_ERR_BAD_UNSIGNED_INDEX(m_index, m_size), _ERR_INDEX_AT(m_index, m_size, #m_index, #m_size, "", false, true), _ERR_CRASH())

// --- Message-only reports ------------------------------------------------------------------

#define ERR_PRINT(m_msg) ((void)err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, REPORT_ERROR))
#define ERR_PRINT_ED(m_msg) ((void)err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, REPORT_ERROR))
#define ERR_PRINT_ONCE(m_msg) \
	(_ERR_FIRST_AT_SITE() ? err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, REPORT_ERROR) : (void)0)
#define ERR_PRINT_ONCE_ED(m_msg) \
	(_ERR_FIRST_AT_SITE() ? err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, REPORT_ERROR) : (void)0)

#define WARN_PRINT(m_msg) ((void)err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, REPORT_WARNING))
#define WARN_PRINT_ED(m_msg) ((void)err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, REPORT_WARNING))
#define WARN_PRINT_ONCE(m_msg) \
	(_ERR_FIRST_AT_SITE() ? err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, REPORT_WARNING) : (void)0)
#define WARN_PRINT_ONCE_ED(m_msg) \
	(_ERR_FIRST_AT_SITE() ? err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, REPORT_WARNING) : (void)0)

// --- Development assertions ----------------------------------------------------------------
// Internal invariants, checked only in development builds (DEV_ENABLED). They are not
// user-facing reports: misuse is reported with the checks above and the engine carries on.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond) \
	_ERR_CHECK(!(m_cond), _ERR_AT("FATAL: DEV_ASSERT failed  \"" #m_cond "\" is false.", "", false, REPORT_ERROR), _ERR_CRASH())
#else
#define DEV_ASSERT(m_cond) ((void)0)
#endif
