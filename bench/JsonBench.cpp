// Parsing and printing a 5 MB JSON document of mixed objects, arrays, strings and
// numbers: the variant parser and printer against two header-only peers, each from
// text in memory to a tree and back, built with the same compiler and flags; then the
// JSON value store's whole roads, loading from a file and committing to one, against
// nlohmann-json reading and parsing the same file, and dumping and writing it.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "BenchTimer.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/IPathes.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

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
  std::string make() {
    std::string out = "{\"records\":[";
    for (int i = 0; out.size() < kDocumentBytes; ++i) {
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

// One measured road: its best time over the rounds it ran.
class Road {
 public:
  Road(const char* name, std::function<void()> work) : m_name(name), m_work(std::move(work)) {}
  void run() {
    const double seconds = bench::bestSeconds(m_work, 1);
    if (seconds < m_best) m_best = seconds;
  }
  double best() const { return m_best; }
  void printAgainst(const Road& baseline) const {
    const std::string what = std::string(m_name) + " vs " + baseline.m_name;
    bench::printRatio(what.c_str(), m_best, baseline.m_best);
  }

 private:
  const char* m_name;
  std::function<void()> m_work;
  double m_best = 1e30;
};

}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const std::string document = DocumentMaker().make();
  std::printf("document: %u bytes\n", static_cast<unsigned>(document.size()));

  const vemo::String text =
      vemo::String::fromUTF8Bytes(document.data(), static_cast<int>(document.size()));
  BenchFolder folder;
  writeFile(folder.path("load.json"), document);
  writeFile(folder.path("pretty.json"), document);
  writeFile(folder.path("compact.json"), document);
  const vemo::P<vemo::IURI> loadUri = folder.uri("load.json");
  const int readOnly = vemo::IValueStore::kModeRead;
  Road ourLoad("JSON store load", [&] {
    vemo::P<vemo::CJsonValueStore> store = vemo::make<vemo::CJsonValueStore>(loadUri, readOnly);
    keep(store.get());
  });
  // Stores over files holding the document, committed again and again.
  const int readWrite = vemo::IValueStore::kModeReadWrite;
  vemo::P<vemo::CJsonValueStore> prettyStore =
      vemo::make<vemo::CJsonValueStore>(folder.uri("pretty.json"), readWrite);
  vemo::P<vemo::CJsonValueStore> compactStore =
      vemo::make<vemo::CJsonValueStore>(folder.uri("compact.json"), readWrite);
  compactStore->setPretty(false);
  Road ourPrettyCommit("JSON store commit, pretty", [&] { prettyStore->commit(); });
  Road ourCompactCommit("JSON store commit, compact", [&] { compactStore->commit(); });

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
  const std::filesystem::path loadPath = folder.path("load.json");
  Road nlohmannLoad("nlohmann read+parse", [&] {
    nlohmann::json loaded = nlohmann::json::parse(readFile(loadPath));
    keep(&loaded);
  });
  const nlohmann::json fileTree = nlohmann::json::parse(document);
  Road nlohmannPrettyWrite("nlohmann dump+write, tabs", [&] {
    writeFile(folder.path("peer-pretty.json"), fileTree.dump(1, '\t'));
  });
  Road nlohmannCompactWrite("nlohmann dump+write",
                            [&] { writeFile(folder.path("peer-compact.json"), fileTree.dump()); });
  // Interleaved rounds: every road meets the same load of a shared machine.
  for (int round = 0; round < kRounds; ++round) {
    for (Road* road : {&ourParse, &nlohmannParse, &rapidParse}) road->run();
    for (Road* road : {&ourPrint, &nlohmannPrint, &rapidPrint}) road->run();
    for (Road* road : {&ourLoad, &nlohmannLoad}) road->run();
    for (Road* road : {&ourPrettyCommit, &nlohmannPrettyWrite}) road->run();
    for (Road* road : {&ourCompactCommit, &nlohmannCompactWrite}) road->run();
  }
  ourParse.printAgainst(nlohmannParse);
  ourParse.printAgainst(rapidParse);
  ourPrint.printAgainst(nlohmannPrint);
  ourPrint.printAgainst(rapidPrint);
  ourLoad.printAgainst(nlohmannLoad);
  ourPrettyCommit.printAgainst(nlohmannPrettyWrite);
  ourCompactCommit.printAgainst(nlohmannCompactWrite);
#else
  for (int round = 0; round < kRounds; ++round) {
    for (Road* road : {&ourParse, &ourPrint, &ourLoad, &ourPrettyCommit, &ourCompactCommit}) {
      road->run();
    }
  }
  std::printf(
      "JSON parse %.4f s, print %.4f s, store load %.4f s, commit pretty %.4f s, compact %.4f s"
      " (peers not installed: tools/setup-system.sh)\n",
      ourParse.best(), ourPrint.best(), ourLoad.best(), ourPrettyCommit.best(),
      ourCompactCommit.best());
#endif
  return 0;
}
