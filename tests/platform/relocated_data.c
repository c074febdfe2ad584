/* Data only, but a pointer: loading it needs a relocation applied. */
__attribute__((visibility("default"))) const char* const QvrResourcesPointer = "QVRS";
