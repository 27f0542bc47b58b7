/*
 * Maps the numeric seek origin onto platform::File's seek methods and seeks.
 */
#include "utility/FilePointer.h"

std::int64_t SetFilePointer64(platform::File& file, std::int64_t distance, int method)
{
    // Any method other than 0 or 1 seeks from the end.
    const auto how = method == 0 ? platform::SeekMethod::Begin
                     : method == 1 ? platform::SeekMethod::Current
                                   : platform::SeekMethod::End;
    return file.Seek(distance, how);
}
