// lcftool report FILE --by licence|user|infobase --format csv|html: the assignments of a control file on
// standard output, opened read-only and without a login.
#include <cstdio>

#include "assignment_report.h"
#include "commands.h"
#include "console_text.h"
#include "store_session.h"

int RunReport(const std::string& lcfPath, const std::string& by, const std::string& format) {
    std::string error;
    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    OpenControlFile file;
    if (file.Open(lcfPath, error, OpenControlFile::Mode::ReadOnly) != RM_OK)
        return Fail(error);
    report::AssignmentReport data;
    if (report::ReadAssignmentReport(file.Handle(), lcfPath, data, error) != RM_OK)
        return Fail(error);
    const report::ReportOrder order = by == "user"       ? report::ReportOrder::ByUser
                                      : by == "infobase" ? report::ReportOrder::ByInfobase
                                                         : report::ReportOrder::ByLicence;
    const std::string text = format == "html" ? report::ReportHtml(data, order) : report::ReportCsv(data, order);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail(Sentence("Could not write the report of {1} to standard output.", {Quoted(lcfPath)}));
    return 0;
}
