#pragma once
// The command line that starts a child process on Windows. Windows hands a child one text,
// and the child's C run time splits it into arguments again (spaces and tabs separate,
// double quotes group, backslashes escape a quote). Building the text is therefore the one
// place where an argument from outside could turn into several, so it lives here, free of
// system calls, where the host tests check it.
//
// An argument is used as written unless it holds a character that the command interpreter
// or the splitter treats specially: space, tab, '!', '&', '\'', '(', ')', '+', ',', ';',
// '=', '[', ']', '^', '`', '{', '}', '~', '|', '<', '>' or '"', or is empty. Such an
// argument is wrapped in double quotes; inside them a '"' becomes '\"' and the backslashes
// before a '"' or before the closing quote are doubled, so that the child reads back
// exactly the argument given. An argument that already is one quoted whole ("C:\a b", no
// other quote inside, no backslash before the closing quote) is used as written.

#include "core/string/ustring.h"
#include "core/templates/list.h"

namespace WindowsCommandLine {

String quote_argument(const String &p_argument);
// The quoted program, then each quoted argument after one space.
String build(const String &p_program, const List<String> &p_arguments);

} // namespace WindowsCommandLine
