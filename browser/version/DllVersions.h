#pragma once
// The texts of DLL Version Information and --version: the helper library,
// and zlib and bzip2 as loaded at run time, each with the version it
// reports of itself, in words and as four numbers.

#include <string>

// "libz.so.1  version 1.2.13  (1.2.13.0)" and the like, for the library
// name tried and its version text (empty when missing).
[[nodiscard]] std::string LibraryVersionLine(const std::string& name, const std::string& versionText);
// "Brevix64-M90a  version 1.9.0.6208".
[[nodiscard]] std::string HelperVersionLine();
// The message of DLL Version Information: each line followed by its home
// page, the entries separated by a blank line. Loads zlib and bzip2 first
// when they are not loaded yet.
[[nodiscard]] std::string DllVersionReport();
// What --version prints: the program's name, product and version, then the
// three library lines.
[[nodiscard]] std::string ProgramVersionText(const char* programName);
