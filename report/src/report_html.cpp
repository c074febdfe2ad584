// The report as one HTML document, for browsers and for the program's print preview.
#include "assignment_report.h"

namespace report {
namespace {

// Only the first "%1" is replaced, and a title without it stays as it is. The result is still
// unescaped; ReportHtml escapes it whole, so a file name with an ampersand is covered too.
std::string Title(const AssignmentReport& data, const ReportLabels& labels) {
    std::string title = labels.title;
    if (size_t at = title.find("%1"); at != std::string::npos)
        title.replace(at, 2, data.file);
    return title;
}

// The tag is written as given and only the text is escaped, so tag has to be a fixed element name.
void Cell(std::string& out, const char* tag, const std::string& text) {
    out += std::string("<") + tag + ">" + HtmlEscaped(text) + "</" + tag + ">";
}

void Header(std::string& out, std::initializer_list<std::string> names) {
    out += "<tr>";
    for (const std::string& name : names)
        Cell(out, "th", name);
    out += "</tr>\n";
}

void Row(std::string& out, std::initializer_list<std::string> cells) {
    out += "<tr>";
    for (const std::string& cell : cells)
        Cell(out, "td", cell);
    out += "</tr>\n";
}

// An empty list becomes a paragraph with labels.none, so the reader sees that there are no entries
// rather than a bare heading.
void NamedList(std::string& out, const std::string& heading, const std::vector<std::string>& names,
               const ReportLabels& labels) {
    out += "<h3>" + HtmlEscaped(heading) + "</h3>\n";
    if (names.empty()) {
        out += "<p>" + HtmlEscaped(labels.none) + "</p>\n";
        return;
    }
    out += "<ul>\n";
    for (const std::string& name : names)
        out += "<li>" + HtmlEscaped(name) + "</li>\n";
    out += "</ul>\n";
}

void ByLicence(std::string& out, const AssignmentReport& data, const ReportLabels& labels) {
    for (const ReportLicence& licence : data.licences) {
        out += "<h2>" + HtmlEscaped(labels.licence) + ": " + HtmlEscaped(licence.name) + "</h2>\n<table>\n";
        for (size_t i = 0; i < licence.texts.size(); ++i)
            Row(out, {labels.texts[i], licence.texts[i]});
        out += "</table>\n";
        NamedList(out, labels.users, licence.users, labels);
        out += "<h3>" + HtmlEscaped(labels.infobases) + "</h3>\n";
        if (licence.infobases.empty()) {
            out += "<p>" + HtmlEscaped(labels.none) + "</p>\n";
            // Ends only this licence's section; the table below is left out and the loop goes on.
            continue;
        }
        out += "<table>\n";
        Header(out, {labels.infobase, labels.identity, labels.path});
        for (const ReportInfobase& infobase : licence.infobases)
            Row(out, {infobase.title, infobase.identity, infobase.path});
        out += "</table>\n";
    }
}

// Serves both groupings. ByUser leaves identity empty, so the identity line appears only for
// infobases. The paths are not written here; the CSV form has them.
void ByMember(std::string& out, const std::vector<ReportMember>& members, const std::string& kind,
              const ReportLabels& labels) {
    for (const ReportMember& member : members) {
        out += "<h2>" + HtmlEscaped(kind) + ": " + HtmlEscaped(member.name) + "</h2>\n";
        if (!member.identity.empty())
            out += "<p>" + HtmlEscaped(labels.identity) + ": " + HtmlEscaped(member.identity) + "</p>\n";
        NamedList(out, labels.licences, member.licences, labels);
    }
}

} // namespace

std::string HtmlEscaped(const std::string& raw) {
    const std::string text = ShownText(raw);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ReportHtml(const AssignmentReport& data, ReportOrder order, const ReportLabels& labels) {
    // Escaped once here, because the same text goes into the title element and the heading.
    const std::string title = HtmlEscaped(Title(data, labels));
    // The language stands inside a quoted attribute, where an unescaped double quote would end the
    // value early.
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + HtmlEscaped(labels.language) +
                      "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
                      "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #888;padding:2px "
                      "6px;text-align:left;vertical-align:top}</style>\n</head>\n<body>\n<h1>" +
                      title + "</h1>\n";
    switch (order) {
    case ReportOrder::ByLicence:
        ByLicence(out, data, labels);
        break;
    case ReportOrder::ByUser:
        ByMember(out, data.ByUser(), labels.user, labels);
        break;
    case ReportOrder::ByInfobase:
        ByMember(out, data.ByInfobase(), labels.infobase, labels);
        break;
    }
    // With no licences the groupings are empty too, so in each order the body would otherwise be
    // just the heading.
    if (data.licences.empty())
        out += "<p>" + HtmlEscaped(labels.none) + "</p>\n";
    return out + "</body>\n</html>\n";
}

} // namespace report
