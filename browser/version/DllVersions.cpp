/*
 * Builds the version texts for the helper library, zlib and bzip2. Each library line comes from
 * the name tried and the version text that library reports.
 */
#include "browser/version/DllVersions.h"

#include "browser/version/ProgramInfo.h"
#include "utility/Decompress.h"
#include "utility/ModuleVersion.h"
#include "utility/StringPrintf.h"

namespace {

std::string ZlibLine()
{
    (void)Load_ZLIB_DLL();
    return LibraryVersionLine(ZlibLibraryName(), Get_ZLIB_DLL_Version());
}

std::string Bzip2Line()
{
    (void)Load_BZIP2_DLL();
    return LibraryVersionLine(Bzip2LibraryName(), Get_BZIP2_DLL_Version());
}

}  // namespace

std::string LibraryVersionLine(const std::string& name, const std::string& versionText)
{
    // The text is also parsed into four numbers, which the line shows in parentheses beside the
    // words.
    const CModuleVersion version = CModuleVersion::FromVersionText(versionText);
    return StringPrintf("%s  version %s  (%d.%d.%d.%d)", name.c_str(), versionText.c_str(), version.numbers[0],
                        version.numbers[1], version.numbers[2], version.numbers[3]);
}

std::string HelperVersionLine()
{
    return StringPrintf("%s  version %s", kHelperLibraryName, kProductVersion);
}

std::string DllVersionReport()
{
    return HelperVersionLine() + "\n" + kProductWebPage + "\n\n" + ZlibLine() + "\n" + kZlibHomePage + "\n\n" +
           Bzip2Line() + "\n" + kBzip2HomePage;
}

std::string ProgramVersionText(const char* programName)
{
    return StringPrintf("%s: %s -- Version %s\n", programName, kProductTitle, kProductVersion) + HelperVersionLine() +
           "\n" + ZlibLine() + "\n" + Bzip2Line() + "\n";
}
