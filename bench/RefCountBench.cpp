// Reference counting of the object model against copying a std::shared_ptr.
#include <memory>

#include "InterleavedPair.h"
#include "vemo/CObject.h"
#include "vemo/P.h"

namespace {
const int kCopies = 20000000;

template <class Pointer>
void copyMany(const Pointer& source) {
  for (int i = 0; i < kCopies; ++i) {
    Pointer copy(source);
    // Handing the copy's address to an opaque statement that may touch memory keeps the compiler
    // from dropping the count's increment and decrement, which the copy's constructor and
    // destructor make in each pass.
    asm volatile("" : : "r"(&copy) : "memory");
  }
}
}  // namespace

int main() {
  vemo::P<vemo::CObject> object = vemo::make<vemo::CObject>();
  std::shared_ptr<int> shared = std::make_shared<int>(1);
  bench::runAndPrint(
      "P<T> copy (addRef/release) vs shared_ptr copy", [&] { copyMany(object); },
      [&] { copyMany(shared); });
  return 0;
}
