// Parsing and printing a 5 MB JSON document of mixed objects, arrays, strings and
// numbers: the variant parser and printer against two header-only peers, each from
// text in memory to a tree and back, built with the same compiler and flags; then the
// JSON value store's whole roads at 1 KB, 100 KB and 5 MB, loading from a file and
// committing to one, against nlohmann-json reading and parsing the same file, and
// against a careful writer that dumps the tree to a temporary file beside the target,
// flushes it to the disk and renames it over the target by name, and against one that
// renames through the new file's handle as a commit does. A control row
// pits two stores doing the same commit against each other: its distance from 1 is the
// noise of the commit rows in that run.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTimer.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/IPathes.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"
#include "vemo/win32/WinHandle.h"

#ifdef ZEB2_JSON_PEERS
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#endif

namespace {

const size_t kDocumentBytes = 5 * 1024 * 1024;

// A document like a large settings or catalogue file: records with names, texts with
// escapes and non-ASCII letters, integers, doubles, flags, nulls and nested lists.
class DocumentMaker {
 public:
  std::string make(size_t bytes = kDocumentBytes) {
    std::string out = "{\"records\":[";
    for (int i = 0; out.size() < bytes; ++i) {
      if (i) out += ",";
      record(out, i);
    }
    out += "],\"count\":1}";
    return out;
  }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  void text(std::string& out) {
    static const char* const kWords[] = {"alpha",
                                         "beta",
                                         "caf\xc3\xa9",
                                         "\\\"quoted\\\"",
                                         "line\\nbreak",
                                         "path/to/file",
                                         "\xe2\x82\xac",
                                         "Gr\xc3\xbc\xc3\x9f"
                                         "e",
                                         "tab\\t",
                                         "x"};
    out += '"';
    const int words = 1 + pick(6);
    for (int w = 0; w < words; ++w) {
      if (w) out += ' ';
      out += kWords[pick(10)];
    }
    out += '"';
  }

  void record(std::string& out, int index) {
    out += "{\"id\":" + std::to_string(index);
    out += ",\"name\":";
    text(out);
    out += ",\"score\":" + std::to_string(pick(100000) / 7.0);
    out += ",\"big\":" + std::to_string(static_cast<long long>(m_random()) * 977);
    out += ",\"active\":";
    out += pick(2) ? "true" : "false";
    out += ",\"note\":null,\"tags\":[";
    const int tags = pick(5);
    for (int t = 0; t < tags; ++t) {
      if (t) out += ",";
      text(out);
    }
    out += "],\"point\":{\"x\":" + std::to_string(pick(2000) - 1000) +
           ",\"y\":" + std::to_string(pick(2000) / 3.0) + ",\"z\":[1,2.5,-3e2]}}";
  }

  std::mt19937 m_random{20261227};
};

void keep(const void* value) { asm volatile("" : : "r"(value) : "memory"); }

std::string readFile(const std::filesystem::path& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return bytes;
  std::fseek(file, 0, SEEK_END);
  bytes.resize(static_cast<size_t>(std::ftell(file)));
  std::fseek(file, 0, SEEK_SET);
  const size_t count = std::fread(&bytes[0], 1, bytes.size(), file);
  bytes.resize(count);
  std::fclose(file);
  return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Renames the open file over the target through its handle, as a store's commit does.
void renameThroughHandle(HANDLE file, const std::filesystem::path& target) {
  const std::wstring name = L"\\??\\" + target.wstring();
  std::vector<char> request(offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * 2);
  FILE_RENAME_INFO* const info = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * 2);
  std::memcpy(info->FileName, name.data(), name.size() * 2);
  SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(request.size()));
}

// How a careful writer puts its new file in the target's place: by name, or through the
// new file's handle after reading the target's attributes, as a commit does.
enum class Rename { kByName, kThroughHandleKeepingAttributes };

// The attributes a careful writer gives the target's new file, as a commit gives them:
// the target's hidden, system and indexing marks; false for a target it must not
// replace, a read-only file or a folder.
bool attributesToKeep(const std::filesystem::path& path, DWORD& kept) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  kept = FILE_ATTRIBUTE_NORMAL;
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
  const DWORD marks = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                    FILE_ATTRIBUTE_TEMPORARY);
  if (marks) kept = marks;
  return true;
}

// Writes the bytes as a commit writes a store: into a new file beside the target, which
// is flushed to the disk and then renamed over the target, by name (MoveFileExW) or
// through the new file's handle.
void writeCarefully(const std::filesystem::path& path, const std::string& bytes,
                    Rename rename = Rename::kByName) {
  static unsigned counter = 0;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (rename == Rename::kThroughHandleKeepingAttributes && !attributesToKeep(path, attributes))
    return;
  const std::wstring temporary = path.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
                                 L"-" + std::to_wstring(++counter) + L".tmp";
  {
    const DWORD access = rename == Rename::kByName ? GENERIC_WRITE : GENERIC_WRITE | DELETE;
    vemo::win32::WinHandle file(
        CreateFileW(temporary.c_str(), access, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file.get());
    if (rename == Rename::kThroughHandleKeepingAttributes)
      return renameThroughHandle(file.get(), path);
  }
  MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// A folder of the benchmark's own under the temporary folder, gone at the end.
class BenchFolder {
 public:
  BenchFolder() : m_path(std::filesystem::temp_directory_path() / "zeb2_json_bench") {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    std::filesystem::create_directories(m_path);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::filesystem::path path(const char* name) const { return m_path / name; }
  vemo::P<vemo::IURI> uri(const char* name) const {
    return vemo::windowsPathToURI(vemo::String::fromWChar(path(name).wstring().c_str()));
  }

 private:
  std::filesystem::path m_path;
};

const int kRounds = 9;

// One measured road: its best time in each round and over all of them. A pair of roads
// gives the median of its rounds' ratios, so that a round that met a burst of load on one
// side does not decide the figure.
class Road {
 public:
  Road(std::string name, std::function<void()> work)
      : m_name(std::move(name)), m_work(std::move(work)) {}
  void newRound() { m_roundBests.push_back(1e30); }
  void run() {
    if (m_roundBests.empty()) newRound();
    const double seconds = bench::bestSeconds(m_work, 1);
    m_best = std::min(m_best, seconds);
    m_roundBests.back() = std::min(m_roundBests.back(), seconds);
  }
  double best() const { return m_best; }
  // With microseconds: the small stores' roads take well under a millisecond.
  void printAgainst(const Road& baseline) const {
    std::vector<double> ratios;
    for (size_t i = 0; i < m_roundBests.size() && i < baseline.m_roundBests.size(); ++i) {
      ratios.push_back(m_roundBests[i] / baseline.m_roundBests[i]);
    }
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty()) return;
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    const std::string what = m_name + " vs " + baseline.m_name;
    std::printf("%-66s %11.6f s vs baseline %11.6f s  ratio %.3f (rounds %.3f-%.3f)\n",
                what.c_str(), m_best, baseline.m_best, median, ratios.front(), ratios.back());
  }

 private:
  std::string m_name;
  std::function<void()> m_work;
  double m_best = 1e30;
  std::vector<double> m_roundBests;
};

// The value store's roads over one document size: a load of a file holding the document,
// and commits of stores holding it in both layouts, with their peers.
class StoreRoads {
  static void runPair(Road& road, Road& peer, bool roadFirst) {
    if (roadFirst) road.run();
    peer.run();
    if (!roadFirst) road.run();
  }

 public:
  StoreRoads(const BenchFolder& folder, size_t bytes, const char* label, int repeats)
      : m_document(DocumentMaker().make(bytes)),
        m_loadPath(folder.path((std::string("load-") + label + ".json").c_str())),
        m_peerPrettyPath(folder.path((std::string("peer-pretty-") + label + ".json").c_str())),
        m_peerCompactPath(folder.path((std::string("peer-compact-") + label + ".json").c_str())),
        m_peerCompactByHandlePath(
            folder.path((std::string("peer-compact-by-handle-") + label + ".json").c_str())),
        m_repeats(repeats),
        m_load(std::string("JSON store load, ") + label, [this] { loadStore(); }),
        m_prettyCommit(std::string("JSON store commit, pretty, ") + label,
                       [this] { m_prettyStore->commit(); }),
        m_compactCommit(std::string("JSON store commit, compact, ") + label,
                        [this] { m_compactStore->commit(); }),
        m_handlePeerCommit(std::string("JSON store commit, compact, ") + label,
                           [this] { m_handlePeerStore->commit(); }),
        m_controlCommit(std::string("control: store commit, compact, ") + label,
                        [this] { m_controlStores[0]->commit(); }),
        m_controlTwinCommit("the same on a second store",
                            [this] { m_controlStores[1]->commit(); }) {
    const std::string pretty = std::string("pretty-") + label + ".json";
    const std::string compact = std::string("compact-") + label + ".json";
    writeFile(m_loadPath, m_document);
    writeFile(folder.path(pretty.c_str()), m_document);
    writeFile(folder.path(compact.c_str()), m_document);
    m_loadUri = vemo::windowsPathToURI(vemo::String::fromWChar(m_loadPath.wstring().c_str()));
    const int readWrite = vemo::IValueStore::kModeReadWrite;
    m_prettyStore = vemo::make<vemo::CJsonValueStore>(folder.uri(pretty.c_str()), readWrite);
    m_compactStore = vemo::make<vemo::CJsonValueStore>(folder.uri(compact.c_str()), readWrite);
    m_compactStore->setPretty(false);
    const std::string handlePeer = std::string("handle-peer-") + label + ".json";
    writeFile(folder.path(handlePeer.c_str()), m_document);
    m_handlePeerStore =
        vemo::make<vemo::CJsonValueStore>(folder.uri(handlePeer.c_str()), readWrite);
    m_handlePeerStore->setPretty(false);
    for (int i = 0; i < 2; ++i) {
      const std::string name = std::string("control-") + std::to_string(i) + "-" + label + ".json";
      writeFile(folder.path(name.c_str()), m_document);
      m_controlStores[i] = vemo::make<vemo::CJsonValueStore>(folder.uri(name.c_str()), readWrite);
      m_controlStores[i]->setPretty(false);
    }
#ifdef ZEB2_JSON_PEERS
    m_peerTree = nlohmann::json::parse(m_document);
    m_peerLoad = std::make_unique<Road>("nlohmann read+parse", [this] {
      nlohmann::json loaded = nlohmann::json::parse(readFile(m_loadPath));
      keep(&loaded);
    });
    m_peerPretty = std::make_unique<Road>("careful dump+write, tabs", [this] {
      writeCarefully(m_peerPrettyPath, m_peerTree.dump(1, '\t'));
    });
    m_peerCompact = std::make_unique<Road>(
        "careful dump+write", [this] { writeCarefully(m_peerCompactPath, m_peerTree.dump()); });
    m_peerCompactByHandle =
        std::make_unique<Road>("careful dump+write, attributes kept, rename by handle", [this] {
          writeCarefully(m_peerCompactByHandlePath, m_peerTree.dump(),
                         Rename::kThroughHandleKeepingAttributes);
        });
#endif
  }

  size_t bytes() const { return m_document.size(); }

  // One round: each road runs its repeats one call at a time, every call next to one of
  // its peer's, the two taking turns at going first: the call right after a commit's
  // flush meets a disk still busy with it.
  void run() {
    for (Road* road : {&m_load, &m_prettyCommit, &m_compactCommit, &m_handlePeerCommit,
                       &m_controlCommit, &m_controlTwinCommit}) {
      road->newRound();
    }
#ifdef ZEB2_JSON_PEERS
    for (Road* peer :
         {m_peerLoad.get(), m_peerPretty.get(), m_peerCompact.get(), m_peerCompactByHandle.get()}) {
      peer->newRound();
    }
#endif
    for (int i = 0; i < m_repeats; ++i) {
#ifdef ZEB2_JSON_PEERS
      const bool storeFirst = i % 2 == 0;
      runPair(m_load, *m_peerLoad, storeFirst);
      runPair(m_prettyCommit, *m_peerPretty, storeFirst);
      runPair(m_compactCommit, *m_peerCompact, storeFirst);
      runPair(m_handlePeerCommit, *m_peerCompactByHandle, storeFirst);
      runPair(m_controlCommit, m_controlTwinCommit, storeFirst);
#else
      for (Road* road : {&m_load, &m_prettyCommit, &m_compactCommit}) road->run();
#endif
    }
  }

  void print() const {
#ifdef ZEB2_JSON_PEERS
    m_load.printAgainst(*m_peerLoad);
    m_prettyCommit.printAgainst(*m_peerPretty);
    m_compactCommit.printAgainst(*m_peerCompact);
    m_handlePeerCommit.printAgainst(*m_peerCompactByHandle);
    m_controlCommit.printAgainst(m_controlTwinCommit);
#else
    std::printf("store of %u bytes: load %.6f s, commit pretty %.6f s, compact %.6f s\n",
                static_cast<unsigned>(bytes()), m_load.best(), m_prettyCommit.best(),
                m_compactCommit.best());
#endif
  }

 private:
  void loadStore() {
    vemo::P<vemo::CJsonValueStore> store =
        vemo::make<vemo::CJsonValueStore>(m_loadUri, vemo::IValueStore::kModeRead);
    keep(store.get());
  }

  std::string m_document;
  std::filesystem::path m_loadPath;
  std::filesystem::path m_peerPrettyPath;
  std::filesystem::path m_peerCompactPath;
  std::filesystem::path m_peerCompactByHandlePath;
  int m_repeats;
  vemo::P<vemo::IURI> m_loadUri;
  vemo::P<vemo::CJsonValueStore> m_prettyStore;
  vemo::P<vemo::CJsonValueStore> m_compactStore;
  Road m_load;
  Road m_prettyCommit;
  Road m_compactCommit;
  // A store of its own against a peer that keeps the target's attributes and renames
  // through its handle, as a commit does.
  vemo::P<vemo::CJsonValueStore> m_handlePeerStore;
  Road m_handlePeerCommit;
  // Two stores of the same document doing the same commit: how far one run's ratio of
  // equal work strays from 1.
  vemo::P<vemo::CJsonValueStore> m_controlStores[2];
  Road m_controlCommit;
  Road m_controlTwinCommit;
#ifdef ZEB2_JSON_PEERS
  nlohmann::json m_peerTree;
  std::unique_ptr<Road> m_peerLoad;
  std::unique_ptr<Road> m_peerPretty;
  std::unique_ptr<Road> m_peerCompact;
  std::unique_ptr<Road> m_peerCompactByHandle;
#endif
};

}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const std::string document = DocumentMaker().make();
  std::printf("document: %u bytes\n", static_cast<unsigned>(document.size()));

  const vemo::String text =
      vemo::String::fromUTF8Bytes(document.data(), static_cast<int>(document.size()));
  BenchFolder folder;
  std::vector<std::unique_ptr<StoreRoads>> stores;
  stores.push_back(std::make_unique<StoreRoads>(folder, 1024, "1 KB", 40));
  stores.push_back(std::make_unique<StoreRoads>(folder, 100 * 1024, "100 KB", 10));
  stores.push_back(std::make_unique<StoreRoads>(folder, kDocumentBytes, "5 MB", 1));

  vemo::P<vemo::IVariant> tree;
  Road ourParse("JSON parse, variants", [&] {
    vemo::P<vemo::CJsonParser> parser = vemo::make<vemo::CJsonParser>();
    tree = parser->parse(text);
  });
  Road ourPrint("JSON print, variants", [&] {
    const vemo::String printed = vemo::String::toUTF8(vemo::printJson(tree, false));
    keep(printed.getData());
  });

#ifdef ZEB2_JSON_PEERS
  nlohmann::json nlohmannTree;
  Road nlohmannParse("nlohmann-json", [&] { nlohmannTree = nlohmann::json::parse(document); });
  Road nlohmannPrint("nlohmann-json", [&] {
    const std::string printed = nlohmannTree.dump();
    keep(printed.data());
  });
  rapidjson::Document rapidTree;
  Road rapidParse("RapidJSON", [&] {
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    rapidTree.Swap(parsed);
  });
  Road rapidPrint("RapidJSON", [&] {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    rapidTree.Accept(writer);
    keep(buffer.GetString());
  });
  // Interleaved rounds: every road meets the same load of a shared machine.
  for (int round = 0; round < kRounds; ++round) {
    for (Road* road :
         {&ourParse, &nlohmannParse, &rapidParse, &ourPrint, &nlohmannPrint, &rapidPrint}) {
      road->newRound();
    }
    for (Road* road : {&ourParse, &nlohmannParse, &rapidParse}) road->run();
    for (Road* road : {&ourPrint, &nlohmannPrint, &rapidPrint}) road->run();
    for (const auto& store : stores) store->run();
  }
  ourParse.printAgainst(nlohmannParse);
  ourParse.printAgainst(rapidParse);
  ourPrint.printAgainst(nlohmannPrint);
  ourPrint.printAgainst(rapidPrint);
#else
  for (int round = 0; round < kRounds; ++round) {
    for (Road* road : {&ourParse, &ourPrint}) road->run();
    for (const auto& store : stores) store->run();
  }
  std::printf("JSON parse %.4f s, print %.4f s (peers not installed: tools/setup-system.sh)\n",
              ourParse.best(), ourPrint.best());
#endif
  for (const auto& store : stores) store->print();
  return 0;
}
