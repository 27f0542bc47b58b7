#pragma once
// Who made the browser and where to reach them: the one place for the
// product name, version, copyright and addresses that About, DLL Version
// Information, --version and the desktop files show. The addresses are
// placeholders under a documentation domain until the maker names real ones.

inline constexpr const char* kProductTitle = "Kelvane";
inline constexpr const char* kProductVersion = "1.9.0.6208";
inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 Halvren";
inline constexpr const char* kSupportAddress = "support@example.org";
inline constexpr const char* kProductWebPage = "https://www.example.org/ordavis64/";

// The helper library is built into the program and has the program's version.
inline constexpr const char* kHelperLibraryName = "Brevix64-M90a";
inline constexpr const char* kZlibHomePage = "https://zlib.net/";
inline constexpr const char* kBzip2HomePage = "https://sourceware.org/bzip2/";
