// Loaded by the dynamic library tests.
extern "C" int ZvTestLibraryAnswer() { return 42; }
