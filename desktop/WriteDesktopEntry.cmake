# Runs at install time, when the prefix is known: the entry names the launcher by its full
# path, since a user prefix's bin folder is often not on the desktop session's PATH.
set(launcher "${CMAKE_INSTALL_PREFIX}/bin/pavrelle")
# Quoting of the entry's Exec key: a quoted argument escapes " ` $ and \ with a backslash,
# and a literal % is written %%; the value itself then escapes each backslash once more.
set(quoted "${launcher}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(PAVRELLE_ENTRY_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" PAVRELLE_ENTRY_TRY_EXEC "${launcher}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${PAVRELLE_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${PAVRELLE_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
