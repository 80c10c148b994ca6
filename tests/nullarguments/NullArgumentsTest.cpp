// Every slot of the system facade, the Windows file system and the worker manager that
// takes an object answers a null one as its siblings answer: with CInvalidArgError, or with
// the answer of a call that finds nothing. Each call runs in a process of its own, which
// must live to report the answer.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/CException.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CURI.h"
#include "vemo/CWorkerManager.h"
#include "vemo/IFileSystem.h"
#include "vemo/TypeName.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/CSystem.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

// The possible answers as texts. The rows name the one they expect, and the comparison is by
// content, so a row may also give a literal such as "an object".
const char kRefused[] = "refused";
const char kDone[] = "done";
const char kNull[] = "null";
const char kFalse[] = "false";
// Must match what outcomeOf builds: "error " followed by the type name, which itself starts with
// "class".
const char kNotFound[] = "error class vemo::CFileNotFoundError";
// Any code but 0 fails the row; the text on stderr tells what was answered instead.
const int kWrongAnswerCode = 3;

// What the objects of a row work on: a folder of the test's own with one file in it, and
// a folder that does not exist, which no row may make.
struct Objects {
  // Opening for writing creates an empty file, which is enough for a source that has to exist. The
  // missing folder is only named as a URI and not created.
  Objects() {
    std::FILE* file = _wfopen(folder.path("present.txt").wstring().c_str(), L"wb");
    if (file) std::fclose(file);
    present = folder.uri("present.txt");
    missingFolder = folder.uri("missing/");
  }

  // Declared first, so it is destroyed last, after the URIs that point into it.
  testsupport::TempFolder folder;
  P<IURI> present;
  P<IURI> missingFolder;
};

// The overloads turn each kind of result into a text, so that one table can hold calls with
// different return types.
std::string answer(bool value) { return value ? "true" : kFalse; }
// Without this template a smart pointer would have to convert to another overload's type. It tells
// only whether there is an object, not which one.
template <class T>
std::string answer(const P<T>& value) {
  return value ? "an object" : kNull;
}
// Asks for null and not for emptiness, so a String that is empty but not null counts as "a text".
std::string answer(const String& value) { return value.isNull() ? kNull : "a text"; }
// An int would be ambiguous between this overload and the bool one, so such a result has to be
// cast to int64_t, as the freeItemIDList row does. The number becomes its decimal text, such as
// "1".
std::string answer(int64_t value) { return std::to_string(value); }
// A raw pointer converts to bool as well, but C++ prefers the conversion to const void*, so it
// ends up here and not as "true".
std::string answer(const void* value) { return value ? "a pointer" : kNull; }

// The answer of the call, or how it failed.
std::string outcomeOf(const std::function<std::string()>& call) {
  // Handlers are tried in order, so a refusal is matched first and gets its short fixed text.
  // Other exceptions keep their type name or message, which then shows up in the failure. A crash
  // on a null pointer matches none of these handlers and ends the child process, which fails the
  // row.
  try {
    return call();
  } catch (const CInvalidArgError&) {
    return kRefused;
  } catch (const CException& error) {
    // typeid on a reference gives the class actually thrown, so the text names the derived class
    // and not CException.
    return "error " + testsupport::text(typeNameOf(typeid(error)));
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

// Takes the objects as an argument because they are made in the child, long after the table was
// built.
typedef std::function<std::string(Objects&)> Call;

// A call without an answer: "done" when it returns.
Call doing(const std::function<void(Objects&)>& call) {
  // Captures the call by value: the argument is usually a temporary that is gone by the time the
  // returned function runs.
  return [call](Objects& objects) {
    call(objects);
    // Reached only when the call did not throw; a thrown error passes through to outcomeOf.
    return std::string(kDone);
  };
}

// One call and its expected text. The label names the slot in the failure message. The strings are
// held as pointers, so they must be literals or the constants above.
struct Row {
  const char* slot;
  Call call;
  const char* expected;
};

// Runs in the child process: the answer must be the expected one.
void runInChild(const Row& row) {
  std::string got;
  {
    // The inner scope ends before std::exit, which does not destroy local objects. Without it the
    // destructor of the temporary folder would not run in the child. The answer is declared
    // outside so that it survives the scope.
    Objects objects;
    got = outcomeOf([&] { return row.call(objects); });
  }
  // The process ends here with 0 when the answer fits. Leaving through exit in both cases is
  // required, since a death test whose statement returns counts as failed.
  if (got == row.expected) std::exit(0);
  // Google Test captures the stderr of the child and prints it when the exit code is wrong, so
  // this line is how the actual answer reaches the report.
  std::fprintf(stderr, "%s answered \"%s\", not \"%s\"\n", row.slot, got.c_str(), row.expected);
  std::fflush(stderr);
  std::exit(kWrongAnswerCode);
}

void runTable(const std::vector<Row>& rows) {
  // In this style the child starts the test program anew and runs the test up to the one statement
  // it is meant for. The table is therefore built again in each child, and code before runTable
  // runs there too, so it should stay cheap and free of side effects.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Row& row : rows) {
    // The empty pattern matches any stderr output, so only the exit code decides. EXPECT_EXIT is
    // not fatal: after a failed row, or even a crashed one, the remaining rows still run.
    EXPECT_EXIT(runInChild(row), ::testing::ExitedWithCode(0), "") << row.slot;
  }
}

// A new facade for each call, so a row cannot depend on what another one registered. The temporary
// lives to the end of the expression that uses it.
P<CSystem> facade() { return make<CSystem>(); }

}  // namespace

TEST(NullArgumentsDeathTest, TheFacadesSlots) {
  // The rows capture these strings by reference, which works because runTable finishes before the
  // test returns.
  const String type("type");
  const String prefix("p");
  const String none("");
  // Calls that must act on the object, such as moveFile or addMessageHandler, refuse null.
  // Questions, deletions and most removals answer false or null, because nothing is found. Some
  // slots follow neither pattern and are fixed here as they are: createFolderPath just returns,
  // getFileTimes gives an object and getFileSize throws its not-found error. In rows with several
  // arguments, the one named by the label is the null under test.
  runTable({
      {"openWithShell", doing([](Objects&) { facade()->openWithShell(nullptr); }), kRefused},
      {"registerSubSystem", doing([&](Objects&) { facade()->registerSubSystem(type, nullptr); }),
       kRefused},
      {"unregisterSubSystem",
       [&](Objects&) { return answer(facade()->unregisterSubSystem(type, nullptr)); }, kFalse},
      {"getAssociatedExecutable",
       [](Objects&) { return answer(facade()->getAssociatedExecutable(nullptr)); }, kNull},
      {"createUniqueFile",
       [&](Objects&) { return answer(facade()->createUniqueFile(nullptr, prefix, none)); },
       kRefused},
      {"createUniqueFolder",
       [&](Objects&) { return answer(facade()->createUniqueFolder(nullptr, prefix, none)); },
       kRefused},
      {"fileExists", [](Objects&) { return answer(facade()->fileExists(nullptr)); }, kFalse},
      {"folderExists", [](Objects&) { return answer(facade()->folderExists(nullptr)); }, kFalse},
      {"getFileSize", [](Objects&) { return answer(facade()->getFileSize(nullptr)); }, kNotFound},
      {"getFileInformation", [](Objects&) { return answer(facade()->getFileInformation(nullptr)); },
       kRefused},
      {"moveFile, no source",
       doing([](Objects& o) { facade()->moveFile(nullptr, o.missingFolder, false, nullptr); }),
       kRefused},
      {"moveFile, no destination",
       doing([](Objects& o) { facade()->moveFile(o.present, nullptr, false, nullptr); }), kRefused},
      {"moveFile without a listener, no source",
       doing([](Objects& o) { facade()->moveFile(nullptr, o.missingFolder, false); }), kRefused},
      {"moveFile without a listener, no destination",
       doing([](Objects& o) { facade()->moveFile(o.present, nullptr, false); }), kRefused},
      {"moveFolder, no source",
       doing([](Objects& o) { facade()->moveFolder(nullptr, o.missingFolder, false); }), kRefused},
      {"moveFolder, no destination",
       doing([](Objects& o) { facade()->moveFolder(o.missingFolder, nullptr, false); }), kRefused},
      {"copyFile, no source",
       doing([](Objects& o) { facade()->copyFile(nullptr, o.missingFolder, false, nullptr); }),
       kRefused},
      {"copyFile, no destination",
       doing([](Objects& o) { facade()->copyFile(o.present, nullptr, false, nullptr); }), kRefused},
      {"copyFile without a listener, no source",
       doing([](Objects& o) { facade()->copyFile(nullptr, o.missingFolder, false); }), kRefused},
      {"copyFile without a listener, no destination",
       doing([](Objects& o) { facade()->copyFile(o.present, nullptr, false); }), kRefused},
      // A local source is answered without the folder, which only a copy needs.
      {"makeLocalCopy, no folder, a local source",
       [](Objects& o) { return answer(facade()->makeLocalCopy(nullptr, o.present, nullptr)); },
       "an object"},
      {"makeLocalCopy, no folder, a source to copy",
       [](Objects&) {
         // This URI is no local file, so the source would have to be copied and the null folder
         // matters, unlike in the row before.
         return answer(facade()->makeLocalCopy(nullptr, make<CURI>(String("fake:/x")), nullptr));
       },
       kRefused},
      {"makeLocalCopy, no source",
       [](Objects& o) {
         // The folder is a real URI here, so the refusal can only come from the null source. The
         // null last argument is the same in all three makeLocalCopy rows.
         return answer(facade()->makeLocalCopy(o.missingFolder, nullptr, nullptr));
       },
       kRefused},
      {"deleteFile", [](Objects&) { return answer(facade()->deleteFile(nullptr)); }, kFalse},
      {"deleteFileUndoable", [](Objects&) { return answer(facade()->deleteFileUndoable(nullptr)); },
       kFalse},
      {"deleteFolder", [](Objects&) { return answer(facade()->deleteFolder(nullptr)); }, kFalse},
      {"deleteFolderTree", [](Objects&) { return answer(facade()->deleteFolderTree(nullptr)); },
       kFalse},
      {"deleteFolderUndoable",
       [](Objects&) { return answer(facade()->deleteFolderUndoable(nullptr)); }, kFalse},
      {"createFolder", [](Objects&) { return answer(facade()->createFolder(nullptr, false)); },
       kRefused},
      {"createFolderPath", doing([](Objects&) { facade()->createFolderPath(nullptr, false); }),
       kDone},
      {"postAction", doing([](Objects&) { facade()->postAction(nullptr); }), kRefused},
      {"uriToPath", [](Objects&) { return answer(facade()->uriToPath(nullptr, false)); }, kNull},
      {"addWorkLoopListener", doing([](Objects&) { facade()->addWorkLoopListener(nullptr); }),
       kRefused},
      {"addHeldWorkLoopListener",
       doing([](Objects&) { facade()->addHeldWorkLoopListener(nullptr); }), kRefused},
      {"removeWorkLoopListener",
       [](Objects&) { return answer(facade()->removeWorkLoopListener(nullptr)); }, kFalse},
      {"addMessageHandler", doing([](Objects&) { facade()->addMessageHandler(nullptr); }),
       kRefused},
      {"removeMessageHandler",
       [](Objects&) { return answer(facade()->removeMessageHandler(nullptr)); }, kFalse},
      {"getFileTimes", [](Objects&) { return answer(facade()->getFileTimes(nullptr)); },
       "an object"},
      {"rebaseURI, no URI",
       [](Objects& o) {
         // The three rebaseURI rows pass null in one position each and real URIs in the other two,
         // so each position is shown to be enough for a null answer.
         return answer(facade()->rebaseURI(nullptr, o.missingFolder, o.missingFolder));
       },
       kNull},
      {"rebaseURI, no source folder",
       [](Objects& o) { return answer(facade()->rebaseURI(o.present, nullptr, o.missingFolder)); },
       kNull},
      {"rebaseURI, no target folder",
       [](Objects& o) { return answer(facade()->rebaseURI(o.present, o.missingFolder, nullptr)); },
       kNull},
      {"isRecycleBin", [](Objects&) { return answer(facade()->isRecycleBin(nullptr)); }, kFalse},
  });
}

// An item-id list the shell takes as null is the desktop's: the slots answer for it.
TEST(NullArgumentsDeathTest, TheFacadesItemIDListSlots) {
  // Here null is a normal answer and not an error, so no row expects a refusal. A change that made
  // one of these slots throw would show up as "refused" against "null".
  runTable({
      {"splitItemIDList",
       [](Objects&) {
         // A valid place for the second result, so the item-id list is the only null passed. The
         // row looks at the return value and not at what is stored here.
         ITEMIDLIST* last = nullptr;
         return answer(facade()->splitItemIDList(nullptr, &last));
       },
       kNull},
      {"bindToParentFolder",
       [](Objects&) {
         // As above, the output pointer is valid and only the list is null.
         ITEMIDLIST* child = nullptr;
         return answer(facade()->bindToParentFolder(nullptr, IID_IShellFolder, &child));
       },
       kNull},
      {"bindToFolder",
       [](Objects&) { return answer(facade()->bindToFolder(nullptr, IID_IShellFolder)); }, kNull},
      {"getUIObjectOf",
       [](Objects&) { return answer(facade()->getUIObjectOf(nullptr, IID_IContextMenu, nullptr)); },
       kNull},
      {"getShortcutTarget",
       [](Objects&) { return answer(facade()->getShortcutTarget(nullptr, true)); }, kNull},
      {"getPathFromItemIDList",
       [](Objects&) { return answer(facade()->getPathFromItemIDList(nullptr, false)); }, kNull},
      {"getURIFromItemIDList",
       [](Objects&) { return answer(facade()->getURIFromItemIDList(nullptr, false)); }, kNull},
      {"copyItemIDList", [](Objects&) { return answer(facade()->copyItemIDList(nullptr)); }, kNull},
      {"freeItemIDList",
       [](Objects&) { return answer(int64_t(facade()->freeItemIDList(nullptr))); }, "1"},
  });
}

TEST(NullArgumentsDeathTest, TheWorkerManagersSlots) {
  // Both makers have this one type, which lets them stand in the same braced list in the loop
  // below; two bare lambdas would have different types.
  typedef std::function<P<CWorkerManager>()> Maker;
  const Maker own = [] { return make<CWorkerManager>(); };
  // The facade is used through a pointer to CWorkerManager, so the same six rows also test
  // whatever the facade makes of these slots.
  const Maker ofFacade = [] { return P<CWorkerManager>(facade()); };
  std::vector<Row> rows;
  for (const auto& manager :
       {std::make_pair("worker manager", own), std::make_pair("facade", ofFacade)}) {
    // Inside the loop this name hides the make function template. The rows capture it by value
    // because they run after the loop, when the variable no longer exists.
    const Maker make = manager.second;
    const std::vector<Row> slots = {
        {"addWorker", doing([make](Objects&) { make()->addWorker(nullptr); }), kRefused},
        {"addHeldWorker", doing([make](Objects&) { make()->addHeldWorker(nullptr); }), kRefused},
        {"removeWorker", doing([make](Objects&) { make()->removeWorker(nullptr); }), kRefused},
        {"workerChanged", doing([make](Objects&) { make()->workerChanged(nullptr); }), kDone},
        {"addedTo", doing([make](Objects&) { make()->addedTo(nullptr); }), kRefused},
        {"removedFrom", [make](Objects&) { return answer(make()->removedFrom(nullptr)); }, kFalse},
    };
    // Collects 6 rows per maker, 12 in all, and hence 12 child processes.
    for (const Row& slot : slots) rows.push_back(slot);
  }
  runTable(rows);
}

TEST(NullArgumentsDeathTest, TheFileSystemsSlots) {
  // Returns the interface pointer, so the calls go through IFileSystem as a client's would. Each
  // call makes a new file system.
  const auto fileSystem = [] { return P<IFileSystem>(make<CFileSystem>()); };
  // Similar slots differ on purpose of the table: supportsURI and the deletions answer false,
  // while isNonFileURI and getFileInformation refuse. removeVolumeListener is wrapped in doing, so
  // its row shows only that the call returns. The lambdas capture fileSystem by reference, which
  // is still alive while runTable runs.
  runTable({
      {"supportsURI", [&](Objects&) { return answer(fileSystem()->supportsURI(nullptr)); }, kFalse},
      {"getVolumeForURI", [&](Objects&) { return answer(fileSystem()->getVolumeForURI(nullptr)); },
       kRefused},
      {"addVolumeListener", doing([&](Objects&) { fileSystem()->addVolumeListener(nullptr); }),
       kRefused},
      {"addHeldVolumeListener",
       doing([&](Objects&) { fileSystem()->addHeldVolumeListener(nullptr); }), kRefused},
      {"removeVolumeListener",
       doing([&](Objects&) { fileSystem()->removeVolumeListener(nullptr); }), kDone},
      {"getFreeSpace", [&](Objects&) { return answer(fileSystem()->getFreeSpace(nullptr)); },
       kRefused},
      {"getURIChain", [&](Objects&) { return answer(fileSystem()->getURIChain(nullptr)); },
       kRefused},
      {"getFolderCursor",
       [&](Objects&) { return answer(fileSystem()->getFolderCursor(nullptr, String("*"))); },
       kRefused},
      {"getShellFolderCursor",
       [&](Objects&) { return answer(fileSystem()->getShellFolderCursor(nullptr)); }, kRefused},
      {"isNonFileURI", [&](Objects&) { return answer(fileSystem()->isNonFileURI(nullptr)); },
       kRefused},
      {"getFileObject", [&](Objects&) { return answer(fileSystem()->getFileObject(nullptr)); },
       kRefused},
      {"getEmptyReference",
       [&](Objects&) { return answer(fileSystem()->getEmptyReference(nullptr)); }, kNull},
      {"getFileInformation",
       [&](Objects&) { return answer(fileSystem()->getFileInformation(nullptr)); }, kRefused},
      {"copyFile, no source",
       doing([&](Objects& o) { fileSystem()->copyFile(nullptr, o.missingFolder, false, nullptr); }),
       kRefused},
      {"copyFile, no destination",
       doing([&](Objects& o) { fileSystem()->copyFile(o.present, nullptr, false, nullptr); }),
       kRefused},
      {"deleteFile", [&](Objects&) { return answer(fileSystem()->deleteFile(nullptr, false)); },
       kFalse},
      {"deleteFolder", [&](Objects&) { return answer(fileSystem()->deleteFolder(nullptr, false)); },
       kFalse},
      {"deleteFolderTree",
       [&](Objects&) { return answer(fileSystem()->deleteFolderTree(nullptr, false)); }, kFalse},
      {"createFolder", [&](Objects&) { return answer(fileSystem()->createFolder(nullptr, false)); },
       kRefused},
  });
}
