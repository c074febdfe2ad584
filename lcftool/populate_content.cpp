#include "populate_content.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "console_text.h"
#include "password_input.h"
#include "rmapi.h"

namespace {

using nlohmann::json;

// Content files are small; this bound keeps a mistaken device or giant file from eating all memory.
constexpr size_t kContentBytesMax = 64u << 20;

// Sizes of the licence record's text fields, terminating NUL included.
constexpr size_t kTextFieldSizes[4] = {sizeof(RMLICENSEA::szText1), sizeof(RMLICENSEA::szText2),
                                       sizeof(RMLICENSEA::szText3), sizeof(RMLICENSEA::szText4)};

// The raw file text may hold infobase passwords, so it is wiped once parsed.
struct WipedText {
    std::string text;
    ~WipedText() { WipeSecret(text.data(), text.size()); }
};

bool ReadWholeFile(const std::string& path, WipedText& out, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = "Cannot open content file " + Quoted(path) + ": " + std::strerror(errno) + ".";
        return false;
    }
    char chunk[65536];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        if (out.text.size() + n > kContentBytesMax) {
            WipeSecret(chunk, sizeof chunk);
            error =
                "Content file " + Quoted(path) + " is larger than " + std::to_string(kContentBytesMax >> 20) + " MiB.";
            return false;
        }
        out.text.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    WipeSecret(chunk, sizeof chunk);
    if (std::ferror(file.get())) {
        error = "Cannot read content file " + Quoted(path) + ": " + std::strerror(errno) + ".";
        return false;
    }
    return true;
}

// The parser's message without its "[json.exception...]" tag and without the "last read" part, which
// quotes the input and so could quote a password.
std::string ParseErrorText(const json::parse_error& e) {
    std::string text = e.what();
    if (size_t tagEnd = text.find("] "); text.starts_with("[json.exception") && tagEnd != std::string::npos)
        text.erase(0, tagEnd + 2);
    if (size_t quoted = text.find("; last read"); quoted != std::string::npos)
        text.erase(quoted);
    return text;
}

// Walks the parsed document and collects the licences; the first fault ends the walk.
class ContentReader {
public:
    ContentReader(const std::string& contentPath, PopulateContent& content, std::string& error)
        : m_contentPath(contentPath), m_contentFolder(std::filesystem::path(contentPath).parent_path()),
          m_content(content), m_error(error) {}

    bool Read(const json& root) {
        if (!root.is_object())
            return Refuse("the top level is not an object");
        if (!OnlyKeys(root, {"licences"}, "the top level"))
            return false;
        auto licences = root.find("licences");
        if (licences == root.end() || !licences->is_array())
            return Refuse("there is no \"licences\" list");
        m_content.licences.reserve(licences->size());
        for (size_t i = 0; i < licences->size(); ++i)
            if (!ReadLicence((*licences)[i], i + 1))
                return false;
        return true;
    }

private:
    bool Refuse(const std::string& what) {
        m_error = "Content file " + Quoted(m_contentPath) + ": " + what + ".";
        return false;
    }

    bool OnlyKeys(const json& object, std::initializer_list<const char*> keys, const std::string& where) {
        for (const auto& item : object.items()) {
            bool known = false;
            for (const char* key : keys)
                known = known || item.key() == key;
            if (!known)
                return Refuse(where + " has an unknown key " + Quoted(item.key()));
        }
        return true;
    }

    // A string value that the store can take as a C string.
    bool TextValue(const json& value, const std::string& what, std::string& out) {
        if (!value.is_string())
            return Refuse(what + " is not a string");
        const std::string& text = value.get_ref<const std::string&>();
        if (text.find('\0') != std::string::npos)
            return Refuse(what + " contains a NUL character");
        out = text;
        return true;
    }

    // An optional list member: missing is an empty list.
    const json* OptionalList(const json& object, const char* key, const std::string& where, bool& ok) {
        ok = true;
        auto found = object.find(key);
        if (found == object.end())
            return nullptr;
        if (!found->is_array()) {
            ok = Refuse(where + ": \"" + key + "\" is not a list");
            return nullptr;
        }
        return &*found;
    }

    bool ReadLicence(const json& entry, size_t number) {
        std::string where = "licence " + std::to_string(number);
        if (!entry.is_object())
            return Refuse(where + " is not an object");
        if (!OnlyKeys(entry, {"name", "texts", "users", "infobases"}, where))
            return false;
        auto name = entry.find("name");
        if (name == entry.end())
            return Refuse(where + " has no \"name\"");
        ContentLicence& licence = m_content.licences.emplace_back();
        if (!TextValue(*name, where + ": the name", licence.name))
            return false;
        where = "licence " + Quoted(licence.name);
        if (licence.name.size() > RM_LICENSE_NAME_MAX)
            return Refuse(where + ": the name is " + std::to_string(licence.name.size()) + " bytes, longer than " +
                          std::to_string(RM_LICENSE_NAME_MAX));

        bool ok = true;
        if (const json* texts = OptionalList(entry, "texts", where, ok)) {
            if (texts->size() > licence.texts.size())
                return Refuse(where + " has " + std::to_string(texts->size()) + " texts, at most 4 are allowed");
            for (size_t i = 0; i < texts->size(); ++i) {
                std::string what = where + ": text " + std::to_string(i + 1);
                if (!TextValue((*texts)[i], what, licence.texts[i]))
                    return false;
                if (licence.texts[i].size() >= kTextFieldSizes[i])
                    return Refuse(what + " is " + std::to_string(licence.texts[i].size()) + " bytes, longer than " +
                                  std::to_string(kTextFieldSizes[i] - 1));
            }
        }
        if (!ok)
            return false;

        if (const json* users = OptionalList(entry, "users", where, ok)) {
            licence.users.resize(users->size());
            for (size_t i = 0; i < users->size(); ++i)
                if (!TextValue((*users)[i], where + ": user " + std::to_string(i + 1), licence.users[i]))
                    return false;
        }
        if (!ok)
            return false;

        if (const json* infobases = OptionalList(entry, "infobases", where, ok)) {
            licence.infobases.reserve(infobases->size());
            for (size_t i = 0; i < infobases->size(); ++i)
                if (!ReadInfobase((*infobases)[i], where + ": infobase " + std::to_string(i + 1), licence))
                    return false;
        }
        return ok;
    }

    bool ReadInfobase(const json& entry, const std::string& where, ContentLicence& licence) {
        if (!entry.is_object())
            return Refuse(where + " is not an object");
        if (!OnlyKeys(entry, {"path", "password"}, where))
            return false;
        auto path = entry.find("path");
        auto password = entry.find("password");
        if (path == entry.end())
            return Refuse(where + " has no \"path\"");
        if (password == entry.end())
            return Refuse(where + " has no \"password\"");
        ContentInfobase& infobase = licence.infobases.emplace_back();
        std::string relative;
        if (!TextValue(*path, where + ": the path", relative))
            return false;
        if (relative.empty())
            return Refuse(where + ": the path is empty");
        std::filesystem::path resolved(relative);
        if (resolved.is_relative())
            resolved = (m_contentFolder / resolved).lexically_normal();
        infobase.path = resolved.string();
        std::string named = "licence " + Quoted(licence.name) + ", infobase " + Quoted(relative);
        // Never quoted in a message: only its kind and emptiness are told.
        if (!password->is_string())
            return Refuse(named + ": the password is not a string");
        infobase.password = password->get_ref<const std::string&>();
        if (infobase.password.empty())
            return Refuse(named + ": the password is empty");
        if (infobase.password.find('\0') != std::string::npos)
            return Refuse(named + ": the password contains a NUL character");
        return true;
    }

    const std::string& m_contentPath;
    std::filesystem::path m_contentFolder;
    PopulateContent& m_content;
    std::string& m_error;
};

// Wipes every string in the parsed document: the infobase passwords live in some of them. Iterative,
// because a hostile content file may nest deeper than the stack would allow.
void WipeStrings(json& root) {
    std::vector<json*> pending{&root};
    while (!pending.empty()) {
        json* value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            std::string& text = value->get_ref<std::string&>();
            WipeSecret(text.data(), text.size());
        } else if (value->is_structured()) {
            for (auto& child : *value)
                pending.push_back(&child);
        }
    }
}

} // namespace

PopulateContent::~PopulateContent() {
    for (ContentLicence& licence : licences)
        for (ContentInfobase& infobase : licence.infobases)
            WipeSecret(infobase.password.data(), infobase.password.size());
}

bool LoadPopulateContent(const std::string& contentPath, PopulateContent& content, std::string& error) {
    WipedText raw;
    if (!ReadWholeFile(contentPath, raw, error))
        return false;
    json root;
    try {
        root = json::parse(raw.text);
    } catch (const json::parse_error& e) {
        error = "Content file " + Quoted(contentPath) + " is not valid JSON: " + ParseErrorText(e) + ".";
        return false;
    } catch (const json::out_of_range&) {
        // Its text quotes the number, which could be part of a password: never shown.
        error = "Content file " + Quoted(contentPath) + " holds a number too large to read.";
        return false;
    } catch (const json::exception&) {
        error = "Content file " + Quoted(contentPath) + " could not be read as JSON.";
        return false;
    }
    bool ok = ContentReader(contentPath, content, error).Read(root);
    WipeStrings(root);
    return ok;
}
