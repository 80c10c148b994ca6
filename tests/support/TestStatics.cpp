// Linked into every test program: the static objects the module makes at load that the
// library does not make lazily.
#include "vemo/UnicodeCharTables.h"

namespace {

struct TestStatics {
  TestStatics() { vemo::initUnicodeCharTables(); }
};

const TestStatics testStatics;

}  // namespace
