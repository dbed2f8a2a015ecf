// Loaded by the add-on tests.
extern "C" {
__attribute__((visibility("default"))) int test_addon_answer(int x) {
    return x * 2 + 1;
}
__attribute__((visibility("default"))) int test_addon_datum = 42;
}
