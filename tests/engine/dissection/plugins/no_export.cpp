// A library without the decoder export: the loader must leave it unused.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 0; }
