/*
 * Builds one JSON object on a single line for each extraction outcome, appending one field at a
 * time. Every helper writes a key, its value and a trailing comma. ExtractJsonLine then overwrites
 * the comma after the last field with the closing brace. Empty data set, member and error strings
 * become null rather than "".
 */
#include "tape/extract/ExtractJson.h"

#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/TapeFiles.h"
#include "tape/report/JsonReports.h"
#include "utility/JsonText.h"

namespace {

void Key(std::string& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}
// Always leaves a trailing comma, which ExtractJsonLine relies on when it turns the final
// character into '}'.
void String(std::string& out, const char* key, const std::string& value, ETextBytes bytes)
{
    Key(out, key);
    AppendJsonString(out, value, bytes);
    out += ',';
}
void StringOrNull(std::string& out, const char* key, const std::string& value, ETextBytes bytes)
{
    if (value.empty()) {
        Key(out, key);
        out += "null,";
    } else {
        String(out, key, value, bytes);
    }
}

}  // namespace

std::string ExtractJsonLine(const COrdavisDoc& doc, const CTapeFile& file, const CExtractReport& report)
{
    std::string out = "{";
    String(out, "type", "extract", ETextBytes::Ansi);
    Key(out, "version");
    out += std::to_string(kJsonSchemaVersion) + ",";
    String(out, "image", doc.GetPathName(), ETextBytes::Local);
    Key(out, "file");
    out += std::to_string(file.number) + ",";
    StringOrNull(out, "dataSet", file.dataSetName, ETextBytes::Ansi);
    StringOrNull(out, "member", report.member, ETextBytes::Local);
    String(out, "output", report.output, ETextBytes::Local);
    Key(out, "written");
    out += report.written ? "true," : "false,";
    Key(out, "records");
    // An empty optional, meaning the count is unknown, is written as null, while a known count of
    // 0 is written as 0.
    out += report.records ? std::to_string(*report.records) + "," : std::string("null,");
    Key(out, "bytes");
    out += std::to_string(report.bytes) + ",";
    Key(out, "warnings");
    out += '[';
    for (std::size_t i = 0; i < report.warnings.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendJsonString(out, report.warnings[i], ETextBytes::Local);
    }
    out += "],";
    StringOrNull(out, "error", report.error, ETextBytes::Local);
    // The error field was written last and ended with a comma, so ...,"error":null, becomes
    // ...,"error":null} here.
    out.back() = '}';
    out += '\n';
    return out;
}
