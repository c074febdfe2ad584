// Compiles one resource source (.rc) into the resources of a library: parses every statement, checks it, and
// encodes each payload in the layout of resource_format.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "resource_format.h"
#include "token_stream.h"

struct CompiledResource {
    ResourceType type;
    uint32_t id;
    std::vector<unsigned char> payload;
};

class SourceCompiler {
public:
    explicit SourceCompiler(std::vector<std::string> searchDirs) : m_searchDirs(std::move(searchDirs)) {}

    // Throws CompileError ("file:line: error: ...") at the first fault.
    void compile(const std::string& sourcePath);

    // Sorted by (type, id).
    std::vector<CompiledResource> resources() const;
    // Every file read: the source, the headers it includes and the pictures.
    const std::vector<std::string>& dependencies() const { return m_dependencies; }

private:
    struct Defined {
        int line;
        std::string file;
    };
    struct BitmapFacts {
        int imageWidth, width, line;
    };

    void directive(TokenStream& ts, const Token& t, bool inHeader);
    void loadHeader(const std::string& path);
    void define(const std::string& name, long long value, const std::string& file, int line);
    std::string findFile(const std::string& name, const std::string& fromFile) const;
    std::string readPicture(TokenStream& ts, const Token& at, int& width, int& height);

    void stringTable(TokenStream& ts);
    void menu(TokenStream& ts, uint32_t id, const Token& at);
    void menuItems(TokenStream& ts, std::vector<unsigned char>& out, int depth, const std::string& owner);
    void dialog(TokenStream& ts, uint32_t id, const Token& at);
    void accelerators(TokenStream& ts, uint32_t id, const Token& at);
    void toolbar(TokenStream& ts, uint32_t id, const Token& at);
    void bitmap(TokenStream& ts, uint32_t id, const Token& at);
    void cursor(TokenStream& ts, uint32_t id, const Token& at);
    void icon(TokenStream& ts, uint32_t id, const Token& at);
    void checkToolbarImages(const std::string& file);

    uint32_t resourceId(TokenStream& ts, const std::string& what);
    uint32_t commandId(TokenStream& ts, const std::string& context);
    uint32_t styleExpression(TokenStream& ts, uint32_t defaults, const std::string& context);
    int dialogUnits(TokenStream& ts, const std::string& context);
    std::string text(TokenStream& ts, const std::string& context, bool allowEmpty);
    void begin(TokenStream& ts, const std::string& context);
    bool end(TokenStream& ts);
    void add(TokenStream& ts, const Token& at, ResourceType type, uint32_t id, std::vector<unsigned char> payload);

    std::vector<std::string> m_searchDirs;
    SymbolTable m_symbols;
    std::map<std::string, Defined> m_symbolOrigin;
    std::map<std::pair<uint32_t, uint32_t>, CompiledResource> m_resources;
    std::map<std::pair<uint32_t, uint32_t>, int> m_resourceLine;
    std::map<uint32_t, std::pair<int, int>> m_toolbars; // id -> (button width, button count) ; line in m_resourceLine
    std::map<uint32_t, BitmapFacts> m_bitmaps;
    std::vector<std::string> m_dependencies;
};
