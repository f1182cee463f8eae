// Script lines from outside: checked and read, or refused naming the line.
#include "fuzz_support.h"
#include "platform/app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ys::fuzz::QuietEngine* quiet = new ys::fuzz::QuietEngine;
  (void)quiet;
  try {
    (void)ys::parseScript(ys::fuzz::text(data, size), "fuzz.jsonl");
  } catch (const ys::ScriptError&) {
  }
  return 0;
}
