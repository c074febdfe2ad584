// The assignments of one control file, read through the rights store, and their CSV and HTML forms by
// licence, by user or by infobase. Texts are UTF-8 as the store keeps them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rmapi.h"

namespace report {

struct ReportInfobase {
    std::string title;
    std::string identity; // 32 lowercase hex digits
    std::string path;     // as the licence includes it
};

struct ReportLicence {
    std::string name;
    std::array<std::string, 4> texts;
    std::vector<std::string> users;        // by the bytes of their names
    std::vector<ReportInfobase> infobases; // by title, then identity
};

// One user or infobase with the licences that include it, in creation order.
struct ReportMember {
    std::string name; // user name or infobase title
    std::string identity;
    std::vector<std::string> licences;
    std::vector<std::string> paths; // infobases: the path in each of those licences
};

struct AssignmentReport {
    std::string file;                    // the control file's path as given
    std::vector<ReportLicence> licences; // in creation order

    std::vector<ReportMember> ByUser() const;
    std::vector<ReportMember> ByInfobase() const;
};

enum class ReportOrder { ByLicence, ByUser, ByInfobase };

// The words of a report in one language. `title` contains "%1" for the file name.
struct ReportLabels {
    std::string language = "en";
    std::string title = "Assignments of %1";
    std::string licence = "Licence";
    std::string user = "User";
    std::string infobase = "Infobase";
    std::string users = "Users";
    std::string infobases = "Infobases";
    std::string licences = "Licences";
    std::array<std::string, 4> texts = {"Text 1", "Text 2", "Text 3", "Text 4"};
    std::string kind = "Kind";
    std::string member = "Member";
    std::string identity = "Identity";
    std::string path = "Path";
    std::string none = "(none)";
};

// Reads every licence with its texts, users and infobases. 0, or the store's code with error set to a
// sentence naming what could not be read.
int ReadAssignmentReport(HLCF handle, const std::string& file, AssignmentReport& out, std::string& error);

// CSV for spreadsheets: a UTF-8 byte-order mark, a header row, CRLF line ends, quoted where needed, and a
// cell that a spreadsheet would take as a formula is prefixed with an apostrophe.
std::string ReportCsv(const AssignmentReport& data, ReportOrder order, const ReportLabels& labels = {});

// A complete HTML document; every text from the file is escaped.
std::string ReportHtml(const AssignmentReport& data, ReportOrder order, const ReportLabels& labels = {});

// A text of the file as a report shows it, as lcftool dump shows it: a control character other than tab, line
// feed and carriage return as \u00XX (DEL and the C1 controls too), and a byte that is not part of valid
// UTF-8 as U+FFFD, so that nothing of the file reaches a terminal or a program as a control.
std::string ShownText(std::string_view text);
// A CSV cell: shown as above, guarded against formulas (a first character, also after spaces, tabs and
// no-break spaces, of =, +, - or @) and always quoted.
std::string CsvCell(const std::string& text);
// Text shown as above, with &, <, >, " and ' replaced by character references.
std::string HtmlEscaped(const std::string& text);

} // namespace report
