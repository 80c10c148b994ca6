#pragma once
#include "vemo/ISystem.h"
#include "vemo/win32/CSystem.h"

namespace testsupport {

// The system facade itself as the singleton, counting the calls of the folder test the file
// system volumes ask for. It runs without windows: the volume tests pump no work
// loop, and no window of the message-window class stays for the program's lifetime.
class TestSystem : public vemo::win32::CSystem {
 public:
  TestSystem() { setUseMessageWindow(false); }

  bool folderExists(vemo::IURI* uri) override {
    ++folderExistsCalls;
    return CSystem::folderExists(uri);
  }

  int folderExistsCalls = 0;

  // Installs the test system as the singleton (before anything asks for the system).
  static TestSystem* install() {
    static bool installed = (vemo::setSystemCreator(&create), true);
    (void)installed;
    return dynamic_cast<TestSystem*>(vemo::getSystem().get());
  }

 private:
  static vemo::P<vemo::ISystem>* create(vemo::P<vemo::ISystem>* out) {
    *out = vemo::make<TestSystem>();
    return out;
  }
};

}  // namespace testsupport
