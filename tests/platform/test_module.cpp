// A small shared library that the tests load by path and by bare name.
extern "C" __attribute__((visibility("default"))) int platform_test_module_answer() {
    return 42;
}
