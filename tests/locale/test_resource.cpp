// Stands in for a resource library: the loader only needs a shared object it can load.
extern "C" __attribute__((visibility("default"))) const char locale_test_resource_marker[] = "resource";
