/*
 * Builds test images as temporary files, to be opened by a document.
 */
#include "tests/tape/doc/DocFixture.h"

namespace docfix {

std::string TempDir::Write(const std::string& name, const tapebuild::Image& image) const
{
    return Write(name, image.bytes);
}

}  // namespace docfix
