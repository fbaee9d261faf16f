// Positioned parser messages: the list, its text form and the coded message texts.
#include "numbers/parsermessages.h"

namespace {

// The table is shared with the other users of the tokenizer; the readers of numbers produce
// only these codes.
const char* CodeText(int32_t Code) {
  switch (Code) {
    case pmRange: return "%1";
    case pmParameterCount: return "Illegal number of parameters (%1)";
    case pmNumber: return "%1";
    case pmIllegalCharacter: return "Illegal character in input file: '%1'";
    case pmExpressionExpected: return "Expression expected but '%1' found";
    case pmExpected: return "'%1' expected but '%2' found";
    case pmUndeclared: return "Undeclared identifier '%1'";
    case pmUnusedChars: return "Line too long, unused chars";
    case pmTooManyErrors: return "Compilation terminated; too many errors";
    default: return nullptr;
  }
}

}  // namespace

// Fills the template in one pass and never rescans what it has inserted, so a "%1" inside an
// argument stays as it is. pmExpected with ")" and "abc" gives "')' expected but 'abc' found".
std::string ParserMessageText(int32_t Code, const std::string& Arg1, const std::string& Arg2) {
  const char* fmt = CodeText(Code);
  if (!fmt) return Arg1;
  std::string r;
  for (const char* p = fmt; *p; ++p) {
    // At the end of the template p[1] is the terminating zero, which matches neither digit, so a
    // lone "%" is copied like other characters.
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      r += p[1] == '1' ? Arg1 : Arg2;
      ++p;
    } else {
      r += *p;
    }
  }
  return r;
}

std::string ParserMessageToString(const TParserMessage& Message) {
  // A level beyond mlNone is shown as mlNone, which keeps the index from running past that entry
  // of MessageLevelNames.
  size_t level = Message.MsgType <= mlNone ? size_t(Message.MsgType) : size_t(mlNone);
  return std::string("[") + MessageLevelNames[level] + "] (" + std::to_string(int64_t(Message.Line) + 1) + ", " +
         std::to_string(int64_t(Message.X0) + 1) + ".." + std::to_string(int64_t(Message.X1) + 1) +
         "): " + Message.Text;
}

void TParserMessages::Add(int32_t FileNameIndex, int32_t Line, int32_t X0, int32_t X1, const std::string& Text,
                          TMessageLevel MsgType) {
  TParserMessage m;
  m.FileNameIndex = FileNameIndex;
  m.Line = Line;
  m.X0 = X0;
  m.X1 = X1;
  m.Text = Text;
  m.MsgType = MsgType;
  FItems.push_back(std::move(m));
}

std::string TParserMessages::ToString() const {
  std::string r;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) r += "\r\n";
    r += ParserMessageToString(FItems[i]);
  }
  return r;
}

// Appends to Lines without clearing it, so entries already there stay in front.
void TParserMessages::ToStrings(std::vector<std::string>& Lines) const {
  for (const auto& m : FItems) Lines.push_back(ParserMessageToString(m));
}

void TParserMessages::ShowAndClear(const std::string& FileName) {
  if (FItems.empty()) return;
  std::string text = ToString();
  if (FileName.empty())
    Warning("Parsing\n%1", {text});
  else
    Warning("Parsing file %1\n%2", {FileName, text});
  // Clearing comes last: if Warning throws, the messages are still in the list.
  Clear();
}
