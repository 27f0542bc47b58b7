/*
 * Builds 80-character standard label records as ASCII text. Each record starts blank and Put
 * writes fixed fields left-justified, padded with blanks and cut to their width. Number gives
 * zero-padded digits, and callers reduce each value modulo its field's decimal range so it always
 * fits.
 */
#include "tests/builder/LabelRecords.h"

#include <cstdio>

namespace tapebuild {

namespace {

// Writes `value` left-justified into `width` characters at `at`.
void Put(std::string& record, std::size_t at, std::size_t width, const std::string& value)
{
    // Values longer than width are cut; at + width must stay within the record, since operator[]
    // does not check.
    for (std::size_t i = 0; i < width; ++i)
        record[at + i] = i < value.size() ? value[i] : ' ';
}

std::string Number(std::uint32_t value, int width)
{
    char text[16];
    // The width comes from the argument, so Number(12, 6) is "000012"; the 16-byte buffer holds
    // any 32-bit value.
    std::snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

std::string Blank() { return std::string(kLabelSize, ' '); }

}  // namespace

std::string PadRecord(const std::string& text)
{
    // Cuts to 80 characters, then pads: "UHL1 USER" becomes those 9 characters followed by 71
    // blanks.
    std::string record = text.substr(0, kLabelSize);
    record.resize(kLabelSize, ' ');
    return record;
}

std::string Vol1Record(const std::string& serial, const std::string& owner)
{
    std::string record = Blank();
    Put(record, 0, 4, "VOL1");
    Put(record, 4, 6, serial);
    Put(record, 10, 1, "0");
    Put(record, 41, 10, owner);
    return record;
}

std::string Label1Record(const std::string& id, const std::string& dataSetName, const std::string& volSerial,
                         std::uint32_t dataSetNumber, std::uint32_t blockCount)
{
    // A name longer than the field keeps its last 17 characters, the part
    // that tells data sets of one qualifier tree apart.
    const std::string name = dataSetName.size() > 17 ? dataSetName.substr(dataSetName.size() - 17) : dataSetName;
    std::string record = Blank();
    Put(record, 0, 4, id);
    Put(record, 4, 17, name);
    Put(record, 21, 6, volSerial);
    Put(record, 27, 4, "0001");
    Put(record, 31, 4, Number(dataSetNumber % 10000, 4));
    Put(record, 41, 6, " 26001");
    Put(record, 47, 6, " 00000");
    Put(record, 53, 1, "0");
    // A count of 1234567 is written as 234567, its last six digits.
    Put(record, 54, 6, Number(blockCount % 1000000, 6));
    Put(record, 60, 13, "TAPEBUILD");
    return record;
}

std::string Label2Record(const std::string& id, const DataSetInfo& info)
{
    std::string record = Blank();
    Put(record, 0, 4, id);
    Put(record, 4, 1, std::string(1, info.recordFormat));
    Put(record, 5, 5, Number(info.blockLength % 100000, 5));
    Put(record, 10, 5, Number(info.recordLength % 100000, 5));
    Put(record, 15, 1, "3");
    Put(record, 16, 1, "0");
    Put(record, 17, 8, info.jobName);
    Put(record, 25, 1, "/");
    Put(record, 26, 8, info.stepName);
    Put(record, 38, 1, std::string(1, info.blockAttribute));
    return record;
}

}  // namespace tapebuild
