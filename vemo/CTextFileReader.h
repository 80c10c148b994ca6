#pragma once
#include "vemo/CObject.h"
#include "vemo/CStringLineTokenizerEnum.h"
#include "vemo/IInStream.h"
#include "vemo/ITextFileReader.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Reads a whole text file (or the rest of a stream) at construction and decodes it by
// its byte-order mark: UTF-8, UTF-16 and UTF-32 in either byte order; for the other
// recognised marks the mark is skipped and the rest read as UTF-8. Data without a mark
// is decoded by the encoding argument; well-formed UTF-8 is kept as a UTF-8 string. The
// stream is kept, never closed.
class CTextFileReader : public CObject, public ITextFileReader {
 public:
  // How data without a byte-order mark is read; any other value means kCodePage.
  enum Encoding { kCodePage = 0, kLatin1 = 1, kUTF8 = 2, kUTF16LE = 3, kUTF32LE = 4 };

  // The description of the error of readLine past the last line.
  static const char kNoMoreLinesText[];
  // The bytes the first read asks for, which take most settings files whole; only a
  // stream that fills them is asked for its size.
  static const int kFirstReadBytes = 16 * 1024;

  // Opens the URI for reading, letting others read and write the file meanwhile.
  CTextFileReader(IURI* uri, int encoding = kCodePage);
  // Reads the stream from its position to its end.
  CTextFileReader(IInStream* stream, int encoding = kCodePage);
  ~CTextFileReader() override;
  CTextFileReader(const CTextFileReader&) = delete;
  CTextFileReader& operator=(const CTextFileReader&) = delete;

  bool hasMoreLines() override;
  void reset() override;
  String readLine() override;
  String readToEnd() override;
  int getLineCount() override;
  String getText() override;
  // The bytes behind the byte-order mark the text was decoded from: UTF-8 text ends at
  // its first zero byte, so data there may give an empty text.
  int getEncodedByteCount() const { return m_encodedByteCount; }

 private:
  // atStart: the stream was just opened here, so it stands at its start.
  void readAll(int encoding, bool atStart);
  CStringLineTokenizerEnum* lines();

  String m_text;
  int m_encodedByteCount = 0;
  P<IInStream> m_input;
  P<CStringLineTokenizerEnum> m_lines;
};

}  // namespace vemo
