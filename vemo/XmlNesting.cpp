#include "vemo/XmlNesting.h"

#include <cctype>
#include <cstring>
#include <string>

namespace vemo {

namespace {

// Walks a document the way the XML reader of the stores does, without recursion: the
// same tokens end comments, sections, tags, attribute values and texts, and in UTF-8 a
// lead byte takes its continuation bytes along just as it does there. The reader
// descends one level for each element, an empty one included, and stays there while
// the element holds content, so the deepest level seen here is the deepest it would
// reach. Where the reader would stop with an
// error the walk stops too; where it is unsure it goes on, which can only find more
// depth, never less.
class NestingWalk {
 public:
  // Without a byte-order mark the reader takes the text byte by byte until a
  // declaration at the top names the encoding. Where the walk cannot tell which one that
  // is, it reads UTF-8 from there on when utf8AfterDeclaration is set.
  NestingWalk(const char* text, int limit, bool utf8AfterDeclaration)
      : m_p(text), m_limit(limit), m_utf8AfterDeclaration(utf8AfterDeclaration) {}

  bool exceedsLimit() {
    if (!*m_p) return false;
    m_utf8 = startsWith("\xEF\xBB\xBF");
    m_encodingKnown = m_utf8;
    while (!m_tooDeep && step()) {
    }
    return m_tooDeep;
  }

  bool leftEncodingOpen() const { return m_encodingOpen; }

 private:
  static bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  static bool isAlpha(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u);
  }
  static bool isNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':';
  }

  bool startsWith(const char* token) const {
    return std::strncmp(m_p, token, std::strlen(token)) == 0;
  }
  bool startsWithIgnoringCase(const char* token) const {
    for (size_t i = 0; token[i]; ++i) {
      if (!m_p[i] || std::tolower(static_cast<unsigned char>(m_p[i])) != token[i]) return false;
    }
    return true;
  }

  static bool namesUtf8(const std::string& encoding) {
    for (const char* name : {"utf-8", "utf8"}) {
      size_t i = 0;
      while (name[i] && i < encoding.size() &&
             std::tolower(static_cast<unsigned char>(encoding[i])) == name[i]) {
        ++i;
      }
      if (!name[i]) return true;
    }
    return false;
  }

  void skipSpace() {
    for (;;) {
      if (m_utf8 && (startsWith("\xEF\xBB\xBF") || startsWith("\xEF\xBF\xBE") ||
                     startsWith("\xEF\xBF\xBF"))) {
        m_p += 3;
      } else if (*m_p && isSpace(*m_p)) {
        ++m_p;
      } else {
        return;
      }
    }
  }

  // The end of the character reference at m_p as the reader takes it, or null where it
  // is none. The reader looks for the first ";" and accepts the reference when the
  // characters just before it, back to the nearest "x" (hexadecimal) or "#" (decimal),
  // are digits: "&#x<!--x;" is one character to it, the "<" included.
  const char* characterReferenceEnd() const {
    if (m_p[1] != '#' || !m_p[2]) return nullptr;
    const bool hexadecimal = m_p[2] == 'x';
    if (hexadecimal && !m_p[3]) return nullptr;
    const char* semicolon = std::strchr(m_p + (hexadecimal ? 3 : 2), ';');
    if (!semicolon) return nullptr;
    for (const char* q = semicolon - 1; *q != (hexadecimal ? 'x' : '#'); --q) {
      if (!(hexadecimal ? std::isxdigit(static_cast<unsigned char>(*q)) : isDigit(*q))) {
        return nullptr;
      }
    }
    return semicolon + 1;
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // One character of a text or an attribute value: a character reference as the reader
  // takes it, and a UTF-8 sequence whole, up to its length even past the end, where the
  // walk then stops.
  void skipChar() {
    if (*m_p == '&') {
      if (const char* end = characterReferenceEnd()) {
        m_p = end;
        return;
      }
    }
    const unsigned char lead = static_cast<unsigned char>(*m_p);
    int length = 1;
    if (m_utf8 && lead >= 0xC2 && lead <= 0xF4) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    for (int i = 0; i < length && *m_p; ++i) ++m_p;
  }

  void skipPast(const char* token) {
    while (*m_p && !startsWith(token)) ++m_p;
    if (*m_p) m_p += std::strlen(token);
  }

  bool skipName() {
    if (!isAlpha(*m_p) && *m_p != '_') return false;
    while (*m_p && isNameChar(*m_p)) ++m_p;
    return true;
  }

  // name = value, the value quoted or bare; false where the reader fails. The value's
  // bytes go to value when asked.
  bool skipAttribute(std::string* value = nullptr) {
    skipSpace();
    if (!skipName()) return false;
    skipSpace();
    if (*m_p != '=') return false;
    ++m_p;
    skipSpace();
    if (!*m_p) return false;
    const char quote = *m_p;
    const char* start = m_p;
    if (quote == '"' || quote == '\'') {
      ++m_p;
      while (*m_p && *m_p != quote) skipChar();
      if (value) value->assign(start + 1, m_p);
      if (!*m_p) return false;
      ++m_p;
      return *m_p != 0;
    }
    while (*m_p && !isSpace(*m_p) && *m_p != '/' && *m_p != '>') {
      if (*m_p == '"' || *m_p == '\'') return false;
      ++m_p;
    }
    if (value) value->assign(start, m_p);
    return true;
  }

  // The encoding a declaration names; the reader reads UTF-8 for none, "UTF-8" or
  // "UTF8" (any case, more may follow) and bytes otherwise.
  bool skipDeclaration(std::string& encoding) {
    m_p += 5;
    while (*m_p) {
      if (*m_p == '>') {
        ++m_p;
        return true;
      }
      skipSpace();
      if (!*m_p) return false;
      if (startsWithIgnoringCase("encoding")) {
        if (!skipAttribute(&encoding)) return false;
      } else if (startsWithIgnoringCase("version") || startsWithIgnoringCase("standalone")) {
        if (!skipAttribute()) return false;
      } else {
        while (*m_p && *m_p != '>' && !isSpace(*m_p)) ++m_p;
      }
    }
    return false;
  }

  // A start tag: false where the reader fails; an element that holds content opens a
  // level.
  bool skipStartTag() {
    if (m_depth + 1 > m_limit) m_tooDeep = true;
    ++m_p;
    skipSpace();
    if (!skipName()) return false;
    for (;;) {
      skipSpace();
      if (!*m_p) return false;
      if (*m_p == '/') {
        ++m_p;
        if (*m_p != '>') return false;
        ++m_p;
        return true;
      }
      if (*m_p == '>') {
        ++m_p;
        ++m_depth;
        return true;
      }
      if (!skipAttribute()) return false;
    }
  }

  bool skipEndTag() {
    m_p += 2;
    while (*m_p && isNameChar(*m_p)) ++m_p;
    skipSpace();
    if (*m_p != '>') return false;
    ++m_p;
    --m_depth;
    return true;
  }

  // The next node of the document or of an element's content; false at the end or
  // where the reader fails.
  bool step() {
    skipSpace();
    if (!*m_p) return false;
    if (*m_p != '<') {
      // Text stands only inside an element and runs to the next "<".
      if (m_depth == 0) return false;
      while (*m_p && *m_p != '<') {
        if (isSpace(*m_p)) {
          ++m_p;
        } else {
          skipChar();
        }
      }
      return *m_p != 0;
    }
    if (m_depth > 0 && startsWith("</")) return skipEndTag();
    if (startsWithIgnoringCase("<?xml")) {
      const bool topLevel = m_depth == 0;
      std::string encoding;
      if (!skipDeclaration(encoding)) return false;
      if (topLevel && !m_encodingKnown) {
        m_encodingKnown = true;
        if (encoding.find('&') != std::string::npos) {
          // A character reference in the name: which encoding it spells is left open.
          m_encodingOpen = true;
          m_utf8 = m_utf8AfterDeclaration;
        } else {
          m_utf8 = encoding.empty() || namesUtf8(encoding);
        }
      }
      return true;
    }
    if (startsWith("<!--")) {
      m_p += 4;
      skipPast("-->");
      return true;
    }
    if (startsWith("<![CDATA[")) {
      m_p += 9;
      skipPast("]]>");
      return true;
    }
    if (isAlpha(m_p[1]) || m_p[1] == '_') return skipStartTag();
    // Anything else runs to the next ">".
    skipPast(">");
    return true;
  }

  const char* m_p;
  const int m_limit;
  const bool m_utf8AfterDeclaration;
  bool m_utf8 = false;
  bool m_encodingKnown = false;
  bool m_encodingOpen = false;
  int m_depth = 0;
  bool m_tooDeep = false;
};

}  // namespace

// When the walk cannot tell the encoding a declaration names, it goes both ways, and
// the deeper way counts.
bool xmlNestsDeeperThan(const char* text, int limit) {
  NestingWalk byteWise(text, limit, false);
  if (byteWise.exceedsLimit()) return true;
  return byteWise.leftEncodingOpen() && NestingWalk(text, limit, true).exceedsLimit();
}

}  // namespace vemo
