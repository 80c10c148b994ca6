#include "vemo/XmlPlainReader.h"

#include <tinyxml.h>

#include <string>
#include <unordered_set>

namespace vemo {

namespace {

// The library adds an attribute to an element only after comparing its name with every
// attribute the element holds. The reader tells names apart with a hash set of its own
// and links each new attribute at the end of the element's list itself. The list is
// private to the library's classes; an explicit instantiation may name private members
// (its names are not access-checked), and so the members' pointers come out through the
// friend functions of the instantiations below.
template <class Tag, typename Tag::Type kMember>
struct PrivateMember {
  friend typename Tag::Type memberOf(Tag) { return kMember; }
};

struct AttributeSetOf {
  typedef TiXmlAttributeSet TiXmlElement::*Type;
  friend Type memberOf(AttributeSetOf);
};
struct SentinelOf {
  typedef TiXmlAttribute TiXmlAttributeSet::*Type;
  friend Type memberOf(SentinelOf);
};
struct PreviousOf {
  typedef TiXmlAttribute* TiXmlAttribute::*Type;
  friend Type memberOf(PreviousOf);
};
struct NextOf {
  typedef TiXmlAttribute* TiXmlAttribute::*Type;
  friend Type memberOf(NextOf);
};

template struct PrivateMember<AttributeSetOf, &TiXmlElement::attributeSet>;
template struct PrivateMember<SentinelOf, &TiXmlAttributeSet::sentinel>;
template struct PrivateMember<PreviousOf, &TiXmlAttribute::prev>;
template struct PrivateMember<NextOf, &TiXmlAttribute::next>;

// Links the attribute, whose name the element does not hold, after its last one; the
// element owns it then.
void appendAttribute(TiXmlElement* element, TiXmlAttribute* attribute) {
  TiXmlAttribute& sentinel = (element->*memberOf(AttributeSetOf())).*memberOf(SentinelOf());
  TiXmlAttribute* last = sentinel.*memberOf(PreviousOf());
  attribute->*memberOf(NextOf()) = &sentinel;
  attribute->*memberOf(PreviousOf()) = last;
  last->*memberOf(NextOf()) = attribute;
  sentinel.*memberOf(PreviousOf()) = attribute;
}

// The library's own reading of white space, names and quoted texts, which its parser's
// subclasses may call; the structure around them is read here as the parser reads it,
// and whatever it would read otherwise ends the reading (a null pointer).
class PlainReader : public TiXmlBase {
 public:
  // A byte-order mark makes the text UTF-8, as for the library's parser.
  static bool read(const char* p, TiXmlDocument* document) {
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      encoding = TIXML_ENCODING_UTF8;
    }
    p = SkipWhiteSpace(p, encoding);
    if (!startsElement(p, encoding)) return false;
    TiXmlElement* root = new TiXmlElement("");
    document->LinkEndChild(root);
    p = readElement(p, root, document, encoding);
    if (p && *p) p = SkipWhiteSpace(p, encoding);
    // Nothing but white space may follow the root element.
    if (!p || *p) {
      document->Clear();
      return false;
    }
    return true;
  }

 private:
  // "<" and a name's first character: an element, not a declaration, comment or other
  // markup.
  static bool startsElement(const char* p, TiXmlEncoding encoding) {
    return p && p[0] == '<' && (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_');
  }

  // Reads the element at p into element: the position after it.
  static const char* readElement(const char* p, TiXmlElement* element, TiXmlDocument* document,
                                 TiXmlEncoding encoding) {
    std::string name;
    p = SkipWhiteSpace(p + 1, encoding);
    p = p ? ReadName(p, &name, encoding) : nullptr;
    if (!p || !*p) return nullptr;
    element->SetValue(name);
    std::unordered_set<std::string> attributeNames;
    for (;;) {
      p = SkipWhiteSpace(p, encoding);
      if (!p || !*p) return nullptr;
      if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
      if (*p == '>') return readContentAndEnd(p + 1, element, name, document, encoding);
      p = readAttribute(p, element, attributeNames, document, encoding);
      if (!p || !*p) return nullptr;
    }
  }

  // name="value" or name='value'.
  static const char* readAttribute(const char* p, TiXmlElement* element,
                                   std::unordered_set<std::string>& names, TiXmlDocument* document,
                                   TiXmlEncoding encoding) {
    std::string name;
    p = ReadName(p, &name, encoding);
    if (!p || !*p) return nullptr;
    p = SkipWhiteSpace(p, encoding);
    if (!p || *p != '=') return nullptr;
    p = SkipWhiteSpace(p + 1, encoding);
    if (!p || (*p != '"' && *p != '\'')) return nullptr;
    const char end[] = {*p, '\0'};
    std::string value;
    p = ReadText(p + 1, &value, false, end, false, encoding);
    if (!p || !names.insert(name).second) return nullptr;
    TiXmlAttribute* attribute = new TiXmlAttribute(name, value);
    attribute->SetDocument(document);
    appendAttribute(element, attribute);
    return p;
  }

  // The child elements after a start tag, and the end tag.
  static const char* readContentAndEnd(const char* p, TiXmlElement* element,
                                       const std::string& name, TiXmlDocument* document,
                                       TiXmlEncoding encoding) {
    p = SkipWhiteSpace(p, encoding);
    while (p && *p && !StringEqual(p, "</", false, encoding)) {
      if (!startsElement(p, encoding)) return nullptr;
      TiXmlElement* child = new TiXmlElement("");
      element->LinkEndChild(child);
      p = readElement(p, child, document, encoding);
      if (p) p = SkipWhiteSpace(p, encoding);
    }
    const std::string endTag = "</" + name;
    if (!p || !*p || !StringEqual(p, endTag.c_str(), false, encoding)) return nullptr;
    p = SkipWhiteSpace(p + endTag.size(), encoding);
    return p && *p == '>' ? p + 1 : nullptr;
  }
};

}  // namespace

bool readPlainXml(const char* text, TiXmlDocument* document) {
  return PlainReader::read(text, document);
}

}  // namespace vemo
