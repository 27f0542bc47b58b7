/*
 * Formats a CLibrary's directory as tab-separated text or as JSON Lines. The JSON is built by
 * helpers that each append a value followed by a comma, and Close turns the last comma into the
 * closing brace, so every object is written in one forward pass. Sizes are shown only for members
 * the data pass reached, so an unmeasured member reads as blank or null rather than zero.
 */
#include "tape/members/MemberListing.h"

#include "tape/doc/OrdavisDoc.h"
#include "tape/report/JsonReports.h"
#include "utility/JsonText.h"
#include "utility/StringPrintf.h"

namespace {

void Member(std::string& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}
// The text goes through AppendJsonString as local text; only the data set name below is treated as
// ANSI.
void Text(std::string& out, const char* key, const std::string& value)
{
    Member(out, key);
    AppendJsonString(out, value, ETextBytes::Local);
    out += ',';
}
// An empty value is written as null, so a reader sees no value rather than an empty string.
void TextOrNull(std::string& out, const char* key, const std::string& value)
{
    if (value.empty()) {
        Member(out, key);
        out += "null,";
    } else {
        Text(out, key, value);
    }
}
void Number(std::string& out, const char* key, std::uint64_t value)
{
    Member(out, key);
    out += std::to_string(value);
    out += ',';
}
// The trailing comma is replaced by the brace; an object with no members, just "{", becomes "{}".
void Close(std::string& out)
{
    if (out.back() == ',')
        out.back() = '}';
    else
        out += '}';
}

// Two digits each: version 1, modification 3 gives "01.03".
std::string VersionText(const pds::CIspfStats& s) { return StringPrintf("%02d.%02d", s.version, s.modification); }

}  // namespace

std::string MemberListText(const CLibrary& library)
{
    std::string text = "Name\tAlias of\tTTR\tRecords\tBytes\tVV.MM\tCreated\tChanged\tLines\tInitial\tUser\tProblem\n";
    for (const CLibraryMember& m : library.members) {
        text += m.name + "\t" + m.aliasOf + "\t" + unload::TtrText(m.ttr) + "\t";
        // Records and bytes are filled only when the data was read and the member was whole or at
        // least one block was seen; otherwise both columns stay empty, so a PDSE member or one not
        // reached does not show zero.
        if (library.dataRead && (m.whole || m.blocks > 0))
            text += std::to_string(m.records) + "\t" + std::to_string(m.bytes) + "\t";
        else
            text += "\t\t";
        if (m.stats)
            text += VersionText(*m.stats) + "\t" + m.stats->created + "\t" + m.stats->changed + "\t" +
                    std::to_string(m.stats->currentLines) + "\t" + std::to_string(m.stats->initialLines) + "\t" +
                    m.stats->user + "\t";
        else
            text += "\t\t\t\t\t\t";
        text += m.problem + "\n";
    }
    return text;
}

std::string MemberListJson(const COrdavisDoc& doc, const CTapeFile& file, const CLibrary& library)
{
    std::string out = "{";
    Text(out, "type", "members");
    Number(out, "version", kJsonSchemaVersion);
    Text(out, "image", doc.GetPathName());
    Number(out, "file", static_cast<std::uint64_t>(file.number));
    Member(out, "dataSet");
    // A file with no data set name gives null.
    if (file.dataSetName.empty())
        out += "null,";
    else {
        AppendJsonString(out, file.dataSetName, ETextBytes::Ansi);
        out += ',';
    }
    Text(out, "library", library.kind == ELibraryKind::Pdse ? "PDSE" : "PDS");
    Text(out, "recfm", RecordFormatName(library.memberFormat));
    Number(out, "lrecl", library.memberFormat.lrecl);
    Number(out, "blksize", library.memberFormat.blksize);
    Member(out, "programs");
    out += library.programLibrary ? "true," : "false,";
    Member(out, "measured");
    out += library.dataRead ? "true," : "false,";
    Number(out, "members", library.members.size());
    TextOrNull(out, "error", library.error);
    Close(out);
    out += '\n';
    for (const CLibraryMember& m : library.members) {
        out += '{';
        Text(out, "type", "member");
        Text(out, "name", m.name);
        // Only aliases carry aliasOf; an alias with no member also gives null, since its aliasOf
        // is empty.
        TextOrNull(out, "aliasOf", m.alias ? m.aliasOf : std::string());
        Member(out, "alias");
        out += m.alias ? "true," : "false,";
        Text(out, "ttr", unload::TtrText(m.ttr));
        if (library.dataRead && (m.whole || m.blocks > 0)) {
            Number(out, "records", m.records);
            Number(out, "bytes", m.bytes);
        } else {
            out += "\"records\":null,\"bytes\":null,";
        }
        Member(out, "whole");
        out += m.whole ? "true," : "false,";
        if (m.stats) {
            out += "\"stats\":{";
            Text(out, "version", VersionText(*m.stats));
            Text(out, "created", m.stats->created);
            Text(out, "changed", m.stats->changed);
            Number(out, "lines", m.stats->currentLines);
            Number(out, "initialLines", m.stats->initialLines);
            Number(out, "modifiedLines", m.stats->modifiedLines);
            Text(out, "user", m.stats->user);
            // Close ends the nested stats object, and the comma after it lets the outer object's
            // Close end that one too.
            Close(out);
            out += ',';
        } else {
            out += "\"stats\":null,";
        }
        TextOrNull(out, "problem", m.problem);
        Close(out);
        out += '\n';
    }
    return out;
}
