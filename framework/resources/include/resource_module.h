// The module that every resource is read from, finding a resource in a module, and loading strings.
// A module is a resource library loaded as data (LoadLibraryExA with LOAD_LIBRARY_AS_DATAFILE, platform/module.h),
// so nothing in it runs; its data blob has the layout of resource_format.h. Every read is checked against the
// blob's bounds: a module without a blob, or with a blob that is malformed, simply has no resources.
#pragma once

#include <cstddef>
#include <string>

#include "resource_format.h"
#include "wintypes.h"

// The framework's resource handle: the module that the framework and the program read every menu, dialog
// template, string, toolbar, cursor, bitmap and icon from. Null until start-up sets it.
void AfxSetResourceHandle(HINSTANCE hInstance);
HINSTANCE AfxGetResourceHandle();

// The bytes of one resource. They live in the module and stay valid while the module is loaded.
struct ResourceData {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The blob of a module: false when the module is null or exports no well-formed blob header.
bool GetResourceBlob(HINSTANCE hInstance, ResourceData& blob);

// Finds a resource by type and id within a blob (FindResourceInBlob) or within a module's blob.
// False when absent or when the directory entry points outside the blob.
bool FindResourceInBlob(const ResourceData& blob, ResourceType type, unsigned id, ResourceData& out);
bool FindResourceData(HINSTANCE hInstance, ResourceType type, unsigned id, ResourceData& out);

// Copies string `id` into buf, at most cchMax - 1 bytes and a terminating 0, never cutting inside a UTF-8
// character. Returns the number of bytes copied without the terminator; 0 when the string is absent (buf
// then holds the empty string), when buf is null or when cchMax is 0. Strings are never empty, so 0 with a
// capacity of 5 or more always means absent.
int LoadStringA(HINSTANCE hInstance, unsigned id, char* buf, int cchMax);

// The whole text of string `id`: true and the text, or false and the empty string when it is absent.
bool LoadResString(HINSTANCE hInstance, unsigned id, std::string& out);
// The text of string `id` from the framework's resource handle, or the empty string when it is absent.
std::string LoadResString(unsigned id);

// Document strings: the string with a document template's resource id holds "\n"-separated parts.
enum DocStringIndex {
    DocStringWindowTitle = 0,    // main-window title of a single-document program (unused here)
    DocStringDocName = 1,        // base of the default document name
    DocStringFileNewName = 2,    // name of the document type in a file-new chooser; empty: no file-new entry
    DocStringFilterName = 3,     // description of the file filter, e.g. "Licence control files (*.lcf)"
    DocStringFilterExt = 4,      // the file extension with its dot, e.g. ".lcf"; empty: no file type
    DocStringRegFileTypeId = 5,  // identifier of the registered file type
    DocStringRegFileTypeName = 6 // readable name of the registered file type
};
// Part `index` of document string `id`: true when the string exists and that part is not empty.
bool LoadDocStringPart(HINSTANCE hInstance, unsigned id, int index, std::string& out);
