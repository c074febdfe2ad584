// rescomp: compiles a resource source into the C file of a resource library.
//   rescomp [-I dir]... [--depfile file] -o output.c source.rc
// Included headers and pictures are looked up beside the file that names them, then in the -I directories.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "blob_writer.h"
#include "compile_error.h"

namespace {

int Usage() {
    std::cerr << "usage: rescomp [-I dir]... [--depfile file] -o output.c source.rc\n";
    return 2;
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> dirs;
    std::string output, depfile, source;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-I" && i + 1 < argc)
            dirs.push_back(argv[++i]);
        else if (a.rfind("-I", 0) == 0 && a.size() > 2)
            dirs.push_back(a.substr(2));
        else if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else if (!a.empty() && a[0] != '-' && source.empty())
            source = a;
        else
            return Usage();
    }
    if (output.empty() || source.empty())
        return Usage();
    try {
        SourceCompiler compiler(dirs);
        compiler.compile(source);
        std::vector<unsigned char> blob = BuildBlob(compiler.resources());
        std::string name = std::filesystem::path(source).filename().string();
        if (!WriteFile(output, BlobAsCSource(blob, name))) {
            std::cerr << output << ": error: cannot write the output file\n";
            return 1;
        }
        if (!depfile.empty() && !WriteFile(depfile, DependencyLine(output, compiler.dependencies()))) {
            std::cerr << depfile << ": error: cannot write the dependency file\n";
            return 1;
        }
    } catch (const CompileError& e) {
        std::cerr << e.what() << "\n";
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
