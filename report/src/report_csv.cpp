// The report as CSV for spreadsheets and scripts.
#include "assignment_report.h"

namespace report {
namespace {

// Cells pass through CsvCell here, so callers hand over raw text.
void Row(std::string& out, std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first)
            out += ',';
        out += CsvCell(cell);
        first = false;
    }
    out += "\r\n";
}

} // namespace

std::string CsvCell(const std::string& text) {
    std::string cell = ShownText(text);
    // A spreadsheet takes a cell as a formula when it starts with one of these, also after blanks, which
    // some programs drop before they look (a tab or a carriage return at the start is guarded as well).
    size_t first = 0;
    while (first < cell.size()) {
        if (cell[first] == ' ' || cell[first] == '\t')
            ++first;
        else if (cell.compare(first, 2, "\xC2\xA0") == 0) // a no-break space
            first += 2;
        else
            break;
    }
    const bool formula = first < cell.size() && std::string_view("=+-@").find(cell[first]) != std::string_view::npos;
    if (formula || (!cell.empty() && (cell.front() == '\t' || cell.front() == '\r')))
        cell.insert(cell.begin(), '\'');
    // Every cell quoted: a program that splits on another separator still sees one text.
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string ReportCsv(const AssignmentReport& data, ReportOrder order, const ReportLabels& labels) {
    // The mark has to be the very first bytes, or a spreadsheet may not read the text as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    switch (order) {
    case ReportOrder::ByLicence:
        Row(out, {labels.licence, labels.texts[0], labels.texts[1], labels.texts[2], labels.texts[3], labels.kind,
                  labels.member, labels.identity, labels.path});
        for (const ReportLicence& l : data.licences) {
            const auto& t = l.texts;
            // A licence without members still gets one row, so that its name and texts are not
            // lost; the four blanks keep it at nine columns.
            if (l.users.empty() && l.infobases.empty())
                Row(out, {l.name, t[0], t[1], t[2], t[3], "", "", "", ""});
            for (const std::string& user : l.users)
                Row(out, {l.name, t[0], t[1], t[2], t[3], labels.user, user, "", ""});
            for (const ReportInfobase& i : l.infobases)
                Row(out, {l.name, t[0], t[1], t[2], t[3], labels.infobase, i.title, i.identity, i.path});
        }
        break;
    case ReportOrder::ByUser:
        Row(out, {labels.user, labels.licence});
        // A licence without users leaves no row in this order, as ByUser starts from the users.
        for (const ReportMember& user : data.ByUser())
            for (const std::string& licence : user.licences)
                Row(out, {user.name, licence});
        break;
    case ReportOrder::ByInfobase:
        Row(out, {labels.infobase, labels.identity, labels.licence, labels.path});
        // licences and paths run in step, so one index gives the path in that licence.
        for (const ReportMember& infobase : data.ByInfobase())
            for (size_t i = 0; i < infobase.licences.size(); ++i)
                Row(out, {infobase.name, infobase.identity, infobase.licences[i], infobase.paths[i]});
        break;
    }
    return out;
}

} // namespace report
