#pragma once

class TiXmlDocument;

namespace vemo {

// Reads an XML text that holds one element tree of elements, attributes and white space
// between them (as the XML stores write their files) into an empty document, as the XML
// library's parser would read it, in time linear in the text's length: the library's
// parser compares each new attribute with all the element's others. False, and the
// document left empty, for a text that holds anything else (a declaration, a comment,
// text, CDATA, a value without quotes) or is not well-formed: the library's parser
// reads it then and reports what is wrong as it does. The text is zero-terminated, with
// four zero bytes at its end, as the library's parser wants it.
bool readPlainXml(const char* text, TiXmlDocument* document);

}  // namespace vemo
