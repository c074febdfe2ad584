#include "licence_record.h"

#include "text_rules.h"
#include "utf8_text.h"

namespace rightsstore {

// The view points into the record and must not outlive it.
std::string_view recordName(const RMLICENSEA& record) {
    return {record.szName, fieldLength(record.szName, sizeof record.szName)};
}

std::string recordProblem(const RMLICENSEA& record) {
    const std::string_view name = recordName(record);
    if (name.size() == sizeof record.szName)
        return "The licence name in the record does not end within its " + std::to_string(sizeof record.szName) +
               " bytes.";
    if (std::string problem = nameProblem("Licence name", name, RM_LICENSE_NAME_MAX); !problem.empty())
        return problem;
    struct Field {
        const char* text;
        size_t capacity;
    };
    const Field texts[] = {{record.szText1, sizeof record.szText1},
                           {record.szText2, sizeof record.szText2},
                           {record.szText3, sizeof record.szText3},
                           {record.szText4, sizeof record.szText4}};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const size_t length = fieldLength(texts[i].text, texts[i].capacity);
        const std::string which = "Text " + std::to_string(i + 1) + " of licence " + quoted(name);
        if (length == texts[i].capacity)
            return which + " does not end within its " + std::to_string(texts[i].capacity) + " bytes.";
        if (!Utf8IsValid({texts[i].text, length}))
            return which + " is not valid UTF-8 text.";
    }
    return {};
}

} // namespace rightsstore
